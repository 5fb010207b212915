/*
 * Translates stereo codes, aromaticity models and reaction roles to and from their JSON names
 * through small constant tables, and converts stereo between atoms or bonds and plain integer
 * codes. Stereo has a meaning only against an ordered list of neighbours, so the value functions
 * and the apply functions build that list with the same helpers and comparators. If one side
 * changed its order, documents would read back with different stereo. Bad codes and names are
 * reported through the global error handler and never throw.
 */
#include "chem/json/json_names.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/stereo_3d.h"
#include "system/base.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;

struct NamedCode {
  unsigned code;
  const char* name;
};

// The codes have gaps (6 is followed by 64), so the tables are searched by value and not indexed
// by code.
constexpr NamedCode kBondStereo[] = {{0, "Undefined"}, {1, "Hash"},  {2, "Wedge"},        {3, "Cis"},
                                     {4, "Trans"},     {5, "Wavy"},  {6, "DoubleEither"}, {64, "CisTrans"}};
constexpr NamedCode kAtomStereo[] = {{0, "Undefined"}, {2, "Right"}, {3, "Left"}, {57, "Tetra"}};
constexpr NamedCode kAromaticModels[] = {{0, "Undefined"}, {1, "Daylight"}, {2, "Korvane"},
                                         {3, "Tripos"},    {4, "MMFF"},     {5, "MDL"}};
constexpr NamedCode kRxnRoles[] = {{1, "reac"}, {2, "agent"}, {3, "prod"}, {4, "catalyst"}};

// Linear search; null tells the caller that the code is unknown, and the caller then gives its own
// warning. With kAtomStereo, code 3 gives "Left" and code 1 gives null.
const char* NameOf(std::span<const NamedCode> table, unsigned code) {
  for (const NamedCode& entry : table)
    if (entry.code == code) return entry.name;
  return nullptr;
}

// Returns the entry and not the code, since 0 is a valid code ("Undefined") and could not also
// mean "not found".
const NamedCode* CodeOf(std::span<const NamedCode> table, std::string_view name) {
  for (const NamedCode& entry : table)
    if (name == entry.name) return &entry;
  return nullptr;
}

}  // namespace

const char* GetBondStereoName(unsigned code) {
  if (const char* name = NameOf(kBondStereo, code)) return name;
  QZGlobalErrorHandler.Warning("JSON: GetBondStereoName: %d is not a valid stereo value", static_cast<int>(code));
  return "error";
}

int GetBondStereoFromName(const std::string& name) {
  if (const NamedCode* entry = CodeOf(kBondStereo, name)) return static_cast<int>(entry->code);
  QZGlobalErrorHandler.Warning("JSON: GetBondStereoFromName: %s is not a valid stereo name", name.c_str());
  return QZJSONInvalidStereo;
}

std::string QZGetAtomStereoName(unsigned code) {
  if (const char* name = NameOf(kAtomStereo, code)) return name;
  QZGlobalErrorHandler.Warning("JSON: QZGetAtomStereoName: %d is not a valid stereo name", static_cast<int>(code));
  return "error";
}

int QZGetAtomStereoFromName(const std::string& name) {
  if (const NamedCode* entry = CodeOf(kAtomStereo, name)) return static_cast<int>(entry->code);
  QZGlobalErrorHandler.Warning("JSON: QZGetAtomStereoFromName: '%s' is not a valid stereo name", name.c_str());
  return QZJSONInvalidStereo;
}

const char* encodeAromodel(unsigned code) {
  if (const char* name = NameOf(kAromaticModels, code)) return name;
  QZGlobalErrorHandler.Warning("JSON: encodeAromodel: %d is not a valid value", static_cast<int>(code));
  return "error";
}

unsigned decodeAroModel(const std::string& name) {
  if (const NamedCode* entry = CodeOf(kAromaticModels, name)) return entry->code;
  QZGlobalErrorHandler.Warning("JSON: decodeAroModel: %s is not a valid aromodel value", name.c_str());
  return 0;
}

const char* encodeRxnRole(unsigned code) {
  // Tested ahead of the table, which has no entry for 0: no role is a normal state and must not
  // warn.
  if (code == 0) return nullptr;
  if (const char* name = NameOf(kRxnRoles, code)) return name;
  QZGlobalErrorHandler.Warning("JSON: encodeRxnRole: %d is not a valid value", static_cast<int>(code));
  return "error";
}

unsigned decodeRxnRole(const std::string& name) {
  // Gives the same 0 as an unknown name, but without the warning.
  if (name == "none") return 0;
  if (const NamedCode* entry = CodeOf(kRxnRoles, name)) return entry->code;
  QZGlobalErrorHandler.Warning("JSON: decodeRxnRole: %s is not a valid reaction role value", name.c_str());
  return 0;
}

bool QZAtomIdxLess(const QZAtomBase* a, const QZAtomBase* b) { return a->GetIdx() < b->GetIdx(); }

// Hydrogens sort after all other atoms whatever their index: a hydrogen with index 2 comes after a
// carbon with index 5. Within each of the two groups the index decides, which keeps this a strict
// ordering as std::sort requires.
bool QZHeavyFirstIdxLess(const QZAtomBase* a, const QZAtomBase* b) {
  const bool hydrogenA = a->IsHydrogen();
  if (hydrogenA != b->IsHydrogen()) return !hydrogenA;
  return a->GetIdx() < b->GetIdx();
}

