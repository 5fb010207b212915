// Query molecules and expressions in records: the bytes of an expression, what each
// kind keeps, what the query reader does with too few or too many records, and that the
// writers store only what reads back as the same test.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/binary/query_records.h"
#include "chem/binary/record_framing.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search.h"
#include "chem/smiles/read_smiles.h"
#include "qzb_test_util.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using Testing::B;
using Testing::ChemHandler;
using Testing::Input;
using Testing::Written;

// The template argument is spelled out so that the record is written as a QZExprBase, whatever the
// class of the node passed in. A refused write fails the test here, so tests that expect a refusal
// call the writer themselves.
std::string ExprRecord(const QZExprBase& expr, const QZBinaryIOHandler& handler) {
  return Written([&](auto& out) { EXPECT_TRUE(QZBinaryWriteObject<QZExprBase>(out, expr, handler)); });
}

// The expression read from the bytes, and the code.
QZExprHandle ReadExpr(const std::string& bytes, const QZBinaryIOHandler& handler, QZBReturn* code = nullptr) {
  // The handle starts empty and stays the result on failure, so a caller can check both the null
  // tree and the code. The stream made by Input is a temporary that lives until the end of the
  // full read expression, long enough for the reader.
  QZExprHandle expr;
  const QZBReturn result = QZBinaryReadObject(*Input(bytes), expr, handler);
  if (code != nullptr) *code = result;
  return expr;
}

// A tree as text: kind and fields, operands in brackets.
std::string Describe(const QZExprBase* e) {
  // A null is spelled out rather than skipped, so an absent expression or operand shows up in the
  // compared text.
  if (e == nullptr) return "null";
  std::ostringstream out;
  // The number of the kind comes first, then the fields of the matching class. Operands recurse,
  // so an And of element 6 and a negated count of exactly one hydrogen gives 1(5:6,3(9:1,1)).
  out << e->GetKind();
  if (const auto* n = dynamic_cast<const QZAndExpr*>(e)) out << "(" << Describe(n->GetLeft()) << "," << Describe(n->GetRight()) << ")";
  if (const auto* n = dynamic_cast<const QZOrExpr*>(e)) out << "(" << Describe(n->GetLeft()) << "," << Describe(n->GetRight()) << ")";
  if (const auto* n = dynamic_cast<const QZNotExpr*>(e)) out << "(" << Describe(n->GetOperand()) << ")";
  if (const auto* n = dynamic_cast<const QZElementExpr*>(e)) out << ":" << n->GetAtomicNum();
  if (const auto* n = dynamic_cast<const QZAromElemExpr*>(e)) out << ":" << n->GetAtomicNum() << "," << n->IsAromatic();
  if (const auto* n = dynamic_cast<const QZAromaticExpr*>(e)) out << ":" << n->IsAromatic();
  if (const auto* n = dynamic_cast<const QZMassExpr*>(e)) out << ":" << n->GetIsotope();
  if (const auto* n = dynamic_cast<const QZHCountExpr*>(e)) out << ":" << n->GetMin() << "," << n->GetMax();
  if (const auto* n = dynamic_cast<const QZMinHCountExpr*>(e)) out << ":" << n->GetMin();
  if (const auto* n = dynamic_cast<const QZChargeExpr*>(e)) out << ":" << n->GetCharge();
  if (const auto* n = dynamic_cast<const QZConnectExpr*>(e)) out << ":" << n->GetCount();
  // The letters D and H tell a degree from a heavy-atom degree, since both would otherwise print
  // just a count.
  if (const auto* n = dynamic_cast<const QZDegreeExpr*>(e)) out << ":D" << n->GetCount();
  if (const auto* n = dynamic_cast<const QZHvyDegreeExpr*>(e)) out << ":H" << n->GetCount();
  if (const auto* n = dynamic_cast<const QZMinDegreeExpr*>(e)) out << ":" << n->GetMin();
  if (const auto* n = dynamic_cast<const QZImplicitExpr*>(e)) out << ":" << n->GetCount();
  if (const auto* n = dynamic_cast<const QZRingExpr*>(e)) out << ":" << n->IsInRing();
  if (const auto* n = dynamic_cast<const QZSizeExpr*>(e)) out << ":" << n->GetSize() << "," << n->IsSmallestRing();
  if (const auto* n = dynamic_cast<const QZRingBondCountExpr*>(e)) out << ":" << n->GetCount();
  if (const auto* n = dynamic_cast<const QZValenceExpr*>(e)) out << ":" << n->GetValence();
  if (const auto* n = dynamic_cast<const QZHybExpr*>(e)) out << ":" << n->GetHyb();
  if (const auto* n = dynamic_cast<const QZStereoExpr*>(e)) out << ":" << n->GetStereo();
  if (const auto* n = dynamic_cast<const QZBondOrderExpr*>(e)) out << ":" << n->GetOrder();
  if (const auto* n = dynamic_cast<const QZIntTypeExpr*>(e)) out << ":" << n->GetType();
  if (const auto* n = dynamic_cast<const QZStringTypeExpr*>(e)) out << ":" << n->GetType();
  if (const auto* n = dynamic_cast<const QZSymClassExpr*>(e)) out << ":" << n->GetSymmetryClass();
  return out.str();
}

