// Every molecule operation on compressed database molecules: questions answer as an
// empty molecule, changes are refused, each after the warning "%s called on a compressed
// molecule", and nothing reaches freed memory (these tests run under AddressSanitizer).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom_bond_set.h"
#include "chem/model/group.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "db_test_util.h"
#include "mc_mol_test_util.h"
#include "platform/half_float.h"
#include "system/error_capture.h"

namespace QZChem::Testing {
namespace {

// The common tail of the warnings; the text before it varies with the operation called.
constexpr const char* kSuffix = " called on a compressed molecule";

// Compressed without writing: written once, read, compressed again.
template <class Mol>
void CompressWithoutWriting(Mol& mol) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
  // checks still run.
  ASSERT_TRUE(mol.Compress());
  const std::string image = mol.GetImage();
  ASSERT_TRUE(mol.UnCompress());
  ASSERT_TRUE(mol.Compress());
  // Nothing changed between the two Compress calls, so the second must give back the same bytes as
  // the first.
  ASSERT_EQ(mol.GetImage(), image);
}

// Expects every kept warning to be the compressed-molecule warning, and at least one.
void ExpectOnlyCompressedWarnings(const QZSystem::QZErrorCapture& capture) {
  // Without this check an empty capture would pass, as the loop would have nothing to reject. The
  // loop judges only messages that were issued: a call that answers silently, as NumGroups does,
  // is not noticed here.
  EXPECT_FALSE(capture.Messages().empty());
  for (const QZSystem::QZErrorMessage& message : capture.Messages()) {
    const std::string text = message.text;
    // The strict size comparison demands some text in front of the suffix, so a message made of
    // the suffix alone fails.
    EXPECT_TRUE(text.size() > std::string(kSuffix).size() && text.ends_with(kSuffix)) << text;
  }
}

// The questions of QZMolBase, answered as by an empty molecule.
void AskMolecule(const QZMolBase& mol) {
  EXPECT_EQ(mol.NumAtoms(), 0u);
  EXPECT_EQ(mol.NumBonds(), 0u);
  EXPECT_EQ(mol.Count(1), 0u);
  EXPECT_EQ(mol.Count(5), 0u);
  EXPECT_FALSE(mol.HasAtoms());
  EXPECT_EQ(mol.GetEnergy(), 0.0);
  EXPECT_EQ(mol.GetMaxAtomIdx(), 0u);
  EXPECT_EQ(mol.GetMaxBondIdx(), 0u);
  EXPECT_STREQ(mol.GetTitle(), "");
  EXPECT_EQ(mol.GetAtom(QZSystem::QZIsTrue<QZAtomBase>()), nullptr);
  EXPECT_EQ(mol.GetBond(QZSystem::QZIsTrue<QZBondBase>()), nullptr);
  EXPECT_EQ(mol.GetBond(nullptr, nullptr), nullptr);
  // Each buffer has room for one atom, while the molecules tested hold at least six when
  // uncompressed. A whole-molecule GetCoords that wrote real coordinates would need 18 values or
  // more and run past the end, which AddressSanitizer reports. The ones they start with mean that
  // zeros found later were written by a call.
  float f[3] = {1, 1, 1};
  double d[3] = {1, 1, 1};
  long double l[3] = {1, 1, 1};
  QZPlatform::QZHalfFloat h[3];
  mol.GetCoords(f);
  mol.GetCoords(d);
  mol.GetCoords(l);
  mol.GetCoords(h);
  // Zeros for an atom, or nothing at all (without a conformer).
  if (mol.GetCoords(nullptr, f)) {
    EXPECT_EQ(f[0] + f[1] + f[2], 0.0f);
  }
  // For these types only the call itself is exercised; neither the result nor the buffer is
  // checked.
  mol.GetCoords(nullptr, d);
  mol.GetCoords(nullptr, l);
  mol.GetCoords(nullptr, h);
  EXPECT_TRUE(Drain(mol.GetAtoms()).empty());
  EXPECT_TRUE(Drain(mol.GetAtoms(QZSystem::QZIsTrue<QZAtomBase>())).empty());
  EXPECT_TRUE(Drain(mol.GetBonds()).empty());
  EXPECT_TRUE(Drain(mol.GetBonds(QZSystem::QZIsTrue<QZBondBase>())).empty());
  EXPECT_EQ(mol.GetDimension(), 0u);
  EXPECT_FALSE(mol.IsPerceived(~0u));
  EXPECT_FALSE(mol.IsPerceivedChain(PerceivedFlag::Rings));
  // The casts choose between the atom and bond overloads, which a bare nullptr would leave
  // ambiguous.
  EXPECT_FALSE(mol.IsDeleted(static_cast<const QZAtomBase*>(nullptr)));
  EXPECT_FALSE(mol.IsDeleted(static_cast<const QZBondBase*>(nullptr)));
  EXPECT_EQ(mol.NumGroups(), 0u);
  EXPECT_EQ(mol.GetGroup(QZSystem::QZIsTrue<QZGroupBase>()), nullptr);
  EXPECT_TRUE(Drain(mol.GetGroups()).empty());
  EXPECT_TRUE(Drain(mol.GetGroups(QZSystem::QZIsTrue<QZGroupBase>())).empty());
  EXPECT_EQ(Canonical(mol), "");
}

// The changes of QZMolBase, refused; the atom given belongs to another molecule.
void ChangeMolecule(QZMolBase& mol, QZAtomBase* foreignAtom, QZBondBase* foreignBond) {
  // The compressed molecule hands out no atoms or bonds of its own, so the arguments come from a
  // live, uncompressed one. They must outlive this call.
  const float f[3] = {1, 2, 3};
  const double d[3] = {1, 2, 3};
  const long double l[3] = {1, 2, 3};
  const QZPlatform::QZHalfFloat h[3];
  EXPECT_FALSE(mol.SetEnergy(1.0));
  EXPECT_FALSE(mol.SetEnergy(1.0f));
  EXPECT_FALSE(mol.SetTitle(std::string("x")));
  EXPECT_FALSE(mol.SetTitle("x"));
  EXPECT_FALSE(mol.SetCoords(f));
  EXPECT_FALSE(mol.SetCoords(d));
  EXPECT_FALSE(mol.SetCoords(l));
  EXPECT_FALSE(mol.SetCoords(h));
  EXPECT_FALSE(mol.SetCoords(foreignAtom, f));
  EXPECT_FALSE(mol.SetCoords(foreignAtom, d));
  EXPECT_FALSE(mol.SetCoords(foreignAtom, l));
  EXPECT_FALSE(mol.SetCoords(foreignAtom, h));
  // ClearCoords, like ClearPerceived below, has no result to test here. Its refusal shows only in
  // the captured warnings and in the image, which ExpectUnchanged compares afterwards.
  mol.ClearCoords();
  EXPECT_EQ(mol.NewAtom(6u), nullptr);
  EXPECT_EQ(mol.NewAtom(*foreignAtom), nullptr);
  // A null result could also come from unsuitable arguments, such as one foreign atom for both
  // ends. The check that only compressed-molecule warnings were issued rules out a complaint about
  // the arguments.
  EXPECT_EQ(mol.NewBond(foreignAtom, foreignAtom, 1), nullptr);
  EXPECT_FALSE(mol.DeleteAtom(foreignAtom));
  EXPECT_FALSE(mol.DeleteBond(foreignBond));
  EXPECT_FALSE(mol.PurgeDeleted());
  EXPECT_FALSE(mol.OrderAtoms({foreignAtom}));
  EXPECT_FALSE(mol.OrderBonds({foreignBond}));
  EXPECT_FALSE(mol.SetDimension(3));
  EXPECT_FALSE(mol.SetPerceived(PerceivedFlag::Rings, true));
  mol.ClearPerceived();
  // The four NewGroup calls cover its forms in turn: atoms, bonds, both, and a combined set.
  EXPECT_EQ(mol.NewGroup(2, std::vector<QZAtomBase*>{foreignAtom}), nullptr);
  EXPECT_EQ(mol.NewGroup(2, std::vector<QZBondBase*>{foreignBond}), nullptr);
  EXPECT_EQ(mol.NewGroup(2, std::vector<QZAtomBase*>{foreignAtom}, std::vector<QZBondBase*>{foreignBond}), nullptr);
  QZAtomBondSet members;
  members.AddAtom(foreignAtom);
  EXPECT_EQ(mol.NewGroup(2, members), nullptr);
  EXPECT_FALSE(mol.DeleteGroup(nullptr));
}

// After the operations the molecule is still compressed with its image, and decodes to
// what it was.
template <class Mol>
void ExpectUnchanged(Mol& mol, const std::string& image, const std::string& smiles) {
  // The state and image are checked before UnCompress, which ends the compressed state. On return
  // the molecule is uncompressed, and the callers rely on that when they count groups and
  // conformers or compress it again.
  EXPECT_TRUE(mol.IsCompressed());
  EXPECT_EQ(mol.GetImage(), image);
  ASSERT_TRUE(mol.UnCompress());
  EXPECT_EQ(Canonical(mol), smiles);
}

TEST(DBCompressedTests, EveryOperationOnACompressedGraphKind) {
  QZGraphMol foreign = Sample("CCO");
  // These vectors hold plain pointers into foreign, which therefore has to stay alive and
  // unchanged for the whole test.
  const auto atoms = Atoms(*foreign);
  const auto bonds = Bonds(*foreign);
  QZGraphMol source = Sample("C[C@H](N)C(=O)O");
  // The group makes the later counts telling: NumGroups is 0 while compressed and 1 once the
  // molecule is decoded.
  source->NewGroup(2, std::vector<QZAtomBase*>{Atoms(*source)[0]});
  auto mol = AsDBMol(QZNewMolCopy(*source, 2));
  CompressWithoutWriting(*mol);
  const std::string image = mol->GetImage();
  {
    // Each block has its own capture, so the warnings expected here stay apart from the silence
    // required of the next block.
    QZSystem::QZErrorCapture capture;
    AskMolecule(*mol);
    ChangeMolecule(*mol, atoms[0], bonds[0]);
    ExpectOnlyCompressedWarnings(capture);
  }
  // Allowed while compressed, without a warning: type, copies, generic data, the
  // reaction flag (generic data), group questions.
  {
    QZSystem::QZErrorCapture capture;
    EXPECT_EQ(mol->GetTypeId(), QZDBMolecule::TypeId());
    EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMolBase>));
    EXPECT_FALSE(mol->IsRxn());
    std::unique_ptr<QZMolBase> copy(mol->CreateMolCopy());
    std::unique_ptr<QZSystem::QZBase> base(mol->CreateCopy());
    EXPECT_EQ(mol->NumGroups(), 0u);
    // Compressing an already compressed molecule succeeds and does nothing visible: no warning
    // here, and the same image in ExpectUnchanged below.
    EXPECT_TRUE(mol->Compress());
    EXPECT_EQ(capture.Text(), "");
  }
  ExpectUnchanged(*mol, image, Canonical(*source));
  EXPECT_EQ(mol->NumGroups(), 1u);
}

