// CDX documents of the records of three rdkit-data SD files (563 molecules, 400 in 2D): our reader
// gives each molecule back with its hydrogens and wedge stereo, and Open Babel reads the
// same atoms, charges, isotopes and bonds with proportional coordinates
// (tests/data/make_cdx_fixture.py records Open Babel's reading; it runs this test with
// QZ_CDX_DOCUMENTS set to a folder, where the documents are then written).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chem/formats/cdx.h"
#include "chem/formats/mdl_test_util.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/smiles_test_util.h"
#include "platform/file_stream.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;

const std::pair<const char*, const char*> kSources[] = {
    {"nci", "/usr/share/RDKit/Data/NCI/first_200.props.sdf"},
    {"pubchem", "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf"},
    {"bzr", "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf"},
};

struct Record {
  std::string name;
  std::unique_ptr<QZGraphMolecule> mol;
  std::string cdx;
};

const std::vector<Record>& Records() {
  static const std::vector<Record> records = [] {
    std::vector<Record> out;
    QZSystem::QZErrorCapture quiet;
    for (const auto& [name, path] : kSources) {
      auto file = std::make_unique<QZPlatform::qzifstream>();
      if (!file->open(path)) continue;
      Testing::ReadResult read = Testing::ReadAllMDL(*file);
      for (std::size_t i = 0; i < read.mols.size(); ++i) {
        QZPlatform::qzosstream bytes;
        QZWriteCDXFile(bytes, *read.mols[i]);
        out.push_back({std::string(name) + ":" + std::to_string(i + 1), std::move(read.mols[i]), bytes.str()});
      }
    }
    return out;
  }();
  return records;
}

unsigned TotalHydrogens(const QZAtomBase& atom) {
  unsigned n = atom.GetImplicitHCount();
  for (const QZAtomBase* nbr : Testing::Neighbours(atom)) n += nbr->GetAtomicNum() == 1 ? 1 : 0;
  return n;
}

std::vector<unsigned> IndicesOf(const std::vector<QZAtomBase*>& atoms) {
  std::vector<unsigned> out;
  for (const QZAtomBase* a : atoms) out.push_back(a->GetIdx());
  return out;
}

TEST(CDXRealData, OurReaderGivesBackHydrogensAndWedgeStereo) {
  const auto& records = Records();
  ASSERT_EQ(records.size(), 563u);
  if (const char* dir = std::getenv("QZ_CDX_DOCUMENTS")) {
    for (const Record& r : records) {
      std::string file = r.name;
      file[file.find(':')] = '_';
      std::ofstream(std::string(dir) + "/" + file + ".cdx", std::ios::binary) << r.cdx;
    }
  }
  for (const Record& r : records) {
    QZPlatform::qzisstream in;
    in.open(r.cdx);
    QZGraphMolecule back;
    {
      QZSystem::QZErrorCapture quiet;
      ASSERT_TRUE(QZReadCDXDocument(in, back, 0x1)) << r.name;
    }
    const QZMolBase& mol = *r.mol;
    ASSERT_EQ(back.NumAtoms(), mol.NumAtoms()) << r.name;
    ASSERT_EQ(back.NumBonds(), mol.NumBonds()) << r.name;
    const auto atoms = Atoms(mol), again = Atoms(back);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      EXPECT_EQ(again[i]->GetAtomicNum(), atoms[i]->GetAtomicNum()) << r.name << " atom " << i;
      EXPECT_EQ(again[i]->GetFormalCharge(), atoms[i]->GetFormalCharge()) << r.name << " atom " << i;
      EXPECT_EQ(again[i]->GetIsotope(), atoms[i]->GetIsotope()) << r.name << " atom " << i;
      EXPECT_EQ(TotalHydrogens(*again[i]), TotalHydrogens(*atoms[i])) << r.name << " atom " << i;
      EXPECT_EQ(again[i]->GetExplicitValence(), atoms[i]->GetExplicitValence()) << r.name << " atom " << i;
      // Tetrahedral stereo over the same neighbours (by index).
      const auto nbrs = Testing::Neighbours(*atoms[i]);
      std::vector<QZAtomBase*> mapped;
      for (const unsigned idx : IndicesOf(nbrs)) mapped.push_back(again[idx]);
      EXPECT_EQ(again[i]->GetStereo(mapped, StereoKind::Atom), atoms[i]->GetStereo(nbrs, StereoKind::Atom))
          << r.name << " atom " << i;
    }
    const auto bonds = Bonds(mol), bondsAgain = Bonds(back);
    for (std::size_t i = 0; i < bonds.size(); ++i) {
      EXPECT_EQ(bondsAgain[i]->GetBeginIdx(), bonds[i]->GetBeginIdx()) << r.name << " bond " << i;
      EXPECT_EQ(bondsAgain[i]->GetEndIdx(), bonds[i]->GetEndIdx()) << r.name << " bond " << i;
      // Aromatic bonds are written as delocalised: the reader's Kekule form may be another.
      if (!bonds[i]->IsAromatic()) {
        EXPECT_EQ(bondsAgain[i]->GetOrder(), bonds[i]->GetOrder()) << r.name << " bond " << i;
      }
      const int mark = QZGetMDLBondStereoMark(*bonds[i]);
      if (mark == QZMDLBondMark::Hash || mark == QZMDLBondMark::Wedge) {
        EXPECT_EQ(QZGetMDLBondStereoMark(*bondsAgain[i]), mark) << r.name << " bond " << i;
      }
    }
  }
}

