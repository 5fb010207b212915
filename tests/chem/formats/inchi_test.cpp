/*
 * Checks the writing of InChI and InChIKey, the parsing of InChI text, and both through the format
 * codes of the molecule streams. Most write tests build a molecule from SMILES, convert it and
 * compare the text; the parse tests go the other way, and the round trips feed the parsed
 * structure back to the writer. Failures are judged by the messages as well as the result, so an
 * error capture has to be alive before the call that is expected to complain. The flavor bits
 * select layers and the title, while wild-card atoms can be admitted only through the options
 * record.
 */
#include "chem/formats/inchi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/format_handlers.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/mol_string.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/group.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_capture.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

using QZSystem::QZDrainIter;
using QZSystem::QZErrorCapture;

constexpr std::uint32_t kNoTitle = 0x02;  // stereo only

// The failure is reported with EXPECT because ASSERT can only be used in functions that return
// void; after a bad SMILES the caller still gets a molecule to work on.
std::unique_ptr<QZMolBase> Smiles(const std::string& text) {
  std::unique_ptr<QZMolBase> mol(QZNewMol(1));
  EXPECT_TRUE(QZReadSmiles(*mol, text)) << text;
  return mol;
}

std::string InChIOf(const std::string& smiles, std::uint32_t flavor = kNoTitle) {
  return QZMakeInChIText(*Smiles(smiles), flavor, "test");
}

// The length is compared first because the subtraction is unsigned and would wrap for a text
// shorter than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(InChIWriteTest, OptionStringsFollowTheFlavor) {
  // Compared with 0x82, clearing 0x02 adds -SNon, 0x08 adds -FixedH and 0x10 adds -RecMet. With
  // 0x40 set, 0x20 decides between -SRel (0x61) and -SRac (0x41), and neither of these two has
  // -SNon although 0x02 is clear. Both also have 0x01 set and lack -DoNotAddH.
  const struct {
    std::uint32_t flavor;
    const char* options;
  } cases[] = {
      {0x82, " -DoNotAddH -W60"},        {0x00, " -DoNotAddH -SNon -W60"},   {0x61, " -SRel -W60"},
      {0x41, " -SRac -W60"},             {0x8A, " -DoNotAddH -FixedH -W60"}, {0x92, " -DoNotAddH -RecMet -W60"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QZInChIOptionString(QZInChIOptionsFromFlavor(c.flavor)), c.options) << std::hex << c.flavor;
  }
  // These fields start from a flavor record and are set by hand. A timeout of 0 leaves out the -W
  // option altogether instead of writing -W0.
  QZInChIOptions all = QZInChIOptionsFromFlavor(0x02);
  all.UnknownStereoAlways = all.DistinctUnknownStereo = all.WildcardAtoms = true;
  all.TimeoutSeconds = 0;
  EXPECT_EQ(QZInChIOptionString(all), " -DoNotAddH -SUU -SLUUD -NPZz");
}

TEST(InChIWriteTest, ValuesOutOfRangeStopTheConversion) {
  // Each case breaks one limit and leaves the other value at 0, so the message can only come from
  // that value. A charge has to fit a signed char, -128 to 127, and an isotope a short, at most
  // 32767.
  const struct {
    int charge;
    unsigned isotope;
    const char* message;
  } cases[] = {
      {300, 0, "Unable to create InChI because of invalid formal charge: (int)300 is greater than the maximum "
               "(signed char)127"},
      {-200, 0, "Unable to create InChI because of invalid formal charge: (int)-200 is less than the minimum "
                "(signed char)-128"},
      {0, 40000, "Unable to create InChI because of invalid isotope: (unsigned int)40000 is greater than the "
                 "maximum (short)32767"},
  };
  for (const auto& c : cases) {
    auto mol = Smiles("CC");
    QZAtomBase* atom = QZDrainIter(mol->GetAtoms())[0];
    atom->SetFormalCharge(c.charge);
    atom->SetIsotope(c.isotope);
    QZErrorCapture capture;
    // No InChI is made from a clipped value: the result is empty, and the message is the only one
    // raised.
    EXPECT_EQ(QZCreateInChI(*mol, QZInChIOptionsFromFlavor(kNoTitle)), "");
    EXPECT_EQ(capture.Text(), c.message);
  }
}

