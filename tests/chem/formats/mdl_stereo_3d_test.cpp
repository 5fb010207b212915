// Stereo of 3D molfile records: taken from the coordinates alike in V2000 and V3000,
// parities only on stereocentres, ring stereo kept.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "chem/formats/mdl_test_util.h"
#include "chem/io/write_molecule.h"
#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"

namespace QZChem {
namespace {

using Testing::AtomAt;
using Testing::ReadFirstMDL;
using Testing::WriteMDLText;
using Testing::WriteSDRecord;
namespace MDL = QZOFlavor::MDL;
using XYZ = std::array<double, 3>;

XYZ Along(const XYZ& from, const XYZ& dir, double length) {
  return {from[0] + dir[0] * length, from[1] + dir[1] * length, from[2] + dir[2] * length};
}

// Atom k of a flat ring of n atoms around the origin in the xy plane.
XYZ RingAtom(int n, int k, double radius) {
  const double t = 2.0 * std::numbers::pi * k / n;
  return {radius * std::cos(t), radius * std::sin(t), 0.0};
}

// The direction from ring atom k away from the ring centre, tilted above (side 1) or
// below (side -1) the ring's plane, or in it (side 0).
XYZ Outward(int n, int k, int side) {
  const double t = 2.0 * std::numbers::pi * k / n;
  const double up = side * 0.8;
  const double out = side == 0 ? 1.0 : 0.6;
  return {out * std::cos(t), out * std::sin(t), up};
}

// Tetrahedral directions about a centre whose first neighbour lies along -d (d in the
// xy plane): the second above the plane, the third and fourth on either side below.
std::array<XYZ, 3> TetrahedralAway(const XYZ& d) {
  const XYZ t{-d[1], d[0], 0.0};
  std::array<XYZ, 3> dirs{};
  for (int i = 0; i < 3; ++i) {
    const double phi = 2.0 * std::numbers::pi * i / 3.0;
    const double up = std::cos(phi) * 0.943, side = std::sin(phi) * 0.943;
    dirs[static_cast<std::size_t>(i)] = {0.333 * d[0] + side * t[0], 0.333 * d[1] + side * t[1], up};
  }
  return dirs;
}

XYZ Mirrored(const XYZ& p) { return {p[0], p[1], -p[2]}; }

// 1,4-Dimethylcyclohexane in the order of C[C@H]1CC[C@@H](C)CC1, the ring flat, the
// first methyl above it and the second above (cis) or below (trans).
std::vector<XYZ> Dimethylcyclohexane(bool cis) {
  const double r = 1.5;
  const XYZ c1 = RingAtom(6, 0, r), c4 = RingAtom(6, 3, r);
  return {Along(c1, Outward(6, 0, 1), 1.5), c1, RingAtom(6, 1, r), RingAtom(6, 2, r), c4,
          Along(c4, Outward(6, 3, cis ? 1 : -1), 1.5), RingAtom(6, 4, r), RingAtom(6, 5, r)};
}

// 1,2,3-Tricyanocyclopropane in the order of N#CC1C(C#N)C1C#N, each nitrile above or
// below the ring as `sides` says.
std::vector<XYZ> Tricyanocyclopropane(const std::array<int, 3>& sides) {
  const double r = 0.87;
  std::vector<XYZ> xyz(9);
  const int ringPos[3] = {2, 3, 6};  // the ring carbons; each nitrile's carbon follows...
  const int nitrileC[3] = {1, 4, 7};
  const int nitrileN[3] = {0, 5, 8};
  for (int k = 0; k < 3; ++k) {
    const XYZ at = RingAtom(3, k, r);
    const XYZ dir = Outward(3, k, sides[static_cast<std::size_t>(k)]);
    xyz[static_cast<std::size_t>(ringPos[k])] = at;
    xyz[static_cast<std::size_t>(nitrileC[k])] = Along(at, dir, 1.45);
    xyz[static_cast<std::size_t>(nitrileN[k])] = Along(at, dir, 2.6);
  }
  return xyz;
}

// A 2-methylpyrrole bound by its nitrogen to a stereocentre, in the order of
// Cc1cccn1[C@@H](C)O: the ring flat, the centre's methyl above the plane, its oxygen
// below (mirrored: the other way round).
std::vector<XYZ> PyrrolylEthanol(bool mirrored) {
  const double r = 1.2;
  std::vector<XYZ> xyz;
  xyz.push_back(Along(RingAtom(5, 0, r), Outward(5, 0, 0), 1.5));
  for (int k = 0; k < 5; ++k) xyz.push_back(RingAtom(5, k, r));
  const XYZ d = Outward(5, 4, 0);
  const XYZ centre = Along(RingAtom(5, 4, r), d, 1.47);
  const std::array<XYZ, 3> dirs = TetrahedralAway(d);
  xyz.push_back(centre);
  xyz.push_back(Along(centre, dirs[0], 1.52));
  xyz.push_back(Along(centre, dirs[1], 1.43));
  if (mirrored)
    for (XYZ& p : xyz) p = Mirrored(p);
  return xyz;
}

// Butan-2-ol in the order of C[C@@H](O)CC, the centre at the origin.
std::vector<XYZ> Butanol(bool mirrored) {
  const std::array<XYZ, 3> dirs = TetrahedralAway({1.0, 0.0, 0.0});
  const XYZ centre{0.0, 0.0, 0.0};
  const XYZ ethyl = Along(centre, dirs[2], 1.52);
  std::vector<XYZ> xyz{Along(centre, {-1.0, 0.0, 0.0}, 1.52), centre, Along(centre, dirs[0], 1.43), ethyl,
                       Along(ethyl, {0.0, 0.0, -1.0}, 1.52)};
  if (mirrored)
    for (XYZ& p : xyz) p = Mirrored(p);
  return xyz;
}

struct Case {
  const char* name;
  const char* smiles;  // the molecule with the stereo its coordinates show
  std::vector<XYZ> xyz;
};

std::vector<Case> Cases() {
  return {
      {"cis-1,4-dimethylcyclohexane", "C[C@H]1CC[C@@H](C)CC1", Dimethylcyclohexane(true)},
      {"trans-1,4-dimethylcyclohexane", "C[C@H]1CC[C@H](C)CC1", Dimethylcyclohexane(false)},
      {"all-cis tricyanocyclopropane", "N#C[C@H]1[C@@H](C#N)[C@H]1C#N", Tricyanocyclopropane({1, 1, 1})},
      {"cis-trans tricyanocyclopropane", "N#C[C@H]1[C@@H](C#N)[C@@H]1C#N", Tricyanocyclopropane({1, 1, -1})},
      {"pyrrolyl centre", "Cc1cccn1[C@H](C)O", PyrrolylEthanol(false)},
      {"pyrrolyl centre mirrored", "Cc1cccn1[C@@H](C)O", PyrrolylEthanol(true)},
      {"butan-2-ol", "C[C@@H](O)CC", Butanol(false)},
      {"butan-2-ol mirrored", "C[C@H](O)CC", Butanol(true)},
  };
}

std::string Canonical(const QZMolBase& mol) {
  std::string out;
  QZWriteCanonicalSmiles(out, mol);
  return out;
}

std::unique_ptr<QZGraphMolecule> FromSmiles(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  return mol;
}

// The case's molecule as a 3D record without hydrogen atoms and with the parities given
// by atom position (none: without parities, as many 3D files come).
std::string PlainRecord(const Case& c, bool v3000, const std::vector<std::pair<unsigned, unsigned>>& parities = {}) {
  auto mol = FromSmiles(c.smiles);
  QZMakeHydrogensImplicit(*mol, false, false, false);
  for (const auto& [position, parity] : parities)
    AtomAt(*mol, position)->SetData<unsigned>(QZGetMDLAtomParityTag(), parity);
  if (!parities.empty()) QZMDLSetChiralFlag(*mol, true);
  EXPECT_EQ(mol->NumAtoms(), c.xyz.size()) << c.name;
  for (unsigned i = 0; i < mol->NumAtoms() && i < c.xyz.size(); ++i) {
    const std::array<float, 3> p{static_cast<float>(c.xyz[i][0]), static_cast<float>(c.xyz[i][1]),
                                 static_cast<float>(c.xyz[i][2])};
    mol->SetCoords(AtomAt(*mol, i), p.data());
  }
  mol->SetDimension(3);
  return WriteMDLText(*mol, MDL::NoDate | MDL::KeepParity | (v3000 ? MDL::ForceV3000 : 0)) + "$$$$\n";
}

// The record read, its stereo taken from the coordinates the way the SMILES format's
// writer does, as canonical SMILES with aromaticity perceived as SMILES reading does.
std::string ReadCanonical(const std::string& text) {
  auto read = ReadFirstMDL(text);
  if (read.mol == nullptr) return "<unread>";
  EXPECT_EQ(read.mol->GetDimension(), 3u);
  QZ3DToStereoForWriting(*read.mol, false, "test");
  QZAssignAromaticFlags(*read.mol);
  return Canonical(*read.mol);
}

TEST(MDLStereo3DTest, StereoFromCoordinatesInV2000AndV3000) {
  const std::vector<Case> cases = Cases();
  for (const Case& c : cases) {
    const std::string expected = Canonical(*FromSmiles(c.smiles));
    EXPECT_EQ(ReadCanonical(PlainRecord(c, false)), expected) << c.name << " V2000";
    EXPECT_EQ(ReadCanonical(PlainRecord(c, true)), expected) << c.name << " V3000";
  }
  // The two dimethylcyclohexanes and the two tricyanocyclopropanes are told apart.
  EXPECT_NE(Canonical(*FromSmiles(cases[0].smiles)), Canonical(*FromSmiles(cases[1].smiles)));
  EXPECT_NE(Canonical(*FromSmiles(cases[2].smiles)), Canonical(*FromSmiles(cases[3].smiles)));
}

// Read as V2000, written by the SD writer (parities assigned from the coordinates) as
// V2000 and as V3000, read back: the same canonical SMILES.
TEST(MDLStereo3DTest, WrittenAndReadBackKeepsTheStereo) {
  const std::vector<Case> cases = Cases();
  for (const Case& c : cases) {
    const std::string expected = Canonical(*FromSmiles(c.smiles));
    for (const bool v3000 : {false, true}) {
      auto read = ReadFirstMDL(PlainRecord(c, false));
      ASSERT_NE(read.mol, nullptr) << c.name;
      const std::string text = WriteSDRecord(*read.mol, 0x117 | MDL::NoDate | (v3000 ? MDL::ForceV3000 : 0));
      EXPECT_EQ(ReadCanonical(text), expected) << c.name << (v3000 ? " V3000\n" : " V2000\n") << text;
    }
  }
}

// A 3D record that carries a parity on an aromatic nitrogen, which is no stereocentre,
// and a wrong one on the true centre: read as V2000 or V3000, the coordinates decide and
// the nitrogen stays without stereo; written again, the nitrogen gets no parity.
TEST(MDLStereo3DTest, ParitiesOfA3DRecordGiveWayToItsCoordinates) {
  const std::vector<Case> cases = Cases();
  const Case& c = cases[4];  // the pyrrolyl centre: nitrogen at 5, centre at 6
  ASSERT_EQ(std::string(c.name), "pyrrolyl centre");
  const std::string expected = Canonical(*FromSmiles(c.smiles));
  const std::string mirror = Canonical(*FromSmiles(cases[5].smiles));
  for (const bool v3000 : {false, true}) {
    for (const unsigned centreParity : {1u, 2u}) {
      const std::string text = PlainRecord(c, v3000, {{5, 2}, {6, centreParity}});
      EXPECT_EQ(ReadCanonical(text), expected) << (v3000 ? "V3000\n" : "V2000\n") << text;
      auto read = ReadFirstMDL(text);
      ASSERT_NE(read.mol, nullptr);
      for (const bool writeV3000 : {false, true}) {
        const std::string again = WriteSDRecord(*read.mol, 0x117 | MDL::NoDate | (writeV3000 ? MDL::ForceV3000 : 0));
        EXPECT_EQ(ReadCanonical(again), expected) << again;
        const bool wroteV3000 = again.find(" V3000") != std::string::npos;
        EXPECT_EQ(wroteV3000, writeV3000) << again;
        const std::string nitrogen = wroteV3000 ? "M  V30 6 N" : " N   0  0";
        const std::size_t at = again.find(nitrogen);
        ASSERT_NE(at, std::string::npos) << again;
        const std::string line = again.substr(at, again.find('\n', at) - at);
        EXPECT_EQ(line.find(wroteV3000 ? "CFG" : " N   0  0  2"), std::string::npos) << again;
      }
    }
  }
  EXPECT_NE(expected, mirror);
}

}  // namespace
}  // namespace QZChem
