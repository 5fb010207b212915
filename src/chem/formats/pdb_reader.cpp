#include "chem/formats/pdb_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chem/formats/internal/pdb_columns.h"
#include "chem/formats/pdb_element.h"
#include "chem/io/mol_istream.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/secondary_structure.h"
#include "platform/stream.h"
#include "platform/thread_scratch.h"
#include "system/error_handler.h"
#include "system/string_edit.h"
#include "system/string_match.h"

namespace QZChem {

namespace {

using QZPDBColumns::Column;
using QZPDBColumns::Columns;
using QZPDBColumns::IntColumns;
using QZPDBColumns::RealColumns;
using QZSystem::QZSameText;
namespace Flavor = QZIFlavor::PDB;

// A line holds at most 80 characters; the rest of a longer line is skipped.
constexpr std::size_t kLineCapacity = 81;

enum class RecordKind { Atom, Hetatm, Anisou, Conect, Compnd, Helix, Sheet, Model, End, EndModel, Ter, Ignored, Data };

RecordKind KindOf(std::string_view line) {
  if (line.starts_with("ATOM")) return RecordKind::Atom;
  if (line.starts_with("HETA")) return RecordKind::Hetatm;
  if (line.starts_with("ANISOU")) return RecordKind::Anisou;
  if (line.starts_with("CONE")) return RecordKind::Conect;
  if (line.starts_with("COMPND")) return RecordKind::Compnd;
  if (line.starts_with("HELIX ")) return RecordKind::Helix;
  if (line.starts_with("SHEET ")) return RecordKind::Sheet;
  if (line.starts_with("MODE")) return RecordKind::Model;
  // Column 4 as it reads once tabs are expanded: a tab there becomes blanks.
  const char c4 = Column(line, 4) == '\t' ? ' ' : Column(line, 4);
  if (line.starts_with("END")) {
    if (c4 == ' ') return RecordKind::End;
    return c4 == 'M' ? RecordKind::EndModel : RecordKind::Ignored;
  }
  if (line.starts_with("TER")) return c4 == ' ' ? RecordKind::Ter : RecordKind::Ignored;
  return RecordKind::Data;
}

bool ExpandsTabs(RecordKind kind) {
  return kind != RecordKind::Helix && kind != RecordKind::Sheet && kind != RecordKind::Data;
}

// One ANISOU line: the serial number, the residue fields it names and its six values.
struct AnisouEntry {
  int serial = 0;
  int residueNumber = 0;
  int modelNumber = 0;
  int fragmentNumber = 0;
  char residueName[3] = {};
  char altLoc = ' ';
  char chain = ' ';
  char insertCode = ' ';
  int values[6] = {};
};

// The residue fields of an atom line that decide whether an ANISOU line names the same
// residue (as QZSameResidue compares them; the entity is blank on both).
struct AtomResidueKey {
  int number = 0;
  int model = 0;
  int fragment = 0;
  char name[3] = {};
  std::uint8_t nameLength = 0;  // the name is cut at the end of a short line
  char chain = ' ';
  char insertCode = ' ';
};

// The atoms by serial number. Serial numbers of a structure run from 1 up, about one per
// atom: those within a few times the atoms read so far are kept in a table indexed by the
// number, and any other (negative, or far ahead of the atoms) in a hash map.
class SerialIndex {
 public:
  // The slot of the serial number; null when no atom has it yet.
  QZAtomBase*& Slot(int serial) {
    if (serial >= 0 && static_cast<std::size_t>(serial) >= table_.size() &&
        static_cast<std::size_t>(serial) < kTableSlack + 4 * atoms_)
      Grow(static_cast<std::size_t>(serial) + 1);
    if (serial >= 0 && static_cast<std::size_t>(serial) < table_.size()) return table_[static_cast<std::size_t>(serial)];
    return others_[serial];
  }

  QZAtomBase* Find(int serial) const {
    if (serial >= 0 && static_cast<std::size_t>(serial) < table_.size()) return table_[static_cast<std::size_t>(serial)];
    const auto it = others_.find(serial);
    return it != others_.end() ? it->second : nullptr;
  }

  void CountAtom() { ++atoms_; }

 private:
  static constexpr std::size_t kTableSlack = 1024;