TEST(InChIWriteTest, AlanineTextKeyAndTitle) {
  // The text after the SMILES becomes the title. It shows up in the key only with 0x82, where bit
  // 0x80 appends it after a blank.
  auto mol = Smiles("C[C@H](N)C(=O)O L-alanine");
  const unsigned atoms = mol->NumAtoms();
  EXPECT_EQ(QZMakeInChIText(*mol, kNoTitle, "test"),
            "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s1");
  EXPECT_EQ(QZMakeInChIKeyText(*mol, kNoTitle, "test"), "QNAYBMKLOCPYGJ-REOHCLBHSA-N");
  EXPECT_EQ(QZMakeInChIKeyText(*mol, 0x82, "test"), "QNAYBMKLOCPYGJ-REOHCLBHSA-N L-alanine");
  // The stereo hydrogen is explicit in the working copy only.
  EXPECT_EQ(mol->NumAtoms(), atoms);
  // Atom 1 is the stereo centre. Its hydrogen is still counted on the atom, and the atom count
  // checked above has not grown, so writing leaves the caller's molecule as it was.
  EXPECT_EQ(QZDrainIter(mol->GetAtoms())[1]->GetTotalHCount(), 1u);
  // Without 0x02 the stereo layer goes.
  EXPECT_EQ(InChIOf("C[C@H](N)C(=O)O", 0), "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)");
}

TEST(InChIWriteTest, AtomCountOutsideOneTo1023) {
  const std::string message =
      "QZCreateInChI: InChI only supports molecules with between 1 and 1023 atoms! (note: large molecule support "
      "is experimental)";
  std::unique_ptr<QZMolBase> empty(QZNewMol(1));
  empty->SetTitle("nothing");
  std::unique_ptr<QZMolBase> large(QZNewMol(1));
  // With 1024 unconnected carbons this molecule is one atom over the limit, as the empty one is
  // one atom under it.
  for (int i = 0; i < 1024; ++i) large->NewAtom(6);
  for (QZMolBase* mol : {empty.get(), large.get()}) {
    QZErrorCapture capture;
    EXPECT_EQ(QZMakeInChIText(*mol, kNoTitle, "test"), "");
    EXPECT_EQ(capture.Text(), message);
  }
  QZErrorCapture capture;
  // The title is appended even when there is no InChI, so the text is a blank and the title. The
  // writers of the format codes do not pass this on; MoleculesWithoutAnInChIWriteNothing below
  // checks that.
  EXPECT_EQ(QZMakeInChIText(*empty, 0x80, "test"), " nothing");
}

TEST(InChIWriteTest, StereoCentresOfThreeNeighbours) {
  // The two sulfoxides are mirror images: both have /t9- and only /m0 against /m1 tells them
  // apart. In the aziridine the carbons are numbered 1 to 4 and the nitrogen 5, so "4?" is the
  // ring carbon left unmarked in the SMILES and "5-" the marked nitrogen.
  const struct {
    const char* smiles;
    const char* end;
  } cases[] = {
      {"C[S@](=O)c1ccccc1", "/t9-/m0/s1"},
      {"C[S@@](=O)c1ccccc1", "/t9-/m1/s1"},
      {"C[S@+](CC)c1ccccc1", "/t10-/m1/s1"},
      {"C[N@]1CC1C", "/t4?,5-/m0/s1"},
  };
  for (const auto& c : cases) {
    const std::string text = InChIOf(c.smiles);
    EXPECT_TRUE(EndsWith(text, c.end)) << c.smiles << " gave " << text;
  }
}

TEST(InChIWriteTest, WedgeMarksCountAtTheirBeginAtom) {
  // Alanine drawn flat: centre 1 at the origin, the wedge from it to the methyl.
  auto mol = Smiles("CC(N)C(=O)O");
  const std::vector<QZAtomBase*> atoms = QZDrainIter(mol->GetAtoms());
  // The order is that of the SMILES: methyl, centre, nitrogen, carboxyl carbon and its two
  // oxygens. All z are 0, so the configuration can come only from the bond mark.
  const double xyz[][3] = {{0, 1.5, 0}, {0, 0, 0}, {-1.3, -0.75, 0}, {1.3, -0.75, 0}, {2.6, 0, 0}, {1.3, -2.25, 0}};
  for (std::size_t i = 0; i < atoms.size(); ++i) mol->SetCoords(atoms[i], xyz[i]);
  mol->SetDimension(2);
  QZBondBase* bond = mol->GetBond(atoms[0], atoms[1]);
  // The first half of the test needs the mark to begin at the methyl. If the SMILES reader built
  // the bond the other way round, the expectations below would be exchanged, so the test stops
  // here.
  ASSERT_EQ(bond->GetBeginAtom(), atoms[0]);
  QZSetMDLBondStereoMark(*bond, QZMDLBondMark::Wedge);
  // Marked at the methyl end: the centre has no mark of its own.
  const std::string atMethyl = QZMakeInChIText(*mol, kNoTitle, "test");
  EXPECT_EQ(atMethyl, "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)");
  // The mark is not set again: swapping the ends alone moves its beginning to the centre, and the
  // stereo layer appears.
  bond->SwapEnds();
  const std::string atCentre = QZMakeInChIText(*mol, kNoTitle, "test");
  // Either hand is accepted here. What counts is that the centre is now defined, and that the hash
  // below gives the opposite hand.
  EXPECT_TRUE(EndsWith(atCentre, "/t2-/m0/s1") || EndsWith(atCentre, "/t2-/m1/s1")) << atCentre;
  QZSetMDLBondStereoMark(*bond, QZMDLBondMark::Hash);
  const std::string hashed = QZMakeInChIText(*mol, kNoTitle, "test");
  // The last five characters are "m0/s1" or "m1/s1", so this compares the hand alone.
  EXPECT_NE(hashed.substr(hashed.size() - 5), atCentre.substr(atCentre.size() - 5));
}

