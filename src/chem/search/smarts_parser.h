#pragma once
// The SMARTS parser: a SMARTS text, or a reaction SMARTS with reactant, agent and
// product parts, becomes a query molecule whose atoms and bonds carry query
// expressions. The dialect is described in docs/smarts.md.
//
// What the parser writes besides the expressions: the atom or bond text under
// "SMARTSExpr" (atoms always, bonds only when written with a symbol), map indices,
// reaction roles and the reaction flag, "LeavingGroup" on atoms marked "{LG}",
// component groups under tag 56, the title (the text after the SMARTS, or the whole
// input), and 3 under "__query_source" after any call with a non-empty text.
//
// A syntax error prints four warnings, "Unable to parse SMARTS", the reason (one
// sentence, such as "'D' needs a number (the degree)."), the whole input and a caret
// line pointing at the offending character, and the parse answers false. The
// atoms and bonds made before the error stay in the query; callers discard it.

#include <memory>
#include <vector>

namespace QZChem {

class QZExprBase;
class QZQMolBase;

// Flags of QZParseSmarts, applied in this order after a successful parse.
namespace QZSmartsFlags {
// Atoms and bonds in a ring of the query itself get a ring test.
inline constexpr int RingConstraints = 1;
// Minimum-degree tests and fused expressions (query_strengthen.h).
inline constexpr int Strengthen = 2;
}  // namespace QZSmartsFlags

// Parses the text into the query (normally empty). A null or empty text answers true
// and leaves the query untouched. Recursive SMARTS "$(...)" are parsed with the same
// flags.
bool QZParseSmarts(QZQMolBase& query, const char* text, int flags);

// The tag id of "SMARTSExpr" and the name "LeavingGroup".
unsigned QZGetSmartsExprTag();
const char* QZGetLeavingGroupTagName();

// The two stereo steps of the parser (smarts_stereo.cpp).
class QZSmartsParser {
 public:
  // For an atom that starts a pattern, the hydrogen of "[C@H]" is written before the
  // other neighbours but the matcher places it after the first one: "@" with a single
  // hydrogen becomes "@@" and the other way round. Changes the expression in place.
  static void FixStereoWithHydrogen(QZExprBase& expr);
  // Turns the "/" and "\" marks (one value per bond index, 0 for none) into a cis or
  // trans test on each double bond; contradicting marks make the bond unmatchable.
  // The marks are used as work data.
  static void ApplyDoubleBondStereo(QZQMolBase& query, std::vector<int>& marks);
};

}  // namespace QZChem
