#pragma once
// Whether a screen creator can screen a query: the one procedure of the three creators,
// run with each creator's rules. In order, the first failing step decides and, when a
// label is given, prints its warning (the label and the screen type's name in the order
// the rules say):
//   1. the query is complete (atoms, each atom and bond with an expression):
//      "%s : '%s' invalid query molecule!" (label, name);
//   2. no atom expression can require a hydrogen atom:
//      "%s : '%s' can not be generated for a query with explicit hydrogen!";
//   3. only when the rules ask for it: every atom fixes a non-zero element, then every
//      bond is fixed aromatic or fixes a non-zero order:
//      "%s : '%s' can not be generated for a query with undefined atomic number!" and
//      "%s : '%s' can not be generated for a query with undefined bond order!" (name, label);
//   4. every expression kind of the atoms (recursive SMARTS looked into) and of the bonds
//      is allowed: "%s : '%s' can not be generated for a query!" (name, label).

#include <set>

namespace QZChem {

class QZQMolBase;
class QZSubSearchScreenType;

struct QZScreenAcceptance {
  const std::set<int>& atomKinds;
  const std::set<int>& bondKinds;
  // The explicit-hydrogen warning names the type first (else the label first).
  bool hydrogenNameFirst;
  // Step 3 runs.
  bool fixedElementsAndOrders;
};

bool QZCanScreenQuery(const QZSubSearchScreenType& type, const QZQMolBase& query, const char* label,
                      const QZScreenAcceptance& rules);

// The allow-sets of expression kinds of the three screen types, built once.
const std::set<int>& QZMoleculeScreenAtomKinds();
const std::set<int>& QZMoleculeScreenBondKinds();
const std::set<int>& QZMDLScreenAtomKinds();
const std::set<int>& QZMDLScreenBondKinds();
const std::set<int>& QZSMARTSScreenAtomKinds();
const std::set<int>& QZSMARTSScreenBondKinds();

}  // namespace QZChem
