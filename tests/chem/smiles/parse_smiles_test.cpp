/*
 * Exercises the SMILES parser from text to finished molecule: what lenient and strict mode accept,
 * which warnings come out, and which atoms, bonds, hydrogens, reaction roles and title result.
 * Most tests run a table of short texts through helpers whose result carries the success flag, the
 * messages and the molecule. A failed parse leaves behind what it had built, so atom and bond
 * counts are often checked on failures too. The closing tests cover appending to a molecule, the
 * string overloads, reuse of parser storage on one thread, and parallel parsing.
 */
#include "chem/smiles/parse_smiles.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "chem/model/formula.h"
#include "chem/model/perceived.h"
#include "chem/model/predicates.h"
#include "smiles_test_util.h"

namespace QZChem::Testing {
namespace {

TEST(ParseSmilesTest, UnclosedRingLeavesADummyAtomAndReportsWithACaret) {
  const Parsed p = Parse("C1CC");
  EXPECT_FALSE(p.ok);
  // The caret line carries the same "Warning: " prefix as the echoed text, so the three further
  // spaces put the caret under the fourth byte, the last one of C1CC. A ring left open is noticed
  // only at the end, so the caret cannot point to the digit that opened it.
  EXPECT_EQ(p.messages,
            "Warning: Problem parsing SMILES:\n"
            "Warning: Unclosed ring.\n"
            "Warning: C1CC\n"
            "Warning:    ^\n\n");
  const auto atoms = p.Atoms();
  ASSERT_EQ(atoms.size(), 4u);
  // The open end of the ring bond is held by a dummy atom: atomic number 0, with an isotope equal
  // to the ring number, here 1. Three carbons and the dummy make four atoms, and two chain bonds
  // plus the open ring bond make three bonds.
  EXPECT_EQ(atoms[3]->GetAtomicNum(), 0u);
  EXPECT_EQ(atoms[3]->GetIsotope(), 1u);
  EXPECT_TRUE(atoms[0]->IsConnected(atoms[3]));
  // The other bonds were made and typed before the failure.
  EXPECT_EQ(p.mol->NumBonds(), 3u);
}

TEST(ParseSmilesTest, FailuresAtTheEndNameTheirReason) {
  // A reaction needs two '>' or none, so CC>CC ends in the wrong role, while CC>> has both but no
  // atom after them, which strict mode refuses. In the row with a title, the space ends the
  // SMILES, so the backslash before it is left without the bond it marks.
  const struct {
    const char* text;
    bool strict;
    const char* reason;
  } cases[] = {
      {"CC>CC", false, "Incorrect reaction role."},
      {"", true, "Empty string is not allowed in strict mode"},
      {" C", true, "Leading space is not allowed in strict mode"},
      {"C.", true, "Strict mode without previous atom."},
      {"CC>>", true, "Strict mode without previous atom."},
      {"C(C", false, "Unclosed branch."},
      {"C=", false, "Bond without end atom."},
      {"Brc1ccccc1/", false, "Bond without end atom."},
      {"CC\\ title", false, "Bond without end atom."},
      {"C1CC2C", false, "Unclosed ring."},
  };
  for (const auto& c : cases) {
    const Parsed p = c.strict ? ParseStrict(c.text) : Parse(c.text);
    EXPECT_FALSE(p.ok) << c.text;
    // The reason is searched for together with its prefix and its newline, so a longer message
    // that merely begins with the same words does not match.
    EXPECT_NE(p.messages.find(std::string("Warning: ") + c.reason + "\n"), std::string::npos)
        << c.text << ": " << p.messages;
  }
}

TEST(ParseSmilesTest, RingClosureFaultsSayWhatIsWrong) {
  // The caret belongs under the closing digit, where both ends of the ring bond are known: for
  // C-1CCCC=1, eight spaces put it under the ninth byte. The last row uses number 1 again after
  // C1CC1 has closed it, so the clash must be found between the = and - of the second ring, not
  // with the first.
  const struct {
    const char* text;
    const char* reason;
    const char* caret;
  } cases[] = {
      {"C-1CCCC=1", "Ring closure bond types differ.", "        ^"},
      {"C11", "Ring closure to its own atom.", "  ^"},
      {"C1C1", "Ring closure duplicates a bond.", "   ^"},
      {"C1CC1C=1C=CC-1", "Ring closure bond types differ.", "             ^"},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.text);
    EXPECT_FALSE(p.ok) << c.text;
    EXPECT_EQ(p.messages, std::string("Warning: Problem parsing SMILES:\n") + "Warning: " + c.reason + "\n" +
                              "Warning: " + c.text + "\n" + "Warning: " + c.caret + "\n\n")
        << c.text;
  }
}

// Every failure of the scanner says why, before the echo and the caret.
TEST(ParseSmilesTest, ScannerFaultsNameTheirReason) {
  // The strict flag matters for the expected reason: C=-C, HC and C&1 parse in lenient mode, as
  // other tests here show, so they have a reason to report only when strict.
  const struct {
    const char* text;
    bool strict;
    const char* reason;
  } cases[] = {
      {"C%(100)CC%(100)", false, "Ring-bond numbers are 0 to 99; the form %(n) is not supported."},
      {"C%1CC%1", false, "'%' must be followed by two digits."},
      {"=C", false, "Bond symbol without an atom before it."},
      {"C=-C", true, "Two bond symbols in a row."},
      {"1CC1", false, "Ring-bond number without an atom before it."},
      {"C=(C)C", false, "A bond symbol before '('."},
      {"CC)C", false, "')' without an open branch."},
      {"C=.C", false, "A bond symbol before '.'."},
      {"C1CC>C1", false, "A ring bond is open at '>'."},
      {"C>C>C>C", false, "A reaction has at most two '>'."},
      {"C{Q}", true, "Unknown annotation in braces."},
      {"CbC", true, "Aromatic boron 'b' is not allowed in strict mode."},
      {"HC", true, "A bare hydrogen symbol is not allowed in strict mode."},
      {"[Xx]", false, "Unknown element in bracket atom."},
      {"[CH4", false, "Bracket atom without ']'."},
      {"[CH2H2]", false, "Hydrogen count given twice in a bracket atom."},
      {"[C+-]", false, "Charge given twice in a bracket atom."},
      {"[C+40000]", false, "Charge too large."},
      {"[C:x]", false, "Bad atom class: ':' takes a number and ends the bracket atom."},
      {"[C@@H@]", false, "Chirality given twice in a bracket atom."},
      {"[C@TH3]", false, "Bad chirality mark."},
      {"[C!]", false, "Character not allowed in a bracket atom."},
      {"[99999999999C]", false, "Isotope too large."},
      {"C&1", true, "'&' ring bonds are not allowed in strict mode."},
  };
  for (const auto& c : cases) {
    const Parsed p = c.strict ? ParseStrict(c.text) : Parse(c.text);
    EXPECT_FALSE(p.ok) << c.text;
    // Searching backwards from position 0 can match only at the start of the string. The header
    // and the reason must therefore be the first two lines, while the echo and caret after them
    // are left unchecked.
    EXPECT_EQ(p.messages.rfind(std::string("Warning: Problem parsing SMILES:\nWarning: ") + c.reason + "\n", 0), 0u)
        << c.text << ": " << p.messages;
  }
}

TEST(ParseSmilesTest, LenientModeAcceptsEmptyTextAndLeadingSpaces) {
  // Empty text is a success with no atoms and no message here, although strict mode refuses both
  // it and a leading space.
  const Parsed empty = Parse("");
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.mol->NumAtoms(), 0u);
  EXPECT_EQ(empty.messages, "");

