/*
 * Checks the mappings between numeric codes and names, the ordering of residues, and the stereo
 * values derived for bonds and atoms. Small molecules are read from SMILES and queried either as
 * read or after QZJSON3DToStereo has worked on their coordinates. For the second way the atoms
 * must be placed and the dimension set before the conversion is called, and the values are read
 * last. The lookup helpers return pointers into the molecule, so it must stay alive while they are
 * used.
 */
#include "chem/json/json_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

TEST(JSONNamesTest, NameTables) {
  const struct {
    // Captureless lambdas turn every result into text, so names and numbers share one table. The
    // name of role 0 is a null pointer, which is tested first because building a std::string from
    // null is undefined.
    std::string (*lookup)();
    const char* expected;
    // The message tells failure from success, since the return value may not: decodeRxnRole gives
    // 0 silently for none and 0 with a message for product. Unknown stereo names give 65, and case
    // counts: cis fails where Cis gives 3.
    const char* message;
  } cases[] = {
      {[] { return std::to_string(GetBondStereoFromName("CisTrans")); }, "64", ""},
      {[] { return std::to_string(GetBondStereoFromName("Cis")); }, "3", ""},
      {[] { return std::to_string(GetBondStereoFromName("cis")); }, "65",
       "JSON: GetBondStereoFromName: cis is not a valid stereo name"},
      {[] { return std::string(GetBondStereoName(6)); }, "DoubleEither", ""},
      {[] { return std::string(GetBondStereoName(7)); }, "error", "JSON: GetBondStereoName: 7 is not a valid stereo value"},
      {[] { return QZGetAtomStereoName(57); }, "Tetra", ""},
      {[] { return QZGetAtomStereoName(1); }, "error", "JSON: QZGetAtomStereoName: 1 is not a valid stereo name"},
      {[] { return std::to_string(QZGetAtomStereoFromName("Left")); }, "3", ""},
      {[] { return std::to_string(QZGetAtomStereoFromName("Lef")); }, "65",
       "JSON: QZGetAtomStereoFromName: 'Lef' is not a valid stereo name"},
      {[] { return std::to_string(decodeRxnRole("none")); }, "0", ""},
      {[] { return std::to_string(decodeRxnRole("catalyst")); }, "4", ""},
      {[] { return std::to_string(decodeRxnRole("product")); }, "0",
       "JSON: decodeRxnRole: product is not a valid reaction role value"},
      {[] { return std::string(encodeRxnRole(0) == nullptr ? "null" : "name"); }, "null", ""},
      {[] { return std::string(encodeRxnRole(3)); }, "prod", ""},
      {[] { return std::string(encodeRxnRole(5)); }, "error", "JSON: encodeRxnRole: 5 is not a valid value"},
      {[] { return std::to_string(decodeAroModel("Korvane")); }, "2", ""},
      {[] { return std::to_string(decodeAroModel("korvane")); }, "0",
       "JSON: decodeAroModel: korvane is not a valid aromodel value"},
      {[] { return std::string(encodeAromodel(5)); }, "MDL", ""},
      {[] { return std::string(encodeAromodel(6)); }, "error", "JSON: encodeAromodel: 6 is not a valid value"},
  };
  for (const auto& c : cases) {
    QZErrorCapture capture;
    EXPECT_EQ(c.lookup(), c.expected) << c.expected;
    EXPECT_EQ(capture.Text(), c.message);
  }
}

TEST(JSONNamesTest, EveryNameReadsBackToItsCode) {
  QZErrorCapture capture;
  // The loops list only codes that have names, so atom stereo 1 is left out, as is role 0, whose
  // name is null.
  for (unsigned code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 64u}) EXPECT_EQ(GetBondStereoFromName(GetBondStereoName(code)), int(code));
  for (unsigned code : {0u, 2u, 3u, 57u}) EXPECT_EQ(QZGetAtomStereoFromName(QZGetAtomStereoName(code)), int(code));
  for (unsigned code = 0; code <= 5; ++code) EXPECT_EQ(decodeAroModel(encodeAromodel(code)), code);
  for (unsigned code = 1; code <= 4; ++code) EXPECT_EQ(decodeRxnRole(encodeRxnRole(code)), code);
  EXPECT_EQ(capture.Text(), "");
}

