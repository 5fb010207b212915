/*
 * Builds small PDB texts in memory, reads them as molecules and checks what lands in the atoms,
 * residues, bonds and data pairs. A test joins hand-written records and AtomLine results with
 * Lines, passes the text and a set of flavor bits to ReadOne or ReadAll, and looks atoms up by
 * position with AtomsOf, so index 0 is the first atom line that was kept. Where a record is
 * expected to be refused with a message, an error capture is created before the read, because it
 * has to be in place when the message is issued. The last test calls the LINK residue number
 * parser directly.
 */
#include "chem/formats/pdb_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/model/anisou.h"
#include "chem/model/bond.h"
#include "chem/model/perceived.h"
#include "chem/model/sd_data.h"
#include "pdb_test_util.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::AtomLine;
using Testing::AtomsOf;
using Testing::PDBAtom;
using Testing::ReadAll;
using Testing::ReadOne;

// The value is 0x10 | 0x04 | 0x02. Without 0x10 the header records and ANISOU values are dropped,
// and with no bits at all the two models in ModelsAndStopRecords come back as one molecule. Tests
// add further bits with | or clear one with & ~.
constexpr unsigned kDefault = 0x16;  // the reader's bits of the default input flavor

// Every line gets a newline, the last one included, so two results can be appended without gluing
// records together. An empty string becomes a blank line, which RecordsKeptAsDataPairs relies on.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

TEST(PDBReaderTests, AtomFieldsGoToTheAtomAndItsResidue) {
  // The coordinates 1.5, -2.25 and 3.125 have exact binary forms, so a mismatch below means a
  // wrong column or sign and not rounding.
  PDBAtom a{.serial = 7, .name = " OG ", .residue = "SER", .chain = 'B', .number = 42, .x = 1.5, .y = -2.25,
            .z = 3.125, .element = " O"};
  std::string line = AtomLine(a);
  // The index counts from zero: 26 is column 27, directly after the residue number in columns 23
  // to 26.
  line[26] = 'C';  // insertion code
  auto mol = ReadOne(Lines({"HEADER    TEST", line}), kDefault);
  ASSERT_NE(mol, nullptr);
  EXPECT_EQ(mol->GetDimension(), 3u);
  ASSERT_EQ(mol->NumAtoms(), 1u);
  const QZAtomBase& atom = *AtomsOf(*mol)[0];
  EXPECT_EQ(atom.GetAtomicNum(), 8u);
  EXPECT_STREQ(atom.GetName(), " OG ");
  float xyz[3];
  mol->GetCoords(&atom, xyz);
  EXPECT_FLOAT_EQ(xyz[0], 1.5f);
  EXPECT_FLOAT_EQ(xyz[1], -2.25f);
  EXPECT_FLOAT_EQ(xyz[2], 3.125f);
  const QZResidue& r = QZAtomGetResidue(atom);
  EXPECT_EQ(r.GetName(), "SER");
  EXPECT_EQ(r.GetChainID(), "B");
  // The one chain letter fills both the chain and the sub-chain; in the same way the residue
  // number also serves as the sequence index below.
  EXPECT_EQ(r.GetSubChainID(), "B");
  EXPECT_EQ(r.GetResidueNumber(), 42);
  EXPECT_EQ(r.GetSeqIndex(), 42);
  EXPECT_EQ(r.GetInsertCode(), 'C');
  EXPECT_EQ(r.GetSerialNumber(), 7);
  // Fragments count from 1, while the model number stays 0 when the text has no MODEL record.
  EXPECT_EQ(r.GetFragmentNumber(), 1);
  EXPECT_EQ(r.GetModelNumber(), 0);
  EXPECT_FALSE(r.IsHetero());
  EXPECT_FLOAT_EQ(r.GetOccupancy(), 1.0f);
  EXPECT_FLOAT_EQ(r.GetBFactor(), 20.0f);
  EXPECT_EQ(r.GetEntityID(), " ");

  // Short lines keep the defaults of the columns they miss; 61-66 is enough for B.
  auto shortLines = ReadOne(Lines({line.substr(0, 54), line.substr(0, 60) + " 12.50"}), kDefault);
  // The first line ends at column 54, right after z, so occupancy and B-factor fall back to 1.0
  // and 20.0. The second has 60 columns plus the six characters " 12.50", which ends it at column
  // 66, and its B-factor is read.
  ASSERT_EQ(shortLines->NumAtoms(), 2u);
  EXPECT_FLOAT_EQ(QZAtomGetResidue(*AtomsOf(*shortLines)[0]).GetOccupancy(), 1.0f);
  EXPECT_FLOAT_EQ(QZAtomGetResidue(*AtomsOf(*shortLines)[0]).GetBFactor(), 20.0f);
  EXPECT_FLOAT_EQ(QZAtomGetResidue(*AtomsOf(*shortLines)[1]).GetBFactor(), 12.5f);
}

