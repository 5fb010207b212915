// Every operation of the molecule model called on compressed database molecules (graph
// kind 2 and multi-conformer kind 5): none may reach the freed store (the sanitizer
// build watches), those that read answer as an empty molecule would, and those that
// would need the decoded form leave the image alone, so that UnCompress gives back the
// molecule as it was compressed.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_bond_set.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/group.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "mc_mol_test_util.h"
#include "mol_data_compare.h"
#include "mol_test_util.h"
#include "platform/half_float.h"
#include "system/error_capture.h"
#include "system/predicate.h"

namespace QZChem {
namespace {

using Testing::Canonical;
using Testing::GroupSummary;
using Testing::SDPairs;

using Operation = std::function<void(QZMolBase&)>;

// The operation checks its own answer inside run. Whether it left the image alone is checked by
// ExpectOperationsSafe, so operations without an answer need no expectation here.
struct NamedOperation {
  const char* name;
  Operation run;
};

// A foreign molecule whose atoms and bonds the operations are handed: a compressed
// molecule has none of its own to give.
QZGraphMol& Foreign() {
  // Built at the first call and kept until the program ends, so the atom and bond pointers handed
  // to the operations stay valid from one compressed molecule to the next. No operation may change
  // it, since they all share it.
  static QZGraphMol mol = Testing::Smiles("CC(O)N");
  return mol;
}
// Counted along CC(O)N, atoms 0 and 1 are bonded while 0 and 2 are not. That is why GetBond asks
// for the first pair and NewBond tries the second.
QZAtomBase* ForeignAtom(unsigned i) { return Testing::AtomList(*Foreign())[i]; }
QZBondBase* ForeignBond() { return Testing::Drain(Foreign()->GetBonds())[0]; }

template <class Iter>
bool Empty(Iter* iter) {
  // Takes over the iterator, which the caller would otherwise have to delete. It is used at once,
  // so a compressed molecule must answer an iterator with nothing in it and not a null pointer.
  const std::unique_ptr<Iter> owned(iter);
  return !owned->IsValid();
}

// The operations of every single-conformer molecule, in the interface's order.
std::vector<NamedOperation> MoleculeOperations() {
  // The arrays are static because the lambdas are called after this function has returned, and
  // they are not const because the GetCoords operations are given them to fill. There is room for
  // eight atoms, 24 values, while the source has six atoms in its SMILES and needs 18.
  static float xyzF[3 * 8] = {};
  static double xyzD[3 * 8] = {};
  static long double xyzL[3 * 8] = {};
  static QZPlatform::QZHalfFloat xyzH[3 * 8] = {};
  // The predicates are locals, so the lambdas capture them by value. A reference would dangle by
  // the time an operation runs.
  const QZSystem::QZIsTrue<QZAtomBase> anyAtom;
  const QZSystem::QZIsTrue<QZBondBase> anyBond;
  const QZSystem::QZIsTrue<QZGroupBase> anyGroup;
  // Three kinds of answer are expected: zero, false or an exhausted iterator from operations that
  // read, null from those that would create something, and nothing from plain setters. For
  // GetTitle any pointer but null will do. IsPerceived is asked with all bits set, so a single
  // flag left over would be enough to need a look at how it answers.
  return {
      {"NumAtoms", [](QZMolBase& m) { EXPECT_EQ(m.NumAtoms(), 0u); }},
      {"NumBonds", [](QZMolBase& m) { EXPECT_EQ(m.NumBonds(), 0u); }},
      {"Count",
       [](QZMolBase& m) {
         for (unsigned kind = 0; kind < 7; ++kind) EXPECT_EQ(m.Count(kind), 0u) << kind;
       }},
      {"HasAtoms", [](QZMolBase& m) { EXPECT_FALSE(m.HasAtoms()); }},
      {"SetEnergy(double)", [](QZMolBase& m) { m.SetEnergy(2.5); }},
      {"SetEnergy(float)", [](QZMolBase& m) { m.SetEnergy(2.5f); }},
      {"SetTitle(string)", [](QZMolBase& m) { m.SetTitle(std::string("changed")); }},
      {"SetTitle(char*)", [](QZMolBase& m) { m.SetTitle("changed"); }},
      {"SetCoords(long double*)", [](QZMolBase& m) { m.SetCoords(xyzL); }},
      {"SetCoords(double*)", [](QZMolBase& m) { m.SetCoords(xyzD); }},
      {"SetCoords(float*)", [](QZMolBase& m) { m.SetCoords(xyzF); }},
      {"SetCoords(half*)", [](QZMolBase& m) { m.SetCoords(xyzH); }},
      {"SetCoords(atom, long double*)", [](QZMolBase& m) { m.SetCoords(ForeignAtom(0), xyzL); }},
      {"SetCoords(atom, double*)", [](QZMolBase& m) { m.SetCoords(ForeignAtom(0), xyzD); }},
      {"SetCoords(atom, float*)", [](QZMolBase& m) { m.SetCoords(ForeignAtom(0), xyzF); }},
      {"SetCoords(atom, half*)", [](QZMolBase& m) { m.SetCoords(ForeignAtom(0), xyzH); }},
      {"ClearCoords", [](QZMolBase& m) { m.ClearCoords(); }},
      {"GetEnergy", [](QZMolBase& m) { EXPECT_EQ(m.GetEnergy(), 0.0); }},
      {"GetMaxAtomIdx", [](QZMolBase& m) { EXPECT_EQ(m.GetMaxAtomIdx(), 0u); }},
      {"GetMaxBondIdx", [](QZMolBase& m) { EXPECT_EQ(m.GetMaxBondIdx(), 0u); }},
      {"GetTitle", [](QZMolBase& m) { EXPECT_NE(m.GetTitle(), nullptr); }},
      {"GetAtom", [anyAtom](QZMolBase& m) { EXPECT_EQ(m.GetAtom(anyAtom), nullptr); }},
      // Answered from the atoms' own bonds.
      {"GetBond(atom, atom)", [](QZMolBase& m) { m.GetBond(ForeignAtom(0), ForeignAtom(1)); }},
      {"GetBond(pred)", [anyBond](QZMolBase& m) { EXPECT_EQ(m.GetBond(anyBond), nullptr); }},
      {"GetCoords(long double*)", [](QZMolBase& m) { m.GetCoords(xyzL); }},
      {"GetCoords(double*)", [](QZMolBase& m) { m.GetCoords(xyzD); }},
      {"GetCoords(float*)", [](QZMolBase& m) { m.GetCoords(xyzF); }},
      {"GetCoords(half*)", [](QZMolBase& m) { m.GetCoords(xyzH); }},
      {"GetCoords(atom, long double*)", [](QZMolBase& m) { m.GetCoords(ForeignAtom(0), xyzL); }},
      {"GetCoords(atom, double*)", [](QZMolBase& m) { m.GetCoords(ForeignAtom(0), xyzD); }},
      {"GetCoords(atom, float*)", [](QZMolBase& m) { m.GetCoords(ForeignAtom(0), xyzF); }},
      {"GetCoords(atom, half*)", [](QZMolBase& m) { m.GetCoords(ForeignAtom(0), xyzH); }},
      {"NewAtom(atom)", [](QZMolBase& m) { EXPECT_EQ(m.NewAtom(*ForeignAtom(0)), nullptr); }},
      {"NewAtom(number)", [](QZMolBase& m) { EXPECT_EQ(m.NewAtom(6), nullptr); }},
      {"NewBond", [](QZMolBase& m) { EXPECT_EQ(m.NewBond(ForeignAtom(0), ForeignAtom(2), 1), nullptr); }},
      {"DeleteAtom", [](QZMolBase& m) { EXPECT_FALSE(m.DeleteAtom(ForeignAtom(0))); }},
      {"DeleteBond", [](QZMolBase& m) { EXPECT_FALSE(m.DeleteBond(ForeignBond())); }},
      {"IsDeleted(bond)", [](QZMolBase& m) { EXPECT_FALSE(m.IsDeleted(ForeignBond())); }},
      {"IsDeleted(atom)", [](QZMolBase& m) { EXPECT_FALSE(m.IsDeleted(ForeignAtom(0))); }},
      {"PurgeDeleted", [](QZMolBase& m) { m.PurgeDeleted(); }},
      {"OrderAtoms", [](QZMolBase& m) { m.OrderAtoms({}); }},
      {"OrderBonds", [](QZMolBase& m) { m.OrderBonds({}); }},
      {"IsRxn", [](QZMolBase& m) { EXPECT_FALSE(m.IsRxn()); }},
      {"GetAtoms(pred)", [anyAtom](QZMolBase& m) { EXPECT_TRUE(Empty(m.GetAtoms(anyAtom))); }},
      {"GetAtoms", [](QZMolBase& m) { EXPECT_TRUE(Empty(m.GetAtoms())); }},
      {"GetBonds(pred)", [anyBond](QZMolBase& m) { EXPECT_TRUE(Empty(m.GetBonds(anyBond))); }},
      {"GetBonds", [](QZMolBase& m) { EXPECT_TRUE(Empty(m.GetBonds())); }},
      {"SetDimension", [](QZMolBase& m) { m.SetDimension(2); }},
      {"GetDimension", [](QZMolBase& m) { m.GetDimension(); }},
      {"IsPerceived", [](QZMolBase& m) { EXPECT_FALSE(m.IsPerceived(~0u)); }},
      {"SetPerceived", [](QZMolBase& m) { m.SetPerceived(0x100, true); }},
      {"ClearPerceived", [](QZMolBase& m) { m.ClearPerceived(); }},
      {"NumGroups", [](QZMolBase& m) { EXPECT_EQ(m.NumGroups(), 0u); }},
      {"NewGroup(set)",
       [](QZMolBase& m) { EXPECT_EQ(m.NewGroup(QZGroupType::User, QZAtomBondSet(Foreign()->GetAtoms(), nullptr)), nullptr); }},
      {"NewGroup(atoms, bonds)",
       [](QZMolBase& m) { EXPECT_EQ(m.NewGroup(QZGroupType::User, {ForeignAtom(0)}, {ForeignBond()}), nullptr); }},
      {"NewGroup(bonds)",
       [](QZMolBase& m) {
         // The vector type is spelled out to pick the overload for bonds; the next entry does the
         // same for atoms.
         EXPECT_EQ(m.NewGroup(QZGroupType::User, std::vector<QZBondBase*>{ForeignBond()}), nullptr);
       }},
      {"NewGroup(atoms)",
       [](QZMolBase& m) {
         EXPECT_EQ(m.NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{ForeignAtom(0)}), nullptr);
       }},
      {"GetGroup", [anyGroup](QZMolBase& m) { EXPECT_EQ(m.GetGroup(anyGroup), nullptr); }},
      {"GetGroups(pred)", [anyGroup](QZMolBase& m) { EXPECT_TRUE(Empty(m.GetGroups(anyGroup))); }},
      {"GetGroups", [](QZMolBase& m) { EXPECT_TRUE(Empty(m.GetGroups())); }},
      {"CreateMolCopy", [](QZMolBase& m) { delete m.CreateMolCopy(); }},
  };
}

// The operations of multi-conformer molecules that need the decoded form.
std::vector<NamedOperation> ConformerOperations() {
  // Const here, unlike the arrays above, since NewConf only reads its coordinates.
  static const float xyzF[3 * 8] = {};
  static const double xyzD[3 * 8] = {};
  static const long double xyzL[3 * 8] = {};
  static const QZPlatform::QZHalfFloat xyzH[3 * 8] = {};
  // The cast is not checked at run time, so this list may be run only on multi-conformer
  // molecules. The GraphKind2 test leaves it out for that reason.
  const auto mc = [](QZMolBase& m) -> QZMCMolBase& { return static_cast<QZMCMolBase&>(m); };
  const QZSystem::QZIsTrue<QZConfBase> anyConf;
  // The lambdas capture by value, so mc and anyConf live on in them after the return. Each NewConf
  // form must answer null: a conformer made now would have no store to belong to.
  return {
      {"GetActive", [=](QZMolBase& m) { EXPECT_EQ(mc(m).GetActive(), nullptr); }},
      {"PopActive", [=](QZMolBase& m) { EXPECT_EQ(mc(m).PopActive(), nullptr); }},
      {"GetMaxConfIdx", [=](QZMolBase& m) { EXPECT_EQ(mc(m).GetMaxConfIdx(), 0u); }},
      {"NewConf()", [=](QZMolBase& m) { EXPECT_EQ(mc(m).NewConf(), nullptr); }},
      {"NewConf(float*)", [=](QZMolBase& m) { EXPECT_EQ(mc(m).NewConf(xyzF), nullptr); }},
      {"NewConf(double*)", [=](QZMolBase& m) { EXPECT_EQ(mc(m).NewConf(xyzD), nullptr); }},
      {"NewConf(long double*)", [=](QZMolBase& m) { EXPECT_EQ(mc(m).NewConf(xyzL), nullptr); }},
      {"NewConf(half*)", [=](QZMolBase& m) { EXPECT_EQ(mc(m).NewConf(xyzH), nullptr); }},
      {"NewConf(molecule)", [=](QZMolBase& m) { EXPECT_EQ(mc(m).NewConf(Foreign().Get()), nullptr); }},
      {"NumConfs", [=](QZMolBase& m) { EXPECT_EQ(mc(m).NumConfs(), 0u); }},
      {"GetConf", [=](QZMolBase& m) { EXPECT_EQ(mc(m).GetConf(anyConf), nullptr); }},
      {"GetConfs(pred)", [=](QZMolBase& m) { EXPECT_TRUE(Empty(mc(m).GetConfs(anyConf))); }},
      {"GetConfs", [=](QZMolBase& m) { EXPECT_TRUE(Empty(mc(m).GetConfs())); }},
      {"PurgeDeletedConfs", [=](QZMolBase& m) { mc(m).PurgeDeletedConfs(); }},
      {"OrderConfs", [=](QZMolBase& m) { mc(m).OrderConfs({}); }},
      {"GetMolTitle", [=](QZMolBase& m) { EXPECT_NE(mc(m).GetMolTitle(), nullptr); }},
  };
}

// A source with atoms, coordinates, a title, an SD item and a group.
QZGraphMol Source() {
  // Each part of Contents gets something to hold: a structure, a title, one SD item and one group.
  QZGraphMol mol = Testing::Smiles("C[C@H](N)C(=O)O");
  mol->SetTitle("alanine");
  // Widened to std::size_t before the multiplication, so the product is not formed in the narrower
  // index type.
  std::vector<float> xyz(3 * std::size_t{mol->GetMaxAtomIdx()});
  for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = 0.5f * static_cast<float>(i);
  mol->SetCoords(xyz.data());
  QZAddSDData(*mol, "source", "NCI");
  mol->NewGroup(QZGroupType::User, std::vector<QZAtomBase*>{Testing::AtomList(*mol)[1]});
  return mol;
}

// What UnCompress must give back.
struct Contents {
  // Holds only values and no pointers into a molecule, so it can be kept and compared after the
  // molecule it was read from is gone.
  std::string smiles, title;
  Testing::TextPairs sd;
  std::vector<std::vector<unsigned>> groups;
  bool operator==(const Contents&) const = default;
};

// SD items of a multi-conformer molecule built from a graph molecule live on its active
// conformer.
Contents ContentsOf(const QZMolBase& mol) {
  // Items on the molecule come first, then those of the active conformer. The one item of Source
  // is thus found for both kinds, on the molecule itself for kind 2 and on the conformer for kind
  // 5, and the list has one entry either way.
  Testing::TextPairs sd = SDPairs(mol);
  if (mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>))
    if (const QZConfBase* active = static_cast<const QZMCMolBase&>(mol).GetActive())
      for (auto& pair : SDPairs(*active)) sd.push_back(std::move(pair));
  return {Canonical(mol), mol.GetTitle(), std::move(sd), GroupSummary(mol)};
}

