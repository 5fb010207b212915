/*
 * Refines the canonical atom classes in stages, from atom invariants through neighbour signatures
 * and rings to cis/trans and tetrahedral parities, and reports whether written stereo still
 * depends on ties. Comparators read the class positions left by earlier stages, so each stage
 * builds on the partition before it. The stage that marks stereo atoms with tied neighbours leaves
 * writer mark 8 in the atom records. QZSmilesOrderComparison reads those marks and the finished
 * classes to choose between two candidate output orders, so ranking has to come first. It lays
 * both orders out as position tables, compares, and empties the tables again before returning.
 */
#include "chem/smiles/smiles_stereo_rank.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_rank.h"
#include "chem/smiles/smiles_bond_directions.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/smiles_writer_state.h"

namespace QZChem {

namespace {

namespace SMI = QZOFlavor::SMI;

// Tests the element alone, so deuterium and tritium count as hydrogen here too.
bool IsH(const QZAtomBase& atom) { return atom.GetAtomicNum() == 1; }

// Equal positions mean that the ranking has not told the two atoms apart. For a folded hydrogen
// the number carries no rank, so callers that may meet one test for it separately.
std::int32_t ClassOf(const QZCanonRanking& state, const QZAtomBase& atom) {
  return state.AtomRecord(atom).classPosition;
}

// A hydrogen folded into its neighbour's count: not ranked, its class position 0 says
// nothing (a ranked atom may hold position 0 too).
bool IsFoldedH(const QZCanonRanking& state, const QZAtomBase& atom) {
  return IsH(atom) && state.AtomRecord(atom).writerState == CanonAtomState::FoldedHydrogen;
}

// The stereo value of the atom for its neighbours sorted by rank; 0 when two
// non-hydrogen neighbours share a class.
unsigned RankedAtomStereo(QZCanonRanking& state, const QZAtomBase& atom, std::vector<QZAtomBase*>& list) {
  // The scratch is indexed by class position. QZCanonRankForSmiles sizes it before refining by
  // atom stereo and releases it afterwards, so a call outside that stage gets its zeroed bytes
  // here.
  if (state.stereoScratch.size() < state.NumAtomRecords()) state.stereoScratch.assign(state.NumAtomRecords(), 0);
  list.clear();
  if (!QZCanonCollectStereoNeighbours(state, atom, list, state.stereoScratch.data())) return StereoValue::None;
  // The sort is stable because two folded hydrogens compare equal: they keep the order in which
  // the atom lists them, which makes the value read below repeatable.
  std::stable_sort(list.begin(), list.end(), [&state](const QZAtomBase* x, const QZAtomBase* y) {
    return QZCanonCompareNeighbourRank(state, x, y);
  });
  return atom.GetStereo(list, StereoKind::Atom);
}

// 1 when the values are (3, 2), -1 when (2, 3), else 0: the atom with value 2 first.
int CompareAtomValues(unsigned a, unsigned b) {
  if (a == StereoValue::Anticlockwise && b == StereoValue::Clockwise) return 1;
  if (a == StereoValue::Clockwise && b == StereoValue::Anticlockwise) return -1;
  return 0;
}

// The atom's first double bond (in its bond order) whose cis/trans stereo is written.
const QZBondBase* FirstStereoDoubleBond(const QZCanonRanking& state, const QZAtomBase& atom) {
  // Whether a bond counts is left to QZSmilesWritesBondStereo, the same test that the ambiguity
  // check and the order comparison use, so all three work on the same set of bonds.
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    if (QZSmilesWritesBondStereo(state, *bond)) return bond;
  }
  return nullptr;
}

// The non-hydrogen neighbour of end (other than other) with the greatest class position;
// null when there is none or two share it.
QZAtomBase* HighestSubstituent(const QZCanonRanking& state, const QZAtomBase& end, const QZAtomBase* other) {
  QZAtomBase* best = nullptr;
  bool tied = false;
  std::unique_ptr<QZAtomIter> nbrs(end.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) {
    QZAtomBase* nbr = nbrs->Target();
    if (nbr == other || IsH(*nbr)) continue;
    // A strictly greater class also cancels an earlier tie, since a tie matters just at the top.
    // Classes 5, 5, 8 set tied at the second 5, and the 8 clears it and wins; classes 5, 8, 8 end
    // tied and give null.
    if (best == nullptr || ClassOf(state, *nbr) > ClassOf(state, *best)) {
      best = nbr;
      tied = false;
    } else if (ClassOf(state, *nbr) == ClassOf(state, *best)) {
      tied = true;
    }
  }
  return tied ? nullptr : best;
}

}  // namespace