TEST(PDBReaderTests, ChargeRadiusAndFormalChargeColumns) {
  const std::string text = Lines({AtomLine({.serial = 1, .charge = "2-"}), AtomLine({.serial = 2, .charge = "1+"}),
                                  AtomLine({.serial = 3, .charge = "  "})});
  // With the three extra bits the partial charge comes out as 20.0 and the radius as 1.0, the
  // numbers that other tests see as B-factor and occupancy.
  auto mol = ReadOne(text, kDefault | 0x20 | 0x40 | 0x80);
  const auto atoms = AtomsOf(*mol);
  ASSERT_EQ(atoms.size(), 3u);
  // In the charge columns the digit stands before the sign: "2-" becomes -2 and "1+" becomes 1,
  // while two blanks give 0.
  EXPECT_EQ(atoms[0]->GetFormalCharge(), -2);
  EXPECT_EQ(atoms[1]->GetFormalCharge(), 1);
  EXPECT_EQ(atoms[2]->GetFormalCharge(), 0);
  EXPECT_DOUBLE_EQ(atoms[0]->GetPartialCharge(), 20.0);
  EXPECT_DOUBLE_EQ(atoms[0]->GetRadius(), 1.0);
  EXPECT_FLOAT_EQ(QZAtomGetResidue(*atoms[0]).GetBFactor(), 20.0f);  // the default, not read
  EXPECT_EQ(ReadOne(text, kDefault)->NumAtoms(), 3u);
  // Without the extra bits the same text still yields its three atoms, but the "2-" of the first
  // is ignored and its formal charge stays 0.
  EXPECT_EQ(AtomsOf(*ReadOne(text, kDefault))[0]->GetFormalCharge(), 0);
}

TEST(PDBReaderTests, ModelsAndStopRecords) {
  const std::string text = Lines({"MODEL        1", AtomLine({.serial = 1}), "ENDMDL", "MODEL        2",
                                  AtomLine({.serial = 1}), "ENDMDL", "END"});
  auto models = ReadAll(text, kDefault);
  // The closing END follows the second ENDMDL with no atom in between, so it does not produce a
  // third, empty molecule.
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(QZAtomGetResidue(*AtomsOf(*models[0])[0]).GetModelNumber(), 1);
  EXPECT_EQ(QZAtomGetResidue(*AtomsOf(*models[1])[0]).GetModelNumber(), 2);
  // With no flavor bits ENDMDL does not end the molecule, so both atoms land in one. The records
  // between them still raise the fragment number, by one in total, which keeps the two copies of
  // serial 1 apart.
  auto one = ReadAll(text, 0);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(one[0]->NumAtoms(), 2u);
  EXPECT_EQ(QZAtomGetResidue(*AtomsOf(*one[0])[1]).GetFragmentNumber(), 2);

  // END before any atom is ignored; TER stops only with 0x1.
  const std::string ter = Lines({"END", AtomLine({.serial = 1}), "TER", AtomLine({.serial = 2}), "END"});
  EXPECT_EQ(ReadAll(ter, kDefault).size(), 1u);
  // At the default flavor TER only starts a new fragment: the second atom joins the same molecule,
  // as fragment 2.
  EXPECT_EQ(ReadAll(ter, kDefault)[0]->NumAtoms(), 2u);
  EXPECT_EQ(QZAtomGetResidue(*AtomsOf(*ReadAll(ter, kDefault)[0])[1]).GetFragmentNumber(), 2);
  EXPECT_EQ(ReadAll(ter, kDefault | 0x1).size(), 2u);
  // A tab after END reads as a blank; "ENDX" and "TERM" lines are neither.
  EXPECT_EQ(ReadAll(Lines({AtomLine({}), "END\t", AtomLine({.serial = 2})}), kDefault).size(), 2u);
  // The TER bit 0x1 is set here, so comparing only the first three letters would split the text at
  // TERM. The record name has to match as a whole.
  EXPECT_EQ(ReadAll(Lines({AtomLine({}), "TERM", "ENDX", AtomLine({.serial = 2})}), kDefault | 0x1).size(), 1u);
  // No atom line: false.
  EXPECT_TRUE(ReadAll(Lines({"HEADER    X", "END"}), kDefault).empty());
}

