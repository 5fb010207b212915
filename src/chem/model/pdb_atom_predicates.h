#pragma once
// Atom predicates on PDB data.

#include "chem/model/atom.h"
#include "system/predicate.h"

namespace QZChem {

// An alpha carbon: a carbon with residue data whose name is the standard " CA ".
class QZIsCAlpha final : public QZSystem::QZUnaryPredicate<QZAtomBase> {
 public:
  bool operator()(const QZAtomBase& atom) const override;
  QZIsCAlpha* CreateCopy() const override { return new QZIsCAlpha; }
};

}  // namespace QZChem