// Fixture fields: name, atoms "z/charge/isotope" joined by ",", bonds "a-b-order" joined by
// ",", coordinates "x/y" joined by ",".
TEST(CDXRealData, OpenBabelReadsTheSameAtomsAndBondsWithProportionalCoordinates) {
  const auto lines = Testing::ReadFixture("cdx_openbabel.txt", 4);
  ASSERT_EQ(lines.size(), 563u);
  std::map<std::string, const Record*> byName;
  for (const Record& r : Records()) byName[r.name] = &r;
  double scale = 0.0;
  for (const auto& line : lines) {
    ASSERT_TRUE(byName.count(line[0])) << line[0];
    const QZMolBase& mol = *byName[line[0]]->mol;
    // Open Babel reads the charge byte unsigned (255 for -1); of the delocalised order bits
    // we write for aromatic bonds it reads 0x80 (aromatic single) as 5 and 0x100 (aromatic
    // double) as 1; it lists bonds in its own order.
    std::vector<std::string> atoms, bonds;
    for (const QZAtomBase* a : Atoms(mol))
      atoms.push_back(std::to_string(a->GetAtomicNum()) + "/" +
                      std::to_string(static_cast<std::uint8_t>(a->GetFormalCharge())) + "/" +
                      std::to_string(a->GetIsotope()));
    for (const QZBondBase* b : Bonds(mol))
      bonds.push_back(std::to_string(b->GetBeginIdx()) + "-" + std::to_string(b->GetEndIdx()) + "-" +
                      std::to_string(b->IsAromatic() && b->GetOrder() == 1 ? 5 : b->IsAromatic() ? 1 : b->GetOrder()));
    std::vector<std::string> theirBonds = Testing::SplitFields(line[2], ',');
    std::sort(bonds.begin(), bonds.end());
    std::sort(theirBonds.begin(), theirBonds.end());
    EXPECT_EQ(Testing::SplitFields(line[1], ','), atoms) << line[0];
    EXPECT_EQ(theirBonds, bonds) << line[0];
    if (mol.GetDimension() != 2) continue;  // 3D records: coordinates as stored
    // Every bond has the same length ratio in both readings.
    const std::vector<std::string> xy = Testing::SplitFields(line[3], ',');
    ASSERT_EQ(xy.size(), mol.NumAtoms()) << line[0];
    for (const QZBondBase* b : Bonds(mol)) {
      double p[3], q[3];
      mol.GetCoords(b->GetBeginAtom(), p);
      mol.GetCoords(b->GetEndAtom(), q);
      const double ours = std::hypot(p[0] - q[0], p[1] - q[1]);
      const auto at = [&](unsigned i, int k) {
        const std::string& f = xy[i];
        return std::stod(k == 0 ? f.substr(0, f.find('/')) : f.substr(f.find('/') + 1));
      };
      const double theirs = std::hypot(at(b->GetBeginIdx(), 0) - at(b->GetEndIdx(), 0),
                                       at(b->GetBeginIdx(), 1) - at(b->GetEndIdx(), 1));
      if (ours < 1e-3) continue;
      if (scale == 0.0) scale = theirs / ours;
      EXPECT_NEAR(theirs / ours, scale, 1e-3 * scale) << line[0];
    }
  }
}

}  // namespace
}  // namespace QZChem
