/*
 * Checks the style record of a molecule, the colorers it can hold and the style list stored on the
 * molecule. A style keeps int, text and colorer fields by number and remembers which are set, and
 * equality, merging and removal work on that set state as well as on the values. Colorers come
 * from QZMakeColorer with a default colour, predefined entries and a mask of key kinds that
 * decides which entries may be added. The last test attaches styles to a molecule as generic data,
 * where the tag and the stored type must agree.
 */
#include "chem/model/mol_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/style_data.h"

namespace QZChem {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using QZSystem::QZColor;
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
  // MergeFrom only fills gaps: AtomStyle keeps its own 2 and HydrogenVis is taken over as 1.
  merged.MergeFrom(other);
  EXPECT_EQ(merged.GetIntField(Style::AtomStyle), 2);
  EXPECT_EQ(merged.GetIntField(Style::HydrogenVis), 1);

  Style copied = mine;
  // CopySetFields overwrites instead, so AtomStyle becomes 3. The result equals other because
  // other sets the one field that mine had.
  copied.CopySetFields(other);
  EXPECT_EQ(copied.GetIntField(Style::AtomStyle), 3);
  EXPECT_TRUE(copied == other);

  Style equal = other;
  equal.RemoveMatchingFields(other, false);
  EXPECT_FALSE(equal.HasAnyField());
  Style partly = other;
  partly.SetIntField(Style::AtomStyle, 9);
  partly.SetIntField(Style::GridType, 4);
  // Without the force flag a field goes only if both values match: HydrogenVis is 1 in both and
  // goes, AtomStyle is 9 against 3 and stays.
  partly.RemoveMatchingFields(other, false);
  EXPECT_TRUE(partly.IsFieldSet(Style::AtomStyle));
  EXPECT_FALSE(partly.IsFieldSet(Style::HydrogenVis));
  EXPECT_TRUE(partly.IsFieldSet(Style::GridType));
  // With the flag, a field that other has set goes whatever its value. GridType stays because
  // other does not set it.
  partly.RemoveMatchingFields(other, true);
  EXPECT_FALSE(partly.IsFieldSet(Style::AtomStyle));
  EXPECT_TRUE(partly.IsFieldSet(Style::GridType));

  Style cleared = other;
  cleared.ClearField(Style::HydrogenVis);
  cleared.CopyField(Style::SurfaceType, other);  // unset in other: stays unset
  EXPECT_FALSE(cleared.IsFieldSet(Style::HydrogenVis));
  EXPECT_FALSE(cleared.IsFieldSet(Style::SurfaceType));
}

