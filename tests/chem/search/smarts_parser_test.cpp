/*
 * Feeds SMARTS text to the parser and compares what comes back: whether it succeeded, the query it
 * built and the messages it printed. Expressions are compared in the printed form that Show gives,
 * which exposes nesting and grouping as well as content. The tests go from single atoms through
 * brackets, operators, bonds, rings, groups and reactions to syntax errors, number limits and
 * nesting depth. Failed parses are compared with the whole report, built from the text, a
 * zero-based offset and a reason.
 */
#include "chem/search/smarts_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/search/query_source_tag.h"
#include "chem/search/smarts_test_util.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using SmartsTesting::Parse;
using SmartsTesting::Parsed;
using SmartsTesting::Show;
using SmartsTesting::SyntaxReport;

// Gives the atom's SMARTS as it was written, with brackets, map index and leaving-group mark.
std::string AtomText(const QZAtomBase* atom) { return atom->GetData<std::string>(QZGetSmartsExprTag()); }

// Only for queries parsed from non-empty text: null or empty text leaves this tag unset.
unsigned QuerySource(const QZQMolBase& query) { return query.GetData<unsigned>(QZGetQuerySourceTag()); }

TEST(SmartsParserTests, EmptyOrNullTextIsAnEmptyQueryWithoutSource) {
  // The cast gives both list elements the type const char*; a bare nullptr beside a string literal
  // would not let the list's type be deduced.
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    const Parsed p = Parse(text);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.query->NumAtoms(), 0u);
    EXPECT_FALSE(p.query->HasData(QZGetQuerySourceTag()));
    EXPECT_EQ(p.messages, "");
  }
}

TEST(SmartsParserTests, ChainOfOrganicAtoms) {
  const Parsed p = Parse("CCO");
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.query->NumAtoms(), 3u);
  ASSERT_EQ(p.query->NumBonds(), 2u);
  const auto atoms = p.Atoms();
  EXPECT_EQ(AtomText(atoms[0]), "C");
  EXPECT_EQ(AtomText(atoms[1]), "C");
  EXPECT_EQ(AtomText(atoms[2]), "O");
  // The first argument is the aromatic flag and the second the atomic number, so a capital "C"
  // asks for carbon that is not aromatic.
  EXPECT_EQ(p.AtomExpr(0), "AromElem(0,6)");
  EXPECT_EQ(p.AtomExpr(2), "AromElem(0,8)");
  for (const QZQBondBase* bond : p.Bonds()) {
    // A bond that is not written gets its own default expression and no text tag, which keeps it
    // distinct from a written "-".
    EXPECT_EQ(Show(bond->GetExpr()), "DefaultEdge");
    EXPECT_FALSE(bond->HasData(QZGetSmartsExprTag()));
  }
  EXPECT_EQ(p.Bonds()[0]->GetBeginAtom(), atoms[0]);
  EXPECT_EQ(p.Bonds()[0]->GetEndAtom(), atoms[1]);
  EXPECT_STREQ(p.query->GetTitle(), "CCO");
  EXPECT_EQ(QuerySource(*p.query), 3u);
  EXPECT_FALSE(p.query->IsRxn());
  for (const QZQAtomBase* atom : atoms) {
    // The atom's own atomic number stays 0 even for carbon and oxygen. The element is held in the
    // expression alone, so code that wants it has to look there.
    EXPECT_EQ(atom->GetAtomicNum(), 0u);
    EXPECT_EQ(atom->GetRxnRole(), 0u);
  }
}

// The title starts after the whole run of blanks and tabs and keeps its own trailing blank, as in
// "name ". If nothing follows the run, the entire input becomes the title, so "CCO  " keeps both
// blanks.
TEST(SmartsParserTests, TitleIsTheTextAfterTheSmartsOrTheWholeInput) {
  const std::pair<const char*, const char*> cases[] = {
      {"CCO ethanol", "ethanol"}, {"CCO", "CCO"},         {"CCO\tx y", "x y"},
      {"CCO  ", "CCO  "},         {"CCO \t name ", "name "}, {"[Na+] sodium ion", "sodium ion"},
  };
  for (const auto& [text, title] : cases) {
    const Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << text;
    EXPECT_STREQ(p.query->GetTitle(), title) << text;
  }
}

