// The connection-table record: atom tokens, the bond table and its widths, the hydrogen
// rule that gives bare symbols their hydrogens back, stereo relative to positions, and
// how a bad record fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/mol_ct.h"
#include "chem/binary/mol_records.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_handle.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::B;
using Testing::Bonds;
using Testing::Canonical;
using Testing::Smiles;
using Testing::ChemHandler;
using Testing::Input;
using Testing::Written;

// ASSERT needs a void function, so the check sits in the lambda. A failed write marks the test
// failed but leaves just the lambda, and the caller goes on.
std::string WriteCT(const QZMolBase& mol) {
  const auto handler = ChemHandler();
  return Written([&](auto& out) { ASSERT_TRUE(QZMolCTWriteFxn().Write(out, mol, *handler)); });
}

// Goes through the general molecule reader, so the tag has to be recognised too. Many callers
// expect a failure, hence the returned code.
QZBReturn ReadCT(const std::string& record, QZMolBase& mol) {
  const auto handler = ChemHandler();
  auto in = Input(record);
  return QZReadBinaryMolecule(*in, mol, *handler);
}

// The record of a hand-made payload.
std::string Record(const std::string& payload) {
  // The outer length is taken from the payload, so a damaged payload shows its fault inside the
  // record and not at its head.
  return Written([&](auto& out) {
    QZBWriteTag(out, "QZMolCT");
    QZBWriteDataLength(out, static_cast<std::uint64_t>(payload.size()));
    out.write(payload.data(), payload.size());
  });
}

// The atom must still belong to its molecule, because whether its symbol can stand bare depends on
// the bonds around it.
std::string Token(const QZAtomBase& atom, unsigned tetra = 0) {
  std::string out;
  QZCTAppendAtomToken(out, atom, tetra, QZCTOption::Table);
  return out;
}

std::vector<std::string> Tokens(const QZMolBase& mol) {
  std::vector<std::string> out;
  for (const QZAtomBase* atom : Atoms(mol)) out.push_back(Token(*atom));
  return out;
}

std::vector<unsigned> HCounts(const QZMolBase& mol) {
  std::vector<unsigned> out;
  for (const QZAtomBase* atom : Atoms(mol)) out.push_back(atom->GetImplicitHCount());
  return out;
}

TEST(MolCTTest, EthanolIsItsAtomTextAndTwoBonds) {
  const QZGraphMol ethanol = Smiles("CCO");
  const std::string record = WriteCT(*ethanol);
  // Tag code 0x13, length 0x8B for 11 bytes, text length 0x83 for 3, the text, bond count 0x82 for
  // 2, then (0, 1, 1) and (1, 2, 1): two positions and a flags byte each. 1 + 3 + 1 + 6 makes the
  // 11. One-byte positions need no byte-order flag.
  EXPECT_EQ(record, B({0x13, 0x8B, 0x83, 'C', 'C', 'O', 0x82, 0, 1, 1, 1, 2, 1}));
  QZGraphMol back;
  ASSERT_EQ(ReadCT(record, *back), QZBSuccess);
  // The record holds no hydrogen counts for bare symbols, so they are worked out again: carbon's
  // target 4 less its bond orders gives 3 and 2, and oxygen's 2 less 1 gives 1.
  EXPECT_EQ(HCounts(*back), (std::vector<unsigned>{3, 2, 1}));
  EXPECT_EQ(Bonds(*back).size(), 2u);
}