  const Parsed spaced = Parse("  CC");
  EXPECT_TRUE(spaced.ok);
  EXPECT_EQ(spaced.mol->NumAtoms(), 2u);
}

TEST(ParseSmilesTest, NullTextFailsAtOnce) {
  QZGraphMolecule mol;
  // The cast names the const char* overload, since there are also overloads taking a std::string.
  // The options pointer is null as well, so the call has to fail without reading through either
  // pointer.
  EXPECT_FALSE(QZParseSmiles(mol, static_cast<const char*>(nullptr), nullptr));
  EXPECT_EQ(mol.NumAtoms(), 0u);
}

TEST(ParseSmilesTest, SyntaxErrorEchoesTheInputWithACaretUnderTheLastByteRead) {
  const Parsed p = Parse("CC?C title");
  EXPECT_FALSE(p.ok);
  // The echo shows the entire input, title included, and two spaces put the caret under the '?',
  // the third byte. The scan stops there, which is why the C after it never becomes an atom.
  EXPECT_EQ(p.messages,
            "Warning: Problem parsing SMILES:\n"
            "Warning: Character not allowed here.\n"
            "Warning: CC?C title\n"
            "Warning:   ^\n\n");
  // What was built stays.
  EXPECT_EQ(p.mol->NumAtoms(), 2u);
}

TEST(ParseSmilesTest, QuietSuppressesTheReportButNotTheStereoHydrogenLimit) {
  // By position, the first option keeps aromatic bond orders by skipping kekulization, the second
  // is strict mode and the third is quiet. The fourth is false wherever the list is written out in
  // these tests.
  const Parsed p = ParseWith("C1CC", QZSmilesParseOptions{false, false, true, false});
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.messages, "");

  const Parsed h = ParseWith("[CH9@]", QZSmilesParseOptions{false, false, true, false});
  EXPECT_FALSE(h.ok);
  // This message comes without the header, echo and caret of the other failures, and quiet mode
  // does not hold it back. Code that relies on quiet for silence must allow for it.
  EXPECT_EQ(h.messages, "Warning: Maximum of 8 explicit stereo hydrogens exceeded in SMILES input\n");
}

TEST(ParseSmilesTest, StereoHydrogenLimitAppliesOnlyToChiralAtoms) {
  // Hydrogens written on a chiral atom become atoms of their own, so nine of them exceed the limit
  // of eight. Without the '@' they stay a count of 9 on a single atom, and no limit of eight
  // applies.
  const Parsed chiral = Parse("[CH9@]");
  EXPECT_FALSE(chiral.ok);
  EXPECT_NE(chiral.messages.find("Maximum of 8 explicit stereo hydrogens exceeded in SMILES input"),
            std::string::npos);

  const Parsed plain = Parse("[CH9]");
  EXPECT_TRUE(plain.ok);
  ASSERT_EQ(plain.mol->NumAtoms(), 1u);
  EXPECT_EQ(plain.Atoms()[0]->GetImplicitHCount(), 9u);
}

TEST(ParseSmilesTest, BenzeneIsAromaticThenKekulized) {
  const Parsed p = Parse("c1ccccc1");
  ASSERT_TRUE(p.ok) << p.messages;
  EXPECT_EQ(p.messages, "");
  for (QZAtomBase* atom : p.Atoms()) {
    EXPECT_TRUE(atom->IsAromatic());
    EXPECT_EQ(atom->GetImplicitHCount(), 1u);
  }
  unsigned doubles = 0;
  for (QZBondBase* bond : p.Bonds()) {
    // The type keeps the aromatic value 5 after kekulization, while the order is rewritten to 1 or
    // 2. Code that wants the Kekule form must read the order, and code that wants the aromatic
    // bond must read the type or the flag.
    EXPECT_EQ(bond->GetIntType(), 5);
    EXPECT_TRUE(bond->IsAromatic());
    EXPECT_TRUE(bond->IsInRing());
    if (bond->GetOrder() == 2) ++doubles;
  }
  EXPECT_EQ(doubles, 3u);
  // Each carbon has one single and one double ring bond, 1 + 2 = 3. The implicit hydrogen is not
  // part of the explicit valence.
  for (QZAtomBase* atom : p.Atoms()) EXPECT_EQ(atom->GetExplicitValence(), 3u);
  EXPECT_TRUE(p.mol->IsPerceived(PerceivedFlag::Rings));
  EXPECT_TRUE(p.mol->IsPerceived(PerceivedFlag::AtomStereo));
  EXPECT_TRUE(p.mol->IsPerceived(PerceivedFlag::BondStereo));
}