QZResidue Residue(int model, const char* chain, int number = 1) {
  QZResidue residue;
  residue.SetModelNumber(model);
  residue.SetChainID(chain);
  residue.SetResidueNumber(number);
  return residue;
}

TEST(JSONNamesTest, ResidueOrder) {
  // A blank chain sorts after the lettered ones, although a space comes before A in character
  // order.
  std::vector<QZResidue> residues = {Residue(1, "B"), Residue(1, " "), Residue(1, "A")};
  std::sort(residues.begin(), residues.end(), QZResidueLess);
  EXPECT_EQ(residues[0].GetChainID(), "A");
  EXPECT_EQ(residues[1].GetChainID(), "B");
  EXPECT_EQ(residues[2].GetChainID(), " ");

  // Model number outranks chain, and chain outranks residue number: A with number 9 comes before
  // AB with number 1.
  EXPECT_TRUE(QZResidueLess(Residue(1, " "), Residue(2, "A")));
  EXPECT_FALSE(QZResidueLess(Residue(2, "A"), Residue(1, " ")));
  EXPECT_TRUE(QZResidueLess(Residue(1, "A", 9), Residue(1, "AB", 1)));

  QZResidue a = Residue(1, "A");
  QZResidue b = a;
  b.SetOccupancy(0.5f);
  // Occupancy takes no part in the order, so a sort treats the two residues as equivalent.
  EXPECT_FALSE(QZResidueLess(a, b));
  EXPECT_FALSE(QZResidueLess(b, a));
}

// The iterator is freed on return, but the bond belongs to the molecule and outlives it. Gives
// null when no bond has order 2.
QZBondBase* FirstDoubleBond(const QZMolBase& mol) {
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next())
    if (it->Target()->GetOrder() == 2) return it->Target();
  return nullptr;
}

TEST(JSONNamesTest, BondStereoValues) {
  const struct {
    const char* smiles;
    // Trans gives 4, cis 3 and an unmarked bond 0. In the last row the hydrogen is trans to the
    // far fluorine, so the fluorine beside it is cis, which gives 3.
    int value;
  } cases[] = {
      {"F/C=C/F", 4},
      {"F/C=C\\F", 3},
      {"FC=CF", 0},
      // The hydrogen is not the reference neighbour: the heavy atom is.
      {"[H]/C(F)=C/F", 3},
  };
  for (const auto& c : cases) {
    QZGraphMolecule mol;
    ASSERT_TRUE(QZReadSmiles(mol, c.smiles)) << c.smiles;
    const QZBondBase* bond = FirstDoubleBond(mol);
    ASSERT_NE(bond, nullptr);
    EXPECT_EQ(QZJSONBondStereoValue(*bond), c.value) << c.smiles;
  }
  QZGraphMolecule mol;
  ASSERT_TRUE(QZReadSmiles(mol, "F/C=C/F"));
  QZBondBase* bond = FirstDoubleBond(mol);
  // An explicit mark on the bond wins over the slashes, which alone give 4 for this trans bond.
  bond->SetData<int>(QZSystem::QZTagBondStereoMark, 6);
  EXPECT_EQ(QZJSONBondStereoValue(*bond), 6);
}

// Takes the largest value over all atoms, which is that of the one stereo centre in the strings
// used here, or 0 when there is none. Reading is checked with EXPECT because gtest's ASSERT macros
// need a function returning void.
int FirstAtomStereo(const char* smiles) {
  QZGraphMolecule mol;
  EXPECT_TRUE(QZReadSmiles(mol, smiles)) << smiles;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  int value = 0;
  for (; it->IsValid(); it->Next()) value = std::max(value, QZJSONAtomStereoValue(*it->Target()));
  return value;
}

TEST(JSONNamesTest, AtomStereoValues) {
  const int one = FirstAtomStereo("F[C@H](Cl)Br");
  const int other = FirstAtomStereo("F[C@@H](Cl)Br");
  // Which handedness gets 2 is left open; the sum of 5 then forces the mirror image to have the
  // other value.
  EXPECT_TRUE(one == 2 || one == 3);
  EXPECT_EQ(one + other, 5);
  EXPECT_EQ(FirstAtomStereo("FC(Cl)Br"), 0);
}

