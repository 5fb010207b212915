#include "chem/formats/pdb_element.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace QZChem {
namespace {

// An ATOM line with the atom name (columns 13-16) and residue name (18-20); with an element
// field the line runs to column 78 and on through the extra columns 79-80, else it ends at 66.
std::string Line(const char* name, const char* residue, const char* element = nullptr, const char* extra = "") {
  char line[128];
  std::snprintf(line, sizeof line, "ATOM      1 %-4.4s %-3.3s A   1      11.104   6.134  -6.504  1.00  0.00", name,
                residue);
  std::string text = line;
  if (element != nullptr) text += std::string(10, ' ') + element + extra;
  return text;
}

TEST(PDBElementTests, NamesResiduesElementColumnsAndExceptions) {
  struct Case {
    std::string line;
    unsigned atomicNum;
    unsigned isotope;
  };
  const Case cases[] = {
      // Name-guess residues trust the name over the element columns.
      {Line(" CA ", "ALA", "CA"), 6, 0},
      {Line(" CA ", "XYZ", "CA"), 20, 0},
      {Line(" CA ", "ALA", " X"), 6, 0},
      {Line(" C1 ", "XYZ", " X"), 0, 0},
      {Line("CA  ", " CA"), 20, 0},
      // Hydrogen against mercury, deuterium against dysprosium.
      {Line("HG  ", "XYZ"), 80, 0},
      {Line("HG  ", "CYS"), 1, 0},
      {Line(" HD1", "HIS"), 1, 0},
      {Line("1HB ", "ALA"), 1, 0},
      {Line(" D1 ", "XYZ"), 1, 2},
      {Line("D2  ", "GLY"), 1, 2},
      {Line("DY  ", "XYZ"), 66, 0},
      {Line(" H1 ", "XYZ", " D"), 1, 2},
      {Line(" T1 ", "XYZ"), 1, 3},
      // Element columns " C" followed by 'L' are a shifted " CL": the name decides.
      {Line("CL  ", "XYZ", " C", "L"), 17, 0},
      {Line("CL  ", "XYZ", " C"), 6, 0},
      {Line("ND1 ", "HIS"), 7, 0},
      {Line(" UNK", "XYZ"), 0, 0},
      {Line("UNK ", "XYZ"), 0, 0},
      // The exception tables.
      {Line("CL1 ", "D05"), 17, 0},
      {Line("1CL2", "D05"), 17, 0},
      {Line(" FE ", "HEM"), 26, 0},
      {Line(" CL ", " CL"), 17, 0},
      {Line(" CL ", "XYZ"), 6, 0},
      {Line(" 01 ", "UNL"), 8, 0},
      {Line(" NC2", "NAD"), 6, 0},
      {Line("SEN1", "SAD"), 34, 0},
      {Line("PN1 ", "ACO"), 7, 0},
      {Line("DC1 ", "DGD"), 6, 0},
      // Second-letter residues, digits and lower case.
      {Line("AC1'", "AMP"), 6, 0},
      {Line("1C2 ", "XYZ"), 6, 0},
      {Line(" Cl ", "XYZ"), 17, 0},
      {Line("SE  ", "MSE", "SE"), 34, 0},
      // Lone pairs are no phosphorus, whatever the residue and element columns say.
      {Line("LP1 ", "HOH", " X"), 0, 0},
      {Line("LP2 ", "ALA"), 0, 0},
      {Line(" LP1", "UNK", " X"), 0, 0},
      {Line(" LP ", "XYZ"), 0, 0},
      {Line("LP1 ", "AMP"), 0, 0},
      {Line(" P  ", "HOH", " X"), 15, 0},
      {Line("LP1 ", "XYZ", " P"), 15, 0},
  };
  for (const Case& c : cases) {
    const QZPDBElementGuess guess = QZGuessPDBElement(c.line);
    EXPECT_EQ(guess.atomicNum, c.atomicNum) << c.line;
    EXPECT_EQ(guess.isotope, c.isotope) << c.line;
  }
}

TEST(PDBElementTests, ShortAndEmptyLinesNeverFail) {
  EXPECT_EQ(QZGuessPDBElement("").atomicNum, 0u);
  EXPECT_EQ(QZGuessPDBElement("ATOM      1  N").atomicNum, 7u);
  EXPECT_EQ(QZGuessPDBElement("HETATM    1  CA").atomicNum, 6u);
}

TEST(PDBElementTests, ResidueSets) {
  EXPECT_TRUE(QZIsPDBAminoAcidResidueName("TRY"));
  EXPECT_FALSE(QZIsPDBAminoAcidResidueName("HOH"));
  EXPECT_TRUE(QZIsPDBNucleotideResidueName(" +U"));
  EXPECT_TRUE(QZIsPDBSecondLetterResidue(" BC"));
  EXPECT_TRUE(QZIsPDBSecondLetterResidue("ZID"));
  EXPECT_TRUE(QZIsPDBNameGuessResidue(" O "));
  EXPECT_FALSE(QZIsPDBNameGuessResidue("LIG"));
}

}  // namespace
}  // namespace QZChem
