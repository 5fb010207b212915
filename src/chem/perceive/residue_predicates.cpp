/*
 * Recognises two kinds of protein bond by the element, padded name and residue data of both ends,
 * without looking at bond order.
 */
#include "chem/perceive/residue_predicates.h"

#include <cstring>

#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "chem/model/atom.h"

namespace QZChem {

namespace {

// The comparison is exact, spaces included, so a nitrogen named "N" does not match " N  ".
bool Is(const QZAtomBase& atom, unsigned element, const char* name) {
  return atom.GetAtomicNum() == element && std::strcmp(atom.GetName(), name) == 0;
}

bool InAminoAcid(const QZAtomBase& atom) { return QZHasResidue(atom) && QZIsAminoAcid(QZAtomGetResidue(atom)); }

}  // namespace

bool QZIsAmideBond::operator()(const QZBondBase& bond) const {
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  if (begin == nullptr || end == nullptr || !InAminoAcid(*begin) || !InAminoAcid(*end)) return false;
  // Either end may be the nitrogen, so both directions are tried.
  return (Is(*begin, 7, " N  ") && Is(*end, 6, " C  ")) || (Is(*begin, 6, " C  ") && Is(*end, 7, " N  "));
}

bool QZIsDisulfideBridgeBond::operator()(const QZBondBase& bond) const {
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  if (begin == nullptr || end == nullptr || !Is(*begin, 16, " SG ") || !Is(*end, 16, " SG ")) return false;
  // Presence is tested before each residue is read; a cysteine named CYX fails.
  return QZHasResidue(*begin) && QZHasResidue(*end) && QZAtomGetResidue(*begin).GetName() == "CYS" &&
         QZAtomGetResidue(*end).GetName() == "CYS";
}

}  // namespace QZChem