TEST(InChIWriteTest, UnknownElementIsTheLibrarysWarning) {
  // An atomic number beyond the element table has no symbol, which the library refuses.
  std::unique_ptr<QZMolBase> mol(QZNewMol(1));
  // One past the last number of the element table is the smallest number without a symbol.
  mol->NewAtom(QZMaxAtomicNum + 1);
  QZErrorCapture capture;
  EXPECT_EQ(QZMakeInChIText(*mol, kNoTitle, "test"), "");
  // The library's own warning is passed on first, and the general message that no InChI was
  // generated follows it.
  ASSERT_EQ(capture.Messages().size(), 2u);
  EXPECT_EQ(capture.Messages()[0].text, "Unknown element(s):");
  EXPECT_EQ(capture.Messages()[0].level, QZSystem::QZErrorLevel::Warning);
  EXPECT_EQ(capture.Messages()[1].text, "QZCreateInChI: No InChI string generated!");
  // Every element of the table is known to the library, the heaviest ones too.
  for (const char* element : {"Rf", "Db", "Cn", "Og"}) {
    // An atom in brackets without H has no hydrogens, so the formula, and with it the whole text
    // after the prefix, is just the symbol.
    EXPECT_EQ(InChIOf(std::string("[") + element + "]"), std::string("InChI=1S/") + element);
  }
}

// No flavor asks for wild-card atoms; the options record does. They are sent as "*", which
// the extended call names "Zz" under the option "NPZz".
TEST(InChIWriteTest, WildcardAtomsThroughTheOptionsRecord) {
  // Even with all eight low bits set the wild cards stay off.
  EXPECT_FALSE(QZInChIOptionsFromFlavor(0xFF).WildcardAtoms);
  QZInChIOptions options = QZInChIOptionsFromFlavor(kNoTitle);
  options.WildcardAtoms = true;
  // An empty key means that no key is compared for that case. Wild cards turn the prefix from 1S
  // to 1B, and the key changes with it: it has B where the key of ethanol has S, in "OYBA" against
  // "OYSA".
  const struct {
    const char* smiles;
    const char* inchi;
    const char* key;
  } cases[] = {
      {"CC*", "InChI=1B/C2H5Zz/c1-2-3/h2H2,1H3", "ZPJUWGRAFMFXJG-UHFFFAOYBA-N"},
      {"*", "InChI=1B/Zz", ""},
      {"*C[C@H](N)C(=O)O", "InChI=1B/C3H6NO2Zz/c4-2(1-7)3(5)6/h2H,1,4H2,(H,5,6)/t2-/m0/s1", ""},
      // Without a wild card the plain call gives the standard InChI as before.
      {"CCO", "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3", "LFQSCWFLJHTTHZ-UHFFFAOYSA-N"},
  };
  for (const auto& c : cases) {
    auto mol = Smiles(c.smiles);
    const unsigned atoms = mol->NumAtoms();
    QZErrorCapture capture;
    EXPECT_EQ(QZCreateInChI(*mol, options), c.inchi) << c.smiles;
    if (*c.key != '\0') {
      // MakeKey is set on a copy, since the shared record has to go on producing InChI text for
      // the next case. With it the same function returns the key instead of the text.
      QZInChIOptions key = options;
      key.MakeKey = true;
      EXPECT_EQ(QZCreateInChI(*mol, key), c.key) << c.smiles;
    }
    EXPECT_EQ(capture.Text(), "") << c.smiles;
    // The caller's molecule keeps its atoms, the wild cards as atomic number 0.
    EXPECT_EQ(mol->NumAtoms(), atoms);
    // Sending the atom as "*" must not show in the caller's molecule.
    if (c.smiles[0] == '*') EXPECT_EQ(QZDrainIter(mol->GetAtoms())[0]->GetAtomicNum(), 0u);
  }
}