bool QZCanonCollectStereoNeighbours(const QZCanonRanking& state, const QZAtomBase& atom,
                                    std::vector<QZAtomBase*>& out, std::uint8_t* scratch) {
  // out may already hold entries of the caller. Remembering where this call starts keeps the
  // clean-up below to the marks made here.
  const std::size_t first = out.size();
  bool distinct = true;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) {
    QZAtomBase* nbr = nbrs->Target();
    if (!IsH(*nbr)) {
      const std::int32_t position = ClassOf(state, *nbr);
      // The neighbour that repeats a class is not appended, yet its mark is still cleared: it
      // shares the position with a neighbour already in out. On a false return out therefore holds
      // a partial list.
      if (scratch[position] != 0) {
        distinct = false;
        break;
      }
      scratch[position] = 1;
    }
    // Hydrogens are appended without a mark, so two of them do not make the result false.
    out.push_back(nbr);
  }
  // Leave the scratch clear for the next atom.
  for (std::size_t i = first; i < out.size(); ++i)
    if (!IsH(*out[i])) scratch[ClassOf(state, *out[i])] = 0;
  return distinct;
}

bool QZCanonCompareNeighbourRank(const QZCanonRanking& state, const QZAtomBase* first, const QZAtomBase* second) {
  const bool h1 = IsH(*first);
  const bool h2 = IsH(*second);
  // When exactly one of the two is a hydrogen, first goes before second just if second is that
  // hydrogen. The folded test below has the same form.
  if (h1 != h2) return h2;
  // A hydrogen that is an atom of the text before a folded one.
  const bool f1 = IsFoldedH(state, *first);
  const bool f2 = IsFoldedH(state, *second);
  if (f1 != f2) return f2;
  return ClassOf(state, *first) > ClassOf(state, *second);
}

int QZCanonCompareAtomStereo(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  // Stereo is consulted just for atoms whose neighbour signatures tie, so it can split a class but
  // not overrule the signature.
  if (int c = QZCanonCompareNeighbours(state, a, b)) return c;
  const bool hasA = state.AtomRecord(a).stereo;
  const bool hasB = state.AtomRecord(b).stereo;
  if (!hasA) return hasB ? -1 : 0;
  if (!hasB) return 1;
  std::vector<QZAtomBase*> list;
  list.reserve(8);
  // A failed collection gives value 0, which ties like any value but 2 against 3.
  const unsigned pa = RankedAtomStereo(state, a, list);
  // Without a value for a there is nothing to set against b, so b's neighbours need not be
  // collected and sorted.
  if (pa == StereoValue::None) return 0;
  return CompareAtomValues(pa, RankedAtomStereo(state, b, list));
}

bool QZCanonPickBondStereoNeighbours(const QZBondBase& bond, const QZCanonRanking& state,
                                     std::vector<QZAtomBase*>& out) {
  const QZAtomBase* x = bond.GetBeginAtom();
  const QZAtomBase* y = bond.GetEndAtom();
  if (x == nullptr || y == nullptr) return false;
  QZAtomBase* atX = HighestSubstituent(state, *x, y);
  if (atX == nullptr) return false;
  QZAtomBase* atY = HighestSubstituent(state, *y, x);
  if (atY == nullptr) return false;
  // Written once both ends have succeeded, so on a false return out keeps what it held before.
  out.assign({atX, atY});
  return true;
}

