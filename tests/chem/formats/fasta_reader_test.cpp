// FASTA records read into peptides built from the residue templates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/formats/fasta.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/residue.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Atoms;

struct Read {
  QZGraphMolecule mol;
  bool ok = false;
  std::string messages;
};

// Bit 1 of the flavor becomes the first switch of QZReadFASTA and bit 2 the second; the cases
// below use 1 for a bracketed residue name and 2 for a bracketed SMILES. The stream stays with the
// caller, so repeated calls read one record after another.
void ReadInto(Read& r, QZPlatform::qzistream& in, unsigned flavor) {
  QZSystem::QZErrorCapture capture;
  r.ok = QZReadFASTA(in, r.mol, (flavor & 1) != 0, (flavor & 2) != 0);
  r.messages = capture.Text();
}

void ReadText(Read& r, const std::string& text, unsigned flavor = 0) {
  QZPlatform::qzisstream in;
  in.open(text);
  ReadInto(r, in, flavor);
}

// Everything but hydrogen counts, atoms of atomic number 0 included, so the undetermined atoms of
// ambiguous residues are part of the sum.
unsigned HeavyAtoms(const QZMolBase& mol) {
  unsigned n = 0;
  for (const QZAtomBase* atom : Atoms(mol)) n += atom->GetAtomicNum() != 1 ? 1 : 0;
  return n;
}

// Names are compared with their padding to four characters, as in " N  " or " CA ". The result is
// null when no atom has both the name and the residue number.
const QZAtomBase* Named(const QZMolBase& mol, const char* name, int residue) {
  for (const QZAtomBase* atom : Atoms(mol))
    if (std::string(atom->GetName()) == name && QZAtomGetResidue(*atom).GetResidueNumber() == residue) return atom;
  return nullptr;
}

TEST(FASTAReader, ZwitterionicPeptideWithResiduesAndSerials) {
  // The two texts differ in the blanks around the title, the case of the letters and the last
  // newline; none of that may change the result.
  for (const char* text : {">Id my peptide\nACDE\n", ">Id   my peptide  \nacde"}) {
    Read r;
    ReadText(r, text);
    ASSERT_TRUE(r.ok) << r.messages;
    EXPECT_STREQ(r.mol.GetTitle(), "my peptide");
    // Residues A, C, D and E bring 5 + 6 + 8 + 9 = 28 heavy atoms, and the terminal OXT makes 29.
    EXPECT_EQ(HeavyAtoms(r.mol), 29u);
    const QZAtomBase* n = Named(r.mol, " N  ", 1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetFormalCharge(), 1);
    EXPECT_EQ(n->GetImplicitHCount(), 3u);
    const QZAtomBase* oxt = Named(r.mol, " OXT", 4);
    ASSERT_NE(oxt, nullptr);
    EXPECT_EQ(oxt->GetFormalCharge(), -1);
    std::vector<int> serials;
    for (const QZAtomBase* atom : Atoms(r.mol)) {
      const QZResidue& residue = QZAtomGetResidue(*atom);
      EXPECT_GE(residue.GetResidueNumber(), 1);
      EXPECT_LE(residue.GetResidueNumber(), 4);
      EXPECT_EQ(residue.GetChainID(), " ");
      EXPECT_EQ(residue.GetBFactor(), 0.0f);
      EXPECT_EQ(residue.GetFragmentNumber(), 1);
      serials.push_back(residue.GetSerialNumber());
    }
    // Serial numbers run from 1 without a gap in the order in which the atoms are iterated.
    for (std::size_t i = 0; i < serials.size(); ++i) EXPECT_EQ(serials[i], static_cast<int>(i) + 1);
    EXPECT_EQ(QZAtomGetResidue(*Named(r.mol, " CA ", 2)).GetName(), "CYS");
  }
}

TEST(FASTAReader, HeadersRecordsAndAmbiguousResidues) {
  QZPlatform::qzisstream in;
  // The title follows "Id" even without a blank, a sequence may span lines with either line
  // ending, a title of blanks is empty, and the last record ends with the input instead of a
  // newline.
  in.open(">IdA\nAC\nDE\r\n>   \nBXZ\n>\nG");
  Read first, second, third, none;
  ReadInto(first, in, 0);
  ReadInto(second, in, 0);
  ReadInto(third, in, 0);
  ReadInto(none, in, 0);
  ASSERT_TRUE(first.ok);
  EXPECT_STREQ(first.mol.GetTitle(), "A");
  EXPECT_EQ(HeavyAtoms(first.mol), 29u);  // one chain over two lines
  ASSERT_TRUE(second.ok);
  EXPECT_STREQ(second.mol.GetTitle(), "");
  unsigned undetermined = 0;
  for (const QZAtomBase* atom : Atoms(second.mol)) undetermined += atom->GetAtomicNum() == 0 ? 1 : 0;
  EXPECT_EQ(undetermined, 5u);  // ASX 2, UNK 1, GLX 2
  ASSERT_TRUE(third.ok);
  // Glycine has 4 heavy atoms and the OXT is the fifth.
  EXPECT_EQ(HeavyAtoms(third.mol), 5u);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.messages, "");

  // Text without a header is refused as silently as the end of the input above: false and no
  // message.
  Read noHeader;
  ReadText(noHeader, "ACDE\n");
  EXPECT_FALSE(noHeader.ok);
  EXPECT_EQ(noHeader.messages, "");
}