TEST(MolCTTest, PyrroleKeepsKekuleOrdersWithAromaticAndRingBits) {
  const QZGraphMol pyrrole = Smiles("c1cc[nH]c1");
  // The nitrogen needs its bracket: aromatic nitrogen has a hydrogen target of 0, so a bare symbol
  // would lose the hydrogen. Aromatic carbon with orders 1 and 2 gets 4 - 3 = 1 back.
  EXPECT_EQ(Tokens(*pyrrole), (std::vector<std::string>{"c", "c", "c", "[nH]", "c"}));
  const std::string record = WriteCT(*pyrrole);
  // After the tag, length, text length, text and bond count: five entries.
  const std::string table = record.substr(record.size() - 15);
  // Byte 3 * i + 2 is the flags byte of entry i, after its two one-byte positions.
  for (int i = 0; i < 5; ++i) {
    const auto flags = static_cast<unsigned char>(table[3 * i + 2]);
    EXPECT_EQ(flags & 0xC0, 0xC0) << i;
    EXPECT_TRUE((flags & 0x0F) == 0x01 || (flags & 0x0F) == 0x02) << i;
    // The order is stored as one bit, 1 << (order - 1): 0x01 for single, 0x02 for double. Entries
    // must follow the molecule's bond list for this comparison to hold.
    EXPECT_EQ(flags & 0x0F, 1u << (Bonds(*pyrrole)[i]->GetOrder() - 1)) << i;
  }
  QZGraphMol back;
  ASSERT_EQ(ReadCT(record, *back), QZBSuccess);
  EXPECT_EQ(HCounts(*back), (std::vector<unsigned>{1, 1, 1, 1, 1}));
  for (const QZAtomBase* atom : Atoms(*back)) EXPECT_TRUE(atom->IsAromatic() && atom->IsInRing());
  EXPECT_EQ(Canonical(*back), Canonical(*pyrrole));
}

// Tokens written for atoms and what they read back as.
TEST(MolCTTest, TokensForChargesIsotopesMapsAndRGroups) {
  struct Case {
    const char* smiles;
    unsigned atom;
    const char* token;
  };
  // A symbol is bare where the reader can restore the rest: the sulfur in C[S](=O)(=O)C has orders
  // 1 + 2 + 2 + 1 = 6 and a target of 6, so no hydrogens are added. A charge, isotope or map
  // number forces a bracket.
  const Case cases[] = {
      {"[NH4+]", 0, "[NH4+]"},     {"[2H]C", 0, "[2H]"},       {"[CH3:7]C", 0, "[CH3:7]"},
      {"[*:3]C", 0, "[R3]"},       {"[*+:3]C", 0, "[R3]"},     {"[Cs+]", 0, "[Cs+]"},
      {"[Sc]", 0, "[Sc]"},         {"[H][H]", 0, "H"},         {"[HH]", 0, "H"},
      {"[O-2]", 0, "[O-2]"},       {"[Fe+3]", 0, "[Fe+3]"},    {"C[S](=O)(=O)C", 1, "S"},
      {"CP(C)(C)(C)C", 1, "P"},    {"C[N+](C)(C)C", 1, "[N+]"}, {"[13CH4]", 0, "[13CH4]"},
      {"c1ccccc1", 0, "c"},        {"[se]1cccc1", 0, "[se]"},   {"*C", 0, "*"},
      {"[Og]", 0, "[Og]"},         {"[Db]", 0, "[Db]"},        {"[Ds]", 0, "[Ds]"},
  };
  for (const Case& c : cases) {
    const QZGraphMol mol = Smiles(c.smiles);
    const QZAtomBase* atom = Atoms(*mol).at(c.atom);
    EXPECT_EQ(Token(*atom), c.token) << c.smiles;
    QZGraphMol back;
    // The whole molecule makes the round trip, not the lone token, because the hydrogens of a bare
    // symbol depend on bonds that follow the atom text.
    ASSERT_EQ(ReadCT(WriteCT(*mol), *back), QZBSuccess) << c.smiles;
    const QZAtomBase* read = Atoms(*back).at(c.atom);
    EXPECT_EQ(read->GetAtomicNum(), atom->GetAtomicNum()) << c.smiles;
    EXPECT_EQ(read->GetMapIdx(), atom->GetMapIdx()) << c.smiles;
    EXPECT_EQ(read->GetIsotope(), atom->GetIsotope()) << c.smiles;
    // An R-group keeps only its number; a hydrogen atom reads back without hydrogens.
    if (std::string(c.token) != "[R3]" && std::string(c.token) != "H") {
      EXPECT_EQ(read->GetFormalCharge(), atom->GetFormalCharge()) << c.smiles;
      EXPECT_EQ(read->GetImplicitHCount(), atom->GetImplicitHCount()) << c.smiles;
    }
  }
}

