// Molecule documents through the molecule streams (format 23): one document after
// another, read back whole or as single molecules with their perception.

#include <gtest/gtest.h>

#include <string>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/atom.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/perceived.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

// Each text is used both as the structure and as the title. Together they cover a stereo centre,
// an aromatic ring and a double bond with stereo.
const char* const kSmiles[] = {"C[C@H](N)C(=O)O", "c1ccncc1", "F/C=C/Cl"};

// Comparing canonical SMILES checks structure and stereo without depending on the order of the
// atoms.
std::string Canonical(const QZMolBase& mol) {
  std::string out;
  QZWriteCanonicalSmiles(out, mol);
  return out;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns a string.
std::string WriteThree() {
  qzmolostream out;
  EXPECT_TRUE(out.SetFormat(QZFormat::JSON));
  EXPECT_TRUE(out.openstring());
  for (const char* text : kSmiles) {
    QZMol mol;
    EXPECT_TRUE(QZReadSmiles(*mol, text));
    mol->SetTitle(text);
    // The second conformer lets the reading test tell a whole document, with NumConfs of 2, from a
    // single molecule.
    QZConfBase* second = mol->NewConf(mol->GetActive());
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(QZWriteMolecule(out, *mol), 0u) << text;
  }
  return out.GetString();
}

TEST(JSONFormatTest, DocumentsFollowEachOtherWithoutSeparator) {
  const std::string bytes = WriteThree();
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  ASSERT_EQ(bytes.rfind(R"({"type":"mol")", 0), 0u) << bytes;
  EXPECT_EQ(bytes.back(), '}');
  std::size_t joins = 0;
  // Each seam is a closing brace directly followed by the next document's opening, so three
  // documents give two.
  for (std::size_t at = bytes.find(R"(}{"type":"mol")"); at != std::string::npos;
       at = bytes.find(R"(}{"type":"mol")", at + 1))
    ++joins;
  EXPECT_EQ(joins, 2u) << bytes;
  EXPECT_EQ(bytes.find('\n'), std::string::npos);
}

TEST(JSONFormatTest, DocumentsReadBackWholeAndAsSingleMolecules) {
  const std::string bytes = WriteThree();
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::JSON));
  ASSERT_TRUE(in.openstring(bytes));
  for (const char* text : kSmiles) {
    QZMol back;
    ASSERT_TRUE(QZReadMolecule(in, *back)) << text;
    EXPECT_STREQ(back->GetMolTitle(), text);
    EXPECT_EQ(back->NumConfs(), 2u);
    QZGraphMol expected;
    ASSERT_TRUE(QZReadSmiles(*expected, text));
    EXPECT_EQ(Canonical(*back), Canonical(*expected));
  }
  // A fourth read must fail, which shows that the three documents were used up.
  QZMol none;
  EXPECT_FALSE(QZReadMolecule(in, *none));

  // As single molecules: the documents say nothing of perception; the read perceives.
  std::string stripped = bytes;
  // Removes each "perceived" entry up to the first "]}" after it, plus one more character. With
  // the key at 100 and "]}" at 140, 43 characters go, 100 to 142. The loop ends when no key is
  // left.
  for (std::size_t at; (at = stripped.find(R"("perceived":)")) != std::string::npos;)
    stripped.erase(at, stripped.find("]}", at) + 3 - at);
  qzmolistream graphs;
  ASSERT_TRUE(graphs.SetFormat(QZFormat::JSON));
  ASSERT_TRUE(graphs.openstring(stripped));
  for (const char* text : kSmiles) {
    QZGraphMol back;
    ASSERT_TRUE(graphs.ReadGraphMol(*back)) << text << "\n" << stripped;
    // The flags were cut from the text, so if they are set here, the read itself worked them out.
    for (const unsigned flag : {PerceivedFlag::Rings, PerceivedFlag::Aromaticity, PerceivedFlag::Chirality})
      EXPECT_TRUE(back->IsPerceived(flag)) << text << " " << flag;
    EXPECT_EQ(back->GetData<unsigned>(QZSystem::QZTagAromaticModel), 2u);
    QZGraphMol expected;
    ASSERT_TRUE(QZReadSmiles(*expected, text));
    EXPECT_EQ(Canonical(*back), Canonical(*expected));
  }
  QZGraphMol none2;
  EXPECT_FALSE(graphs.ReadGraphMol(*none2));
}

TEST(JSONFormatTest, AnUnreadableDocumentIsSkippedBySingleReads) {
  // Four items in a row: a good document, one with version "7", a bare number, and an array that
  // holds a good document.
  const std::string bytes = std::string(R"({"type":"mol","version":"0.91","atoms":[{}]})") +
                            R"({"type":"mol","version":"7"} 3 )" +
                            R"([{"type":"mol","version":"0.91","atoms":[{"atno":8}]}])";
  QZSystem::QZErrorCapture capture;
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::JSON));
  ASSERT_TRUE(in.openstring(bytes));
  QZGraphMol mol;
  ASSERT_TRUE(in.ReadGraphMol(*mol));
  // The second read has to pass over both bad items and reach the molecule inside the array.
  ASSERT_TRUE(in.ReadGraphMol(*mol));
  // The same molecule object is filled twice, so a count of 1 shows that the second read replaced
  // the first atom instead of adding to it.
  ASSERT_EQ(mol->NumAtoms(), 1u);
  EXPECT_FALSE(in.ReadGraphMol(*mol));
  // The count matches the two items skipped; reaching the end adds nothing to it.
  EXPECT_EQ(in.GetErrorCount(), 2u);
  EXPECT_NE(capture.Text().find("invalid json document"), std::string::npos);
}

}  // namespace
}  // namespace QZChem
