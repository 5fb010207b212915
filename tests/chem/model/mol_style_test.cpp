#include "chem/model/mol_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/style_data.h"

namespace QZChem {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Style = QZ3DMolStyle;

TEST(MolStyleTest, FieldsAndEquality) {
  Style a, b;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a.HasAnyField());
  // A field set to 0 differs from an unset one.
  EXPECT_TRUE(a.SetIntField(Style::AtomStyle, 0));
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a.HasAnyField());
  b.SetIntField(Style::AtomStyle, 0);
  EXPECT_TRUE(a == b);
  b.SetStringField(Style::LabelText, "x");
  EXPECT_FALSE(a == b);
  a.SetStringField(Style::LabelText, "y");
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.GetStringField(Style::LabelText), "y");

  // Numbers outside the int and text fields are ignored.
  EXPECT_FALSE(a.SetIntField(Style::LabelText, 3));
  EXPECT_FALSE(a.SetStringField(5, "z"));
  EXPECT_FALSE(a.SetIntField(64, 1));
  EXPECT_FALSE(a.IsFieldSet(64));
  EXPECT_FALSE(a.IsFieldSet(1000));
  EXPECT_EQ(a.GetIntField(99), 0);
  EXPECT_EQ(a.GetStringField(0), "");
}

TEST(MolStyleTest, MergeCopyAndRemove) {
  Style mine, other;
  mine.SetIntField(Style::AtomStyle, 2);
  other.SetIntField(Style::AtomStyle, 3);
  other.SetIntField(Style::HydrogenVis, 1);
  Style merged = mine;
  merged.MergeFrom(other);
  EXPECT_EQ(merged.GetIntField(Style::AtomStyle), 2);
  EXPECT_EQ(merged.GetIntField(Style::HydrogenVis), 1);

  Style copied = mine;
  copied.CopySetFields(other);
  EXPECT_EQ(copied.GetIntField(Style::AtomStyle), 3);
  EXPECT_TRUE(copied == other);

  Style equal = other;
  equal.RemoveMatchingFields(other, false);
  EXPECT_FALSE(equal.HasAnyField());
  Style partly = other;
  partly.SetIntField(Style::AtomStyle, 9);
  partly.SetIntField(Style::GridType, 4);
  partly.RemoveMatchingFields(other, false);
  EXPECT_TRUE(partly.IsFieldSet(Style::AtomStyle));
  EXPECT_FALSE(partly.IsFieldSet(Style::HydrogenVis));
  EXPECT_TRUE(partly.IsFieldSet(Style::GridType));
  partly.RemoveMatchingFields(other, true);
  EXPECT_FALSE(partly.IsFieldSet(Style::AtomStyle));
  EXPECT_TRUE(partly.IsFieldSet(Style::GridType));

  Style cleared = other;
  cleared.ClearField(Style::HydrogenVis);
  cleared.CopyField(Style::SurfaceType, other);  // unset in other: stays unset
  EXPECT_FALSE(cleared.IsFieldSet(Style::HydrogenVis));
  EXPECT_FALSE(cleared.IsFieldSet(Style::SurfaceType));
}

TEST(MolStyleTest, StyleListAccessors) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6);
  EXPECT_TRUE(QZGetStyleList(mol).empty());

  Style s;
  s.SetIntField(Style::ProteinStyle, 1);
  ASSERT_TRUE(QZSetStyleList(mol, {Style(), s}));
  EXPECT_EQ(QZGetStyleList(mol).size(), 2u);
  QZSetStyleAtomID(*atom, 1);

  // An empty list is stored as such.
  ASSERT_TRUE(QZSetStyleList(mol, {}));
  EXPECT_TRUE(QZHasStyles(mol));
  EXPECT_TRUE(QZGetStyleList(mol).empty());

  // One style without fields clears the styles, atom indices included.
  QZSetStyleList(mol, {Style(), s});
  QZSetStyleList(mol, {Style()});
  EXPECT_FALSE(QZHasStyles(mol));
  EXPECT_FALSE(atom->HasData(QZGetStyleAtomIDTag()));

  // Another type under the tag: a warning and the empty list; storing fails.
  mol.SetData<int>(QZGetStyleListTag(), 5);
  CaptureStderr();
  EXPECT_TRUE(QZGetStyleList(mol).empty());
  EXPECT_FALSE(QZSetStyleList(mol, {Style(), s}));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: data type mismatch found when using generic data\n"
            "Warning: data type mismatch found when using generic data\n");
}

}  // namespace
}  // namespace QZChem