TEST(SmartsParserTests, OrganicAtomsOutsideBrackets) {
  const std::pair<const char*, const char*> cases[] = {
      {"*", "Const"},           {"A", "Arom(0)"},         {"a", "Arom(1)"},         {"Br", "Elem(35)"},
      {"B", "Elem(5)"},         {"Cl", "Elem(17)"},       {"C", "AromElem(0,6)"},   {"F", "Elem(9)"},
      {"I", "Elem(53)"},        {"N", "AromElem(0,7)"},   {"O", "AromElem(0,8)"},   {"P", "AromElem(0,15)"},
      {"S", "AromElem(0,16)"},  {"c", "AromElem(1,6)"},   {"n", "AromElem(1,7)"},   {"o", "AromElem(1,8)"},
      {"p", "AromElem(1,15)"},  {"s", "AromElem(1,16)"},
  };
  for (const auto& [text, expr] : cases) {
    const Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << text;
    ASSERT_EQ(p.query->NumAtoms(), 1u) << text;
    EXPECT_EQ(p.AtomExpr(0), expr) << text;
    EXPECT_EQ(AtomText(p.Atoms()[0]), text);
  }
}

// Primitives written side by side are joined by And from the left, in the order written: "[NH4+]"
// becomes nitrogen with four hydrogens, and that pair is then joined with the charge.
TEST(SmartsParserTests, BracketPrimitives) {
  // A hydrogen bound that is not given is stored as -1: "[CH{2,}]" gives HCount(2,-1), and a bare
  // "[CH]" gives -1 twice, distinct from "[CH0]" with 0 twice. For R and x a bare letter asks for
  // ring membership, while a number counts ring bonds. "[13?C]" is marked by a negative mass, -13.
  const std::pair<const char*, const char*> cases[] = {
      {"[*]", "Const"},
      {"[#6]", "Elem(6)"},
      {"[#0]", "Elem(0)"},
      {"[#2147483647]", "Elem(2147483647)"},
      {"[C]", "AromElem(0,6)"},
      {"[Cs]", "Elem(55)"},
      {"[Co]", "Elem(27)"},
      {"[Sc]", "Elem(21)"},
      {"[Hg]", "Elem(80)"},
      {"[As]", "AromElem(0,33)"},
      {"[Se]", "AromElem(0,34)"},
      {"[Te]", "AromElem(0,52)"},
      {"[Si]", "Elem(14)"},
      {"[Rg]", "Elem(111)"},
      {"[c]", "AromElem(1,6)"},
      {"[as]", "AromElem(1,33)"},
      {"[se]", "AromElem(1,34)"},
      {"[si]", "AromElem(1,14)"},
      {"[te]", "AromElem(1,52)"},
      {"[A]", "Arom(0)"},
      {"[a]", "Arom(1)"},
      {"[13C]", "And(Mass(13),AromElem(0,6))"},
      {"[13?C]", "And(Mass(-13),AromElem(0,6))"},
      {"[0C]", "And(Mass(0),AromElem(0,6))"},
      {"[CH]", "And(AromElem(0,6),HCount(-1,-1))"},
      {"[CH0]", "And(AromElem(0,6),HCount(0,0))"},
      {"[CH3]", "And(AromElem(0,6),HCount(3,3))"},
      {"[CH{2}]", "And(AromElem(0,6),HCount(2,2))"},
      {"[CH{1,3}]", "And(AromElem(0,6),HCount(1,3))"},
      {"[CH{2,}]", "And(AromElem(0,6),HCount(2,-1))"},
      {"[CH{,2}]", "And(AromElem(0,6),HCount(-1,2))"},
      {"[D2]", "Degree(2)"},
      {"[X4]", "Connect(4)"},
      {"[h]", "Implicit(1)"},
      {"[h0]", "Implicit(0)"},
      {"[h2]", "Implicit(2)"},
      {"[v4]", "Valence(4)"},
      {"[R]", "Ring(1)"},
      {"[R0]", "RingBonds(0)"},
      {"[R2]", "RingBonds(2)"},
      {"[x]", "Ring(1)"},
      {"[x2]", "RingBonds(2)"},
      {"[r]", "Ring(1)"},
      {"[r0]", "Ring(0)"},
      {"[r6]", "Size(6,1)"},
      {"[^]", "Hyb(1)"},
      {"[^3]", "Hyb(3)"},
      {"[+]", "Charge(1)"},
      {"[+2]", "Charge(2)"},
      {"[++]", "Charge(2)"},
      {"[+++]", "Charge(3)"},
      {"[+0]", "Charge(0)"},
      {"[-]", "Charge(-1)"},
      {"[--]", "Charge(-2)"},
      {"[-3]", "Charge(-3)"},
      {"[C@@]", "And(AromElem(0,6),Stereo(2))"},
      {"[K+]", "And(Elem(19),Charge(1))"},
      {"[Cl-]", "And(Elem(17),Charge(-1))"},
      {"[NH4+]", "And(And(AromElem(0,7),HCount(4,4)),Charge(1))"},
      {"[Dy]", "Elem(66)"},
      {"[Rh]", "Elem(45)"},
      {"[Nh]", "And(AromElem(0,7),Implicit(1))"},
      {"[Cn]", "And(AromElem(0,6),AromElem(1,7))"},
  };
  for (const auto& [text, expr] : cases) {
    const Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << text << "\n" << p.messages;
    ASSERT_EQ(p.query->NumAtoms(), 1u) << text;
    EXPECT_EQ(p.AtomExpr(0), expr) << text;
    EXPECT_EQ(AtomText(p.Atoms()[0]), text);
  }
}

