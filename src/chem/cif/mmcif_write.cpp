/*
 * Turns a molecule into mmCIF text and moves header data between its stored CIF block and
 * PDB-style lines. MakeRecord gathers the content into one QZMMCIFWriteRecord: atoms grouped by
 * residue, component tables, connections, crystal data and the stored header; QZMakeMMCIFText then
 * renders that record. WrittenNames is filled first and shared by the later steps, so an atom has
 * the same id in the atom, component and connection tables. Component tables must exist before the
 * stated bond orders are added, since those are the differences from the tables. Failures while
 * building or rendering arrive as exceptions, which QZWriteMMCIFText turns into a warning and an
 * empty text.
 */
#include "chem/cif/mmcif_write.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/crystal_data.h"
#include "chem/cif/internal/mmcif_write_records.h"
#include "chem/cif/mmcif_names.h"
#include "chem/io/format.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/cif_block.h"
#include "chem/model/elements.h"
#include "chem/model/formula.h"
#include "chem/model/geometry.h"
#include "chem/model/mol.h"
#include "chem/model/pdb_names.h"
#include "chem/model/predicates.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "chem/perceive/residue_predicates.h"
#include "system/error_handler.h"
#include "system/string_edit.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

// Builds the block name from the title in two steps, so "A > B (x)" first becomes "A__DU__B (x)"
// and then "A__DU__B_x". The separator has to be replaced before blanks are dropped, or it would
// no longer be found. An empty or null title gives an empty name, for which MakeRecord substitutes
// "molecule".
std::string QZMMCIFBlockName(const QZMolBase& mol) {
  const char* title = mol.GetTitle();
  std::string name = title != nullptr ? title : "";
  // The search resumes 6 characters on, the length of the inserted "__DU__", so the replacement is
  // not scanned again.
  for (std::size_t at = 0; (at = name.find(" > ", at)) != std::string::npos; at += 6) name.replace(at, 3, "__DU__");
  std::string out;
  for (const char c : name) {
    if (c == ' ' || c == ')') continue;
    out += c == '(' ? '_' : c;
  }
  return out;
}

namespace {

// Strips spaces and tabs from both ends; a text of nothing else, or an empty one, gives an empty
// string.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct ResidueOrder {
  bool operator()(const QZResidue& a, const QZResidue& b) const { return QZResidueLess(a, b); }
};

// The molecule's residues in residue order, each with its atoms in molecule order, found
// in one pass over the atoms.
using ResidueAtoms = std::map<QZResidue, std::vector<QZAtomBase*>, ResidueOrder>;

// Atoms without a residue record are left out, and so get no atom record. The map key is the
// residue record of the first atom met, so values that differ between atoms of one residue must be
// read from the atom itself, as AtomRecord does.
ResidueAtoms GroupResidues(const QZMolBase& mol) {
  ResidueAtoms residues;
  ResidueAtoms::iterator last = residues.end();  // the residue of the atom before, mostly this one's
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) {
    QZAtomBase* atom = it->Target();
    if (!QZHasResidue(*atom)) continue;
    const QZResidue& residue = QZAtomGetResidue(*atom);
    // Neither residue being less than the other means they are the same key, which saves a map
    // lookup for runs of atoms of one residue. The kept iterator stays valid because inserting
    // into a std::map does not invalidate iterators.
    if (last == residues.end() || QZResidueLess(last->first, residue) || QZResidueLess(residue, last->first))
      last = residues.try_emplace(residue).first;
    last->second.push_back(atom);
  }
  return residues;
}

// The three blank forms count as one alternate location when names are compared for repeats.
bool BlankAltLoc(char altLoc) { return altLoc == ' ' || altLoc == '\t' || altLoc == '\0'; }

