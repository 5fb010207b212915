/*
 * Checks the query molecule: a molecule store whose atoms and bonds also hold an owned expression
 * and a link to the element they were copied from. The tests follow an expression from SetExpr
 * through element copies, assignment, molecule copies, deletion and clearing, and check at each
 * stage whether it is cloned, kept or dropped. They also cover the type identifiers, the typed
 * iterators and the factory functions. Most tests start from one four-atom query and address its
 * elements by position, so its build order is part of what they rely on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chem/model/mol_factory.h"
#include "chem/search/query_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/predicates.h"
#include "chem/model/store_checks.h"
#include "chem/search/query_cast.h"
#include "chem/search/query_mol_tmplt.h"
#include "search_fixtures.h"
#include "system/mapping_iterators.h"
#include "system/mem_pool.h"

namespace QZChem {
namespace {

using namespace Testing;

// Collects the atoms into a vector so that tests can address them by position; the pointers still
// belong to the molecule.
std::vector<QZQAtomBase*> QAtoms(const QZQMolBase& mol) { return Drain(mol.GetQAtoms()); }
std::vector<QZQBondBase*> QBonds(const QZQMolBase& mol) { return Drain(mol.GetQBonds()); }

// The query element iterators are 24-byte pooled shells.
static_assert(QZSystem::QZPoolSizeClass(sizeof(QZSystem::QZDerefPtrIter<Cast<QZAtomBase*, QZQAtomBase*>>)) == 24);
static_assert(QZSystem::QZPoolSizeClass(sizeof(QZSystem::QZDerefPtrIter<Cast<QZBondBase*, QZQBondBase*>>)) == 24);

// The query a SMARTS parser would make of "CC(=O)N": atoms with element tests, bonds
// with order tests.
std::unique_ptr<QZQueryMolecule> SmallQuery() {
  // The numbering is fixed by the creation order: atoms 0 and 1 are carbon, 2 is oxygen, 3 is
  // nitrogen. Atom 1 is the hub of all three bonds. Later tests depend on these positions.
  auto q = std::make_unique<QZQueryMolecule>();
  std::vector<QZAtomBase*> atoms;
  for (int z : {6, 6, 8, 7}) {
    QZAtomBase* atom = q->NewAtom(static_cast<unsigned>(z));
    // NewAtom answers the plain base type, so the cast is needed to reach SetExpr. The temporary
    // expression dies at the end of the statement, which is fine because SetExpr clones it.
    static_cast<QZQAtomBase*>(atom)->SetExpr(*Aliphatic(z));
    atoms.push_back(atom);
  }
  // Each row is begin atom, end atom, order; bond 1 is the double bond to the oxygen.
  const int bonds[3][3] = {{0, 1, 1}, {1, 2, 2}, {1, 3, 1}};
  for (const auto& b : bonds) {
    QZBondBase* bond = q->NewBond(atoms[b[0]], atoms[b[1]], static_cast<unsigned>(b[2]));
    static_cast<QZQBondBase*>(bond)->SetExpr(*Order(b[2]));
  }
  return q;
}

TEST(QueryTypes, IdentifiersAndTypeTests) {
  QZQueryMolecule q;
  QZQAtomBase* atom = static_cast<QZQAtomBase*>(q.NewAtom(6u));
  QZQBondBase* bond = static_cast<QZQBondBase*>(q.NewBond(atom, q.NewAtom(6u), 1));
  using QZSystem::QZTypeId;
  // A type identifier is the 64-bit FNV-1a hash of the spelled type name, so each space in these
  // strings counts, including those between the closing angle brackets.
  EXPECT_EQ(QZTypeId<QZQMolBase>, QZSystem::QZFnv1a64("class QZChem::QZQMolBase"));
  EXPECT_EQ(q.GetTypeId(), QZSystem::QZFnv1a64("class QZChem::QZQMolTmplt<class QZChem::QZMolBaseImpl<class "
                                               "QZChem::QZQAtomTmplt<class QZChem::QZAtomBaseImpl>,class "
                                               "QZChem::QZQBondTmplt<class QZChem::QZBondBaseImpl> > >"));
  EXPECT_EQ(atom->GetTypeId(), QZSystem::QZFnv1a64("class QZChem::QZQAtomTmplt<class QZChem::QZAtomBaseImpl>"));
  EXPECT_EQ(bond->GetTypeId(), QZSystem::QZFnv1a64("class QZChem::QZQBondTmplt<class QZChem::QZBondBaseImpl>"));
  // An object must answer true for its own type and for the bases listed here, up to the common
  // root.
  for (std::uint64_t id : {q.GetTypeId(), QZTypeId<QZQMolBase>, QZTypeId<QZMolBase>, QZTypeId<QZSystem::QZBase>})
    EXPECT_TRUE(q.IsOfType(id));
  for (std::uint64_t id : {atom->GetTypeId(), QZTypeId<QZQAtomBase>, QZTypeId<QZAtomBase>, QZTypeId<QZSystem::QZBase>})
    EXPECT_TRUE(atom->IsOfType(id));
  for (std::uint64_t id : {bond->GetTypeId(), QZTypeId<QZQBondBase>, QZTypeId<QZBondBase>, QZTypeId<QZSystem::QZBase>})
    EXPECT_TRUE(bond->IsOfType(id));
  // Sibling types are refused: a query is not a graph molecule, an atom is not a bond, and a plain
  // graph molecule is not a query.
  EXPECT_FALSE(q.IsOfType(QZTypeId<QZGraphMolecule>));
  EXPECT_FALSE(atom->IsOfType(QZTypeId<QZQBondBase>));
  EXPECT_FALSE(QZGraphMolecule().IsOfType(QZTypeId<QZQMolBase>));
}

TEST(QueryAtoms, NewElementsHoldNothing) {
  QZQueryMolecule q;
  auto* atom = static_cast<QZQAtomBase*>(q.NewAtom(7u));
  // A bond may be made with its end atom still missing; the order is stored all the same.
  auto* bond = static_cast<QZQBondBase*>(q.NewBond(atom, nullptr, 2));
  EXPECT_EQ(atom->GetExpr(), nullptr);
  EXPECT_EQ(atom->GetSourceAtom(), nullptr);
  EXPECT_EQ(bond->GetExpr(), nullptr);
  EXPECT_EQ(bond->GetSourceBond(), nullptr);
  EXPECT_EQ(atom->GetAtomicNum(), 7u);
  EXPECT_EQ(bond->GetOrder(), 2u);
}

TEST(QueryAtoms, SetExprKeepsAClone) {
  QZQueryMolecule q;
  auto* atom = static_cast<QZQAtomBase*>(q.NewAtom(6u));
  const ExprPtr expr = And(Elem(6), Ring());
  EXPECT_TRUE(atom->SetExpr(*expr));
  ASSERT_NE(atom->GetExpr(), nullptr);
  // The pointers must differ, since the atom holds a clone and not the caller's object.
  EXPECT_NE(atom->GetExpr(), expr.get());
  EXPECT_EQ(atom->GetExpr()->GetKind(), QZExprKind::And);

  // Setting the held expression again: the clone is taken before the old one goes.
  EXPECT_TRUE(atom->SetExpr(atom->GetExpr()));
  EXPECT_EQ(atom->GetExpr()->GetKind(), QZExprKind::And);
  EXPECT_TRUE(atom->SetExpr(*atom->GetExpr()));
  EXPECT_EQ(atom->GetExpr()->GetKind(), QZExprKind::And);

  // A null expression is the way to remove the held one: the answer is false and the atom is left
  // without an expression.
  EXPECT_FALSE(atom->SetExpr(static_cast<const QZExprBase*>(nullptr)));
  EXPECT_EQ(atom->GetExpr(), nullptr);

  // The caller's expression may go: the holder keeps its own copy.
  ExprPtr passed = Elem(8);
  EXPECT_TRUE(atom->SetExpr(passed.get()));
  // Frees the caller's original before the held expression is read; had the atom kept only the
  // pointer, the next reads would touch freed memory.
  passed.reset();
  ASSERT_NE(atom->GetExpr(), nullptr);
  EXPECT_EQ(static_cast<const QZElementExpr*>(atom->GetExpr())->GetAtomicNum(), 8);

  auto* bond = static_cast<QZQBondBase*>(q.NewBond(atom, q.NewAtom(6u), 1));
  // Bonds follow the same rules: a temporary may be passed, and so may the expression the bond
  // already holds.
  EXPECT_TRUE(bond->SetExpr(Order(1).get()));
  EXPECT_TRUE(bond->SetExpr(bond->GetExpr()));
  EXPECT_EQ(bond->GetExpr()->GetKind(), QZExprKind::BondOrder);
}

TEST(QueryAtoms, ElementCopiesAndSourceLinks) {
  auto q = SmallQuery();
  const std::vector<QZQAtomBase*> atoms = QAtoms(*q);
  const std::vector<QZQBondBase*> bonds = QBonds(*q);

  // A copy made from an element alone belongs to the caller, not to the molecule. It keeps the
  // index and the parent pointer but none of the bonds, so its explicit degree is 0 although atom
  // 1 has three neighbours.
  const std::unique_ptr<QZQAtomBase> atomCopy(static_cast<QZQAtomBase*>(atoms[1]->CreateCopy()));
  // An atom copy names the very atom it was copied from, unlike the bond copy further down.
  EXPECT_EQ(atomCopy->GetSourceAtom(), atoms[1]);
  EXPECT_EQ(atomCopy->GetIdx(), 1u);
  EXPECT_EQ(atomCopy->GetParent(), q.get());
  EXPECT_EQ(atomCopy->GetExplicitDegree(), 0u);
  ASSERT_NE(atomCopy->GetExpr(), nullptr);
  EXPECT_NE(atomCopy->GetExpr(), atoms[1]->GetExpr());
  EXPECT_EQ(atomCopy->GetExpr()->GetKind(), QZExprKind::AromElem);

  // A bond copy keeps the link of the bond it copies; it does not name that bond.
  const auto src = MakeSample();
  // CopyFrom takes over the plain properties and sets the source link, but leaves the query
  // expression as it was.
  EXPECT_TRUE(bonds[1]->CopyFrom(*src.bonds[11]));
  EXPECT_EQ(bonds[1]->GetSourceBond(), src.bonds[11]);
  EXPECT_EQ(bonds[1]->GetExpr()->GetKind(), QZExprKind::BondOrder);  // untouched
  const std::unique_ptr<QZQBondBase> bondCopy(static_cast<QZQBondBase*>(bonds[1]->CreateCopy()));
  EXPECT_EQ(bondCopy->GetSourceBond(), src.bonds[11]);
  EXPECT_EQ(bondCopy->GetBeginAtom(), atoms[1]);
  EXPECT_EQ(bondCopy->GetIdx(), 1u);
  ASSERT_NE(bondCopy->GetExpr(), nullptr);
  EXPECT_NE(bondCopy->GetExpr(), bonds[1]->GetExpr());

  // The same holds for atoms: the isotope 18 and the link arrive from the sample, while the
  // element test set by SmallQuery stays.
  EXPECT_TRUE(atoms[2]->CopyFrom(*src.atoms[8]));
  EXPECT_EQ(atoms[2]->GetSourceAtom(), src.atoms[8]);
  EXPECT_EQ(atoms[2]->GetIsotope(), 18u);
  EXPECT_EQ(atoms[2]->GetExpr()->GetKind(), QZExprKind::AromElem);
}

TEST(QueryAtoms, NeighbourIteratorsSeeQueryElements) {
  auto q = SmallQuery();
  const std::vector<QZQAtomBase*> atoms = QAtoms(*q);
  const std::vector<QZQAtomBase*> nbrs = Drain(atoms[1]->GetQAtoms());
  // Neighbours come in the order in which the bonds were made: 0, 2, 3.
  EXPECT_EQ(nbrs, (std::vector<QZQAtomBase*>{atoms[0], atoms[2], atoms[3]}));
  const std::vector<QZQAtomBase*> heavy = Drain(atoms[1]->GetQAtoms(QZHasAtomicNum(8)));
  EXPECT_EQ(heavy, std::vector<QZQAtomBase*>{atoms[2]});
  const std::vector<QZQBondBase*> bonds = Drain(atoms[1]->GetQBonds());
  ASSERT_EQ(bonds.size(), 3u);
  EXPECT_EQ(bonds[1]->GetExpr()->GetKind(), QZExprKind::BondOrder);
  // Of the three bonds at the hub only bond 1 is double. Over the whole molecule the same kind of
  // filter finds two carbons and two single bonds.
  EXPECT_EQ(Drain(atoms[1]->GetQBonds(QZHasOrder(2))).size(), 1u);
  EXPECT_EQ(Drain(q->GetQAtoms(QZHasAtomicNum(6))).size(), 2u);
  EXPECT_EQ(Drain(q->GetQBonds(QZHasOrder(1))).size(), 2u);
  // Copies of the iterators walk the same elements.
  const std::unique_ptr<QZQAtomIter> it(q->GetQAtoms());
  // Moves off the first atom before copying, so the check can tell a copy that keeps its position
  // from one that starts again.
  it->Next();
  const std::unique_ptr<QZQAtomIter> copy(it->CreateCopy());
  EXPECT_EQ(copy->Target(), atoms[1]);
}

// The query iterators map the store's iterators; navigation answers the query iterator
// itself, standing where its inner iterator stands.
TEST(QueryAtoms, QueryIteratorsNavigateAsThemselves) {
  auto q = SmallQuery();
  const std::vector<QZQAtomBase*> atoms = QAtoms(*q);
  const std::unique_ptr<QZQAtomIter> it(q->GetQAtoms());
  // The returned reference must be the outer iterator. If the inner one were returned, chained
  // calls would work on plain atoms instead of query atoms.
  EXPECT_EQ(&it->ToLast(), it.get());
  EXPECT_EQ(it->Target(), atoms.back());
  // Stepping beyond the last atom makes the iterator invalid, but ToFirst brings it back into use.
  EXPECT_FALSE(it->Next().IsValid());
  EXPECT_EQ(&it->ToFirst(), it.get());
  EXPECT_EQ(it->Target(), atoms.front());
  const std::unique_ptr<QZQBondIter> bonds(atoms[1]->GetQBonds());
  EXPECT_EQ(&bonds->ToLast(), bonds.get());
  // Atom 1 touches every bond of this query, so its last and first bonds are also those of the
  // molecule.
  EXPECT_EQ(bonds->Target(), QBonds(*q).back());
  EXPECT_EQ(&bonds->ToFirst(), bonds.get());
  EXPECT_EQ(bonds->Target(), QBonds(*q).front());
}

TEST(QueryMolecules, AssignFromAnOrdinaryMoleculeCopiesNoExpressions) {
  const Sample s = MakeSample();
  // Atom 13 is the last of 14, so deleting it shifts no other index and the loop can compare
  // positions directly. The bond count below is still the full list, so none of the listed bonds
  // is lost with it.
  s.mol->DeleteAtom(s.atoms[13]);
  s.mol->SetTitle("sample");
  QZQueryMolecule q;
  // The cast selects the overload for ordinary molecules. That source has no expressions to clone,
  // so the elements get only their properties and source links.
  EXPECT_TRUE(q.Assign(static_cast<const QZMolBase&>(*s.mol)));
  const std::vector<QZQAtomBase*> atoms = QAtoms(q);
  ASSERT_EQ(atoms.size(), 13u);
  for (unsigned i = 0; i < atoms.size(); ++i) {
    EXPECT_EQ(atoms[i]->GetExpr(), nullptr);
    EXPECT_EQ(atoms[i]->GetSourceAtom(), s.atoms[i]);
    EXPECT_EQ(atoms[i]->GetIdx(), i);
    EXPECT_EQ(atoms[i]->GetAtomicNum(), s.atoms[i]->GetAtomicNum());
  }
  const std::vector<QZQBondBase*> bonds = QBonds(q);
  ASSERT_EQ(bonds.size(), s.bonds.size());
  for (unsigned i = 0; i < bonds.size(); ++i) {
    EXPECT_EQ(bonds[i]->GetExpr(), nullptr);
    EXPECT_EQ(bonds[i]->GetSourceBond(), s.bonds[i]);
    EXPECT_EQ(bonds[i]->GetBeginIdx(), s.bonds[i]->GetBeginIdx());
  }
  EXPECT_STREQ(q.GetTitle(), "sample");
  // Perceived properties must come across as well, here the aromatic and ring flags of atom 0 and
  // the charge of atom 7.
  EXPECT_TRUE(atoms[0]->IsAromatic());
  EXPECT_TRUE(atoms[0]->IsInRing());
  EXPECT_EQ(atoms[7]->GetFormalCharge(), 1);
}

TEST(QueryMolecules, AssignFromAQueryRenumbersAndFollowsByPosition) {
  auto source = SmallQuery();
  const std::vector<QZQAtomBase*> old = QAtoms(*source);
  // Bond 0 goes with its atom, leaving atoms 1 to 3 and bonds 1 and 2. The copy numbers them from
  // 0 again, so new atom i corresponds to old[i + 1].
  source->DeleteAtom(old[0]);  // leaves a gap at index 0
  QZQueryMolecule q;
  EXPECT_TRUE(q.Assign(static_cast<const QZQMolBase&>(*source)));
  const std::vector<QZQAtomBase*> atoms = QAtoms(q);
  ASSERT_EQ(atoms.size(), 3u);
  const int elements[] = {6, 8, 7};
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(atoms[i]->GetIdx(), i);
    ASSERT_NE(atoms[i]->GetExpr(), nullptr);
    // Expressions are paired by position and not by index; otherwise the gap would give each atom
    // its neighbour's test. They are also clones, so the pointers differ.
    EXPECT_NE(atoms[i]->GetExpr(), old[i + 1]->GetExpr());
    EXPECT_EQ(static_cast<const QZAromElemExpr*>(atoms[i]->GetExpr())->GetAtomicNum(), elements[i]);
  }
  const std::vector<QZQBondBase*> bonds = QBonds(q);
  ASSERT_EQ(bonds.size(), 2u);
  // The surviving bonds keep their order: the double bond to the oxygen first, then the single
  // bond to the nitrogen.
  EXPECT_EQ(static_cast<const QZBondOrderExpr*>(bonds[0]->GetExpr())->GetOrder(), 2);
  EXPECT_EQ(static_cast<const QZBondOrderExpr*>(bonds[1]->GetExpr())->GetOrder(), 1);
  // Self-assignment keeps everything.
  EXPECT_TRUE(q.Assign(static_cast<const QZQMolBase&>(q)));
  EXPECT_EQ(QAtoms(q).size(), 3u);
  EXPECT_EQ(QAtoms(q)[1]->GetExpr()->GetKind(), QZExprKind::AromElem);
}

TEST(QueryMolecules, AssignFromAnEmptyQueryClearsAndAnswersFalse) {
  auto q = SmallQuery();
  q->SetTitle("old");
  const QZQueryMolecule empty;
  // False here means that there was nothing to copy, not that the target was left alone: its
  // atoms, bonds and title are gone afterwards.
  EXPECT_FALSE(q->Assign(static_cast<const QZQMolBase&>(empty)));
  EXPECT_EQ(q->NumAtoms(), 0u);
  EXPECT_EQ(q->NumBonds(), 0u);
  EXPECT_STREQ(q->GetTitle(), "");
}

TEST(QueryMolecules, CreateCopyClonesEveryExpression) {
  auto q = SmallQuery();
  const std::unique_ptr<QZQMolBase> copy(q->CreateCopy());
  // Copying through the root base must still build a full query with its expressions, so both
  // copies go through the same checks.
  const std::unique_ptr<QZSystem::QZBase> baseCopy(static_cast<const QZSystem::QZBase&>(*q).CreateCopy());
  const std::vector<const QZSystem::QZBase*> copies = {copy.get(), baseCopy.get()};
  for (const QZSystem::QZBase* m : copies) {
    ASSERT_TRUE(m->IsOfType(QZSystem::QZTypeId<QZQMolBase>));
    const auto& qm = static_cast<const QZQMolBase&>(*m);
    const std::vector<QZQAtomBase*> a = QAtoms(qm);
    const std::vector<QZQAtomBase*> b = QAtoms(*q);
    ASSERT_EQ(a.size(), b.size());
    for (unsigned i = 0; i < a.size(); ++i) {
      ASSERT_NE(a[i]->GetExpr(), nullptr);
      // Equal pointers would mean that two molecules own one expression and both would free it.
      EXPECT_NE(a[i]->GetExpr(), b[i]->GetExpr());
      EXPECT_EQ(a[i]->GetSourceAtom(), b[i]);
    }
    for (const QZQBondBase* bond : QBonds(qm)) EXPECT_NE(bond->GetExpr(), nullptr);
  }
}

TEST(QueryMolecules, TheMoleculeCopyIsAGraphMolecule) {
  auto q = SmallQuery();
  q->SetTitle("amide");
  // Asked for a copy as a molecule, the query gives a plain graph molecule: the structure and
  // title remain, the query type does not. The handle below takes the same route.
  const std::unique_ptr<QZMolBase> graph(static_cast<const QZMolBase&>(*q).CreateMolCopy());
  EXPECT_EQ(graph->GetTypeId(), QZGraphMolecule::TypeId());
  EXPECT_EQ(graph->NumAtoms(), 4u);
  EXPECT_EQ(graph->NumBonds(), 3u);
  EXPECT_STREQ(graph->GetTitle(), "amide");
  const QZGraphMol handle(*q);
  EXPECT_EQ(handle->GetTypeId(), QZGraphMolecule::TypeId());
}

TEST(QueryMolecules, StoreOperationsBehaveAsInTheGraphMolecule) {
  auto q = SmallQuery();
  // Code 1 counts the atoms and code 2 the bonds; the other codes tried here answer 0 for this
  // query.
  EXPECT_EQ(q->Count(1), 4u);
  EXPECT_EQ(q->Count(2), 3u);
  EXPECT_EQ(q->Count(3), 0u);
  EXPECT_EQ(q->Count(5), 0u);
  EXPECT_EQ(q->Count(9), 0u);

  const Sample other = MakeSample();
  q->SetPerceived(1, true);
  // An atom of another molecule is refused, yet the call still drops the perceived mark set just
  // before. Callers cannot assume that a false answer left the marks as they were.
  EXPECT_FALSE(q->DeleteAtom(other.atoms[0]));
  EXPECT_FALSE(q->IsPerceived(1));

  const std::vector<QZQAtomBase*> atoms = QAtoms(*q);
  EXPECT_TRUE(q->DeleteAtom(atoms[3]));
  // Deleting the same atom twice is harmless but answers false. The first call also took bond 2
  // with it, which leaves two bonds.
  EXPECT_FALSE(q->DeleteAtom(atoms[3]));
  EXPECT_EQ(QAtoms(*q).size(), 3u);
  EXPECT_EQ(QBonds(*q).size(), 2u);
  EXPECT_NE(atoms[3]->GetExpr(), nullptr);  // deleted atoms keep their expression
  // Purging ends the life of the deleted elements, so atoms[3] is not used after this point. The
  // maximum index falls to 3, which is the index the next new atom receives below.
  EXPECT_TRUE(q->PurgeDeleted());
  EXPECT_EQ(q->GetMaxAtomIdx(), 3u);

  // A copied atom from another molecule: coordinates, no deleted mark, source link.
  const double xyz[3] = {1.5, -2.0, 3.25};
  other.mol->SetCoords(other.atoms[9], xyz);
  // The source atom is marked deleted but not purged, so it can still be read. Its coordinates
  // must come along with the copy, its deleted mark must not.
  other.mol->DeleteAtom(other.atoms[9]);
  auto* copied = static_cast<QZQAtomBase*>(q->NewAtom(*other.atoms[9]));
  EXPECT_EQ(copied->GetSourceAtom(), other.atoms[9]);
  EXPECT_EQ(copied->GetExpr(), nullptr);
  EXPECT_FALSE(copied->IsDeleted());
  EXPECT_EQ(copied->GetIdx(), 3u);
  double back[3];
  q->GetCoords(copied, back);
  EXPECT_DOUBLE_EQ(back[0], 1.5);
  EXPECT_DOUBLE_EQ(back[2], 3.25);

  q->SetData<int>("label", 4);
  // Clear removes attached data as well as the atoms and bonds.
  q->Clear();
  EXPECT_EQ(q->NumAtoms(), 0u);
  EXPECT_FALSE(q->HasData("label"));
}

// Deleted atoms and bonds that were never purged are destroyed with the query, their
// expressions with them (the sanitizer build sees a leak otherwise).
TEST(QueryMolecules, UnpurgedDeletionsGoWithTheQuery) {
  auto q = SmallQuery();
  // Deleting the hub atom takes all three bonds with it, so the destructor has both a deleted atom
  // and deleted bonds to release.
  ASSERT_TRUE(q->DeleteAtom(QAtoms(*q)[1]));
  EXPECT_EQ(q->NumBonds(), 0u);
  q.reset();

  auto cleared = SmallQuery();
  ASSERT_TRUE(cleared->DeleteAtom(QAtoms(*cleared)[3]));
  // The second route to the same cleanup: Clear, and not the destructor, has to release the
  // deleted atom and its bond.
  cleared->Clear();
  EXPECT_EQ(cleared->NumAtoms(), 0u);
}

TEST(QueryMolecules, LargeQueriesGrowBeyondTheInlineCells) {
  QZQueryMolecule q;
  QZAtomBase* prev = nullptr;
  // Builds a chain of 100 atoms and 99 bonds. The raw pointer to the previous atom is used after
  // each insertion, so atoms must stay at their address while the store grows.
  for (int i = 0; i < 100; ++i) {
    auto* atom = static_cast<QZQAtomBase*>(q.NewAtom(6u));
    atom->SetExpr(*Elem(6));
    if (prev != nullptr) static_cast<QZQBondBase*>(q.NewBond(prev, atom, 1))->SetExpr(*Order(1));
    prev = atom;
  }
  const std::unique_ptr<QZQMolBase> copy(q.CreateCopy());
  EXPECT_EQ(copy->NumAtoms(), 100u);
  EXPECT_EQ(QBonds(*copy).back()->GetExpr()->GetKind(), QZExprKind::BondOrder);
  q.Clear();
  EXPECT_EQ(q.NumAtoms(), 0u);
}

TEST(QueryFactory, OnlyTypeOneExists) {
  const Sample s = MakeSample();
  testing::internal::CaptureStderr();
  // Type 1 must be made without a message, both empty and as a copy. The copy of an ordinary
  // molecule has all 14 atoms but no expressions.
  const std::unique_ptr<QZQMolBase> empty(QZNewQueryMol(1));
  const std::unique_ptr<QZQMolBase> copy(QZNewQueryMolCopy(*s.mol, 1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(empty->NumAtoms(), 0u);
  EXPECT_EQ(copy->NumAtoms(), 14u);
  EXPECT_EQ(Drain(copy->GetQAtoms())[0]->GetExpr(), nullptr);
  testing::internal::CaptureStderr();
  // An unknown type number is not an error: a warning is printed and the caller still gets a type
  // 1 query with the full contents.
  const std::unique_ptr<QZQMolBase> odd(QZNewQueryMolCopy(*s.mol, 2));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: nonexistent QZQMolBase type requested\n");
  EXPECT_EQ(odd->NumAtoms(), 14u);
  EXPECT_EQ(odd->GetTypeId(), QZQueryMolecule::TypeId());

  std::unique_ptr<QZQMolBase> handle;
  testing::internal::CaptureStderr();
  QZQMolBase::New(handle, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->NumAtoms(), 0u);

  testing::internal::CaptureStderr();
  // Type 0 is unknown too. The handle already owns a query, so New has to replace it and leave a
  // usable empty one.
  QZQMolBase::New(handle, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: nonexistent QZQMolBase type requested\n");
  EXPECT_EQ(handle->GetTypeId(), QZQueryMolecule::TypeId());

  testing::internal::CaptureStderr();
  QZNewQMol(handle, *s.mol, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: nonexistent QZQMolBase type requested\n");
  EXPECT_EQ(handle->NumAtoms(), 14u);
  EXPECT_EQ(handle->GetTypeId(), QZQueryMolecule::TypeId());
  // Leaves out the type argument and refills a handle that is already in use; bonds and source
  // links must come from the molecule passed.
  QZNewQMol(handle, *s.mol);
  EXPECT_EQ(handle->NumBonds(), s.bonds.size());
  EXPECT_EQ(Drain(handle->GetQAtoms())[3]->GetSourceAtom(), s.atoms[3]);
}

}  // namespace
}  // namespace QZChem

namespace QZChem::Testing {
// Runs the shared store checks on the query molecule. GoogleTest wants the instantiation in the
// namespace where the suite is defined, hence the reopened namespace.
INSTANTIATE_TYPED_TEST_SUITE_P(Query, StoreChecks, QZQueryMolecule);
}  // namespace QZChem::Testing
