/*
 * Runs BuildExpressions on query copies of small molecules and compares the text of the resulting
 * atom and bond trees with expected strings. Build makes a fresh copy per call, so one source
 * molecule can be run with many option masks and edited between runs. The tests address results by
 * position and rely on the query listing its atoms and bonds in the order of the source. The
 * strings fix the nesting and order of the terms as well as their presence, so adding terms in
 * another order fails here even if the trees still match the same atoms.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/search/expr_walk.h"
#include "chem/search/query_mol_tmplt.h"
#include "describe.h"
#include "search_fixtures.h"

namespace QZChem {
namespace {

using namespace Testing;
namespace Opt = QZExprOpts;

// The expressions built for every atom and bond of a copy of the molecule.
struct Built {
  // Kept so that a test can go on with the query after Build returns: read its source tag, run it
  // again or use the trees themselves. The texts below describe the first run only and do not
  // follow later changes.
  std::unique_ptr<QZQMolBase> query;
  std::vector<std::string> atoms;
  std::vector<std::string> bonds;
};

// Uses EXPECT_TRUE because a fatal ASSERT needs a function returning void; after a failed run the
// trees are still described, so the string comparisons may fail as well.
Built Build(const QZMolBase& mol, unsigned atomOptions, unsigned bondOptions) {
  Built b;
  QZNewQMol(b.query, mol);
  EXPECT_TRUE(b.query->BuildExpressions(atomOptions, bondOptions));
  for (QZQAtomBase* a : Drain(b.query->GetQAtoms())) b.atoms.push_back(Describe(a->GetExpr()));
  for (QZQBondBase* bond : Drain(b.query->GetQBonds())) b.bonds.push_back(Describe(bond->GetExpr()));
  return b;
}

// Sets implicit hydrogen counts by atom position. The list may be shorter than the molecule, and
// the atoms past its end keep their counts, but a longer one would index past the atoms. Ownership
// passes in and back out, so the call can wrap BuildMol directly.
std::unique_ptr<QZGraphMolecule> WithHydrogens(std::unique_ptr<QZGraphMolecule> mol, std::vector<unsigned> h) {
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  for (unsigned i = 0; i < h.size(); ++i) atoms[i]->SetImplicitHCount(h[i]);
  return mol;
}

TEST(BuildExpressions, NoOptionsGiveConstantsAndMarkTheSource) {
  const Sample s = MakeSample();
  const Built b = Build(*s.mol, 0, 0);
  for (const std::string& a : b.atoms) EXPECT_EQ(a, "*");
  for (const std::string& bond : b.bonds) EXPECT_EQ(bond, "*");
  // The tag is written even when no option is set, as an unsigned item with the value 1.
  EXPECT_EQ(b.query->GetData<unsigned>(QZGetQuerySourceTagName()), 1u);
  // A second run leaves it at 1 and replaces every expression.
  b.query->SetData<unsigned>(QZGetQuerySourceTagName(), 3u);
  EXPECT_TRUE(b.query->BuildExpressions(Opt::AtomicNumber, 0));
  EXPECT_EQ(b.query->GetData<unsigned>(QZGetQuerySourceTagName()), 1u);
  EXPECT_EQ(Describe(Drain(b.query->GetQAtoms())[7]->GetExpr()), "E7");
}

// The query copy inherits the string item from its source. BuildExpressions finds a type other
// than unsigned under its tag, still returns true, and leaves the string in place.
TEST(BuildExpressions, ASourceItemOfAnotherTypeStays) {
  const Sample s = MakeSample();
  s.mol->SetData<std::string>(QZGetQuerySourceTagName(), "smarts");
  std::unique_ptr<QZQMolBase> q;
  QZNewQMol(q, *s.mol);
  // Started after the copy is made and read right after the run, so the comparison also shows that
  // the run prints exactly one warning and nothing else.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(q->BuildExpressions(0, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: data type mismatch found when using generic data\n");
  EXPECT_EQ(q->GetData<std::string>(QZGetQuerySourceTagName()), "smarts");
}

// Atom 0 of the sample is an aromatic carbon and atom 6 an aliphatic one. EqAromatic takes the
// element term away from aromatic atoms and EqNotAromatic from the others; an atom left without
// any term gets the constant.
TEST(BuildExpressions, ElementTermAndAromaticity) {
  const Sample s = MakeSample();
  EXPECT_EQ(Build(*s.mol, Opt::AtomicNumber, 0).atoms[0], "E6");
  EXPECT_EQ(Build(*s.mol, Opt::AtomicNumber, 0).atoms[6], "E6");
  const Built aromaticDropped = Build(*s.mol, Opt::AtomicNumber | Opt::EqAromatic, 0);
  EXPECT_EQ(aromaticDropped.atoms[0], "*");
  EXPECT_EQ(aromaticDropped.atoms[6], "E6");
  const Built aliphaticDropped = Build(*s.mol, Opt::AtomicNumber | Opt::EqNotAromatic, 0);
  EXPECT_EQ(aliphaticDropped.atoms[0], "E6");
  EXPECT_EQ(aliphaticDropped.atoms[6], "*");
  const Built defaults = Build(*s.mol, Opt::DefaultAtoms, Opt::DefaultBonds);
  EXPECT_EQ(defaults.atoms[0], "And(E6,Ar1)");
  // The nitrogen carries charge 1 and so gets a third term, while the neutral atom 0 above stops
  // after two.
  EXPECT_EQ(defaults.atoms[7], "And(And(E7,Ar0),Chg1)");
  EXPECT_EQ(defaults.bonds[0], "Ar1");              // aromatic: no order term
  EXPECT_EQ(defaults.bonds[11], "And(Ar0,O2)");
  // Atomic number 0 names no element, so the option adds no term and the constant remains.
  auto dummy = BuildMol({0, 6}, {{0, 1}});
  EXPECT_EQ(Build(*dummy, Opt::AtomicNumber, 0).atoms[0], "*");
}

// The equivalence options widen the element term with alternatives. Which atoms qualify depends on
// their surroundings, so the molecules set bond orders and, where given, hydrogen counts. The
// nesting differs by element: an acid root gives Or(Or(E6,E15),E16) for carbon but
// Or(E15,Or(E6,E16)) for phosphorus.
TEST(BuildExpressions, ElementClasses) {
  // Acetic acid: methyl 0, carboxyl 1, =O 2, -OH 3.
  auto acid = WithHydrogens(BuildMol({6, 6, 8, 8}, {{0, 1}, {1, 2, 2}, {1, 3}}), {3, 0, 0, 1});
  const Built acidRoots = Build(*acid, Opt::AtomicNumber | Opt::EqCPSAcidRoot, 0);
  EXPECT_EQ(acidRoots.atoms[1], "Or(Or(E6,E15),E16)");
  EXPECT_EQ(acidRoots.atoms[0], "E6");
  // Acetone: the carbonyl carbon 1.
  auto acetone = WithHydrogens(BuildMol({6, 6, 8, 6}, {{0, 1}, {1, 2, 2}, {1, 3}}), {3, 0, 0, 3});
  EXPECT_EQ(Build(*acetone, Opt::AtomicNumber | Opt::EqKetoneSulfoneRoot, 0).atoms[1], "Or(E6,E16)");
  EXPECT_EQ(Build(*acid, Opt::AtomicNumber | Opt::EqKetoneSulfoneRoot, 0).atoms[1], "E6");
  // Dimethyl sulfone: the sulfur 1.
  auto sulfone = WithHydrogens(BuildMol({6, 16, 8, 8, 6}, {{0, 1}, {1, 2, 2}, {1, 3, 2}, {1, 4}}), {3, 0, 0, 0, 3});
  EXPECT_EQ(Build(*sulfone, Opt::AtomicNumber | Opt::EqKetoneSulfoneRoot, 0).atoms[1], "Or(E16,E6)");
  // Shows the order in which combined options wrap the term: E16 first takes E15 from EqPS, then
  // E6 from the ketone and sulfone class, then E7 and E8 from EqONS. Each step puts the tree so
  // far on the left.
  EXPECT_EQ(Build(*sulfone, Opt::AtomicNumber | Opt::EqKetoneSulfoneRoot | Opt::EqONS | Opt::EqPS, 0).atoms[1],
            "Or(Or(Or(Or(E16,E15),E6),E7),E8)");
  // Phosphoric acid and a sulfate: acid roots with three oxygens of heavy degree 1.
  auto phosphate = WithHydrogens(BuildMol({15, 8, 8, 8, 8}, {{0, 1, 2}, {0, 2}, {0, 3}, {0, 4}}), {0, 0, 1, 1, 1});
  EXPECT_EQ(Build(*phosphate, Opt::AtomicNumber | Opt::EqCPSAcidRoot, 0).atoms[0], "Or(E15,Or(E6,E16))");
  EXPECT_EQ(Build(*phosphate, Opt::AtomicNumber | Opt::EqPS, 0).atoms[0], "Or(E15,E16)");
  auto sulfate = BuildMol({16, 8, 8, 8, 8}, {{0, 1, 2}, {0, 2, 2}, {0, 3}, {0, 4}});
  EXPECT_EQ(Build(*sulfate, Opt::AtomicNumber | Opt::EqCPSAcidRoot, 0).atoms[0], "Or(Or(E16,E6),E15)");
  EXPECT_EQ(Build(*sulfate, Opt::AtomicNumber | Opt::EqPS, 0).atoms[0], "Or(E16,E15)");

  const Sample s = MakeSample();
  const Built on = Build(*s.mol, Opt::AtomicNumber | Opt::EqON, 0);
  EXPECT_EQ(on.atoms[7], "Or(E7,E8)");
  EXPECT_EQ(on.atoms[8], "Or(E8,E7)");
  // With both options set, nitrogen gets oxygen once and sulfur once, so EqON adds no second E8
  // beside the wider EqONS.
  const Built ons = Build(*s.mol, Opt::AtomicNumber | Opt::EqONS | Opt::EqON, 0);
  EXPECT_EQ(ons.atoms[7], "Or(Or(E7,E8),E16)");
  EXPECT_EQ(ons.atoms[8], "Or(Or(E8,E7),E16)");
  // For the chlorine and the metal the class test replaces the element term, whereas a carbon
  // under EqCHalogen keeps E6 and gains the halogen test as an alternative.
  const Built classes = Build(*s.mol, Opt::AtomicNumber | Opt::EqHalogen | Opt::EqMetal | Opt::EqCHalogen, 0);
  EXPECT_EQ(classes.atoms[9], "Hal");
  EXPECT_EQ(classes.atoms[13], "Metal");
  EXPECT_EQ(classes.atoms[0], "Or(E6,Hal)");
  // Only the aliphatic carbon 6 is widened; the aromatic carbon 0 and the hydrogen 12 keep their
  // plain element terms.
  const Built aliphaticC = Build(*s.mol, Opt::AtomicNumber | Opt::EqCAliphaticONS, 0);
  EXPECT_EQ(aliphaticC.atoms[6], "Or(Or(Or(E6,E8),E7),E16)");
  EXPECT_EQ(aliphaticC.atoms[0], "E6");
  EXPECT_EQ(aliphaticC.atoms[12], "E1");
}

TEST(BuildExpressions, AtomTermsInTheirOrder) {
  const Sample s = MakeSample();
  const unsigned every = Opt::AtomicNumber | Opt::Aromaticity | Opt::Mass | Opt::HCount | Opt::ImplicitHCount |
                         Opt::FormalCharge | Opt::StrictFormalCharge | Opt::Degree | Opt::ExplicitDegree |
                         Opt::HvyDegree | Opt::RingMember | Opt::Valence | Opt::Hybridization | Opt::IntType |
                         Opt::SymmetryClass | Opt::StringType | Opt::Chiral;
  // Each new term becomes the right child of an And around all earlier ones, so the text reads in
  // the order of adding. The charge appears twice because the plain and the strict option each add
  // a term. One explicit neighbour and three implicit hydrogens give D1 and X4. Mass and Chiral
  // are requested too but add nothing to this atom, while IT0 and Sym0 are written despite being
  // zero.
  const Built b = Build(*s.mol, every, 0);
  EXPECT_EQ(b.atoms[7],
            "And(And(And(And(And(And(And(And(And(And(And(And(And(And(E7,Ar0),H3-3),h3),Chg1),Chg1),X4),D1),"
            "HvyD1),R0),v4),Hyb3),IT0),Sym0),ST'')");
  // No isotope, charge or hybridisation terms where those are 0.
  EXPECT_EQ(Build(*s.mol, Opt::Mass | Opt::FormalCharge | Opt::Hybridization, 0).atoms[6], "*");
  EXPECT_EQ(Build(*s.mol, Opt::Mass, 0).atoms[8], "Iso18");
  EXPECT_EQ(Build(*s.mol, Opt::StrictFormalCharge, 0).atoms[6], "Chg0");
  EXPECT_EQ(Build(*s.mol, Opt::FormalCharge, 0).atoms[6], "*");
  EXPECT_EQ(Build(*s.mol, Opt::IntType | Opt::StringType, 0).atoms[9], "And(IT17,ST'Cl')");
  EXPECT_EQ(Build(*s.mol, Opt::SymmetryClass, 0).atoms[10], "Sym5");
}

TEST(BuildExpressions, BondTerms) {
  auto mol = BuildMol({6, 6, 6, 6, 6, 6, 6, 7}, {{0, 1}, {1, 2, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}, {6, 7, 3}});
  // The ring flags are set on the source before any Build, since the copies are made from it and
  // the R1 and Not(R1) terms below depend on them. Bonds 0 to 5 close a six-membered ring; 6 and 7
  // hang off it.
  QZAssignRingFlags(*mol);
  Bonds(*mol)[3]->SetAromatic(true);
  const Built order = Build(*mol, 0, Opt::BondOrder | Opt::Aromaticity);
  EXPECT_EQ(order.bonds[3], "Ar1");
  EXPECT_EQ(order.bonds[1], "And(Ar0,O2)");
  // An order inside the class gives the whole class, so single and double bonds both read
  // Or(O1,O2); the triple bond lies outside it and keeps O3.
  const Built singleDouble = Build(*mol, 0, Opt::BondOrder | Opt::EqSingleDouble);
  EXPECT_EQ(singleDouble.bonds[0], "Or(O1,O2)");
  EXPECT_EQ(singleDouble.bonds[1], "Or(O1,O2)");
  EXPECT_EQ(singleDouble.bonds[7], "O3");
  // Bonds 0 and 7 are both non-aromatic, yet only the single bond loses its order term: the
  // double-triple class is applied to the triple bond before EqNotAromatic can drop it.
  const Built doubleTriple = Build(*mol, 0, Opt::BondOrder | Opt::EqDoubleTriple | Opt::EqNotAromatic);
  EXPECT_EQ(doubleTriple.bonds[7], "Or(O2,O3)");
  EXPECT_EQ(doubleTriple.bonds[0], "*");
  const Built ring = Build(*mol, 0, Opt::RingMember | Opt::BondOrder);
  EXPECT_EQ(ring.bonds[0], "And(R1,O1)");
  // A chain bond is written as a negated ring test, unlike a chain atom, which gets R0.
  EXPECT_EQ(ring.bonds[6], "And(Not(R1),O1)");
  Bonds(*mol)[7]->SetIntType(3);
  Bonds(*mol)[7]->SetType("triple");
  EXPECT_EQ(Build(*mol, 0, Opt::IntType | Opt::StringType | Opt::Chiral | Opt::SymmetryClass).bonds[7],
            "And(IT3,ST'triple')");
}

TEST(BuildExpressions, StereoTermsRelativeToTheElementsOwnNeighbours) {
  // A carbon 0 with four neighbours, and a double bond 5=6 with a hydrogen 7 listed first
  // on its begin atom: H7-C5(-C8)=C6-C9.
  auto mol = BuildMol({6, 9, 17, 35, 53, 6, 6, 1, 6, 6},
                      {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {7, 5}, {5, 6, 2}, {5, 8}, {6, 9}});
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  const std::vector<QZBondBase*> b = Bonds(*mol);
  // The third argument is the stereo value, and it holds only for the neighbour order given in the
  // list. Here both lists agree with the elements' own heavy neighbours, so 3 and 4 come back
  // unchanged. For bond 5 that means atom 8 is the reference although hydrogen 7 is listed first.
  ASSERT_TRUE(a[0]->SetStereo({a[1], a[2], a[3], a[4]}, 57, 3));
  ASSERT_TRUE(b[5]->SetStereo({a[8], a[9]}, 64, 4));
  const Built built = Build(*mol, Opt::Chiral, Opt::Chiral);
  EXPECT_EQ(built.atoms[0], "St3");
  EXPECT_EQ(built.bonds[5], "St4");
  EXPECT_EQ(built.atoms[5], "*");
  EXPECT_EQ(built.bonds[4], "*");

  // The same centre stored against another order reads back relative to the atom's own.
  ASSERT_TRUE(a[0]->SetStereo({a[2], a[1], a[3], a[4]}, 57, 3));
  ASSERT_TRUE(b[5]->SetStereo({a[7], a[9]}, 64, 4));  // the hydrogen's side: trans to 9 means cis to 8
  const Built swapped = Build(*mol, Opt::Chiral | Opt::AtomicNumber, Opt::Chiral);
  EXPECT_EQ(swapped.atoms[0], "And(E6,St2)");
  EXPECT_EQ(swapped.bonds[5], "St3");

  // Without a heavy reference on one end there is no bond term.
  auto bare = BuildMol({6, 6, 1, 6}, {{0, 1, 2}, {1, 2}, {0, 3}});
  const std::vector<QZAtomBase*> ba = Atoms(*bare);
  // Atom 1 has only hydrogen 2 besides the double bond. Storing the stereo succeeds, but the build
  // has no heavy atom to state it against and leaves the constant.
  ASSERT_TRUE(Bonds(*bare)[0]->SetStereo({ba[3], ba[2]}, 64, 3));
  EXPECT_EQ(Build(*bare, 0, Opt::Chiral).bonds[0], "*");
}

// Whatever the option set, a built expression must accept the source element it came from, and an
// atom expression also its own query atom. IsTrue is demanded, so a Maybe fails too.
TEST(BuildExpressions, EveryElementMatchesItsOwnSource) {
  const Sample s = MakeSample();
  for (const auto& [atomOpts, bondOpts] : {std::pair{Opt::DefaultAtoms, Opt::DefaultBonds},
                                           std::pair{Opt::ExactAtoms, Opt::ExactBonds},
                                           std::pair{Opt::AutomorphAtoms, Opt::AutomorphBonds}}) {
    const Built b = Build(*s.mol, atomOpts, bondOpts);
    const std::vector<QZQAtomBase*> atoms = Drain(b.query->GetQAtoms());
    const std::vector<QZQBondBase*> bonds = Drain(b.query->GetQBonds());
    for (unsigned i = 0; i < atoms.size(); ++i) {
      EXPECT_TRUE(atoms[i]->GetExpr()->IsEquivalent(s.atoms[i]).IsTrue()) << b.atoms[i];
      EXPECT_TRUE(atoms[i]->GetExpr()->IsEquivalent(atoms[i]).IsTrue()) << b.atoms[i];
    }
    for (unsigned i = 0; i < bonds.size(); ++i)
      EXPECT_TRUE(bonds[i]->GetExpr()->IsEquivalent(s.bonds[i]).IsTrue()) << b.bonds[i];
  }
}

TEST(BuildExpressions, DeletedAtomsKeepTheirExpressions) {
  const Sample s = MakeSample();
  std::unique_ptr<QZQMolBase> q;
  QZNewQMol(q, *s.mol);
  q->BuildExpressions(Opt::AtomicNumber, 0);
  // The pointer is taken before the deletion and used after it, so the test relies on the query
  // keeping the object of a deleted atom. The second run skips that atom, which keeps E17, and
  // position 9 then belongs to the atom that followed it.
  QZQAtomBase* chlorine = Drain(q->GetQAtoms())[9];
  q->DeleteAtom(chlorine);
  q->BuildExpressions(0, 0);
  EXPECT_EQ(Describe(chlorine->GetExpr()), "E17");
  EXPECT_EQ(Describe(Drain(q->GetQAtoms())[9]->GetExpr()), "*");
}

}  // namespace
}  // namespace QZChem
