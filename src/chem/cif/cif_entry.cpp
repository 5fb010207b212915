#include "chem/cif/cif_entry.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chem/cif/crystal_data.h"
#include "chem/cif/crystal_read.h"
#include "chem/cif/crystal_write.h"
#include "chem/cif/internal/cif_entry_parts.h"
#include "chem/cif/internal/stated_data.h"
#include "chem/cif/mmcif_read.h"
#include "chem/cif/mmcif_write.h"
#include "chem/io/cif_blocks.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/mc_mol.h"
#include "chem/model/residue.h"
#include "chem/model/residue_order.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/secondary_structure.h"
#include "chem/residue/perceive_residues.h"
#include "system/error_handler.h"
#include "system/iterator.h"
#include "system/string_split.h"

namespace QZChem {

namespace {

constexpr std::string_view kBlockPrefix = "data_";
constexpr std::size_t kMaxBlockName = 32;

// The tags whose values are quoted, in the order each line passes them.
constexpr std::array<std::string_view, 5> kQuotedTags = {
    "_database_code_depnum_ccdc_journal", "_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt",
    "_space_group_name_Hall", "_symmetry_space_group_name_Hall"};
// Every quoted tag contains one of these: a line without both needs no look.
constexpr std::array<std::string_view, 2> kQuotedTagMarks = {"_space_group_name_", "_database_code_depnum_ccdc_journal"};

// The header line "data_<name>..." cut to "data_<name>"; the name is set.
void CutHeaderLine(std::string& text, std::string& name) {
  const std::size_t lineEnd = text.find('\n');  // the cutter ends every line
  const std::string_view header = std::string_view(text).substr(0, lineEnd);
  const std::size_t blank = header.find(' ', kBlockPrefix.size());
  name = blank != std::string_view::npos
             ? std::string(header.substr(kBlockPrefix.size(), blank - kBlockPrefix.size()))
             : std::string(header.substr(kBlockPrefix.size(), kMaxBlockName));
  text.replace(0, lineEnd, std::string(kBlockPrefix) + name);
}

// The next position at or after from where the mark stands. A skipping search: CIF text
// is full of the marks' first character.
std::size_t FindMark(const std::string& text, std::size_t from, std::size_t mark) {
  using Searcher = std::boyer_moore_horspool_searcher<std::string_view::const_iterator>;
  static const std::array<Searcher, kQuotedTagMarks.size()> searchers = {
      Searcher(kQuotedTagMarks[0].begin(), kQuotedTagMarks[0].end()),
      Searcher(kQuotedTagMarks[1].begin(), kQuotedTagMarks[1].end())};
  if (from >= text.size()) return std::string::npos;
  const std::string_view rest = std::string_view(text).substr(from);
  const auto found = std::search(rest.begin(), rest.end(), searchers[mark]);
  return found == rest.end() ? std::string::npos : from + static_cast<std::size_t>(found - rest.begin());
}

// Every line of text holding a quoted tag passed through QZQuoteCIFTagLine once per tag.
// Each mark keeps its own next position, found again only once a line passes it, so the
// text is searched once per mark however many lines hold marks; the text is rebuilt only
// when a line changes.
void QuoteTagLines(std::string& text) {
  std::array<std::size_t, kQuotedTagMarks.size()> next{};
  for (std::size_t i = 0; i < next.size(); ++i) next[i] = FindMark(text, 0, i);
  std::size_t at = *std::min_element(next.begin(), next.end());
  std::string out;
  std::size_t copied = 0;
  while (at != std::string::npos) {
    const std::size_t newline = text.rfind('\n', at);
    const std::size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
    const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
    const std::string original = text.substr(lineStart, lineEnd - lineStart);
    std::string line = original;
    for (std::string_view tag : kQuotedTags) line = QZQuoteCIFTagLine(line, std::string(tag));
    if (line != original) {
      if (out.empty()) out.reserve(text.size() + 16);
      out.append(text, copied, lineStart - copied);
      out += line;
      copied = lineEnd;
    }
    for (std::size_t i = 0; i < next.size(); ++i)
      if (next[i] < lineEnd) next[i] = FindMark(text, lineEnd, i);
    at = *std::min_element(next.begin(), next.end());
  }
  if (copied == 0) return;
  out.append(text, copied);
  text.swap(out);
}

bool Contains(const std::string& text, std::string_view what) { return text.find(what) != std::string::npos; }

bool ReadMMCIF(qzmolistream& in, QZMolBase& mol, const std::string& name, const std::string& text, unsigned flavor) {
  return QZReadMMCIFBlock(in, mol, name, text, flavor);
}

void DetermineConnectivity(QZMolBase& mol) { QZDetermineConnectivity(mol, true); }
void PerceiveSecondaryStructure(QZMolBase& mol) { QZPerceiveSecondaryStructure(mol, true); }
void PurgeDeleted(QZMolBase& mol) { mol.PurgeDeleted(); }

// The position (from 1) of the molecule's active conformer among its conformers when its
// block would repeat the name of an earlier one: when it has no title of its own (it is
// named after the molecule, as the first one is) or an earlier conformer has the same
// title of its own. 0 otherwise, and for a molecule without several conformers.
unsigned RepeatedConformerNumber(const QZMolBase& mol) {
  const auto* mc = dynamic_cast<const QZMCMolBase*>(&mol);
  const QZConfBase* active = mc != nullptr && mc->NumConfs() >= 2 ? mc->GetActive() : nullptr;
  if (active == nullptr) return 0;
  unsigned number = 0;
  bool repeated = !active->HasTitle();
  for (const QZConfBase* conf : QZSystem::QZDrainIter(mc->GetConfs())) {
    ++number;
    if (conf == active) return repeated && number >= 2 ? number : 0;
    if (conf->HasTitle() && active->HasTitle() && std::string_view(conf->GetTitle()) == active->GetTitle())
      repeated = true;
  }
  return 0;
}

// Each conformer is written as a data block of its own, named after the title; the block
// names of one file must differ, so while a conformer whose name would repeat is written
// the title has "_N" appended, N its position ("6YFY", "6YFY_2", ...).
class ConformerBlockTitle {
 public:
  explicit ConformerBlockTitle(QZMolBase& mol) : mol_(mol) {
    const unsigned number = RepeatedConformerNumber(mol);
    if (number == 0) return;
    saved_ = mol.GetTitle() != nullptr ? mol.GetTitle() : "";
    changed_ = mol.SetTitle(saved_ + "_" + std::to_string(number));
  }
  ~ConformerBlockTitle() {
    if (changed_) mol_.SetTitle(saved_);
  }
  ConformerBlockTitle(const ConformerBlockTitle&) = delete;
  ConformerBlockTitle& operator=(const ConformerBlockTitle&) = delete;

