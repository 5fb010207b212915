#include "chem/model/mol_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/mol_store_ops.h"
#include "chem/model/mol_style.h"
#include "chem/model/group.h"
#include "chem/model/group_data.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_handle.h"
#include "chem/model/perceived.h"
#include "chem/model/predicates.h"
#include "chem/model/style_data.h"
#include "chem/perceive/components.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Testing::Atoms;
using Testing::Bonds;
using Testing::BuildMol;

constexpr unsigned kTetra = 57;
constexpr unsigned kCisTrans = 64;

std::vector<unsigned> Elements(const QZMolBase& mol) {
  std::vector<unsigned> out;
  for (const QZAtomBase* a : Atoms(mol)) out.push_back(a->GetAtomicNum());
  return out;
}

std::vector<QZAtomBase*> Nbrs(const QZAtomBase& atom) { return Testing::Drain(atom.GetAtoms()); }

std::vector<QZGroupBase*> Groups(const QZMolBase& mol) { return Testing::Drain(mol.GetGroups()); }

std::vector<QZAtomBase*> Members(const QZGroupBase& group) { return Testing::Drain(group.GetAtoms()); }

// Accepts the atoms whose index is listed.
class IdxIn final : public QZAtomPred {
 public:
  explicit IdxIn(std::vector<unsigned> idx) : idx_(std::move(idx)) {}
  bool operator()(const QZAtomBase& a) const override {
    for (unsigned i : idx_)
      if (a.GetIdx() == i) return true;
    return false;
  }
  IdxIn* CreateCopy() const override { return new IdxIn(*this); }

 private:
  std::vector<unsigned> idx_;
};

class AcceptNone final : public QZAtomPred {
 public:
  bool operator()(const QZAtomBase&) const override { return false; }
  AcceptNone* CreateCopy() const override { return new AcceptNone; }
};

// ---- Merge ----

// Atoms (element, coordinates, neighbours by position) and bonds (ends by position, order).
std::string Describe(const QZMolBase& mol) {
  std::string out;
  const auto atoms = Atoms(mol);
  const auto position = [&](const QZAtomBase* a) {
    for (std::size_t i = 0; i < atoms.size(); ++i)
      if (atoms[i] == a) return std::to_string(i);
    return std::string("?");
  };
  for (const QZAtomBase* a : atoms) {
    float xyz[3];
    mol.GetCoords(a, xyz);
    out += std::to_string(a->GetAtomicNum()) + "@" + std::to_string(xyz[0]) + "(";
    for (const QZAtomBase* n : Nbrs(*a)) out += position(n) + " ";
    out += ") ";
  }
  for (const QZBondBase* b : Bonds(mol))
    out += position(b->GetBeginAtom()) + "-" + position(b->GetEndAtom()) + ":" + std::to_string(b->GetOrder()) + " ";
  return out + mol.GetTitle();
}


TEST(AppendMoleculeTest, TitlesJoinWithTheSeparator) {
  const struct {
    const char* destination;
    const char* source;
    const char* separator;
    const char* expected;
  } cases[] = {
      {"", "acid", "_", "_acid"},        {"", "", "_", ""},          {"base", "", "_", "base_"},
      {"base", "acid", "_", "base_acid"}, {"base", "acid", nullptr, "base"}, {"", "acid", nullptr, ""},
      {"a", "b", ".", "a.b"},
  };
  for (const auto& c : cases) {
    auto destination = BuildMol({}, {});
    auto source = BuildMol({6}, {});
    destination->SetTitle(c.destination);
    source->SetTitle(c.source);
    EXPECT_TRUE(QZAppendMoleculeSep(*destination, *source, c.separator, nullptr, nullptr));
    EXPECT_STREQ(destination->GetTitle(), c.expected) << c.destination << "|" << c.source;
  }
  auto destination = BuildMol({}, {});
  auto source = BuildMol({6}, {});
  source->SetTitle("acid");
  QZAppendMolecule(*destination, *source);
  EXPECT_STREQ(destination->GetTitle(), "_acid");
}

TEST(AppendMoleculeTest, EnergiesAddAndOnlySharedPerceptionSurvives) {
  auto destination = BuildMol({6}, {});
  auto source = BuildMol({8}, {});
  destination->SetEnergy(2.0);
  source->SetEnergy(1.5);
  destination->SetPerceived(PerceivedFlag::Rings | PerceivedFlag::Aromaticity | PerceivedFlag::Chirality, true);
  source->SetPerceived(PerceivedFlag::Rings | PerceivedFlag::Hybridization | PerceivedFlag::Chirality, true);
  QZAppendMolecule(*destination, *source);
  EXPECT_EQ(destination->GetEnergy(), 3.5);
  EXPECT_TRUE(destination->IsPerceived(PerceivedFlag::Rings));
  EXPECT_TRUE(destination->IsPerceived(PerceivedFlag::Chirality));
  EXPECT_TRUE(destination->IsPerceived(PerceivedFlag::Energy));
  EXPECT_FALSE(destination->IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_FALSE(destination->IsPerceived(PerceivedFlag::Hybridization));

  // A source without ring perception or energy clears those flags.
  auto plain = BuildMol({7}, {});
  QZAppendMolecule(*destination, *plain);
  EXPECT_FALSE(destination->IsPerceived(PerceivedFlag::Rings));
  EXPECT_FALSE(destination->IsPerceived(PerceivedFlag::Energy));
  EXPECT_EQ(destination->GetEnergy(), 3.5);
}

TEST(AppendMoleculeTest, AtomsBondsAndNeighbourOrderFollowTheSource) {
  // Source atom 1 lists its bonds as 1-3, 1-2, 0-1 after reordering.
  auto source = BuildMol({6, 7, 8, 9}, {{1, 2, 2}, {0, 1}, {1, 3}});
  auto s = Atoms(*source);
  auto sb = Bonds(*source);
  s[1]->ReorderBonds({sb[2]});
  ASSERT_EQ(Nbrs(*s[1]), (std::vector<QZAtomBase*>{s[3], s[2], s[0]}));
  s[2]->SetFormalCharge(-1);
  s[2]->SetData<int>("note", 4);
  const float xyz[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 1, 0};
  source->SetCoords(xyz);

  auto destination = BuildMol({17}, {});
  std::vector<QZAtomBase*> atomMap(source->GetMaxAtomIdx(), s[0]);  // stale entries are cleared
  std::vector<QZBondBase*> bondMap(source->GetMaxBondIdx(), nullptr);
  QZAppendMolecule(*destination, *source, atomMap.data(), bondMap.data());

  EXPECT_EQ(Elements(*destination), (std::vector<unsigned>{17, 6, 7, 8, 9}));
  auto d = Atoms(*destination);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(atomMap[i], d[i + 1]);
  auto db = Bonds(*destination);
  ASSERT_EQ(db.size(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(bondMap[i], db[i]);
    EXPECT_EQ(db[i]->GetOrder(), sb[i]->GetOrder());
    EXPECT_EQ(db[i]->GetBeginAtom(), atomMap[sb[i]->GetBeginIdx()]);
    EXPECT_EQ(db[i]->GetEndAtom(), atomMap[sb[i]->GetEndIdx()]);
  }
  EXPECT_EQ(Nbrs(*d[2]), (std::vector<QZAtomBase*>{d[4], d[3], d[1]}));
  EXPECT_EQ(d[3]->GetFormalCharge(), -1);
  EXPECT_EQ(d[3]->GetData<int>("note"), 4);
  float out[3];
  destination->GetCoords(d[4], out);
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], 1.0f);
}