// A compressed molecule of the kind holding the source; a first cycle makes the image
// current, so that the last Compress writes nothing (groups leave with the store).
std::unique_ptr<QZMolBase> Compressed(const QZMolBase& source, unsigned kind) {
  // Any kind other than 2 gives a kind 5 molecule.
  std::unique_ptr<QZMolBase> mol(kind == 2 ? QZNewMolCopy(source, 2) : QZNewMCMolCopy(source, 5));
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
  // the molecule.
  EXPECT_TRUE(mol->Compress());
  EXPECT_TRUE(mol->UnCompress());
  EXPECT_TRUE(mol->Compress());
  return mol;
}

// Each operation runs on a compressed molecule of its own, so what one of them does cannot hide or
// cause a failure in the next. Afterwards the molecule is decoded and compared with one that went
// through the same steps without any operation.
void ExpectOperationsSafe(unsigned kind, const std::vector<NamedOperation>& operations) {
  const QZGraphMol source = Source();
  // The reference has been through the same compression cycle as the molecules under test and is
  // not read from the source directly, so only the operation can make a difference.
  const Contents before = [&] {
    std::unique_ptr<QZMolBase> mol = Compressed(*source, kind);
    mol->UnCompress();
    return ContentsOf(*mol);
  }();
  // Guards the comparison below: had the group or the SD item already been lost here, two empty
  // lists would compare equal and prove nothing.
  ASSERT_EQ(before.groups.size(), 1u);
  ASSERT_EQ(before.sd.size(), 1u);
  for (const NamedOperation& operation : operations) {
    SCOPED_TRACE(operation.name);
    std::unique_ptr<QZMolBase> mol = Compressed(*source, kind);
    {
      // Lives only as long as the operation. The block ends before UnCompress, so errors reported
      // there are not captured.
      QZSystem::QZErrorCapture quiet;
      operation.run(*mol);
    }
    // The operation must neither have decoded the molecule nor given it atoms.
    EXPECT_FALSE(mol->HasAtoms());
    ASSERT_TRUE(mol->UnCompress());
    // Holds for the setters too: after SetTitle("changed") on the compressed molecule the title
    // that comes back is still "alanine".
    EXPECT_EQ(ContentsOf(*mol), before);
  }
}