TEST(InChIWriteTest, WildcardAndCrowdedAtomsFail) {
  QZErrorCapture capture;
  // InChIOf takes its options from a flavor, so the wild card is refused. The quotes in the
  // message hold the title, which is empty here.
  EXPECT_EQ(InChIOf("*C"), "");
  EXPECT_EQ(capture.Messages().at(0).text,
            "Unable to create InChI from molecule '' with wild card atoms: QZAtomBase::GetAtomicNum() == 0.");
}

TEST(InChIWriteTest, DoubleBondEndWithoutNeighbourGivesNoElement) {
  auto mol = Smiles("C/C=C/C");
  const std::string expected = "InChI=1S/C4H8/c1-3-4-2/h3-4H,1-2H3/b4-3+";
  EXPECT_EQ(QZMakeInChIText(*mol, kNoTitle, "test"), expected);
  // The stereo bond loses the only other neighbour of one end.
  auto lone = Smiles("F/C=C/F");
  // Atom 3 is the second fluorine. The carbon it was bonded to keeps its one hydrogen and has no
  // neighbour left to state the double bond geometry by, so the /b layer is dropped without a
  // message and the rest is still written.
  lone->DeleteAtom(QZDrainIter(lone->GetAtoms())[3]);
  QZErrorCapture capture;
  EXPECT_EQ(QZMakeInChIText(*lone, kNoTitle, "test"), "InChI=1S/C2H2F/c1-2-3/h1-2H");
  EXPECT_EQ(capture.Text(), "");
}

TEST(InChIWriteTest, HydrogenIsotopesBeyondTritiumFail) {
  auto mol = Smiles("[4H]C");
  QZErrorCapture capture;
  EXPECT_EQ(InChIOf("[4H]C"), "");
  EXPECT_EQ(capture.Messages().at(0).text, "QZCreateInChI: InChI does not support hydrogen isotopes beyond [3H]!");
  // Deuterium is within the range and is written in the isotopic layer as /i1D, one D on atom 1.
  EXPECT_EQ(InChIOf("[2H]C"), "InChI=1S/CH4/h1H4/i1D");
}

// Parsing.

TEST(InChIParseTest, MethaneAndItsTitleAndAuxInfo) {
  std::unique_ptr<QZMolBase> mol(QZNewMol(1));
  EXPECT_TRUE(QZParseInChI(*mol, "InChI=1S/CH4/h1H4"));
  ASSERT_EQ(mol->NumAtoms(), 1u);
  const QZAtomBase* carbon = QZDrainIter(mol->GetAtoms())[0];
  EXPECT_EQ(carbon->GetAtomicNum(), 6u);
  // The hydrogens of the /h layer become a count on the carbon and not atoms, which is why the
  // molecule has a single atom.
  EXPECT_EQ(carbon->GetImplicitHCount(), 4u);
  EXPECT_STREQ(mol->GetTitle(), "");
  EXPECT_FALSE(mol->HasData("InChIAuxInfo"));

  std::unique_ptr<QZMolBase> titled(QZNewMol(1));
  // The text is cut in three: the InChI up to the first blank, the title, and from "AuxInfo=" on
  // the auxiliary data, which is stored with that prefix and not in the title.
  EXPECT_TRUE(QZParseInChI(*titled, "InChI=1S/CH4/h1H4 methane AuxInfo=1/0/N:1/rA:1C/rB:/rC:;"));
  EXPECT_STREQ(titled->GetTitle(), "methane");
  EXPECT_EQ(titled->GetStringDataByName("InChIAuxInfo"), "AuxInfo=1/0/N:1/rA:1C/rB:/rC:;");
  EXPECT_EQ(titled->NumAtoms(), 1u);

  std::unique_ptr<QZMolBase> blanks(QZNewMol(1));
  // Only one blank separates the InChI from the title; a second one belongs to the title.
  EXPECT_TRUE(QZParseInChI(*blanks, "InChI=1S/CH4/h1H4  methane"));
  EXPECT_STREQ(blanks->GetTitle(), " methane");
}

