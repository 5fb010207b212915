// Real molecules (tests/data/smiles_writer_rdkit.txt, written by
// tests/data/make_smiles_writer_fixture.py): the NCI and WEHI sets, the PubChem example
// structures of rdkit-data (many with tetrahedral and cis/trans stereo) and isomeric
// SMILES from 3D SD files. Canonical SMILES must read back to the same molecule and the
// same text, must not depend on the atom and bond order, and must agree with our text
// of RDKit's canonical SMILES of the same molecule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_test_util.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/smiles_test_util.h"
#include "chem/smiles/write_smiles.h"
#include "chem/smiles/write_smiles_test_util.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

namespace SMI = QZOFlavor::SMI;

struct Row {
  std::string name;
  std::string smiles;
  std::string rdkit;       // RDKit's canonical SMILES
  std::string renumbered;  // RDKit's SMILES of its molecule renumbered at random
  bool chargesChanged = false;  // RDKit's sanitisation changed formal charges
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> out;
    for (const std::vector<std::string>& f : Testing::ReadFixture("smiles_writer_rdkit.txt", 5))
      out.push_back(Row{f[0], f[1], f[2], f[3], f[4] == "c"});
    return out;
  }();
  return rows;
}

// Atoms with tetrahedral stereo plus bonds with cis/trans stereo.
unsigned StereoCount(const QZMolBase& mol) {
  unsigned n = 0;
  for (const QZAtomBase* atom : Testing::Atoms(mol)) n += atom->HasStereoSpecified(StereoKind::Atom) ? 1 : 0;
  for (const QZBondBase* bond : Testing::Bonds(mol)) n += bond->HasStereoSpecified(StereoKind::Bond) ? 1 : 0;
  return n;
}

// Enhanced-stereo groups over the molecule's stereo atoms: one absolute group, "or"
// groups and "and" groups of up to two atoms, in turn.
void AddStereoGroups(QZMolBase& mol) {
  std::vector<QZAtomBase*> stereo;
  for (QZAtomBase* atom : Testing::Atoms(mol))
    if (atom->HasStereoSpecified(StereoKind::Atom)) stereo.push_back(atom);
  std::vector<QZAtomBase*> absolute;
  auto group = [&](unsigned type, std::size_t first, std::size_t last) {
    last = std::min(last, stereo.size());
    if (first < last) mol.NewGroup(type, std::vector<QZAtomBase*>(stereo.begin() + first, stereo.begin() + last));
  };
  for (std::size_t i = 0; i < stereo.size(); i += 5) {
    absolute.push_back(stereo[i]);
    group(QZGroupType::MDLOr, i + 1, i + 3);
    group(QZGroupType::MDLAnd, i + 3, i + 5);
  }
  if (!absolute.empty()) mol.NewGroup(QZGroupType::MDLAbsolute, absolute);
}

// Failures are gathered per test and the first few shown, so one fault does not bury
// the report under thousands of lines.
class Failures {
 public:
  explicit Failures(const char* what) : what_(what) {}
  ~Failures() {
    EXPECT_EQ(count_, 0u) << what_ << ": " << count_ << " failures" << shown_;
  }
  void Add(const std::string& text) {
    if (++count_ <= 20) shown_ += "\n  " + text;
  }

 private:
  const char* what_;
  unsigned count_ = 0;
  std::string shown_;
};

class WriteSmilesRealDataTest : public ::testing::Test {
 protected:
  void SetUp() override { QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error); }
  void TearDown() override { QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Warning); }
};