TEST(ParseSmilesTest, KeepingAromaticBondOrdersWarnsUnlessQuiet) {
  const Parsed p = ParseWith("c1ccccc1", QZSmilesParseOptions{true, false, false, false});
  ASSERT_TRUE(p.ok);
  for (QZBondBase* bond : p.Bonds()) EXPECT_EQ(bond->GetOrder(), 5u);
  EXPECT_EQ(p.messages,
            "Warning: QZParseSmiles() : molecule has bond(s) with incorrect bond order due to skipping "
            "kekulization!\n");

  const Parsed quiet = ParseWith("c1ccccc1", QZSmilesParseOptions{true, false, true, false});
  EXPECT_TRUE(quiet.ok);
  EXPECT_EQ(quiet.messages, "");

  // The warning depends on an aromatic bond being present, not on the option alone: CC=C has none,
  // so skipping kekulization leaves nothing wrong and nothing is printed.
  const Parsed chain = ParseWith("CC=C", QZSmilesParseOptions{true, false, false, false});
  EXPECT_TRUE(chain.ok);
  EXPECT_EQ(chain.messages, "");
  EXPECT_EQ(chain.Bonds()[1]->GetOrder(), 2u);
}

TEST(ParseSmilesTest, AromaticBondsOutsideRingsKeepNoAromaticFlag) {
  const Parsed p = ParseWith("cc", QZSmilesParseOptions{true, false, true, false});
  ASSERT_TRUE(p.ok);
  // Two lower-case neighbours with no symbol between them get a bond of type 5 from the atoms
  // alone. The aromatic flag also needs a ring, so type and flag differ for this bond.
  EXPECT_EQ(p.Bonds()[0]->GetIntType(), 5);
  EXPECT_FALSE(p.Bonds()[0]->IsAromatic());
}

TEST(ParseSmilesTest, UnkekulizableSmilesFailsWithAWarning) {
  // Five ring carbons each need one double bond, but double bonds pair atoms: two of them serve
  // four carbons and leave the fifth over. The report for this has its own header and no caret,
  // and quiet mode does suppress it.
  const Parsed p = Parse("c1cccc1");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.messages,
            "Warning: QZParseSmiles() : unable to Kekulize SMILES:\n"
            "Warning: c1cccc1\n");
  const Parsed quiet = ParseWith("c1cccc1", QZSmilesParseOptions{false, false, true, false});
  EXPECT_FALSE(quiet.ok);
  EXPECT_EQ(quiet.messages, "");
}

TEST(ParseSmilesTest, RingClosures) {
  // On failure the counts include the dummy at the open end of a ring bond: C11 gives one carbon
  // and the dummy joined by one bond, and C1C1 gives three atoms and two bonds. C%5CC%5 fails at
  // the first '%', so only one atom exists. %01 and 1 are the same ring number, and a number may
  // be used again once closed: C1CC1C1CC1 has 3 + 3 ring bonds and one between the rings, 7 in
  // all.
  const struct {
    const char* text;
    bool ok;
    unsigned atoms;
    unsigned bonds;
  } cases[] = {
      {"C1CC1", true, 3, 3},   {"C11", false, 2, 1},      {"C1C1", false, 3, 2},
      {"C=1CC-1", false, 4, 3}, {"C%01CC1", true, 3, 3},   {"C%12CC%12", true, 3, 3},
      {"C%5CC%5", false, 1, 0}, {"C1CC1C1CC1", true, 6, 7}, {"1CC", false, 0, 0},
      {"C0CC0", true, 3, 3},
  };
  for (const auto& c : cases) {
    const Parsed p = ParseWith(c.text, QZSmilesParseOptions{false, false, true, false});
    EXPECT_EQ(p.ok, c.ok) << c.text;
    EXPECT_EQ(p.mol->NumAtoms(), c.atoms) << c.text;
    EXPECT_EQ(p.mol->NumBonds(), c.bonds) << c.text;
  }
}

TEST(ParseSmilesTest, RingClosureBondTypes) {
  const struct {
    const char* text;
    // A symbol at either digit settles the type for both, so C=1CC1 and C1CC=1 agree. With no
    // symbol, aromatic ends give 5 and other ends give 1, while an explicit '-' between aromatic
    // atoms overrides the 5.
    int closureType;
  } cases[] = {
      {"C=1CC1", 2}, {"C1CC=1", 2}, {"C=1CC=1", 2}, {"C1CC1", 1}, {"c1ccccc1", 5}, {"c1cccc-1", 1},
  };
  for (const auto& c : cases) {
    const Parsed p = ParseWith(c.text, QZSmilesParseOptions{true, false, true, false});
    ASSERT_TRUE(p.ok) << c.text;
    // The ring bond is made at the opening digit: the first bond.
    EXPECT_EQ(p.Bonds()[0]->GetIntType(), c.closureType) << c.text;
  }
  const Parsed p = Parse("C=1CC1");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.Bonds()[0]->GetOrder(), 2u);
  // The first carbon has the double ring bond and a single chain bond, so 4 - (2 + 1) leaves one
  // hydrogen. That holds only if the symbol at the opening digit is counted.
  EXPECT_EQ(p.Atoms()[0]->GetImplicitHCount(), 1u);
}

