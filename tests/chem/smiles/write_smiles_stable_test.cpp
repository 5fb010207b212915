// Canonical SMILES must read back as a molecule that writes the same text again, also
// when the molecule holds stereo that no mark in the text can show.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "chem/model/graph_mol.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles_test_util.h"

namespace QZChem {
namespace {

namespace SMI = QZOFlavor::SMI;

using Testing::ReadQuiet;
using Testing::Write;

constexpr std::uint32_t kWithGroups = SMI::Default | SMI::StereoGroups;
constexpr std::uint32_t kNoIsotopes = SMI::AtomStereo | SMI::Canonical;
constexpr std::uint32_t kHydrogens = SMI::AtomStereo | SMI::Canonical | SMI::Hydrogens;
constexpr std::uint32_t kPlain = SMI::Canonical | SMI::RGroups | SMI::AtomMaps;

// The text written from the molecule and the text written from what that reads back as.
struct RoundTrip {
  std::string first;
  std::string second;
};

RoundTrip WriteTwice(const std::string& smiles, std::uint32_t flavor) {
  RoundTrip out;
  const std::unique_ptr<QZGraphMolecule> mol = ReadQuiet(smiles);
  EXPECT_NE(mol, nullptr) << smiles;
  if (mol == nullptr) return out;
  out.first = Write(*mol, flavor);
  const std::unique_ptr<QZGraphMolecule> back = ReadQuiet(out.first);
  EXPECT_NE(back, nullptr) << out.first;
  if (back != nullptr) out.second = Write(*back, flavor);
  return out;
}

TEST(WriteSmilesStableTest, CanonicalTextReadsBackAsTheSameText) {
  struct Case {
    const char* smiles;
    std::uint32_t flavor;
  };
  const Case cases[] = {
      // Tetrahedral stereo on an atom with two hydrogens: no mark, and no part in the order.
      {"F[C@H2]C[C@H](F)Cl", SMI::Default},
      {"F[C@H2]C[C@H](F)Cl", kWithGroups},
      {"F[C@H2]C[C@H](F)Cl |&1:1,3|", kWithGroups},
      {"C[C@H2]F |a:1|", kWithGroups},
      {"nC[C@H](F)H", SMI::Default},
      {"C=C[C@H2].C=C[C@H2]", SMI::Default},
      {"C(C[C@H2]).C(C[C@H2])", kWithGroups},
      {"C/C=C\\N[C@H3].C/C=C\\N[C@H3]", SMI::Default},
      // Cis/trans stereo on a double bond that ends in a cumulated one gets no marks.
      {"OC(C/C=C/=C)C/C=C/=C", SMI::Default},
      {"[NH+]CC/C=C/=C=Cl.[NH+]CC/C=C/=C=Cl", kWithGroups},
      // ... or an end whose other bond is double and whose hydrogen is implicit.
      {"C=C/C=N/=C", SMI::BondStereo | SMI::Canonical},
      {"OC(C/C=N/=C)C/C=N/=C", SMI::Default},
      // A hydrogen atom with two bonds ranks first: it is not a folded hydrogen.
      {"F[C@@H](Cl)HOH[C@H](F)Cl", SMI::Default},
      {"[C@H](F)H[C@@H](F)C=C[C@H](F)H[C@@H](F)", kWithGroups},
      // Hydrogens told apart only by an isotope the flavor does not write.
      {"[C@H]([2H])ClN[C@H]([2H])Cl", kNoIsotopes},
      {"c1ccccc1[C@H](F)H[2H].c1ccccc1[C@H](F)H[2H]", kNoIsotopes},
      // Hydrogens written as atoms: two plain "[H]" on one centre say nothing.
      {"[N@][C@@H]([H])[C@H]([N@][C@@H]([H]))[N@][C@@H]([H])", kHydrogens},
      {"[C@H2][N@][C@@H]([H])[C@H][C@H2][N@][C@@H]([H])", kHydrogens},
      // Without stereo in the flavor.
      {"OC(C/C=C/=C)C/C=C/=C", kPlain},
  };
  for (const Case& c : cases) {
    const RoundTrip trip = WriteTwice(c.smiles, c.flavor);
    EXPECT_FALSE(trip.first.empty()) << c.smiles;
    EXPECT_EQ(trip.first, trip.second) << c.smiles << " flavor 0x" << std::hex << c.flavor;
  }
}

TEST(WriteSmilesStableTest, MarksStayWhereTheTextCanCarryThem) {
  struct Case {
    const char* smiles;
    std::uint32_t flavor;
    const char* expected;
  };
  const Case cases[] = {
      {"C[C@H]([2H])F", SMI::Default, "[H][C@]([2H])(C)F"},
      {"C[C@H]([2H])F", kNoIsotopes, "CCF"},
      {"C[C@H](F)[H]", kHydrogens, "[H]C([H])(C)F"},
      {"F[C@H2]C[C@H](F)Cl", SMI::Default, "C(CF)[C@H](F)Cl"},
      // A stereo group lists only atoms whose mark is written.
      {"F[C@H2]C[C@H](F)Cl |&1:1,3|", kWithGroups, "C(CF)[C@H](F)Cl |&1:3|"},
      {"C[C@H2]F |a:1|", kWithGroups, "CCF"},
      // ... and not an atom whose mark the molecule's symmetry makes meaningless.
      {"C[C@H](CC)CC.C[C@H](F)CC |&1:1,7|", kWithGroups, "CC[C@H](C)F.CCC(C)CC |&1:2|"},
      {"OC(C/C=C/=C)C/C=C/=C", SMI::Default, "C=C=CCC(CC=C=C)O"},
      {"F/C=C/C", SMI::Default, "C/C=C/F"},
      {"[2H][C@H](F)C[C@@H](F)[2H]", SMI::Default, "[H][C@]([2H])(C[C@]([H])([2H])F)F"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<QZGraphMolecule> mol = ReadQuiet(c.smiles);
    ASSERT_NE(mol, nullptr) << c.smiles;
    EXPECT_EQ(Write(*mol, c.flavor), c.expected) << c.smiles;
  }
}

}  // namespace
}  // namespace QZChem