TEST(InChIParseTest, DeuteriumStaysExplicit) {
  std::unique_ptr<QZMolBase> mol(QZNewMol(1));
  EXPECT_TRUE(QZParseInChI(*mol, "InChI=1S/CH4/h1H4/i1D"));
  // Plain hydrogens are only counted, but an isotope needs an atom of its own to carry it. So
  // there are two atoms, and the carbon counts 3 hydrogens instead of 4.
  ASSERT_EQ(mol->NumAtoms(), 2u);
  const std::vector<QZAtomBase*> atoms = QZDrainIter(mol->GetAtoms());
  EXPECT_EQ(atoms[0]->GetImplicitHCount(), 3u);
  EXPECT_EQ(atoms[1]->GetAtomicNum(), 1u);
  EXPECT_EQ(atoms[1]->GetIsotope(), 2u);
}

TEST(InChIParseTest, RelativeAndRacemicLayersMakeGroups) {
  // The /s2 layer (relative) gives an MDLOr group and /s3 (racemic) an MDLAnd group. In the last
  // case the main layers say /s2 and the isotopic ones /s3; with two answers no group is made and
  // a message is raised. Type 0 stands for that outcome.
  const struct {
    const char* inchi;
    unsigned type;
    const char* message;
  } cases[] = {
      {"InChI=1/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s2", QZGroupType::MDLOr, ""},
      {"InChI=1/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s3", QZGroupType::MDLAnd, ""},
      {"InChI=1/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s2/i1D/t2-/m0/s3", 0,
       "Ambiguous rel/rac stereochemistry detected"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<QZMolBase> mol(QZNewMol(1));
    QZErrorCapture capture;
    QZParseInChI(*mol, c.inchi);
    EXPECT_EQ(capture.Text(), c.message) << c.inchi;
    EXPECT_GE(mol->NumAtoms(), 6u) << c.inchi;  // 7 with the deuterium
    EXPECT_EQ(mol->NumGroups(), c.type == 0 ? 0u : 1u) << c.inchi;
    if (c.type != 0 && mol->NumGroups() == 1) {
      const auto groups = QZDrainIter(mol->GetGroups());
      EXPECT_EQ(groups[0]->GetGroupType(), c.type);
    }
  }
}

TEST(InChIParseTest, AlleneStereoIsDropped) {
  std::unique_ptr<QZMolBase> mol(QZNewMol(1));
  {
    QZErrorCapture capture;
    // False does not mean an empty molecule here: the stereo is dropped and reported, but all 5
    // atoms are kept.
    EXPECT_FALSE(QZParseInChI(*mol, "InChI=1S/C5H8/c1-3-5-4-2/h3-4H,1-2H3/t5-/m0/s1"));
    EXPECT_EQ(capture.Text(), "Ignoring unsupported allene and cumulene stereochemistry");
    EXPECT_EQ(mol->NumAtoms(), 5u);
  }
  std::unique_ptr<QZMolBase> unknown(QZNewMol(1));
  QZErrorCapture capture;
  // With "?" the centre has no configuration that could be lost, so the same skeleton is read with
  // success and without a message.
  EXPECT_TRUE(QZParseInChI(*unknown, "InChI=1S/C5H8/c1-3-5-4-2/h3-4H,1-2H3/t5?"));
  EXPECT_EQ(capture.Text(), "");
}

TEST(InChIParseTest, MalformedTextNeverReachesTheLibrary) {
  // The first two crashed an earlier version of the library.
  for (const char* text : {"InChI=1S/H2O.", "InChI=1S/C2H6/c2", "garbage", "InChI=1S/", "InChI=1S/C2H6/c1-3",
                           "InChI=1S/C2H6/c1-2/t3-", "InChI=1S/Xx", "InChI=1S/C2H6/c1-2/h1-2H3/r",
                           // Found by fuzzing an earlier version: overran a buffer in the library's
                           // fixed-H parser (a connection layer has no place among the fixed-H ones).
                           "InChI=1S/C1/f15N5/c",
                           // Fixed-H and reconnected layers out of place, and the wild card outside
                           // an InChI=1B.
                           "InChI=1/CH2O2/c2-1-3/h1H,(H,2,3)/f/h2H/f", "InChI=1/CH2O2/c2-1-3/h1H,(H,2,3)/f/h2H/p+1",
                           "InChI=1/CH2O2/c2-1-3/h1H,(H,2,3)/f/h2H/r", "InChI=1/CH2O2/c2-1-3/h1H,(H,2,3)/f/h123456H",
                           "InChI=1/CH2O2/c2-1-3/h1H,(H,2,3)/f/h2H!",
                           "InChI=1/CH4/h1H4/rCH4/h1H4/rCH4", "InChI=1/CH4/h1H4/rC2H6/h1-2H3",
                           "InChI=1S/C2H5Zz/c1-2-3/h2H2,1H3", "InChI=1B/C2H5Zx/c1-2-3/h2H2,1H3"}) {
    std::unique_ptr<QZMolBase> mol(QZNewMol(1));
    QZErrorCapture capture;
    EXPECT_FALSE(QZParseInChI(*mol, text)) << text;
    // The whole captured text is our single message, so the library has added nothing of its own.
    EXPECT_EQ(capture.Text(), std::string("QZParseInChI failed on '") + text + "'");
    EXPECT_EQ(mol->NumAtoms(), 0u);
  }
  // Fixed-H layers that pass the check but not the library: refused with its reasons after
  // ours, and nothing of what the library read is kept (or leaked).
  for (const char* text : {"InChI=1/CH2O2/c2-1-3/h1H,(H,2,3)/fC2/h2H", "InChI=1/CH2O2/c2-1-3/h1H,(H,2,3)/f/h2H,1H",
                           "InChI=1/CH2O2/c2-1-3/h1H,(H,2,3)/f/h2H/o(1,2)"}) {
    std::unique_ptr<QZMolBase> mol(QZNewMol(1));
    QZErrorCapture capture;
    EXPECT_FALSE(QZParseInChI(*mol, text)) << text;
    ASSERT_FALSE(capture.Messages().empty()) << text;
    // Only the first message is compared, since the library's reasons follow it in its own
    // wording.
    EXPECT_EQ(capture.Messages()[0].text, std::string("QZParseInChI failed on '") + text + "'");
    EXPECT_EQ(mol->NumAtoms(), 0u);
  }
  std::unique_ptr<QZMolBase> mol(QZNewMol(1));
  QZErrorCapture capture;
  // Title and auxiliary data are split off before the InChI is judged, so they are set even though
  // the InChI itself is refused.
  EXPECT_FALSE(QZParseInChI(*mol, "InChI=1S/H2O. water AuxInfo=1/0"));
  EXPECT_STREQ(mol->GetTitle(), "water");
  EXPECT_EQ(mol->GetStringDataByName("InChIAuxInfo"), "AuxInfo=1/0");
}

// Fixed-H (/f, with the component order /o) and reconnected-metal (/r) layers are read
// through the library: each gives the structure that writes the same text again.
TEST(InChIParseTest, FixedHAndReconnectedLayersRoundTrip) {
  // The flavor has to ask for the layers of its text, or they would be missing when it is written
  // again: 0x0A is 0x08 (fixed H) with stereo, 0x12 is 0x10 (reconnected metal) with stereo, and
  // 0x1A has both.
  const struct {
    std::uint32_t flavor;
    const char* inchi;
  } cases[] = {
      // 2-pyridone and 2-hydroxypyridine share the main layers; the fixed-H layer puts the
      // hydrogen on the nitrogen or on the oxygen.
      {0x0A, "InChI=1/C5H5NO/c7-5-3-1-2-4-6-5/h1-4H,(H,6,7)/f/h6H"},
      {0x0A, "InChI=1/C5H5NO/c7-5-3-1-2-4-6-5/h1-4H,(H,6,7)/f/h7H"},
      {0x0A, "InChI=1/C3H4O4.Na/c4-2(5)1-3(6)7;/h1H2,(H,4,5)(H,6,7);/q;+1/p-1/fC3H3O4.Na/h4H;/q-1;m"},
      {0x0A, "InChI=1/2C5H5NO/c2*7-5-3-1-2-4-6-5/h2*1-4H,(H,6,7)/i7+2;/f/h7H;6H/i;7+2/o(1,2)"},
      {0x0A, "InChI=1/3C3H7NO/c3*1-3(5)4-2/h3*1-2H3,(H,4,5)/i1D;;/f/h5H;2*4H/b4-3-;;/i;1D;/o(1,2)"},
      {0x12, "InChI=1/2C7H12O2.Cu/c2*1-3-6(8)5-7(9)4-2;/h2*3-5H2,1-2H3;/q;;+4/rC14H24CuO4/"
             "c1-5-11-9-12(6-2)17-15(16-11)18-13(7-3)10-14(8-4)19-15/h5-10H2,1-4H3/q+4"},
      {0x1A, "InChI=1/C20H27O3.BrH.Hg/c1-19(2)15-10-11-20(19,3)17(12-15)23-18(21)13-16(22-4)14-8-6-5-7-9-14;;"
             "/h5-9,13,15-17H,10-12H2,1-4H3;1H;/q;;+1/p-1/fC20H27O3.Br.Hg/h;1h;/q;-1;m/rC20H27BrHgO3/"
             "c1-19(2)14-10-11-20(19,3)15(12-14)25-18(23)16(22-21)17(24-4)13-8-6-5-7-9-13/h5-9,14-17H,10-12H2,1-4H3"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(QZIsWellFormedInChI(c.inchi)) << c.inchi;
    std::unique_ptr<QZMolBase> mol(QZNewMol(1));
    QZErrorCapture capture;
    EXPECT_TRUE(QZParseInChI(*mol, c.inchi)) << c.inchi;
    EXPECT_EQ(capture.Text(), "") << c.inchi;
    // Comparing the text written again shows that the extra layers ended up in the structure and
    // were not merely accepted.
    EXPECT_EQ(QZMakeInChIText(*mol, c.flavor, "test"), c.inchi);
  }
  // The fixed-H layer decides where the mobile hydrogen sits.
  std::unique_ptr<QZMolBase> pyridone(QZNewMol(1));
  ASSERT_TRUE(QZParseInChI(*pyridone, cases[0].inchi));
  const std::vector<QZAtomBase*> atoms = QZDrainIter(pyridone->GetAtoms());
  ASSERT_EQ(atoms.size(), 7u);
  // InChI numbers atoms from 1, so the "6H" of the /f layer is index 5, the nitrogen. The oxygen,
  // atom 7 at index 6, is left without a hydrogen.
  EXPECT_EQ(atoms[5]->GetAtomicNum(), 7u);
  EXPECT_EQ(atoms[5]->GetImplicitHCount(), 1u);
  EXPECT_EQ(atoms[6]->GetImplicitHCount(), 0u);
}

// An InChI=1B with the wild card "Zz" reads as an atom of atomic number 0, which writes
// the same text again when wild cards are admitted.
TEST(InChIParseTest, WildcardInChIRoundTrips) {
  QZInChIOptions options = QZInChIOptionsFromFlavor(kNoTitle);
  options.WildcardAtoms = true;
  for (const char* inchi : {"InChI=1B/C2H5Zz/c1-2-3/h2H2,1H3", "InChI=1B/Zz",
                            "InChI=1B/C3H6NO2Zz/c4-2(1-7)3(5)6/h2H,1,4H2,(H,5,6)/t2-/m0/s1"}) {
    std::unique_ptr<QZMolBase> mol(QZNewMol(1));
    QZErrorCapture capture;
    EXPECT_TRUE(QZParseInChI(*mol, inchi)) << inchi;
    const std::vector<QZAtomBase*> atoms = QZDrainIter(mol->GetAtoms());
    // Exactly one atom may have number 0; the others come from the formula as ordinary elements.
    EXPECT_EQ(std::count_if(atoms.begin(), atoms.end(), [](const QZAtomBase* a) { return a->GetAtomicNum() == 0; }),
              1)
        << inchi;
    // The record with WildcardAtoms is needed for writing as well, because a plain flavor refuses
    // these atoms.
    EXPECT_EQ(QZCreateInChI(*mol, options), inchi);
    EXPECT_EQ(capture.Text(), "") << inchi;
  }
}

TEST(InChIParseTest, StereoRoundTrips) {
  // The texts are not spelled out here: what the writer gives has to survive reading and writing
  // again. The cases cover both hands, both double bond geometries, a sulfur centre and a ring
  // with two centres; the last one tests isotopes instead of stereo.
  for (const char* smiles : {"C[C@H](N)C(=O)O", "C[C@@H](N)C(=O)O", "C/C=C/C", "C/C=C\\C", "F/C=C/Cl",
                             "C[S@](=O)c1ccccc1", "C[C@H]1CC[C@@H](C)CC1", "[2H]C([2H])C"}) {
    const std::string inchi = InChIOf(smiles);
    std::unique_ptr<QZMolBase> mol(QZNewMol(1));
    EXPECT_TRUE(QZParseInChI(*mol, inchi)) << inchi;
    EXPECT_EQ(QZMakeInChIText(*mol, kNoTitle, "test"), inchi) << smiles;
  }
}

TEST(InChIDispatchTest, WritesAndReadsThroughTheFormatCodes) {
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  ASSERT_TRUE(QZReadMoleculeFromString(*mol, QZFormat::SMI, 0, false, "C[C@H](N)C(=O)O alanine\n"));
  std::string text;
  // The format writer ends the record with a newline, which QZMakeInChIText does not add; bit 0x80
  // of the flavor brings the title.
  ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::INCHI, 0x82, false, *mol));
  EXPECT_EQ(text, "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)/t2-/m0/s1 alanine\n");
  ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::INCHIKEY, 0x82, false, *mol));
  EXPECT_EQ(text, "QNAYBMKLOCPYGJ-REOHCLBHSA-N alanine\n");

  std::unique_ptr<QZMCMolBase> read(QZNewMCMol(1));
  // A record has to begin at the start of its line. The comment and the water InChI behind a blank
  // are passed over, so the first molecule read is methane.
  ASSERT_TRUE(QZReadMoleculeFromString(*read, QZFormat::INCHI, 0, false,
                                       "# comment\n InChI=1S/H2O/h1H2\nInChI=1S/CH4/h1H4 methane\n"));
  EXPECT_STREQ(read->GetTitle(), "methane");
  EXPECT_EQ(read->NumAtoms(), 1u);

  // A line longer than any fixed buffer is read whole: a water InChI beyond byte 32767
  // stays part of the title and is no second record.
  std::string line = "InChI=1S/CH4/h1H4 " + std::string(32767, 'x') + " InChI=1S/H2O/h1H2\n";
  qzmolistream in;
  ASSERT_TRUE(in.openstring(line));
  ASSERT_TRUE(in.SetFormat(QZFormat::INCHI));
  std::unique_ptr<QZMolBase> first(QZNewMol(1));
  ASSERT_TRUE(in.ReadGraphMol(*first));
  EXPECT_EQ(first->NumAtoms(), 1u);
  std::unique_ptr<QZMolBase> second(QZNewMol(1));
  // If the line were read in pieces, the water text at its end could be taken for a new record
  // here.
  EXPECT_FALSE(in.ReadGraphMol(*second));
}