// The ids the atoms are written under where their own names would repeat one within a
// residue: the mmCIF readers find a component's atoms by name, and two atoms of one name
// and alternate location are one atom to them. Atoms of one name in different alternate
// locations are the one atom's positions and keep it. A repeated name (or an empty one)
// gets the first free id of its text, or of the element symbol, and a number ("C" as
// "C1", "C2"), laid out as the atom's own name is (" C  " as " C1 ").
class WrittenNames {
 public:
  // Takes the atoms of one whole residue per call, since uniqueness is judged within the call. For
  // atoms named C, C and C1, the first C keeps its name; the second tries C1, finds it taken by
  // the third atom, and becomes C2.
  void AddResidue(const std::vector<QZAtomBase*>& atoms) {
    std::set<std::string> taken;
    // The stored names are collected before any renaming, so that a new id cannot collide with the
    // name of an atom that comes later in the list.
    for (const QZAtomBase* atom : atoms) taken.insert(Trimmed(Name(*atom)));
    std::set<std::pair<std::string, char>> seen;
    std::map<std::string, unsigned> next;  // the next number to try after each base
    for (QZAtomBase* atom : atoms) {
      const std::string own = Trimmed(Name(*atom));
      char altLoc = QZAtomGetResidue(*atom).GetAltLoc();
      if (BlankAltLoc(altLoc)) altLoc = ' ';
      // The first atom with a given name and alternate location keeps its name; a further one
      // falls through to the renaming below, as does an atom with an empty name.
      if (!own.empty() && seen.emplace(own, altLoc).second) continue;
      std::string base = own;
      if (base.empty()) {
        const char* symbol = QZGetAtomicSymbol(atom->GetAtomicNum());
        base = symbol != nullptr && *symbol != '\0' ? symbol : "X";
      }
      // A reference into the map, so the increment below is remembered and the next repeat of this
      // base starts after the last number tried.
      unsigned& number = next.try_emplace(base, 1u).first->second;
      std::string id;
      do {
        id = base + std::to_string(number++);
      } while (taken.count(id) != 0);
      taken.insert(id);
      seen.emplace(id, altLoc);
      // The stored name is compared with the padded form of its own trimmed text: if they match,
      // the new id is padded too, otherwise it is stored bare. An atom without a name gets the
      // bare id.
      const bool padded = !own.empty() && Name(*atom) == QZPadPDBAtomName(*atom, own);
      renamed_.emplace(atom, padded ? QZPadPDBAtomName(*atom, id) : id);
    }
  }

  // The atom's id, as stored or as renamed.
  std::string Of(const QZAtomBase& atom) const {
    // Atoms that were not renamed, including those without a residue that AddResidue never saw,
    // give their stored name, untrimmed; a null name gives an empty string.
    const auto found = renamed_.find(&atom);
    return found != renamed_.end() ? found->second : Name(atom);
  }

 private:
  static std::string Name(const QZAtomBase& atom) { return atom.GetName() != nullptr ? atom.GetName() : ""; }

  std::unordered_map<const QZAtomBase*, std::string> renamed_;
};

QZMMCIFAtomRecord AtomRecord(const QZMolBase& mol, const QZAtomBase& atom, const QZResidue& residue,
                             const WrittenNames& names, bool& aniso) {
  // Fields common to the residue come from the group's key, while alternate location, serial
  // number, occupancy and B factor come from the atom's own record, as they may differ between
  // atoms of the group.
  QZMMCIFAtomRecord record;
  record.residueName = residue.GetName();
  record.seqNum = residue.GetResidueNumber();
  record.hasSeqNum = true;
  record.insertCode = residue.GetInsertCode();
  record.hetero = residue.IsHetero();
  record.labelSeq = residue.GetSeqIndex();
  record.subChain = residue.GetSubChainID();
  record.chain = residue.GetChainID();
  record.entity = residue.GetEntityID();
  // An entity id that is empty or starts with a blank is replaced by the fragment number written
  // as text.
  if (record.entity.empty() || record.entity[0] == ' ' || record.entity[0] == '\t')
    record.entity = std::to_string(residue.GetFragmentNumber());
  const QZResidue& own = QZAtomGetResidue(atom);
  record.name = names.Of(atom);
  record.altLoc = own.GetAltLoc();
  record.atomicNum = atom.GetAtomicNum();
  record.charge = atom.GetFormalCharge();
  record.serial = own.GetSerialNumber();
  double xyz[3] = {0, 0, 0};
  mol.GetCoords(&atom, xyz);
  record.x = xyz[0];
  record.y = xyz[1];
  record.z = xyz[2];
  record.occupancy = own.GetOccupancy();
  record.bFactor = own.GetBFactor();
  int u[6];
  aniso = QZGetANISOU(atom, u[0], u[1], u[2], u[3], u[4], u[5]);
  // The stored integers are in units of 0.0001, so 1234 is written as 0.1234. Without ANISOU data
  // the values are left alone and the caller records the false flag beside the atom.
  if (aniso)
    for (int i = 0; i < 6; ++i) record.aniso[i] = static_cast<float>(u[i] * 0.0001);
  return record;
}