TEST(DBMolCompressedOpsTest, GraphKind2) {
  ExpectOperationsSafe(2, MoleculeOperations());
}

TEST(DBMolCompressedOpsTest, MultiConformerKind5) {
  ExpectOperationsSafe(5, MoleculeOperations());
  // The conformer operations are run in addition to the general ones, as a multi-conformer
  // molecule has both interfaces.
  ExpectOperationsSafe(5, ConformerOperations());
}

// The operations that are defined on a compressed molecule: copies stay compressed with
// the same contents; Clear and both Assign forms give decoded molecules.
TEST(DBMolCompressedOpsTest, CopiesClearAndAssign) {
  const QZGraphMol source = Source();
  for (const unsigned kind : {2u, 5u}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<QZMolBase> mol = Compressed(*source, kind);
    // The copy is decoded while the original stays compressed, so it cannot depend on the
    // original's store.
    const std::unique_ptr<QZMolBase> copy(static_cast<QZMolBase*>(mol->CreateCopy()));
    EXPECT_FALSE(copy->HasAtoms());
    ASSERT_TRUE(copy->UnCompress());
    EXPECT_EQ(Canonical(*copy), Canonical(*source));
    EXPECT_EQ(Testing::GroupSummary(*copy), Testing::GroupSummary(*source));

    // Clear drops the old image with everything else. If it stayed, the UnCompress below would
    // bring the source's atoms back instead of giving zero.
    mol->Clear();
    EXPECT_EQ(mol->NumAtoms(), 0u);
    EXPECT_EQ(mol->NumGroups(), 0u);
    EXPECT_TRUE(mol->Compress());
    ASSERT_TRUE(mol->UnCompress());
    EXPECT_EQ(mol->NumAtoms(), 0u);

    // Assign needs no decoded form of its own: when it answers true the molecule holds
    // the other molecule.
    mol = Compressed(*source, kind);
    QZSystem::QZErrorCapture quiet;
    // Both answers are accepted, but not a state in between. After true the contents are read
    // without UnCompress, so the molecule must already be decoded; after false the image must
    // still give back the source.
    if (mol->Assign(*Foreign())) {
      EXPECT_EQ(Canonical(*mol), Canonical(*Foreign()));
    } else {
      EXPECT_TRUE(mol->UnCompress());
      EXPECT_EQ(Canonical(*mol), Canonical(*source));
    }
  }
}

}  // namespace
}  // namespace QZChem
