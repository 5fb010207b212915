#pragma once
// Counting the live atoms, bonds and groups of a molecule that a predicate accepts.

#include "chem/model/mol.h"

namespace QZChem {

unsigned QZCountAtoms(const QZMolBase& mol, const QZAtomPred& pred);
unsigned QZCountBonds(const QZMolBase& mol, const QZBondPred& pred);
unsigned QZCountGroups(const QZMolBase& mol, const QZGroupPred& pred);

}  // namespace QZChem