TEST(AppendMoleculeTest, DeletedElementsAreNotCopied) {
  auto source = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  auto s = Atoms(*source);
  source->DeleteAtom(s[1]);
  auto destination = BuildMol({}, {});
  std::vector<QZAtomBase*> atomMap(source->GetMaxAtomIdx());
  QZAppendMolecule(*destination, *source, atomMap.data(), nullptr);
  EXPECT_EQ(Elements(*destination), (std::vector<unsigned>{6, 8}));
  EXPECT_EQ(destination->NumBonds(), 0u);
  EXPECT_EQ(atomMap[1], nullptr);
}

TEST(AppendMoleculeTest, GenericDataIsAppendedStylesAreMerged) {
  auto destination = BuildMol({6}, {});
  destination->SetData<int>("id", 1);
  destination->SetDimension(2);
  auto source = BuildMol({8}, {});
  source->SetData<int>("id", 2);
  source->SetData<std::string>("name", "water");
  source->SetDimension(3);
  QZ3DMolStyle look;
  look.SetIntField(QZ3DMolStyle::AtomStyle, 3);
  QZSetStyleList(*source, {QZ3DMolStyle(), look});
  QZSetStyleAtomID(*Atoms(*source)[0], 1);

  QZAppendMolecule(*destination, *source);
  // Both items stay, the destination's first.
  EXPECT_EQ(destination->GetData<int>("id"), 1);
  std::vector<int> ids;
  for (auto* item : Testing::Drain(destination->GetDataIterByTag("id")))
    ids.push_back(static_cast<QZSystem::QZBaseDataT<int>*>(item)->GetValue());
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(destination->GetData<std::string>("name"), "water");
  EXPECT_EQ(destination->GetDimension(), 2u);
  // One style list, built for the destination's atoms.
  EXPECT_EQ(Testing::Drain(destination->GetDataIterByTag(QZGetStyleListTag())).size(), 1u);
  const auto& list = QZGetStyleList(*destination);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(QZGetStyleAtomID(*Atoms(*destination)[1]), 1u);

  auto unset = BuildMol({}, {});
  QZAppendMolecule(*unset, *source);
  EXPECT_EQ(unset->GetDimension(), 3u);
}

TEST(AppendMoleculeTest, GroupsAreAppendedWithRemappedMembers) {
  auto destination = BuildMol({6, 6}, {{0, 1}});
  auto d0 = Atoms(*destination);
  destination->NewGroup(1, std::vector<QZAtomBase*>{d0[0]});
  auto source = BuildMol({7, 8, 9}, {{0, 1}, {1, 2}});
  auto s = Atoms(*source);
  source->NewGroup(2, std::vector<QZAtomBase*>{s[0], s[2]});
  source->NewGroup(3, std::vector<QZBondBase*>{Bonds(*source)[1]});
  std::vector<QZAtomBase*> atomMap(3);
  std::vector<QZBondBase*> bondMap(2);
  QZAppendMolecule(*destination, *source, atomMap.data(), bondMap.data());

  auto groups = Groups(*destination);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->GetGroupType(), 1u);
  EXPECT_EQ(groups[1]->GetGroupType(), 2u);
  EXPECT_EQ(Members(*groups[1]), (std::vector<QZAtomBase*>{atomMap[0], atomMap[2]}));
  EXPECT_EQ(Testing::Drain(groups[2]->GetBonds()), (std::vector<QZBondBase*>{bondMap[1]}));
  // The source keeps its own groups, untouched.
  EXPECT_EQ(Groups(*source).size(), 2u);
  EXPECT_EQ(Members(*Groups(*source)[0]), (std::vector<QZAtomBase*>{s[0], s[2]}));
}

// A molecule kind of its own over the graph store: merges into it take the general way.
class OtherKindMol final : public QZMolStoreOps<QZMolBase, QZGraphStore> {
 public:
  std::uint64_t GetTypeId() const override { return 7; }
  bool IsOfType(std::uint64_t) const override { return false; }
  QZMolBase* CreateMolCopy() const override { return nullptr; }
};