// Gives the atoms, in molecule order, three coordinates each and the dimension.
void Place(QZMolBase& mol, const std::vector<float>& xyz, unsigned dimension) {
  // xyz must hold three floats for every atom, since the index is not checked against its size.
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (std::size_t i = 0; it->IsValid(); it->Next(), i += 3) mol.SetCoords(it->Target(), &xyz[i]);
  mol.SetDimension(dimension);
}

const QZAtomBase* Centre(const QZMolBase& mol) {
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next())
    if (it->Target()->GetAtomicNum() == 6) return it->Target();
  return nullptr;
}

// FC(Cl)(Br)I with the fluorine above the centre and the rest below (z sign flipped: its
// mirror image).
std::vector<float> Tetrahedron(float sign) {
  // The triples follow the SMILES order F, C, Cl, Br, I. Each substituent lies about one unit from
  // the carbon at the origin: 0.943 squared plus 0.333 squared is 1.0.
  return {0, 0, sign, 0, 0, 0, 0.943f, 0, -0.333f * sign, -0.471f, 0.816f, -0.333f * sign,
          -0.471f, -0.816f, -0.333f * sign};
}

TEST(JSONNamesTest, StereoFrom3DCoordinates) {
  // Atom stereo: the two mirror images get the two handednesses.
  int values[2];
  for (const int mirrored : {0, 1}) {
    QZGraphMolecule mol;
    ASSERT_TRUE(QZReadSmiles(mol, "FC(Cl)(Br)I"));
    Place(mol, Tetrahedron(mirrored ? -1.0f : 1.0f), 3);
    QZErrorCapture capture;
    QZJSON3DToStereo(mol);
    EXPECT_EQ(capture.Text(), "");
    values[mirrored] = QZJSONAtomStereoValue(*Centre(mol));
  }
  EXPECT_TRUE(values[0] == StereoValue::Clockwise || values[0] == StereoValue::Anticlockwise) << values[0];
  EXPECT_EQ(values[0] + values[1], StereoValue::Clockwise + StereoValue::Anticlockwise);

  // Bond stereo of 2-butene drawn cis and trans; only a 3D molecule takes it.
  const struct {
    float end;
    unsigned dimension;
    int value;
  } bonds[] = {{1.2f, 3, 3}, {-1.2f, 3, 4}, {1.2f, 2, 0}, {-1.2f, 2, 0}, {-1.2f, 0, 0}};
  for (const auto& c : bonds) {
    QZGraphMolecule mol;
    ASSERT_TRUE(QZReadSmiles(mol, "CC=CC"));
    // The double bond lies on the x axis with the first methyl at y = 1.2. An end of 1.2 puts the
    // last methyl on the same side, so cis; -1.2 puts it opposite, so trans.
    Place(mol, {-0.7f, 1.2f, 0, 0, 0, 0, 1.34f, 0, 0, 2.04f, c.end, 0}, c.dimension);
    QZErrorCapture capture;
    QZJSON3DToStereo(mol);
    EXPECT_EQ(capture.Text(), "") << c.end << " " << c.dimension;
    EXPECT_EQ(QZJSONBondStereoValue(*FirstDoubleBond(mol)), c.value) << c.end << " " << c.dimension;
  }
}

TEST(JSONNamesTest, StereoFrom3DCoordinatesWarnsOfAFlatCentre) {
  QZGraphMolecule mol;
  // The text after the space is the molecule's title, which the warning quotes.
  ASSERT_TRUE(QZReadSmiles(mol, "FC(Cl)(Br)I flat"));
  // All four neighbours lie in the plane z = 0 with the carbon, so no handedness can be derived
  // and the value stays 0.
  Place(mol, {0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, -1, 0}, 3);
  QZErrorCapture capture;
  QZJSON3DToStereo(mol);
  ASSERT_FALSE(capture.Messages().empty());
  EXPECT_EQ(capture.Messages().back().text, "JSON: QZ3DToAtomStereo problem for: 'flat'");
  EXPECT_EQ(QZJSONAtomStereoValue(*Centre(mol)), 0);
}

}  // namespace
}  // namespace QZChem