TEST(ParseSmilesTest, OrganicSubsetAndLenientAtoms) {
  // Lenient mode reads halogens in any mix of case and takes bare H, D and T in either case as far
  // as the rows show: t is atomic number 1 with isotope 3. In strict mode these rows fail, as does
  // the aromatic boron b.
  const struct {
    const char* text;
    bool lenientOk;
    bool strictOk;
    unsigned atomicNum;  // of the first atom
    unsigned isotope;
    bool aromatic;
  } cases[] = {
      {"Cl", true, true, 17, 0, false}, {"CL", true, false, 17, 0, false}, {"Br", true, true, 35, 0, false},
      {"BR", true, false, 35, 0, false}, {"B", true, true, 5, 0, false},  {"b", true, false, 5, 0, true},
      {"br", true, false, 35, 0, false}, {"bR", true, false, 35, 0, false}, {"*", true, true, 0, 0, false},
      {"H", true, false, 1, 0, false},  {"h", true, false, 1, 0, false},   {"D", true, false, 1, 2, false},
      {"t", true, false, 1, 3, false},  {"I", true, true, 53, 0, false},   {"s1cccc1", true, true, 16, 0, true},
  };
  for (const auto& c : cases) {
    const Parsed lenient = ParseWith(c.text, QZSmilesParseOptions{false, false, true, false});
    EXPECT_EQ(lenient.ok, c.lenientOk) << c.text;
    // A failed EXPECT does not end the loop, so this check keeps a parse that produced no atom
    // from being indexed.
    if (lenient.ok) {
      const QZAtomBase* atom = lenient.Atoms()[0];
      EXPECT_EQ(atom->GetAtomicNum(), c.atomicNum) << c.text;
      EXPECT_EQ(atom->GetIsotope(), c.isotope) << c.text;
      EXPECT_EQ(atom->IsAromatic(), c.aromatic) << c.text;
    }
    const Parsed strict = ParseWith(c.text, QZSmilesParseOptions{false, true, true, false});
    EXPECT_EQ(strict.ok, c.strictOk) << c.text;
  }
}

TEST(ParseSmilesTest, BracketAtoms) {
  const struct {
    const char* text;
    unsigned atomicNum;
    // [D] and [T] bring their own isotopes, 2 and 3, and in [13D] the symbol's 2 replaces the
    // written 13. The top value is that of a 32-bit unsigned, 4294967295; the longer 99999999999
    // is refused in another test.
    unsigned isotope;
    int charge;
    // This is the count as written, with no filling up to a normal valence, so [2H+] and [C:5]
    // have 0. The charge may stand before it, as in [C-H3], and 255 is the largest count accepted.
    unsigned hydrogens;
    // The number comes from ':' or, for the dummy symbols R and r, from the digits after the
    // letter: [r12] has atomic number 0 and map index 12.
    unsigned mapIdx;
    // Lower case alone does not make a bracket atom aromatic. The b, n, se, te and pb rows are
    // aromatic, while fe, cl, ca, i and h read as the plain element.
    bool aromatic;
  } cases[] = {
      {"[13CH4]", 6, 13, 0, 4, 0, false}, {"[Fe++]", 26, 0, 2, 0, 0, false},  {"[O-2]", 8, 0, -2, 0, 0, false},
      {"[N+0]", 7, 0, 0, 0, 0, false},    {"[NH4+]", 7, 0, 1, 4, 0, false},   {"[R1]", 0, 0, 0, 0, 1, false},
      {"[r12]", 0, 0, 0, 0, 12, false},   {"[D]", 1, 2, 0, 0, 0, false},      {"[13D]", 1, 2, 0, 0, 0, false},
      {"[T]", 1, 3, 0, 0, 0, false},      {"[Dy]", 66, 0, 0, 0, 0, false},    {"[Ts]", 117, 0, 0, 0, 0, false},
      {"[fe]", 26, 0, 0, 0, 0, false},    {"[h]", 1, 0, 0, 0, 0, false},      {"[se]", 34, 0, 0, 0, 0, true},
      {"[cl]", 17, 0, 0, 0, 0, false},    {"[ca]", 20, 0, 0, 0, 0, false},    {"[i]", 53, 0, 0, 0, 0, false},
      {"[b]", 5, 0, 0, 0, 0, true},       {"[te]", 52, 0, 0, 0, 0, true},     {"[pb]", 82, 0, 0, 0, 0, true},
      {"[Cl]", 17, 0, 0, 0, 0, false},    {"[Sc]", 21, 0, 0, 0, 0, false},    {"[Hg]", 80, 0, 0, 0, 0, false},
      {"[H]", 1, 0, 0, 0, 0, false},      {"[2H+]", 1, 2, 1, 0, 0, false},    {"[#6]", 6, 0, 0, 0, 0, false},
      {"[#255]", 255, 0, 0, 0, 0, false}, {"[*]", 0, 0, 0, 0, 0, false},      {"[C:5]", 6, 0, 0, 0, 5, false},
      {"[C:0]", 6, 0, 0, 0, 0, false},    {"[CH3:12]", 6, 0, 0, 3, 12, false}, {"[C-H3]", 6, 0, -1, 3, 0, false},
      {"[nH]", 7, 0, 0, 1, 0, true},      {"[0C]", 6, 0, 0, 0, 0, false},     {"[CH0]", 6, 0, 0, 0, 0, false},
      {"[C+++]", 6, 0, 3, 0, 0, false},   {"[CH255]", 6, 0, 0, 255, 0, false},
      {"[4294967295C]", 6, 4294967295u, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    const Parsed p = ParseWith(c.text, QZSmilesParseOptions{true, false, true, false});
    ASSERT_TRUE(p.ok) << c.text;
    ASSERT_EQ(p.mol->NumAtoms(), 1u) << c.text;
    const QZAtomBase* atom = p.Atoms()[0];
    EXPECT_EQ(atom->GetAtomicNum(), c.atomicNum) << c.text;
    EXPECT_EQ(atom->GetIsotope(), c.isotope) << c.text;
    EXPECT_EQ(atom->GetFormalCharge(), c.charge) << c.text;
    EXPECT_EQ(atom->GetImplicitHCount(), c.hydrogens) << c.text;
    EXPECT_EQ(atom->GetMapIdx(), c.mapIdx) << c.text;
    EXPECT_EQ(atom->IsAromatic(), c.aromatic) << c.text;
  }
}

TEST(ParseSmilesTest, NamedDummyAtoms) {
  // Some names that are not symbols still parse: [Uuo] becomes a dummy atom with number 0 that
  // keeps its letters as its name, whereas [Xx] and [Q] are refused.
  const Parsed p = Parse("[Uuo]C");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.Atoms()[0]->GetAtomicNum(), 0u);
  EXPECT_STREQ(p.Atoms()[0]->GetName(), "Uuo");
}