 private:
  QZMolBase& mol_;
  std::string saved_;
  bool changed_ = false;
};

}  // namespace

std::string QZQuoteCIFTagLine(const std::string& line, const std::string& tag) {
  if (line.empty() || line.find(tag) == std::string::npos) return line;
  std::vector<std::string> words;
  QZSystem::QZSplitByString(words, line, " \t\n", "'\"", true);
  if (words.size() == 2 || words.empty()) return line;
  if (words.size() == 1) return line + "' '";
  const std::size_t first = line.find(words[0]);
  const std::size_t begin = line.find(words[1], first + words[0].size());
  if (first == std::string::npos || begin == std::string::npos) return line;
  std::size_t end = line.find("  ", begin);
  if (end == std::string::npos) end = line.back() == ' ' ? line.size() - 1 : line.size();
  std::string value = line.substr(begin, end - begin);
  for (char quote : {'"', '\''})
    if (value.size() >= 2 && value.front() == quote && value.back() == quote) value = value.substr(1, value.size() - 2);
  return words[0] + " '" + value + "'";
}

bool QZReadCIFBlockText(qzmolistream& in, std::string& name, std::string& text) {
  text.clear();
  std::int64_t start = 0;
  if (!QZCutCIFBlock(in.GetStream(), in.GetCIFHeldLine(), text, start)) return false;
  CutHeaderLine(text, name);
  QuoteTagLines(text);
  return !text.empty();
}

const QZCIFBlockReaders& QZDefaultCIFBlockReaders() {
  static constexpr QZCIFBlockReaders readers{&QZReadCifCrystalBlock, &ReadMMCIF, &QZReadChemCompBlock};
  return readers;
}

bool QZReadCIFDataBlock(qzmolistream& in, QZMolBase& mol, unsigned flavor, const QZCIFBlockReaders& readers) {
  if (in.GetConfTest().UsesMatching()) {
    QZSystem::QZGlobalErrorHandler.Warning("Unable to use ConfTest comparison with CIF and MMCIF formats");
    return false;
  }
  if (const std::unique_ptr<QZMolBase> pending = in.PopPendingMol()) {
    mol.Assign(*pending);
    return true;
  }
  std::string name;
  std::string& text = in.GetCIFBlockBuffer();  // the stream's, so its pages serve the next block
  if (!QZReadCIFBlockText(in, name, text)) return false;
  if (in.GetFormat() != QZFormat::MMCIF && !Contains(text, "pdbx_") && !Contains(text, "_chem_comp"))
    return readers.crystal(in, mol, name, text, flavor);
  in.SetFormat(QZFormat::MMCIF);
  const unsigned mmcifFlavor = in.GetFormatFlavor(QZFormat::MMCIF);
  if (Contains(text, "_atom_site")) return readers.mmcif(in, mol, name, text, mmcifFlavor);
  return readers.chemComp(in, mol, name, text);
}

bool QZReadCIFDataBlock(qzmolistream& in, QZMolBase& mol, unsigned flavor) {
  return QZReadCIFDataBlock(in, mol, flavor, QZDefaultCIFBlockReaders());
}

bool QZReadCIFMolecule(qzmolistream& in, QZMolBase& mol, unsigned flavor) {
  return QZReadCIFDataBlock(in, mol, flavor);
}

const QZCIFReadSteps& QZDefaultCIFReadSteps() {
  static constexpr QZCIFReadSteps steps{&DetermineConnectivity,        &QZAssignRingFlags,
                                        &QZAssignOpenBondOrders,       &QZAssignOpenImplicitHydrogenCounts,
                                        &QZAssignOpenFormalCharges,    &PerceiveSecondaryStructure,
                                        &QZClearStatedMarks,           &PurgeDeleted};
  return steps;
}

void QZRunCIFReadSteps(QZMolBase& mol, bool macromolecular, std::uint32_t flavor, const QZCIFReadSteps& steps) {
  namespace Steps = QZIFlavor::CIF;
  if (macromolecular && (flavor & Steps::Connectivity)) steps.connectivity(mol);
  if (flavor & Steps::RingFlags) steps.ringFlags(mol);
  if (flavor & Steps::BondOrders) steps.bondOrders(mol);
  if (flavor & Steps::ImplicitHydrogens) steps.hydrogenCounts(mol);
  if (flavor & Steps::FormalCharges) steps.formalCharges(mol);
  if (!macromolecular) return;
  if (flavor & Steps::SecondaryStructure) steps.secondaryStructure(mol);
  steps.clearSpecBondFlags(mol);
  steps.purge(mol);
}

bool QZReadCIFRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor, const QZCIFBlockReaders& readers,
                     const QZCIFReadSteps& steps) {
  const bool read = QZReadCIFDataBlock(in, mol, flavor, readers);
  QZRunCIFReadSteps(mol, in.GetFormat() == QZFormat::MMCIF || QZHasResidues(mol), flavor, steps);
  return read;
}

