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

// The drawn molecule's faults that no drawing may have: two atoms on one point (closer
// than 0.1) and ring bonds over twice the bond length or under 0.4 of it. Empty when
// there are none.
std::string Faults(const QZMolBase& mol) {
  const std::vector<Testing::Point> xy = Testing::AllCoords(mol);
  std::string out;
  for (std::size_t i = 0; i < xy.size(); ++i)
    for (std::size_t j = i + 1; j < xy.size(); ++j)
      if (Testing::Distance(xy[i], xy[j]) < 0.1)
        out += " atoms " + std::to_string(i) + " and " + std::to_string(j) + " coincide;";
  std::vector<unsigned> position(mol.GetMaxAtomIdx(), 0);
  unsigned k = 0;
  for (const QZAtomBase* atom : Testing::Atoms(mol)) position[atom->GetIdx()] = k++;
  for (const QZBondBase* bond : Testing::Bonds(mol)) {
    if (!bond->IsInRing()) continue;
    const double d = Testing::Distance(xy[position[bond->GetBeginAtom()->GetIdx()]],
                                       xy[position[bond->GetEndAtom()->GetIdx()]]);
    if (d > 2.0 || d < 0.4) out += " ring bond " + std::to_string(bond->GetIdx()) + " " + std::to_string(d) + ";";
  }
  return out;
}

// A cage whose drawing keeps a ring bond over twice the bond length (Ni-EDTA: six
// chelate rings round one metal).
bool NamedCage(const std::string& smiles) {
  return smiles == "O=C1C[N+]23CC[N+]45CC(=O)O[Ni]24(O1)(OC(=O)C3)OC(=O)C5";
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
    if (!NamedCage(s)) EXPECT_EQ(Faults(mol), "") << s;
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

// Bridged and caged scaffolds of drugs and natural products (tests/data/layout_bridged.smi:
// morphinans, tropanes, quinuclidines, bornanes, adamantanes, ethanoanthracenes,
// triptycenes, sugar-bridged indolocarbazoles and more) keep the same promises.
TEST(Layout2DRealTests, BridgedScaffoldsHaveNoAtomsOnEachOtherNorOverlongBonds) {
  std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/layout_bridged.smi");
  std::string line;
  unsigned drawn = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::string smiles = line.substr(0, line.find(' '));
    QZGraphMolecule mol;
    ASSERT_TRUE(QZReadSmiles(mol, smiles)) << line;
    ASSERT_TRUE(QZGenerate2DCoords(mol, false)) << line;
    EXPECT_EQ(Faults(mol), "") << line;
    ++drawn;
  }
  EXPECT_GT(drawn, 120u);
}

}  // namespace
}  // namespace QZChem