// "!" binds tightest, then "&" or plain adjacency, then ",", and ";" loosest. In "[C,N&R;X3]" the
// ring test joins N first, the result becomes the alternative to C, and X3 then applies to both.
// Equal operators group from the left.
TEST(SmartsParserTests, OperatorPrecedence) {
  const std::pair<const char*, const char*> cases[] = {
      {"[C;H1,H2]", "And(AromElem(0,6),Or(HCount(1,1),HCount(2,2)))"},
      {"[C,N;!R]", "And(Or(AromElem(0,6),AromElem(0,7)),Not(Ring(1)))"},
      {"[!C!N]", "And(Not(AromElem(0,6)),Not(AromElem(0,7)))"},
      {"[C&R,N]", "Or(And(AromElem(0,6),Ring(1)),AromElem(0,7))"},
      {"[C,N,O]", "Or(Or(AromElem(0,6),AromElem(0,7)),AromElem(0,8))"},
      {"[C;R;D2]", "And(And(AromElem(0,6),Ring(1)),Degree(2))"},
      {"[!!C]", "Not(Not(AromElem(0,6)))"},
      {"[C,N&R;X3]", "And(Or(AromElem(0,6),And(AromElem(0,7),Ring(1))),Connect(3))"},
  };
  for (const auto& [text, expr] : cases) {
    const Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << text;
    EXPECT_EQ(p.AtomExpr(0), expr) << text;
  }
}

// The same letter has two readings. In "[2H+]" only an isotope and a charge surround it, so it is
// the element hydrogen. A number after it, a "!" before it, or another atom primitive beside it,
// as in "[H2]", "[!H]" and "[CH]", makes it a hydrogen count.
TEST(SmartsParserTests, HydrogenAtomRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"[H]", "Elem(1)"},
      {"[2H]", "And(Mass(2),Elem(1))"},
      {"[H+]", "And(Elem(1),Charge(1))"},
      {"[H-]", "And(Elem(1),Charge(-1))"},
      {"[H;+]", "And(Elem(1),Charge(1))"},
      {"[2H+]", "And(And(Mass(2),Elem(1)),Charge(1))"},
      {"[2+H]", "And(And(Mass(2),Charge(1)),Elem(1))"},
      {"[H+-]", "And(And(Elem(1),Charge(1)),Charge(-1))"},
      // A last "H" needs one isotope and one charge before it.
      {"[+-H]", "And(And(Charge(1),Charge(-1)),HCount(-1,-1))"},
      {"[H2]", "HCount(2,2)"},
      {"[H1]", "HCount(1,1)"},
      {"[CH]", "And(AromElem(0,6),HCount(-1,-1))"},
      {"[!H]", "Not(HCount(-1,-1))"},
      {"[H,C]", "Or(HCount(-1,-1),AromElem(0,6))"},
  };
  for (const auto& [text, expr] : cases) {
    const Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << text;
    EXPECT_EQ(p.AtomExpr(0), expr) << text;
  }
}