TEST(PDBReaderTests, FilteredAtomsStillCountForTheStopRules) {
  const std::string text =
      Lines({AtomLine({.serial = 1, .altLoc = ' '}), AtomLine({.serial = 2, .altLoc = 'A'}),
             AtomLine({.serial = 3, .altLoc = 'B'}), AtomLine({.serial = 4, .altLoc = '1'}),
             AtomLine({.serial = 5, .name = " Q1 "}), AtomLine({.serial = 6, .residue = "DUM"}),
             AtomLine({.serial = 7, .x = 9999.0, .y = 9999.0, .z = 9999.0})});
  // Serials 1, 2 and 4 survive, with the alternate locations blank, 'A' and '1'. Location 'B', the
  // name Q1, the residue DUM and the point with all coordinates at 9999 are dropped. Adding 0x8
  // lifts these filters, so all seven stay.
  EXPECT_EQ(ReadOne(text, kDefault)->NumAtoms(), 3u);
  EXPECT_EQ(ReadOne(text, kDefault | 0x8)->NumAtoms(), 7u);
  auto skipped = ReadAll(Lines({AtomLine({.residue = "DUM"}), "END", AtomLine({.serial = 2})}), kDefault);
  // The DUM line adds no atom but still counts as one for END, so the first molecule ends there
  // instead of running on into the next atom. A successful read can therefore give a molecule with
  // zero atoms, and callers must check before indexing.
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0]->NumAtoms(), 0u);
}

