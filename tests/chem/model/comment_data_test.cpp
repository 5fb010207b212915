/*
 * Checks that comments on molecules and atoms are kept as tagged data and read back as C strings.
 * Setting replaces the previous comment, and an empty or null text removes the entry.
 */
#include "chem/model/comment_data.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/model/graph_mol.h"

namespace QZChem {
namespace {

TEST(CommentDataTests, MoleculeComments) {
  QZGraphMolecule mol;
  EXPECT_STREQ(QZGetCommentData(mol), "");
  QZSetCommentData(mol, std::string("first"));
  EXPECT_STREQ(QZGetCommentData(mol), "first");
  QZSetCommentData(mol, "second");
  EXPECT_STREQ(QZGetCommentData(mol), "second");
  QZSetCommentData(mol, std::string());
  EXPECT_STREQ(QZGetCommentData(mol), "");
  // An empty stored comment would read as "" too, so only HasData shows that the entry is gone.
  EXPECT_FALSE(mol.HasData(QZGetMolCommentTag()));
  QZSetCommentData(mol, "again");
  QZSetCommentData(mol, static_cast<const char*>(nullptr));
  EXPECT_STREQ(QZGetCommentData(mol), "");
  EXPECT_FALSE(mol.HasData(QZGetMolCommentTag()));
}

TEST(CommentDataTests, AtomCommentsAndNullAtoms) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6u);
  EXPECT_STREQ(QZGetAtomCommentData(nullptr), "");
  // Writes to a null atom must simply return.
  QZSetAtomCommentData(nullptr, "ignored");
  QZSetAtomCommentData(nullptr, std::string("ignored"));
  EXPECT_STREQ(QZGetAtomCommentData(atom), "");
  QZSetAtomCommentData(atom, "alpha");
  EXPECT_STREQ(QZGetAtomCommentData(atom), "alpha");
  QZSetAtomCommentData(atom, "");
  EXPECT_FALSE(atom->HasData(QZGetAtomCommentTag()));
}

TEST(CommentDataTests, ACommentOfAnotherTypeReadsAsEmpty) {
  QZGraphMolecule mol;
  mol.SetData<int>(QZGetMolCommentTag(), 3);
  // The read and the write each meet an int under the comment tag, so each prints one warning, and
  // the write leaves the 3 in place.
  testing::internal::CaptureStderr();
  EXPECT_STREQ(QZGetCommentData(mol), "");
  QZSetCommentData(mol, "text");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: data type mismatch found when using generic data\n"
            "Warning: data type mismatch found when using generic data\n");
  EXPECT_EQ(mol.GetData<int>(QZGetMolCommentTag()), 3);
}

}  // namespace
}  // namespace QZChem