const QZCIFBlockWriters& QZDefaultCIFBlockWriters() {
  static constexpr QZCIFBlockWriters writers{&QZWriteMMCIFMolecule, &QZWriteCifCrystalMolecule};
  return writers;
}

bool QZWriteCIFMolecule(qzmolostream& out, QZMolBase& mol, unsigned flavor, const QZCIFBlockWriters& writers) {
  if (QZHasResidues(mol) || out.GetFormat() == QZFormat::MMCIF) return writers.mmcif(out, mol, flavor);
  return writers.crystal(out, mol, flavor);
}

bool QZWriteCIFMolecule(qzmolostream& out, QZMolBase& mol, unsigned flavor) {
  return QZWriteCIFMolecule(out, mol, flavor, QZDefaultCIFBlockWriters());
}

bool QZWriteCIFRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor, const QZCIFBlockWriters& writers) {
  const ConformerBlockTitle blockTitle(mol);
  if (QZHasResidues(mol)) return QZWriteCIFMolecule(out, mol, out.GetFormatFlavor(QZFormat::MMCIF), writers);
  // A crystal read into a multi-conformer molecule keeps its crystal data with the
  // conformer, as a record's data stay there: the conformer is written then.
  if (auto* mc = dynamic_cast<QZMCMolBase*>(&mol); mc != nullptr && !QZHasUnitCellInfo(mol))
    if (QZConfBase* active = mc->GetActive(); active != nullptr && QZHasUnitCellInfo(*active))
      return QZWriteCIFMolecule(out, *active, flavor, writers);
  return QZWriteCIFMolecule(out, mol, flavor, writers);
}

bool QZWriteMMCIFRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor, const QZCIFBlockWriters& writers) {
  const ConformerBlockTitle blockTitle(mol);
  if (QZHasResidues(mol)) {
    QZOrderAtomsByResidue(mol);
  } else {
    QZPerceiveResidues(mol, QZPerceiveResiduesKeep::All);
  }
  return QZWriteCIFMolecule(out, mol, flavor, writers);
}

}  // namespace QZChem