// A text that fails to parse is reported but still gives back a query, so callers can dereference
// the result in any case.
std::unique_ptr<QZQMolBase> Smarts(const char* text, int flags = 0) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  EXPECT_TRUE(QZParseSmarts(*query, text, flags)) << text;
  return query;
}

// Pass false for expected when the writer has to refuse; the bytes that did reach the stream are
// returned either way, so a test can check that there are none.
std::string QueryRecord(const QZQMolBase& query, const QZBinaryIOHandler& handler, bool expected = true) {
  return Written([&](auto& out) { EXPECT_EQ(QZBinaryWriteObject<QZQMolBase>(out, query, handler), expected); });
}

// The molecule is handed back even when the expected code is a failure, which lets tests look at
// the expressions set before the read stopped.
std::unique_ptr<QZQMolBase> ReadQuery(const std::string& bytes, const QZBinaryIOHandler& handler,
                                      QZBReturn expected = QZBSuccess) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  EXPECT_EQ(QZBinaryReadObject<QZQMolBase>(*Input(bytes), *query, handler), expected);
  return query;
}

// The trees of the atoms, then the bonds.
std::vector<std::string> Trees(const QZQMolBase& query) {
  // Entries follow the iterators, atoms before bonds, so for a query with two atoms and one bond
  // index 0 is the first atom and index 2 the bond. Missing expressions appear as null and keep
  // the positions aligned.
  std::vector<std::string> trees;
  std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) trees.push_back(Describe(atoms->Target()->GetExpr()));
  std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) trees.push_back(Describe(bonds->Target()->GetExpr()));
  return trees;
}

// A record starts with a zero byte, then the tag length with the high bit set, then the tag.
// QZExprBase has 10 letters, so its prefix is 0, 0x8A and the name, 12 bytes. The single length
// byte holds for tags shorter than 128.
std::string Tagged(const char* tag) { return B({0, 0x80 | static_cast<int>(std::string(tag).size())}) + tag; }

// The sizes add up from the inside. Each leaf is 12 tag bytes, a length byte and two payload
// bytes, 15 in all. The negation holds its kind and one leaf, 16 bytes, and takes 29. The And
// holds 1 + 15 + 29 = 45 bytes, hence 0xAD, and the whole record is 12 + 1 + 45 = 58.
TEST(QueryRecordsTest, AndOfElementAndNotHydrogenCountIsOneNestedRecord) {
  const auto handler = ChemHandler();
  const QZAndExpr expr(new QZElementExpr(6), new QZNotExpr(new QZHCountExpr(1, 1)));
  const std::string tag = Tagged("QZExprBase");
  const std::string element = tag + B({0x82, 5, 6});
  const std::string hcount = tag + B({0x82, 9, 1});
  const std::string negation = tag + B({0x80 | 16, 3}) + hcount;
  const std::string expected = tag + B({0xAD, 1}) + element + negation;
  const std::string bytes = ExprRecord(expr, *handler);
  EXPECT_EQ(bytes.size(), 58u);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(Describe(ReadExpr(bytes, *handler).get()), "1(5:6,3(9:1,1))");
}