TEST(PDBReaderTests, ConectBondsOrdersMetalsAndRepeatedSerials) {
  const std::string atoms = Lines({AtomLine({.serial = 1, .name = " C1 ", .residue = "LIG", .hetero = true}),
                                   AtomLine({.serial = 2, .name = " O1 ", .residue = "LIG", .element = " O", .hetero = true}),
                                   AtomLine({.serial = 3, .name = "ZN  ", .residue = " ZN", .number = 2, .element = "ZN", .hetero = true}),
                                   AtomLine({.serial = 4, .name = "ZN  ", .residue = "LIG", .element = "ZN", .hetero = true})});
  // The first serial is the source and the others are its partners. Serial 2 stands twice, which
  // makes one bond of order 2 and not two bonds. Serials 3 and 4 are both zinc, but only the one
  // inside LIG is bonded, hence two bonds in total.
  auto mol = ReadOne(atoms + Lines({"CONECT    1    2    2    3    4"}), kDefault);
  auto a = AtomsOf(*mol);
  ASSERT_NE(mol->GetBond(a[0], a[1]), nullptr);
  EXPECT_EQ(mol->GetBond(a[0], a[1])->GetOrder(), 2u);
  EXPECT_EQ(mol->GetBond(a[0], a[2]), nullptr);  // a metal of another residue
  EXPECT_NE(mol->GetBond(a[0], a[3]), nullptr);  // a metal of the same residue
  EXPECT_EQ(mol->NumBonds(), 2u);

  // The second record names the same pair once from the other end. The bond then has order 1,
  // neither the 4 of the first record nor a sum of 5.
  mol = ReadOne(atoms + Lines({"CONECT    1    2    2    2    2", "CONECT    2    1"}), kDefault);
  a = AtomsOf(*mol);
  EXPECT_EQ(mol->GetBond(a[0], a[1])->GetOrder(), 1u);
  // Five repeats still give order 4, so a fifth serial on the line does not raise the order
  // further.
  mol = ReadOne(atoms + Lines({"CONECT    1    2    2    2    2    2"}), kDefault);
  a = AtomsOf(*mol);
  EXPECT_EQ(mol->GetBond(a[0], a[1])->GetOrder(), 4u);
  // Unknown serials, the atom itself, short lines and a zero end nothing harmful.
  mol = ReadOne(atoms + Lines({"CONECT    1    1   99    2", "CONECT    9    1", "CONECT    1", "CONECT    1    0    2"}),
                kDefault);
  // The one bond is 1-2, from the first record after it passes over serial 1 itself and the
  // unknown 99. The last record can only name the same pair again, which must not add a second
  // bond.
  EXPECT_EQ(mol->NumBonds(), 1u);

  // A repeated serial keeps the earlier atom against a later hydrogen, not against a heavy atom.
  const std::string repeated = Lines({AtomLine({.serial = 1, .name = " C1 "}), AtomLine({.serial = 2, .name = " C2 "}),
                                      AtomLine({.serial = 2, .name = " H2 ", .element = " H"}),
                                      AtomLine({.serial = 1, .name = " N1 ", .element = " N"}), "CONECT    1    2"});
  // Serial 1 moves from C1 to the later N1, because nitrogen is a heavy atom. Serial 2 stays with
  // C2, because its repeat is a hydrogen. CONECT 1 2 therefore joins a[3] and a[1]; all four atoms
  // are kept whatever their serials.
  mol = ReadOne(repeated, kDefault);
  a = AtomsOf(*mol);
  ASSERT_EQ(a.size(), 4u);
  EXPECT_NE(mol->GetBond(a[3], a[1]), nullptr);
  EXPECT_EQ(mol->NumBonds(), 1u);
}

// Serial numbers anywhere in the five columns name their atoms: negative ones, ones far
// beyond the atoms read, and one that later atoms catch up with, repeated by a hydrogen.
TEST(PDBReaderTests, ConectFindsAtomsByAnySerialNumber) {
  // Three atoms come before the loop, so serial s of the loop sits at index s + 2: serial 1 is
  // a[3] and serial 2099 is a[2101]. The late hydrogen is a[2103] and the late nitrogen a[2104],
  // which makes 3 + 2100 + 2 = 2105 atoms.
  std::string text = Lines({AtomLine({.serial = -5, .name = " C1 "}), AtomLine({.serial = 99999, .name = " C2 "}),
                            AtomLine({.serial = 3000, .name = " C3 "})});
  for (int serial = 1; serial <= 2100; ++serial)
    text += AtomLine({.serial = serial, .name = " O  ", .x = 10.0 * serial, .element = " O"}) + "\n";
  // In the first CONECT line -5 and 99999 touch, since 99999 fills its five columns. The fields
  // have to be cut by column; splitting at blanks would read a single number, -599999.
  text += Lines({AtomLine({.serial = 3000, .name = " H3 ", .element = " H"}),
                 AtomLine({.serial = 2100, .name = " N  ", .element = " N"}), "CONECT   -599999 3000",
                 "CONECT 3000 2100", "CONECT 2099    1"});
  auto mol = ReadOne(text, kDefault);
  const auto a = AtomsOf(*mol);
  ASSERT_EQ(a.size(), 2105u);
  EXPECT_NE(mol->GetBond(a[0], a[1]), nullptr);
  EXPECT_NE(mol->GetBond(a[0], a[2]), nullptr);     // the hydrogen does not take serial 3000
  EXPECT_NE(mol->GetBond(a[2], a[2104]), nullptr);  // the nitrogen takes serial 2100
  EXPECT_NE(mol->GetBond(a[2101], a[3]), nullptr);
  EXPECT_EQ(mol->NumBonds(), 4u);
}