// "-" and "=" also require a non-aromatic bond, while "#" and "$" test the order alone. A "?"
// after a direction adds 4 to its stereo value: "/" goes from 2 to 6 and "\" from 1 to 5.
TEST(SmartsParserTests, BondSymbols) {
  struct Case {
    const char* text;
    const char* expr;
    // The tag keeps the symbols exactly as typed, even where the expression drops something: "-&"
    // gives the same expression as "-" but stays "-&" here, and a doubled backslash stays doubled.
    const char* bondText;
  };
  const Case cases[] = {
      {"C-C", "And(Order(1),Arom(0))", "-"},
      {"C=C", "And(Order(2),Arom(0))", "="},
      {"C#C", "Order(3)", "#"},
      {"C$C", "Order(4)", "$"},
      {"C:C", "Arom(1)", ":"},
      {"C@C", "Ring(1)", "@"},
      {"C~C", "Const", "~"},
      {"C/C", "Stereo(2)", "/"},
      {"C/?C", "Stereo(6)", "/?"},
      {"C\\C", "Stereo(1)", "\\"},
      {"C\\\\C", "Stereo(1)", "\\\\"},
      {"C\\?C", "Stereo(5)", "\\?"},
      {"C!@C", "Not(Ring(1))", "!@"},
      {"C-;@C", "And(And(Order(1),Arom(0)),Ring(1))", "-;@"},
      {"C-,=C", "Or(And(Order(1),Arom(0)),And(Order(2),Arom(0)))", "-,="},
      {"C-&@C", "And(And(Order(1),Arom(0)),Ring(1))", "-&@"},
      {"C-&C", "And(Order(1),Arom(0))", "-&"},
      // Two symbols side by side are both required: "-=" never matches.
      {"C-=C", "And(And(Order(1),Arom(0)),And(Order(2),Arom(0)))", "-="},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text << "\n" << p.messages;
    ASSERT_EQ(p.query->NumBonds(), 1u) << c.text;
    EXPECT_EQ(p.BondExpr(0), c.expr) << c.text;
    EXPECT_EQ(p.Bonds()[0]->GetData<std::string>(QZGetSmartsExprTag()), c.bondText) << c.text;
  }
}

TEST(SmartsParserTests, BranchesDotsAndRingClosures) {
  {
    const Parsed p = Parse("C(C)(O)N");
    ASSERT_TRUE(p.ok);
    const auto atoms = p.Atoms();
    const auto bonds = p.Bonds();
    ASSERT_EQ(bonds.size(), 3u);
    // After each ")" the chain continues from the atom before the "(", so both branches and the
    // final N are all bonded to atom 0.
    for (const QZBondBase* bond : bonds) EXPECT_EQ(bond->GetBeginAtom(), atoms[0]);
    EXPECT_EQ(bonds[2]->GetEndAtom(), atoms[3]);
  }
  {
    const Parsed p = Parse("C.C");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.query->NumAtoms(), 2u);
    EXPECT_EQ(p.query->NumBonds(), 0u);
  }
  {
    const Parsed p = Parse("C1CC1");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.query->NumBonds(), 3u);
    // The ring bond is made when the ring opens: it is the first bond.
    const QZBondBase* ring = p.Bonds()[0];
    EXPECT_EQ(ring->GetBeginAtom(), p.Atoms()[0]);
    // The bond runs from the atom that opened the ring to the one that closed it; this end can be
    // known only when the second digit is read.
    EXPECT_EQ(ring->GetEndAtom(), p.Atoms()[2]);
    EXPECT_EQ(Show(p.Bonds()[0]->GetExpr()), "DefaultEdge");
  }
  // The symbol at either digit gives the ring bond; at both, the closing one wins.
  for (const char* text : {"C=1CCC1", "C1CCC=1", "C-1CCC=1"}) {
    const Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << text;
    EXPECT_EQ(p.BondExpr(0), "And(Order(2),Arom(0))") << text;
    EXPECT_EQ(p.Bonds()[0]->GetData<std::string>(QZGetSmartsExprTag()), "=") << text;
  }
  {
    // "%" takes both digits as one number, ring 12. Without it "12" would open two rings, 1 and 2.
    const Parsed p = Parse("C%12CC%12");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.query->NumBonds(), 3u);
    EXPECT_EQ(p.Bonds()[0]->GetEndAtom(), p.Atoms()[2]);
  }
  {
    // Ring numbers are reused once closed; "%00" is ring 0.
    const Parsed p = Parse("C1CC1C1CC1C%00CC%00");
    ASSERT_TRUE(p.ok);
    // Three three-membered rings give 9 atoms and 9 ring bonds; the two bonds that join the rings
    // make 11.
    EXPECT_EQ(p.query->NumAtoms(), 9u);
    EXPECT_EQ(p.query->NumBonds(), 11u);
  }
}