// The expected text is what comes back, not what went in, because some fields are narrowed or
// dropped by the record. A change to one of these strings means that stored queries read
// differently.
TEST(QueryRecordsTest, WhatEachKindKeeps) {
  const auto handler = ChemHandler();
  struct Case {
    std::unique_ptr<QZExprBase> expr;
    const char* back;
  };
  // A heavy-atom degree returns as a plain degree, the smallest-ring flag returns as true, and a
  // hydrogen range 1 to 3 keeps just its lower bound. The isotope is cut to one byte, so 300
  // becomes 300 - 256 = 44. Charge, stereo, size and hydrogen count keep -1 or -2 as signed
  // values, while the integer type and symmetry class keep values too wide for 16 bits.
  Case cases[] = {
      {std::make_unique<QZHvyDegreeExpr>(3), "13:D3"},
      {std::make_unique<QZSizeExpr>(6, false), "17:6,1"},
      {std::make_unique<QZHCountExpr>(1, 3), "9:1,1"},
      {std::make_unique<QZHCountExpr>(-1, -1), "9:-1,-1"},
      {std::make_unique<QZMassExpr>(300), "8:44"},
      {std::make_unique<QZChargeExpr>(-2), "11:-2"},
      {std::make_unique<QZStereoExpr>(-1), "22:-1"},
      {std::make_unique<QZSizeExpr>(-1, true), "17:-1,1"},
      {std::make_unique<QZIntTypeExpr>(0x12345678), "27:305419896"},
      {std::make_unique<QZSymClassExpr>(-70000), "29:-70000"},
      {std::make_unique<QZStringTypeExpr>("C.ar"), "28:C.ar"},
      {std::make_unique<QZAromElemExpr>(true, 7), "6:7,1"},
      {std::make_unique<QZBondOrderExpr>(2), "24:2"},
      {std::make_unique<QZDefaultEdgeExpr>(), "23"},
  };
  // The original tree is printed on a mismatch, so the failing case can be told apart in the loop.
  for (const Case& c : cases)
    EXPECT_EQ(Describe(ReadExpr(ExprRecord(*c.expr, *handler), *handler).get()), c.back) << Describe(c.expr.get());
}

// Each payload starts with the kind byte. The code and the tree are checked separately because
// they need not fail together: a lone kind 5 reads as element -1 with success, while an unusable
// node gives null and an error code.
TEST(QueryRecordsTest, PayloadsThatBuildNothing) {
  const auto handler = ChemHandler();
  const std::string tag = Tagged("QZExprBase");
  struct Case {
    std::string payload;
    QZBReturn code;
    const char* back;
  };
  // After kind 27 comes a byte-order flag and a four-byte word. With flag 0 the high byte is
  // first, so 0, 0, 0, 7 reads as 7; with flag 1 followed by two bytes the word is incomplete.
  // After kind 28 comes a length, so 0x85 announces five characters where one is present.
  const Case cases[] = {
      {B({28, 0x80}), QZBNoParentClass, "null"},           // empty string type
      {B({28, 0x83, 'a', 0, 'b'}), QZBSuccess, "28:a"},     // cut at its NUL
      {B({28, 0x85, 'a'}), QZBIncorrectSize, "null"},      // text cut short
      {B({27, 1, 1, 2}), QZBIncorrectSize, "null"},        // word cut short
      {B({27, 0, 0, 0, 0, 7}), QZBSuccess, "27:7"},         // the other byte order
      {B({5}), QZBSuccess, "5:-1"},                         // a missing byte
      {B({1}) + tag + B({0x82, 5, 6}), QZBNoParentClass, "null"},  // a missing operand
      {B({30}), QZBNoParentClass, "null"},
      {B({40, 6, 1}), QZBNoParentClass, "null"},
  };
  for (const Case& c : cases) {
    QZBReturn code;
    // One length byte is enough because the longest payload here, the And with a single operand,
    // is 1 + 15 = 16 bytes. Payloads of 128 bytes or more would need the full length encoding.
    const std::string bytes = tag + B({0x80 | static_cast<int>(c.payload.size())}) + c.payload;
    EXPECT_EQ(Describe(ReadExpr(bytes, *handler, &code).get()), c.back) << bytes;
    EXPECT_EQ(code, c.code) << bytes;
  }
  // Recursive SMARTS has no stored form: a warning, not the end of the process.
  QZErrorCapture capture;
  // The payload is the kind byte 21 alone. The capture has to exist before the read, since the
  // warning is part of what is compared.
  QZBReturn code;
  EXPECT_EQ(ReadExpr(tag + B({0x81, 21}), *handler, &code), nullptr);
  EXPECT_EQ(code, QZBNoParentClass);
  EXPECT_EQ(capture.Text(), "Recurs not implemented yet, dammit!");
}