TEST(PDBReaderTests, TitleFromCompnd) {
  // The title is taken from the first MOLECULE: entry up to its semicolon, so the blank before the
  // semicolon stays, and the later OTHER does not replace it.
  auto mol = ReadOne(Lines({"COMPND    MOL_ID: 1;", "COMPND   2 MOLECULE: HIV-1 PROTEASE ;", "COMPND   3 MOLECULE: OTHER;",
                            AtomLine({})}),
                     kDefault);
  EXPECT_STREQ(mol->GetTitle(), "HIV-1 PROTEASE ");
  // Without a MOLECULE: entry the rule turns round: the last COMPND line wins, and its trailing
  // blanks are cut.
  mol = ReadOne(Lines({"COMPND    FIRST", "COMPND    SECOND   ", AtomLine({})}), kDefault);
  EXPECT_STREQ(mol->GetTitle(), "SECOND");
}

TEST(PDBReaderTests, RecordsKeptAsDataPairs) {
  const std::string text = Lines({"HEADER    HYDROLASE   ", "REMARK   2", "CRYST1   10.000", "", "SOURCE",
                                  AtomLine({}), "ANISOU    1  CA  ALA A   1      100    200    300     -1     -2     -3",
                                  "END"});
  auto mol = ReadOne(text, kDefault);
  std::vector<std::pair<std::string, std::string>> pairs;
  // The unique_ptr owns the iterator. Tag and value are copied into pairs before Next moves on, so
  // the comparison does not depend on the iterator afterwards.
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> it(QZGetPDBDataPairCopies(*mol));
  for (; it->IsValid(); it->Next()) pairs.emplace_back(it->Target()->tag, it->Target()->value);
  // The tag is the record name and the value is the rest from column 7, with leading blanks kept
  // and trailing ones cut. A blank line is kept as an empty pair, and file order is preserved. The
  // ATOM, ANISOU and END lines do not become pairs.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"HEADER", "    HYDROLASE"}, {"REMARK", "   2"}, {"CRYST1", "   10.000"}, {"", ""}, {"SOURCE", ""}};
  EXPECT_EQ(pairs, expected);
  QZAnisouRecord u;
  ASSERT_TRUE(QZGetANISOU(u, *AtomsOf(*mol)[0]));
  // The six numbers are stored as the integers written, without scaling: the first is u11 and the
  // last u23.
  EXPECT_EQ(u.u11, 100);
  EXPECT_EQ(u.u23, -3);

  // Without 0x10 only CRYST1, and no ANISOU.
  mol = ReadOne(text, kDefault & ~0x10u);
  it.reset(QZGetPDBDataPairCopies(*mol));
  ASSERT_TRUE(it->IsValid());
  EXPECT_EQ(it->Target()->tag, "CRYST1");
  it->Next();
  EXPECT_FALSE(it->IsValid());
  EXPECT_FALSE(QZGetANISOU(u, *AtomsOf(*mol)[0]));

  // ANISOU of another residue than the atom's is not applied.
  mol = ReadOne(Lines({AtomLine({}), "ANISOU    1  CA  GLY A   1      100    200    300     -1     -2     -3"}), kDefault);
  EXPECT_FALSE(QZGetANISOU(u, *AtomsOf(*mol)[0]));
}

