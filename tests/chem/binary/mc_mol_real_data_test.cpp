// Real conformer sets through the multi-conformer record: the molecules of
// tests/data/nci_conformers.txt.gz (written by tests/data/make_conformer_fixture.py), ten
// RDKit conformers each with MMFF energies and a few titles, in float, double and half
// precision, plain, gzip and zstd.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/model/atom.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_handle.h"
#include "mc_mol_test_util.h"
#include "platform/buffer_codec.h"
#include "qzb_test_util.h"

namespace QZChem {
namespace {

struct Conformer {
  double energy = 0.0;
  std::string title;
  std::vector<double> xyz;
};

struct Molecule {
  std::string name;
  unsigned active = 0;
  std::vector<std::pair<unsigned, int>> atoms;
  std::vector<std::array<unsigned, 3>> bonds;
  std::vector<Conformer> confs;
};

std::vector<Molecule> ReadFixture() {
  std::ifstream file(QZ_TEST_DATA_DIR "/nci_conformers.txt.gz", std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(file)), {});
  std::string text;
  EXPECT_TRUE(QZPlatform::QZDecompressBuffer(text, packed.data(), packed.size(), "gz"));
  std::istringstream in(text);
  std::vector<Molecule> molecules;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "M") {
      molecules.emplace_back();
      unsigned atoms, bonds, confs;
      fields >> molecules.back().name >> atoms >> bonds >> confs >> molecules.back().active;
    } else if (key == "A") {
      unsigned z;
      int charge;
      while (fields >> z >> charge) molecules.back().atoms.emplace_back(z, charge);
    } else if (key == "B") {
      for (unsigned b, e, o; fields >> b >> e >> o;) molecules.back().bonds.push_back({b, e, o});
    } else if (key == "C") {
      Conformer conf;
      fields >> conf.energy >> conf.title;
      if (conf.title == "-") conf.title.clear();
      molecules.back().confs.push_back(conf);
    } else if (key == "X") {
      for (double v; fields >> v;) molecules.back().confs.back().xyz.push_back(v);
    }
  }
  return molecules;
}

QZMol Build(const Molecule& m, unsigned kind, bool someFlat) {
  QZMol mol(kind);
  std::vector<QZAtomBase*> atoms;
  for (const auto& [z, charge] : m.atoms) {
    atoms.push_back(mol->NewAtom(z));
    atoms.back()->SetFormalCharge(charge);
  }
  for (const auto& b : m.bonds) mol->NewBond(atoms[b[0]], atoms[b[1]], b[2]);
  mol->SetTitle(m.name);
  mol->DeleteConfs();
  for (const Conformer& c : m.confs) {
    QZConfBase* conf = mol->NewConf(c.xyz.data());
    conf->SetEnergy(c.energy);
    if (!c.title.empty()) conf->SetTitle(c.title);
  }
  const std::vector<const QZConfBase*> confs = Testing::ConfList(*mol);
  if (someFlat) const_cast<QZConfBase*>(confs.back())->SetDimension(2);
  mol->SetActive(const_cast<QZConfBase*>(confs[m.active]));
  return mol;
}

TEST(MCMolRealDataTest, RDKitConformerSetsRoundTrip) {
  const std::vector<Molecule> molecules = ReadFixture();
  ASSERT_GE(molecules.size(), 200u);
  std::unique_ptr<QZBinaryIOHandler> handlers[3] = {std::make_unique<QZBinaryIOHandler>(),
                                                    std::make_unique<QZBinaryIOHandler>(),
                                                    std::make_unique<QZBinaryIOHandler>()};
  QZBinaryIOHandler::SetupChemHandlers(*handlers[0], false, false);
  QZBinaryIOHandler::SetupChemHandlers(*handlers[1], true, false);
  QZBinaryIOHandler::SetupChemHandlers(*handlers[2], true, true);
  std::size_t titled = 0;
  for (std::size_t i = 0; i < molecules.size(); ++i) {
    const Molecule& m = molecules[i];
    SCOPED_TRACE(m.name);
    ASSERT_EQ(m.confs.size(), 10u);
    for (const Conformer& c : m.confs) titled += !c.title.empty();
    for (const unsigned kind : {1u, 2u, 4u}) {
      SCOPED_TRACE(kind);
      const QZMol mol = Build(m, kind, i % 5 == 0);
      for (const auto& handler : handlers) Testing::ExpectRoundTrip(*mol, kind, *handler);
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(titled, 100u);
}

}  // namespace
}  // namespace QZChem