// The patterns cover negative and positive charges, ring tests, stereo on atoms and bonds, and
// ranges. Trees are compared as text, so a sign lost in any field shows up as a different number.
TEST(QueryRecordsTest, SignedFieldsSurviveTheQueryRoundTrip) {
  const auto handler = ChemHandler();
  for (const char* smarts : {"[O-]", "[OH]", "[r]", "[N+;!R]", "[C@@H](F)(Cl)Br", "F/C=C/F", "[Fe+3]", "[r5]",
                             "[CH{1,}]", "[13?C]"}) {
    // The expected trees come from the parsed query itself, which leaves just the deliberate
    // differences to be written by hand below.
    const auto query = Smarts(smarts);
    const auto back = ReadQuery(QueryRecord(*query, *handler), *handler);
    std::vector<std::string> expected = Trees(*query);
    // A hydrogen-count range keeps its lower bound, and an isotope-or-none mass comes back
    // as the Or it stands for.
    if (std::string(smarts) == "[CH{1,}]") expected[0] = "1(6:6,0,9:1,1)";
    // The mass test is replaced by an Or of isotope 13 and isotope 0, so the reread tree has one
    // level more than the parsed one.
    if (std::string(smarts) == "[13?C]") expected[0] = "1(2(8:13,8:0),6:6,0)";
    EXPECT_EQ(Trees(*back), expected) << smarts;
  }
}

