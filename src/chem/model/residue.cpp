/*
 * Orders, compares and labels residue records, and keeps them on atoms as data items under the
 * residue tag. Reads go through QZAtomGetResidue, which answers one shared default residue when an
 * atom has none, so the comparisons between atoms need no special case. QZHasResidue is what tells
 * a stored residue from that default.
 */
#include "chem/model/residue.h"

#include <memory>

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "system/string_match.h"
#include "system/tags.h"

namespace QZChem {

namespace {

using QZSystem::QZSameText;

bool IsOneBlank(const std::string& id) { return id.size() == 1 && id[0] == ' '; }

// A chain (or entity) of exactly one blank orders after every other.
// Returns <0, 0 or >0.
int CompareIds(const std::string& a, const std::string& b) {
  if (QZSameText(a, b)) return 0;
  // Equal texts have already returned, so at most one side is the single blank. An empty id is not
  // a blank and sorts first: "" before "A" before " ".
  if (IsOneBlank(a)) return 1;
  if (IsOneBlank(b)) return -1;
  return a.compare(b);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The first key that differs decides, in the order model, chain, fragment, entity, number,
// insertion code, name. A key added here belongs in QZSameResidue too, or the two would disagree
// about equal residues.
bool QZResidueLess(const QZResidue& a, const QZResidue& b) {
  if (a.GetModelNumber() != b.GetModelNumber()) return a.GetModelNumber() < b.GetModelNumber();
  if (const int c = CompareIds(a.GetChainID(), b.GetChainID()); c != 0) return c < 0;
  // With fragments 0 and 3 this key is skipped and the entity decides; with 2 and 3 it settles the
  // order.
  if (a.GetFragmentNumber() != b.GetFragmentNumber() && a.GetFragmentNumber() > 0 && b.GetFragmentNumber() > 0)
    return a.GetFragmentNumber() < b.GetFragmentNumber();
  if (const int c = CompareIds(a.GetEntityID(), b.GetEntityID()); c != 0) return c < 0;
  if (a.GetResidueNumber() != b.GetResidueNumber()) return a.GetResidueNumber() < b.GetResidueNumber();
  // The cast gives the same order whether plain char is signed or not; codes from 0x80 up count as
  // negative and come before the blank.
  if (a.GetInsertCode() != b.GetInsertCode())
    return static_cast<signed char>(a.GetInsertCode()) < static_cast<signed char>(b.GetInsertCode());
  return !QZSameText(a.GetName(), b.GetName()) && a.GetName().compare(b.GetName()) < 0;
}

// Neither orders before the other: every key of the order is equal, the fragment
// numbers only where both are positive.
bool QZSameResidue(const QZResidue& a, const QZResidue& b) {
  if (a.GetModelNumber() != b.GetModelNumber() || a.GetResidueNumber() != b.GetResidueNumber() ||
      a.GetInsertCode() != b.GetInsertCode())
    return false;
  if (a.GetFragmentNumber() != b.GetFragmentNumber() && a.GetFragmentNumber() > 0 && b.GetFragmentNumber() > 0)
    return false;
  return QZSameText(a.GetChainID(), b.GetChainID()) && QZSameText(a.GetEntityID(), b.GetEntityID()) &&
         QZSameText(a.GetName(), b.GetName());
}

bool QZResiduesInSameChain(const QZResidue& a, const QZResidue& b) {
  return a.GetModelNumber() == b.GetModelNumber() && QZSameText(a.GetChainID(), b.GetChainID());
}

// Joins six fields with five separators and writes blank codes as they are: with ":" a residue ALA
// 42 in chain A, fragment 1, gives "ALA:42: :A:1: ".
std::string QZGetResidueLabel(const QZResidue& residue, std::string separator) {
  std::string label = residue.GetName();
  label += separator;
  label += std::to_string(residue.GetResidueNumber());
  label += separator;
  label += residue.GetInsertCode();
  label += separator;
  label += residue.GetChainID();
  label += separator;
  label += std::to_string(residue.GetFragmentNumber());
  label += separator;
  label += residue.GetAltLoc();
  return label;
}

// Built on the first call and shared by all callers from then on.
const QZResidue& QZGetDefaultResidue() {
  static const QZResidue residue;
  return residue;
}

bool QZSetResidueData(QZSystem::QZBase& carrier, unsigned tag, const QZResidue& residue) {
  return carrier.SetData<QZResidue>(tag, residue);
}

// The reference points into the atom's own item or to the shared default, so it must not be kept
// after the item is deleted.
const QZResidue& QZAtomGetResidue(const QZAtomBase& atom) {
  const QZSystem::QZBaseData* item = atom.FindData(QZSystem::QZTagResidue);
  if (item == nullptr) return QZGetDefaultResidue();
  // static_cast checks nothing at run time, so the type id has to match before the item is read as
  // a residue.
  if (item->GetTypeId() != QZSystem::QZTypeId<QZResidue>) {
    QZSystem::QZWarnDataTypeMismatch();
    return QZGetDefaultResidue();
  }
  return static_cast<const QZSystem::QZBaseDataT<QZResidue>*>(item)->GetValue();
}

bool QZAtomSetResidue(QZAtomBase& atom, const QZResidue& residue) {
  return QZSetResidueData(atom, QZSystem::QZTagResidue, residue);
}

bool QZAtomSetSecondaryStructure(QZAtomBase& atom, int value) {
  QZSystem::QZBaseData* item = atom.FindData(QZSystem::QZTagResidue);
  if (item != nullptr && item->GetTypeId() == QZSystem::QZTypeId<QZResidue>) {
    static_cast<QZSystem::QZBaseDataT<QZResidue>*>(item)->GetValue().SetSecondaryStructure(value);
    return true;
  }
  // There is no residue to edit in place, so a copy of the default is changed and stored. The
  // shared default itself stays untouched.
  QZResidue residue = QZAtomGetResidue(atom);
  residue.SetSecondaryStructure(value);
  return QZAtomSetResidue(atom, residue);
}

bool QZHasResidue(const QZAtomBase& atom) { return atom.HasData(QZSystem::QZTagResidue); }

bool QZHasResidues(const QZMolBase& mol) {
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (QZHasResidue(*atoms->Target())) return true;
  return false;
}

void QZClearResidues(QZMolBase& mol) {
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) atoms->Target()->DeleteData(QZSystem::QZTagResidue);
}

// Two atoms without residue data both read the default residue and so count as being in the same
// one.
bool QZAtomsInSameResidue(const QZAtomBase& a, const QZAtomBase& b) {
  return QZSameResidue(QZAtomGetResidue(a), QZAtomGetResidue(b));
}

bool QZAtomsAltLocCompatible(const QZAtomBase& a, const QZAtomBase& b, bool allowBlank) {
  const char x = QZAtomGetResidue(a).GetAltLoc();
  const char y = QZAtomGetResidue(b).GetAltLoc();
  if (x == y) return true;
  // With allowBlank, ' ' goes with 'A' because exactly one side is blank; 'A' and 'B' stay
  // incompatible either way.
  return allowBlank && IsBlank(x) != IsBlank(y);
}

}  // namespace QZChem
