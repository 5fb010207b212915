// Real conformer sets through the multi-conformer record: the molecules of
// tests/data/nci_conformers.txt.gz (written by tests/data/make_conformer_fixture.py), ten
// RDKit conformers each with MMFF energies and a few titles, in float, double and half
// precision, plain, gzip and zstd.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_handle.h"
#include "conformer_fixture.h"
#include "mc_mol_test_util.h"
#include "qzb_test_util.h"

namespace QZChem {
namespace {

// A flat last conformer on some molecules exercises the dimension record.
QZMol Build(const Testing::FixtureMolecule& m, unsigned kind, bool someFlat) {
  QZMol mol = Testing::BuildFixtureMolecule(m, kind);
  if (someFlat) Testing::ConfList(*mol).back()->SetDimension(2);
  return mol;
}

TEST(MCMolRealDataTest, RDKitConformerSetsRoundTrip) {
  const std::vector<Testing::FixtureMolecule> molecules =
      Testing::ReadConformerFixture(QZ_TEST_DATA_DIR "/nci_conformers.txt.gz");
  ASSERT_GE(molecules.size(), 200u);
  std::unique_ptr<QZBinaryIOHandler> handlers[3] = {std::make_unique<QZBinaryIOHandler>(),
                                                    std::make_unique<QZBinaryIOHandler>(),
                                                    std::make_unique<QZBinaryIOHandler>()};
  QZBinaryIOHandler::SetupChemHandlers(*handlers[0], false, false);
  QZBinaryIOHandler::SetupChemHandlers(*handlers[1], true, false);
  QZBinaryIOHandler::SetupChemHandlers(*handlers[2], true, true);
  std::size_t titled = 0;
  for (std::size_t i = 0; i < molecules.size(); ++i) {
    const Testing::FixtureMolecule& m = molecules[i];
    SCOPED_TRACE(m.name);
    ASSERT_EQ(m.confs.size(), 10u);
    for (const Testing::FixtureConformer& c : m.confs) titled += !c.title.empty();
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
