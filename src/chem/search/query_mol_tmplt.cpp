/*
 * Compiles the query atom, bond, store and molecule templates once, here, matching the header's
 * extern template declarations that suppress implicit instantiation elsewhere.
 */
#include "chem/search/query_mol_tmplt.h"

namespace QZChem {

template class QZAtomRecordT<QZQAtomBase, QZAtomBaseImpl>;
template class QZQAtomTmplt<QZAtomBaseImpl>;
template class QZBondRecordT<QZQBondBase, QZBondBaseImpl>;
template class QZQBondTmplt<QZBondBaseImpl>;
template class QZMolBaseImpl<QZQueryAtom, QZQueryBond, kQueryCellsPerBlock>;
template class QZMolStoreOps<QZQMolBase, QZQueryStore>;
template class QZQMolTmplt<QZQueryStore>;

}  // namespace QZChem