// Every node without a record of its own is written as a tree that answers the same on
// every atom (atom tests) or every bond (bond tests).
TEST(QueryRecordsTest, FusedLeavesAndElementSetsAreWrittenAsTheirTrees) {
  // These nodes cannot be compared as text, because the tree read back has another shape than the
  // node written. The test compares their answers on real atoms and bonds instead.
  const auto handler = ChemHandler();
  // The bit index is the atomic number, so the set needs more than 53 bits to hold iodine.
  QZSystem::QZBitVector halogens(64);
  for (int z : {9, 17, 35, 53}) halogens.SetBitOn(z);
  std::vector<std::unique_ptr<QZExprBase>> exprs;
  exprs.push_back(std::make_unique<QZAllowedElementsExpr>(halogens));
  // A set with no bit on is the empty case: it still has to produce a tree that can be read back.
  exprs.push_back(std::make_unique<QZAllowedElementsExpr>(QZSystem::QZBitVector(8)));
  exprs.push_back(std::make_unique<QZMassExpr>(-13));
  // Both values of the flag are tried because each may lead to a different tree. Where a node
  // takes two flags they are given opposite values, so swapping them in the writer would change
  // the answers.
  for (bool flag : {false, true}) {
    exprs.push_back(std::make_unique<QZRingElemExpr>(6, flag));
    exprs.push_back(std::make_unique<QZAromRingElemExpr>(7, flag, !flag));
    exprs.push_back(std::make_unique<QZAromElemMinDegreeExpr>(6, flag, 3));
    exprs.push_back(std::make_unique<QZRingBondOrderExpr>(1, flag));
    exprs.push_back(std::make_unique<QZAromBondOrderExpr>(2, flag));
    exprs.push_back(std::make_unique<QZAromOrBondOrderExpr>(2, flag));
    exprs.push_back(std::make_unique<QZRingDefaultEdgeExpr>(flag));
    exprs.push_back(std::make_unique<QZAromRingBondOrderExpr>(1, flag, !flag));
  }
  exprs.push_back(std::make_unique<QZElemMinHCountExpr>(8, 1));
  exprs.push_back(std::make_unique<QZElemChargeExpr>(7, 1));
  exprs.push_back(std::make_unique<QZElemMinDegreeExpr>(6, 3));

  // The molecules mix aromatic and plain rings, chains, charges, an isotope, halogens and single,
  // double and triple bonds, so that the tests in the list meet both atoms or bonds they accept
  // and ones they reject.
  std::vector<QZGraphMol> mols;
  for (const char* smiles : {"c1ccccc1CC(=O)[O-]", "C1CC1C=CC#N", "[NH4+].[13CH4].BrCCl.IC(F)c1ccncc1",
                             "C1=CC=CC=C1OCC1CCNCC1", "O=S(=O)(O)C1CCCC1"}) {
    QZGraphMol mol;
    ASSERT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
    mols.push_back(std::move(mol));
  }
  for (const auto& expr : exprs) {
    const std::string bytes = ExprRecord(*expr, *handler);
    const QZExprHandle back = ReadExpr(bytes, *handler);
    ASSERT_NE(back, nullptr) << Describe(expr.get());
    // The root read back has to be one of the kinds with a record of its own, which end at
    // SymClass. The fused kinds and the element set, kind 31, lie above it.
    EXPECT_LE(back->GetKind(), QZExprKind::SymClass);
    // Each on the side it tests: kinds from 50 test bonds.
    const bool bondKind = expr->GetKind() >= QZExprKind::RingBondOrder;
    for (const QZGraphMol& mol : mols) {
      std::unique_ptr<QZAtomIter> atoms(mol->GetAtoms());
      // The side test in the loop condition ends the loop at once for bond expressions, and the
      // bond loop does the reverse. IsEquivalent returns a reference and the addresses are
      // compared, so both trees have to hand back the very same answer object.
      for (; atoms->IsValid() && !bondKind; atoms->Next())
        EXPECT_EQ(&back->IsEquivalent(atoms->Target()), &expr->IsEquivalent(atoms->Target())) << Describe(expr.get());
      std::unique_ptr<QZBondIter> bonds(mol->GetBonds());
      for (; bonds->IsValid() && bondKind; bonds->Next())
        EXPECT_EQ(&back->IsEquivalent(bonds->Target()), &expr->IsEquivalent(bonds->Target())) << Describe(expr.get());
    }
  }
}

