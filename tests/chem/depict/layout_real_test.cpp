// Layouts of real molecules (the SMILES of rdkit-data in tests/data/smiles_rdkit.txt):
// what every layout promises, checked on each.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chem/depict/layout_2d.h"
#include "chem/model/stereo_kinds.h"
#include "layout_fixture.h"

namespace QZChem {
namespace {

// The SMILES column of a fixture file (the second, after the name).
void ReadSmiles(const char* file, bool onlyCisTrans, std::vector<std::string>& out) {
  std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, smiles;
    std::getline(fields, name, '\t');
    std::getline(fields, smiles, '\t');
    if (!onlyCisTrans || smiles.find_first_of("/\\") != std::string::npos) out.push_back(smiles);
  }
}

std::vector<std::string> RealSmiles() {
  std::vector<std::string> out;
  ReadSmiles("smiles_rdkit.txt", false, out);
  ReadSmiles("stereo_rdkit.txt", true, out);  // the ones with cis/trans marks
  return out;
}

QZAtomBase* FirstOtherNbr(const QZAtomBase& atom, const QZAtomBase* other) {
  for (std::unique_ptr<QZAtomIter> it(atom.GetAtoms()); it->IsValid(); it->Next())
    if (it->Target() != other) return it->Target();
  return nullptr;
}

TEST(Layout2DRealTests, EveryLayoutKeepsItsPromises) {
  const std::vector<std::string> smiles = RealSmiles();
  ASSERT_GT(smiles.size(), 7000u);
  unsigned stereoBonds = 0;
  for (const std::string& s : smiles) {
    QZGraphMolecule mol;
    if (!QZReadSmiles(mol, s)) continue;
    ASSERT_TRUE(QZGenerate2DCoords(mol, false)) << s;
    ASSERT_EQ(mol.GetDimension(), 2u) << s;
    const auto atoms = Testing::Atoms(mol);
    std::vector<Testing::Point> p(mol.GetMaxAtomIdx());
    for (QZAtomBase* atom : atoms) {
      double xyz[3];
      mol.GetCoords(atom, xyz);
      ASSERT_TRUE(std::isfinite(xyz[0]) && std::isfinite(xyz[1])) << s;
      ASSERT_EQ(xyz[2], 0.0) << s;
      p[atom->GetIdx()] = {xyz[0], xyz[1], 0.0};
    }
    for (const QZBondBase* bond : Testing::Bonds(mol)) {
      const QZAtomBase* b = bond->GetBeginAtom();
      const QZAtomBase* e = bond->GetEndAtom();
      if (!bond->IsInRing()) {
        const double d = Testing::Distance(p[b->GetIdx()], p[e->GetIdx()]);
        const bool drawn = std::fabs(d - 0.75) < 1e-4 || std::fabs(d - 1.0) < 1e-4 || std::fabs(d - 1.2) < 1e-4 ||
                           std::fabs(d - 1.75) < 1e-4;
        EXPECT_TRUE(drawn) << s << " bond " << bond->GetIdx() << " length " << d;
      }
      if (bond->IsInRing() || !bond->HasStereoSpecified(StereoKind::Bond)) continue;
      QZAtomBase* x = FirstOtherNbr(*b, e);
      QZAtomBase* y = FirstOtherNbr(*e, b);
      if (x == nullptr || y == nullptr) continue;
      const unsigned stored = bond->GetStereo({x, y}, StereoKind::Bond);
      if (stored == StereoValue::None) continue;
      ++stereoBonds;
      const int sx = Testing::Side(p[b->GetIdx()], p[e->GetIdx()], p[x->GetIdx()]);
      const int sy = Testing::Side(p[b->GetIdx()], p[e->GetIdx()], p[y->GetIdx()]);
      EXPECT_EQ(sx * sy, stored == StereoValue::Cis ? 1 : -1) << s << " bond " << bond->GetIdx();
    }
  }
  EXPECT_GT(stereoBonds, 100u);
}

}  // namespace
}  // namespace QZChem