TEST(ParseSmilesTest, MalformedBracketAtoms) {
  // [#256] and [CH256] are one past the 255 accepted in the bracket atom table. [CL] fails
  // although bare CL is read as chlorine in lenient mode, and [C:1H] fails because the atom class
  // must come last in the bracket.
  const char* const lenientFailures[] = {
      "[R]",    "[R0]",  "[Q]",   "[C",      "[C]]",      "[CHH]",     "[C++-]",      "[C:]",      "[C:1H]",
      "[#]",       "[#256]",    "[CH256]",     "[C+32768]", "[C@TH3]",
      "[C@SP4]", "[C@31]", "[g]", "[j]",    "[Xx]",      "[C@@TH1]",  "[99999999999C]", "[C@H@]",  "[]",
      "[C+1+1]", "[CL]",  "[E]",
  };
  for (const char* text : lenientFailures) {
    const Parsed p = ParseWith(text, QZSmilesParseOptions{false, false, true, false});
    EXPECT_FALSE(p.ok) << text;
  }
  // At most thirty "@".
  EXPECT_TRUE(ParseWith("[C" + std::string(30, '@') + "]", QZSmilesParseOptions{false, false, true, false}).ok);
  EXPECT_FALSE(ParseWith("[C" + std::string(31, '@') + "]", QZSmilesParseOptions{false, false, true, false}).ok);
  // These fail in strict mode only: written zeros for charge, hydrogens, atom class or chirality
  // number, and the symbols R1 and D. Parsing each one both ways shows that strictness, not a
  // general syntax error, is what refuses them.
  const char* const strictFailures[] = {"[N+0]", "[CH0]", "[C:0]", "[R1]", "[D]", "[C@0]", "[C@TH0]"};
  for (const char* text : strictFailures) {
    EXPECT_FALSE(ParseWith(text, QZSmilesParseOptions{false, true, true, false}).ok) << text;
    EXPECT_TRUE(ParseWith(text, QZSmilesParseOptions{false, false, true, false}).ok) << text;
  }
  EXPECT_TRUE(ParseWith("[C@@@]", QZSmilesParseOptions{false, false, true, false}).ok);
  // OH30, TB20 and AL2 carry the highest number their chirality class has in SMILES. TH3 and SP4
  // in the failing list are each one past theirs.
  EXPECT_TRUE(ParseWith("[C@OH30]", QZSmilesParseOptions{false, false, true, false}).ok);
  EXPECT_TRUE(ParseWith("[C@TB20]", QZSmilesParseOptions{false, false, true, false}).ok);
  EXPECT_TRUE(ParseWith("[C@AL2]", QZSmilesParseOptions{false, false, true, false}).ok);
}

TEST(ParseSmilesTest, ChiralHydrogensBecomeAtomsRightAfterTheirCentre) {
  const Parsed p = Parse("[C@@H](F)(Cl)Br");
  ASSERT_TRUE(p.ok) << p.messages;
  const auto atoms = p.Atoms();
  ASSERT_EQ(atoms.size(), 5u);
  EXPECT_EQ(atoms[1]->GetAtomicNum(), 1u);
  // The hydrogen must not be counted twice: once it is an atom, the centre's implicit count drops
  // to 0.
  EXPECT_EQ(atoms[0]->GetImplicitHCount(), 0u);
  EXPECT_EQ(Neighbours(*atoms[0])[0], atoms[1]);

  const Parsed chain = Parse("C[C@H](F)Cl");
  ASSERT_TRUE(chain.ok);
  const auto c = chain.Atoms();
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[2]->GetAtomicNum(), 1u);
  const auto nbrs = Neighbours(*c[1]);
  ASSERT_EQ(nbrs.size(), 4u);
  // SMILES chirality is defined by the order of the neighbours as written, so the hydrogen has to
  // come after the preceding carbon and before F and Cl. Appending it at the end would change the
  // meaning of '@'.
  EXPECT_EQ(nbrs[0], c[0]);
  EXPECT_EQ(nbrs[1], c[2]);
  // Non-chiral bracket hydrogens stay implicit.
  const Parsed plain = Parse("C[CH2]F");
  EXPECT_EQ(plain.mol->NumAtoms(), 3u);
}

TEST(ParseSmilesTest, ReactionRoles) {
  const Parsed p = Parse("CC>>CC");
  ASSERT_TRUE(p.ok) << p.messages;
  EXPECT_TRUE(p.mol->IsRxn());
  const auto atoms = p.Atoms();
  ASSERT_EQ(atoms.size(), 4u);
  // The roles are 1 for reactants, 2 for agents and 3 for products. With nothing between the two
  // '>', role 2 is skipped, and a molecule that is no reaction has role 0 on its atoms.
  const unsigned expected[] = {1, 1, 3, 3};
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(atoms[i]->GetRxnRole(), expected[i]) << i;

  const Parsed agents = Parse("C>O>N");
  ASSERT_TRUE(agents.ok);
  const auto a = agents.Atoms();
  EXPECT_EQ(a[0]->GetRxnRole(), 1u);
  EXPECT_EQ(a[1]->GetRxnRole(), 2u);
  EXPECT_EQ(a[2]->GetRxnRole(), 3u);

  EXPECT_FALSE(ParseWith("C>>C>C", QZSmilesParseOptions{false, false, true, false}).ok);
  // A ring bond may not run across '>', even though both digits are present and would match.
  EXPECT_FALSE(ParseWith("C1>>C1", QZSmilesParseOptions{false, false, true, false}).ok);
  const Parsed plain = Parse("CC");
  EXPECT_FALSE(plain.mol->IsRxn());
  EXPECT_EQ(plain.Atoms()[0]->GetRxnRole(), 0u);
}

TEST(ParseSmilesTest, Title) {
  const Parsed named = Parse("CC name  ");
  ASSERT_TRUE(named.ok);
  EXPECT_STREQ(named.mol->GetTitle(), "name");

  const Parsed tabbed = Parse("CC\t two words\t");
  EXPECT_STREQ(tabbed.mol->GetTitle(), "two words");

  // The title has to exist before the parse, so the result is filled in by hand. Blanks alone
  // after the SMILES are not a title and must not erase the earlier one.
  Parsed kept;
  kept.mol->SetTitle("before");
  const QZSmilesParseOptions options;
  kept.ok = QZParseSmiles(*kept.mol, "CC   ", &options);
  EXPECT_TRUE(kept.ok);
  EXPECT_STREQ(kept.mol->GetTitle(), "before");

  // A failure after the SMILES still sets the title; a failure inside it does not.
  EXPECT_STREQ(ParseWith("C1CC ring", QZSmilesParseOptions{false, false, true, false}).mol->GetTitle(), "ring");
  EXPECT_STREQ(ParseWith("C?C name", QZSmilesParseOptions{false, false, true, false}).mol->GetTitle(), "");
}

