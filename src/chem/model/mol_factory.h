#pragma once
// Molecule factories: code that needs a molecule of its own asks for one by kind number
// and never names an implementation class. The caller owns the result and deletes it
// through the virtual destructor.
//
// Single-conformer kinds: 1 the graph molecule; 2 the database molecule and 3 the compact
// molecule come with those molecules. Until then they, like every other number, are
// reported as the warning "nonexistent QZMolBase type requested" and give kind 1.

namespace QZChem {

class QZMolBase;

// A new empty molecule of the kind.
QZMolBase* QZNewMol(unsigned kind);
// A new molecule of the kind that is a copy of the source, whatever the source's kind:
// generic data, atoms, bonds, coordinates, groups, title, energy, dimension and
// perceived flags.
QZMolBase* QZNewMolCopy(const QZMolBase& source, unsigned kind);

// Query molecules come from chem/search/query_factory.h.

}  // namespace QZChem
