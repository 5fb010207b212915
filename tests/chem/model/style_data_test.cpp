#include "chem/model/style_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chem/model/mol_style.h"
#include "chem/model/mol_builder.h"

namespace QZChem {
namespace {

using Style = QZ3DMolStyle;
using Testing::Atoms;
using Testing::BuildMol;

Style WithInt(unsigned field, int value) {
  Style s;
  s.SetIntField(field, value);
  return s;
}

bool HasIndex(const QZAtomBase& atom) { return atom.HasData(QZGetStyleAtomIDTag()); }

TEST(StyleDataTest, TagsAndIndices) {
  EXPECT_STREQ(QZGetStyleListTagName(), "QZStyleList2");
  EXPECT_EQ(QZGetStyleListTag(), QZSystem::QZGetTagId("QZStyleList2"));
  EXPECT_EQ(QZGetStyleAtomIDTag(), QZSystem::QZGetTagId("QZStyleAtomID"));

  auto mol = BuildMol({6}, {});
  QZAtomBase& atom = *Atoms(*mol)[0];
  EXPECT_EQ(QZGetStyleAtomID(atom), 0u);
  EXPECT_TRUE(QZSetStyleAtomID(atom, 4));
  EXPECT_EQ(QZGetStyleAtomID(atom), 4u);

  // Any item under the list tag counts as styles.
  EXPECT_FALSE(QZHasStyles(*mol));
  mol->SetData<int>(QZGetStyleListTag(), 1);
  EXPECT_TRUE(QZHasStyles(*mol));
  QZDeleteStyleList(*mol);
  EXPECT_FALSE(QZHasStyles(*mol));
  EXPECT_EQ(QZGetStyleAtomID(atom), 4u);

  QZSetStyleList(*mol, {Style(), WithInt(Style::AtomStyle, 1)});
  QZClearStyles(*mol);
  EXPECT_FALSE(QZHasStyles(*mol));
  EXPECT_FALSE(HasIndex(atom));
}

TEST(StyleDataTest, AddStyle) {
  auto mol = BuildMol({6}, {});
  // The default style adds nothing: 0, and nothing is stored.
  EXPECT_EQ(QZAddStyle(*mol, Style()), 0u);
  EXPECT_FALSE(QZHasStyles(*mol));

  // A first style with fields: a default entry 0 and the new entry 1.
  const Style red = WithInt(Style::AtomStyle, 3);
  EXPECT_EQ(QZAddStyle(*mol, red), 1u);
  ASSERT_EQ(QZGetStyleList(*mol).size(), 2u);
  EXPECT_FALSE(QZGetStyleList(*mol)[0].HasAnyField());
  EXPECT_EQ(QZAddStyle(*mol, red), 1u);
  EXPECT_EQ(QZGetStyleList(*mol).size(), 2u);
  EXPECT_EQ(QZAddStyle(*mol, WithInt(Style::AtomStyle, 4)), 2u);

  // Measured against the default: what the default already shows is dropped.
  QZSetStyleList(*mol, {WithInt(Style::HydrogenVis, 1), red});
  Style both = red;
  both.SetIntField(Style::HydrogenVis, 1);
  EXPECT_EQ(QZAddStyle(*mol, both), 1u);
  EXPECT_EQ(QZAddStyle(*mol, WithInt(Style::HydrogenVis, 1)), 0u);
  EXPECT_EQ(QZGetStyleList(*mol).size(), 2u);
}

TEST(StyleDataTest, CompactDropsUnusedEntries) {
  auto mol = BuildMol({6, 6, 6, 6}, {});
  auto atoms = Atoms(*mol);
  QZSetStyleList(*mol, {Style(), WithInt(Style::AtomStyle, 1), WithInt(Style::AtomStyle, 2),
                        WithInt(Style::AtomStyle, 3)});
  QZSetStyleAtomID(*atoms[0], 3);
  QZSetStyleAtomID(*atoms[1], 1);
  QZSetStyleAtomID(*atoms[2], 9);  // outside the list
  QZCompactStyles(*mol);
  const auto& list = QZGetStyleList(*mol);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].GetIntField(Style::AtomStyle), 1);
  EXPECT_EQ(list[2].GetIntField(Style::AtomStyle), 3);
  EXPECT_EQ(QZGetStyleAtomID(*atoms[0]), 2u);
  EXPECT_EQ(QZGetStyleAtomID(*atoms[1]), 1u);
  EXPECT_EQ(QZGetStyleAtomID(*atoms[2]), 0u);
  EXPECT_TRUE(HasIndex(*atoms[2]));
  EXPECT_FALSE(HasIndex(*atoms[3]));

