#include "chem/cif/cif_entry.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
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

// A word of a CIF line: [begin, end) in the line.
struct LineWord {
  std::size_t begin, end;
};

// The words of a line as CIF reads them, up to a comment: runs of characters between
// blanks, a word that begins with a quote running to the same quote followed by a blank
// or the line's end (to the line's end when there is none).
std::vector<LineWord> LineWords(const std::string& line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::vector<LineWord> words;
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && blank(line[at])) ++at;
    if (at == line.size() || line[at] == '#') return words;
    const std::size_t begin = at;
    if (line[at] == '\'' || line[at] == '"') {
      const char quote = line[at];
      for (++at; at < line.size() && !(line[at] == quote && (at + 1 == line.size() || blank(line[at + 1]))); ++at) {
      }
      at = std::min(at + 1, line.size());
    } else {
      while (at < line.size() && !blank(line[at])) ++at;
    }
    words.push_back({begin, at});
  }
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

// The molecule's own title: a conformer's or a multi-conformer molecule's without the
// one GetTitle falls back to.
std::string OwnTitle(const QZMolBase& mol) {
  if (const auto* conf = dynamic_cast<const QZConfBase*>(&mol)) return conf->HasTitle() ? conf->GetTitle() : "";
  if (const auto* mc = dynamic_cast<const QZMCMolBase*>(&mol)) return mc->GetMolTitle();
  return mol.GetTitle() != nullptr ? mol.GetTitle() : "";
}

// The molecule's title with "_N" appended while it is written, and its own title as it
// was afterwards.
class SuffixedTitle {
 public:
  SuffixedTitle(QZMolBase& mol, unsigned number) : mol_(mol) {
    if (number == 0) return;
    saved_ = OwnTitle(mol);
    const char* title = mol.GetTitle();
    changed_ = mol.SetTitle((title != nullptr && *title != '\0' ? std::string(title) : std::string("molecule")) + "_" +
                            std::to_string(number));
  }
  ~SuffixedTitle() {
    if (changed_) mol_.SetTitle(saved_);
  }
  SuffixedTitle(const SuffixedTitle&) = delete;
  SuffixedTitle& operator=(const SuffixedTitle&) = delete;

 private:
  QZMolBase& mol_;
  std::string saved_;
  bool changed_ = false;
};

// Each conformer is written as a data block of its own, named after the title; the block
// names of one file must differ, so while a conformer whose name would repeat is written
// the title has "_N" appended, N its position ("6YFY", "6YFY_2", ...).
class ConformerBlockTitle : public SuffixedTitle {
 public:
  explicit ConformerBlockTitle(QZMolBase& mol) : SuffixedTitle(mol, RepeatedConformerNumber(mol)) {}
};

// The block name the chosen writer gives the molecule.
std::string WrittenBlockName(const QZMolBase& mol, bool mmcif) {
  const char* title = mol.GetTitle();
  const std::string name = mmcif ? QZMMCIFBlockName(mol) : QZCrystalBlockName(title != nullptr ? title : "");
  return name.empty() ? "molecule" : name;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The first number from 2 that, appended as "_N", makes the name one the stream has not
// written; 0 when the name is new.
unsigned FreeBlockNumber(const std::unordered_set<std::string>& written, const std::string& name) {
  if (written.count(Lower(name)) == 0) return 0;
  unsigned number = 2;
  while (written.count(Lower(name + "_" + std::to_string(number))) != 0) ++number;
  return number;
}

// The molecule by the chosen writer, in a block whose name no earlier block of the
// stream has (a repeated title gets "_N" appended, as a conformer's does); the name is
// kept on the stream once written.
bool WriteUniqueBlock(qzmolostream& out, QZMolBase& mol, unsigned flavor, const QZCIFBlockWriters& writers) {
  const bool mmcif = QZHasResidues(mol) || out.GetFormat() == QZFormat::MMCIF;
  std::unordered_set<std::string>& written = out.GetCIFBlockNames();
  const SuffixedTitle title(mol, FreeBlockNumber(written, WrittenBlockName(mol, mmcif)));
  const bool ok = QZWriteCIFMolecule(out, mol, flavor, writers);
  if (ok) written.insert(Lower(WrittenBlockName(mol, mmcif)));
  return ok;
}

// The block handed to its reader: in a stream of code 24 a block that mentions neither
// "pdbx_" nor "_chem_comp" to the crystal reader; any other turns the stream to code 26.
bool ReadBlock(qzmolistream& in, QZMolBase& mol, const std::string& name, const std::string& text, unsigned flavor,
               const QZCIFBlockReaders& readers) {
  if (in.GetFormat() != QZFormat::MMCIF && !Contains(text, "pdbx_") && !Contains(text, "_chem_comp"))
    return readers.crystal(in, mol, name, text, flavor);
  in.SetFormat(QZFormat::MMCIF);
  const unsigned mmcifFlavor = in.GetFormatFlavor(QZFormat::MMCIF);
  if (Contains(text, "_atom_site")) return readers.mmcif(in, mol, name, text, mmcifFlavor);
  return readers.chemComp(in, mol, name, text);
}

}  // namespace

std::string QZQuoteCIFTagLine(const std::string& line, const std::string& tag) {
  if (line.empty() || line.find(tag) == std::string::npos) return line;
  const std::vector<LineWord> words = LineWords(line);
  // The tag alone (its value on a line after it) or with one value: CIF as it stands.
  if (words.size() <= 2) return line;
  // A value with blanks and no quotes, up to the first run of two blanks (or up to a
  // comment), loses one enclosing pair of quotes and gains single ones.
  const std::size_t begin = words[1].begin;
  const std::size_t limit = words.back().end;
  std::size_t end = line.find("  ", begin);
  if (end == std::string::npos || end > limit) end = limit;
  std::string value = line.substr(begin, end - begin);
  for (char quote : {'"', '\''})
    if (value.size() >= 2 && value.front() == quote && value.back() == quote) value = value.substr(1, value.size() - 2);
  return line.substr(words[0].begin, words[0].end - words[0].begin) + " '" + value + "'";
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
  const bool read = ReadBlock(in, mol, name, text, flavor, readers);
  // A block that did not read is an unreadable record, the last one of the input too, and
  // is named by its block name when its reader gave the molecule no title.
  if (!read) {
    in.RefuseRecord();
    if (mol.GetTitle() == nullptr || *mol.GetTitle() == '\0') mol.SetTitle(name);
  }
  return read;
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
  if (QZHasResidues(mol)) return WriteUniqueBlock(out, mol, out.GetFormatFlavor(QZFormat::MMCIF), writers);
  // A crystal whose data its active conformer keeps: the conformer is written.
  return WriteUniqueBlock(out, QZCrystalDataHolder(mol), flavor, writers);
}

bool QZWriteMMCIFRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor, const QZCIFBlockWriters& writers) {
  const ConformerBlockTitle blockTitle(mol);
  if (QZHasResidues(mol)) {
    QZOrderAtomsByResidue(mol);
  } else {
    QZPerceiveResidues(mol, QZPerceiveResiduesKeep::All);
  }
  return WriteUniqueBlock(out, mol, flavor, writers);
}

}  // namespace QZChem