// Hand-written atom texts and the atoms they give.
TEST(MolCTTest, ReadsTokens) {
  struct Case {
    const char* text;
    unsigned atomicNum, isotope, map, hydrogens;
    int charge;
    bool aromatic;
  };
  // Brackets switch the hydrogen rule off: [b] has no hydrogens where b gets 3. In [13D] the
  // letter decides the isotope, 2, over the written 13. Repeated signs add up, so [O---] is -3,
  // and bR and CL are each one atom.
  const Case cases[] = {
      {"[R12]", 0, 0, 12, 0, 0, false},   {"[r5]", 0, 0, 5, 0, 0, false},     {"[#92]", 92, 0, 0, 0, 0, false},
      {"[Cs]", 55, 0, 0, 0, 0, false},    {"[Sc]", 21, 0, 0, 0, 0, false},    {"[b]", 5, 0, 0, 0, 0, false},
      {"b", 5, 0, 0, 3, 0, false},        {"[as]", 33, 0, 0, 0, 0, true},     {"[si]", 14, 0, 0, 0, 0, false},
      {"[13D]", 1, 2, 0, 0, 0, false},    {"D", 1, 2, 0, 0, 0, false},        {"T", 1, 3, 0, 0, 0, false},
      {"[Dy]", 66, 0, 0, 0, 0, false},    {"[N++]", 7, 0, 0, 0, 2, false},    {"[O---]", 8, 0, 0, 0, -3, false},
      {"[NH2-]", 7, 0, 0, 2, -1, false},  {"[C:42]", 6, 0, 42, 0, 0, false},  {"[-H+]", 0, 0, 0, 0, 0, false},
      {"Br", 35, 0, 0, 1, 0, false},      {"bR", 35, 0, 0, 1, 0, false},      {"CL", 17, 0, 0, 1, 0, false},
      {"[Lv]", 116, 0, 0, 0, 0, false},   {"[Ts-]", 117, 0, 0, 0, -1, false}, {"[HH3]", 1, 0, 0, 3, 0, false},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    QZGraphMol mol;
    // 0x80 | size is a one-byte length, which works for texts under 128 bytes: [R12] is 5 long and
    // gives 0x85. The closing 0x80 is a bond count of 0.
    const QZBReturn code = ReadCT(Record(B({0x80 | int(text.size())}) + text + B({0x80})), *mol);
    if (text == "[-H+]") {
      EXPECT_EQ(code, QZBCheckFailed);
      continue;
    }
    ASSERT_EQ(code, QZBSuccess) << text;
    ASSERT_EQ(mol->NumAtoms(), 1u) << text;
    const QZAtomBase& atom = *Atoms(*mol)[0];
    EXPECT_EQ(atom.GetAtomicNum(), c.atomicNum) << text;
    EXPECT_EQ(atom.GetIsotope(), c.isotope) << text;
    EXPECT_EQ(atom.GetMapIdx(), c.map) << text;
    EXPECT_EQ(atom.GetImplicitHCount(), c.hydrogens) << text;
    EXPECT_EQ(atom.GetFormalCharge(), c.charge) << text;
    EXPECT_EQ(atom.IsAromatic(), c.aromatic) << text;
  }
}