TEST(SmartsParserTests, ComponentGroups) {
  {
    const Parsed p = Parse("(C.C).C");
    ASSERT_TRUE(p.ok);
    const auto atoms = p.Atoms();
    EXPECT_EQ(atoms[0]->GetData<unsigned>(QZSystem::QZTagComponentGroup), 1u);
    EXPECT_EQ(atoms[1]->GetData<unsigned>(QZSystem::QZTagComponentGroup), 1u);
    // An atom outside any group has no tag at all, so test HasData before reading the group
    // number.
    EXPECT_FALSE(atoms[2]->HasData(QZSystem::QZTagComponentGroup));
  }
  {
    const Parsed p = Parse("(C).(C(C)C)");
    ASSERT_TRUE(p.ok);
    const auto atoms = p.Atoms();
    EXPECT_EQ(atoms[0]->GetData<unsigned>(QZSystem::QZTagComponentGroup), 1u);
    // Groups are numbered from 1 in the order they open. The inner "(C)" follows an atom, so it is
    // a branch and its atom stays in group 2.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(atoms[i]->GetData<unsigned>(QZSystem::QZTagComponentGroup), 2u);
  }
  // A group left open at the end is accepted.
  const Parsed open = Parse("(C.C");
  EXPECT_TRUE(open.ok);
  EXPECT_EQ(open.messages, "");
}

TEST(SmartsParserTests, ReactionRoles) {
  struct Case {
    const char* text;
    std::vector<unsigned> roles;
  };
  // Roles follow the part between the ">" signs: 1 before the first, 2 between them, 3 after the
  // second. An empty part is accepted on any side, so ">>O" has a product only and "C>N>" has
  // none.
  const Case cases[] = {
      {"C>>O", {1, 3}},
      {"C>N>O", {1, 2, 3}},
      {"CC.N>>O", {1, 1, 1, 3}},
      {">>O", {3}},
      {"C>N>", {1, 2}},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text;
    EXPECT_TRUE(p.query->IsRxn()) << c.text;
    std::vector<unsigned> roles;
    for (const QZAtomBase* atom : p.Atoms()) roles.push_back(atom->GetRxnRole());
    EXPECT_EQ(roles, c.roles) << c.text;
  }
}

TEST(SmartsParserTests, MapIndicesAndLeavingGroups) {
  {
    const Parsed p = Parse("[C:7][N:12]");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.Atoms()[0]->GetMapIdx(), 7u);
    EXPECT_EQ(p.Atoms()[1]->GetMapIdx(), 12u);
    EXPECT_EQ(AtomText(p.Atoms()[0]), "[C:7]");
  }
  {
    const Parsed p = Parse("[C:4294967295]");
    ASSERT_TRUE(p.ok);
    // Map indices use the full unsigned 32-bit range, twice that of the signed fields such as the
    // atomic number.
    EXPECT_EQ(p.Atoms()[0]->GetMapIdx(), 4294967295u);
  }
  {
    const Parsed p = Parse("[C:0]");
    EXPECT_TRUE(p.ok);
    // Index 0 is not an error: the parse succeeds with this warning, and the atom looks the same
    // as one without a map index.
    EXPECT_EQ(p.messages, "Warning: invalid map index '0' used\n");
    EXPECT_EQ(p.Atoms()[0]->GetMapIdx(), 0u);
  }
  {
    const Parsed p = Parse("[C{LG}][N]");
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.Atoms()[0]->GetData<bool>(QZGetLeavingGroupTagName()));
    EXPECT_FALSE(p.Atoms()[1]->HasData(QZGetLeavingGroupTagName()));
    EXPECT_EQ(AtomText(p.Atoms()[0]), "[C{LG}]");
  }
  {
    // In a product atom "{" may also open a change block, so "{LG}" has to be told apart from one;
    // the map index still follows it.
    const Parsed p = Parse("C>>[C{LG}:3]");
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.Atoms()[1]->GetData<bool>(QZGetLeavingGroupTagName()));
    EXPECT_EQ(p.Atoms()[1]->GetMapIdx(), 3u);
  }
}

