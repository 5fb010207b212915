/*
 * Decides whether a query can be screened by running a chain of checks that ends at the first
 * failure. Two file-local walks over the query's atoms and bonds serve the optional strict step,
 * and the other checks come from the query helpers. The functions at the end hand out the allowed
 * expression kinds, which callers pass back in through the rules. Nothing here changes the query.
 */
#include "chem/screen/screen_acceptance.h"

#include <memory>
#include <string>

#include "chem/screen/query_checks.h"
#include "chem/search/expr_analysis.h"
#include "chem/search/expr_walk.h"
#include "chem/search/query_mol.h"
#include "chem/search/sub_search_screen.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

// The element must be implied with certainty: an expression that leaves it open fails, and so does
// one that yields 0. The first such atom ends the walk.
bool EveryAtomFixesElement(const QZQMolBase& query) {
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    int element = 0;
    if (!QZExprImpliedElement(atoms->Target()->GetExpr(), element).IsTrue() || element == 0) return false;
  }
  return true;
}

bool EveryBondFixesOrder(const QZQMolBase& query) {
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZExprBase* expr = bonds->Target()->GetExpr();
    bool aromatic = false;
    // Aromaticity is asked first because an aromatic bond passes without a fixed order. A bond
    // known to be non-aromatic, or undecided, still has to fix a non-zero order.
    if (QZExprImpliedAromaticity(expr, aromatic).IsTrue() && aromatic) continue;
    int order = 0;
    if (!QZExprImpliedBondOrder(expr, order).IsTrue() || order == 0) return false;
  }
  return true;
}

}  // namespace

bool QZCanScreenQuery(const QZSubSearchScreenType& type, const QZQMolBase& query, const char* label,
                      const QZScreenAcceptance& rules) {
  // Keeps the characters behind typeName alive for every warning below.
  const std::string name = type.GetName();
  // Refuses with the message; the arguments in the order given.
  const auto refuse = [label](const char* format, const char* first, const char* second) {
    // A null label silences the warning but not the refusal, so the null pointer never reaches a
    // %s.
    if (label != nullptr) QZSystem::QZGlobalErrorHandler.Warning(format, first, second);
    return false;
  };
  const char* typeName = name.c_str();
  if (!QZQueryIsComplete(query)) return refuse("%s : '%s' invalid query molecule!", label, typeName);
  if (QZQueryNamesHydrogen(query)) {
    const char* format = "%s : '%s' can not be generated for a query with explicit hydrogen!";
    return rules.hydrogenNameFirst ? refuse(format, typeName, label) : refuse(format, label, typeName);
  }
  if (rules.fixedElementsAndOrders) {
    if (!EveryAtomFixesElement(query))
      return refuse("%s : '%s' can not be generated for a query with undefined atomic number!", typeName, label);
    if (!EveryBondFixesOrder(query))
      return refuse("%s : '%s' can not be generated for a query with undefined bond order!", typeName, label);
  }
  // Bond kinds are looked at only once the atom kinds have passed; either failure ends in the same
  // message.
  if (QZQueryUsesOnlyAtomExprKinds(query, rules.atomKinds) && QZQueryUsesOnlyBondExprKinds(query, rules.bondKinds))
    return true;
  return refuse("%s : '%s' can not be generated for a query!", typeName, label);
}

// The set is a function-local static, so the reference stays valid after the call, as
// QZScreenAcceptance needs: it stores references, not copies.
const std::set<int>& QZMoleculeScreenAtomKinds() {
  static const std::set<int> kinds{1, 5, 6, 7, 11, 14, 16, 41, 44, 45};
  return kinds;
}

const std::set<int>& QZMoleculeScreenBondKinds() {
  static const std::set<int> kinds{1, 7, 16, 24, 50, 51, 54};
  return kinds;
}

const std::set<int>& QZMDLScreenAtomKinds() {
  static const std::set<int> kinds{1, 2, 3, 4, 5, 8, 9, 10, 11, 13, 14, 16, 18, 22, 30, 31, 32, 40, 42, 43, 44};
  return kinds;
}

const std::set<int>& QZMDLScreenBondKinds() {
  static const std::set<int> kinds{1, 2, 4, 7, 16, 22, 24, 50, 52};
  return kinds;
}

const std::set<int>& QZSMARTSScreenAtomKinds() {
  static const std::set<int> kinds{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 21, 22, 40, 41, 42, 43,
                                   44, 45};
  return kinds;
}

const std::set<int>& QZSMARTSScreenBondKinds() {
  static const std::set<int> kinds{1, 2, 3, 4, 7, 16, 22, 23, 24, 50, 51, 53};
  return kinds;
}

}  // namespace QZChem