// Tokens that cannot be read, and numbers too large for their fields: 2, with the atoms
// before them kept.
TEST(MolCTTest, UnreadableTokensFailTheRecord) {
  // The large numbers are one past their fields: 4294967296 for isotopes, map and R numbers, 256
  // for hydrogens, 32768 and -32769 for charges. The leading C gives each record a good atom to
  // keep.
  for (const std::string text :
       {"C[Xx]", "C[C", "C[C@@@]", "C[CHH]", "C[C:]", "C[C:1H]", "C[4294967296C]", "C[CH256]", "C[C+32768]",
        "C[C-32769]", "C[C:4294967296]", "C[R4294967296]", "C[#119]", "C[#]", "C[R0]"}) {
    QZGraphMol mol;
    EXPECT_EQ(ReadCT(Record(B({0x80 | int(text.size())}) + text + B({0x80})), *mol), QZBCheckFailed) << text;
    ASSERT_GE(mol->NumAtoms(), 1u) << text;
    EXPECT_EQ(Atoms(*mol)[0]->GetImplicitHCount(), 4u) << text;  // the hydrogen rule still ran
  }
  // Large numbers that fit.
  QZGraphMol mol;
  const std::string text = "[4294967295C+32767:4294967295][C-32768][CH255]";
  ASSERT_EQ(ReadCT(Record(B({0x80 | int(text.size())}) + text + B({0x80})), *mol), QZBSuccess);
  EXPECT_EQ(Atoms(*mol)[0]->GetIsotope(), 4294967295u);
  EXPECT_EQ(Atoms(*mol)[0]->GetFormalCharge(), 32767);
  EXPECT_EQ(Atoms(*mol)[1]->GetFormalCharge(), -32768);
  EXPECT_EQ(Atoms(*mol)[2]->GetImplicitHCount(), 255u);
}