// Refusing is the rule when a tree would not read back as the same test: nothing is written at
// all, not even the molecule part, and the warning names the kind of the node at fault.
TEST(QueryRecordsTest, NodesWithoutAStoredFormStopTheWrite) {
  const auto handler = ChemHandler();
  // Element 299 does not fit in the single byte an element record has for its atomic number; cut
  // to a byte it would read back as 299 - 256 = 43.
  QZSystem::QZBitVector beyond(300);
  beyond.SetBitOn(299);
  struct Case {
    const char* smarts;
    std::unique_ptr<QZExprBase> atomExpr;  // replaces the first atom's expression
    const char* warning;
  };
  // An empty string type is refused because the reader builds nothing from it. For the And with a
  // null operand the warning names kind 1, the parent, as the absent operand has no kind.
  Case cases[] = {
      {"C[$(N=O)]", nullptr, "unable to write QZQMolBase -- expression kind 21 has no stored form"},
      {"CC", std::make_unique<QZStringTypeExpr>(""), "unable to write QZQMolBase -- expression kind 28 has no stored form"},
      {"CC", std::make_unique<QZAllowedElementsExpr>(beyond),
       "unable to write QZQMolBase -- expression kind 31 has no stored form"},
      {"CC", std::make_unique<QZAndExpr>(new QZConstExpr, nullptr),
       "unable to write QZQMolBase -- expression kind 1 has no stored form"},
  };
  for (Case& c : cases) {
    const auto query = Smarts(c.smarts);
    if (c.atomExpr) {
      std::unique_ptr<QZQAtomIter> atoms(query->GetQAtoms());
      // The case keeps its own pointer to the expression, so this call depends on SetExpr not
      // taking ownership of it.
      atoms->Target()->SetExpr(c.atomExpr.get());
    }
    QZErrorCapture capture;
    EXPECT_EQ(QueryRecord(*query, *handler, false), "") << c.smarts;
    EXPECT_EQ(capture.Text(), c.warning);
  }
  // Deeper than the reader goes.
  QZExprBase* deep = new QZConstExpr;
  // One leaf under as many Not nodes as the depth limit makes a tree one level too deep: with a
  // limit of 128 that is 129 levels. The owner takes the root after the loop, when the chain is
  // complete.
  for (unsigned i = 0; i < handler->GetMaxDepth(); ++i) deep = new QZNotExpr(deep);
  const std::unique_ptr<QZExprBase> owner(deep);
  QZErrorCapture capture;
  // The expression is written directly and not inside a query, so the warning carries the tag
  // QZExprBase.
  EXPECT_EQ(Written([&](auto& out) { EXPECT_FALSE(QZBinaryWriteObject<QZExprBase>(out, *deep, *handler)); }), "");
  EXPECT_EQ(capture.Text(), "unable to write QZExprBase -- expression nested deeper than 128 levels");
}

// The bond is emptied first and left that way. When the first atom is emptied as well, the message
// is about the atom, which shows that atoms are checked before bonds.
TEST(QueryRecordsTest, MissingExpressionsStopTheWrite) {
  const auto handler = ChemHandler();
  const auto query = Smarts("CO");
  {
    std::unique_ptr<QZQBondIter> bonds(query->GetQBonds());
    bonds->Target()->SetExpr(nullptr);
    QZErrorCapture capture;
    EXPECT_EQ(QueryRecord(*query, *handler, false), "");
    EXPECT_EQ(capture.Text(), "unable to write QZQMolBase -- mising bond expression");
  }
  std::unique_ptr<QZQAtomIter> atoms(query->GetQAtoms());
  atoms->Target()->SetExpr(nullptr);
  QZErrorCapture capture;
  EXPECT_EQ(QueryRecord(*query, *handler, false), "");
  EXPECT_EQ(capture.Text(), "unable to write QZQMolBase -- missing atom expression");
}

// A query record by hand: the molecule part of the query, then an expressions record
// with the given payload.
std::string WithExprs(const QZQMolBase& query, const QZBinaryIOHandler& handler, const std::string& exprs,
                      const std::string& after = "") {
  // Writing the query as a QZMolBase gives its molecule record without the expressions, so the
  // test can supply those itself.
  const std::string mol = Written([&](auto& out) { QZBinaryWriteObject<QZMolBase>(out, query, handler); });
  std::string payload = mol + Tagged("QZQMolExprs");
  std::string length;
  std::uint8_t code[10];
  length.assign(reinterpret_cast<char*>(code), QZBEncodeDataLength(exprs.size(), code));
  // Lengths are worked out from the inside: the expressions length first, then the outer length
  // over everything joined so far. The extra bytes in after lie inside the outer record, behind
  // the expressions record.
  payload += length + exprs + after;
  length.assign(reinterpret_cast<char*>(code), QZBEncodeDataLength(payload.size(), code));
  return Tagged("QZQMolBase") + length + payload;
}