// Header, data, atoms with their data and coordinates, bonds, and the maps by position.
std::string DescribeMerge(const QZMolBase& mol, const std::vector<QZAtomBase*>& atomMap,
                          const std::vector<QZBondBase*>& bondMap) {
  std::string out = Describe(mol) + " E" + std::to_string(mol.GetEnergy()) + " D" +
                    std::to_string(mol.GetDimension()) + " P";
  for (unsigned bit = 0; bit < 32; ++bit)
    if (mol.IsPerceived(1u << bit)) out += std::to_string(bit) + ",";
  const auto items = [&](const QZSystem::QZBase& object) {
    for (const QZSystem::QZBaseData* item : Testing::Drain(object.GetDataIter())) out += " " + std::to_string(item->GetTag());
  };
  items(mol);
  const auto atoms = Atoms(mol);
  for (const QZAtomBase* a : atoms) {
    out += " |" + std::to_string(a->GetIdx()) + ":" + std::to_string(a->GetFormalCharge()) + "@" +
           std::to_string(a->GetData<int>(QZSystem::QZTagAtomStereo));
    items(*a);
  }
  for (const QZBondBase* b : Bonds(mol)) {
    out += " |b" + std::to_string(b->GetIdx()) + "@" + std::to_string(b->GetData<int>(QZSystem::QZTagBondStereo));
    items(*b);
  }
  for (const QZAtomBase* a : atomMap) out += a == nullptr ? " -" : " a" + std::to_string(a->GetIdx());
  for (const QZBondBase* b : bondMap) out += b == nullptr ? " -" : " b" + std::to_string(b->GetIdx());
  return out;
}

// An empty graph molecule is filled by its store's copy; what it receives is what any
// empty molecule receives by the merge, header rules included.
TEST(AppendMoleculeTest, AnEmptyGraphMoleculeReceivesWhatAnyEmptyMoleculeDoes) {
  auto source = BuildMol({6, 7, 8, 9, 17}, {{0, 1}, {1, 2, 2}, {2, 3}, {3, 0}, {3, 4}});
  auto s = Atoms(*source);
  for (unsigned i = 0; i < s.size(); ++i) {
    const float xyz[3] = {float(i), 1.5f, -float(i)};
    source->SetCoords(s[i], xyz);
  }
  s[2]->SetFormalCharge(-1);
  s[2]->SetData<int>("note", 4);
  source->SetData<int>("score", 12);
  source->SetDimension(3);
  source->SetEnergy(1.5);
  source->DeleteAtom(s[4]);  // a gap in the maps; the deletion clears the flags, set again
  source->SetPerceived(PerceivedFlag::Rings | PerceivedFlag::Chirality | PerceivedFlag::Energy, true);

  for (const bool titled : {false, true})
    for (const char* separator : {"_", static_cast<const char*>(nullptr)})
      for (const bool maps : {false, true})
        for (const bool header : {false, true}) {
          source->SetTitle(titled ? "acid" : "");
          QZGraphMolecule graph;
          OtherKindMol other;
          if (header)
            for (QZMolBase* destination : {static_cast<QZMolBase*>(&graph), static_cast<QZMolBase*>(&other)}) {
              destination->SetEnergy(2.0);
              destination->SetDimension(2);
              destination->SetPerceived(PerceivedFlag::Rings | PerceivedFlag::Aromaticity, true);
            }
          std::vector<QZAtomBase*> graphAtoms(5, s[0]), otherAtoms(5, s[0]);
          std::vector<QZBondBase*> graphBonds(5, nullptr), otherBonds(5, nullptr);
          EXPECT_TRUE(QZAppendMoleculeSep(graph, *source, separator, maps ? graphAtoms.data() : nullptr,
                                          maps ? graphBonds.data() : nullptr));
          EXPECT_TRUE(QZAppendMoleculeSep(other, *source, separator, maps ? otherAtoms.data() : nullptr,
                                          maps ? otherBonds.data() : nullptr));
          if (!maps) graphAtoms = otherAtoms = {}, graphBonds = otherBonds = {};
          EXPECT_EQ(DescribeMerge(graph, graphAtoms, graphBonds), DescribeMerge(other, otherAtoms, otherBonds))
              << titled << " " << (separator != nullptr) << " " << maps << " " << header;
        }
}

TEST(AppendMoleculeTest, SameMoleculeIsRefused) {
  auto mol = BuildMol({6, 8}, {{0, 1}});
  CaptureStderr();
  EXPECT_FALSE(QZAppendMolecule(*mol, *mol));
  EXPECT_EQ(GetCapturedStderr(), "Warning: QZAppendMolecule: source and destination are the same molecule\n");
  EXPECT_EQ(mol->NumAtoms(), 2u);
}

// ---- Subset copy ----

TEST(CopyMoleculeSubsetTest, NothingSelectedKeepsTheHeader) {
  auto source = BuildMol({6, 8}, {{0, 1}});
  source->SetTitle("ethanol");
  source->SetDimension(3);
  source->SetRxn(true);
  source->SetData<int>("score", 12);
  source->SetPerceived(PerceivedFlag::Rings, true);
  auto destination = BuildMol({7, 7}, {{0, 1}});
  destination->SetTitle("old");
  destination->SetData<int>("stale", 1);

  EXPECT_TRUE(QZCopyMoleculeSubset(*destination, *source, AcceptNone(), false, false));
  EXPECT_EQ(destination->NumAtoms(), 0u);
  EXPECT_EQ(destination->NumBonds(), 0u);
  EXPECT_STREQ(destination->GetTitle(), "ethanol");
  EXPECT_EQ(destination->GetDimension(), 3u);
  EXPECT_TRUE(destination->IsRxn());
  EXPECT_EQ(destination->GetData<int>("score"), 12);
  EXPECT_FALSE(destination->HasData("stale"));
  EXPECT_FALSE(destination->IsPerceived(PerceivedFlag::Rings));

  // A source without the reaction flag gives a destination without it, and no extra
  // item for it.
  source->DeleteData(QZSystem::QZTagRxn);
  QZCopyMoleculeSubset(*destination, *source, AcceptNone(), false, false);
  EXPECT_FALSE(destination->IsRxn());
  EXPECT_FALSE(destination->HasData(QZSystem::QZTagRxn));
}