// A block's entries are added to the atom's expression by And in the order written: "{+1H-1@@}"
// gives the charge change, then the hydrogen change, then the parity change. An empty block adds
// nothing.
TEST(SmartsParserTests, ProductChangeBlocks) {
  const std::pair<const char*, const char*> cases[] = {
      {"C>>[C{+1H-1@@}]", "And(And(And(AromElem(0,6),ChargeChange(1)),HChange(-1,-1)),ParityChange(2))"},
      {"C>>[C{-2}]", "And(AromElem(0,6),ChargeChange(-2))"},
      {"C>>[C{H+2}]", "And(AromElem(0,6),HChange(-1,2))"},
      {"C>>[C{@}]", "And(AromElem(0,6),ParityChange(3))"},
      {"C>>[C{}]", "AromElem(0,6)"},
      {"C>>[C{+}]", "And(AromElem(0,6),ChargeChange(1))"},
      // A block that is not closed changes nothing.
      {"C>>[C{+1]", "AromElem(0,6)"},
  };
  for (const auto& [text, expr] : cases) {
    const Parsed p = Parse(text);
    ASSERT_TRUE(p.ok) << text << "\n" << p.messages;
    // Atom 1 is the product atom. On an atom outside a reaction the same block is a syntax error,
    // as "[C{+1}]" in the next test shows.
    EXPECT_EQ(p.AtomExpr(1), expr) << text;
  }
}

TEST(SmartsParserTests, SyntaxErrorsReportTheOffendingPosition) {
  const struct {
    const char* text;
    // Points at the piece to blame, counted from 0, not always at where reading stopped:
    // "[H{3,2}]" gives 5, the upper bound that is too low. For something left open at the end of
    // the text it is the text's length, as 3 for "C(C".
    std::size_t pos;
    const char* reason;
  } cases[] = {
      {"C%1CC%1", 2, "'%' needs a two-digit ring number."},
      {"C%", 2, "'%' needs a two-digit ring number."},
      {"C)", 1, "')' without '('."},
      {"-C", 0, "Bond without a previous atom."},
      {"C-(-C)", 3, "Bond symbol after another bond."},
      {"1C", 0, "Ring closure without a previous atom."},
      {"[X]", 1, "'X' needs a number (the connectivity)."},
      {"[D]", 1, "'D' needs a number (the degree)."},
      {"[v]", 1, "'v' needs a number (the valence)."},
      {"[O;D]", 3, "'D' needs a number (the degree)."},
      {"[CX]", 2, "'X' needs a number (the connectivity)."},
      {"[Nv]", 2, "'v' needs a number (the valence)."},
      {"[#]", 1, "'#' needs an atomic number."},
      {"[Zq]", 1, "Unknown symbol in a bracket atom."},
      {"[Ts]", 1, "Unknown symbol in a bracket atom."},
      {"[b]", 1, "Unknown symbol in a bracket atom."},
      {"[t]", 1, "Unknown symbol in a bracket atom."},
      {"[E]", 1, "Unknown symbol in a bracket atom."},
      {"[Eu2q]", 4, "Unknown symbol in a bracket atom."},
      {"[C:]", 3, "':' needs a map index."},
      {"[C:x]", 3, "':' needs a map index."},
      {"[C", 2, "Bracket atom without ']'."},
      {"[]", 1, "Atom primitive missing."},
      {"[C&]", 3, "Atom primitive missing."},
      {"[C,]", 3, "Atom primitive missing."},
      {"[C;]", 3, "Atom primitive missing."},
      {"[C?]", 2, "Unknown symbol in a bracket atom."},
      {"[C{+1}]", 2, "Unexpected character in a bracket atom."},
      {"[C{LG]", 2, "Unexpected character in a bracket atom."},
      {"[H{}]", 1, "Hydrogen count range without a count."},
      {"[H{,}]", 1, "Hydrogen count range without a count."},
      {"[H{3,2}]", 5, "Hydrogen count range ends below its start."},
      {"[H{2]", 4, "Hydrogen count range without '}'."},
      {"[H{2,3]", 6, "Hydrogen count range without '}'."},
      {"[$C]", 1, "'$' needs '(' (a recursive SMARTS)."},
      {"[$()]", 3, "Empty recursive SMARTS."},
      {"[$(CO]", 6, "Unclosed recursive SMARTS."},
      {"Q", 0, "Unknown atom symbol outside brackets."},
      {"H", 0, "Unknown atom symbol outside brackets."},
      {"b", 0, "Unknown atom symbol outside brackets."},
      {"C]", 1, "Unexpected character."},
      {"$C", 0, "Bond without a previous atom."},
      {"C!C", 2, "'!' without a bond primitive after it."},
      {"C(C", 3, "Unclosed branch."},
      {"C1CC", 4, "Unclosed ring."},
      {"((C))", 1, "Component group inside a component group."},
      {"C(.C)", 2, "'.' inside a branch."},
      {"C>O", 3, "Reaction without products (a second '>')."},
      {"C>>O>C", 4, "More than two '>'."},
      {"C(>C)", 2, "'>' inside a branch."},
      {"C1>C1", 2, "Unclosed ring."},
      {"(C>C)", 2, "Unclosed component group."},
      // A bond symbol with no atom after it, inside a branch, before ">" or at the end.
      {"C=", 2, "Bond without end atom."},
      {"C(C=)C", 4, "Bond without end atom."},
      {"C=>>C", 2, "Bond without end atom."},
      {"C=.C", 2, "Bond without end atom."},
      // A ring bond from an atom to itself or doubling a bond.
      {"C11", 2, "Ring closure to its own atom."},
      {"C1C1", 3, "Ring closure duplicates a bond."},
      {"C12CC12", 6, "Ring closure duplicates a bond."},
  };
  // Rings, branches and groups must be complete within one part of a reaction, so in "C1>C1" the
  // ring is already refused at the ">", offset 2, before the second "1" could close it.
  for (const auto& [text, pos, reason] : cases) {
    const Parsed p = Parse(text);
    EXPECT_FALSE(p.ok) << text;
    // The whole output is compared, so an error reported twice or followed by another message
    // fails too.
    EXPECT_EQ(p.messages, SyntaxReport(text, pos, reason)) << text;
    // The source is recorded whether the parse succeeded or not.
    EXPECT_EQ(QuerySource(*p.query), 3u) << text;
  }
}

