/*
 * Pins the lookups between PDB names and table indices in both directions. Literal cases fix
 * single entries and the padding rules, round trips show that a name the tables give leads back to
 * its own index, and ATOM records from installed files put the same tables to use on real data.
 * Index 0 stands for an unknown name, and a null pointer or '\0' for an index with nothing to
 * give.
 */
#include "chem/model/pdb_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

#include "chem/model/residue.h"
#include "chem/model/graph_mol.h"

namespace QZChem {
namespace {

using namespace std::string_view_literals;

TEST(PDBNameTests, ResidueIndexLookup) {
  struct Case {
    std::string_view name;
    unsigned index;
  };
  // Three characters decide, and a fourth must be blank here: "ALA 7" gives 1 but "ALAX" gives 0.
  // Case counts, and several names may share an index, as HOH and WAT do at 113. The sv suffix
  // keeps the text after the embedded zero byte, which a plain literal would cut to "A".
  const Case cases[] = {
      {"ALA", 1},  {"ALA ", 1}, {"ALA 7", 1}, {"ALAX", 0}, {"ala", 0},  {"", 0},     {"AL", 0},
      {"HOH", 113}, {"WAT", 113}, {"TIP", 113}, {"SOL", 113}, {"DOD", 113}, {"UNL", 97}, {"PEO", 118},
      {" RU", 129}, {"4TI", 158}, {"  A", 35},  {"ADE", 35},  {" YG", 60},  {"YG ", 60}, {"TRY", 18},
      {"VAL", 20},  {"SUL", 123}, {"A\0LA"sv, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QZGetResidueIndex(c.name), c.index) << '"' << c.name << '"';
  EXPECT_EQ(QZGetResidueIndex(static_cast<const char*>(nullptr)), 0u);
  EXPECT_EQ(QZGetResidueIndex("GLY"), 8u);
}

TEST(PDBNameTests, ResidueNamesCodesAndAminoAcids) {
  EXPECT_STREQ(QZGetResidueName(97), "UNL");
  EXPECT_STREQ(QZGetResidueName(1), "ALA");
  EXPECT_STREQ(QZGetResidueName(128), "CIM");
  // The reverse table covers less than the lookup: "PEO", " RU" and "4TI" give 118, 129 and 158,
  // yet those indices have no name to return.
  for (unsigned none : {0u, 34u, 49u, 118u, 129u, 158u, 1000u}) EXPECT_EQ(QZGetResidueName(none), nullptr) << none;
  // Every produced name reads back to its index.
  for (unsigned i = 0; i <= 200; ++i)
    if (const char* name = QZGetResidueName(i)) {
      EXPECT_EQ(QZGetResidueIndex(name), i) << name;
    }

  EXPECT_TRUE(QZIsAminoAcid(20u));
  EXPECT_TRUE(QZIsAminoAcid(31u));
  for (unsigned no : {0u, 21u, 32u, 33u, 83u}) EXPECT_FALSE(QZIsAminoAcid(no)) << no;
  QZResidue his;
  his.SetName("HIS");
  EXPECT_TRUE(QZIsAminoAcid(his));
  EXPECT_FALSE(QZIsAminoAcid(QZResidue()));

  // Having a letter does not make a residue an amino acid: 33 gives 'Y' and 21 gives 'X', though
  // QZIsAminoAcid rejects both.
  EXPECT_EQ(QZGetAminoAcidOneLetterCode(1), 'A');
  EXPECT_EQ(QZGetAminoAcidOneLetterCode(20), 'V');
  EXPECT_EQ(QZGetAminoAcidOneLetterCode(21), 'X');
  EXPECT_EQ(QZGetAminoAcidOneLetterCode(22), 'B');
  EXPECT_EQ(QZGetAminoAcidOneLetterCode(23), 'Z');
  EXPECT_EQ(QZGetAminoAcidOneLetterCode(27), 'C');
  EXPECT_EQ(QZGetAminoAcidOneLetterCode(33), 'Y');
  EXPECT_EQ(QZGetAminoAcidOneLetterCode(34), '\0');
  EXPECT_EQ(QZGetAminoAcidOneLetterCode(97), '\0');
}

TEST(PDBNameTests, AtomIndexLookup) {
  struct Case {
    std::string_view name;
    unsigned index;
  };
  // Columns matter: " CA " gives 2 while "CA  " gives 0. A hydrogen's number may stand first or
  // last, so "1HG1" and "HG11" both give 114, "2HG1" gives 115 and "1HG2" gives 117.
  const Case cases[] = {
      {" N  ", 1},   {" CA ", 2},   {" C  ", 3},   {" O  ", 4},   {"CA  ", 0},   {"CA", 0},     {" CA", 0},
      {" ca ", 0},   {" C5*", 54},  {" C1*", 62},  {" O2*", 60},  {" C2A", 61},  {" C6*", 0},   {"1HB ", 107},
      {"1HB", 107},  {"3HB1", 109}, {"HG11", 114}, {"1HG1", 114}, {"2HG1", 115}, {"1HG2", 117}, {"3HH3", 150},
      {"1HD1", 124}, {"1HE3", 0},   {"1HG ", 111}, {"1HG", 0},    {"2HH ", 143}, {"1HA", 104},  {"2HA ", 105},
      {"3HA ", 0},   {"1H  ", 46},  {"3H", 0},     {"3H ", 48},   {" H  ", 45},  {" H", 0},     {" H X", 45},
      {" HN ", 45},  {" HN1", 151}, {"1HN ", 151}, {"2HN1", 152}, {"3HN1", 151}, {"DH11", 144}, {"DH33", 150},
      {"DH13", 0},   {" HZ ", 138}, {" HZ1", 139}, {" HZX", 139}, {" HZ2", 140}, {" HZ", 0},    {" H' ", 153},
      {" H'", 153},  {"1H'", 153},  {"XH'", 153},  {"BH'", 0},    {"NHN2", 152}, {"THN1", 0},   {"NA", 157},
      {"NAXX", 157}, {"CL  ", 158}, {"SE  ", 21},  {"SE", 0},     {"HG  ", 0},   {"HF  ", 0},   {" CA X", 2},
      {"", 0},       {" C\0A "sv, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QZGetPDBAtomIndex(c.name), c.index) << '"' << c.name << '"';
  EXPECT_EQ(QZGetPDBAtomIndex(static_cast<const char*>(nullptr)), 0u);
}

TEST(PDBNameTests, AtomNamesAndTheAtomForm) {
  EXPECT_EQ(QZGetPDBAtomName(0), nullptr);
  // 49 and 101 are gaps inside the table, while 159 lies just past its last name.
  EXPECT_EQ(QZGetPDBAtomName(49), nullptr);
  EXPECT_EQ(QZGetPDBAtomName(101), nullptr);
  EXPECT_EQ(QZGetPDBAtomName(159), nullptr);
  EXPECT_STREQ(QZGetPDBAtomName(153), " H' ");
  EXPECT_STREQ(QZGetPDBAtomName(158), "CL  ");
  // Where spellings share an index, as " HN1" and "1HN " do at 151, only the one the table returns
  // is tried.
  for (unsigned i = 1; i <= 158; ++i)
    if (const char* name = QZGetPDBAtomName(i)) {
      EXPECT_EQ(QZGetPDBAtomIndex(name), i) << name;
    }

  QZGraphMolecule mol;
  QZAtomBase* atom = mol.NewAtom(6u);
  EXPECT_EQ(QZGetPDBAtomIndex(*atom), 0u);
  atom->SetName(" CA ");
  EXPECT_EQ(QZGetPDBAtomIndex(*atom), 2u);
  QZResidue gly;
  gly.SetName("GLY");
  QZAtomSetResidue(*atom, gly);
  // The atom form looks up the residue attached to the atom, so it must agree with the plain "GLY"
  // lookup.
  EXPECT_EQ(QZGetResidueIndex(*atom), 8u);
}

}  // namespace
}  // namespace QZChem

namespace QZChem {
namespace {

// Every ATOM record of real protein files (rdkit-data) names a standard atom of a
// standard residue: the tables must know them all, exactly as written.
TEST(PDBNameTests, RealProteinFilesUseOnlyTableNames) {
  const char* const files[] = {
      "/usr/share/RDKit/Contrib/CalcLigRMSD/data/aurka_protein_2c6e.pdb",
      "/usr/share/RDKit/Contrib/CalcLigRMSD/data/6c83.pdb",
      "/usr/share/RDKit/Contrib/CalcLigRMSD/data/5dt0.pdb",
  };
  unsigned records = 0;
  for (const char* path : files) {
    std::ifstream in(path);
    // One absent file ends the whole test as skipped, so the record count at the end is not
    // reached.
    if (!in) GTEST_SKIP() << "rdkit-data is not installed: " << path;
    std::string line;
    while (std::getline(in, line)) {
      // The residue name takes positions 17 to 19, so a line needs at least 20 characters for a
      // full name.
      if (line.rfind("ATOM  ", 0) != 0 || line.size() < 20) continue;
      ++records;
      const std::string atomName = line.substr(12, 4);
      const std::string residueName = line.substr(17, 3);
      const unsigned atom = QZGetPDBAtomIndex(atomName);
      // Stops at the first unknown name, because index 0 has no name to compare on the next line.
      ASSERT_NE(atom, 0u) << path << ": " << line;
      EXPECT_STREQ(QZGetPDBAtomName(atom), atomName.c_str()) << line;
      const unsigned residue = QZGetResidueIndex(residueName);
      ASSERT_NE(residue, 0u) << path << ": " << line;
      if (QZIsAminoAcid(residue)) {
        EXPECT_NE(QZGetAminoAcidOneLetterCode(residue), '\0') << line;
      }
    }
  }
  // Keeps the test from passing when few or no records were actually read.
  EXPECT_GT(records, 10000u);
}

}  // namespace
}  // namespace QZChem