namespace {

// The atom's neighbours other than `except`, sorted by `less`.
template <class Less>
std::vector<QZAtomBase*> SortedNbrs(const QZAtomBase& atom, const QZAtomBase* except, Less less) {
  std::vector<QZAtomBase*> nbrs;
  for (const QZNbrLink link : QZAtomNbrs(atom))
    if (link.nbr != nullptr && link.nbr != except) nbrs.push_back(link.nbr);
  std::sort(nbrs.begin(), nbrs.end(), less);
  return nbrs;
}

// The neighbours the cis/trans value of a bond refers to: the first of each end.
bool BondStereoReference(const QZBondBase& bond, std::vector<QZAtomBase*>& reference) {
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  if (begin == nullptr || end == nullptr) return false;
  // The other end of the bond is left out on both sides, so each list holds only substituents.
  const std::vector<QZAtomBase*> beginNbrs = SortedNbrs(*begin, end, QZHeavyFirstIdxLess);
  const std::vector<QZAtomBase*> endNbrs = SortedNbrs(*end, begin, QZHeavyFirstIdxLess);
  // An end without a further neighbour has nothing to be cis or trans to.
  if (beginNbrs.empty() || endNbrs.empty()) return false;
  reference = {beginNbrs.front(), endNbrs.front()};
  return true;
}

// The code vectors grow only as far as the last index stored, so an index past the end means that
// no code was recorded.
int CodeAt(const std::vector<int>& codes, unsigned index) { return index < codes.size() ? codes[index] : 0; }

}  // namespace

int QZJSONAtomStereoValue(const QZAtomBase& atom) {
  // Tested first, so an atom without stereo costs no gathering and sorting of neighbours.
  if (atom.GetData<int>(StereoKind::Atom) == 0) return 0;
  return static_cast<int>(atom.GetStereo(SortedNbrs(atom, nullptr, QZAtomIdxLess), StereoKind::Atom));
}

int QZJSONBondStereoValue(const QZBondBase& bond) {
  // The mark wins over cis/trans stereo: a bond that has both is written with its mark only.
  if (bond.HasData(QZSystem::QZTagBondStereoMark)) return bond.GetData<int>(QZSystem::QZTagBondStereoMark);
  if (bond.GetData<int>(StereoKind::Bond) == 0) return 0;
  std::vector<QZAtomBase*> reference;
  if (!BondStereoReference(bond, reference)) return 0;
  return static_cast<int>(bond.GetStereo(reference, StereoKind::Bond));
}

void QZJSON3DToStereo(QZMolBase& mol) {
  if (mol.GetDimension() != 3) return;
  // A failure here only warns; atom stereo is still tried afterwards.
  if (!QZ3DToBondStereo(mol)) QZGlobalErrorHandler.Warning("JSON: QZ3DToBondStereo problem for: '%s'", mol.GetTitle());
  if (!QZ3DToAtomStereo(mol)) QZGlobalErrorHandler.Warning("JSON: QZ3DToAtomStereo problem for: '%s'", mol.GetTitle());
}

bool QZJSONApplyAtomStereo(QZMolBase& mol, const std::vector<int>& codes) {
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase& atom = *atoms->Target();
    const int code = CodeAt(codes, atom.GetIdx());
    // Hydrogens are skipped even when a code exists for their index.
    if (code == 0 || atom.IsHydrogen()) continue;
    // The list must be in the order QZJSONAtomStereoValue uses, or the code would describe another
    // arrangement. A refused code warns and the loop goes on with the next atom.
    if (!atom.SetStereo(SortedNbrs(atom, nullptr, QZAtomIdxLess), StereoKind::Atom, static_cast<unsigned>(code)))
      QZGlobalErrorHandler.Warning("JSON: %s[%d] incorrect stereo applied to %s", "atoms",
                                   static_cast<int>(atom.GetIdx()), mol.GetTitle());
  }
  return true;
}

bool QZJSONApplyBondStereo(QZMolBase& mol, const std::vector<int>& codes) {
  const std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZBondBase& bond = *bonds->Target();
    const int code = CodeAt(codes, bond.GetIdx());
    // Codes 1, 2, 5 and 6 describe how the bond is drawn and need no neighbours, so they are
    // stored as data. The rest go on to SetStereo.
    switch (code) {
      case 0:
        continue;
      case 1:
      case 2:
      case 5:
      case 6:
        bond.SetData<int>(QZSystem::QZTagBondStereoMark, code);
        continue;
      default:
        break;
    }
    std::vector<QZAtomBase*> reference;
    // The reference is filled by the first call and used by the second, so the order matters. A
    // bond end without other neighbours gives the same warning as a refused code.
    if (!BondStereoReference(bond, reference) ||
        !bond.SetStereo(reference, StereoKind::Bond, static_cast<unsigned>(code)))
      QZGlobalErrorHandler.Warning("JSON: %s[%d].%s has incorrect stereo", "bonds", static_cast<int>(bond.GetIdx()),
                                   "stereo");
  }
  return true;
}

}  // namespace QZChem
