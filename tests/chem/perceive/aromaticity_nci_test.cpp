// Kekulé assignment and aromaticity on real molecules (the NCI sample of rdkit-data),
// checked against RDKit's answers stored in tests/data/nci_aromatic.txt (written by
// tests/data/make_aromatic_fixture.py).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/kekule.h"

namespace QZChem {
namespace {

struct FixtureMolecule {
  std::string name;
  struct Atom {
    unsigned z;
    int charge;
    unsigned hydrogens;
  };
  struct Bond {
    unsigned begin, end, order;
    bool aromatic;
  };
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  std::string aromaticAtoms;  // RDKit's flags, '0' and '1'

  // Aromatic bonds as integer type 5, the others by their order: what a reader records.
  std::unique_ptr<QZGraphMolecule> Build() const {
    auto mol = std::make_unique<QZGraphMolecule>();
    std::vector<QZAtomBase*> made;
    for (const Atom& a : atoms) {
      QZAtomBase* atom = mol->NewAtom(a.z);
      atom->SetFormalCharge(a.charge);
      atom->SetImplicitHCount(a.hydrogens);
      made.push_back(atom);
    }
    for (const Bond& b : bonds)
      mol->NewBond(made.at(b.begin), made.at(b.end), 1)->SetIntType(b.aromatic ? 5 : static_cast<int>(b.order));
    return mol;
  }
};

std::vector<FixtureMolecule> ReadFixture() {
  std::vector<FixtureMolecule> out;
  std::ifstream in(QZ_TEST_DATA_DIR "/nci_aromatic.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    FixtureMolecule m;
    unsigned atoms = 0, bonds = 0;
    fields >> m.name >> atoms >> bonds;
    char comma;
    for (unsigned i = 0; i < atoms; ++i) {
      FixtureMolecule::Atom a{};
      fields >> a.z >> comma >> a.charge >> comma >> a.hydrogens;
      m.atoms.push_back(a);
    }
    for (unsigned i = 0; i < bonds; ++i) {
      FixtureMolecule::Bond b{};
      unsigned aromatic = 0;
      fields >> b.begin >> comma >> b.end >> comma >> b.order >> comma >> aromatic;
      b.aromatic = aromatic != 0;
      m.bonds.push_back(b);
    }
    fields >> m.aromaticAtoms;
    if (fields && m.aromaticAtoms.size() == atoms) out.push_back(std::move(m));
  }
  return out;
}

const std::vector<FixtureMolecule>& Fixture() {
  static const std::vector<FixtureMolecule> molecules = ReadFixture();
  return molecules;
}

TEST(NciAromaticityTests, FixtureIsRead) { EXPECT_EQ(Fixture().size(), 2500u); }

// Every aromatic system of a real molecule has a Kekulé structure, and the one found
// gives every atom the valence of RDKit's Kekulé form.
TEST(NciAromaticityTests, KekuleFormsOfRealMolecules) {
  unsigned checked = 0;
  for (const FixtureMolecule& m : Fixture()) {
    auto mol = m.Build();
    ASSERT_TRUE(QZKekulize(*mol)) << m.name;
    std::vector<unsigned> expected(m.atoms.size(), 0);
    for (const FixtureMolecule::Bond& b : m.bonds) {
      expected[b.begin] += b.order;
      expected[b.end] += b.order;
    }
    const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
    for (std::size_t i = 0; i < atoms.size(); ++i) EXPECT_EQ(atoms[i]->GetExplicitValence(), expected[i]) << m.name << " atom " << i;
    ++checked;
  }
  EXPECT_EQ(checked, 2500u);
}

// Models 1 and 2 against RDKit's aromaticity. The models differ from it where they
// give a ring atom other electrons than RDKit does; this sample has no such ring.
TEST(NciAromaticityTests, ModelsOneAndTwoAgreeWithRDKit) {
  for (const unsigned model : {1u, 2u}) {
    for (const FixtureMolecule& m : Fixture()) {
      auto mol = m.Build();
      QZKekulize(*mol);
      QZAssignAromaticFlags(*mol, model);
      std::string atoms;
      for (const QZAtomBase* a : Testing::Atoms(*mol)) atoms += a->IsAromatic() ? '1' : '0';
      EXPECT_EQ(atoms, m.aromaticAtoms) << "model " << model << " molecule " << m.name;
      const std::vector<QZBondBase*> bonds = Testing::Bonds(*mol);
      for (std::size_t i = 0; i < bonds.size(); ++i)
        EXPECT_EQ(bonds[i]->IsAromatic(), m.bonds[i].aromatic) << "model " << model << " molecule " << m.name << " bond " << i;
    }
  }
}

}  // namespace
}  // namespace QZChem
