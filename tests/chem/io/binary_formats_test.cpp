// Graph molecules through the molecule streams in the binary formats: written one record
// per molecule and read back; a record of another kind is skipped with a warning.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

std::string Canonical(const QZMolBase& mol) {
  std::string out;
  QZWriteCanonicalSmiles(out, mol);
  return out;
}

TEST(BinaryFormatsTest, MoleculesRoundTripThroughTheStreams) {
  const char* smiles[] = {"C[C@H](N)C(=O)O", "c1ccncc1", "[NH4+].[Cl-]"};
  for (const unsigned format : {QZFormat::QZB, QZFormat::QZZ}) {
    qzmolostream out;
    ASSERT_TRUE(out.SetFormat(format));
    ASSERT_TRUE(out.openstring());
    for (const char* text : smiles) {
      QZMol mol;
      ASSERT_TRUE(QZReadSmiles(*mol, text));
      mol->SetTitle(text);
      ASSERT_EQ(QZWriteMolecule(out, *mol), 0u) << text;
    }
    const std::string bytes = out.GetString();
    ASSERT_FALSE(bytes.empty());
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(format));
    ASSERT_TRUE(in.openstring(bytes));
    for (const char* text : smiles) {
      QZMol back;
      ASSERT_TRUE(QZReadMolecule(in, *back)) << text;
      EXPECT_STREQ(back->GetTitle(), text);
      QZGraphMol expected;
      ASSERT_TRUE(QZReadSmiles(*expected, text));
      EXPECT_EQ(Canonical(*back), Canonical(*expected)) << text;
    }
    QZMol none;
    EXPECT_FALSE(QZReadMolecule(in, *none));
  }
}

TEST(BinaryFormatsTest, OtherRecordsAreSkipped) {
  // A "QZContainer" record, then a molecule.
  std::string bytes = {0x35, static_cast<char>(0x80 | 2), 0x01, 0x3F};
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(out.openstring());
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CCO"));
  ASSERT_EQ(QZWriteMolecule(out, *mol), 0u);
  bytes += out.GetString();
  QZSystem::QZErrorCapture capture;
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::QZB));
  ASSERT_TRUE(in.openstring(bytes));
  QZMol back;
  ASSERT_TRUE(QZReadMolecule(in, *back));
  EXPECT_EQ(Canonical(*back), "CCO");
  EXPECT_NE(capture.Text().find("Error reading from QZBinary v2"), std::string::npos);
}

}  // namespace
}  // namespace QZChem
