#pragma once
// Atom names and atom and bond predicates of the macromolecular CIF reader and writer.
// Atoms read from mmCIF text carry four-character PDB atom names (" CA ", "FE  "); the
// readers name atoms with QZSetPaddedAtomName and find them again with
// QZHasPaddedAtomName.

#include <string>
#include <utility>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/residue.h"
#include "system/predicate.h"

namespace QZChem {

// The name laid out as a four-character PDB atom name: one leading blank when the
// element symbol of the atom has one character and the name fewer than four, then
// trailing blanks up to four characters. Names of four or more characters stay as they
// are. An atom without element symbol (atomic number 0 or above 118) gets no leading
// blank: "X" becomes "X   ".
std::string QZPadPDBAtomName(const QZAtomBase& atom, const std::string& name);
bool QZSetPaddedAtomName(QZAtomBase& atom, const std::string& name);
// The atom's name equals QZPadPDBAtomName of the name, byte for byte.
bool QZHasPaddedAtomName(const QZAtomBase& atom, const std::string& name);

// Atoms that carry residue data of the held residue (QZSameResidue); an atom without
// residue data never matches, even when the held residue is the default one.
class QZAtomIsInResidue final : public QZSystem::QZUnaryPredicate<QZAtomBase> {
 public:
  explicit QZAtomIsInResidue(QZResidue residue) : residue_(std::move(residue)) {}
  bool operator()(const QZAtomBase& atom) const override;
  QZAtomIsInResidue* CreateCopy() const override { return new QZAtomIsInResidue(*this); }

 private:
  QZResidue residue_;
};

// Bonds whose two atoms lie in the same residue (QZAtomsInSameResidue).
class QZIsIntraResidueBond final : public QZBondPred {
 public:
  bool operator()(const QZBondBase& bond) const override;
  QZIsIntraResidueBond* CreateCopy() const override { return new QZIsIntraResidueBond; }
};

}  // namespace QZChem
