#include "chem/screen/molecule_screen_creator.h"

namespace QZChem {

bool QZMoleculeSubSearchScreenCreator::CanScreenQuery(const QZQMolBase&, const char*) const { return false; }
bool QZMoleculeSubSearchScreenCreator::PrepareQuery(QZQMolBase&) const { return true; }
bool QZMoleculeSubSearchScreenCreator::PrepareMolecule(QZMolBase&) const { return true; }
bool QZMoleculeSubSearchScreenCreator::ScreenQuery(QZSubSearchScreen&, const QZQMolBase&) const { return false; }
bool QZMoleculeSubSearchScreenCreator::ScreenMolecule(QZSubSearchScreen&, const QZMolBase&) const { return false; }

}  // namespace QZChem