// The `_chem_comp` description of a residue, from its atoms.
QZMMCIFChemCompInfo DescribeResidue(const QZResidue& residue, const std::vector<QZAtomBase*>& atoms) {
  QZMMCIFChemCompInfo info;
  info.id = Trimmed(residue.GetName());
  // Counts the atoms whose PDB atom index is 1 to 4 or 44; at least four of them make the residue
  // a peptide. That test comes before the residue index range, so it wins when both hold.
  unsigned backbone = 0;
  for (const QZAtomBase* atom : atoms) {
    const unsigned index = QZGetPDBAtomIndex(*atom);
    backbone += (index >= 1 && index <= 4) || index == 44;
  }
  const unsigned residueIndex = QZGetResidueIndex(residue);
  info.type = backbone > 3                                  ? "L-peptide linking"
              : residueIndex >= 35 && residueIndex <= 46 ? "DNA linking"
                                                          : "non-polymer";
  info.monNstdFlag = QZIsAminoAcid(residueIndex) ? "y" : "";
  info.name = info.id == "ACE" ? "ACETYL" : info.id == "NME" ? "N-Methyl" : info.id;
  const std::span<const QZAtomBase* const> members(atoms.data(), atoms.size());
  std::string formula;
  QZGetMolecularFormula(formula, members, false);
  // Puts a space before each capital except at the start, so "C2H6O" becomes "C2 H6 O" while "Cl"
  // stays whole. The increment inside the insert steps onto the shifted capital and the loop's own
  // increment steps past it; without it the same capital would be found again without end.
  for (std::size_t i = 1; i < formula.size(); ++i)
    if (formula[i] >= 'A' && formula[i] <= 'Z') formula.insert(i++, 1, ' ');
  // Cuts the text at the first charge sign; with no sign, find_first_of returns npos and the whole
  // formula is kept.
  info.formula = formula.substr(0, formula.find_first_of("+-"));
  info.weight = QZGetMolecularWeight(members, false);
  return info;
}

// Orders other than 1 to 3 become Unspecified, which AddStatedOrders reads back as 0.
QZChemCompBondType OrderType(unsigned order) {
  switch (order) {
    case 1: return QZChemCompBondType::Single;
    case 2: return QZChemCompBondType::Double;
    case 3: return QZChemCompBondType::Triple;
    default: return QZChemCompBondType::Unspecified;
  }
}

// A bond within a residue by residue name and atom ids, the lesser id first.
using BondKey = std::pair<std::string, std::pair<std::string, std::string>>;

// Makes the key independent of bond direction and name padding: " CB " and " CA " in residue ALA
// give ALA with (CA, CB), as does the reverse order. Both sides of a lookup must be built here to
// match.
BondKey KeyOf(const std::string& residueName, std::string id1, std::string id2) {
  id1 = Trimmed(id1);
  id2 = Trimmed(id2);
  if (id2 < id1) std::swap(id1, id2);
  return {Trimmed(residueName), {std::move(id1), std::move(id2)}};
}

