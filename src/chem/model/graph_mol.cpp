/*
 * Generates the graph molecule's atom, bond, store and molecule template code here, for files that
 * see matching extern template declarations.
 */
#include "chem/model/graph_mol.h"

namespace QZChem {

template class QZAtomRecordT<QZAtomBase, QZAtomBaseImpl>;
template class QZAtomTmplt<QZAtomBaseImpl>;
template class QZBondRecordT<QZBondBase, QZBondBaseImpl>;
template class QZBondTmplt<QZBondBaseImpl>;
template class QZMolBaseImpl<QZGraphAtom, QZGraphBond>;
template class QZMolStoreOps<QZMolBase, QZGraphStore>;
template class QZMolTmplt<QZGraphStore>;

}  // namespace QZChem
