// MDL stereo on real molecules: the 365 molecules of rdkit-data's egfr.sdf laid out in 2D
// with RDKit's wedges (tests/data/mdl_stereo_rdkit.txt, written by
// tests/data/make_mdl_stereo_fixture.py), against the parities RDKit's stereo implies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/mdl_fixture.h"
#include "chem/perceive/mdl_stereo.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::WedgedMolecule;

const std::vector<WedgedMolecule>& Fixture() {
  // Read once, on the first call, and shared by the tests below. A file that cannot be opened
  // gives an empty list and loops that run zero times, so the tests also compare a running count
  // with 530 and cannot pass on no data.
  static const std::vector<WedgedMolecule> molecules =
      Testing::ReadWedgedMolecules(QZ_TEST_DATA_DIR "/mdl_stereo_rdkit.txt");
  return molecules;
}

// Each atom's stereo over its neighbours in bond order (0 without).
std::vector<unsigned> StereoOfAtoms(const QZMolBase& mol) {
  std::vector<unsigned> out;
  // The value depends on the order of the neighbours passed in, so two results can be compared
  // only while each atom lists its neighbours in the same order both times.
  for (const QZAtomBase* atom : Atoms(mol))
    out.push_back(atom->GetStereo(Testing::Drain(atom->GetAtoms()), StereoKind::Atom));
  return out;
}

bool HasStereocentre(const QZMolBase& mol) {
  for (const QZAtomBase* atom : Atoms(mol))
    if (atom->IsChiral()) return true;
  return false;
}

void ClearAtomStereo(QZMolBase& mol) {
  // Only the atom stereo is reset. The tests then rebuild it from parities or marks; without this
  // step they would compare the old values with themselves.
  for (QZAtomBase* atom : Atoms(mol)) atom->SetStereo({}, StereoKind::Atom, StereoValue::None);
}

std::string Messages(const QZSystem::QZErrorCapture& capture) { return capture.Text(); }

TEST(MDLStereoRDKitTest, FixtureHoldsTheFileAsMeasured) {
  ASSERT_EQ(Fixture().size(), 365u);
  std::size_t centres = 0;
  for (const WedgedMolecule& m : Fixture()) centres += m.centres.size();
  EXPECT_EQ(centres, 530u);
}

TEST(MDLStereoRDKitTest, ParitiesFromRDKitWedgesMatchRDKitStereo) {
  std::size_t checked = 0;
  for (const WedgedMolecule& m : Fixture()) {
    auto mol = m.Build();
    QZSystem::QZErrorCapture capture;
    // The stereo has to be set from the wedges first, because the parities are derived from it.
    EXPECT_TRUE(QZMDLAtomStereoFromWedges(*mol, false));
    EXPECT_TRUE(QZMDLAssignAtomParity(*mol));
    EXPECT_EQ(Messages(capture), "") << m.name;
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    // The fixture's atom numbers count from 0 in the order in which Build adds the atoms.
    for (const auto& [atom, parity] : m.centres) {
      EXPECT_EQ(atoms[atom]->GetData<unsigned>(QZGetMDLAtomParityTag()), parity) << m.name << " atom " << atom;
      ++checked;
    }
    // An atom that is chiral but has no parity listed in the fixture also turns the flag on.
    EXPECT_EQ(mol->GetData<bool>(QZGetMDLChiralFlagTag()), !m.centres.empty() || HasStereocentre(*mol)) << m.name;

    // The parities give the same stereo back.
    const std::vector<unsigned> fromWedges = StereoOfAtoms(*mol);
    ClearAtomStereo(*mol);
    EXPECT_TRUE(QZMDLAtomStereoFromParity(*mol));
    EXPECT_EQ(StereoOfAtoms(*mol), fromWedges) << m.name;
  }
  EXPECT_EQ(checked, 530u);
}

TEST(MDLStereoRDKitTest, OwnWedgesOnTheSameLayoutGiveTheStereoBack) {
  std::size_t centres = 0;
  for (const WedgedMolecule& m : Fixture()) {
    auto mol = m.Build();
    QZMDLAtomStereoFromWedges(*mol, false);
    const std::vector<unsigned> expected = StereoOfAtoms(*mol);
    // Counting the atoms that got stereo, rather than the listed centres, also shows up an atom
    // that gained stereo without being in the fixture.
    for (const unsigned value : expected) centres += value != 0 ? 1 : 0;

    QZSystem::QZErrorCapture capture;
    // Marks are chosen anew from the stereo just read, so the second reading below tests these and
    // not the file's wedges.
    EXPECT_EQ(QZMDLPerceiveBondStereo(*mol), !m.centres.empty()) << m.name;
    ClearAtomStereo(*mol);
    EXPECT_TRUE(QZMDLAtomStereoFromWedges(*mol, false));
    EXPECT_EQ(Messages(capture), "") << m.name;
    EXPECT_EQ(StereoOfAtoms(*mol), expected) << m.name;
    // Marks sit on single bonds and belong to a stereocentre.
    for (const QZBondBase* bond : Testing::Bonds(*mol)) {
      const int mark = QZGetMDLBondStereoMark(*bond);
      if (mark == QZMDLBondMark::None) continue;
      EXPECT_EQ(bond->GetOrder(), 1u) << m.name;
      // A wedge or hash counts for the atom its bond begins at, so that end must be the one with
      // stereo.
      EXPECT_TRUE(bond->GetBeginAtom()->HasStereoSpecified(StereoKind::Atom)) << m.name;
    }
  }
  EXPECT_EQ(centres, 530u);
}

}  // namespace
}  // namespace QZChem