// Residues are compared by their label, the same test AddChemCompTables uses for neighbours, so
// the bonds checked against the tables are chosen as the tables' own bonds were. Both atoms need a
// residue record.
bool WithinOneResidue(const QZBondBase& bond) {
  const QZAtomBase& begin = *bond.GetBeginAtom();
  const QZAtomBase& end = *bond.GetEndAtom();
  return QZHasResidue(begin) && QZHasResidue(end) &&
         QZGetResidueLabel(QZAtomGetResidue(begin), "_") == QZGetResidueLabel(QZAtomGetResidue(end), "_");
}

// The component of each residue name from its largest residue (the first of equal size):
// the atoms of that residue, the bonds between atoms of residues of its label.
// A component lists each atom once: of the alternate locations of an atom, the first.
void AddChemCompTables(const QZMolBase& mol, bool coordinates, const WrittenNames& names,
                       QZMMCIFWriteRecord& record) {
  // Works in two passes: the first finds the longest unbroken run of atoms for each residue name,
  // the second collects the atoms of that run's residue from the whole molecule, so atoms of it
  // standing elsewhere in the order are included as well.
  std::vector<QZAtomBase*> atoms;
  std::vector<const QZResidue*> records;  // null for an atom without a residue record
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) {
    atoms.push_back(it->Target());
    records.push_back(QZHasResidue(*atoms.back()) ? &QZAtomGetResidue(*atoms.back()) : nullptr);
  }
  const auto residueOf = [&](std::size_t i) -> const QZResidue& {
    return records[i] != nullptr ? *records[i] : QZGetDefaultResidue();
  };
  std::map<std::string, std::pair<std::size_t, std::size_t>> runs;  // name -> start, length
  for (std::size_t start = 0; start < atoms.size();) {
    const QZResidue& residue = residueOf(start);
    std::size_t end = start + 1;
    while (end < atoms.size() && QZSameResidue(residueOf(end), residue)) ++end;
    if (records[start] != nullptr) {
      const auto [found, added] = runs.emplace(residue.GetName(), std::make_pair(start, end - start));
      // The strict comparison keeps the earlier run on a tie: runs of 5, 7 and 7 atoms select the
      // second.
      if (!added && found->second.second < end - start) found->second = {start, end - start};
    }
    start = end;
  }
  // The residue numbers, which QZSameResidue requires to be equal, side by side: most
  // atoms are passed over on them.
  std::vector<int> numbers(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) numbers[i] = residueOf(i).GetResidueNumber();
  for (const auto& [name, run] : runs) {
    const QZResidue& residue = *records[run.first];
    const int number = residue.GetResidueNumber();
    const std::string label = QZGetResidueLabel(residue, "_");
    QZChemComp comp;
    comp.name = Trimmed(name);
    std::set<std::pair<std::string, std::string>> made;
    std::set<std::string> listed;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      // The atoms of the residue (QZAtomIsInResidue), from the records read once.
      if (numbers[i] != number || records[i] == nullptr || !QZSameResidue(*records[i], residue)) continue;
      QZAtomBase* atom = atoms[i];
      QZChemCompAtom out;
      out.id = names.Of(*atom);
      // Later alternate locations share the id of the first and are dropped here together with
      // their pass over the bonds; such a bond can still be met from its other atom.
      if (!listed.insert(Trimmed(out.id)).second) continue;
      out.atomicNum = atom->GetAtomicNum();
      out.charge = atom->GetFormalCharge();
      // MakeRecord asks for coordinates when the molecule has fewer than two residues. The
      // component counts as having them once one value is not zero, so atoms that all lie at the
      // origin leave the flag as it was.
      if (coordinates) {
        double xyz[3] = {0, 0, 0};
        mol.GetCoords(atom, xyz);
        out.x = xyz[0];
        out.y = xyz[1];
        out.z = xyz[2];
        comp.hasCoordinates = comp.hasCoordinates || xyz[0] != 0 || xyz[1] != 0 || xyz[2] != 0;
      }
      std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        QZBondBase* bond = bonds->Target();
        QZAtomBase* nbr = bond->GetNbr(atom);
        if (nbr == nullptr || QZGetResidueLabel(QZAtomGetResidue(*nbr), "_") != label) continue;
        const std::string id1 = out.id;
        const std::string id2 = names.Of(*nbr);
        // A bond is met from both of its atoms, so the pair is looked up in both orders. Equal
        // trimmed ids mean a bond between two positions of one atom, which a component cannot
        // express.
        if (Trimmed(id1) == Trimmed(id2) || made.count({id1, id2}) != 0 || made.count({id2, id1}) != 0) continue;
        made.emplace(id1, id2);
        QZChemCompBond restraint;
        restraint.id1 = id1;
        restraint.id2 = id2;
        restraint.type = OrderType(bond->GetOrder());
        restraint.aromatic = bond->IsAromatic();
        // The length is measured in the molecule even when the coordinates themselves are not
        // written.
        restraint.length = QZGetDistance(mol, atom, nbr);
        comp.bonds.push_back(std::move(restraint));
      }
      comp.atoms.push_back(std::move(out));
    }
    record.compTables.push_back(std::move(comp));
  }
}