TEST(CopyMoleculeSubsetTest, OnlyBondsBetweenSelectedAtoms) {
  // Chain 0-1-2-3 plus 4 bonded to 2; select 0, 1 and 3.
  auto source = BuildMol({6, 7, 8, 9, 17}, {{0, 1}, {1, 2}, {2, 3}, {2, 4}});
  const float xyz[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 2, 1, 0};
  source->SetCoords(xyz);
  auto destination = BuildMol({}, {});
  std::vector<QZAtomBase*> atomMap(5);
  std::vector<QZBondBase*> bondMap(4);
  QZCopyMoleculeSubset(*destination, *source, IdxIn({0, 1, 3}), false, false, atomMap.data(), bondMap.data());
  EXPECT_EQ(Elements(*destination), (std::vector<unsigned>{6, 7, 9}));
  ASSERT_EQ(destination->NumBonds(), 1u);
  auto d = Atoms(*destination);
  EXPECT_EQ(Bonds(*destination)[0]->GetBeginAtom(), d[0]);
  EXPECT_EQ(Bonds(*destination)[0]->GetEndAtom(), d[1]);
  EXPECT_EQ(atomMap, (std::vector<QZAtomBase*>{d[0], d[1], nullptr, d[2], nullptr}));
  EXPECT_EQ(bondMap, (std::vector<QZBondBase*>{Bonds(*destination)[0], nullptr, nullptr, nullptr}));
  float out[9];
  destination->GetCoords(out);
  EXPECT_EQ(out[3], 1.0f);
  EXPECT_EQ(out[6], 3.0f);
}

TEST(CopyMoleculeSubsetTest, GraphAndMultiConformerDestinationsGetTheSameCopy) {
  // A ring 0-1-2-3 with a tail 3-4 left out; atom 2 lists its bonds out of creation
  // order and bond 3-0 begins at the atom listed later. A graph molecule's store sets the
  // bond ends on its own records and keeps the coordinates that came with the atoms, a
  // multi-conformer molecule goes through the bond interface: both copies must agree.
  auto source = BuildMol({6, 7, 8, 6, 17}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}});
  auto s = Atoms(*source);
  auto sb = Bonds(*source);
  s[2]->ReorderBonds({sb[2]});
  const float xyz[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0};
  source->SetCoords(xyz);
  QZGraphMol graph;
  QZMol multi;
  QZCopyMoleculeSubset(*graph, *source, IdxIn({0, 1, 2, 3}), false, false);
  QZCopyMoleculeSubset(*multi, *source, IdxIn({0, 1, 2, 3}), false, false);
  const std::string expected =
      "6@0.000000(1 3 ) 7@1.000000(0 2 ) 8@2.000000(3 1 ) 6@3.000000(2 0 ) 0-1:1 1-2:1 2-3:1 3-0:1 ";
  EXPECT_EQ(Describe(*graph), expected);
  EXPECT_EQ(Describe(*multi), expected);
  float out[3];
  graph->GetCoords(Atoms(*graph)[3], out);
  EXPECT_EQ(out[1], 1.0f);
}

TEST(CopyMoleculeSubsetTest, ReverseMapGivesSourceIndices) {
  auto source = BuildMol({6, 6, 7, 6, 6, 8}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  auto destination = BuildMol({}, {});
  std::vector<unsigned> reverse(2, 99);
  QZCopyMoleculeSubset(*destination, *source, IdxIn({2, 5}), false, false, nullptr, nullptr, reverse.data());
  EXPECT_EQ(reverse, (std::vector<unsigned>{2, 5}));
}

TEST(CopyMoleculeSubsetTest, AdjustHydrogensForCutBonds) {
  // O=C(-N)-C: keep C0 and the wildcard 4 bonded to the nitrogen; cut the C=O and C-N
  // bonds and the bond from the wildcard.
  auto source = BuildMol({6, 8, 7, 6, 0}, {{0, 1, 2}, {0, 2}, {0, 3}, {2, 4}});
  Atoms(*source)[0]->SetImplicitHCount(0);
  auto destination = BuildMol({}, {});
  QZCopyMoleculeSubset(*destination, *source, IdxIn({0, 3, 4}), true, false);
  auto d = Atoms(*destination);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]->GetImplicitHCount(), 3u);  // 2 for the double bond, 1 for the single
  EXPECT_EQ(d[2]->GetImplicitHCount(), 0u);  // atomic number 0 gains none
  EXPECT_EQ(destination->NumBonds(), 1u);

  // Adjusting hydrogens wins over R atoms.
  QZCopyMoleculeSubset(*destination, *source, IdxIn({0, 3}), true, true);
  EXPECT_EQ(destination->NumAtoms(), 2u);
  EXPECT_EQ(Atoms(*destination)[0]->GetImplicitHCount(), 3u);
}

TEST(CopyMoleculeSubsetTest, RAtomsForCutBonds) {
  // Keep N1 and C3 of F0-N1(=O2)-C3#C4 (bond order: 0-1, 1-2, 1-3, 3-4): the cut bonds
  // are 0-1, 1-2 and 3-4, in that order.
  auto source = BuildMol({9, 7, 8, 6, 6}, {{0, 1}, {1, 2, 2}, {1, 3}, {3, 4, 3}});
  auto destination = BuildMol({}, {});
  std::vector<QZAtomBase*> atomMap(5);
  std::vector<QZBondBase*> bondMap(4);
  QZCopyMoleculeSubset(*destination, *source, IdxIn({1, 3}), false, true, atomMap.data(), bondMap.data());
  auto d = Atoms(*destination);
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(Elements(*destination), (std::vector<unsigned>{7, 6, 0, 0, 0}));
  const struct {
    unsigned sourceAtom, sourceBond, mapIdx, order;
    QZAtomBase* kept;
  } rAtoms[] = {{0, 0, 1, 1, d[0]}, {2, 1, 2, 2, d[0]}, {4, 3, 3, 3, d[1]}};
  for (const auto& r : rAtoms) {
    QZAtomBase* rAtom = atomMap[r.sourceAtom];
    ASSERT_NE(rAtom, nullptr);
    EXPECT_EQ(rAtom->GetAtomicNum(), 0u);
    EXPECT_EQ(rAtom->GetMapIdx(), r.mapIdx);
    QZBondBase* bond = bondMap[r.sourceBond];
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(bond->GetOrder(), r.order);
    EXPECT_EQ(bond->GetBeginAtom(), r.kept);
    EXPECT_EQ(bond->GetEndAtom(), rAtom);
    float xyz[3] = {9, 9, 9};
    destination->GetCoords(rAtom, xyz);
    EXPECT_EQ(xyz[0], 0.0f);
  }
  EXPECT_EQ(destination->NumBonds(), 4u);
}

