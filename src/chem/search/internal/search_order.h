#pragma once
// The order in which the matcher places query atoms and bonds.
//
// Rare atoms come first (by a fixed element-frequency key, stereo atoms before all),
// the order grows breadth-first so that every new atom is bonded to a placed one, and
// definite hydrogens on definite heavy atoms are placed last. The order is written as
// int generic data under the fixed tag 49 (QZTagSearchOrder) on every live query atom
// and bond; a number shared by an atom and a bond means "place the atom over the bond".

namespace QZChem {

class QZQAtomBase;
class QZQMolBase;

// The element-frequency key of an atomic number: common elements get large keys so
// that rare ones are searched first; 0, 1 and anything outside 2..118 get 65536.
unsigned QZElementSearchKey(int atomicNum) noexcept;

// Whether atom a is to be searched before atom b: smaller key first (stereo atoms 500,
// otherwise the key of the element the expression implies), then aromatic before not,
// then charged before uncharged. Ties answer false.
bool QZSearchOrderLess(const QZQAtomBase& a, const QZQAtomBase& b);

// Numbers the query's live atoms and bonds for searching. With whole, roots are chosen
// by QZSearchOrderLess and definite hydrogens on definite heavy atoms are deferred to
// the end; without, every component is rooted at its first atom, so the query's first
// atom comes first. False (nothing written) for a query without atoms.
bool QZOrderAtomsForSearch(QZQMolBase& query, bool whole);

}  // namespace QZChem
