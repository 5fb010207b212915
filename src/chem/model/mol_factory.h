#pragma once
// Molecule factories: code that needs a molecule of its own asks for one by kind number
// and never names an implementation class. The caller owns the result and deletes it
// through the virtual destructor.
//
// Single-conformer kinds: 1 the graph molecule, 2 the database molecule (made where the
// binary format lives, chem/binary/db_mol.h, and registered below when the library
// loads), 3 the compact molecule (mini_mol.h). Every other number is reported as the
// warning "nonexistent QZMolBase type requested" and gives kind 1.

namespace QZChem {

class QZMolBase;
class QZMCMolBase;

// A new empty molecule of the kind.
QZMolBase* QZNewMol(unsigned kind);
// A new molecule of the kind that is a copy of the source, whatever the source's kind:
// generic data, atoms, bonds, coordinates, groups, title, energy, dimension and
// perceived flags. A source that kind 3 cannot hold gives, after the compact molecule's
// warning, a copy of kind 1.
QZMolBase* QZNewMolCopy(const QZMolBase& source, unsigned kind);

// Multi-conformer kinds by coordinate precision: 1 float, 2 double, 3 long double, 4 half
// float; 5 the database multi-conformer molecule (float, chem/binary/db_mc_mol.h,
// registered below). Every other number is reported as the warning "nonexistent
// QZMCMolBase type requested" and gives kind 1.
// A new molecule of the kind with no atoms and one empty conformer, which is active.
QZMCMolBase* QZNewMCMol(unsigned kind);
// A copy of the source in the kind's precision: of a multi-conformer molecule every live
// conformer, of any other molecule its graph with one conformer holding its
// coordinates, generic data and groups.
QZMCMolBase* QZNewMCMolCopy(const QZMolBase& source, unsigned kind);

// Query molecules come from chem/search/query_factory.h.

// The makers of the kinds defined above the model: given a source they make a copy of
// it, given null an empty molecule. The binary layer installs them when the library
// loads; a kind whose maker is missing takes the unknown-kind path.
using QZMolMaker = QZMolBase* (*)(const QZMolBase* source);
using QZMCMolMaker = QZMCMolBase* (*)(const QZMolBase* source);
void QZSetDatabaseMolMakers(QZMolMaker kind2, QZMCMolMaker kind5);

}  // namespace QZChem