TEST(ParseSmilesTest, AmpersandClosures) {
  const Parsed ring = Parse("C&1CC&1");
  ASSERT_TRUE(ring.ok) << ring.messages;
  EXPECT_EQ(ring.mol->NumAtoms(), 3u);
  EXPECT_EQ(ring.mol->NumBonds(), 3u);
  for (QZAtomBase* atom : ring.Atoms()) EXPECT_TRUE(atom->IsInRing());

  // An '&' bond left open is no failure, unlike a plain ring digit. It ends in a dummy atom whose
  // map index is the number, and that bond counts for the carbon: 4 - 1 leaves 3 hydrogens.
  const Parsed open = Parse("C&1");
  EXPECT_TRUE(open.ok) << open.messages;
  const auto atoms = open.Atoms();
  ASSERT_EQ(atoms.size(), 2u);
  EXPECT_EQ(atoms[1]->GetAtomicNum(), 0u);
  EXPECT_EQ(atoms[1]->GetMapIdx(), 1u);
  EXPECT_EQ(atoms[0]->GetImplicitHCount(), 3u);

  const Parsed typed = Parse("C&=%10CC&%10");
  ASSERT_TRUE(typed.ok);
  // The bond symbol stands between '&' and the number. The closure is the third bond here, after
  // the two chain bonds, whereas a plain ring digit puts its bond first.
  EXPECT_EQ(typed.Bonds()[2]->GetOrder(), 2u);

  // In turn: the closure would join two atoms that are already bonded, the symbols at the two ends
  // differ, the number is absent, '%' has one digit instead of two, and no atom comes before the
  // '&'.
  const char* const failures[] = {"C&1C&1", "C&=1CC&#1", "C&", "C&%1", "&1C"};
  for (const char* text : failures)
    EXPECT_FALSE(ParseWith(text, QZSmilesParseOptions{false, false, true, false}).ok) << text;
  EXPECT_FALSE(ParseStrict("C&1CC&1").ok);
}

TEST(ParseSmilesTest, BranchesDotsAndLenientForms) {
  // The counts hold for failures too and show how far the scan got: C=(C)C stops at '(' with one
  // atom, and C(C/)C stops at ')' with two. In CC(.C)C the dot leaves the branch atom unattached,
  // and the last C bonds to the atom before the branch, so four atoms have two bonds.
  const struct {
    const char* text;
    bool lenientOk;
    bool strictOk;
    unsigned atoms;
    unsigned bonds;
  } cases[] = {
      {"CC(C)C", true, true, 4, 3},   {"(C)C", true, false, 2, 1},   {"C.C", true, true, 2, 0},
      {"C(C)(C)(C)C", true, true, 5, 4}, {".C", true, false, 1, 0},   {"C)C", false, false, 1, 0},
      {"C(=C)C", true, true, 3, 2},   {"C=(C)C", false, false, 1, 0}, {"C=.C", false, false, 1, 0},
      {"C{X}C", true, false, 2, 1},   {"C{Y}C", false, false, 1, 0}, {"C=-C", true, false, 2, 1},
      {"C//C", true, true, 2, 1},     {"C\\\\C", true, true, 2, 1},   {"C=/C", true, false, 2, 1},
      {"((C))C", true, false, 2, 1},  {"C@C", false, false, 1, 0},   {"C|C", false, false, 1, 0},
      {"C~C", false, false, 1, 0},    {"C+C", false, false, 1, 0},   {"C]", false, false, 1, 0},
      {"-C", false, false, 0, 0},     {"/C", false, false, 0, 0},
      // Forms the grammar accepts: an empty branch, a branch that opens with a ring bond
      // or a dot, a hydrogen atom outside brackets, a leading or doubled dot.
      {"CCC()CC", true, true, 5, 4},  {"C(1CCCC1)O", true, true, 6, 6}, {"CC(.C)C", true, true, 4, 2},
      {"C#=C", true, false, 2, 1},    {"C/C=/C", true, false, 3, 2},    {"C[C@@]H(N)O", true, false, 5, 4},
      {".CC", true, false, 2, 1},     {"C..C", true, false, 2, 0},
      // A direction mark needs its bond: it may not wait across a branch, a dot or ">".
      {"C/(C)C", false, false, 1, 0}, {"C(C/)C", false, false, 2, 1},   {"CNC(=S/)N", false, false, 4, 3},
      {"C/.C", false, false, 1, 0},   {"C/>>C", false, false, 1, 0},    {"C\\\\(C)C", false, false, 1, 0},
  };
  for (const auto& c : cases) {
    const Parsed lenient = ParseWith(c.text, QZSmilesParseOptions{false, false, true, false});
    EXPECT_EQ(lenient.ok, c.lenientOk) << c.text;
    EXPECT_EQ(lenient.mol->NumAtoms(), c.atoms) << c.text;
    EXPECT_EQ(lenient.mol->NumBonds(), c.bonds) << c.text;
    EXPECT_EQ(ParseWith(c.text, QZSmilesParseOptions{false, true, true, false}).ok, c.strictOk) << c.text;
  }
  // The later bond symbol wins in lenient mode.
  const Parsed replaced = Parse("C=-C");
  EXPECT_EQ(replaced.Bonds()[0]->GetOrder(), 1u);
}

TEST(ParseSmilesTest, HighBytesAreRejected) {
  // Both bytes after the C lie above 0x7f, so they are negative where char is signed. They have to
  // be refused as characters, and the carbon read before them stays.
  const Parsed p = ParseWith("C\xc3\xa9", QZSmilesParseOptions{false, false, true, false});
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.mol->NumAtoms(), 1u);
}