// The last ANISOU line of a serial number decides, wherever it stands: a later line of
// another residue leaves the atom without values, a later line of its own replaces them.
TEST(PDBReaderTests, LastAnisouLineOfASerialDecides) {
  const std::string own1 = "ANISOU    1  CA  ALA A   1      100    200    300     -1     -2     -3";
  const std::string own2 = "ANISOU    1  CA  ALA A   1      111    222    333     -4     -5     -6";
  const std::string other = "ANISOU    1  CA  GLY A   1      100    200    300     -1     -2     -3";
  const std::string second = "ANISOU    2  CB  ALA A   1        7      8      9     10     11     12";
  const std::string atom2 = AtomLine({.serial = 2, .name = " CB "});
  QZAnisouRecord u;
  // The line for serial 2 stands before its atom and still reaches it, so values can only be
  // matched once the atoms are known. For serial 1 the GLY line comes last and cancels own1
  // instead of being skipped in favour of it.
  auto mol = ReadOne(Lines({second, AtomLine({}), own1, other, atom2}), kDefault);
  EXPECT_FALSE(QZGetANISOU(u, *AtomsOf(*mol)[0]));
  ASSERT_TRUE(QZGetANISOU(u, *AtomsOf(*mol)[1]));
  EXPECT_EQ(u.u11, 7);
  // For serial 1 the order is now other, own2, own1. The last one decides, so u11 is 100 and not
  // 111, and the GLY line before it does no harm.
  mol = ReadOne(Lines({AtomLine({}), other, atom2, own2, second, own1}), kDefault);
  ASSERT_TRUE(QZGetANISOU(u, *AtomsOf(*mol)[0]));
  EXPECT_EQ(u.u11, 100);
  EXPECT_EQ(u.u23, -3);
  mol = ReadOne(Lines({AtomLine({}), own1, own2}), kDefault);
  ASSERT_TRUE(QZGetANISOU(u, *AtomsOf(*mol)[0]));
  EXPECT_EQ(u.u11, 111);
}

// An ANISOU line applies only when every residue field it shares with its atom agrees:
// chain, number, insertion code, name (all three columns), and the model and fragment
// it stands in.
TEST(PDBReaderTests, AnisouAppliesWithinTheAtomsResidueOnly) {
  const std::string own = "ANISOU    1  CA  ALA A   1      100    200    300     -1     -2     -3";
  std::string inserted = own;
  inserted[26] = 'B';
  struct Case {
    const char* what;
    std::string text;
    bool applied;
  };
  // Serial number and atom name agree in these cases, so the residue fields alone decide. After a
  // TER the molecule goes on, but the line stands in fragment 2 while its atom is in fragment 1.
  // The cut atom line still makes an atom, whose residue name AL differs from AL plus a blank.
  const Case cases[] = {
      {"its own residue", Lines({AtomLine({}), own}), true},
      {"another chain", Lines({AtomLine({}), "ANISOU    1  CA  ALA B   1      100    200    300     -1     -2     -3"}),
       false},
      {"another number", Lines({AtomLine({}), "ANISOU    1  CA  ALA A   2      100    200    300     -1     -2     -3"}),
       false},
      {"another insertion code", Lines({AtomLine({}), inserted}), false},
      {"another model", Lines({"MODEL        1", AtomLine({}), "MODEL        2", own}), false},
      {"after a TER", Lines({AtomLine({}), "TER", own}), false},
      {"an atom line cut inside the residue name",
       Lines({"ATOM      1  CA  AL", "ANISOU    1  CA  AL  A   1      100    200    300     -1     -2     -3"}), false},
  };
  for (const Case& c : cases) {
    const auto mol = ReadOne(c.text, kDefault);
    ASSERT_NE(mol, nullptr) << c.what;
    QZAnisouRecord u;
    EXPECT_EQ(QZGetANISOU(u, *AtomsOf(*mol)[0]), c.applied) << c.what;
  }
}

// The tab after the four letters of ATOM fills up to column 8, so the digit 1 lands in column 11,
// the end of the serial field, and the C in column 78, the end of the element field. Taken as a
// single blank, the tab would shift every later field left by three.
TEST(PDBReaderTests, TabsAreExpandedInAtomLines) {
  std::string line = AtomLine({.x = 1.0, .y = 2.0, .z = 3.0});
  // "ATOM  " then a tab reaches column 9: the serial field still reads.
  auto mol = ReadOne("ATOM\t  1  CA  ALA A   1       1.000   2.000   3.000  1.00 20.00           C\n", kDefault);
  ASSERT_EQ(mol->NumAtoms(), 1u);
  EXPECT_EQ(QZAtomGetResidue(*AtomsOf(*mol)[0]).GetSerialNumber(), 1);
  EXPECT_EQ(AtomsOf(*mol)[0]->GetAtomicNum(), 6u);
}