TEST(MolStyleTest, DefaultAndPredefinedColorers) {
  const QZ3DMolColorer none;
  EXPECT_EQ(none.GetType(), -1);
  EXPECT_EQ(none.GetDefaultColor(), QZColor(0, 0, 0));
  // The key kinds form a mask: 1 for int keys, 2 for double keys and 4 for string keys. A default
  // colorer accepts all three, hence 7.
  EXPECT_EQ(none.GetKeyKinds(), 7);
  EXPECT_FALSE(none.HasEntries());

  // Per scheme: default colour, key kinds and the number of predefined entries.
  struct Case {
    int type;
    QZColor color;
    int kinds;
    std::size_t doubles, ints, strings;
  };
  const QZColor pink(255, 0, 128);
  // Scheme 11 is the one row with its own default colour. Key kinds and entries are separate:
  // scheme 2 accepts all kinds but starts with three double entries, and 999 keeps its number and
  // accepts double keys without having any.
  const Case cases[] = {
      {1, pink, 0, 0, 0, 0},    {2, pink, 7, 3, 0, 0},    {3, pink, 1, 0, 20, 0},   {4, pink, 2, 6, 0, 0},
      {5, pink, 4, 0, 0, 15},   {6, pink, 1, 0, 51, 0},   {7, pink, 2, 3, 0, 0},    {8, pink, 2, 2, 0, 0},
      {9, pink, 2, 3, 0, 0},    {10, pink, 2, 4, 0, 0},   {11, QZColor(255, 0, 255), 1, 0, 25, 0},
      {12, pink, 1, 0, 20, 0},  {13, pink, 4, 0, 0, 6},   {14, pink, 1, 0, 3, 0},   {15, pink, 2, 3, 0, 0},
      {100, pink, 2, 0, 0, 0},  {103, pink, 2, 3, 0, 0},  {105, pink, 1, 0, 0, 0},  {108, pink, 0, 0, 0, 0},
      {200, pink, 0, 0, 0, 0},  {999, pink, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Adds the scheme number to a failure message, since the rows share the same expectations.
    SCOPED_TRACE(c.type);
    const QZ3DMolColorer colorer = QZMakeColorer(c.type);
    EXPECT_EQ(colorer.GetType(), c.type);
    EXPECT_EQ(colorer.GetDefaultColor(), c.color);
    EXPECT_EQ(colorer.GetKeyKinds(), c.kinds);
    EXPECT_EQ(colorer.GetDoubleColors().size(), c.doubles);
    EXPECT_EQ(colorer.GetIntColors().size(), c.ints);
    EXPECT_EQ(colorer.GetStringColors().size(), c.strings);
    EXPECT_TRUE(colorer.GetPropertyTag().empty());
  }

  const QZ3DMolColorer element = QZMakeColorer(QZColorScheme::Element);
  EXPECT_EQ(element.GetIntColors().at(6), QZColor(180, 180, 180));
  EXPECT_EQ(element.GetIntColors().at(19), QZColor(0, 255, 255));
  EXPECT_EQ(element.GetIntColors().at(43), QZColor(170, 0, 255));
  const QZ3DMolColorer residue = QZMakeColorer(QZColorScheme::Residue);
  EXPECT_EQ(residue.GetIntColors().at(20), QZColor(255, 140, 255));
  EXPECT_EQ(residue.GetIntColors().at(40), QZColor(160, 255, 160));
  // The predefined chain entry has a single space as its key, not an empty string.
  EXPECT_EQ(QZMakeColorer(QZColorScheme::Chain).GetStringColors().at(" "), QZColor(0, 255, 255));
  // The lookup needs the exact double, so the key must be written with the same literal as the
  // predefined entry.
  EXPECT_EQ(QZMakeColorer(QZColorScheme::ProteinSequence).GetDoubleColors().at(0.33), QZColor(0, 255, 0));
}

TEST(MolStyleTest, ColorerEntriesFollowTheKeyKinds) {
  const QZColor red(255, 0, 0);
  QZ3DMolColorer solid = QZMakeColorer(QZColorScheme::Solid);
  // The mask of this scheme is 0, so each kind of key is refused and nothing is stored.
  EXPECT_FALSE(solid.AddIntColor(1, red));
  EXPECT_FALSE(solid.AddDoubleColor(1.5, red));
  EXPECT_FALSE(solid.AddStringColor("A", red));
  EXPECT_FALSE(solid.HasEntries());

  QZ3DMolColorer data = QZMakeColorer(QZColorScheme::GenericData);
  EXPECT_TRUE(data.AddIntColor(-7, red));
  EXPECT_TRUE(data.AddStringColor("x", red));
  EXPECT_TRUE(data.AddDoubleColor(0.5, red));  // replaces the predefined colour
  EXPECT_EQ(data.GetDoubleColors().at(0.5), red);
  // The count stays at 3 because 0.5 was already a key; its colour was replaced.
  EXPECT_EQ(data.GetDoubleColors().size(), 3u);
  // A NaN key has no place in an ordered map.
  EXPECT_FALSE(data.AddDoubleColor(std::nan(""), red));
  EXPECT_EQ(data.GetDoubleColors().size(), 3u);

  QZ3DMolColorer chain = QZMakeColorer(QZColorScheme::Chain);
  EXPECT_FALSE(chain.AddIntColor(1, red));
  EXPECT_TRUE(chain.AddStringColor("Z", red));
  // Entries take part in the comparison, so one added key makes the colorer differ from a fresh
  // one of the same scheme.
  EXPECT_NE(chain, QZMakeColorer(QZColorScheme::Chain));
}

TEST(MolStyleTest, ColorerFields) {
  const QZColor green(0, 255, 0);
  QZ3DMolColorer withEntries = QZMakeColorer(QZColorScheme::Concavity);
  withEntries.AddDoubleColor(0.0, green);
  withEntries.AddDoubleColor(1.0, green);
  const QZ3DMolColorer bare = QZMakeColorer(QZColorScheme::Concavity);

  Style a;
  EXPECT_TRUE(a.SetColorerField(Style::SurfaceColorer, bare));
  EXPECT_FALSE(a.SetColorerField(Style::AtomStyle, bare));
  EXPECT_FALSE(a.SetColorerField(69, bare));
  EXPECT_EQ(a.GetColorerField(Style::SurfaceColorer), bare);
  // Reading a colorer field that is unset, or a number that is not a colorer field, gives a
  // default colorer with type -1.
  EXPECT_EQ(a.GetColorerField(Style::AtomColorer), QZ3DMolColorer());
  EXPECT_EQ(a.GetColorerField(0), QZ3DMolColorer());

  Style other;
  other.SetColorerField(Style::SurfaceColorer, withEntries);
  EXPECT_FALSE(a == other);

  // A bare colorer of the same scheme and default colour takes the other's entries.
  Style merged = a;
  // Both sides have the field set, so an int field would be left as it is; here the bare colorer
  // is completed with the two entries of the other.
  merged.MergeFrom(other);
  EXPECT_EQ(merged.GetColorerField(Style::SurfaceColorer), withEntries);
  // Entries of its own, or another default colour, keep it.
  Style own;
  QZ3DMolColorer single = bare;
  // One entry of its own, 5.0, is enough to make the merge leave this colorer alone.
  single.AddDoubleColor(5.0, green);
  own.SetColorerField(Style::SurfaceColorer, single);
  own.MergeFrom(other);
  EXPECT_EQ(own.GetColorerField(Style::SurfaceColorer), single);
  Style recoloured;
  QZ3DMolColorer blue = bare;
  // The entries are absent here too, but the changed default colour alone prevents the merge.
  blue.SetDefaultColor(QZColor(0, 0, 255));
  recoloured.SetColorerField(Style::SurfaceColorer, blue);
  recoloured.MergeFrom(other);
  EXPECT_EQ(recoloured.GetColorerField(Style::SurfaceColorer), blue);

  // Removing: a bare match goes like an equal colorer; another stays unless forced.
  Style removed = a;
  // The two colorers are not equal, yet the field goes without force, by the same matching rule
  // that the merge uses.
  removed.RemoveMatchingFields(other, false);
  EXPECT_FALSE(removed.HasAnyField());
  Style kept = recoloured;
  kept.RemoveMatchingFields(other, false);
  EXPECT_TRUE(kept.IsFieldSet(Style::SurfaceColorer));
  kept.RemoveMatchingFields(other, true);
  EXPECT_FALSE(kept.HasAnyField());
  EXPECT_EQ(kept.GetColorerField(Style::SurfaceColorer), QZ3DMolColorer());

  // Copying and clearing.
  Style copied;
  copied.CopyField(Style::SurfaceColorer, other);
  EXPECT_TRUE(copied == other);
  copied.ClearField(Style::SurfaceColorer);
  // Clearing drops the stored colorer along with the set mark, so the getter returns the default
  // again.
  EXPECT_FALSE(copied.HasAnyField());
  EXPECT_EQ(copied.GetColorerField(Style::SurfaceColorer), QZ3DMolColorer());
}

TEST(MolStyleTest, StyleListAccessors) {
  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6);
  EXPECT_TRUE(QZGetStyleList(mol).empty());

  Style s;
  s.SetIntField(Style::ProteinStyle, 1);
  // The list has two entries on purpose, as a single empty style would be taken as a request to
  // clear.
  ASSERT_TRUE(QZSetStyleList(mol, {Style(), s}));
  EXPECT_EQ(QZGetStyleList(mol).size(), 2u);
  QZSetStyleAtomID(*atom, 1);

  // An empty list is stored as such.
  ASSERT_TRUE(QZSetStyleList(mol, {}));
  // A stored empty list still counts as having styles, although reading it gives the same result
  // as no list at all.
  EXPECT_TRUE(QZHasStyles(mol));
  EXPECT_TRUE(QZGetStyleList(mol).empty());

  // One style without fields clears the styles, atom indices included.
  QZSetStyleList(mol, {Style(), s});
  // The atom got its index before the list was replaced; this call has to remove it as well, or
  // the atom would refer to a style that no longer exists.
  QZSetStyleList(mol, {Style()});
  EXPECT_FALSE(QZHasStyles(mol));
  EXPECT_FALSE(atom->HasData(QZGetStyleAtomIDTag()));

  // Another type under the tag: a warning and the empty list; storing fails.
  mol.SetData<int>(QZGetStyleListTag(), 5);
  // Capturing starts right before the two calls. The read and the failed store each print one
  // warning, and the text is compared in full, so an extra lookup in either call would fail the
  // test.
  CaptureStderr();
  EXPECT_TRUE(QZGetStyleList(mol).empty());
  EXPECT_FALSE(QZSetStyleList(mol, {Style(), s}));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: data type mismatch found when using generic data\n"
            "Warning: data type mismatch found when using generic data\n");
}

}  // namespace
}  // namespace QZChem