TEST(ParseSmilesTest, ImplicitHydrogens) {
  const struct {
    const char* text;
    unsigned atom;
    // Plain atoms fill up to the next normal valence their bonds fit. Sulfur in CS(=O)C uses 1 + 2
    // + 1 = 4 and needs none, and nitrogen with four single bonds goes on to 5 and gets one. Bonds
    // beyond the highest valence give 0, as for carbon with five fluorines. Bracket atoms keep
    // what is written: [CH2]C has 2 where a plain C would get 3.
    unsigned hydrogens;
  } cases[] = {
      {"C", 0, 4},          {"N", 0, 3},            {"O", 0, 2},            {"S", 0, 2},
      {"P", 0, 3},          {"B", 0, 3},            {"F", 0, 1},            {"Cl", 0, 1},
      {"I", 0, 1},          {"CC", 0, 3},           {"C=C", 0, 2},          {"C#N", 0, 1},
      {"C#N", 1, 0},        {"CS(=O)C", 1, 0},      {"OS(=O)(=O)O", 1, 0},  {"CS(=O)(=O)=CC", 1, 0},
      {"CN(=O)=O", 1, 0},   {"CN(C)(C)C", 1, 1},    {"CP(=O)(O)O", 1, 0},   {"FF", 0, 0},
      {"ClCl", 1, 0},       {"C(F)(F)(F)(F)F", 0, 0}, {"c1ccccc1", 0, 1},     {"c1ccncc1", 3, 0},
      {"c1ccc2ccccc2c1", 3, 0}, {"c1cc[nH]c1", 3, 1}, {"c1ccoc1", 3, 0},      {"c1ccsc1", 3, 0},
      {"*C", 0, 0},         {"[CH3]C", 1, 3},        {"[CH2]C", 0, 2},      {"HC", 1, 3},
      {"C=1CC1", 0, 1},     {"Cc1ccccc1", 1, 0},     {"C$C", 0, 0},          {"C=S=C", 1, 0},
  };
  for (const auto& c : cases) {
    const Parsed p = ParseWith(c.text, QZSmilesParseOptions{true, false, true, false});
    ASSERT_TRUE(p.ok) << c.text;
    EXPECT_EQ(p.Atoms().at(c.atom)->GetImplicitHCount(), c.hydrogens) << c.text << " atom " << c.atom;
  }
}

TEST(ParseSmilesTest, AromaticAtomHydrogensFollowTheirBonds) {
  // Lone aromatic atoms and atoms with few aromatic bonds (partial SMILES) keep room for
  // their share of a double bond.
  const struct {
    const char* text;
    unsigned atom;
    // For a carbon without a double bond, one valence is held back for its share of one: c gets 4
    // - 1 = 3, cC gets 4 - 1 - 1 = 2, and c(C)(C)c gets 0. In c=C the written double bond already
    // is that share, so 4 - 2 = 2.
    unsigned hydrogens;
  } cases[] = {
      {"c", 0, 3},    {"cC", 0, 2},   {"c=C", 0, 2},  {"cc", 0, 2},  {"c(C)C", 0, 1}, {"c(C)c", 0, 1},
      {"c(=C)c", 0, 1}, {"n", 0, 2},  {"nC", 0, 1},   {"nc", 0, 1},  {"n(C)C", 0, 1}, {"n(c)c", 0, 0},
      {"o", 0, 0},    {"s", 0, 0},    {"b(c)c", 0, 0}, {"p(c)c", 0, 0}, {"c(C)(C)c", 0, 0},
      {"c(=C)c", 0, 1},
  };
  for (const auto& c : cases) {
    const Parsed p = ParseWith(c.text, QZSmilesParseOptions{true, false, true, false});
    ASSERT_TRUE(p.ok) << c.text;
    EXPECT_EQ(p.Atoms().at(c.atom)->GetImplicitHCount(), c.hydrogens) << c.text;
  }
}

// An explicit "-" between aromatic atoms is a single bond: the aromatic carbon at either
// end has one aromatic and two single bonds and no hydrogen.
TEST(ParseSmilesTest, SingleBondsBetweenAromaticAtoms) {
  const struct {
    const char* text;
    unsigned heavy;
    // These are implicit hydrogens summed over the molecule. In the first row four ring carbons
    // carry one each and two methyl groups three each, 4 + 6 = 10; an extra hydrogen at either end
    // of the '-' would raise the sum.
    unsigned hydrogens;
  } cases[] = {
      {"c1ccc(C)-c(C)c1", 8, 10}, {"c1ccc(C)-cc1", 7, 8},   {"CCC1cccccc1N", 10, 13},
      {"c1ccccc1-c1ccccc1", 12, 10}, {"Cc1ccccc1", 7, 8},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.text);
    ASSERT_TRUE(p.ok) << c.text << p.messages;
    unsigned heavy = 0;
    unsigned hydrogens = 0;
    for (const QZAtomBase* atom : p.Atoms()) {
      heavy += atom->GetAtomicNum() > 1 ? 1 : 0;
      hydrogens += atom->GetImplicitHCount();
    }
    EXPECT_EQ(heavy, c.heavy) << c.text;
    EXPECT_EQ(hydrogens, c.hydrogens) << c.text;
  }
}