TEST_F(WriteSmilesRealDataTest, CanonicalTextReadsBackToTheSameMoleculeAndText) {
  ASSERT_GT(Rows().size(), 17000u);
  Failures failures("round trip");
  unsigned read = 0, withGroups = 0;
  for (const Row& row : Rows()) {
    std::unique_ptr<QZGraphMolecule> mol = Testing::ReadQuiet(row.smiles);
    if (mol == nullptr) continue;
    ++read;
    for (const std::uint32_t flavor : {std::uint32_t{SMI::Default}, std::uint32_t{SMI::Default | SMI::StereoGroups}}) {
      if (flavor & SMI::StereoGroups) {
        AddStereoGroups(*mol);
        if (mol->NumGroups() == 0) continue;
        ++withGroups;
      }
      std::string text;
      const std::vector<const QZAtomBase*> written = Testing::WrittenOrder(*mol, flavor, text);
      std::unique_ptr<QZGraphMolecule> back = Testing::ReadQuiet(text);
      if (back == nullptr) {
        failures.Add(row.name + " " + row.smiles + ": " + text + " does not read");
        continue;
      }
      const std::string why = Testing::RoundTripDifference(*mol, written, *back);
      if (!why.empty()) failures.Add(row.name + " " + row.smiles + " -> " + text + ": " + why);
      const std::string again = Testing::Write(*back, flavor);
      if (again != text) failures.Add(row.name + " " + row.smiles + ": " + text + " then " + again);
    }
  }
  EXPECT_GT(read, 17000u);
  EXPECT_GT(withGroups, 700u);
}

TEST_F(WriteSmilesRealDataTest, RenumberedMoleculesGiveTheSameText) {
  Failures failures("renumbering");
  std::mt19937 random(15);
  unsigned molecules = 0;
  for (const Row& row : Rows()) {
    std::unique_ptr<QZGraphMolecule> mol = Testing::ReadQuiet(row.smiles);
    if (mol == nullptr) continue;
    const std::string canonical = Testing::Write(*mol);
    const int times = StereoCount(*mol) > 0 ? 5 : 1;
    for (int t = 0; t < times; ++t) {
      ++molecules;
      std::unique_ptr<QZGraphMolecule> shuffled = Testing::Shuffled(*mol, random);
      const std::string direct = Testing::Write(*shuffled);
      // Written in the shuffled order and read back: every neighbour order changes too.
      const std::string inOrder = Testing::Write(*shuffled, SMI::Default & ~SMI::Canonical);
      std::unique_ptr<QZGraphMolecule> back = Testing::ReadQuiet(inOrder);
      const std::string reread = back != nullptr ? Testing::Write(*back) : "(unreadable " + inOrder + ")";
      if (direct != canonical || reread != canonical)
        failures.Add(row.name + " " + row.smiles + ": " + canonical + " / " + direct + " / " + reread);
    }
  }
  EXPECT_GE(molecules, 10000u);
}

TEST_F(WriteSmilesRealDataTest, RdkitSmilesOfTheSameMoleculeGiveTheSameText) {
  Failures failures("RDKit");
  unsigned compared = 0, withoutStereo = 0, rewritten = 0;
  const std::uint32_t plain = SMI::Default & ~(SMI::AtomStereo | SMI::BondStereo);
  for (const Row& row : Rows()) {
    std::unique_ptr<QZGraphMolecule> ours = Testing::ReadQuiet(row.smiles);
    std::unique_ptr<QZGraphMolecule> theirs = Testing::ReadQuiet(row.rdkit);
    std::unique_ptr<QZGraphMolecule> renumbered = Testing::ReadQuiet(row.renumbered);
    if (ours == nullptr || theirs == nullptr || renumbered == nullptr) {
      failures.Add(row.name + ": RDKit's SMILES do not read");
      continue;
    }
    ++compared;
    // Two writings of RDKit's molecule, canonical and in a random order.
    const std::string b = Testing::Write(*theirs);
    const std::string c = Testing::Write(*renumbered);
    if (b != c) failures.Add(row.name + " " + row.rdkit + " / " + row.renumbered + ": " + b + " / " + c);
    // The input against RDKit's molecule: where RDKit rewrote charges only RDKit's two
    // writings compare; where it dropped stereo it does not count, the rest compares.
    if (row.chargesChanged) {
      ++rewritten;
      continue;
    }
    const std::string a = Testing::Write(*ours);
    if (a == b) continue;
    if (StereoCount(*theirs) < StereoCount(*ours)) {
      ++withoutStereo;
      if (Testing::Write(*ours, plain) == Testing::Write(*theirs, plain)) continue;
    }
    failures.Add(row.name + " " + row.smiles + " / " + row.rdkit + ": " + a + " / " + b);
  }
  EXPECT_GT(compared, 17000u);
  std::printf("compared %u: %u with charges RDKit rewrote, %u without the stereo RDKit dropped\n", compared,
              rewritten, withoutStereo);
}

}  // namespace
}  // namespace QZChem