TEST(PDBReaderTests, HelixAndSheetRanges) {
  std::string text;
  // Residue n sits at index n - 9, so atoms[1] and atoms[11] are residues 10 and 20, the two ends
  // of the first helix. Both ends belong to the range.
  for (int n = 9; n <= 21; ++n) text += AtomLine({.serial = n, .number = n}) + "\n";
  text += Lines({"HELIX    1   1 ALA A   10  ALA A   20  1                                  11",
                 "SHEET    1   A 2 ALA A   9  ALA A   9  0", "SHEET    2   B 2 ALA A  21  ALA A  21 -1     ",
                 "HELIX    2"});
  QZSystem::QZErrorCapture capture;
  auto mol = ReadOne(text, kDefault);
  const auto atoms = AtomsOf(*mol);
  EXPECT_EQ(QZAtomGetResidue(*atoms[0]).GetSecondaryStructure(), 96 | (1 << 8) | (1 << 24));
  EXPECT_EQ(QZAtomGetResidue(*atoms[1]).GetSecondaryStructure(), 10 | (1 << 8));
  EXPECT_EQ(QZAtomGetResidue(*atoms[11]).GetSecondaryStructure(), 10 | (1 << 8));
  EXPECT_EQ(QZAtomGetResidue(*atoms[12]).GetSecondaryStructure(), 32 | (2 << 8) | (2 << 24));
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::SecondaryStructure));
  // The cut HELIX line is reported and skipped on its own; the three complete records before it
  // are still applied and the perceived flag is set.
  EXPECT_EQ(capture.Text(), "Skipping invalid secondary structure record: HELIX    2");

  // Overlapping ranges: the later record wins; a range whose end comes before its start holds
  // nothing.
  std::string overlap;
  for (int n = 1; n <= 4; ++n) overlap += AtomLine({.serial = n, .number = n}) + "\n";
  // Residue 2 lies in the first two helices and takes the value of the second. The third runs from
  // 4 back to 1, so residue 4 keeps 9 | (2 << 8) although it is that record's start.
  overlap += Lines({"HELIX    1   1 ALA A    1  ALA A    3  1", "HELIX    2   2 ALA A    2  ALA A    4  5",
                    "HELIX    3   3 ALA A    4  ALA A    1  1"});
  const auto overlapped = ReadOne(overlap, kDefault);
  const auto o = AtomsOf(*overlapped);
  EXPECT_EQ(QZAtomGetResidue(*o[0]).GetSecondaryStructure(), 10 | (1 << 8));
  EXPECT_EQ(QZAtomGetResidue(*o[1]).GetSecondaryStructure(), 9 | (2 << 8));
  EXPECT_EQ(QZAtomGetResidue(*o[3]).GetSecondaryStructure(), 9 | (2 << 8));

  // (The first SHEET line ends at column 40, as written records without trailing blanks do.)
  // A molecule ended by TER takes no ranges; atoms of a model are outside every range.
  mol = ReadOne(text.substr(0, text.find("HELIX")) + "TER\n" + text.substr(text.find("HELIX")), kDefault | 0x1);
  EXPECT_EQ(QZAtomGetResidue(*AtomsOf(*mol)[1]).GetSecondaryStructure(), 0);
  mol = ReadOne("MODEL        1\n" + text, kDefault);
  EXPECT_EQ(QZAtomGetResidue(*AtomsOf(*mol)[1]).GetSecondaryStructure(), 0);
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::SecondaryStructure));
}