// C=O has two atoms and one bond, so the reader wants three records in that order. A fourth is
// ignored with success; with just two, the bond stays null and the code is QZBIncorrectSize.
TEST(QueryRecordsTest, TheQueryReaderCountsAtomsAndBonds) {
  const auto handler = ChemHandler();
  const auto query = Smarts("C=O");
  const std::string tag = Tagged("QZExprBase");
  const std::string carbon = tag + B({0x82, 5, 6});
  const std::string oxygen = tag + B({0x82, 5, 8});
  const std::string dbl = tag + B({0x82, 24, 2});
  EXPECT_EQ(Trees(*ReadQuery(WithExprs(*query, *handler, carbon + oxygen + dbl + carbon), *handler)),
            (std::vector<std::string>{"5:6", "5:8", "24:2"}));
  const auto shortOne = ReadQuery(WithExprs(*query, *handler, carbon + oxygen), *handler, QZBIncorrectSize);
  EXPECT_EQ(Trees(*shortOne), (std::vector<std::string>{"5:6", "5:8", "null"}));
  // An empty string type stops the read; the atoms before it keep what they got.
  const auto stopped =
      ReadQuery(WithExprs(*query, *handler, carbon + tag + B({0x82, 28, 0x80}) + dbl), *handler, QZBNoParentClass);
  EXPECT_EQ(Trees(*stopped), (std::vector<std::string>{"5:6", "null", "null"}));
  // An empty expressions record, with a record after it.
  ReadQuery(WithExprs(*query, *handler, "", Tagged("QZMolTitle") + B({0x81, 'x'})), *handler, QZBReadLengthFailed);

  // Without an expression reader every record is dropped and every expression empty.
  auto readerless = ChemHandler();
  // The standard readers are copied one by one, leaving out the one for QZExprBase. The query is
  // still written with the full handler, so the records are present and the read succeeds without
  // them.
  readerless->Clear();
  QZBinaryIOHandler::SetupChemHandlers(*readerless, false, false);
  auto noExprs = std::make_unique<QZBinaryIOHandler>();
  for (const auto& reader : readerless->GetReaders())
    if (std::string(reader->GetTag()) != "QZExprBase") noExprs->AddReader(*reader);
  const auto dropped = ReadQuery(QueryRecord(*query, *handler), *noExprs);
  EXPECT_EQ(Trees(*dropped), (std::vector<std::string>{"null", "null", "null"}));
}

// The tag is searched for in the raw bytes, since an empty expressions record would make the
// reader fail. The title shows that the molecule part survives without it.
TEST(QueryRecordsTest, QueryWithoutAtomsWritesNoExpressions) {
  const auto handler = ChemHandler();
  std::unique_ptr<QZQMolBase> empty;
  QZQMolBase::New(empty);
  empty->SetTitle("none");
  const std::string bytes = QueryRecord(*empty, *handler);
  EXPECT_EQ(bytes.find("QZQMolExprs"), std::string::npos);
  EXPECT_EQ(std::string(ReadQuery(bytes, *handler)->GetTitle()), "none");
}

// A query read back matches what the original matches.
TEST(QueryRecordsTest, StrengthenedQueriesMatchTheSameAtoms) {
  // What counts is that both searches agree on each pattern, whether or not it matches the target.
  const auto handler = ChemHandler();
  QZGraphMol target;
  ASSERT_TRUE(QZReadSmiles(*target, "OC(=O)c1ccccc1C1CC1N.[Na+].Cl[O-]"));
  for (const char* smarts : {"c1ccccc1", "[C;R]~[#7]", "[#6]-[#8;H1]", "[Na,K+]", "[!#6;!#1]", "C(=O)[OH]"}) {
    const QZSubSearch original(smarts);
    // The query is taken from the search object and not parsed again, so whatever form the search
    // holds is what goes through the writer.
    const auto back = ReadQuery(QueryRecord(original.GetQueryMol(), *handler), *handler);
    const QZSubSearch again(*back);
    EXPECT_EQ(original.SingleMatch(*target), again.SingleMatch(*target)) << smarts;
  }
}

}  // namespace
}  // namespace QZChem
