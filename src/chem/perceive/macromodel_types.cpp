/*
 * Turns an atom's element, formal charge, degree, implicit hydrogen count and nearby bonds into an
 * integer type, with 0 for an element or chlorine charge that has no entry. The single-atom
 * function switches on the atomic number and hands five elements to helpers, whose tests run in
 * order, so an earlier match hides the later ones. The molecule function stores each result on its
 * atom and reports whether all were nonzero.
 */
#include "chem/perceive/macromodel_types.h"

#include <memory>

#include "chem/model/atom.h"
#include "chem/model/atom_helpers.h"
#include "chem/model/mol.h"

namespace QZChem {

namespace {

// Picks table[index], or `otherwise` past its end.
template <unsigned N>
int Pick(const int (&table)[N], unsigned index, int otherwise) {
  return index < N ? table[index] : otherwise;
}

int HydrogenType(const QZAtomBase& atom) {
  // Only the first neighbour counts, and its charge is tested before its element: a hydrogen on a
  // positively charged nitrogen gets 44, not 43.
  const QZAtomBase* nbr = QZAtomGetFirstNbr(atom);
  if (nbr == nullptr) return 48;
  if (nbr->GetFormalCharge() > 0) return 44;
  if (nbr->GetFormalCharge() < 0) return 45;
  if (nbr->IsNitrogen()) return 43;
  if (nbr->IsOxygen()) return 42;
  return 41;
}

int CarbonType(int charge, unsigned degree, unsigned hydrogens) {
  if (charge > 0) return 11;
  if (charge < 0) return 10;
  if (degree <= 1) return 14;
  if (degree == 2) return Pick({1, 9}, hydrogens, 14);
  if (degree == 3) return Pick({2, 7, 8}, hydrogens, 14);
  // Degree 4 and above end here: three hydrogens pick 6, while four run past the table and give
  // 14.
  return Pick({3, 4, 5, 6}, hydrogens, 14);
}

// Unsaturated: a double bond, or (with none) aromatic or next to an aromatic atom or a
// double bond.
bool NitrogenUnsaturated(const QZAtomBase& atom) {
  if (QZAtomCountDoubleBonds(atom) == 1 || atom.IsAromatic()) return true;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next())
    if (nbrs->Target()->IsAromatic() || QZAtomHasDoubleBond(*nbrs->Target())) return true;
  return false;
}

int NitrogenType(const QZAtomBase& atom, int charge, unsigned hydrogens) {
  // Triple bonds and two or more double bonds settle the type before charge or hydrogens are
  // looked at.
  if (QZAtomHasTripleBond(atom)) return 24;
  const unsigned doubles = QZAtomCountDoubleBonds(atom);
  if (doubles == 2) return 26;
  if (doubles > 2) return 40;
  if (NitrogenUnsaturated(atom)) {
    if (charge == -1) return 39;
    // A neutral nitrogen with one hydrogen beside a C=O carbon counts as unsaturated through that
    // neighbour and gets 29; without the double bond it would get 27.
    if (charge == 0) return Pick({25, 29, 30}, hydrogens, 40);
    if (charge == 1) return Pick({31, 36, 37}, hydrogens, 40);
    return 40;
  }
  if (charge == 0) return Pick({26, 27, 28, 29}, hydrogens, 40);
  if (charge == 1) return Pick({32, 33, 34, 35}, hydrogens, 40);
  return 40;
}

int OxygenType(int charge, unsigned degree, unsigned hydrogens) {
  if (charge == -1) return 18;
  if (charge == 0) {
    if (degree == 1) return 15;
    if (degree == 2) return Pick({16, 17, 19}, hydrogens, 23);
    return 23;
  }
  if (charge == 1) return degree == 2 ? 20 : degree == 3 ? 21 : 23;
  return 23;
}

int SulfurType(int charge, unsigned degree, unsigned hydrogens) {
  if (charge == -1) return 51;
  if (charge == 1) return 100;
  if (charge != 0) return 52;
  if (hydrogens == 0) return degree == 1 ? 101 : 49;
  return hydrogens == 1 ? 50 : 52;
}

}  // namespace

int QZGetMacroModelAtomType(const QZAtomBase& atom) {
  const int charge = atom.GetFormalCharge();
  const unsigned degree = atom.GetDegree();
  const unsigned hydrogens = atom.GetImplicitHCount();
  switch (atom.GetAtomicNum()) {
    case 1:
      return HydrogenType(atom);
    case 5:
      return degree == 4 ? 55 : 54;
    case 6:
      return CarbonType(charge, degree, hydrogens);
    case 7:
      return NitrogenType(atom, charge, hydrogens);
    case 8:
      return OxygenType(charge, degree, hydrogens);
    case 9:
      return 56;
    case 14:
      return 60;
    case 15:
      return 53;
    case 16:
      return SulfurType(charge, degree, hydrogens);
    case 17:
      // Any other charge gives 0, so such a chlorine counts as untyped.
      return charge == -1 ? 102 : charge == 0 ? 57 : 0;
    case 35:
      return 58;
    case 53:
      return 59;
    default:
      return 0;
  }
}

bool QZAssignMacroModelTypes(QZMolBase& mol) {
  bool allTyped = true;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const int type = QZGetMacroModelAtomType(*atoms->Target());
    atoms->Target()->SetIntType(type);
    // The loop goes on after a 0, so later atoms still get their types. The helpers' fallbacks,
    // such as 14 or 40, are nonzero and count as typed; a molecule without atoms gives true.
    allTyped &= type != 0;
  }
  return allTyped;
}

}  // namespace QZChem
