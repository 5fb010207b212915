// MDL stereo on real molecules: the 365 molecules of rdkit-data's egfr.sdf laid out in 2D
// with RDKit's wedges (tests/data/mdl_stereo_rdkit.txt, written by
// tests/data/make_mdl_stereo_fixture.py), against the parities RDKit's stereo implies.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/mdl_stereo.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Atoms;

struct WedgedMolecule {
  struct Atom {
    unsigned z;
    float x, y;
    int charge;
    unsigned hydrogens;
  };
  struct Bond {
    unsigned first, second, order;
    int code;
  };
  std::string name;
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  std::vector<std::pair<unsigned, unsigned>> centres;  // atom, MDL parity

  // The molecule as an MDL reader leaves it before stereo: atoms at their 2D positions,
  // Kekulé bonds, and the file's wedges and hashes as marks.
  std::unique_ptr<QZGraphMolecule> Build() const {
    auto mol = std::make_unique<QZGraphMolecule>();
    mol->SetTitle(name);
    for (const Atom& a : atoms) {
      QZAtomBase* atom = mol->NewAtom(a.z);
      atom->SetFormalCharge(a.charge);
      atom->SetImplicitHCount(a.hydrogens);
      const float xyz[3] = {a.x, a.y, 0.0f};
      mol->SetCoords(atom, xyz);
    }
    const std::vector<QZAtomBase*> list = Atoms(*mol);
    for (const Bond& b : bonds) {
      QZBondBase* bond = mol->NewBond(list.at(b.first), list.at(b.second), b.order);
      if (b.code == 1) QZSetMDLBondStereoMark(*bond, QZMDLBondMark::Wedge);
      if (b.code == 6) QZSetMDLBondStereoMark(*bond, QZMDLBondMark::Hash);
    }
    mol->SetDimension(2);
    return mol;
  }
};

std::vector<WedgedMolecule> ReadFixture() {
  std::ifstream in(QZ_TEST_DATA_DIR "/mdl_stereo_rdkit.txt");
  std::vector<WedgedMolecule> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line.size() > 2 ? line.substr(2) : std::string());
    if (line[0] == 'M') {
      out.emplace_back();
      fields >> out.back().name;
    } else if (line[0] == 'A') {
      WedgedMolecule::Atom a;
      while (fields >> a.z >> a.x >> a.y >> a.charge >> a.hydrogens) out.back().atoms.push_back(a);
    } else if (line[0] == 'B') {
      WedgedMolecule::Bond b;
      while (fields >> b.first >> b.second >> b.order >> b.code) out.back().bonds.push_back(b);
    } else if (line[0] == 'P') {
      unsigned atom, parity;
      while (fields >> atom >> parity) out.back().centres.emplace_back(atom, parity);
    }
  }
  return out;
}

const std::vector<WedgedMolecule>& Fixture() {
  static const std::vector<WedgedMolecule> molecules = ReadFixture();
  return molecules;
}

// Each atom's stereo over its neighbours in bond order (0 without).
std::vector<unsigned> StereoOfAtoms(const QZMolBase& mol) {
  std::vector<unsigned> out;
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
    EXPECT_TRUE(QZMDLAtomStereoFromWedges(*mol, false));
    EXPECT_TRUE(QZMDLAssignAtomParity(*mol));
    EXPECT_EQ(Messages(capture), "") << m.name;
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    for (const auto& [atom, parity] : m.centres) {
      EXPECT_EQ(atoms[atom]->GetData<unsigned>(QZGetMDLAtomParityTag()), parity) << m.name << " atom " << atom;
      ++checked;
    }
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
    for (const unsigned value : expected) centres += value != 0 ? 1 : 0;

    QZSystem::QZErrorCapture capture;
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
      EXPECT_TRUE(bond->GetBeginAtom()->HasStereoSpecified(StereoKind::Atom)) << m.name;
    }
  }
  EXPECT_EQ(centres, 530u);
}

}  // namespace
}  // namespace QZChem