  // Widens the table to cover the serial numbers below size (at least doubling it), and
  // moves into it the entries of the map that it now covers.
  void Grow(std::size_t size) {
    table_.resize(std::max(size, 2 * table_.size()), nullptr);
    for (auto it = others_.begin(); it != others_.end();) {
      if (it->first >= 0 && static_cast<std::size_t>(it->first) < table_.size()) {
        table_[static_cast<std::size_t>(it->first)] = it->second;
        it = others_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::vector<QZAtomBase*> table_;
  std::unordered_map<int, QZAtomBase*> others_;
  std::size_t atoms_ = 0;
};

// The ANISOU lines and residue keys of a read, kept on the thread from one read to the
// next. A file of more than kKeptEntries atoms or lines gives the memory back afterwards.
struct ReaderScratch {
  static constexpr std::size_t kKeptEntries = std::size_t{1} << 16;

  std::vector<AnisouEntry> anisou;
  std::vector<AtomResidueKey> residueKeys;

  void Trim() {
    if (anisou.capacity() > kKeptEntries || residueKeys.capacity() > kKeptEntries) *this = ReaderScratch();
  }
};

// What one call keeps while it reads.
struct ReadState {
  ReadState(QZMolBase& m, unsigned f) : mol(m), flavor(f) {
    anisou.clear();
    residueKeys.clear();
  }

  QZMolBase& mol;
  unsigned flavor;
  int modelNumber = 0;
  int fragmentNumber = 1;
  bool atomsSeen = false;
  bool titleTaken = false;
  SerialIndex serials;
  QZPlatform::ThreadScratch<ReaderScratch> scratch;
  std::vector<AnisouEntry>& anisou = scratch->anisou;  // in file order
  std::vector<AtomResidueKey>& residueKeys = scratch->residueKeys;  // by atom index
  std::vector<std::string> secondaryStructure;  // HELIX and SHEET lines in file order
};

// Columns 7-80 without trailing blanks.
std::string_view DataValue(std::string_view line) {
  std::string_view value = line.size() > 6 ? line.substr(6) : std::string_view();
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value;
}

void StoreRecordData(std::string_view line, ReadState& state) {
  if ((state.flavor & Flavor::KeepRecords) == 0 && !line.starts_with("CRYST1")) return;
  QZAddPDBData(state.mol, std::string(line.substr(0, 6)), std::string(DataValue(line)));
}

bool SkipsAtom(std::string_view line) {
  const char altLoc = Column(line, 17);
  if (altLoc != ' ' && altLoc != '1' && altLoc != 'A') return true;
  if (QZSameText(Columns(line, 13, 2), " Q")) return true;
  if (QZSameText(Columns(line, 18, 3), "DUM")) return true;
  return QZSameText(Columns(line, 31, 24), "9999.0009999.0009999.000");
}

void ReadAtomRecord(std::string_view line, bool hetero, ReadState& state) {
  if ((state.flavor & Flavor::KeepAllAtoms) == 0 && SkipsAtom(line)) return;
  QZMolBase& mol = state.mol;
  QZAtomBase* atom = mol.NewAtom(0u);
  // Room for the name, the residue and one more item (ANISOU, radius or charge).
  atom->ReserveData(3);
  QZGuessPDBElement(line, *atom);
  const float xyz[3] = {static_cast<float>(RealColumns(line, 31, 8)), static_cast<float>(RealColumns(line, 39, 8)),
                        static_cast<float>(RealColumns(line, 47, 8))};
  mol.SetCoords(atom, xyz);
  atom->SetName(std::string(Columns(line, 13, 4)));

  const int serial = IntColumns(line, 7, 5);
  // A repeated serial number keeps the earlier atom only against a later hydrogen.
  state.serials.CountAtom();
  if (QZAtomBase*& slot = state.serials.Slot(serial); slot == nullptr || atom->GetAtomicNum() != 1) slot = atom;

  QZResidue residue;
  if (line.size() >= 60) {
    const double value = RealColumns(line, 55, 6);
    if (state.flavor & Flavor::RadiusColumn)
      atom->SetRadius(value);
    else
      residue.SetOccupancy(static_cast<float>(value));
  }
  if (line.size() >= 66) {
    const double value = RealColumns(line, 61, 7);
    if (state.flavor & Flavor::ChargeColumn)
      atom->SetPartialCharge(value);
    else
      residue.SetBFactor(static_cast<float>(value));
    if ((state.flavor & Flavor::FormalChargeColumns) && line.size() >= 79) {
      const int magnitude = IntColumns(line, 79, 1);
      atom->SetFormalCharge(Column(line, 80) == '-' ? -magnitude : magnitude);
    }
  }
  const int number = IntColumns(line, 23, 4);
  residue.SetResidueNumber(number);
  residue.SetSeqIndex(number);
  residue.SetSerialNumber(serial);
  residue.SetModelNumber(state.modelNumber);
  residue.SetFragmentNumber(state.fragmentNumber);
  residue.SetAltLoc(Column(line, 17));
  residue.SetInsertCode(Column(line, 27));
  residue.SetHetero(hetero);
  const std::string chain(1, Column(line, 22));
  residue.SetChainID(chain);
  residue.SetSubChainID(chain);
  const std::string_view name = Columns(line, 18, 3);
  residue.SetName(std::string(name));
  QZAtomSetResidue(*atom, residue);
  if (state.flavor & Flavor::KeepRecords) {
    const unsigned idx = atom->GetIdx();
    if (idx >= state.residueKeys.size()) state.residueKeys.resize(idx + 1);
    AtomResidueKey& key = state.residueKeys[idx];
    key.number = number;
    key.model = state.modelNumber;
    key.fragment = state.fragmentNumber;
    name.copy(key.name, sizeof key.name);
    key.nameLength = static_cast<std::uint8_t>(name.size());
    key.chain = chain[0];
    key.insertCode = Column(line, 27);
  }
}

void ReadAnisouRecord(std::string_view line, ReadState& state) {
  if ((state.flavor & Flavor::KeepRecords) == 0 || line.size() < 70) return;
  AnisouEntry& entry = state.anisou.emplace_back();
  entry.serial = IntColumns(line, 7, 5);
  entry.residueNumber = IntColumns(line, 23, 4);
  entry.modelNumber = state.modelNumber;
  entry.fragmentNumber = state.fragmentNumber;
  for (std::size_t k = 0; k < 3; ++k) entry.residueName[k] = Column(line, 18 + k);
  entry.altLoc = Column(line, 17);
  entry.chain = Column(line, 22);
  entry.insertCode = Column(line, 27);
  // The six fields, columns 29-70, lie within the line.
  for (std::size_t k = 0; k < 6; ++k) entry.values[k] = QZPDBColumns::Int({line.data() + 28 + 7 * k, 7});
}

QZAtomBase* FindSerial(const ReadState& state, int serial) {
  return state.serials.Find(serial);
}

// A neighbour named n times in a row gives a bond of order n (at most 4); the last CONECT
// line that names a bond decides its order.
void ReadConectRecord(std::string_view line, ReadState& state) {
  if (line.size() < 16) return;
  const int serial = IntColumns(line, 7, 5);
  QZAtomBase* atom = serial != 0 ? FindSerial(state, serial) : nullptr;
  if (atom == nullptr) return;
  QZBondBase* current = nullptr;
  int previous = 0;
  unsigned count = 0;
  for (std::size_t k = 1; k <= 6 && line.size() >= 11 + 5 * k; ++k) {
    const int nbrSerial = IntColumns(line, 7 + 5 * k, 5);
    if (nbrSerial == 0) break;
    if (nbrSerial == serial) continue;
    if (current != nullptr && nbrSerial == previous) {
      if (count < 4) current->SetOrder(++count);
      continue;
    }
    QZAtomBase* nbr = FindSerial(state, nbrSerial);
    if (nbr == nullptr) continue;
    QZBondBase* bond = state.mol.GetBond(atom, nbr);
    if (bond == nullptr) {
      // Metals bond only inside their own residue; a coordination bond to another
      // residue is left to the perception of bonds.
      if ((atom->IsMetal() || nbr->IsMetal()) && !QZAtomsInSameResidue(*atom, *nbr)) {
        current = nullptr;
        continue;
      }
      bond = state.mol.NewBond(atom, nbr, 1);
    }
    bond->SetOrder(1);
    current = bond;
    previous = nbrSerial;
    count = 1;
  }
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void ReadCompndRecord(std::string_view line, ReadState& state) {
  if (Columns(line, 7, 4) == "    " && Columns(line, 11, 7) != "MOL_ID:") {
    const std::string_view title = Trim(Columns(line, 11, 62));
    if (!title.empty()) state.mol.SetTitle(std::string(title));
    state.titleTaken = true;
  } else if (!state.titleTaken && Columns(line, 11, 10) == " MOLECULE:") {
    std::string_view title = Trim(Columns(line, 21, 52));
    if (title.ends_with(';')) title.remove_suffix(1);
    if (!title.empty()) state.mol.SetTitle(std::string(title));
    state.titleTaken = true;
  }
}

// Whether the residue an ANISOU line names is the atom's, as QZSameResidue tells.
bool NamesResidueOf(const AnisouEntry& entry, const AtomResidueKey& atom) {
  if (entry.modelNumber != atom.model || entry.residueNumber != atom.number || entry.insertCode != atom.insertCode)
    return false;
  if (entry.fragmentNumber != atom.fragment && entry.fragmentNumber > 0 && atom.fragment > 0) return false;
  return entry.chain == atom.chain && atom.nameLength == 3 &&
         std::equal(atom.name, atom.name + 3, entry.residueName);
}

// The last ANISOU line of each serial number applies, to the atom of that serial when it
// lies in the residue the line names. Distinct serial numbers name distinct atoms, so
// the order in which they apply does not matter.
void ApplyAnisou(ReadState& state) {
  std::vector<AnisouEntry>& entries = state.anisou;
  const auto bySerial = [](const AnisouEntry& a, const AnisouEntry& b) { return a.serial < b.serial; };
  if (!std::is_sorted(entries.begin(), entries.end(), bySerial))
    std::stable_sort(entries.begin(), entries.end(), bySerial);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AnisouEntry& entry = entries[i];
    if (i + 1 < entries.size() && entries[i + 1].serial == entry.serial) continue;
    QZAtomBase* atom = FindSerial(state, entry.serial);
    if (atom == nullptr || !NamesResidueOf(entry, state.residueKeys[atom->GetIdx()])) continue;
    // The atom is one this call made, and gets no other ANISOU item.
    QZAddANISOU(*atom, entry.values);
  }
}

// The range residue of a HELIX or SHEET record: name, chain, number and insertion code.
QZResidue RangeResidue(std::string_view line, std::size_t nameColumn, std::size_t chainColumn,
                       std::size_t numberColumn, std::size_t insertColumn) {
  QZResidue residue;
  residue.SetName(std::string(Columns(line, nameColumn, 3)));
  residue.SetChainID(std::string(1, Column(line, chainColumn)));
  residue.SetResidueNumber(IntColumns(line, numberColumn, 4));
  residue.SetInsertCode(Column(line, insertColumn));
  return residue;
}

// Consecutive atoms whose residue keys are identical: a range test of one holds for all.
// The residue is the first atom's record (or the default one), which stays in place
// while ranges are applied; the atoms are positions first to last - 1 in the atom list.
struct ResidueRun {
  const QZResidue* residue;
  std::uint32_t first;
  std::uint32_t last;
};

bool SameKeys(const QZResidue& a, const QZResidue& b) {
  return a.GetModelNumber() == b.GetModelNumber() && a.GetFragmentNumber() == b.GetFragmentNumber() &&
         a.GetResidueNumber() == b.GetResidueNumber() && a.GetInsertCode() == b.GetInsertCode() &&
         QZSameText(a.GetChainID(), b.GetChainID()) && QZSameText(a.GetEntityID(), b.GetEntityID()) &&
         QZSameText(a.GetName(), b.GetName());
}

// A HELIX or SHEET range and the packed value its residues get.
struct SecondaryRange {
  QZResidue start;
  QZResidue end;
  std::uint32_t packed;
};

// The residue order inside one model, chain and entity: number, insertion code, name.
bool KeyLess(const QZResidue& a, const QZResidue& b) {
  if (a.GetResidueNumber() != b.GetResidueNumber()) return a.GetResidueNumber() < b.GetResidueNumber();
  if (a.GetInsertCode() != b.GetInsertCode())
    return static_cast<signed char>(a.GetInsertCode()) < static_cast<signed char>(b.GetInsertCode());
  return a.GetName().compare(b.GetName()) < 0;
}

// Gives the residues of every range the range's value, the later range winning, as if each
// range were applied in turn to every atom whose residue r has neither r < start nor end < r.
// Range residues carry model 0 and the blank entity, and both ends one chain, so only
// residues of that model, entity and chain can lie inside, ordered there by KeyLess: each
// chain's runs are sorted once, ranges are found by binary search and applied from the last
// to the first, and a run already given its final value is passed over. Each atom is
// written at most once. True when some range held an atom.
bool ApplyRanges(QZMolBase& mol, const std::vector<SecondaryRange>& ranges) {
  if (ranges.empty()) return false;
  std::vector<QZAtomBase*> atoms;
  std::vector<ResidueRun> runs;
  {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid(); it->Next()) {
      QZAtomBase* atom = it->Target();
      const QZResidue& r = QZAtomGetResidue(*atom);
      const auto position = static_cast<std::uint32_t>(atoms.size());
      if (runs.empty() || !SameKeys(*runs.back().residue, r)) runs.push_back({&r, position, position});
      atoms.push_back(atom);
      runs.back().last = position + 1;
    }
  }
  const QZResidue& defaults = QZGetDefaultResidue();
  std::map<std::string, std::vector<ResidueRun*>, std::less<>> chains;
  for (ResidueRun& run : runs)
    if (run.residue->GetModelNumber() == defaults.GetModelNumber() &&
        run.residue->GetEntityID() == defaults.GetEntityID())
      chains[run.residue->GetChainID()].push_back(&run);
  // Per chain, the next run at or after a position that no later range has taken.
  std::map<std::string, std::vector<std::size_t>, std::less<>> next;
  for (auto& [chain, list] : chains) {
    std::stable_sort(list.begin(), list.end(),
                     [](const ResidueRun* a, const ResidueRun* b) { return KeyLess(*a->residue, *b->residue); });
    std::vector<std::size_t>& n = next[chain];
    n.resize(list.size() + 1);
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = i;
  }
  const auto find = [](std::vector<std::size_t>& n, std::size_t i) {
    std::size_t root = i;
    while (n[root] != root) root = n[root];
    while (n[i] != root) i = std::exchange(n[i], root);
    return root;
  };
  bool changed = false;
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    if (range->start.GetChainID() != range->end.GetChainID()) continue;
    const auto chain = chains.find(range->start.GetChainID());
    if (chain == chains.end()) continue;
    std::vector<ResidueRun*>& list = chain->second;
    const auto lo = std::lower_bound(list.begin(), list.end(), &range->start,
                                     [](const ResidueRun* r, const QZResidue* s) { return KeyLess(*r->residue, *s); });
    const auto hi = std::upper_bound(list.begin(), list.end(), &range->end,
                                     [](const QZResidue* e, const ResidueRun* r) { return KeyLess(*e, *r->residue); });
    if (lo >= hi) continue;
    changed = true;
    std::vector<std::size_t>& n = next[chain->first];
    const auto last = static_cast<std::size_t>(hi - list.begin());
    for (std::size_t i = find(n, static_cast<std::size_t>(lo - list.begin())); i < last; i = find(n, i)) {
      for (std::uint32_t k = list[i]->first; k < list[i]->last; ++k)
        QZAtomSetSecondaryStructure(*atoms[k], static_cast<int>(range->packed));
      n[i] = i + 1;
    }
  }
  return changed;
}

std::uint32_t HelixKind(int helixClass) {
  switch (helixClass) {
    case 1: return 10;
    case 3: return 12;
    case 5: return 9;
    case 6: return 138;
    case 7:
    case 8: return 136;
    default: return 8;
  }
}

// HELIX and SHEET ranges end with the class or sense in columns 39-40. Stored records lose
// their trailing blanks, so a written record may end right there and must still count.
constexpr std::size_t kRangeColumns = 40;

void ApplySecondaryStructure(ReadState& state) {
  std::vector<SecondaryRange> ranges;
  std::map<std::string, std::uint32_t, std::less<>> sheetNumbers;
  for (const std::string& record : state.secondaryStructure) {
    const std::string_view line = record;
    if (line.size() <= 13) {
      QZSystem::QZGlobalErrorHandler.Warning("Skipping invalid secondary structure record: %s", record.c_str());
      continue;
    }
    if (line.starts_with("SHEET ")) {
      const auto [it, added] = sheetNumbers.try_emplace(std::string(Columns(line, 12, 3)),
                                                       static_cast<std::uint32_t>(sheetNumbers.size() + 1));
      if (line.size() < kRangeColumns) continue;
      const std::uint32_t kind = IntColumns(line, 39, 2) < 0 ? 32 : 96;
      const auto strand = static_cast<std::uint32_t>(IntColumns(line, 8, 3));
      ranges.push_back({RangeResidue(line, 18, 22, 23, 27), RangeResidue(line, 29, 33, 34, 38),
                        QZPackSecondaryStructure(kind, it->second, strand)});
    } else {
      if (line.size() < kRangeColumns) continue;
      const auto serial = static_cast<std::uint32_t>(IntColumns(line, 8, 3));
      ranges.push_back({RangeResidue(line, 16, 20, 22, 26), RangeResidue(line, 28, 32, 34, 38),
                        QZPackSecondaryStructure(HelixKind(IntColumns(line, 39, 2)), serial, 0)});
    }
  }
  if (ApplyRanges(state.mol, ranges)) state.mol.SetPerceived(PerceivedFlag::SecondaryStructure, true);
}

// The fields a LINK record names an atom by, as one text: atom name, alternate location,
// residue name, chain, residue number and insertion code. Read lines hold no control
// characters, so the separator cannot occur in a field.
std::string LinkKey(std::string_view atomName, char altLoc, std::string_view residueName, std::string_view chain,
                    int number, char insertCode) {
  std::string key;
  key.reserve(24);
  key.append(atomName).append(1, '\x01').append(1, altLoc).append(residueName).append(1, '\x01');
  key.append(chain).append(1, '\x01').append(std::to_string(number)).append(1, insertCode);
  return key;
}

// Columns of the value are the line's columns less 6.
std::string LinkKeyOf(std::string_view value, std::size_t nameColumn, int number) {
  const auto at = [&](std::size_t column) { return Column(value, column - 6); };
  return LinkKey(Columns(value, nameColumn - 6, 4), at(nameColumn + 4), Columns(value, nameColumn - 1, 3),
                 Columns(value, nameColumn + 3, 1), number, at(nameColumn + 14));
}

// The atoms of the molecule, and the positions in atom order, by LINK key, of the atoms
// whose names some LINK record gives (no other atom can match one).
struct LinkIndex {
  LinkIndex(const QZMolBase& mol, const std::vector<std::string_view>& names) {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid(); it->Next()) {
      QZAtomBase* atom = it->Target();
      const char* name = atom->GetName();
      const std::string_view atomName = name != nullptr ? name : "";
      if (std::find(names.begin(), names.end(), atomName) != names.end()) {
        const QZResidue& r = QZAtomGetResidue(*atom);
        positions[LinkKey(atomName, r.GetAltLoc(), r.GetName(), r.GetChainID(), r.GetResidueNumber(),
                          r.GetInsertCode())]
            .push_back(atoms.size());
      }
      atoms.push_back(atom);
    }
  }
  const std::vector<std::size_t>* Find(const std::string& key) const {
    const auto it = positions.find(key);
    return it != positions.end() ? &it->second : nullptr;
  }