// Identifies an atom by the id it is written under, not its stored name, so that the connection
// finds a renamed atom in the atom table.
QZMMCIFPartnerRecord Partner(const QZAtomBase& atom, const WrittenNames& names) {
  const QZResidue& residue = QZAtomGetResidue(atom);
  QZMMCIFPartnerRecord partner;
  partner.chain = residue.GetChainID();
  partner.residueName = residue.GetName();
  partner.seqNum = residue.GetResidueNumber();
  partner.hasSeqNum = true;
  partner.insertCode = residue.GetInsertCode();
  partner.atomName = Trimmed(names.Of(atom));
  return partner;
}

// Bonds that join two residues and are not peptide bonds.
void AddConnections(const QZMolBase& mol, const WrittenNames& names, QZMMCIFWriteRecord& record) {
  const QZIsAmideBond amide(false);
  const QZIsIntraResidueBond intra;
  const QZIsDisulfideBridgeBond disulfide;
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next()) {
    const QZBondBase& bond = *it->Target();
    // Bonds inside a residue are left to the component tables and to AddStatedOrders, which adds
    // those the tables do not match.
    if (amide(bond) || intra(bond)) continue;
    const QZAtomBase& begin = *bond.GetBeginAtom();
    const QZAtomBase& end = *bond.GetEndAtom();
    QZMMCIFConnectionRecord connection;
    // The disulfide test comes first, then a metal at either end; what remains is covalent. No
    // order is set here, unlike in AddStatedOrders.
    connection.type = disulfide(bond)                     ? QZMMCIFConnectionType::Disulfide
                      : begin.IsMetal() || end.IsMetal() ? QZMMCIFConnectionType::MetalCoordination
                                                         : QZMMCIFConnectionType::Covalent;
    connection.partner1 = Partner(begin, names);
    connection.partner2 = Partner(end, names);
    record.connections.push_back(std::move(connection));
  }
}

// The bonds within residues that their component does not state as they are (a residue of
// the name with another order gave it, or one without the bond): as connections of the
// order they have, which the readers take over the component's.
void AddStatedOrders(const QZMolBase& mol, const WrittenNames& names, QZMMCIFWriteRecord& record) {
  // Indexes the component bonds by residue name and atom ids. If a key occurs twice, the first
  // order stays, as emplace does not overwrite.
  std::map<BondKey, unsigned> stated;
  for (const QZChemComp& comp : record.compTables)
    for (const QZChemCompBond& bond : comp.bonds) {
      const unsigned order = bond.type == QZChemCompBondType::Single   ? 1
                             : bond.type == QZChemCompBondType::Double ? 2
                             : bond.type == QZChemCompBondType::Triple ? 3
                                                                       : 0;
      stated.emplace(KeyOf(comp.name, bond.id1, bond.id2), order);
    }
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next()) {
    const QZBondBase& bond = *it->Target();
    const unsigned order = bond.GetOrder();
    // A bond whose order is not 1, 2 or 3 is passed over, as is one between residues, which
    // AddConnections handles.
    if (order < 1 || order > 3 || !WithinOneResidue(bond)) continue;
    const QZAtomBase& begin = *bond.GetBeginAtom();
    const QZAtomBase& end = *bond.GetEndAtom();
    const auto found = stated.find(KeyOf(QZAtomGetResidue(begin).GetName(), names.Of(begin), names.Of(end)));
    // If the component states a bond as single and another residue of that name has it double, the
    // orders 1 and 2 differ and a connection of order 2 is added. A component bond of unspecified
    // type holds 0, which matches none of the orders that get this far.
    if (found != stated.end() && found->second == order) continue;
    QZMMCIFConnectionRecord connection;
    connection.type = QZMMCIFConnectionType::Covalent;
    connection.order = order;
    connection.partner1 = Partner(begin, names);
    connection.partner2 = Partner(end, names);
    record.connections.push_back(std::move(connection));
  }
}