TEST(SmartsParserTests, ReportPrintsTheWholeInputWithItsTitle) {
  const Parsed p = Parse("C%1CC%1 bad ring");
  EXPECT_FALSE(p.ok);
  // The two blanks after the prefix put the caret under offset 2, the character after the first
  // "%". The title is printed with the input but does not shift the caret, because it comes last.
  EXPECT_EQ(p.messages,
            "Warning: Unable to parse SMARTS\n"
            "Warning: '%' needs a two-digit ring number.\n"
            "Warning: C%1CC%1 bad ring\n"
            "Warning:   ^\n");
}

TEST(SmartsParserTests, NumbersThatDoNotFitTheirFieldAreErrors) {
  // The offset is that of the first digit, not of the letter or sign before it. Most fields end at
  // 2147483647; the map index is refused only from 4294967296.
  const std::pair<const char*, std::size_t> cases[] = {
      {"[#2147483648]", 2},    {"[#99999999999999999999]", 2}, {"[C:4294967296]", 3},
      {"[2147483648C]", 1},    {"[H2147483648]", 2},           {"[CH{99999999999}]", 4},
      {"[CH{1,99999999999}]", 6}, {"[D99999999999]", 2},       {"[X2147483648]", 2},
      {"[v2147483648]", 2},    {"[h2147483648]", 2},           {"[R2147483648]", 2},
      {"[x2147483648]", 2},    {"[r2147483648]", 2},           {"[^2147483648]", 2},
      {"[+2147483648]", 2},    {"[-2147483648]", 2},           {"C>>[C{+2147483648}]", 7},
      {"C>>[C{H-2147483648}]", 8},
  };
  for (const auto& [text, pos] : cases) {
    const Parsed p = Parse(text);
    EXPECT_FALSE(p.ok) << text;
    EXPECT_EQ(p.messages, SyntaxReport(text, pos, "Number too large.")) << text;
  }
  // The digits are checked against the limit before the sign is applied, so -2147483648 is refused
  // although a signed 32-bit integer could hold it, and this is the lowest charge that can be
  // written.
  const Parsed fits = Parse("[-2147483647]");
  ASSERT_TRUE(fits.ok);
  EXPECT_EQ(fits.AtomExpr(0), "Charge(-2147483647)");
}

TEST(SmartsParserTests, FailedParseKeepsWhatWasBuilt) {
  // The query is not emptied on failure: the three atoms and two bonds read before the missing ")"
  // remain. A caller has to check the result, not whether the query has atoms.
  const Parsed p = Parse("CC(C");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.query->NumAtoms(), 3u);
  EXPECT_EQ(p.query->NumBonds(), 2u);
}

