// The extension block of extended SMILES: enhanced stereo groups and the chiral flag.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/group.h"
#include "smiles_test_util.h"

namespace QZChem::Testing {
namespace {

// Collects the groups that the MDL stereo predicate accepts, in the molecule's iteration order,
// which lets tests address them by position. The unique_ptr owns only the iterator; the returned
// pointers refer to the molecule's own groups, so the molecule has to outlive the vector.
std::vector<QZGroupBase*> StereoGroups(const QZMolBase& mol) {
  std::vector<QZGroupBase*> out;
  std::unique_ptr<QZGroupIter> it(mol.GetGroups(QZIsMDLStereoGroup()));
  for (; it->IsValid(); it->Next()) out.push_back(it->Target());
  return out;
}

// Gives molecule indices, which count hydrogens the reader turned into atoms. They can therefore
// be higher than the numbers written in the block, which count written atoms only.
std::vector<unsigned> MemberIndices(const QZGroupBase& group) {
  std::vector<unsigned> out;
  std::unique_ptr<QZAtomIter> it(group.GetAtoms());
  for (; it->IsValid(); it->Next()) out.push_back(it->Target()->GetIdx());
  return out;
}

// Reads the flag's value, while QZMDLHasChiralFlag tells whether one is set at all. The two differ
// for a block with "r", where a flag is present but false.
bool ChiralFlag(const QZMolBase& mol) { return mol.GetData<bool>("MDLParity"); }

TEST(SmilesExtensionTest, AbsoluteGroupSetsTheChiralFlag) {
  const Parsed p = ParseExtended("C[C@H](F)Cl |a:1|");
  ASSERT_TRUE(p.ok) << p.messages;
  EXPECT_EQ(p.messages, "");
  const auto groups = StereoGroups(*p.mol);
  ASSERT_EQ(groups.size(), 1u);
  // The block's letters map to group types: "a" gives 1, "o" gives 2 and "&" gives 3.
  EXPECT_EQ(groups[0]->GetGroupType(), 1u);
  EXPECT_EQ(MemberIndices(*groups[0]), std::vector<unsigned>{1});
  EXPECT_TRUE(QZMDLHasChiralFlag(*p.mol));
  EXPECT_TRUE(ChiralFlag(*p.mol));
  EXPECT_STREQ(p.mol->GetTitle(), "");
}

TEST(SmilesExtensionTest, RelativeFlagAndOrGroups) {
  const Parsed p = ParseExtended("C[C@H](F)Cl |o1:1,r| title");
  ASSERT_TRUE(p.ok) << p.messages;
  const auto groups = StereoGroups(*p.mol);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->GetGroupType(), 2u);
  // "r" stores a flag whose value is false, so presence and value need separate checks.
  EXPECT_TRUE(QZMDLHasChiralFlag(*p.mol));
  EXPECT_FALSE(ChiralFlag(*p.mol));
  EXPECT_STREQ(p.mol->GetTitle(), "title");
}

TEST(SmilesExtensionTest, RepeatedGroupNamesAddToOneGroup) {
  const Parsed p = ParseExtended("C[C@H](F)[C@H](F)Cl |&1:1,&1:3|");
  ASSERT_TRUE(p.ok) << p.messages;
  const auto groups = StereoGroups(*p.mol);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->GetGroupType(), 3u);
  // Block atom 3 is the second centre, past the hydrogen made for the first.
  const auto atoms = p.Atoms();
  ASSERT_EQ(MemberIndices(*groups[0]).size(), 2u);
  EXPECT_EQ(MemberIndices(*groups[0])[0], 1u);
  // The molecule runs C0 C1 H2 F3 C4, so block atom 3 has to become index 4. Taken as a plain
  // index, 3 would be the fluorine, which this check for carbon rules out.
  EXPECT_EQ(atoms[MemberIndices(*groups[0])[1]]->GetAtomicNum(), 6u);
  EXPECT_TRUE(atoms[MemberIndices(*groups[0])[1]]->HasStereoSpecified(57));

  // Letter and number together name a group: o1 and o2 stay apart, and "a" adds a third.
  const Parsed two = ParseExtended("C[C@H](F)[C@H](F)Cl |o1:1,o2:3,a:1|");
  ASSERT_TRUE(two.ok) << two.messages;
  ASSERT_EQ(StereoGroups(*two.mol).size(), 3u);
}

TEST(SmilesExtensionTest, BlockAtomNumbersSkipTheStereoHydrogens) {
  const Parsed p = ParseExtended("F[C@@H](Cl)[C@@H](Br)I |&1:3|");
  ASSERT_TRUE(p.ok) << p.messages;
  const auto groups = StereoGroups(*p.mol);
  ASSERT_EQ(groups.size(), 1u);
  // Written atoms: F0 C1 Cl2 C3 Br4 I5; in the molecule C3 is atom 4 (after C1's H).
  EXPECT_EQ(MemberIndices(*groups[0]), std::vector<unsigned>{4});

  // Block atom 2 names the chlorine, not the hydrogen: no stereo, so the group goes.
  const Parsed chlorine = ParseExtended("F[C@@H](Cl)Br |a:2|");
  // Losing its only group does not fail the parse; the block's text goes back into the title
  // instead.
  EXPECT_TRUE(chlorine.ok);
  EXPECT_TRUE(StereoGroups(*chlorine.mol).empty());
  EXPECT_STREQ(chlorine.mol->GetTitle(), "|a:2|");
}

