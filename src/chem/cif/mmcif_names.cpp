/*
 * Pads atom names to the four-character PDB layout and tests atoms and bonds by residue; setting
 * and matching a name share one padding that depends on the element, so the atomic number must be
 * set before the name.
 */
#include "chem/cif/mmcif_names.h"

#include <cstring>

#include "chem/model/elements.h"

namespace QZChem {

std::string QZPadPDBAtomName(const QZAtomBase& atom, const std::string& name) {
  constexpr std::size_t kWidth = 4;
  std::string padded = name;
  // An atomic number without symbol gets no leading blank: "X" becomes "X   ".
  const char* symbol = QZGetAtomicSymbol(atom.GetAtomicNum());
  const std::size_t symbolLength = symbol != nullptr ? std::strlen(symbol) : 0;
  // Carbon turns "CA" into " CA ", while iron keeps "FE" at the left as "FE  ".
  if (symbolLength == 1 && padded.size() < kWidth) padded.insert(padded.begin(), ' ');
  if (padded.size() < kWidth) padded.append(kWidth - padded.size(), ' ');
  return padded;
}

bool QZSetPaddedAtomName(QZAtomBase& atom, const std::string& name) {
  return atom.SetName(QZPadPDBAtomName(atom, name));
}

bool QZHasPaddedAtomName(const QZAtomBase& atom, const std::string& name) {
  const char* own = atom.GetName();
  // The null test must come first, as a std::string cannot be compared with a null pointer.
  return own != nullptr && QZPadPDBAtomName(atom, name) == own;
}

bool QZAtomIsInResidue::operator()(const QZAtomBase& atom) const {
  return QZHasResidue(atom) && QZSameResidue(QZAtomGetResidue(atom), residue_);
}

bool QZIsIntraResidueBond::operator()(const QZBondBase& bond) const {
  return QZAtomsInSameResidue(*bond.GetBeginAtom(), *bond.GetEndAtom());
}

}  // namespace QZChem