int QZCanonCompareBondStereo(QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b) {
  if (int c = QZCanonCompareNeighbours(state, a, b)) return c;
  const QZBondBase* bondA = FirstStereoDoubleBond(state, a);
  const QZBondBase* bondB = FirstStereoDoubleBond(state, b);
  if (bondA == nullptr) return bondB != nullptr ? -1 : 0;
  if (bondB == nullptr) return 1;
  std::vector<QZAtomBase*> refsA, refsB;
  // If either bond lacks a unique highest substituent at an end, its cis/trans value would hang on
  // an arbitrary choice, so the atoms are left tied.
  if (!QZCanonPickBondStereoNeighbours(*bondA, state, refsA)) return 0;
  if (!QZCanonPickBondStereoNeighbours(*bondB, state, refsB)) return 0;
  const unsigned sa = bondA->GetStereo(refsA, StereoKind::Bond);
  const unsigned sb = bondB->GetStereo(refsB, StereoKind::Bond);
  if (sa == StereoValue::Cis && sb == StereoValue::Trans) return 1;
  if (sa == StereoValue::Trans && sb == StereoValue::Cis) return -1;
  return 0;
}

bool QZCanonHasAmbiguousBondStereo(const QZSmilesWriter& writer) {
  const QZCanonRanking& state = writer.ranking;
  std::vector<const QZBondBase*> stereoBonds;
  std::unique_ptr<QZBondIter> bonds(state.Mol().GetBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (QZSmilesWritesBondStereo(state, *bonds->Target())) stereoBonds.push_back(bonds->Target());
  // An end with two substituents of one class.
  std::vector<std::int32_t> classes;
  for (const QZBondBase* bond : stereoBonds) {
    for (const QZAtomBase* end : {bond->GetBeginAtom(), bond->GetEndAtom()}) {
      // With two neighbours or fewer, the end has at most one substituent besides the other
      // double-bond atom, so no pair can share a class.
      if (end == nullptr || end->GetDegree() <= 2) continue;
      const QZAtomBase* other = bond->GetNbr(end);
      classes.clear();
      std::unique_ptr<QZAtomIter> nbrs(end->GetAtoms());
      for (; nbrs->IsValid(); nbrs->Next()) {
        const QZAtomBase* nbr = nbrs->Target();
        if (nbr == other || IsH(*nbr)) continue;
        const std::int32_t position = ClassOf(state, *nbr);
        if (std::find(classes.begin(), classes.end(), position) != classes.end()) return true;
        classes.push_back(position);
      }
    }
  }
  // Two stereo double bonds between the same two classes, either way round.
  std::vector<std::pair<std::int32_t, std::int32_t>> ends;
  for (const QZBondBase* bond : stereoBonds) {
    if (bond->GetBeginAtom() == nullptr || bond->GetEndAtom() == nullptr) continue;
    const std::int32_t a = ClassOf(state, *bond->GetBeginAtom());
    const std::int32_t b = ClassOf(state, *bond->GetEndAtom());
    // The smaller class goes first so that the direction of a bond does not matter: ends of
    // classes (7, 3) and (3, 7) both become (3, 7), and sorting puts them side by side for
    // adjacent_find.
    ends.emplace_back(std::min(a, b), std::max(a, b));
  }
  std::sort(ends.begin(), ends.end());
  return std::adjacent_find(ends.begin(), ends.end()) != ends.end();
}

unsigned QZCanonMarkAmbiguousStereoAtoms(QZSmilesWriter& writer) {
  QZCanonRanking& state = writer.ranking;
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(state.NumAtomRecords()) + 1, 0);
  std::vector<std::int32_t> marked;
  unsigned count = 0;
  std::unique_ptr<QZAtomIter> atoms(state.Mol().GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    if (!state.AtomRecord(*atom).stereo) continue;
    bool ambiguous = false;
    unsigned unrankedH = 0;
    marked.clear();
    std::unique_ptr<QZAtomIter> nbrs(atom->GetAtoms());
    for (; nbrs->IsValid(); nbrs->Next()) {
      const QZAtomBase* nbr = nbrs->Target();
      const std::int32_t position = ClassOf(state, *nbr);
      // Folded hydrogens are counted instead of looked up, since their position 0 could collide
      // with a ranked atom in class 0. Hydrogens written as atoms do go through the class test,
      // unlike in QZCanonCollectStereoNeighbours.
      if (IsFoldedH(state, *nbr)) {
        ++unrankedH;
      } else if (seen[position] != 0) {
        ambiguous = true;
      } else {
        seen[position] = 1;
        marked.push_back(position);
      }
    }
    // Resets just the positions this atom touched, so the cost follows its neighbour count and not
    // the size of the molecule.
    for (std::int32_t position : marked) seen[position] = 0;
    if (ambiguous || unrankedH >= 2) {
      // CompareAtomStereo of the order comparison looks for this mark to find the positions where
      // tetrahedral values can decide.
      state.AtomRecord(*atom).writerMark = 8;
      ++count;
    }
  }
  return count;
}

