#pragma once
// Atom and bond predicates of chemical perception: rotatable bonds, invertible
// nitrogens and alpha-beta unsaturation, and the functor that maps a bond to its
// other end as seen from one atom.
//
// Each is a small function object; holders keep their own copy made with CreateCopy.

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "system/mem_pool.h"
#include "system/predicate.h"

namespace QZChem {

// A rotatable bond: QZBondBase::IsRotor with the flag given at construction (true
// counts every bond and the implicit hydrogens of each end as neighbours).
class QZIsRotor final : public QZBondPred {
 public:
  explicit QZIsRotor(bool countHydrogens = false) : countHydrogens_(countHydrogens) {}
  bool operator()(const QZBondBase& bond) const override { return bond.IsRotor(countHydrogens_); }
  QZIsRotor* CreateCopy() const override { return new QZIsRotor(*this); }

 private:
  bool countHydrogens_;
};

// A pyramidal nitrogen whose configuration inverts freely: three connections and
// valence 3 (implicit hydrogens counted), not aromatic, and fewer than three ring
// bonds (a bridgehead nitrogen is held in place).
class QZIsInvertibleNitrogen final : public QZAtomPred {
 public:
  bool operator()(const QZAtomBase& atom) const override;
  QZIsInvertibleNitrogen* CreateCopy() const override { return new QZIsInvertibleNitrogen; }
};

// The atom is bonded by a single bond to an atom that carries unsaturation towards a
// third atom (a bond of order other than 1, or flagged aromatic). Unless built with
// true, unsaturation towards phosphorus or sulfur does not count. The atom's own
// aromaticity is not considered.
class QZHasAlphaBetaUnsat final : public QZAtomPred {
 public:
  explicit QZHasAlphaBetaUnsat(bool includePS = false) : includePS_(includePS) {}
  bool operator()(const QZAtomBase& atom) const override;
  QZHasAlphaBetaUnsat* CreateCopy() const override { return new QZHasAlphaBetaUnsat(*this); }

 private:
  bool includePS_;
};

// Maps a bond to its end opposite the held atom (QZBondBase::GetNbr), for neighbour
// iterators built over bond iterators. Its objects come from the small-object pool,
// since one is made for every such walk.
class QZGetNbrAtom final : public QZSystem::QZUnaryFunction<QZBondBase*, QZAtomBase*>,
                           public QZSystem::QZPoolAllocated<QZGetNbrAtom> {
 public:
  explicit QZGetNbrAtom(const QZAtomBase* atom) : atom_(atom) {}
  QZAtomBase* operator()(QZBondBase* const& bond) const override {
    return bond != nullptr ? bond->GetNbr(atom_) : nullptr;
  }
  QZGetNbrAtom* CreateCopy() const override { return new QZGetNbrAtom(atom_); }

 private:
  const QZAtomBase* atom_;
};

}  // namespace QZChem