TEST(PDBReaderTests, LinkRecords) {
  const std::string atoms = Lines({AtomLine({.serial = 1, .name = " SG ", .residue = "CYS", .number = 5, .element = " S"}),
                                   AtomLine({.serial = 2, .name = " SG ", .residue = "CYS", .number = 9, .x = 2.04, .element = " S"})});
  // LINK names its ends by atom name, residue, chain and number, not by serial number. The two
  // sulfurs differ in residue number alone, 5 against 9.
  const std::string link = "LINK         SG  CYS A   5                 SG  CYS A   9     1555   1555  2.04  ";
  auto mol = ReadOne(atoms + link + "\n", kDefault);
  EXPECT_EQ(mol->NumBonds(), 1u);

  QZSystem::QZErrorCapture capture;
  std::string blank = link;
  // Indices 22 to 25 are the residue number of the first end. The other bad line, cut at 50
  // characters, stops right after the second residue name, before that end's chain and number.
  blank.replace(22, 4, "    ");
  mol = ReadOne(atoms + blank + "\n" + link.substr(0, 50) + "\n", kDefault);
  EXPECT_EQ(mol->NumBonds(), 0u);
  // Messages come in the order of the records. The second is compared by its beginning only: rfind
  // with position 0 can match nowhere but at the start.
  ASSERT_EQ(capture.Messages().size(), 2u);
  EXPECT_EQ(capture.Messages()[0].text, "Invalid residue number read from LINK record: invalid stoi argument");
  EXPECT_EQ(capture.Messages()[1].text.rfind("  Skipping invalid LINK record: ", 0), 0u);
}

TEST(PDBReaderTests, LinkEndsAsAScanInAtomOrderFindsThem) {
  // Two atoms with the fields of the first end: the scan stops at the second end's first
  // atom and keeps the last first-end atom before it.
  const std::string link = "LINK         SG  CYS A   5                 SG  CYS A   9     1555   1555  2.04  \n";
  const auto sg = [](int serial, int number, double x) {
    return AtomLine({.serial = serial, .name = " SG ", .residue = "CYS", .number = number, .x = x, .element = " S"}) + "\n";
  };
  // Residue numbers run 5, 9, 5. The scan ends at index 1, so the matching atom at index 2 is not
  // considered.
  auto mol = ReadOne(sg(1, 5, 0.0) + sg(2, 9, 2.04) + sg(3, 5, 4.08) + link, kDefault);
  auto a = AtomsOf(*mol);
  EXPECT_NE(mol->GetBond(a[0], a[1]), nullptr);
  EXPECT_EQ(mol->NumBonds(), 1u);
  // With the order 5, 5, 9 both first-end atoms come before the stop, and the nearer one, index 1,
  // gets the bond.
  mol = ReadOne(sg(1, 5, 0.0) + sg(3, 5, 4.08) + sg(2, 9, 2.04) + link, kDefault);
  a = AtomsOf(*mol);
  EXPECT_NE(mol->GetBond(a[1], a[2]), nullptr);
  EXPECT_EQ(mol->NumBonds(), 1u);
  // Both ends naming one atom: it is taken for the first end only, and no bond is made.
  mol = ReadOne(sg(1, 5, 0.0) + sg(2, 5, 2.04) +
                    "LINK         SG  CYS A   5                 SG  CYS A   5     1555   1555  2.04  \n",
                kDefault);
  EXPECT_EQ(mol->NumBonds(), 0u);
}

TEST(PDBReaderTests, LinkResidueNumbers) {
  struct Case {
    const char* text;
    bool ok;
    int number;
    const char* error;
  };
  // Parsing goes as with stoi: leading blanks and a sign are accepted and reading stops at the
  // first other character, so "  -7A" gives -7 while "  A1 " has no digit to start with. The
  // smallest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
  const Case cases[] = {{"   12", true, 12, ""},   {"  -7A", true, -7, ""},  {" +3 ", true, 3, ""},
                        {"     ", false, 0, "invalid stoi argument"},     {"  A1 ", false, 0, "invalid stoi argument"},
                        {"99999999999", false, 0, "stoi argument out of range"},
                        {"-2147483648", true, -2147483647 - 1, ""}};
  for (const Case& c : cases) {
    int number = 0;
    const char* error = "";
    EXPECT_EQ(QZParseLinkResidueNumber(c.text, number, &error), c.ok) << c.text;
    // The number is compared only after a success; after a failure the return value and the error
    // text are what counts.
    if (c.ok) {
      EXPECT_EQ(number, c.number) << c.text;
    }
    EXPECT_STREQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace QZChem
