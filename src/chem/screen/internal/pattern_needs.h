#pragma once
// What a screen pattern's match on a query graph must be able to trust. A query graph
// carries on its atoms and bonds the elements, aromatic flags and orders its expressions
// fix (the creators' PrepareQuery copies them); whatever an expression leaves open reads
// as some arbitrary value. A pattern atom or bond that tests such a value may match the
// graph where a molecule the query matches differs, so a match on the graph counts only
// when every matched query atom and bond fixes each value its pattern counterpart tests.
//
// Ring tests of a pattern read the graph's own rings, which every match of the query keeps
// in the molecule: a test that asks for a ring, a ring size or a least degree may be
// trusted; one that asks for their absence may not, nor may any other kind of test.

#include <cstdint>
#include <vector>

namespace QZChem {

class QZExprBase;
class QZMatchBase;
class QZQMolBase;

namespace QZScreenNeed {
inline constexpr std::uint8_t Element = 1;
inline constexpr std::uint8_t Aromatic = 2;
inline constexpr std::uint8_t Order = 4;
inline constexpr std::uint8_t Never = 8;  // a test no query can be trusted with
// A single or aromatic bond, SMARTS' default bond: fixed by a query bond that is one, or
// that fixes order 1 and no aromaticity, or aromaticity.
inline constexpr std::uint8_t SingleOrAromatic = 16;
}  // namespace QZScreenNeed

// What the expression tests, as QZScreenNeed flags.
std::uint8_t QZScreenExprNeeds(const QZExprBase* expr);

// Flags by atom index and by bond index: on a pattern what each atom and bond tests, on a
// query what each atom and bond fixes.
struct QZScreenGraphFlags {
  std::vector<std::uint8_t> atoms;
  std::vector<std::uint8_t> bonds;
};

QZScreenGraphFlags QZScreenPatternNeeds(const QZQMolBase& pattern);
// Every query atom also needs a fixed element, whatever the pattern tests.
QZScreenGraphFlags QZScreenQueryFixes(const QZQMolBase& query);

// Whether the match of the pattern on the query graph can be trusted.
bool QZScreenMatchIsFixed(const QZScreenGraphFlags& needs, const QZScreenGraphFlags& fixes, const QZMatchBase& match);

}  // namespace QZChem
