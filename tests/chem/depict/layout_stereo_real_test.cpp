// Drawings of real molecules with stereo (tests/data/layout_stereo_rdkit.txt, written by
// tests/data/make_layout_stereo_fixture.py): the PubChem example structures of rdkit-data
// and isomeric SMILES from its 3D SD files. Each must be laid out with its stereo drawn
// right, and an SD record written from it (drawn, with wedges, without parities) must read
// back to RDKit's canonical SMILES of the input (all of them do; RDKit's own drawing
// keeps 976 of the 990 compared).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chem/depict/layout_stereo.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_string.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_test_util.h"
#include "chem/smiles/write_smiles_test_util.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

struct Row {
  std::string name;
  std::string smiles;
  std::string rdkit;  // RDKit's canonical isomeric SMILES
  bool peerKept;      // RDKit's own SD drawing gives them back
};

std::vector<Row> Rows() {
  std::vector<Row> out;
  for (const std::vector<std::string>& f : Testing::ReadFixture("layout_stereo_rdkit.txt", 4))
    out.push_back(Row{f[0], f[1], f[2], f[3] == "kept"});
  return out;
}

// The record with every atom parity (columns 40-42 of the V2000 atom lines) blanked, so
// that only the drawing can carry the stereo.
std::string WithoutParities(const std::string& sd) {
  std::vector<std::string> lines = Testing::SplitFields(sd, '\n');
  if (lines.size() < 4) return sd;
  const int atoms = std::stoi(lines[3].substr(0, 3));
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i >= 4 && i < 4 + static_cast<std::size_t>(atoms) && lines[i].size() >= 42) lines[i].replace(39, 3, "  0");
    out += lines[i] + "\n";
  }
  return out;
}

// Our canonical isomeric SMILES of an SD record written (default flavor) from the SMILES
// with a fresh drawing and read back with wedges and double bonds alone.
std::string ThroughSD(const std::string& smiles) {
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  if (!QZReadSmiles(*mol, smiles)) return "(unreadable)";
  std::string sd;
  if (!QZWriteMoleculeToString(sd, QZFormat::SDF, QZGetDefaultOFlavor(QZFormat::SDF), false, *mol))
    return "(not written)";
  std::unique_ptr<QZMCMolBase> back(QZNewMCMol(1));
  if (!QZReadMoleculeFromString(*back, QZFormat::SDF, QZGetDefaultIFlavor(QZFormat::SDF), false,
                                WithoutParities(sd)))
    return "(not read back)";
  if (back->GetDimension() != 2) return "(not drawn)";
  return Testing::Write(*back);
}

class LayoutStereoRealTest : public ::testing::Test {
 protected:
  void SetUp() override { QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error); }
  void TearDown() override { QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Warning); }
};

TEST_F(LayoutStereoRealTest, DrawingsShowTheStereoAndSDKeepsItAsOftenAsThePeer) {
  const std::vector<Row> rows = Rows();
  ASSERT_GT(rows.size(), 900u);
  unsigned compared = 0, drawnRight = 0, kept = 0, peerKept = 0;
  std::string notDrawn, lost;
  for (const Row& row : rows) {
    const std::unique_ptr<QZGraphMolecule> theirs = Testing::ReadQuiet(row.rdkit);
    const std::unique_ptr<QZGraphMolecule> ours = Testing::ReadQuiet(row.smiles);
    ASSERT_TRUE(theirs != nullptr && ours != nullptr) << row.name;
    const std::string expected = Testing::Write(*theirs);
    // Molecules our reading of the input and RDKit's differ on are left to the SMILES tests.
    if (Testing::Write(*ours) != expected) continue;
    ++compared;
    peerKept += row.peerKept ? 1 : 0;
    if (QZLayout2DWithStereoCheck(*ours))
      ++drawnRight;
    else
      notDrawn += "\n  " + row.name + " " + row.smiles;
    const std::string back = ThroughSD(row.smiles);
    if (back == expected)
      ++kept;
    else
      lost += "\n  " + row.name + " " + row.smiles + ": " + back;
  }
  std::printf("compared %u: drawn right %u, kept through SD %u (RDKit's drawing %u)%s%s\n", compared, drawnRight,
              kept, peerKept, notDrawn.c_str(), lost.c_str());
  EXPECT_GT(compared, 900u);
  EXPECT_EQ(drawnRight, compared);
  EXPECT_EQ(kept, compared);
  EXPECT_GE(kept, peerKept);
}

}  // namespace
}  // namespace QZChem