  // Nothing used and an empty default: the styles go altogether.
  for (QZAtomBase* a : atoms) a->DeleteData(QZGetStyleAtomIDTag());
  QZCompactStyles(*mol);
  EXPECT_FALSE(QZHasStyles(*mol));
}

// The atom map the molecule append hands over: destination atoms by source index.
std::vector<QZAtomBase*> AppendAtoms(QZMolBase& destination, const QZMolBase& source) {
  std::vector<QZAtomBase*> map(source.GetMaxAtomIdx(), nullptr);
  for (QZAtomBase* a : Atoms(source)) map[a->GetIdx()] = destination.NewAtom(*a);
  return map;
}

TEST(StyleDataTest, MergeIntoUnstyledMolecule) {
  auto source = BuildMol({6, 7, 8, 16}, {});
  auto src = Atoms(*source);
  const Style sourceDefault = WithInt(Style::HydrogenVis, 2);
  QZSetStyleList(*source, {sourceDefault, WithInt(Style::AtomStyle, 5), WithInt(Style::AtomStyle, 6),
                           WithInt(Style::AtomStyle, 7)});
  QZSetStyleAtomID(*src[0], 1);
  QZSetStyleAtomID(*src[1], 3);
  QZSetStyleAtomID(*src[2], 1);
  // src[3] has no index: it shows the source's default style.

  auto destination = BuildMol({1}, {});
  QZSetStyleAtomID(*Atoms(*destination)[0], 7);  // meaningless without a list: cleared
  const std::vector<QZAtomBase*> map = AppendAtoms(*destination, *source);
  QZMergeStyles(*destination, *source, map.data());

  const auto& list = QZGetStyleList(*destination);
  // Entry 2 of the source is used by no atom and is dropped.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_FALSE(list[0].HasAnyField());
  auto dst = Atoms(*destination);
  EXPECT_FALSE(HasIndex(*dst[0]));
  // Each copied atom keeps the look of its source style (completed with the default).
  for (unsigned i = 0; i < 4; ++i) {
    const Style& shown = list[QZGetStyleAtomID(*dst[i + 1])];
    EXPECT_EQ(shown.GetIntField(Style::HydrogenVis), 2) << i;
  }
  EXPECT_EQ(list[QZGetStyleAtomID(*dst[1])].GetIntField(Style::AtomStyle), 5);
  EXPECT_EQ(QZGetStyleAtomID(*dst[1]), QZGetStyleAtomID(*dst[3]));
  EXPECT_EQ(list[QZGetStyleAtomID(*dst[2])].GetIntField(Style::AtomStyle), 7);
  EXPECT_FALSE(list[QZGetStyleAtomID(*dst[4])].IsFieldSet(Style::AtomStyle));
  EXPECT_NE(QZGetStyleAtomID(*dst[4]), 0u);
}

TEST(StyleDataTest, MergeWithoutSourceStylesChangesNothing) {
  auto source = BuildMol({6}, {});
  QZSetStyleAtomID(*Atoms(*source)[0], 2);
  auto destination = BuildMol({6}, {});
  QZSetStyleList(*destination, {Style(), WithInt(Style::AtomStyle, 1)});
  QZSetStyleAtomID(*Atoms(*destination)[0], 1);
  const std::vector<QZAtomBase*> map = AppendAtoms(*destination, *source);
  QZMergeStyles(*destination, *source, map.data());
  EXPECT_EQ(QZGetStyleList(*destination).size(), 2u);
  EXPECT_EQ(QZGetStyleAtomID(*Atoms(*destination)[0]), 1u);
  // The copied atom keeps what it brought along.
  EXPECT_EQ(QZGetStyleAtomID(*Atoms(*destination)[1]), 2u);
  // A null map is accepted.
  QZMergeStyles(*destination, *source, nullptr);
}

}  // namespace
}  // namespace QZChem
