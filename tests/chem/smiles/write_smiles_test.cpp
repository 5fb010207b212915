#include "chem/smiles/write_smiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/rings.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles_test_util.h"

namespace QZChem {
namespace {

namespace SMI = QZOFlavor::SMI;

using Testing::Atoms;
using Testing::Bonds;
using Testing::ReadQuiet;
using Testing::Write;

constexpr std::uint32_t kInputOrder = SMI::Default & ~SMI::Canonical;

// The text and what the error handler printed while writing it.
struct Written {
  std::string text;
  std::string messages;
};

Written WriteCapturing(const QZMolBase& mol, std::uint32_t flavor) {
  Written out;
  testing::internal::CaptureStderr();
  QZWriteSmiles(out.text, mol, flavor);
  out.messages = testing::internal::GetCapturedStderr();
  return out;
}

std::string Rewrite(const std::string& smiles, std::uint32_t flavor = SMI::Default) {
  std::unique_ptr<QZGraphMolecule> mol = ReadQuiet(smiles);
  EXPECT_NE(mol, nullptr) << smiles;
  return mol != nullptr ? Write(*mol, flavor) : "";
}

// A carbon bonded to a chain of `closures` + 1 carbons and to every chain atom but the
// first: written from the first carbon, all those ring closures open at once there.
std::unique_ptr<QZGraphMolecule> OpenClosures(unsigned closures) {
  auto mol = std::make_unique<QZGraphMolecule>();
  QZAtomBase* hub = mol->NewAtom(6);
  QZAtomBase* previous = hub;
  for (unsigned i = 0; i <= closures; ++i) {
    QZAtomBase* atom = mol->NewAtom(6);
    mol->NewBond(previous, atom, 1);
    if (i > 0) mol->NewBond(hub, atom, 1);
    previous = atom;
  }
  QZAssignRingFlags(*mol);
  mol->SetTitle("hub");
  return mol;
}

TEST(WriteSmilesTest, NoAtomsGiveEmptyTextWithoutWarning) {
  QZGraphMolecule mol;
  Written w = WriteCapturing(mol, SMI::Default);
  EXPECT_EQ(w.text, "");
  EXPECT_EQ(w.messages, "");
  std::string out = "stale";
  QZWriteCanonicalSmiles(out, mol);
  EXPECT_EQ(out, "");
}

TEST(WriteSmilesTest, CanonicalIsTheDefaultFlavor) {
  std::unique_ptr<QZGraphMolecule> mol = ReadQuiet("OC[C@H](N)C(=O)O");
  std::string canonical;
  QZWriteCanonicalSmiles(canonical, *mol);
  EXPECT_EQ(canonical, Write(*mol, SMI::Default));
  EXPECT_EQ(canonical, Write(*mol, SMI::Default | 0xFFFFE000u));  // bits from 0x2000 up are ignored
  EXPECT_EQ(canonical, Rewrite("C([C@@H](C(=O)O)N)O"));
}

TEST(WriteSmilesTest, ComponentsAndReactionSeparators) {
  const struct {
    const char* smiles;
    const char* canonical;
    const char* inputOrder;
  } cases[] = {
      {"CC.O", "CC.O", "CC.O"},
      {"O.CC", "CC.O", "O.CC"},
      {"CC.O>>CO", "CC.O>>CO", "CC.O>>CO"},
      {">C>O", ">C>O", ">C>O"},
      {"CC>>", "CC>>", "CC>>"},
      {">>CC", ">>CC", ">>CC"},
      {"C>N>O", "C>N>O", "C>N>O"},
      {"N.C>S.O>F", "C.N>O.S>F", "N.C>S.O>F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Rewrite(c.smiles), c.canonical) << c.smiles;
    EXPECT_EQ(Rewrite(c.smiles, kInputOrder), c.inputOrder) << c.smiles;
  }
  // Roles as set on the atoms: atoms without a role come first in input order and are
  // written in the section current then; 4 is an agent and roles above 4 are products.
  std::unique_ptr<QZGraphMolecule> mol = ReadQuiet("C.N.O.S.F");
  mol->SetRxn(true);
  const unsigned roles[] = {1, 0, 4, 7, 0};
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  for (std::size_t i = 0; i < atoms.size(); ++i) atoms[i]->SetRxnRole(roles[i]);
  EXPECT_EQ(Write(*mol, kInputOrder), "N.F.C>O>S");
  EXPECT_EQ(Write(*mol), "N.F.C>O>S");
}

TEST(WriteSmilesTest, RingClosureDigits) {
  // The first nine closures of a component take 1 to 9 in turn, even after 1 closed;
  // the tenth takes the lowest free digit.
  EXPECT_EQ(Rewrite("C1CC1C2CC2", kInputOrder), "C1CC1C2CC2");
  const std::string ten = "C1CC1C2CC2C3CC3C4CC4C5CC5C6CC6C7CC7C8CC8C9CC9C1CC1";
  EXPECT_EQ(Rewrite(ten, kInputOrder), ten);
  // Each component starts again from 1.
  EXPECT_EQ(Rewrite("C1CC1C2CC2.C1CC1", kInputOrder), "C1CC1C2CC2.C1CC1");
  // Digits from 10 are written "%10" to "%99".
  const std::string open = Write(*OpenClosures(12), kInputOrder);
  EXPECT_EQ(open.substr(0, 15), "C123456789%10%1") << open;
  EXPECT_NE(open.find("%12"), std::string::npos) << open;
  std::unique_ptr<QZGraphMolecule> back = ReadQuiet(open);
  ASSERT_NE(back, nullptr) << open;
  EXPECT_EQ(back->NumBonds(), 25u);
  // The bond symbol stands before the opening digit, never before the closing one.
  EXPECT_EQ(Rewrite("Cc1ccccc1", SMI::Default | SMI::Kekule), "CC=1C=CC=CC1");
  EXPECT_EQ(Rewrite("c1ccccc1O", kInputOrder | SMI::Kekule), "C=1C=CC=CC1O");
}

TEST(WriteSmilesTest, NinetyNineOpenClosuresAreTheLimit) {
  const Written ok = WriteCapturing(*OpenClosures(99), kInputOrder);
  EXPECT_NE(ok.text.find("%99"), std::string::npos);
  EXPECT_EQ(ok.messages, "");
  const Written failed = WriteCapturing(*OpenClosures(100), kInputOrder);
  EXPECT_EQ(failed.text, "");
  EXPECT_NE(failed.messages.find("Structure has more than 99 ring closures open at once."), std::string::npos);
  EXPECT_NE(failed.messages.find("Problem has been detected during SMILES generation for molecule `hub`."),
            std::string::npos);
  // The caller's order output keeps the atoms written before the failure.
  std::unique_ptr<QZGraphMolecule> mol = OpenClosures(100);
  std::vector<QZSmilesOrderPair> order(mol->GetMaxAtomIdx(), {nullptr, Atoms(*mol).back()});
  std::string text = "stale";
  testing::internal::CaptureStderr();
  QZWriteSmiles(text, *mol, kInputOrder | SMI::StereoGroups, order.data());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "");
  EXPECT_EQ(order[0].second, Atoms(*mol)[0]);
  EXPECT_EQ(order[1].second, nullptr);
}

TEST(WriteSmilesTest, BondsAndBranches) {
  // At an atom with a double-bonded and a single-bonded neighbour, the double bond is
  // crossed first: in parentheses, the single-bonded neighbour continues the chain.
  EXPECT_EQ(Rewrite("CC(N)=O", kInputOrder), "CC(=O)N");
  EXPECT_EQ(Rewrite("CC(N)=O"), "CC(=O)N");
  EXPECT_EQ(Rewrite("C(C)(C)(C)C", kInputOrder), "C(C)(C)(C)C");
  // Aromatic rings in lower case; a single bond between two aromatic rings writes
  // nothing; Kekulé output writes the orders.
  EXPECT_EQ(Rewrite("c1ccccc1-c1ccccc1"), "c1ccc(cc1)c2ccccc2");
  EXPECT_EQ(Rewrite("CCO", SMI::Default | SMI::ExplicitBonds), "C-C-O");
}

TEST(WriteSmilesTest, OrderOutput) {
  std::unique_ptr<QZGraphMolecule> mol = ReadQuiet("CC(O)N.[Na+]");
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  std::vector<QZSmilesOrderPair> order(mol->GetMaxAtomIdx() + 2, {atoms[0], atoms[0]});
  std::string text;
  QZWriteSmiles(text, *mol, kInputOrder, order.data());
  EXPECT_EQ(text, "CC(O)N.[Na+]");
  const std::vector<QZSmilesOrderPair> expected = {
      {nullptr, atoms[0]}, {atoms[0], atoms[1]}, {atoms[1], atoms[2]}, {atoms[1], atoms[3]}, {nullptr, atoms[4]}};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(order[i], expected[i]) << i;
  // The whole output (GetMaxAtomIdx pairs) is cleared first, and nothing beyond it.
  EXPECT_EQ(order.size() - 2, expected.size());
  EXPECT_EQ(order[expected.size()].second, atoms[0]);
}

TEST(WriteSmilesTest, AttachmentLabels) {
  const std::uint32_t labels = SMI::Default | SMI::AttachmentLabels;
  const struct {
    const char* smiles;
    const char* expected;
  } cases[] = {
      {"C[*:1]", "C&1"},
      {"[*:2]CC[*:1]", "C&1C&2"},
      {"[*:2]C[*:1]", "C&1&2"},
      {"C[*:12]", "C&%12"},
      {"C=[*:1]", "C&=1"},
      {"[*:1][*:2]", "[R1][R2]"},   // bonded only to each other: atoms
      {"C[*:100]", "[R100]C"},      // more than two digits: an atom
      {"*C", "*C"},                 // no map index: an atom
  };
  for (const auto& c : cases) {
    const std::string text = Rewrite(c.smiles, labels);
    EXPECT_EQ(text, c.expected) << c.smiles;
    // The labels read back as the same dummy atoms.
    EXPECT_EQ(Rewrite(text), Rewrite(c.smiles)) << c.smiles;
  }
  EXPECT_EQ(Rewrite("C[*:1]", (SMI::Default & ~SMI::RGroups) | SMI::AttachmentLabels), "C&1");
  EXPECT_EQ(Rewrite("C[*:1]"), "[R1]C");
}

TEST(WriteSmilesTest, StereoGroupSuffix) {
  std::unique_ptr<QZGraphMolecule> mol = ReadQuiet("C[C@H](O)[C@@H](C)[C@H](F)Cl |&1:1,o1:3,a:5|");
  ASSERT_NE(mol, nullptr);
  EXPECT_EQ(mol->NumGroups(), 3u);
  const std::string text = Write(*mol, SMI::Default | SMI::StereoGroups);
  // Written positions: the "or" centre went second, the "and" centre third.
  EXPECT_EQ(text, "C[C@H]([C@H](C)O)[C@H](F)Cl |a:5,o1:1,&1:2|");
  std::unique_ptr<QZGraphMolecule> back = ReadQuiet(text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Write(*back, SMI::Default | SMI::StereoGroups), text);
  // Without atom stereo, or without the bit, no suffix.
  EXPECT_EQ(Write(*mol, (SMI::Default | SMI::StereoGroups) & ~SMI::AtomStereo).find('|'), std::string::npos);
  EXPECT_EQ(Write(*mol).find('|'), std::string::npos);
}

TEST(WriteSmilesTest, DirectionMarks) {
  const struct {
    const char* smiles;
    const char* expected;
  } cases[] = {
      {"F/C=C/F", "C(=C/F)\\F"},
      {"F/C=C\\F", "C(=C\\F)\\F"},
      // A trisubstituted end: the second substituent gets the other mark.
      {"C/C=C(/C)CC", "CC/C(=C\\C)/C"},
      // Conjugated double bonds share the single bond's mark.
      {"C/C=C/C=C/C", "C/C=C/C=C/C"},
      {"C/C=C\\C=C/C", "C/C=C\\C=C/C"},
      // No marks in rings of seven atoms or fewer; marks in cyclooctene.
      {"C1CC/C=C\\CC1", "C1CCC=CCC1"},
      {"C1CCC/C=C\\CC1", "C1CCC/C=C\\CC1"},
      // Aromatic bonds never carry a mark.
      {"c1ccccc1/C=C/c1ccccc1", "c1ccc(cc1)/C=C/c2ccccc2"},
      // Hydrogen atoms on the ends are folded and carry no mark; one that is the only
      // single bond of its end stays an atom and carries it.
      {"F/C(/[H])=C(\\[H])/F", "C(=C/F)\\F"},
      {"[H]/N=C/C", "[H]/N=C/C"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<QZGraphMolecule> mol = ReadQuiet(c.smiles);
    ASSERT_NE(mol, nullptr) << c.smiles;
    const Written w = WriteCapturing(*mol, SMI::Default);
    EXPECT_EQ(w.text, c.expected) << c.smiles;
    EXPECT_EQ(w.messages, "") << c.smiles;
    std::string text;
    const std::vector<const QZAtomBase*> written = Testing::WrittenOrder(*mol, SMI::Default, text);
    std::unique_ptr<QZGraphMolecule> back = ReadQuiet(text);
    ASSERT_NE(back, nullptr) << text;
    // A reader keeps the stereo of a double bond in a ring of seven atoms, which the
    // writer does not mark: no stereo bond to chirality perception, so no difference.
    EXPECT_EQ(Testing::RoundTripDifference(*mol, written, *back), "") << c.smiles;
  }
}

TEST(WriteSmilesTest, MarksAroundARingOfConjugatedDoubleBondsAgree) {
  // Walked from one end of the polyene round the ring, the marks met at the far end come
  // from two independent choices; they must still describe every double bond.
  const std::string macrocycle =
      "C\\1=C/C=C\\C=C(/C(=O)C[C@H]2C[C@@H](C[C@H]3C[C@@H](C[C@@H]4OC(O[C@@H](C4)[C@H](C(=O)O[C@@H]([C@H](/C=C\\C=C1)"
      "O[Si](C)(C)C(C)(C)C)C)[C@@H](CCCCC)O[Si](C(C)(C)C)(C)C)(C)C)OC(O3)(C)C)OC(O2)(C)C)\\C";
  std::unique_ptr<QZGraphMolecule> mol = ReadQuiet(macrocycle);
  ASSERT_NE(mol, nullptr);
  const Written w = WriteCapturing(*mol, kInputOrder);
  EXPECT_EQ(w.messages, "");
  std::string text;
  const std::vector<const QZAtomBase*> written = Testing::WrittenOrder(*mol, kInputOrder, text);
  std::unique_ptr<QZGraphMolecule> back = ReadQuiet(text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Testing::RoundTripDifference(*mol, written, *back), "") << text;
  EXPECT_EQ(Write(*back), Write(*mol));
}

TEST(WriteSmilesTest, TetrahedralMarks) {
  const struct {
    const char* smiles;
    const char* expected;
  } cases[] = {
      {"N[C@@H](C)C(=O)O", "C[C@@H](C(=O)O)N"},
      {"N[C@H](C)C(=O)O", "C[C@H](C(=O)O)N"},
      {"F[C@](Cl)(Br)I", "[C@](F)(Cl)(Br)I"},
      // Two equivalent substituents: no stereocentre, so no mark.
      {"C[C@H](F)C", "CC(C)F"},
      {"C[C@@H](F)C", "CC(C)F"},
      // Mirror-related centres (meso and chiral forms) keep their relation.
      {"C[C@@H](O)[C@H](C)O", "C[C@H]([C@H](C)O)O"},
      {"C[C@@H](O)[C@@H](C)O", "C[C@H]([C@@H](C)O)O"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rewrite(c.smiles), c.expected) << c.smiles;
  // Without the stereo bits the marks go.
  EXPECT_EQ(Rewrite("N[C@@H](C)C(=O)O", SMI::Default & ~SMI::AtomStereo), "CC(C(=O)O)N");
  EXPECT_EQ(Rewrite("F/C=C/F", SMI::Default & ~SMI::BondStereo), "C(=CF)F");
}

// The two molecules the long-chain checks write; atoms are made iteratively, so the
// molecules exist whatever the writer does with them.
std::unique_ptr<QZGraphMolecule> ChainWithDoubleBond(unsigned carbons) {
  std::string text(carbons / 2 - 1, 'C');
  text += "/C=C/";
  text.append(carbons - carbons / 2 - 1, 'C');
  return ReadQuiet(text);
}

std::unique_ptr<QZGraphMolecule> CentreWithTwoChains(unsigned carbons) {
  const std::string chain(carbons, 'C');
  return ReadQuiet("F[C@H](" + chain + ")" + chain);
}

// The same with a stereocentre of one configuration at the end of each chain: the centre
// keeps its mark, and only the writer's search can place the two chains.
std::unique_ptr<QZGraphMolecule> CentreWithTwoMarkedChains(unsigned carbons) {
  const std::string chain = std::string(carbons, 'C') + "[C@H](F)Cl";
  return ReadQuiet("F[C@H](" + chain + ")" + chain);
}

TEST(WriteSmilesTest, LongChainsWriteWithoutDeepCalls) {
  // 200,000 carbons with a stereo double bond in the middle, in input order: numbering,
  // direction marks and writing walk the chain without nested calls.
  std::unique_ptr<QZGraphMolecule> chain = ChainWithDoubleBond(200000);
  ASSERT_NE(chain, nullptr);
  const std::string text = Write(*chain, kInputOrder);
  EXPECT_EQ(text.size(), 200003u);
  EXPECT_NE(text.find("C/C=C/C"), std::string::npos);
  // A stereocentre carrying two chains of 100,000 carbons, likewise.
  std::unique_ptr<QZGraphMolecule> centre = CentreWithTwoChains(100000);
  ASSERT_NE(centre, nullptr);
  const std::string branched = Write(*centre, kInputOrder);
  EXPECT_EQ(branched.substr(0, 9), "F[C@H](CC");
  EXPECT_EQ(branched.size(), 200000u + 8u);
  // Canonical writing of the same shapes (the ranking's time grows with the square of
  // unbranched chains, so shorter ones here): the stereo search places the chains.
  for (unsigned carbons : {1500u, 2000u}) {
    std::unique_ptr<QZGraphMolecule> a = CentreWithTwoMarkedChains(carbons);
    const std::string canonical = Write(*a);
    // Three marked centres, 2 * carbons + 3 carbons and two chlorines.
    std::size_t marks = 0;
    for (std::size_t at = canonical.find("[C@"); at != std::string::npos; at = canonical.find("[C@", at + 1)) ++marks;
    EXPECT_EQ(marks, 3u) << canonical.substr(0, 60);
    EXPECT_EQ(std::count(canonical.begin(), canonical.end(), 'C'), 2 * static_cast<long>(carbons) + 5);
    std::unique_ptr<QZGraphMolecule> back = ReadQuiet(canonical);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Write(*back), canonical);
    std::unique_ptr<QZGraphMolecule> b = ChainWithDoubleBond(carbons);
    const std::string withBond = Write(*b);
    EXPECT_NE(withBond.find("C/C=C/C"), std::string::npos);
  }
}

}  // namespace
}  // namespace QZChem