// B- is isoelectronic with carbon, and so are Al-, Ga-, In- and Tl-: aromatic, each takes
// a ring double bond and reads like its Kekule form.
TEST(ParseSmilesTest, NegativeAromaticBoronGroup) {
  const struct {
    const char* aromatic;
    const char* kekule;
    unsigned element;
  } cases[] = {
      {"C[b-]1ccccc1", "C[B-]1=CC=CC=C1", 5},
      {"c1cc[n+](-[b-]2ccc3ccccc3c2)cc1.[Na+]", "C1=CC=[N+](C=C1)[B-]1=CC2=CC=CC=C2C=C1.[Na+]", 5},
      {"C[al-]1ccccc1", "C[Al-]1=CC=CC=C1", 13},
      {"C[ga-]1ccccc1", "C[Ga-]1=CC=CC=C1", 31},
      {"C[in-]1ccccc1", "C[In-]1=CC=CC=C1", 49},
      {"C[tl-]1ccccc1", "C[Tl-]1=CC=CC=C1", 81},
      {"c1cc[n+](-[ga-]2ccc3ccccc3c2)cc1", "C1=CC=[N+](C=C1)[Ga-]1=CC2=CC=CC=C2C=C1", 31},
  };
  for (const auto& c : cases) {
    const Parsed aromatic = Parse(c.aromatic);
    ASSERT_TRUE(aromatic.ok) << c.aromatic << aromatic.messages;
    const Parsed kekule = Parse(c.kekule);
    ASSERT_TRUE(kekule.ok) << c.kekule << kekule.messages;
    std::string aromaticFormula;
    std::string kekuleFormula;
    QZGetMolecularFormula(aromaticFormula, *aromatic.mol, false);
    QZGetMolecularFormula(kekuleFormula, *kekule.mol, false);
    // In C[b-]1ccccc1 five carbons stand beside the boron, and the six ring atoms pair into three
    // double bonds only if the boron takes one. Equal formulas then show that both spellings give
    // the same hydrogens.
    EXPECT_EQ(aromaticFormula, kekuleFormula) << c.aromatic;
    const QZAtomBase* anion = nullptr;
    for (const QZAtomBase* atom : aromatic.Atoms())
      if (atom->GetAtomicNum() == c.element) anion = atom;
    ASSERT_NE(anion, nullptr) << c.aromatic;
    // The valence is 4 from bonds alone: one single bond out of the ring, and one single and one
    // double bond within it, 1 + 1 + 2.
    EXPECT_EQ(anion->GetValence(), 4u) << c.aromatic;
  }
}

TEST(ParseSmilesTest, AppendsToAMoleculeAndLeavesItsAtomsAlone) {
  Parsed p;
  QZAtomBase* old = p.mol->NewAtom(6);
  const QZSmilesParseOptions options;
  ASSERT_TRUE(QZParseSmiles(*p.mol, "OC", &options));
  const auto atoms = p.Atoms();
  ASSERT_EQ(atoms.size(), 3u);
  EXPECT_EQ(atoms[0], old);
  // An atom that was there before the parse keeps its hydrogen count: the lone carbon stays at 0
  // and is not filled up to 4. The new atoms follow it in order, with no bond to it.
  EXPECT_EQ(old->GetImplicitHCount(), 0u);
  EXPECT_FALSE(old->IsConnected(atoms[1]));
  EXPECT_EQ(atoms[1]->GetImplicitHCount(), 1u);
}

TEST(ParseSmilesTest, StringOverloads) {
  QZGraphMolecule mol;
  testing::internal::CaptureStderr();
  // The two flags are keeping aromatic orders and then strict mode. The first leaves bonds of
  // order 5 behind, and the second makes HC fail further down.
  EXPECT_TRUE(QZParseSmiles(mol, std::string("c1ccccc1 benzene"), true, true));
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(mol.NumAtoms(), 6u);
  EXPECT_STREQ(mol.GetTitle(), "benzene");
  EXPECT_EQ(mol.GetBond(QZHasOrder(5)) != nullptr, true);

  QZGraphMolecule strict;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(QZParseSmiles(strict, std::string("HC"), false, true));
  // Fetching the text also ends the capture, which must happen even if the text is not looked at,
  // because GoogleTest allows one stderr capture at a time.
  testing::internal::GetCapturedStderr();

  // The text ends at an embedded NUL.
  QZGraphMolecule cut;
  const QZSmilesParseOptions options;
  // The length 5 is needed: without it the std::string would itself end at the NUL, and the parser
  // would never meet one.
  EXPECT_TRUE(QZParseSmiles(cut, std::string("CC\0CC", 5), &options));
  EXPECT_EQ(cut.NumAtoms(), 2u);
}

TEST(ParseSmilesTest, LargeMoleculesAndLaterSmallOnesOnOneThread) {
  // A large molecule grows the parser's lists beyond what is kept between parses.
  const Parsed chain = Parse(std::string(20000, 'C'));
  ASSERT_TRUE(chain.ok);
  EXPECT_EQ(chain.mol->NumAtoms(), 20000u);
  EXPECT_EQ(chain.Atoms()[0]->GetImplicitHCount(), 3u);
  EXPECT_EQ(chain.Atoms()[1]->GetImplicitHCount(), 2u);
  // This runs on the same thread straight after the large parse, so entries left over in reused
  // lists would show up as wrong atoms or bonds. C, C, the chiral hydrogen, O and F make five
  // atoms.
  const Parsed small = Parse("C[C@H](O)F");
  ASSERT_TRUE(small.ok);
  EXPECT_EQ(small.mol->NumAtoms(), 5u);
  EXPECT_TRUE(small.Atoms()[1]->HasStereoSpecified(57));
}

TEST(ParseSmilesTest, ThreadsParseIndependently) {
  // C1CC is included on purpose as a text that fails, so the threads also run the failure path
  // side by side.
  const std::vector<std::string> texts = {"c1ccccc1O", "C[C@@H](N)C(=O)O", "F/C=C/F", "C1CC", "[Fe++].[Cl-]",
                                          "CC(C)(C)c1ccc(cc1)[N+](=O)[O-]"};
  std::vector<unsigned> expected;
  for (const std::string& text : texts) {
    QZGraphMolecule mol;
    const QZSmilesParseOptions quiet{false, false, true, false};
    QZParseSmiles(mol, text, &quiet);
    // Both counts are packed into one number, which works while there are fewer than 1000 bonds:
    // C1CC leaves 4 atoms and 3 bonds, giving 4003.
    expected.push_back(mol.NumAtoms() * 1000 + mol.NumBonds());
  }
  // Each thread writes only its own element, so no lock is needed, and the sums are compared after
  // the threads have been joined.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      const QZSmilesParseOptions quiet{false, false, true, false};
      for (int round = 0; round < 200; ++round)
        for (std::size_t i = 0; i < texts.size(); ++i) {
          QZGraphMolecule mol;
          QZParseSmiles(mol, texts[i], &quiet);
          if (mol.NumAtoms() * 1000 + mol.NumBonds() != expected[i]) ++mismatches[t];
        }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace QZChem::Testing