// Sequences cut from an alignment keep their gaps; the peptide is the one without them.
TEST(FASTAReader, AlignmentGapsHoldNoResidue) {
  // Gaps stand before, between and after the letters. E is in column 10 of the joined lines but is
  // still residue 4, because gaps are not numbered.
  Read plain, gapped;
  ReadText(plain, ">Id a\nACDE\n");
  ReadText(gapped, ">Id a\n--AC-.\n..DE--\n");
  ASSERT_TRUE(gapped.ok) << gapped.messages;
  EXPECT_EQ(gapped.messages, "");
  EXPECT_EQ(gapped.mol.NumAtoms(), plain.mol.NumAtoms());
  EXPECT_EQ(gapped.mol.NumBonds(), plain.mol.NumBonds());
  EXPECT_EQ(QZAtomGetResidue(*Named(gapped.mol, " CA ", 4)).GetName(), "GLU");
}

TEST(FASTAReader, RefusedCharactersAndCustomResidues) {
  // An empty message marks a case that must be read successfully.
  struct Case {
    std::string text;
    unsigned flavor;
    const char* message;
  };
  // Without a flavor a bracket is just another refused character. With 2, each attachment atom may
  // have one neighbour: "C[*:1]C" gives it two and fails, while "[*:1]C([*:1])C" has two
  // attachment atoms with one neighbour each and passes.
  const Case cases[] = {
      {">x\nAC DE\n", 0, "Unknown character encountered in FASTA reader: ' '"},
      {">x\nAC*\n", 0, "Unknown character encountered in FASTA reader: '*'"},
      {">x\nA1\n", 0, "Unknown character encountered in FASTA reader: '1'"},
      {">x\nAJ\n", 0, "Unknown character encountered in FASTA reader: 'J'"},
      {">x\nA[x]\n", 0, "Unknown character encountered in FASTA reader: '['"},
      {">x\nA\xC8\n", 0, "Unable to read FASTA character because of (int)200 is greater than the maximum (int)127 "},
      {">x\nA[x]\n", 1, "Unable to find custom residue: x"},
      {">x\nA[C1CC]\n", 2, "Unable to interpret FASTA field as SMILES: C1CC"},
      {">x\nA[C[*:1]C]\n", 2,
       "More than one atom attached to RGroup atom in SMILES, unable to determine how to attach it"},
      {">x\nA[[*:1]C([*:1])C]\n", 2, ""},  // one bond for both
      {">x\nA[[*:1][*:1]C]\n", 2,
       "More than one atom attached to RGroup atom in SMILES, unable to determine how to attach it"},
      {">x\nA[C(=O)[*:3]]\n", 2, "Unable to find attachment on residue 3 with SMARTS: [$(C(=O)CN)]"},
  };
  for (const Case& c : cases) {
    Read r;
    ReadText(r, c.text, c.flavor);
    EXPECT_EQ(r.ok, *c.message == '\0') << c.text;
    EXPECT_EQ(r.messages, c.message) << c.text;
  }
}

TEST(FASTAReader, SmilesResidueAcetylatesTheNTerminus) {
  Read r;
  ReadText(r, ">x\nA[[*:1]C(=O)C]G\n", 2);
  ASSERT_TRUE(r.ok) << r.messages;
  const QZAtomBase* n = Named(r.mol, " N  ", 1);
  ASSERT_NE(n, nullptr);
  // The acetyl group takes the place of the charge: the nitrogen is neutral, keeps one hydrogen
  // and is bonded to its own CA and the acetyl carbon.
  EXPECT_EQ(n->GetFormalCharge(), 0);
  EXPECT_EQ(n->GetImplicitHCount(), 1u);
  EXPECT_EQ(n->GetExplicitDegree(), 2u);
  // The glycine after it starts a new charged N-terminus.
  const QZAtomBase* glyN = Named(r.mol, " N  ", 3);
  ASSERT_NE(glyN, nullptr);
  EXPECT_EQ(glyN->GetFormalCharge(), 1);
  EXPECT_EQ(glyN->GetExplicitDegree(), 1u);
  // Alanine gives 5, the acetyl group 3 (its [*:1] only marks the bond and is not counted),
  // glycine 4, and one terminal oxygen is added.
  EXPECT_EQ(HeavyAtoms(r.mol), 5u + 3u + 4u + 1u);
}

}  // namespace
}  // namespace QZChem