// The crystal data of the molecule (or of its active conformer, QZCrystalDataHolder).
void AddCrystalData(const QZMolBase& mol, QZMMCIFWriteRecord& record) {
  const QZMolBase& holder = QZCrystalDataHolder(mol);
  if (!QZHasUnitCellInfo(holder)) return;
  // The title, cell setting, symmetry operations and extra fields are read because the call
  // returns them together with the rest; they are not passed on to the record.
  std::string title, cellSetting;
  int number = 0;
  VecOfSymmopStrings operations;
  ExtraCifFields extraFields;
  record.hasCrystal = QZGetUnitCellInfoFromMol(holder, title, cellSetting, record.spaceGroupNameHM,
                                               record.spaceGroupNameHall, number, record.cell, operations, extraFields);
  // Space groups are numbered 1 to 230; anything outside that, such as 231, is recorded as 0.
  record.spaceGroupNumber = number >= 1 && number <= 230 ? static_cast<unsigned>(number) : 0;
}

// The order of steps matters: names are settled for the residues before anything that writes atom
// ids, and the component tables are filled before AddStatedOrders compares bonds with them.
QZMMCIFWriteRecord MakeRecord(const QZMolBase& mol, const QZCIFOptions& options) {
  QZMMCIFWriteRecord record;
  record.name = QZMMCIFBlockName(mol);
  if (record.name.empty()) record.name = "molecule";
  record.title = mol.GetTitle() != nullptr ? mol.GetTitle() : "";
  if (QZHasPDBData(mol)) {
    std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetPDBDataPairCopies(mol));
    for (; pairs->IsValid(); pairs->Next())
      record.pdbHeaderLines.push_back(pairs->Target()->tag + pairs->Target()->value);
  }
  const ResidueAtoms residues = GroupResidues(mol);
  WrittenNames names;
  for (const auto& [residue, atoms] : residues) names.AddResidue(atoms);
  record.atoms.reserve(mol.NumAtoms());
  record.hasAniso.reserve(mol.NumAtoms());
  record.residueStarts.reserve(residues.size());
  std::set<std::string> described;
  for (const auto& [residue, atoms] : residues) {
    // Holds the index of the residue's first atom in record.atoms, so residues of 5 and 8 atoms
    // start at 0 and 5. It must be taken before the atoms are appended.
    record.residueStarts.push_back(record.atoms.size());
    for (const QZAtomBase* atom : atoms) {
      bool aniso = false;
      record.atoms.push_back(AtomRecord(mol, *atom, residue, names, aniso));
      record.hasAniso.push_back(aniso);
    }
    // The first residue of each trimmed name is described.
    if (described.insert(Trimmed(residue.GetName())).second) record.compInfos.push_back(DescribeResidue(residue, atoms));
  }
  // With no residue or a single one, the record is marked as a component document, which also
  // makes AddChemCompTables fill in coordinates.
  record.chemCompDocument = residues.size() < 2;
  for (std::size_t slot = 0; slot < kNumMMCIFSwitches; ++slot)
    record.switches[slot] = options.IsOn(static_cast<QZCIFOptions::Slot>(slot));
  AddChemCompTables(mol, record.chemCompDocument, names, record);
  AddConnections(mol, names, record);
  AddStatedOrders(mol, names, record);
  record.hasStoredHeader = QZHasCIFBlock(mol);
  // The record points at the molecule's block, so it has to be used while the molecule is alive
  // and unchanged; QZWriteMMCIFText renders it at once.
  record.storedHeader = &QZGetCIFBlock(mol);
  AddCrystalData(mol, record);
  return record;
}

}  // namespace