TEST(DBCompressedTests, EveryOperationOnACompressedMultiConformerKind) {
  QZGraphMol foreign = Sample("CCO");
  const auto atoms = Atoms(*foreign);
  const auto bonds = Bonds(*foreign);
  // A multi-conformer copy of foreign; it supplies the live conformer passed to the refused calls,
  // and later the source for the second Assign.
  QZMol other(*foreign, 1);
  QZGraphMol source = Sample("C[C@H](N)C(=O)O");
  source->NewGroup(2, std::vector<QZAtomBase*>{Atoms(*source)[0]});
  auto mol = AsDBMC(QZNewMCMolCopy(*source, 5));
  // Adds a second conformer copied from the active one, so the decoded molecule must report 2
  // where the compressed one answers 0.
  mol->NewConf(mol->GetActive());
  CompressWithoutWriting(*mol);
  const std::string image = mol->GetImage();
  {
    QZSystem::QZErrorCapture capture;
    AskMolecule(*mol);
    ChangeMolecule(*mol, atoms[0], bonds[0]);
    // The multi-conformer questions and changes.
    const float f[3] = {1, 2, 3};
    const double d[3] = {1, 2, 3};
    const long double l[3] = {1, 2, 3};
    const QZPlatform::QZHalfFloat h[3];
    QZConfBase* foreignConf = other->GetActive();
    EXPECT_EQ(mol->GetActive(), nullptr);
    EXPECT_EQ(mol->GetMaxConfIdx(), 0u);
    EXPECT_EQ(mol->NumConfs(), 0u);
    EXPECT_EQ(mol->Count(3), 0u);
    EXPECT_EQ(mol->GetConf(QZSystem::QZIsTrue<QZConfBase>()), nullptr);
    EXPECT_TRUE(Drain(mol->GetConfs()).empty());
    EXPECT_TRUE(Drain(mol->GetConfs(QZSystem::QZIsTrue<QZConfBase>())).empty());
    EXPECT_STREQ(mol->GetMolTitle(), "");
    // Conformers add a third IsDeleted overload, so the null pointer needs its type spelled out
    // again.
    EXPECT_FALSE(mol->IsDeleted(static_cast<const QZConfBase*>(nullptr)));
    EXPECT_FALSE(mol->SetActive(foreignConf));
    EXPECT_FALSE(mol->PushActive(foreignConf));
    EXPECT_EQ(mol->PopActive(), nullptr);
    EXPECT_EQ(mol->NewConf(), nullptr);
    EXPECT_EQ(mol->NewConf(f), nullptr);
    EXPECT_EQ(mol->NewConf(d), nullptr);
    EXPECT_EQ(mol->NewConf(l), nullptr);
    EXPECT_EQ(mol->NewConf(h), nullptr);
    EXPECT_EQ(mol->NewConf(foreignConf), nullptr);
    EXPECT_EQ(mol->NewConf(foreign.Get()), nullptr);
    // An empty transform list, and an empty torsion list in the next call, are enough to select
    // these overloads, since the refusal must come whatever the lists hold.
    EXPECT_EQ(mol->NewConf(foreignConf, QZTransformList()), nullptr);
    EXPECT_EQ(mol->NewConf(foreignConf, std::vector<QZTorsionSpec>()), nullptr);
    EXPECT_FALSE(mol->ReplaceConf(foreignConf, nullptr));
    // DeleteConfs gives no result to check; the two conformers counted after decoding show that it
    // removed nothing.
    mol->DeleteConfs();
    EXPECT_FALSE(mol->DeleteConf(foreignConf));
    EXPECT_FALSE(mol->PurgeDeletedConfs());
    EXPECT_FALSE(mol->OrderConfs({foreignConf}));
    mol->ClearMolData();
    EXPECT_FALSE(mol->ResetConfs());
    ExpectOnlyCompressedWarnings(capture);
  }
  {
    QZSystem::QZErrorCapture capture;
    EXPECT_FALSE(mol->HasAtoms());
    EXPECT_TRUE(mol->IsOfType(QZSystem::QZTypeId<QZMCMolBase>));
    std::unique_ptr<QZMCMolBase> copy(mol->CreateCopy());
    // The copy arrives as a base pointer and static_cast makes no run-time check, so this line
    // relies on CreateCopy keeping the class. A copy of a compressed molecule is itself
    // compressed.
    EXPECT_TRUE(static_cast<QZDBMCMolTmplt&>(*copy).IsCompressed());
    EXPECT_FALSE(mol->IsRxn());
    EXPECT_TRUE(mol->Compress());
    EXPECT_EQ(capture.Text(), "");
  }
  ExpectUnchanged(*mol, image, Canonical(*source));
  // ExpectUnchanged has uncompressed the molecule, so these counts come from the decoded image and
  // show that conformers and group both survived.
  EXPECT_EQ(mol->NumConfs(), 2u);
  EXPECT_EQ(mol->NumGroups(), 1u);

  // Both Assign forms uncompress to an empty molecule first.
  ASSERT_TRUE(mol->Compress());
  // Unlike the changes above, Assign is accepted while compressed: the old content gives way to
  // that of foreign.
  EXPECT_TRUE(mol->Assign(*foreign));
  EXPECT_EQ(Canonical(*mol), Canonical(*foreign));
  ASSERT_TRUE(mol->Compress());
  // The form with two more arguments, both null here. The expected text is that of foreign again
  // because other was copied from it.
  EXPECT_TRUE(mol->Assign(*other, nullptr, nullptr));
  EXPECT_EQ(Canonical(*mol), Canonical(*foreign));
}

}  // namespace
}  // namespace QZChem::Testing