// A molecule that has no InChI (more than 1023 atoms, or a wild-card atom) is refused by
// the writers of both codes: the reason is warned, nothing is written (no blank line, no
// title alone) and the writer answers false; the next molecule is written as usual.
TEST(InChIDispatchTest, MoleculesWithoutAnInChIWriteNothing) {
  const std::string tooLarge =
      "QZCreateInChI: InChI only supports molecules with between 1 and 1023 atoms! (note: large molecule support "
      "is experimental)";
  const std::string wildcard =
      "Unable to create InChI from molecule 'star' with wild card atoms: QZAtomBase::GetAtomicNum() == 0.";
  std::unique_ptr<QZMCMolBase> large(QZNewMCMol(1));
  for (int i = 0; i < 1024; ++i) large->NewAtom(6);
  large->SetTitle("large");
  std::unique_ptr<QZMCMolBase> star(QZNewMCMol(1));
  ASSERT_TRUE(QZReadMoleculeFromString(*star, QZFormat::SMI, 0, false, "*CC star\n"));
  std::unique_ptr<QZMCMolBase> ethanol(QZNewMCMol(1));
  ASSERT_TRUE(QZReadMoleculeFromString(*ethanol, QZFormat::SMI, 0, false, "CCO ethanol\n"));
  const struct {
    QZMCMolBase* mol;
    const std::string& message;
  } refused[] = {{large.get(), tooLarge}, {star.get(), wildcard}};
  const struct {
    unsigned format;
    const char* ethanol;
  } formats[] = {{QZFormat::INCHI, "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3 ethanol\n"},
                 {QZFormat::INCHIKEY, "LFQSCWFLJHTTHZ-UHFFFAOYSA-N ethanol\n"}};
  for (const auto& f : formats) {
    // The writer is taken from the handler table and called directly, so that its answer and the
    // stream contents can be checked separately.
    const QZMolWriterFn write = QZGetFormatHandlers(f.format).write;
    ASSERT_NE(write, nullptr);
    for (const auto& r : refused) {
      qzmolostream out;
      ASSERT_TRUE(out.SetFormat(f.format) && out.SetFlavor(f.format, 0x82) && out.openstring());
      QZErrorCapture capture;
      EXPECT_FALSE(write(out, *r.mol, 0x82)) << r.message;
      ASSERT_FALSE(capture.Messages().empty()) << r.message;
      EXPECT_EQ(capture.Messages()[0].text, r.message);
      // A refused molecule is a warning and not an error, in line with the stream staying usable
      // for the next one.
      EXPECT_EQ(capture.Messages()[0].level, QZSystem::QZErrorLevel::Warning);
      EXPECT_TRUE(write(out, *ethanol, 0x82));
      // Ethanol goes to the same stream right after the refusal. Its line being the whole contents
      // proves that the refused molecule left nothing behind.
      EXPECT_EQ(out.GetString(), f.ethanol) << r.message;

      // The string starts non-empty to show that a refused molecule clears it and that no earlier
      // text is left in it.
      std::string text = "unchanged";
      QZWriteMoleculeToString(text, f.format, 0x82, false, *r.mol);
      EXPECT_EQ(text, "") << r.message;
    }
  }
}

}  // namespace
}  // namespace QZChem