// Per class, every (valence, hydrogens) case: bare when the reader's hydrogen rule gives
// the hydrogens back exactly, else a bracket token. Each atom is given its valence by
// single bonds to methyl groups and its hydrogens as implicit ones.
TEST(MolCTTest, ClassRuleIsTheInverseOfTheHydrogenRule) {
  struct Case {
    unsigned atomicNum;
    bool aromatic;
    unsigned bonds, hydrogens;
    bool bare;
  };
  // The reader adds the target less the bond-order sum, or nothing once the sum reaches the
  // target. Nitrogen with 4 bonds has target 5, so it is bare with 1 hydrogen but needs a bracket
  // with 0. With 6 bonds it is past its target, gets 0, and is bare again.
  const Case cases[] = {
      // class 0: no hydrogens
      {0, false, 1, 0, true}, {0, false, 1, 1, false},
      // class 1: hydrogen is always bare
      {1, false, 1, 0, true}, {1, false, 0, 2, true},
      // class 2: boron
      {5, false, 3, 0, true}, {5, false, 2, 1, true}, {5, false, 4, 0, true}, {5, false, 3, 1, false},
      {5, false, 2, 0, false}, {5, true, 2, 1, true},
      // class 3: carbon
      {6, false, 4, 0, true}, {6, false, 1, 3, true}, {6, false, 5, 0, true}, {6, false, 4, 1, false},
      {6, false, 3, 0, false}, {6, true, 3, 1, true}, {6, true, 2, 0, false},
      // class 4: nitrogen and phosphorus
      {7, false, 3, 0, true}, {7, false, 1, 2, true}, {7, false, 4, 1, true}, {7, false, 5, 0, true},
      {7, false, 3, 2, false}, {7, false, 4, 0, false}, {7, false, 6, 0, true}, {7, false, 5, 1, false},
      {7, false, 2, 0, false}, {7, true, 3, 0, true}, {7, true, 2, 1, false}, {7, true, 4, 1, false},
      {15, false, 5, 0, true}, {15, false, 4, 1, true}, {15, false, 3, 0, true}, {15, false, 3, 1, false},
      // class 5: oxygen
      {8, false, 2, 0, true}, {8, false, 0, 2, true}, {8, false, 3, 0, true}, {8, false, 1, 0, false},
      {8, false, 2, 1, false}, {8, true, 2, 0, true},
      // class 6: halogens
      {9, false, 1, 0, true}, {9, false, 0, 1, true}, {17, false, 3, 0, true}, {35, false, 0, 0, false},
      {53, false, 1, 1, false},
      // class 7: sulfur
      {16, false, 2, 0, true}, {16, false, 1, 1, true}, {16, false, 4, 0, true}, {16, false, 3, 1, true},
      {16, false, 6, 0, true}, {16, false, 5, 1, true}, {16, false, 7, 0, true}, {16, false, 3, 0, false},
      {16, false, 4, 1, false}, {16, false, 2, 2, false}, {16, true, 2, 0, true}, {16, true, 3, 1, false},
      // class 8: everything else
      {14, false, 4, 0, false}, {34, false, 2, 0, false}, {33, false, 3, 0, false}, {54, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    auto mol = std::make_unique<QZGraphMolecule>();
    QZAtomBase* centre = mol->NewAtom(c.atomicNum);
    centre->SetAromatic(c.aromatic);
    centre->SetImplicitHCount(c.hydrogens);
    for (unsigned i = 0; i < c.bonds; ++i) {
      // A methyl carbon has one bond and 4 - 1 = 3 hydrogens, so it is written bare and does not
      // disturb the case.
      QZAtomBase* methyl = mol->NewAtom(6);
      methyl->SetImplicitHCount(3);
      mol->NewBond(centre, methyl, 1);
    }
    const std::string token = Token(*centre);
    const std::string where = std::to_string(c.atomicNum) + (c.aromatic ? " aromatic" : "") + ", " +
                              std::to_string(c.bonds) + " bonds, " + std::to_string(c.hydrogens) + " H: " + token;
    EXPECT_EQ(token[0] != '[', c.bare) << where;
    QZGraphMol back;
    ASSERT_EQ(ReadCT(WriteCT(*mol), *back), QZBSuccess) << where;
    // Hydrogen is left out because H is bare even with 2 hydrogens set, and those are not
    // restored.
    if (c.atomicNum != 1) {
      EXPECT_EQ(Atoms(*back)[0]->GetImplicitHCount(), c.hydrogens) << where;
    }
  }
}

// The hydrogen targets of bare symbols decide what stored records read back as. They
// come from the toolkit's default valences (model/valence.h), so a change there must not
// move them: every element with a bare symbol (and arsenic), plain and aromatic, over
// bond-order sums 0 to 7.
TEST(MolCTTest, HydrogenTargetsOfBareSymbolsStayFixed) {
  struct Case {
    unsigned atomicNum;
    bool aromatic;
    unsigned targets[8];  // by bond-order sum
  };
  // To read a row, take sulfur: at sum 3 the target is 4, so one hydrogen is added; at sum 7 the
  // target stays 6, below the sum, and none is. Aromatic nitrogen and phosphorus have target 0, so
  // their hydrogens have to be written in brackets.
  const Case cases[] = {
      {0, false, {0, 0, 0, 0, 0, 0, 0, 0}},  {1, false, {0, 0, 0, 0, 0, 0, 0, 0}},
      {5, false, {3, 3, 3, 3, 3, 3, 3, 3}},  {5, true, {3, 3, 3, 3, 3, 3, 3, 3}},
      {6, false, {4, 4, 4, 4, 4, 4, 4, 4}},  {6, true, {4, 4, 4, 4, 4, 4, 4, 4}},
      {7, false, {3, 3, 3, 3, 5, 5, 5, 5}},  {7, true, {0, 0, 0, 0, 0, 0, 0, 0}},
      {15, false, {3, 3, 3, 3, 5, 5, 5, 5}}, {15, true, {0, 0, 0, 0, 0, 0, 0, 0}},
      {33, false, {3, 3, 3, 3, 5, 5, 5, 5}}, {33, true, {3, 3, 3, 3, 5, 5, 5, 5}},
      {8, false, {2, 2, 2, 2, 2, 2, 2, 2}},  {8, true, {2, 2, 2, 2, 2, 2, 2, 2}},
      {16, false, {2, 2, 2, 4, 4, 6, 6, 6}}, {16, true, {2, 2, 2, 2, 2, 2, 2, 2}},
      {9, false, {1, 1, 1, 1, 1, 1, 1, 1}},  {17, false, {1, 1, 1, 1, 1, 1, 1, 1}},
      {35, false, {1, 1, 1, 1, 1, 1, 1, 1}}, {53, false, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases)
    for (unsigned sum = 0; sum < 8; ++sum)
      EXPECT_EQ(QZCTImplicitHTarget(c.atomicNum, c.aromatic, sum), c.targets[sum])
          << c.atomicNum << (c.aromatic ? " aromatic" : "") << ", sum " << sum;
}

// The atom text of a record.
std::string AtomText(const std::string& record) {
  // This record's tag is a one-byte code, so its length starts at byte 1. The two parses below
  // move at forward in turn, past the record's length and then the text's, and leave it on the
  // first letter.
  const char* at = record.data() + 1;
  const char* end = record.data() + record.size();
  std::uint64_t length = 0;
  std::uint64_t textLength = 0;
  EXPECT_TRUE(QZBParseDataLength(at, end, QZBMaxDataLength, length));
  EXPECT_TRUE(QZBParseDataLength(at, end, QZBMaxDataLength, textLength));
  // Clamped to the bytes present, so a text length that is too large gives a failed comparison and
  // not a read past the record.
  return std::string(at, std::min<std::size_t>(textLength, static_cast<std::size_t>(end - at)));
}

// The record's atom text is its atoms' tokens, whether or not the molecule has hydrogen
// atoms that count as hydrogens of their neighbours.
TEST(MolCTTest, AtomTextIsTheTokensWithAndWithoutHydrogenAtoms) {
  for (const char* smiles : {"*C", "[*H]C", "*[H]", "[H]*[H]", "C*C", "[H]C(C)(C)(C)(C)C", "CC(C)(C)(C)C", "[H]OC",
                             "[H]S(C)(C)(C)(C)C", "[2H]*"}) {
    const QZGraphMol mol = Smiles(smiles);
    std::string tokens;
    for (const std::string& token : Tokens(*mol)) tokens += token;
    EXPECT_EQ(AtomText(WriteCT(*mol)), tokens) << smiles;
  }
}

TEST(MolCTTest, AromaticBoronAndHydrogenAndOddOrders) {
  QZGraphMol boron = Smiles("B1C=CC=CC=1");
  // The SMILES is in Kekule form, so the flags are set by hand to get an aromatic boron. Its token
  // b reads back as plain boron, without the flag.
  for (QZAtomBase* atom : Atoms(*boron)) atom->SetAromatic(true);
  EXPECT_EQ(Token(*Atoms(*boron)[0]), "b");
  QZGraphMol back;
  ASSERT_EQ(ReadCT(WriteCT(*boron), *back), QZBSuccess);
  EXPECT_FALSE(Atoms(*back)[0]->IsAromatic());
  EXPECT_EQ(Atoms(*back)[0]->GetAtomicNum(), 5u);

  auto mol = std::make_unique<QZGraphMolecule>();
  QZAtomBase* h = mol->NewAtom(1);
  h->SetImplicitHCount(1);
  QZAtomBase* a = mol->NewAtom(6);
  QZAtomBase* b = mol->NewAtom(6);
  QZAtomBase* c = mol->NewAtom(6);
  for (QZAtomBase* x : {a, b, c}) x->SetImplicitHCount(0);
  // Orders 5 and 0 both come back as 0. An order is the bit 1 << (order - 1), and for 5 that bit
  // lies above the low four that hold the order.
  mol->NewBond(a, b, 5);
  mol->NewBond(b, c, 0);
  EXPECT_EQ(Token(*h), "H");
  QZGraphMol read;
  ASSERT_EQ(ReadCT(WriteCT(*mol), *read), QZBSuccess);
  EXPECT_EQ(Atoms(*read)[0]->GetImplicitHCount(), 0u);
  for (const QZBondBase* bond : Bonds(*read)) EXPECT_EQ(bond->GetOrder(), 0u);
}

// A chain of n carbons.
std::unique_ptr<QZGraphMolecule> Chain(unsigned n) {
  auto mol = std::make_unique<QZGraphMolecule>();
  QZAtomBase* last = nullptr;
  for (unsigned i = 0; i < n; ++i) {
    QZAtomBase* atom = mol->NewAtom(6);
    if (last != nullptr) mol->NewBond(last, atom, 1);
    last = atom;
  }
  // Runs after the bonds are made, since it needs the degree: chain ends get 4 - 1 = 3, inner
  // atoms 4 - 2 = 2.
  for (QZAtomBase* atom : Atoms(*mol)) atom->SetImplicitHCount(4 - atom->GetExplicitDegree());
  return mol;
}

TEST(MolCTTest, PositionWidthsAndOrderFlags) {
  // The byte-order flag stands before the entries for four-byte positions, after them for two-byte
  // ones, and is absent for one byte.
  struct Case {
    unsigned atoms;
    unsigned width;
    bool leading, trailing;
  };
  // The width goes by the atom count, not the highest position: 256 atoms have positions up to
  // 255, which would fit one byte, yet take two. The same happens at 65536, where the width
  // becomes four.
  for (const Case c : {Case{255, 1, false, false}, Case{256, 2, false, true}, Case{300, 2, false, true},
                       Case{65535, 2, false, true}, Case{65536, 4, true, false}, Case{70000, 4, true, false}}) {
    const auto mol = Chain(c.atoms);
    const std::string record = WriteCT(*mol);
    const std::size_t entry = 2 * c.width + 1;
    // For 256 atoms an entry is 2 * 2 + 1 = 5 bytes, and 255 bonds with the flag make 1276. The
    // table ends the record, so it can be cut from the back.
    const std::size_t table = entry * (c.atoms - 1) + (c.leading || c.trailing ? 1 : 0);
    // Must hold before the unsigned subtraction below, which would otherwise wrap round.
    ASSERT_GT(record.size(), table);
    const std::string tail = record.substr(record.size() - table);
    if (c.trailing) {
      EXPECT_EQ(tail.back(), 1) << c.atoms;
    }
    if (c.leading) {
      EXPECT_EQ(tail.front(), 1) << c.atoms;
    }
    // The last entry: positions atoms - 2 and atoms - 1.
    const std::string last = tail.substr(tail.size() - entry - (c.trailing ? 1 : 0), entry);
    // Rebuilds the position lowest byte first, the order that flag 1 stands for. With 300 atoms
    // the last entry begins at 298, stored as 0x2A 0x01: 42 + 256.
    std::uint64_t begin = 0;
    for (unsigned i = 0; i < c.width; ++i) begin |= std::uint64_t(static_cast<unsigned char>(last[i])) << (8 * i);
    EXPECT_EQ(begin, c.atoms - 2) << c.atoms;
    QZGraphMol back;
    ASSERT_EQ(ReadCT(record, *back), QZBSuccess) << c.atoms;
    EXPECT_EQ(back->NumAtoms(), c.atoms);
    EXPECT_EQ(back->NumBonds(), c.atoms - 1);
    EXPECT_EQ(HCounts(*back).front(), 3u);
  }
}

TEST(MolCTTest, HighBitAfterTheTableGivesFourWithAtomsAndNoBonds) {
  std::string record = WriteCT(*Chain(300));
  // The last byte of a two-byte table is its byte-order flag. With the top bit set the whole table
  // is refused, although its entries are good.
  record.back() = static_cast<char>(0x81);
  QZGraphMol mol;
  EXPECT_EQ(ReadCT(record, *mol), QZBIncorrectSize);
  EXPECT_EQ(mol->NumAtoms(), 300u);
  EXPECT_EQ(mol->NumBonds(), 0u);
  EXPECT_EQ(Atoms(*mol)[0]->GetImplicitHCount(), 0u);  // no hydrogen step: "C" has none yet
  // A swapped flag swaps the positions.
  const auto chain = Chain(300);
  std::string swapped = WriteCT(*chain);
  swapped.back() = 0;
  const std::size_t start = swapped.size() - 1 - 5 * 299;
  for (std::size_t i = start; i < swapped.size() - 1; i += 5) {
    // Turns each position's bytes round, 0x2A 0x01 into 0x01 0x2A, to match flag 0. The fifth byte
    // of an entry holds the flags and has no byte order.
    std::swap(swapped[i], swapped[i + 1]);
    std::swap(swapped[i + 2], swapped[i + 3]);
  }
  QZGraphMol back;
  ASSERT_EQ(ReadCT(swapped, *back), QZBSuccess);
  EXPECT_EQ(Canonical(*back), Canonical(*chain));
}

TEST(MolCTTest, FailuresKeepWhatWasMade) {
  // A molecule that already has atoms: 11, nothing changed.
  QZGraphMol full = Smiles("CC");
  EXPECT_EQ(ReadCT(WriteCT(*Smiles("O")), *full), QZBIncorrectHandlerType);
  EXPECT_EQ(full->NumAtoms(), 2u);
  // An entry (4, 4, 0x01) after a good one: 2, the first bond stays, hydrogens still set.
  QZGraphMol self;
  EXPECT_EQ(ReadCT(Record(B({0x85, 'C', 'C', 'C', 'C', 'C', 0x82, 0, 1, 1, 4, 4, 1})), *self), QZBCheckFailed);
  EXPECT_EQ(self->NumBonds(), 1u);
  // The first two atoms share the good bond, 4 - 1 = 3, and the next two are free. The last has 2,
  // which is 4 less one for each end of the refused entry: it counts in the sums although no bond
  // was made.
  EXPECT_EQ(HCounts(*self), (std::vector<unsigned>{3, 3, 4, 4, 2}));
  // A missing atom, a cut entry, an empty atom text, a cut payload: 4.
  for (const std::string& record :
       {Record(B({0x82, 'C', 'C', 0x82, 0, 1, 1, 0, 2, 1})), Record(B({0x82, 'C', 'C', 0x82, 0, 1, 1, 0})),
        Record(B({0x80, 0x80})), Record(B({0x82, 'C', 'C', 0x81})).substr(0, 5)}) {
    QZGraphMol mol;
    EXPECT_EQ(ReadCT(record, *mol), QZBIncorrectSize);
    EXPECT_LE(mol->NumBonds(), 1u);
  }
  // An empty record changes nothing.
  QZGraphMol empty;
  EXPECT_EQ(ReadCT(B({0x13, 0x80}), *empty), QZBEndOfFile);
  EXPECT_EQ(empty->NumAtoms(), 0u);
}

TEST(MolCTTest, StereoIsRelativeToPositions) {
  for (const char* smiles : {"C[C@H](N)O", "C[C@@H](N)O", "F/C=C/F", "F/C=C\\F", "C/C(F)=C(\\Cl)Br",
                             "N[C@@H](C)C(=O)O[C@H]1CC[C@@H](Cl)CC1"}) {
    const QZGraphMol mol = Smiles(smiles);
    // A copy in reversed order.
    QZGraphMol copy(*mol);
    std::vector<QZAtomBase*> order = Atoms(*copy);
    std::reverse(order.begin(), order.end());
    // Reversing the atoms changes their positions but not the stereo, so a parity taken over
    // without regard to position could not serve both molecules.
    ASSERT_TRUE(copy->OrderAtoms(order));
    for (const QZGraphMol* source : {&mol, static_cast<const QZGraphMol*>(&copy)}) {
      QZGraphMol back;
      ASSERT_EQ(ReadCT(WriteCT(**source), *back), QZBSuccess) << smiles;
      EXPECT_EQ(Canonical(*back), Canonical(*mol)) << smiles;
    }
  }
}

}  // namespace
}  // namespace QZChem
