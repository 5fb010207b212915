// The desalting routine.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/comment_data.h"
#include "chem/model/mol.h"
#include "chem/model/sd_data.h"
#include "chem/smiles/parse_smiles.h"
#include "chem/smiles/read_smiles.h"
#include "desalt/desalter.h"
#include "desalt_test_util.h"
#include "system/tags.h"

namespace QZDESALT {
namespace {

using Testing::Elements;
using Testing::HeavyAtoms;
using Testing::ReadSmiles;
using Names = std::vector<std::string>;

// Checks desalting in three forms: Desalt, which returns a new molecule, DesaltInPlace and
// DesaltInto. The short tests parse a SMILES, run a desalter and compare the removed names and the
// surviving atoms with values worked out by hand. The two long loops take Desalt's result as the
// reference for the other two forms, so a mistake inside Desalt has to be caught by the short
// tests. The bundled desalters are shared between tests through function-local statics. This name
// is compared with entries of `removed`, so it must equal the bundled pattern's name character for
// character.
const std::string kWater = "Water / hydroxide / oxide / ammonia (lone O,N)";

// Turns pattern text of a test's own, one SMARTS and name per line, into a desalter. The stream is
// a local that dies on return, so the desalter must not depend on it.
Desalter FromText(const std::string& text, bool aggressive = false) {
  std::istringstream in(text);
  return Desalter(Desalter::LoadPatterns(in, "test"), aggressive);
}

// Built on the first call and reused by later tests, which spares them loading the bundled
// patterns again. The defaults mean salts without solvents, not aggressive.
const Desalter& Salts() {
  static const Desalter d = Desalter::WithBundledPatterns();
  return d;
}

// Same sharing as Salts(), with the solvent patterns added; a test that expects water to be
// removed has to use this one.
const Desalter& SaltsAndSolvents() {
  static const Desalter d = Desalter::WithBundledPatterns(true);
  return d;
}

// Walks the iterator instead of asking whether the tag exists, so an item copied twice shows up as
// 2. The unique_ptr frees the iterator that the call hands over.
unsigned CountItems(const QZChem::QZMolBase& mol, unsigned tag) {
  unsigned n = 0;
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> it(mol.GetDataIterByTag(tag));
  for (; it->IsValid(); it->Next()) ++n;
  return n;
}

// Counts pairs rather than looking up a key, so a pair duplicated under the same name is noticed.
unsigned CountSDPairs(const QZChem::QZMolBase& mol) {
  unsigned n = 0;
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> it(QZChem::QZGetSDDataPairs(mol));
  for (; it->IsValid(); it->Next()) ++n;
  return n;
}

TEST(DesaltTest, SodiumAcetateIsRemovedWhole) {
  const QZChem::QZGraphMol mol = ReadSmiles("[Na+].CC(=O)[O-] sodium acetate");
  const DesaltResult r = Salts().Desalt(*mol);
  EXPECT_EQ(r.removed, (Names{"Alkali metals", "Acetate"}));
  // Two components make this a mixture, so nothing holds back the last one: when both are covered,
  // the result is an empty molecule that still has its title.
  EXPECT_EQ(r.molecule->NumAtoms(), 0u);
  EXPECT_STREQ(r.molecule->GetTitle(), "sodium acetate");
  // Names follow the component order, which follows the atom order.
  EXPECT_EQ(Salts().Desalt(*ReadSmiles("CC(=O)[O-].[Na+]")).removed, (Names{"Acetate", "Alkali metals"}));
}

TEST(DesaltTest, FlagsAreReadAsStoredSoInputsNeedTheReadersPerception) {
  // A tosylate written in Kekule form: its ring is aromatic to the pattern only once
  // aromaticity was perceived, as the SMILES reader does.
  const std::string smiles = "CC1=CC=C(C=C1)S(=O)(=O)[O-].CCCCCC[NH3+]";
  QZChem::QZGraphMol parsedOnly;
  ASSERT_TRUE(QZChem::QZParseSmiles(*parsedOnly, smiles, nullptr));
  // The tosylate pattern is written with lowercase, aromatic ring atoms. Without the perceived
  // flags the Kekule ring does not match it, and no pattern covers the hexylamine, so nothing is
  // removed.
  EXPECT_EQ(Salts().Desalt(*parsedOnly).removed, Names{});
  EXPECT_EQ(Salts().Desalt(*ReadSmiles(smiles)).removed, Names{"p-Toluenesulfonate (tosylate)"});
}

TEST(DesaltTest, EachRemovedComponentIsNamedOnce) {
  const DesaltResult r = Salts().Desalt(*ReadSmiles("[Cl-].CCN(CC)CCNC(=O)c1ccc(N)cc1.[Cl-]"));
  EXPECT_EQ(r.removed, (Names{"Halides", "Halides"}));
  // The kept amide has 10 atoms before the ring, 6 in it and the amino nitrogen: 17. Its hydrogens
  // are implicit and do not count.
  EXPECT_EQ(r.molecule->NumAtoms(), 17u);
}

TEST(DesaltTest, AtomsInsideALargerComponentAreNeverRemoved) {
  // The chlorine of chlorobenzene, the acetate-like end of a fatty acid ester.
  const DesaltResult r = Salts().Desalt(*ReadSmiles("Clc1ccccc1.[Na+].CCCCOC(C)=O"));
  EXPECT_EQ(r.removed, (Names{"Alkali metals"}));
  // Chlorobenzene gives 7 atoms and butyl acetate 8, together 15. The salt set matters here,
  // because chlorobenzene is itself a solvent pattern and would be removed by SaltsAndSolvents().
  EXPECT_EQ(r.molecule->NumAtoms(), 15u);
}

TEST(DesaltTest, ComponentsWithoutHeavyAtomsAreKept) {
  // Patterns that do match hydrogens and dummy atoms still cannot remove them.
  const Desalter d = FromText("[#1] Hydrogen\n* Anything\n[#1][#1] Dihydrogen\n");
  const DesaltResult r = d.Desalt(*ReadSmiles("[H][H].*.[Na+]"));
  // The `*` pattern fits the dummy atom as well as the sodium, yet just the sodium goes, being the
  // one component with an atom heavier than hydrogen.
  EXPECT_EQ(r.removed, (Names{"Anything"}));
  EXPECT_EQ(Elements(*r.molecule), (std::vector<unsigned>{1, 1, 0}));
  // The hydrogen cannot be removed but still counts as a component, so the sodium is not spared as
  // a lone component.
  EXPECT_EQ(Salts().Desalt(*ReadSmiles("[H].[Na+]")).removed, (Names{"Alkali metals"}));
}

TEST(DesaltTest, WaterWithExplicitHydrogensIsRemovedWithSolvents) {
  const QZChem::QZGraphMol mol = ReadSmiles("NC(=O)c1cccnc1.[H]O[H]");
  // The water pattern is the single atom [O,N], so the two explicit hydrogens must not count as
  // uncovered atoms. The amide contains O and N too, but stays because the pattern does not cover
  // it whole.
  EXPECT_EQ(SaltsAndSolvents().Desalt(*mol).removed, (Names{kWater}));
  EXPECT_TRUE(Salts().Desalt(*mol).removed.empty());
  // A hydrate of two waters, explicit and implicit hydrogens.
  const DesaltResult r = SaltsAndSolvents().Desalt(*ReadSmiles("O.CC(=O)Nc1ccc(O)cc1.[H][O][H]"));
  EXPECT_EQ(r.removed, (Names{kWater, kWater}));
  // The kept parent has 11 heavy atoms. A total of 11 also shows that the explicit hydrogens left
  // together with their oxygen.
  EXPECT_EQ(r.molecule->NumAtoms(), 11u);
}

TEST(DesaltTest, SingleComponentsAreLeftAloneUnlessAggressive) {
  const QZChem::QZGraphMol pyridine = ReadSmiles("c1ccncc1 pure pyridine");
  // Pyridine is a bundled salt pattern, so what keeps it here is being the sole component, not a
  // failed match.
  const DesaltResult kept = Salts().Desalt(*pyridine);
  EXPECT_TRUE(kept.removed.empty());
  EXPECT_EQ(Elements(*kept.molecule), Elements(*pyridine));
  EXPECT_EQ(kept.molecule->NumBonds(), 6u);
  EXPECT_STREQ(kept.molecule->GetTitle(), "pure pyridine");

  // The first argument adds solvents, the second makes the desalter aggressive, which lifts the
  // protection of a lone component.
  const Desalter aggressive = Desalter::WithBundledPatterns(false, true);
  const DesaltResult gone = aggressive.Desalt(*pyridine);
  EXPECT_EQ(gone.removed, (Names{"Pyridine"}));
  EXPECT_EQ(gone.molecule->NumAtoms(), 0u);
  EXPECT_STREQ(gone.molecule->GetTitle(), "pure pyridine");

  // A lone acetate ion, and a single component no pattern covers.
  EXPECT_EQ(aggressive.Desalt(*ReadSmiles("CC(=O)[O-]")).removed, (Names{"Acetate"}));
  const DesaltResult drug = aggressive.Desalt(*ReadSmiles("CC(=O)Nc1ccc(O)cc1"));
  EXPECT_TRUE(drug.removed.empty());
  EXPECT_EQ(drug.molecule->NumAtoms(), 11u);
}

TEST(DesaltTest, EmptyInputGivesAnEmptyTitledResult) {
  // No components is neither a lone component nor a mixture, so both modes are run to show that
  // each copes with it and still passes the title on.
  for (const bool aggressive : {false, true}) {
    QZChem::QZGraphMol empty;
    empty->SetTitle("nothing");
    const DesaltResult r = Desalter::WithBundledPatterns(true, aggressive).Desalt(*empty);
    EXPECT_TRUE(r.removed.empty());
    EXPECT_EQ(r.molecule->NumAtoms(), 0u);
    EXPECT_STREQ(r.molecule->GetTitle(), "nothing");
  }
}

TEST(DesaltTest, TitleIsTheInputsExactly) {
  EXPECT_STREQ(Salts().Desalt(*ReadSmiles("CCO.[K+].[Cl-]")).molecule->GetTitle(), "");
  // The double space inside the title must survive; splitting and rejoining the title on blanks
  // would lose it.
  EXPECT_STREQ(Salts().Desalt(*ReadSmiles("CCO.CCN title with  spaces")).molecule->GetTitle(), "title with  spaces");
}

TEST(DesaltTest, WithoutPatternsEveryComponentIsKept) {
  // A text holding just a comment yields no patterns, and a desalter built from that empty list
  // must still work.
  const Desalter none = FromText("# nothing\n");
  const QZChem::QZGraphMol mol = ReadSmiles("[Na+].CC(=O)[O-].O");
  const DesaltResult r = none.Desalt(*mol);
  EXPECT_TRUE(r.removed.empty());
  EXPECT_EQ(Elements(*r.molecule), Elements(*mol));
  // The three bonds are those of the acetate; sodium and water have none.
  EXPECT_EQ(r.molecule->NumBonds(), 3u);
}

TEST(DesaltTest, KeptComponentsAreRegroupedInComponentOrder) {
  // Atoms C0 O1 C2 N3 Na4; bonds C0-C2 and O1-N3: components {C0, C2}, {O1, N3}, {Na4}.
  QZChem::QZGraphMol mol;
  QZChem::QZAtomBase* c0 = mol->NewAtom(6u);
  QZChem::QZAtomBase* o1 = mol->NewAtom(8u);
  QZChem::QZAtomBase* c2 = mol->NewAtom(6u);
  QZChem::QZAtomBase* n3 = mol->NewAtom(7u);
  mol->NewAtom(11u);
  mol->NewBond(c0, c2, 1);
  mol->NewBond(o1, n3, 1);
  const DesaltResult r = FromText("[Na] Sodium\n").Desalt(*mol);
  EXPECT_EQ(r.removed, (Names{"Sodium"}));
  // The input order 6, 8, 6, 7, 11 becomes 6, 6, 8, 7: the component of C0 comes first with C2
  // drawn up beside it, then O1 with N3, and the sodium is gone.
  EXPECT_EQ(Elements(*r.molecule), (std::vector<unsigned>{6, 6, 8, 7}));
  EXPECT_EQ(r.molecule->NumBonds(), 2u);
  std::unique_ptr<QZChem::QZAtomIter> it(r.molecule->GetAtoms());
  const QZChem::QZAtomBase* first = it->Target();
  it->Next();
  EXPECT_TRUE(first->IsConnected(it->Target()));
}

// Desalted into itself, a molecule that nothing is removed from and whose components
// need no regrouping stays as it was: its atoms, flags and energy are untouched.
TEST(DesaltTest, InPlaceLeavesAWholeMoleculeUntouched) {
  // The table below holds references to desalters, so this local has to outlive it.
  const Desalter aggressive = Desalter::WithBundledPatterns(false, true);
  const struct {
    const char* smiles;
    const Desalter& desalter;
    bool untouched;
  } cases[] = {
      {"c1ccncc1 one", Salts(), true},                   // one component: never desalted
      {"c1ccncc1 one", aggressive, false},               // ... unless aggressive
      {"CC(=O)Nc1ccc(O)cc1 drug", aggressive, true},     // aggressive, nothing covered
      {"OCCCCC.CCCCCC two", Salts(), true},              // nothing removed, order kept
      {"C1.O.C1CCCC interleaved", Salts(), false},       // nothing removed, but regrouped
      {"CCO.[Na+] salt", Salts(), false},
      {"", Salts(), true},
  };
  for (const auto& c : cases) {
    QZChem::QZGraphMol mol = ReadSmiles(c.smiles);
    mol->SetEnergy(1.5);
    // Pointers are kept, not elements, so that atoms rebuilt with equal values do not pass for the
    // original ones.
    const std::vector<QZChem::QZAtomBase*> atoms = Testing::Atoms(*mol);
    // Desalt must run first, because the in-place call on the next line may change the molecule.
    const DesaltResult copied = c.desalter.Desalt(*mol);
    EXPECT_EQ(c.desalter.DesaltInPlace(*mol), copied.removed) << c.smiles;
    // An untouched row needs all three conditions, while a touched one needs just one to fail. For
    // the empty SMILES the atom lists are trivially equal, so the energy and the flag carry the
    // check.
    EXPECT_EQ(Testing::Atoms(*mol) == atoms && mol->GetEnergy() == 1.5 &&
                  mol->IsPerceived(QZChem::PerceivedFlag::Aromaticity),
              c.untouched)
        << c.smiles;
    EXPECT_EQ(Elements(*mol), Elements(*copied.molecule)) << c.smiles;
  }
}

// Desalting in place gives what replacing the molecule by Desalt's result gives, to the
// last data item, whether it deletes the removed components in place or copies.
TEST(DesaltTest, InPlaceIsDesaltIntoItself) {
  std::vector<std::string> smiles = Testing::RealSaltForms(400);
  for (const char* extra : {"C1.[Na+].C1CCN interleaved", "[Na+].OC(=O)/C=C/C(=O)[O-].C[C@H](N)Cc1ccccc1.O",
                            "F[C@](Cl)(Br)C(=O)[O-].[K+]", "[Cl-].[NH4+].[Cl-]", "CCO.[Na+] salt"})
    smiles.push_back(extra);
  // RealSaltForms returns fewer entries when its source file is short; this stops the test from
  // passing on the few extras alone.
  ASSERT_GT(smiles.size(), 300u);
  for (const bool solvents : {false, true}) {
    const Desalter& d = solvents ? SaltsAndSolvents() : Salts();
    for (std::size_t i = 0; i < smiles.size(); ++i) {
      QZChem::QZGraphMol mol = ReadSmiles(smiles[i]);
      if (i % 3 == 0) {  // coordinates, energy and data on some
        std::vector<QZChem::QZAtomBase*> atoms = Testing::Atoms(*mol);
        for (std::size_t k = 0; k < atoms.size(); ++k) {
          // Coordinates depend on the atom's position, for example (2, 1, -2) for the third atom,
          // so coordinates given to the wrong atom show in the comparison.
          const float xyz[3] = {float(k), 1.0f, -float(k)};
          mol->SetCoords(atoms[k], xyz);
        }
        mol->SetEnergy(3.0);
        mol->SetData<int>("score", int(i));
      }
      QZChem::QZGraphMol expected;
      const DesaltResult result = d.Desalt(*mol);
      ReplaceWithResult(*expected, *result.molecule);
      // Must be taken before the in-place call, as the check below needs the earlier state.
      const std::string before = Testing::Describe(*mol);
      const std::vector<std::string> removed = d.DesaltInPlace(*mol);
      EXPECT_EQ(removed, result.removed) << smiles[i];
      // An untouched molecule may differ from a rebuilt one, so it is exempt from the comparison.
      // A molecule that lost nothing but was regrouped has a changed description and is still
      // compared.
      if (removed.empty() && Testing::Describe(*mol) == before) continue;  // left untouched
      EXPECT_EQ(Testing::Describe(*mol), Testing::Describe(*expected)) << smiles[i];
    }
  }
}

// Desalting into another molecule gives what replacing it by Desalt's result gives,
// whatever the output held before (atoms, title, data, dimension, reaction flag,
// perceived flags) and whether the result is built in it directly or merged.
TEST(DesaltTest, IntoAnotherIsReplacingByTheResult) {
  std::vector<std::string> smiles = Testing::RealSaltForms(200);
  for (const char* extra : {"C1.[Na+].C1CCN interleaved", "F[C@](Cl)(Br)C(=O)[O-].[K+]", "[Cl-].[NH4+].[Cl-]",
                            "CCO.[Na+] salt", "CCO single", ""})
    smiles.push_back(extra);
  // Outputs: fresh; holding a molecule with title, data and flags; 3D; a reaction.
  const auto prepareOutput = [](QZChem::QZMolBase& out, int kind) {
    if (kind == 0) return;
    if (kind == 1) {
      QZChem::QZReadSmiles(out, "c1ccccc1.O old");
      out.SetData<int>("old", 1);
    }
    if (kind == 2) out.SetDimension(3);
    if (kind == 3) out.SetRxn(true);
  };
  for (const bool solvents : {false, true}) {
    const Desalter& d = solvents ? SaltsAndSolvents() : Salts();
    for (std::size_t i = 0; i < smiles.size(); ++i) {
      QZChem::QZGraphMol input = ReadSmiles(smiles[i]);
      // The differing divisors make the properties overlap on some inputs: entry 17 gets a
      // dimension, the reaction flag, an energy and a data item together.
      if (i % 4 == 1) input->SetDimension(2);
      if (i % 5 == 2) input->SetRxn(true);
      if (i % 7 == 3) {
        input->SetEnergy(2.5);
        input->SetData<int>("score", int(i));
      }
      if (i % 11 == 4) input->NewGroup(1, Testing::Atoms(*input));
      for (int kind = 0; kind < 4; ++kind) {
        QZChem::QZGraphMol expected;
        QZChem::QZGraphMol output;
        // Both molecules start with the same old content, so whatever replacing keeps or clears is
        // demanded of DesaltInto as well.
        prepareOutput(*expected, kind);
        prepareOutput(*output, kind);
        const DesaltResult result = d.Desalt(*input);
        ReplaceWithResult(*expected, *result.molecule);
        EXPECT_EQ(d.DesaltInto(*input, *output), result.removed) << smiles[i];
        EXPECT_EQ(Testing::Describe(*output), Testing::Describe(*expected)) << smiles[i] << " output " << kind;
        // Describe writes neither the reaction flag nor the groups, so these are compared
        // separately.
        EXPECT_EQ(output->IsRxn(), expected->IsRxn()) << smiles[i] << " output " << kind;
        EXPECT_EQ(output->NumGroups(), expected->NumGroups()) << smiles[i] << " output " << kind;
      }
    }
  }
}

TEST(DesaltTest, InputIsUnchangedAndRunsRepeat) {
  QZChem::QZGraphMol mol = ReadSmiles("OC(=O)/C=C/C(=O)O.C[C@H](N)Cc1ccccc1.O named");
  const unsigned atoms = mol->NumAtoms();
  const unsigned bonds = mol->NumBonds();
  const std::vector<unsigned> elements = Elements(*mol);
  const DesaltResult first = SaltsAndSolvents().Desalt(*mol);
  // The second run uses the same shared desalter, so a state left behind by the first would show
  // as a difference.
  const DesaltResult second = SaltsAndSolvents().Desalt(*mol);
  // The input is the neutral E acid; the pattern has no charges or stereo marks, so it covers this
  // form too.
  EXPECT_EQ(first.removed, (Names{"Maleate / Fumarate", kWater}));
  EXPECT_EQ(second.removed, first.removed);
  EXPECT_EQ(Elements(*second.molecule), Elements(*first.molecule));
  EXPECT_EQ(mol->NumAtoms(), atoms);
  EXPECT_EQ(mol->NumBonds(), bonds);
  EXPECT_EQ(Elements(*mol), elements);
  EXPECT_STREQ(mol->GetTitle(), "named");
  // The kept component keeps its atom stereo.
  unsigned chiral = 0;
  std::unique_ptr<QZChem::QZAtomIter> it(first.molecule->GetAtoms());
  for (; it->IsValid(); it->Next())
    if (it->Target()->HasStereoSpecified(QZSystem::QZTagAtomStereo)) ++chiral;
  EXPECT_EQ(chiral, 1u);
}

TEST(DesaltTest, MoleculeDataIsCarriedOnceWhateverIsKept) {
  const unsigned commentTag = QZChem::QZGetMolCommentTag();
  struct Case {
    const char* smiles;
    bool aggressive;
    unsigned keptAtoms;
  };
  // Three components with two kept, three kept, none kept; one component.
  for (const Case& c : {Case{"c1ccccc1O.[Na+].CCCCCCCCCCCCN", false, 20u}, Case{"CCCC.CCCCCCCC.CCCCCCCCCC", false, 22u},
                        Case{"[Na+].[Cl-].[K+]", false, 0u}, Case{"CCCC", false, 4u}, Case{"CCCC", true, 4u}}) {
    QZChem::QZGraphMol mol = ReadSmiles(c.smiles);
    QZChem::QZAddSDData(*mol, "ID", "42");
    QZChem::QZAddSDData(*mol, "SOURCE", "test");
    QZChem::QZSetCommentData(*mol, "a comment");
    const DesaltResult r = Desalter::WithBundledPatterns(true, c.aggressive).Desalt(*mol);
    EXPECT_EQ(r.molecule->NumAtoms(), c.keptAtoms) << c.smiles;
    // Data belongs to the molecule, not to a component: copying it with each of three kept
    // components would give 6 pairs, and with none kept it would give 0.
    EXPECT_EQ(CountSDPairs(*r.molecule), 2u) << c.smiles;
    EXPECT_EQ(CountItems(*r.molecule, commentTag), 1u) << c.smiles;
    EXPECT_STREQ(QZChem::QZGetCommentData(*r.molecule), "a comment");
  }
}

}  // namespace
}  // namespace QZDESALT