bool QZCanonRankForSmiles(QZSmilesWriter& writer, std::uint32_t flavor) {
  QZCanonRanking& state = writer.ranking;
  QZCanonStoreRankedBondCounts(state);
  QZCanonResetPartition(state);
  // The first pass splits by the atoms' own invariants. The later ones pass true and are each
  // preceded by QZCanonFlagTiedClasses, so the flags describe the partition that the previous pass
  // left.
  QZCanonRefine(state, false, (flavor & SMI::Isotopes) != 0 ? QZCanonCompareAtomsWithIsotopes : QZCanonCompareAtoms);
  QZCanonFlagTiedClasses(state);
  QZCanonRefine(state, true, QZCanonCompareNeighbours);
  // With every atom in a class of its own no tie is left to break, so no stereo can depend on one
  // and the remaining stages are skipped.
  if (QZCanonAllSingletons(state)) return true;
  QZCanonFlagTiedClasses(state);
  QZCanonRefine(state, true, QZCanonCompareNeighboursAndRings);
  if ((flavor & (SMI::AtomStereo | SMI::BondStereo)) == 0 || QZCanonAllSingletons(state)) return true;

  bool answer = true;
  if ((flavor & SMI::BondStereo) != 0 && writer.hasBondStereo) {
    QZCanonFlagTiedClasses(state);
    QZCanonRefine(state, true, QZCanonCompareBondStereo);
    // Judged on the classes as the cis/trans pass leaves them, before tetrahedral parities are
    // used. A false answer stands even if the atom stage below splits the classes further.
    answer = !QZCanonHasAmbiguousBondStereo(writer);
  }
  if ((flavor & SMI::AtomStereo) == 0 || !writer.hasAtomStereo) return answer;

  state.stereoScratch.assign(state.NumAtomRecords(), 0);
  QZCanonFlagTiedClasses(state);
  QZCanonRefine(state, true, QZCanonCompareAtomStereo);
  // Has to follow the refinement: atoms whose neighbours the parities have just told apart must
  // not be marked.
  const unsigned ambiguous = QZCanonMarkAmbiguousStereoAtoms(writer);
  state.stereoScratch.clear();
  state.stereoScratch.shrink_to_fit();
  return ambiguous > 0 ? false : answer;
}