  std::vector<QZAtomBase*> atoms;
  std::unordered_map<std::string, std::vector<std::size_t>> positions;
};

// The two atoms of a LINK record, as a scan in atom order finds them: an atom matching the
// first end is taken for it (a later one replacing it), else one matching the second end,
// until both ends have an atom. Null when an end has none.
std::pair<QZAtomBase*, QZAtomBase*> FindLinkAtoms(const LinkIndex& index, const std::string& first,
                                                   const std::string& second) {
  const std::vector<std::size_t>* a = index.Find(first);
  // An atom matching both ends is always taken for the first.
  const std::vector<std::size_t>* b = first != second ? index.Find(second) : nullptr;
  if (a == nullptr || b == nullptr) return {nullptr, nullptr};
  const std::size_t stop = std::max(a->front(), b->front());
  const auto lastUpTo = [&](const std::vector<std::size_t>& list) {
    return index.atoms[*(std::upper_bound(list.begin(), list.end(), stop) - 1)];
  };
  return {lastUpTo(*a), lastUpTo(*b)};
}

// The atom names of both ends of the LINK records that name atoms.
std::vector<std::string_view> LinkAtomNames(const std::vector<const QZSDDataPair*>& links) {
  std::vector<std::string_view> names;
  for (const QZSDDataPair* pair : links)
    for (const std::size_t column : {13, 43}) names.push_back(Columns(pair->value, column - 6, 4));
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void ApplyLinkRecords(QZMolBase& mol) {
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetPDBDataPairCopies(mol));
  std::vector<const QZSDDataPair*> links;
  for (; pairs->IsValid(); pairs->Next())
    if (pairs->Target()->tag == "LINK  " && pairs->Target()->value.size() >= 50) links.push_back(pairs->Target());
  std::unique_ptr<LinkIndex> index;
  for (const QZSDDataPair* link : links) {
    const QZSDDataPair& pair = *link;
    const std::string_view value = pair.value;
    int first = 0;
    int second = 0;
    const char* error = nullptr;
    if (!QZParseLinkResidueNumber(Columns(value, 17, 5), first, &error) ||
        !QZParseLinkResidueNumber(Columns(value, 47, 5), second, &error)) {
      QZSystem::QZGlobalErrorHandler.Warning("Invalid residue number read from LINK record: %s", error);
      QZSystem::QZGlobalErrorHandler.Warning("  Skipping invalid LINK record: %s", pair.value.c_str());
      continue;
    }
    if (index == nullptr) index = std::make_unique<LinkIndex>(mol, LinkAtomNames(links));
    const auto [a, b] = FindLinkAtoms(*index, LinkKeyOf(value, 13, first), LinkKeyOf(value, 43, second));
    if (a != nullptr && b != nullptr)
      QZFormLinkBond(a, b, mol);
    else
      QZSystem::QZGlobalErrorHandler.Debug("Failed to find atoms matching LINK %s", pair.value.c_str());
  }
}

void Finish(ReadState& state) {
  ApplyAnisou(state);
  ApplySecondaryStructure(state);
  ApplyLinkRecords(state.mol);
}

bool ReadRecords(QZPlatform::qzistream& in, ReadState& state) {
  char buffer[kLineCapacity];
  std::string expanded;
  while (in.getline(buffer, sizeof buffer)) {
    std::string_view line = buffer;
    const RecordKind kind = KindOf(line);
    if (ExpandsTabs(kind) && line.find('\t') != std::string_view::npos) {
      expanded = QZSystem::QZExpandTabsToColumns(std::string(line));
      line = expanded;
    }
    switch (kind) {
      case RecordKind::Atom:
      case RecordKind::Hetatm:
        ReadAtomRecord(line, kind == RecordKind::Hetatm, state);
        state.atomsSeen = true;
        break;
      case RecordKind::Anisou: ReadAnisouRecord(line, state); break;
      case RecordKind::Conect: ReadConectRecord(line, state); break;
      case RecordKind::Compnd:
        ReadCompndRecord(line, state);
        StoreRecordData(line, state);
        break;
      case RecordKind::Helix:
      case RecordKind::Sheet:
        state.secondaryStructure.emplace_back(line);
        StoreRecordData(line, state);
        break;
      case RecordKind::Model: state.modelNumber = line.size() >= 14 ? IntColumns(line, 11, 4) : 0; break;
      case RecordKind::Ter:
        if ((state.flavor & Flavor::StopAtTer) == 0) {
          ++state.fragmentNumber;
        } else if (state.atomsSeen) {
          // A molecule ended by TER takes its ANISOU values only.
          ApplyAnisou(state);
          return true;
        }
        break;
      case RecordKind::End:
      case RecordKind::EndModel: {
        const unsigned stopBit = kind == RecordKind::End ? Flavor::StopAtEnd : Flavor::StopAtEndModel;
        if ((state.flavor & stopBit) == 0) {
          ++state.fragmentNumber;
        } else if (state.atomsSeen) {
          Finish(state);
          return true;
        }
        break;
      }
      case RecordKind::Ignored: break;
      case RecordKind::Data: StoreRecordData(line, state); break;
    }
  }
  if (!state.atomsSeen) return false;
  Finish(state);
  return true;
}

}  // namespace

bool QZParseLinkResidueNumber(std::string_view text, int& number, const char** error) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = i;
  long long value = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) overflow = true, value = static_cast<long long>(INT_MAX) + 1;
  }
  const char* reason = nullptr;
  if (i == digits)
    reason = "invalid stoi argument";
  else if (overflow || (negative ? -value < INT_MIN : value > INT_MAX))
    reason = "stoi argument out of range";
  if (reason != nullptr) {
    if (error != nullptr) *error = reason;
    return false;
  }
  number = static_cast<int>(negative ? -value : value);
  return true;
}

bool QZReadPDBMolecule(QZPlatform::qzistream& in, QZMolBase& mol, unsigned flavor) {
  mol.SetDimension(3);
  ReadState state(mol, flavor & Flavor::ReaderBits);
  return ReadRecords(in, state);
}

bool QZReadPDBMolecule(qzmolistream& in, QZMolBase& mol, unsigned flavor) {
  return QZReadPDBMolecule(in.GetStream(), mol, flavor);
}

}  // namespace QZChem
