/*
 * Lists a query's atoms and bonds in iteration order and also builds tables that find them by
 * index.
 */
#include "chem/search/internal/query_index.h"

#include <memory>

#include "chem/search/query_mol.h"

namespace QZChem {

QZQueryIndex::QZQueryIndex(const QZQMolBase& query)
    : atomByIdx(query.GetMaxAtomIdx(), nullptr), bondByIdx(query.GetMaxBondIdx(), nullptr) {
  atoms.reserve(query.NumAtoms());
  bonds.reserve(query.NumBonds());
  for (std::unique_ptr<QZQAtomIter> it(query.GetQAtoms()); it->IsValid(); it->Next()) {
    QZQAtomBase* atom = it->Target();
    atoms.push_back(atom);
    // With a table of 3 and atoms at indices 0 and 2, the list holds two entries and slot 1 stays
    // null.
    if (atom->GetIdx() < atomByIdx.size()) atomByIdx[atom->GetIdx()] = atom;
  }
  for (std::unique_ptr<QZQBondIter> it(query.GetQBonds()); it->IsValid(); it->Next()) {
    QZQBondBase* bond = it->Target();
    bonds.push_back(bond);
    if (bond->GetIdx() < bondByIdx.size()) bondByIdx[bond->GetIdx()] = bond;
  }
}

}  // namespace QZChem