// Returns true with the text and its size, or false with an empty text and length 0 after a
// warning. A stored header that cannot be read is reported apart from other failures, and its
// handler stands before the general one so that it is tried first.
bool QZWriteMMCIFText(const QZMolBase& mol, std::string& text, std::size_t& length, const QZCIFOptions& options) {
  const char* title = mol.GetTitle() != nullptr ? mol.GetTitle() : "";
  try {
    text = QZMakeMMCIFText(MakeRecord(mol, options));
    length = text.size();
    return true;
  } catch (const QZStoredHeaderError& error) {
    QZGlobalErrorHandler.Warning(
        "Failed to read stored MMCIF data for %s, header data is potentially incomplete or corrupted: %s", title,
        error.what());
  } catch (const std::exception& error) {
    QZGlobalErrorHandler.Warning("Failed to write MMCIF data for %s: %s", title, error.what());
  }
  text.clear();
  length = 0;
  return false;
}

bool QZWriteMMCIFText(const QZMolBase& mol, std::string& text, const QZCIFOptions& options) {
  std::size_t length = 0;
  return QZWriteMMCIFText(mol, text, length, options);
}

// Bit 0x1 of the flavor turns on the five perception switches listed below; the other options keep
// their defaults. The text is completed before the stream is touched, so a failure to build it
// writes nothing.
bool QZWriteMMCIFMolecule(qzmolostream& stream, const QZMolBase& mol, std::uint32_t flavor) {
  QZCIFOptions options;
  if ((flavor & 0x1u) != 0)
    for (QZCIFOptions::Slot slot : {QZCIFOptions::PerceiveEntity, QZCIFOptions::PerceiveChemComp,
                                    QZCIFOptions::PerceiveCell, QZCIFOptions::PerceiveSymmetry,
                                    QZCIFOptions::PerceiveStruct})
      if (QZSystem::QZBoolParameter* on = options.GetSwitch(slot)) on->SetValue(true);
  std::string text;
  bool written = QZWriteMMCIFText(mol, text, options);
  if (written) {
    stream.GetStream().write(text.data(), text.size());
    // A completed text can still fail on output, so the result is taken from the state of the
    // stream after the write.
    written = stream.IsValid();
  }
  // When the text could not be built, this warning follows the one from QZWriteMMCIFText, which
  // gives the cause.
  if (!written)
    QZGlobalErrorHandler.Warning("Unable to write %s to a %s", mol.GetTitle() != nullptr ? mol.GetTitle() : "",
                                 QZGetFormatString(stream.GetFormat()));
  return written;
}

// Splits each line after its sixth character into tag and value, the reverse of the joining in
// MakeRecord: "HEADER    HYDROLASE" gives the tag "HEADER" and the value "    HYDROLASE", leading
// blanks kept. A line of six characters or fewer becomes a tag with an empty value. If the header
// cannot be converted, the result is false and no PDB data is added.
bool QZMMCIFHeaderToPDBData(QZMolBase& mol) {
  std::vector<std::string> lines;
  if (!QZMMCIFHeaderToPDBLines(QZGetCIFBlock(mol), lines)) return false;
  for (const std::string& line : lines)
    QZAddPDBData(mol, line.substr(0, 6), line.size() > 6 ? line.substr(6) : std::string());
  return true;
}

// The metadata object is built from the molecule for this call alone; the result is that of its
// Refresh on the same molecule.
bool QZUpdateCIFMetadata(QZMolBase& mol, const QZCIFOptions& options) { return QZCIFMetadata(mol).Refresh(mol, options); }

}  // namespace QZChem