TEST(SmilesExtensionTest, GroupsOfAtomsWithoutStereoAreDeletedAndReported) {
  const Parsed p = ParseExtended("CC |a:0|");
  EXPECT_TRUE(p.ok);
  EXPECT_TRUE(StereoGroups(*p.mol).empty());
  EXPECT_EQ(p.messages,
            "Warning: Problem parsing SMILES:\n"
            "Warning: Probable enhanced stereogroup definition issue.\n"
            "Warning: CC |a:0|\n");
  EXPECT_STREQ(p.mol->GetTitle(), "|a:0|");

  // The whole block returns to the title together with the name after it, less the trailing blank.
  const Parsed titled = ParseExtended("CC |a:0| name ");
  EXPECT_STREQ(titled.mol->GetTitle(), "|a:0| name");
  // Reported in quiet mode as well.
  const Parsed quiet = ParseWith("CC |a:0|", QZSmilesParseOptions{false, false, true, true});
  EXPECT_NE(quiet.messages, "");
}

// None of these texts fails the parse or leaves a group or flag behind. They differ only in
// whether a warning quotes the title. A block must also end at a blank or the end of the text:
// "|a:0|x" stays title.
TEST(SmilesExtensionTest, TextThatIsNoBlockStaysTitle) {
  const struct {
    const char* text;
    const char* title;
    bool warned;
  } cases[] = {
      {"CC |foo|", "|foo|", false},           {"CC |a:0;x|", "|a:0;x|", true},
      {"CC |$_R1$|", "|$_R1$|", true},        {"CC |a:0|x", "|a:0|x", true},
      {"CC || name", "|| name", false},       {"CC |", "|", false},
      {"CC |a", "|a", false},                  {"CC plain title", "plain title", false},
  };
  for (const auto& c : cases) {
    const Parsed p = ParseExtended(c.text);
    EXPECT_TRUE(p.ok) << c.text;
    EXPECT_STREQ(p.mol->GetTitle(), c.title) << c.text;
    EXPECT_TRUE(StereoGroups(*p.mol).empty()) << c.text;
    EXPECT_FALSE(QZMDLHasChiralFlag(*p.mol)) << c.text;
    const std::string warning =
        std::string("Warning: Problem parsing ambiguous or unsupported CXSMILES-like TITLE: ") + c.title + "\n";
    EXPECT_EQ(p.messages, c.warned ? warning : "") << c.text;
  }
}

// "||" counts as a block only with nothing after it; "|| name" in the table above stays a title
// and sets no flag.
TEST(SmilesExtensionTest, EmptyBlockSetsTheChiralFlag) {
  const Parsed p = ParseExtended("CC ||");
  EXPECT_TRUE(p.ok);
  EXPECT_TRUE(ChiralFlag(*p.mol));
  EXPECT_STREQ(p.mol->GetTitle(), "");
}

TEST(SmilesExtensionTest, BlocksAreReadOnlyInExtendedMode) {
  const Parsed p = Parse("C[C@H](F)Cl |a:1|");
  EXPECT_TRUE(p.ok);
  EXPECT_TRUE(StereoGroups(*p.mol).empty());
  EXPECT_FALSE(QZMDLHasChiralFlag(*p.mol));
  EXPECT_STREQ(p.mol->GetTitle(), "|a:1|");
}

// Unlike text that merely stays title, these blocks make the parse itself return false, and no
// group may remain in the molecule.
TEST(SmilesExtensionTest, MalformedBlocksFailTheParse) {
  const char* const failures[] = {
      "C[C@H](F)Cl |a1|",   // "a" without ":"
      "C[C@H](F)Cl |o:1|",  // "o" without a number
      "C[C@H](F)Cl |&:1|",  // "&" without a number
      "C[C@H](F)Cl |a:9|",  // no atom in the group
      "C[C@H](F)Cl |a:|",
  };
  for (const char* text : failures) {
    const Parsed p = ParseExtended(text);
    EXPECT_FALSE(p.ok) << text;
    // rfind with position 0 matches only at the start, so this is a prefix test; the wording after
    // the second "Warning: " is left open.
    EXPECT_EQ(p.messages.rfind("Warning: Problem parsing SMILES:\nWarning: ", 0), 0u) << text << p.messages;
    EXPECT_TRUE(StereoGroups(*p.mol).empty()) << text;
  }
  // Numbers beyond the atoms are skipped while another number names an atom.
  const Parsed partly = ParseExtended("C[C@H](F)Cl |a:1,99|");
  EXPECT_TRUE(partly.ok) << partly.messages;
  ASSERT_EQ(StereoGroups(*partly.mol).size(), 1u);
  EXPECT_EQ(StereoGroups(*partly.mol)[0]->NumAtoms(), 1u);
}

TEST(SmilesExtensionTest, GroupsOfEarlierParsesAreKept) {
  Parsed p;
  // The last option turns on reading of the block, as this test calls the parser directly to reuse
  // one molecule.
  const QZSmilesParseOptions extended{false, false, false, true};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(QZParseSmiles(*p.mol, "C[C@H](F)Cl |a:1|", &extended));
  // The second block's numbers count from the second SMILES' first atom.
  ASSERT_TRUE(QZParseSmiles(*p.mol, "O[C@@H](F)Cl |o1:1|", &extended));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const auto groups = StereoGroups(*p.mol);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(MemberIndices(*groups[0]), std::vector<unsigned>{1});
  // The first SMILES leaves five atoms, C0 C1 H2 F3 Cl4. The second starts with O5, so its block
  // atom 1 is the carbon at index 6.
  EXPECT_EQ(MemberIndices(*groups[1]), std::vector<unsigned>{6});
}

}  // namespace
}  // namespace QZChem::Testing