TEST(CopyMoleculeSubsetTest, AtomStereoFollowsTheCopiedNeighbours) {
  // Centre 0 with neighbours F1, Cl2, Br3, I4 bonded in that order.
  auto source = BuildMol({6, 9, 17, 35, 53}, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  auto s = Atoms(*source);
  ASSERT_TRUE(s[0]->SetStereo({s[1], s[2], s[3]}, kTetra, 2));

  // Keeping two neighbours loses the stereo.
  auto two = BuildMol({}, {});
  QZCopyMoleculeSubset(*two, *source, IdxIn({0, 2, 4}), false, false);
  EXPECT_FALSE(Atoms(*two)[0]->HasData(QZSystem::QZTagAtomStereo));

  // Keeping three (copied in another order) keeps an equivalent value.
  auto three = BuildMol({}, {});
  std::vector<QZAtomBase*> map(5);
  QZCopyMoleculeSubset(*three, *source, IdxIn({0, 2, 3, 4}), false, false, map.data(), nullptr);
  const unsigned expected = s[0]->GetStereo({s[4], s[3], s[2]}, kTetra);
  ASSERT_NE(expected, 0u);
  EXPECT_EQ(map[0]->GetStereo({map[4], map[3], map[2]}, kTetra), expected);
  EXPECT_EQ(map[0]->GetStereo({map[2], map[3], map[4]}, kTetra), s[0]->GetStereo({s[2], s[3], s[4]}, kTetra));

  // R atoms count as neighbours.
  auto capped = BuildMol({}, {});
  QZCopyMoleculeSubset(*capped, *source, IdxIn({0, 3}), false, true, map.data(), nullptr);
  EXPECT_EQ(capped->NumAtoms(), 5u);
  EXPECT_EQ(map[0]->GetStereo({map[1], map[2], map[3]}, kTetra), 2u);
}

TEST(CopyMoleculeSubsetTest, BondStereoFollowsTheCopiedNeighbours) {
  // F0-C1=C2-Cl3 with H4 on C1 and H5 on C2 (bonds 1-0 listed after 1-4 on C1).
  auto source = BuildMol({9, 6, 6, 17, 1, 1}, {{1, 2, 2}, {1, 4}, {1, 0}, {2, 3}, {2, 5}});
  auto s = Atoms(*source);
  QZBondBase* db = Bonds(*source)[0];
  ASSERT_TRUE(db->SetStereo({s[0], s[3]}, kCisTrans, 3));  // F and Cl cis

  auto all = BuildMol({}, {});
  std::vector<QZAtomBase*> map(6);
  std::vector<QZBondBase*> bmap(5);
  QZCopyMoleculeSubset(*all, *source, IdxIn({0, 1, 2, 3, 4, 5}), false, false, map.data(), bmap.data());
  EXPECT_EQ(bmap[0]->GetStereo({map[0], map[3]}, kCisTrans), 3u);
  EXPECT_EQ(bmap[0]->GetStereo({map[4], map[3]}, kCisTrans), 4u);

  // Without the fluorine, the hydrogen on C1 stands in for it: still the same geometry.
  auto noF = BuildMol({}, {});
  QZCopyMoleculeSubset(*noF, *source, IdxIn({1, 2, 3, 4, 5}), false, false, map.data(), bmap.data());
  EXPECT_EQ(bmap[0]->GetStereo({map[4], map[3]}, kCisTrans), 4u);

  // An end left without another neighbour loses the stereo.
  auto bare = BuildMol({}, {});
  QZCopyMoleculeSubset(*bare, *source, IdxIn({0, 1, 2}), false, false, map.data(), bmap.data());
  EXPECT_FALSE(bmap[0]->HasData(QZSystem::QZTagBondStereo));
}

TEST(CopyMoleculeSubsetTest, IteratorFormCopiesWhatTheIteratorsYield) {
  // Ring of three: copy all atoms but only bond 0-1, with R atoms for the rest.
  auto source = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}, {2, 0}});
  auto other = BuildMol({16}, {});
  std::vector<QZAtomBase*> atoms = Atoms(*source);
  atoms.push_back(Atoms(*other)[0]);  // another molecule's atom is passed over
  std::vector<QZBondBase*> bonds{Bonds(*source)[0]};
  auto destination = BuildMol({}, {});
  std::vector<unsigned> reverse(16, 99);
  QZCopyMoleculeSubset(*destination, *source,
                       new QZSystem::QZPtrArrayIter<QZAtomBase>(atoms.data(), static_cast<unsigned>(atoms.size())),
                       new QZSystem::QZPtrArrayIter<QZBondBase>(bonds.data(), 1), false, true, nullptr, nullptr,
                       reverse.data());
  // Both cut bonds have both ends copied: each end gets an R atom.
  EXPECT_EQ(Elements(*destination), (std::vector<unsigned>{6, 7, 8, 0, 0, 0, 0}));
  EXPECT_EQ(destination->NumBonds(), 5u);
  std::vector<unsigned> mapIdx;
  for (const QZAtomBase* a : Atoms(*destination)) mapIdx.push_back(a->GetMapIdx());
  EXPECT_EQ(mapIdx, (std::vector<unsigned>{0, 0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(reverse[0], 0u);
  EXPECT_EQ(reverse[2], 2u);

  // Null iterators copy the header only.
  QZCopyMoleculeSubset(*destination, *source, nullptr, nullptr, false, false, nullptr, nullptr, nullptr);
  EXPECT_EQ(destination->NumAtoms(), 0u);
}

TEST(CopyMoleculeSubsetTest, GroupsKeepTheCopiedMembersOnly) {
  // C0-N1-O2-F3; a group of N1 and O2, another of O2 alone.
  auto source = BuildMol({6, 7, 8, 9}, {{0, 1}, {1, 2}, {2, 3}});
  auto s = Atoms(*source);
  source->NewGroup(1, std::vector<QZAtomBase*>{s[1], s[2]});
  source->NewGroup(2, std::vector<QZAtomBase*>{s[2]});
  auto destination = BuildMol({}, {});
  std::vector<QZAtomBase*> atomMap(4);
  QZCopyMoleculeSubset(*destination, *source, IdxIn({0, 1}), false, false, atomMap.data(), nullptr);
  auto groups = Groups(*destination);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(Members(*groups[0]), (std::vector<QZAtomBase*>{atomMap[1]}));
  EXPECT_EQ(groups[0]->GetParent(), destination.get());

  // The R atom standing for O2 is a member of nothing.
  QZCopyMoleculeSubset(*destination, *source, IdxIn({0, 1}), false, true, atomMap.data(), nullptr);
  ASSERT_NE(atomMap[2], nullptr);
  EXPECT_EQ(atomMap[2]->GetAtomicNum(), 0u);
  groups = Groups(*destination);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(Members(*groups[0]), (std::vector<QZAtomBase*>{atomMap[1]}));
  EXPECT_EQ(Groups(*source).size(), 2u);
}

TEST(CopyMoleculeSubsetTest, SameMoleculeIsRefused) {
  auto mol = BuildMol({6, 8}, {{0, 1}});
  CaptureStderr();
  EXPECT_FALSE(QZCopyMoleculeSubset(*mol, *mol, AcceptNone(), false, false));
  EXPECT_FALSE(QZCopyMoleculeSubset(*mol, *mol, mol->GetAtoms(), mol->GetBonds(), false, false, nullptr, nullptr,
                                    nullptr));
  EXPECT_EQ(GetCapturedStderr(),
            "Warning: QZCopyMoleculeSubset: source and destination are the same molecule\n"
            "Warning: QZCopyMoleculeSubset: source and destination are the same molecule\n");
  EXPECT_EQ(mol->NumAtoms(), 2u);
}

// ---- Subset kept in place ----

// Stereo atoms and bonds, data, coordinates and a header, over four components.
std::unique_ptr<QZGraphMolecule> MixedComponents() {
  // Component 1: C0 with F1 Cl2 Br3 P5; P5 also bonded to I4 O7 O8 O9 O10.
  // Component 2: Na6. Component 3: F11-C12=C13-Cl14 (cis). Component 4: Cl15.
  auto mol = BuildMol({6, 9, 17, 35, 53, 15, 11, 8, 8, 8, 8, 9, 6, 6, 17, 17},
                      {{0, 1}, {0, 2}, {0, 3}, {0, 5}, {5, 4}, {5, 7}, {5, 8}, {5, 9}, {5, 10}, {11, 12},
                       {12, 13, 2}, {13, 14}});
  auto a = Atoms(*mol);
  EXPECT_TRUE(a[0]->SetStereo({a[1], a[2], a[3]}, kTetra, 2));
  a[5]->SetData<int>(QZSystem::QZTagAtomStereo, 3);  // five neighbours: no reading
  a[2]->SetData<int>("note", 4);
  a[0]->SetData<int>("note", 5);  // after the stereo item
  EXPECT_TRUE(Bonds(*mol)[10]->SetStereo({a[11], a[14]}, kCisTrans, 3));
  a[6]->SetFormalCharge(1);
  a[15]->SetFormalCharge(-1);
  for (unsigned i = 0; i < a.size(); ++i) {
    const float xyz[3] = {float(i), 2.0f * i, 0.5f};
    mol->SetCoords(a[i], xyz);
  }
  mol->SetTitle("mixed");
  mol->SetData<int>("score", 12);
  mol->SetDimension(3);
  mol->SetEnergy(2.5);
  mol->SetPerceived(PerceivedFlag::Rings | PerceivedFlag::Aromaticity, true);
  return mol;
}

// The atoms and bonds of the listed components, in molecule order.
std::pair<std::vector<QZAtomBase*>, std::vector<QZBondBase*>> ComponentsOf(const QZMolBase& mol,
                                                                           std::vector<int> keep) {
  std::vector<int> parts(mol.GetMaxAtomIdx());
  QZDetermineComponents(mol, parts.data());
  const auto listed = [&](const QZAtomBase* a) {
    return std::find(keep.begin(), keep.end(), parts[a->GetIdx()]) != keep.end();
  };
  std::pair<std::vector<QZAtomBase*>, std::vector<QZBondBase*>> out;
  for (QZAtomBase* a : Atoms(mol))
    if (listed(a)) out.first.push_back(a);
  for (QZBondBase* b : Bonds(mol))
    if (listed(b->GetBeginAtom())) out.second.push_back(b);
  return out;
}

// In place, the molecule becomes what the subset copy makes of it: atoms, bonds,
// coordinates, data (item order included), stereo re-expressed or dropped, header.
TEST(KeepMoleculeSubsetTest, InPlaceIsWhatTheCopyMakes) {
  const std::vector<std::vector<int>> cases = {{1, 3}, {1}, {3, 4}, {2}, {}, {1, 2, 3, 4}};
  for (const std::vector<int>& keep : cases) {
    const auto source = MixedComponents();
    auto [atoms, bonds] = ComponentsOf(*source, keep);
    QZGraphMolecule expected;
    QZCopyMoleculeSubset(expected, *source,
                         new QZSystem::QZPtrArrayIter<QZAtomBase>(atoms.data(), unsigned(atoms.size())),
                         new QZSystem::QZPtrArrayIter<QZBondBase>(bonds.data(), unsigned(bonds.size())), false,
                         false, nullptr, nullptr, nullptr);
    EXPECT_TRUE(QZKeepMoleculeSubset(*source, std::vector<const QZAtomBase*>(atoms.begin(), atoms.end()),
                                     std::vector<const QZBondBase*>(bonds.begin(), bonds.end())));
    EXPECT_EQ(DescribeMerge(*source, {}, {}), DescribeMerge(expected, {}, {})) << keep.size();
    EXPECT_EQ(Atoms(*source), atoms);  // the same atoms, kept where they were
  }
}

// Where the copy would not keep the molecule's order or would cut a bond, nothing is done.
TEST(KeepMoleculeSubsetTest, RefusesWhatTheCopyWouldReorderOrCut) {
  const auto mol = MixedComponents();
  const std::string before = DescribeMerge(*mol, {}, {});
  auto [atoms, bonds] = ComponentsOf(*mol, {1, 3});
  const auto keep = [&](std::vector<QZAtomBase*> a, std::vector<QZBondBase*> b) {
    return QZKeepMoleculeSubset(*mol, std::vector<const QZAtomBase*>(a.begin(), a.end()),
                                std::vector<const QZBondBase*>(b.begin(), b.end()));
  };
  std::vector<QZAtomBase*> swapped = atoms;
  std::swap(swapped[0], swapped[1]);
  EXPECT_FALSE(keep(swapped, bonds));  // atoms out of order
  std::vector<QZBondBase*> reversed(bonds.rbegin(), bonds.rend());
  EXPECT_FALSE(keep(atoms, reversed));  // bonds out of order
  std::vector<QZAtomBase*> noFluorine(atoms);
  noFluorine.erase(noFluorine.begin() + 1);
  EXPECT_FALSE(keep(noFluorine, bonds));  // F1 left out: bond 0-1 would be cut
  std::vector<QZBondBase*> missing(bonds.begin() + 1, bonds.end());
  EXPECT_FALSE(keep(atoms, missing));  // a bond between kept atoms left out
  EXPECT_EQ(DescribeMerge(*mol, {}, {}), before);

  const auto marked = MixedComponents();
  marked->DeleteAtom(Atoms(*marked)[6]);  // marked, not purged
  auto [markedAtoms, markedBonds] = ComponentsOf(*marked, {1, 3});
  EXPECT_FALSE(QZKeepMoleculeSubset(*marked, std::vector<const QZAtomBase*>(markedAtoms.begin(), markedAtoms.end()),
                                    std::vector<const QZBondBase*>(markedBonds.begin(), markedBonds.end())));

  mol->NewGroup(1, std::vector<QZAtomBase*>{atoms[0]});
  EXPECT_FALSE(keep(atoms, bonds));  // the copy rebuilds groups
  OtherKindMol other;
  other.NewAtom(6u);
  EXPECT_FALSE(QZKeepMoleculeSubset(other, {}, {}));
  EXPECT_EQ(other.NumAtoms(), 1u);
}

// ---- Subset copier ----

// One copier serves several subsets in turn; each copy is what the iterator form makes
// of the same lists, whatever the copies before it left behind.
TEST(SubsetCopierTest, SuccessiveCopiesMatchTheIteratorForm) {
  // Chain C0-N1-O2-S3, a separate F4, and P5 bonded to N1.
  auto source = BuildMol({6, 7, 8, 16, 9, 15}, {{0, 1}, {1, 2, 2}, {2, 3}, {1, 5}});
  source->SetTitle("source");
  const auto a = Atoms(*source);
  const auto b = Bonds(*source);
  for (unsigned i = 0; i < a.size(); ++i) {
    const float xyz[3] = {float(i + 1), 0, 0};
    source->SetCoords(a[i], xyz);
  }
  struct Case {
    std::vector<QZAtomBase*> atoms;
    std::vector<QZBondBase*> bonds;
  };
  const Case cases[] = {
      {{a[0], a[1], a[5]}, {b[0], b[3]}},
      // Bond 0-1 is listed but C0 is not copied this time: it must not come back.
      {{a[1], a[2]}, {b[0], b[1], b[3]}},
      {{a[2], a[1], a[3]}, {b[2], b[1]}},  // atoms in another order
      {{a[4]}, {}},
      {{}, {b[0]}},
      {{a[0], a[1], a[2], a[3], a[4], a[5]}, {b[0], b[1], b[2], b[3]}},
  };
  QZSubsetCopier copier(*source);
  auto copied = BuildMol({}, {});
  auto expected = BuildMol({}, {});
  for (const Case& c : cases) {
    QZCopyMoleculeSubset(
        *expected, *source, new QZSystem::QZPtrArrayIter<QZAtomBase>(c.atoms.data(), unsigned(c.atoms.size())),
        new QZSystem::QZPtrArrayIter<QZBondBase>(c.bonds.data(), unsigned(c.bonds.size())), false, false, nullptr,
        nullptr, nullptr);
    EXPECT_TRUE(copier.Copy(*copied, c.atoms, c.bonds));
    EXPECT_EQ(Describe(*copied), Describe(*expected));
  }
  EXPECT_EQ(Describe(*copied), Describe(*source));
}

TEST(SubsetCopierTest, ForeignNullAndOutOfRangeElementsArePassedOver) {
  auto source = BuildMol({6, 8, 7}, {{0, 1}, {1, 2}});
  auto other = BuildMol({16, 16}, {{0, 1}});
  auto a = Atoms(*source);
  a[2]->SetIdx(1u << 26);  // an index set by hand beyond the source's range
  const std::vector<const QZAtomBase*> atoms{a[0], nullptr, Atoms(*other)[0], a[1], a[2]};
  const std::vector<const QZBondBase*> bonds{Bonds(*other)[0], nullptr, Bonds(*source)[0], Bonds(*source)[1]};
  QZSubsetCopier copier(*source);
  auto destination = BuildMol({}, {});
  EXPECT_TRUE(copier.Copy(*destination, atoms, bonds));
  EXPECT_EQ(Elements(*destination), (std::vector<unsigned>{6, 8}));
  EXPECT_EQ(destination->NumBonds(), 1u);

  CaptureStderr();
  EXPECT_FALSE(copier.Copy(*source, atoms, bonds));
  EXPECT_EQ(GetCapturedStderr(), "Warning: QZCopyMoleculeSubset: source and destination are the same molecule\n");
  EXPECT_EQ(source->NumAtoms(), 3u);
}

// A graph molecule copied from a graph molecule is filled by its store in one pass; it
// receives what a molecule of another kind receives through the molecule interface:
// data, stereo, coordinates, neighbour order and the header, whatever the lists hold.
TEST(SubsetCopierTest, AGraphMoleculeReceivesWhatAnyMoleculeDoes) {
  const auto source = MixedComponents();
  const auto a = Atoms(*source);
  const auto b = Bonds(*source);
  a[5]->ReorderBonds({b[6], b[3]});  // P5 lists two of its bonds out of creation order
  b[5]->SetData<int>("weight", 9);
  source->DeleteBond(b[7]);  // P5-O9 marked, not purged: P5's list skips it
  std::vector<QZBondBase*> live = b;
  live.erase(live.begin() + 7);
  struct Case {
    std::vector<QZAtomBase*> atoms;
    std::vector<QZBondBase*> bonds;
  };
  const Case cases[] = {
      {a, live},
      {{a[11], a[12], a[13], a[14]}, {b[11], b[10], b[9]}},   // bonds in another order
      {{a[13], a[12], a[11], a[14], a[15]}, {b[9], b[10], b[11]}},  // atoms in another order
      {{a[0], a[1], a[2], a[3], a[5], a[7]}, {b[0], b[1], b[2], b[3], b[5], b[4]}},  // cut bonds
      {{a[0], a[1], a[0], a[2]}, {b[0], b[1]}},  // an atom listed twice
      {{a[5], a[7], a[8], a[9]}, {b[8], b[5], b[6]}},  // O9 alone
      {{}, {b[0]}},
  };
  QZSubsetCopier copier(*source);
  QZGraphMolecule graph;
  OtherKindMol other;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::vector<const QZAtomBase*> atoms(c.atoms.begin(), c.atoms.end());
    const std::vector<const QZBondBase*> bonds(c.bonds.begin(), c.bonds.end());
    EXPECT_TRUE(copier.Copy(graph, atoms, bonds));
    EXPECT_TRUE(copier.Copy(other, atoms, bonds));
    EXPECT_EQ(DescribeMerge(graph, {}, {}), DescribeMerge(other, {}, {})) << i;
    EXPECT_EQ(graph.GetTitle(), std::string("mixed"));
  }
}

// Without the header's data a copy takes the source's title, reaction flag and dimension
// but neither its generic data nor its groups; atoms and bonds are copied as ever, data
// on them included.
TEST(SubsetCopierTest, WithoutHeaderDataTheCopyKeepsOnlyTitleFlagAndDimension) {
  auto source = BuildMol({6, 7, 8}, {{0, 1}, {1, 2}});
  source->SetTitle("scratch");
  source->SetRxn(true);
  source->SetDimension(2);
  source->SetData<int>("id", 7);
  const auto a = Atoms(*source);
  a[1]->SetData<int>("note", 4);
  source->NewGroup(2, std::vector<QZAtomBase*>{a[0], a[1]});
  const std::vector<const QZAtomBase*> atoms(a.begin(), a.end());
  const auto b = Bonds(*source);
  const std::vector<const QZBondBase*> bonds(b.begin(), b.end());

  QZSubsetCopier whole(*source);
  QZSubsetCopier bare(*source, QZSubsetHeader::WithoutData);
  auto full = BuildMol({}, {});
  auto copy = BuildMol({}, {});
  copy->SetData<int>("stale", 1);  // what the destination held before goes
  ASSERT_TRUE(whole.Copy(*full, atoms, bonds));
  ASSERT_TRUE(bare.Copy(*copy, atoms, bonds));
  EXPECT_EQ(full->GetData<int>("id"), 7);
  EXPECT_EQ(Groups(*full).size(), 1u);

  EXPECT_EQ(Describe(*copy), Describe(*full));
  EXPECT_STREQ(copy->GetTitle(), "scratch");
  EXPECT_TRUE(copy->IsRxn());
  EXPECT_EQ(copy->GetDimension(), 2u);
  EXPECT_FALSE(copy->HasData("id"));
  EXPECT_FALSE(copy->HasData("stale"));
  EXPECT_TRUE(Groups(*copy).empty());
  EXPECT_EQ(Atoms(*copy)[1]->GetData<int>("note"), 4);
}

// The desalter's use: each component copied out by part number and merged back.
TEST(CopyMoleculeSubsetTest, ComponentsCopiedOutAndMergedBack) {
  // Na+ . acetate (interleaved) . Cl-
  auto input = BuildMol({6, 11, 6, 8, 8, 17}, {{0, 2}, {2, 3, 2}, {2, 4}});
  input->SetTitle("sodium acetate");
  auto in = Atoms(*input);
  in[1]->SetFormalCharge(1);
  in[4]->SetFormalCharge(-1);
  std::vector<int> parts(input->GetMaxAtomIdx());
  const unsigned n = QZDetermineComponents(*input, parts.data());
  ASSERT_EQ(n, 3u);
  QZPartPredT<QZAtomBase> pred(parts.data(), static_cast<unsigned>(parts.size()));
  QZGraphMol result(1);
  std::vector<unsigned> sizes;
  for (int i = 1; i <= static_cast<int>(n); ++i) {
    QZGraphMol part(1);
    pred.SetPart(i);
    QZCopyMoleculeSubset(*part, *input, pred, false, false);
    EXPECT_STREQ(part->GetTitle(), "sodium acetate");
    sizes.push_back(part->NumAtoms());
    if (i != 2) QZAppendMolecule(*result, *part);  // drop the sodium
  }
  EXPECT_EQ(sizes, (std::vector<unsigned>{4, 1, 1}));
  result->SetTitle(input->GetTitle());
  EXPECT_EQ(Elements(*result), (std::vector<unsigned>{6, 6, 8, 8, 17}));
  EXPECT_EQ(result->NumBonds(), 3u);
  EXPECT_STREQ(result->GetTitle(), "sodium acetate");
  EXPECT_EQ(Atoms(*result)[3]->GetFormalCharge(), -1);
  EXPECT_EQ(input->NumAtoms(), 6u);
}

}  // namespace
}  // namespace QZChem
