// CDX, SKC and FASTA through the format table: the entries are registered and the
// dispatch's preparation runs before the CDX writer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/formats/cdx_test_util.h"
#include "chem/io/format.h"
#include "chem/io/format_handlers.h"
#include "chem/io/mol_string.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

// Checks that CDX, SKC and FASTA can be reached through the shared format table and the string
// read and write calls built on it. Molecules mostly start as SMILES, go to bytes or text in one
// format, and are read back into a new molecule for comparison. Since SMILES carries neither
// coordinates nor residue data, these round trips depend on the dispatch preparing the molecule
// before the format's writer sees it. SKC has a reader but no writer, so its input is built from
// bytes.
TEST(FormatTable, CDXSKCAndFASTAAreRegistered) {
  EXPECT_NE(QZGetFormatHandlers(QZFormat::CDX).read, nullptr);
  EXPECT_NE(QZGetFormatHandlers(QZFormat::CDX).write, nullptr);
  EXPECT_NE(QZGetFormatHandlers(QZFormat::SKC).read, nullptr);
  EXPECT_EQ(QZGetFormatHandlers(QZFormat::SKC).write, nullptr);
  EXPECT_NE(QZGetFormatHandlers(QZFormat::FASTA).read, nullptr);
  EXPECT_NE(QZGetFormatHandlers(QZFormat::FASTA).write, nullptr);
}

TEST(FormatTable, CDXWritesAMoleculeWithoutDrawingAndReadsItBack) {
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  ASSERT_TRUE(QZReadSmiles(*mol, "OC(=O)c1ccccc1 benzoic acid"));
  std::string bytes;
  QZSystem::QZErrorCapture quiet;
  ASSERT_TRUE(QZWriteMoleculeToString(bytes, QZFormat::CDX, 0x4001, false, *mol));
  EXPECT_EQ(bytes.substr(0, 8), "VjCD0100");
  std::unique_ptr<QZMCMolBase> back(QZNewMCMol(1));
  ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::CDX, 0x4001, false, bytes));
  // Benzoic acid has 9 heavy atoms: 2 oxygens, the acid carbon and 6 ring carbons. A tree over
  // them needs 8 bonds and the ring closure adds the ninth.
  EXPECT_EQ(back->NumAtoms(), 9u);
  EXPECT_EQ(back->NumBonds(), 9u);
  EXPECT_STREQ(back->GetTitle(), "benzoic acid");
}

// A drawing made for the writer keeps within the format's coordinate range however many
// components the molecule has (one row of waters 2.0 apart left it from about 850 on).
TEST(FormatTable, CDXWritesManyComponentsWithoutDrawing) {
  struct Case {
    const char* first;
    int waters;
  };
  // The inputs come to 1000, 4009 and 2002 atoms, covering small components alone, a larger first
  // component and separate ions.
  for (const Case& c : {Case{"O", 999}, Case{"OC(=O)c1ccccc1", 4000}, Case{"[Na+].[Cl-]", 2000}}) {
    std::string smiles = c.first;
    for (int i = 0; i < c.waters; ++i) smiles += ".O";
    std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
    ASSERT_TRUE(QZReadSmiles(*mol, smiles));
    std::string bytes;
    QZSystem::QZErrorCapture capture;
    EXPECT_TRUE(QZWriteMoleculeToString(bytes, QZFormat::CDX, 0x4001, false, *mol)) << c.waters;
    // Success is not enough here: the write must also report no message.
    EXPECT_EQ(capture.Text(), "") << c.waters;
    std::unique_ptr<QZMCMolBase> back(QZNewMCMol(1));
    ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::CDX, 0x4001, false, bytes)) << c.waters;
    EXPECT_EQ(back->NumAtoms(), mol->NumAtoms()) << c.waters;
  }
}

TEST(FormatTable, FASTAPerceivesResiduesBeforeWriting) {
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  ASSERT_TRUE(QZReadSmiles(*mol, "N[C@@H](C)C(=O)NCC(=O)N[C@@H](CO)C(=O)O tripeptide"));
  std::string text;
  ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::FASTA, 0, false, *mol));
  // The SMILES spells alanine, glycine and serine in chain order, hence AGS. The header puts an A
  // before the title, and that letter is part of the title when the text is read back.
  EXPECT_EQ(text, ">IdA tripeptide\nAGS\n");
  std::unique_ptr<QZMCMolBase> back(QZNewMCMol(1));
  ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::FASTA, 0x4000, false, text));
  EXPECT_STREQ(back->GetTitle(), "A tripeptide");
}

TEST(FormatTable, SKCReadsThroughTheDispatch) {
  Testing::ByteWriter w;
  w.U8(1).U8(3).U8(0).U8(0);
  w.U8(3).U16(3).U8(33).U8(23).U16(4).U16(8).U8(1);  // one oxygen atom, then an end byte
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SKC, 0x4000, false, w.Bytes()));
  ASSERT_EQ(mol->NumAtoms(), 1u);
}

}  // namespace
}  // namespace QZChem