TEST(SmartsParserTests, RecursiveSmarts) {
  {
    const Parsed p = Parse("[$(CO)]");
    ASSERT_TRUE(p.ok) << p.messages;
    // The number shown is the count of atoms in the sub-pattern: two for "CO".
    EXPECT_EQ(p.AtomExpr(0), "Recurs(2)");
  }
  {
    const Parsed p = Parse("[C;$(C(=O)O),$([N;$(NC)])]");
    ASSERT_TRUE(p.ok) << p.messages;
    // "," binds tighter than ";", so the two recursive patterns are alternatives for the carbon.
    // The second counts 1 because its own nested "$(NC)" belongs to that atom's expression and
    // adds no atom.
    EXPECT_EQ(p.AtomExpr(0), "And(AromElem(0,6),Or(Recurs(3),Recurs(1)))");
  }
  {
    // The inner pattern reports its own error, once, with its own text.
    const Parsed p = Parse("C[$(C%1)]");
    EXPECT_FALSE(p.ok);
    // Offset 2 counts within "C%1", not within the full text, and no second report for the outer
    // pattern may follow.
    EXPECT_EQ(p.messages, SyntaxReport("C%1", 2, "'%' needs a two-digit ring number."));
  }
  {
    // A sub-pattern without atoms never matches anything: refused.
    const Parsed p = Parse("[$(.)]");
    EXPECT_FALSE(p.ok);
    // "." alone parses without error, so the refusal comes from the outer pattern: its full text
    // is printed, with the offset of the "$".
    EXPECT_EQ(p.messages, SyntaxReport("[$(.)]", 1, "Recursive SMARTS without atoms."));
  }
}

// Wraps "C" in the given number of recursive patterns: 1 gives "[$(C)]" and 2 gives "[$([$(C)])]".
std::string Nested(int levels) {
  std::string text = "C";
  for (int i = 0; i < levels; ++i) text = "[$(" + text + ")]";
  return text;
}

TEST(SmartsParserTests, NestingAndExpressionDepthAreBounded) {
  // 32 levels are the deepest accepted; one more has to fail with a report and not by exhausting
  // the stack.
  EXPECT_TRUE(Parse(Nested(32).c_str()).ok);
  const Parsed deep = Parse(Nested(33).c_str());
  EXPECT_FALSE(deep.ok);
  // rfind from position 0 can only match at the very start, so this tests the prefix and leaves
  // the rest of the report open.
  EXPECT_EQ(deep.messages.rfind("Warning: Unable to parse SMARTS\n", 0), 0u);

  // 999 negations around one element make an expression 1000 levels deep, the most that is
  // accepted.
  const std::string manyNots = "[" + std::string(999, '!') + "C]";
  EXPECT_TRUE(Parse(manyNots.c_str()).ok);
  const std::string tooManyNots = "[" + std::string(1000, '!') + "C]";
  const Parsed notDeep = Parse(tooManyNots.c_str());
  EXPECT_FALSE(notDeep.ok);
  // "[" is at 0, the 1000 negations at 1 to 1000 and "C" at 1001, so 1002 is the "]" after the
  // complete primitive.
  EXPECT_EQ(notDeep.messages, SyntaxReport(tooManyNots, 1002, "Expression nested too deeply."));

  // The limit also covers plain lists: "," groups from the left, so each further ",C" puts one
  // more Or around all before it, and 2000 of them nest 2000 deep.
  std::string longChain = "[C";
  for (int i = 0; i < 2000; ++i) longChain += ",C";
  longChain += "]";
  EXPECT_FALSE(Parse(longChain.c_str()).ok);
}

TEST(SmartsParserTests, ManyAtomsAndRings) {
  std::string text;
  // Ring number 1 is opened and closed 2000 times, so a closed number has to be free again at
  // once.
  for (int i = 0; i < 2000; ++i) text += "C1CC1.";
  text += "C";
  const Parsed p = Parse(text.c_str(), QZSmartsFlags::RingConstraints | QZSmartsFlags::Strengthen);
  ASSERT_TRUE(p.ok);
  // 2000 rings of three atoms and the last "C" make 6001 atoms. Each ring has three bonds and the
  // dots add none, which makes 6000; the two flags must not change either count.
  EXPECT_EQ(p.query->NumAtoms(), 6001u);
  EXPECT_EQ(p.query->NumBonds(), 6000u);
}

}  // namespace
}  // namespace QZChem