bool QZComponentHasStereo(const QZMolBase& mol, unsigned component, const unsigned* parts) {
  const unsigned bound = mol.GetMaxAtomIdx();
  // Atom indices at or beyond the bound are rejected before parts is read, since parts is indexed
  // by atom index.
  auto in = [&](const QZAtomBase* atom) {
    return atom != nullptr && atom->GetIdx() < bound && parts[atom->GetIdx()] == component;
  };
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (in(atoms->Target()) && atoms->Target()->HasStereoSpecified(StereoKind::Either)) return true;
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    // A bond counts when both of its ends lie in the component; a missing end fails the test.
    if (bond->HasStereoSpecified(StereoKind::Either) && in(bond->GetBeginAtom()) && in(bond->GetEndAtom()))
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------
// Comparing candidate orders

namespace {

// The length of an order: up to its first null entry.
std::size_t OrderLength(std::span<QZAtomBase* const> order) {
  std::size_t n = 0;
  while (n < order.size() && order[n] != nullptr) ++n;
  return n;
}

}  // namespace

// Requires first to be -1 for the atoms in question, as the constructor and Clear leave it.
// Filling from the back makes each atom's chain ascend: for the order A, B, A, position 2 enters
// first[A], then position 0 stores next[0] = 2 and becomes first[A]. The span is kept, not copied,
// so the caller's array must last until Clear.
void QZSmilesOrderComparison::Positions::Build(std::span<QZAtomBase* const> atoms) {
  order = atoms;
  // next grows but does not shrink. Entries beyond the current order are left over from longer
  // ones and are not reached, because chains start from first.
  if (next.size() < atoms.size()) next.resize(atoms.size());
  for (std::size_t p = atoms.size(); p-- > 0;) {
    const std::uint32_t idx = atoms[p]->GetIdx();
    next[p] = first[idx];
    first[idx] = static_cast<std::int32_t>(p);
  }
}

void QZSmilesOrderComparison::Positions::Clear() {
  // Undoes just the entries that Build set, which is why order must still be in place here and is
  // emptied afterwards.
  for (QZAtomBase* atom : order) first[atom->GetIdx()] = -1;
  order = {};
}

void QZSmilesOrderComparison::Positions::Adjacent(const QZSmilesWriter& writer, const QZAtomBase& atom,
                                                  std::int32_t limit, std::vector<std::int32_t>& out) const {
  out.clear();
  // Each chain ascends, so the walk can stop at the first position not below limit. An atom placed
  // twice contributes both positions. The chains of different neighbours interleave, hence the
  // sort.
  for (const QZAtomBase* nbr : writer.adjacency.Of(atom.GetIdx()))
    for (std::int32_t p = first[nbr->GetIdx()]; p >= 0 && p < limit; p = next[p]) out.push_back(p);
  std::sort(out.begin(), out.end());
}

std::int32_t QZSmilesOrderComparison::Positions::FirstAdjacent(const QZSmilesWriter& writer, const QZAtomBase& atom,
                                                               const QZAtomBase* other) const {
  std::int32_t best = -1;
  for (const QZAtomBase* nbr : writer.adjacency.Of(atom.GetIdx())) {
    if (nbr == other) continue;
    // first already holds the atom's smallest position, so the chain in next need not be followed.
    const std::int32_t p = first[nbr->GetIdx()];
    if (p >= 0 && (best < 0 || p < best)) best = p;
  }
  return best;
}

// The stereo bonds are gathered once here, while classes and marks are read through the writer at
// each comparison. If the set of written bond stereo changes, a new object is needed; the writer
// must outlive this one.
QZSmilesOrderComparison::QZSmilesOrderComparison(const QZSmilesWriter& writer) : writer_(writer) {
  const std::uint32_t bound = writer.ranking.NumAtomRecords();
  p_.first.assign(bound, -1);
  q_.first.assign(bound, -1);
  if (writer.hasBondStereo) {
    std::unique_ptr<QZBondIter> bonds(writer.ranking.Mol().GetBonds());
    for (; bonds->IsValid(); bonds->Next())
      if (QZSmilesWritesBondStereo(writer.ranking, *bonds->Target())) stereoBonds_.push_back(bonds->Target());
  }
}

bool QZSmilesOrderComparison::operator()(std::span<QZAtomBase* const> p, std::span<QZAtomBase* const> q) {
  const std::size_t lengthP = OrderLength(p);
  const std::size_t lengthQ = OrderLength(q);
  p = p.first(lengthP);
  q = q.first(lengthQ);
  // Identical orders return before any table is built.
  if (lengthP == lengthQ && std::equal(p.begin(), p.end(), q.begin())) return false;
  const std::size_t length = std::min(lengthP, lengthQ);
  const QZCanonRanking& state = writer_.ranking;
  for (std::size_t i = 0; i < length; ++i) {
    const std::int32_t cp = ClassOf(state, *p[i]);
    const std::int32_t cq = ClassOf(state, *q[i]);
    // The first differing class decides. With classes 1, 4, 6 in p and 1, 3, 9 in q, the second
    // position gives 3 < 4 and the answer is true; the 9 is not looked at.
    if (cp != cq) return cq < cp;
  }
  p_.Build(p);
  q_.Build(q);
  int decision = 0;
  // Each criterion is asked just while the ones before it have given 0.
  if (writer_.hasAtomStereo) decision = CompareAtomStereo(length);
  if (decision == 0 && writer_.hasBondStereo) decision = CompareBondStereo(length);
  if (decision == 0) decision = CompareAdjacency(length);
  // Both tables must be emptied on the way out, or the next Build would chain onto positions of
  // this order.
  p_.Clear();
  q_.Clear();
  return decision > 0;
}

unsigned QZSmilesOrderComparison::AtomStereoAt(const Positions& side, std::int32_t position) {
  const QZAtomBase& atom = *side.order[position];
  // The limit is the whole order, so neighbours placed after the atom count as well. listP_ is
  // mere scratch here, for either side; CompareAdjacency refills it.
  side.Adjacent(writer_, atom, static_cast<std::int32_t>(side.order.size()), listP_);
  atoms_.clear();
  for (std::int32_t p : listP_) atoms_.push_back(side.order[p]);
  const unsigned heavy = atom.GetHvyDegree();
  // When the list is one short of the heavy degree, the heavy neighbour not placed goes last: with
  // degree 4 and three placed, the fourth completes the list. With a single one missing, its place
  // is not in doubt.
  if (heavy > 2 && atoms_.size() + 1 == heavy) {
    for (QZAtomBase* nbr : writer_.adjacency.Of(atom.GetIdx()))
      if (!IsH(*nbr) && std::find(atoms_.begin(), atoms_.end(), nbr) == atoms_.end()) atoms_.push_back(nbr);
  }
  return atom.GetStereo(atoms_, StereoKind::Atom);
}

int QZSmilesOrderComparison::CompareAtomStereo(std::size_t length) {
  const QZCanonRanking& state = writer_.ranking;
  for (std::size_t i = 0; i < length; ++i) {
    // A position is examined when either order has a marked atom there, since the two may hold
    // different atoms of one class.
    if (state.AtomRecord(*p_.order[i]).writerMark != 8 && state.AtomRecord(*q_.order[i]).writerMark != 8) continue;
    const unsigned sp = AtomStereoAt(p_, static_cast<std::int32_t>(i));
    const unsigned sq = AtomStereoAt(q_, static_cast<std::int32_t>(i));
    if (sp == StereoValue::Anticlockwise && sq == StereoValue::Clockwise) return 1;
    if (sp == StereoValue::Clockwise && sq == StereoValue::Anticlockwise) return -1;
  }
  return 0;
}

unsigned QZSmilesOrderComparison::BondStereo(const Positions& side, const QZBondBase& bond) const {
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  const std::int32_t atBegin = side.FirstAdjacent(writer_, *begin, end);
  const std::int32_t atEnd = side.FirstAdjacent(writer_, *end, begin);
  // An end with no placed substituent has no reference atom, and None then decides nothing in
  // CompareBondStereo.
  if (atBegin < 0 || atEnd < 0) return StereoValue::None;
  return bond.GetStereo({side.order[atBegin], side.order[atEnd]}, StereoKind::Bond);
}

int QZSmilesOrderComparison::CompareBondStereo(std::size_t length) {
  // Only pairs of positions whose atoms a stereo double bond joins in P can decide; the
  // first such pair (by the first position, then the second) that does, decides.
  const QZMolBase& mol = writer_.ranking.Mol();
  const auto limit = static_cast<std::int32_t>(length);
  // Starts beyond any real pair, as positions stay below limit, so the first deciding pair is
  // accepted.
  std::pair<std::int32_t, std::int32_t> firstPair{limit, limit};
  int decision = 0;
  for (const QZBondBase* bond : stereoBonds_) {
    const QZAtomBase* u = bond->GetBeginAtom();
    const QZAtomBase* v = bond->GetEndAtom();
    if (u == nullptr || v == nullptr) continue;
    for (std::int32_t pu = p_.first[u->GetIdx()]; pu >= 0 && pu < limit; pu = p_.next[pu]) {
      for (std::int32_t pv = p_.first[v->GetIdx()]; pv >= 0 && pv < limit; pv = p_.next[pv]) {
        const std::pair<std::int32_t, std::int32_t> pair{std::min(pu, pv), std::max(pu, pv)};
        // Bonds come in molecule order, not in order of position, so the scan goes on after a
        // decision: one found at (2, 3) is replaced by one at (1, 4), which sorts earlier. Pairs
        // that decide nothing leave firstPair alone and do not block later ones.
        if (pair >= firstPair) continue;
        const QZAtomBase* qi = q_.order[pair.first];
        const QZAtomBase* qj = q_.order[pair.second];
        // Equal classes do not ensure that q has a double bond at the same two positions, so this
        // is checked before the values are compared.
        if (!writer_.adjacency.Contains(qi->GetIdx(), qj->GetIdx())) continue;
        const QZBondBase* bondQ = mol.GetBond(qi, qj);
        if (bondQ == nullptr || bondQ->GetOrder() != 2) continue;
        const unsigned sp = BondStereo(p_, *bond);
        const unsigned sq = BondStereo(q_, *bondQ);
        int d = 0;
        if (sp == StereoValue::Trans && sq == StereoValue::Cis) d = 1;
        if (sp == StereoValue::Cis && sq == StereoValue::Trans) d = -1;
        if (d != 0) {
          firstPair = pair;
          decision = d;
        }
      }
    }
  }
  return decision;
}

int QZSmilesOrderComparison::CompareAdjacency(std::size_t length) {
  for (std::size_t k = 0; k < length; ++k) {
    // With the limit at k, just neighbours placed before position k are listed, that is, the links
    // back into the part already laid out. The first position where the two lists differ settles
    // the comparison.
    const auto limit = static_cast<std::int32_t>(k);
    p_.Adjacent(writer_, *p_.order[k], limit, listP_);
    q_.Adjacent(writer_, *q_.order[k], limit, listQ_);
    if (listP_.size() != listQ_.size()) return listP_.size() < listQ_.size() ? 1 : -1;
    for (std::size_t i = 0; i < listP_.size(); ++i)
      if (listP_[i] != listQ_[i]) return listP_[i] < listQ_[i] ? 1 : -1;
  }
  return 0;
}

bool QZCompareSmilesOrders(const QZSmilesWriter& writer, std::span<QZAtomBase* const> p,
                           std::span<QZAtomBase* const> q) {
  // Construction allocates tables for the whole molecule and may scan its bonds, so code that
  // compares many orders should keep one QZSmilesOrderComparison instead.
  QZSmilesOrderComparison compare(writer);
  return compare(p, q);
}

}  // namespace QZChem
