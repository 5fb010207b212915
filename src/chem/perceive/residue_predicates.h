#pragma once
// Bond predicates over residue data: peptide bonds and disulfide bridges.

#include "chem/model/bond.h"
#include "system/predicate.h"

namespace QZChem {

// A peptide bond: both ends carry residue data of amino acids, one end is a nitrogen
// named " N  " and the other a carbon named " C  ". The flag given at construction is
// kept (and copied) but does not change the answer. Capping residues such as ACE and NME
// are not amino acids, and side-chain amides have other atom names.
class QZIsAmideBond final : public QZBondPred {
 public:
  explicit QZIsAmideBond(bool flag = false) : flag_(flag) {}
  bool operator()(const QZBondBase& bond) const override;
  QZIsAmideBond* CreateCopy() const override { return new QZIsAmideBond(*this); }
  bool GetFlag() const { return flag_; }

 private:
  bool flag_;
};

// A disulfide bridge: two sulfurs named " SG ", both in residues named CYS.
class QZIsDisulfideBridgeBond final : public QZBondPred {
 public:
  bool operator()(const QZBondBase& bond) const override;
  QZIsDisulfideBridgeBond* CreateCopy() const override { return new QZIsDisulfideBridgeBond; }
};

}  // namespace QZChem
