/*
 * Turns a molecule into SMILES text in two walks over one set of records. Hydrogens, labels and
 * stereo are settled first, then the atoms are put in input or canonical order; the first walk
 * numbers atoms and bonds depth first, and the second writes them. The numbering fixes which bonds
 * are ring closures and in what order branches come, so marks and bond directions are computed
 * between the walks. Writer states carry an atom from Unvisited through Reached to Written, and
 * each walk takes only atoms the one before has left ready. The text reaches the caller only when
 * every component has been written.
 */
#include "chem/smiles/write_smiles.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/group.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/canon_hydrogens.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/counting.h"
#include "chem/smiles/smiles_bond_directions.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/smiles_stereo_rank.h"
#include "chem/smiles/smiles_tokens.h"
#include "chem/smiles/smiles_traversal.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

namespace SMI = QZOFlavor::SMI;

// One bit per writer state that gets a place in the order. Attachment points are placed along with
// the atoms to be walked, although both walks pass them over.
constexpr unsigned kRankedStates = (1u << CanonAtomState::Unvisited) | (1u << CanonAtomState::AttachmentPoint);
// The "%" form holds two digits, and this is also the last index of the writer's ringClosures
// array.
constexpr int kMaxRingDigit = 99;

// One bond of an atom and the atom across it, by index and pointer.
struct Link {
  std::uint32_t nbrIdx;
  std::uint32_t bondIdx;
  const QZAtomBase* nbr;
  const QZBondBase* bond;
};

// One SMILES writing call: the writer state and each atom's bonds.
class SmilesWriting {
 public:
  SmilesWriting(const QZMolBase& mol, std::uint32_t flavor)
      : w_(mol, flavor & SMI::All), state_(w_.ranking), mol_(mol), flavor_(flavor & SMI::All) {}

  // The whole text into out ("" on failure).
  void Write(std::string& out, QZSmilesOrderPair* order);

 private:
  void BuildLinks();
  std::span<const Link> LinksOf(std::uint32_t atomIdx) const {
    // Needs BuildLinks to have run and an index below the number of atom records; there is no
    // check.
    return {links_.data() + linkStart_[atomIdx], links_.data() + linkStart_[atomIdx + 1]};
  }
  QZCanonAtomRecord& Rec(const QZAtomBase& atom) { return state_.AtomRecord(atom); }
  QZCanonAtomRecord& AtomRec(std::uint32_t idx) { return state_.AtomRecords()[idx]; }
  QZCanonBondRecord& BondRec(std::uint32_t idx) { return state_.BondRecords()[idx]; }

  void OrderAsInput();
  void OrderCanonical();
  void Number();
  void NumberFrom(const QZAtomBase& start);
  void SetBondDirections();
  bool WriteComponents();
  bool WriteFrom(const QZAtomBase& start);
  bool WriteAtom(const QZAtomBase& atom, std::uint32_t atomIdx, const QZAtomBase* parent, std::vector<Link>& branches);
  void WriteBond(const QZAtomBase& from, const QZBondBase& bond) {
    // The direction is taken from the atom written first, since the same bond shows the opposite
    // slash from its other end.
    QZWriteSmilesBond(w_.text, bond, w_.BondDirection(from, bond), flavor_);
  }
  void WriteDigit(int digit);
  int TakeDigit();

  // Must stay declared before state_, which is bound to its ranking during construction.
  QZSmilesWriter w_;
  QZCanonRanking& state_;
  const QZMolBase& mol_;
  const std::uint32_t flavor_;
  QZSmilesOrderPair* order_ = nullptr;
  // Runs on across components, so an entry's index is the atom's position in the whole text.
  std::size_t orderNext_ = 0;
  std::vector<std::uint32_t> linkStart_;  // per atom index, and one past the last
  std::vector<Link> links_;
  // One atom's bonds sorted out while it is written.
  std::vector<Link> labels_, closing_, opening_;
};

void SmilesWriting::BuildLinks() {
  const std::uint32_t atomBound = state_.NumAtomRecords();
  const std::uint32_t bondBound = state_.NumBondRecords();
  // The ranking names neighbours by index only, so tables from index to object are filled first.
  std::vector<const QZAtomBase*> atoms(atomBound, nullptr);
  std::vector<const QZBondBase*> bonds(bondBound, nullptr);
  {
    std::unique_ptr<QZAtomIter> it(mol_.GetAtoms());
    for (; it->IsValid(); it->Next())
      if (it->Target()->GetIdx() < atomBound) atoms[it->Target()->GetIdx()] = it->Target();
  }
  {
    std::unique_ptr<QZBondIter> it(mol_.GetBonds());
    for (; it->IsValid(); it->Next())
      if (it->Target()->GetIdx() < bondBound) bonds[it->Target()->GetIdx()] = it->Target();
  }
  // The ranking's table of bond ends, with the atoms and bonds themselves beside.
  linkStart_.assign(atomBound + 1, 0);
  links_.clear();
  links_.reserve(2 * static_cast<std::size_t>(mol_.NumBonds()));
  for (std::uint32_t i = 0; i < atomBound; ++i) {
    // Set for an index without an atom too, which gives it an empty range instead of a wrong one.
    linkStart_[i] = static_cast<std::uint32_t>(links_.size());
    if (atoms[i] == nullptr) continue;
    for (const QZCanonRanking::Neighbour& n : state_.Neighbours(i))
      if (n.bond < bondBound && bonds[n.bond] != nullptr && atoms[n.atom] != nullptr)
        links_.push_back(Link{n.atom, n.bond, atoms[n.atom], bonds[n.bond]});
  }
  linkStart_[atomBound] = static_cast<std::uint32_t>(links_.size());
}

// On failure out stays empty, but a caller's order array may already hold the atoms written up to
// that point.
void SmilesWriting::Write(std::string& out, QZSmilesOrderPair* order) {
  out.clear();
  if (mol_.NumAtoms() == 0) return;
  const std::uint32_t bound = mol_.GetMaxAtomIdx();
  const bool stereoGroups = (flavor_ & SMI::StereoGroups) != 0 && (flavor_ & SMI::AtomStereo) != 0;
  std::vector<QZSmilesOrderPair> ownOrder;
  // The group text refers to atoms by written position, so the order has to be recorded even when
  // the caller does not ask for it.
  if (order == nullptr && stereoGroups && QZCountGroups(mol_, QZIsMDLStereoGroup()) > 0) {
    ownOrder.assign(bound, QZSmilesOrderPair{nullptr, nullptr});
    order = ownOrder.data();
  }
  // A caller's array needs one entry per index up to GetMaxAtomIdx. The null pairs left at its end
  // tell readers where the written atoms stop.
  if (order != nullptr) std::fill(order, order + bound, QZSmilesOrderPair{nullptr, nullptr});
  order_ = order;

  if ((flavor_ & SMI::BondStereo) != 0) {
    std::unique_ptr<QZBondIter> bonds(mol_.GetBonds());
    for (; bonds->IsValid() && !w_.hasBondStereo; bonds->Next())
      w_.hasBondStereo = QZSmilesWritesBondStereo(*bonds->Target());
  }
  if ((flavor_ & SMI::Hydrogens) != 0) {
    QZCanonLoadImplicitHCounts(state_);
  } else {
    // Hydrogens of a stereocentre told apart by isotope stay atoms only when the isotopes
    // are written: "[H][C@](F)(Cl)[H]" would claim stereo the text cannot carry.
    const bool isotopes = (flavor_ & SMI::Isotopes) != 0;
    QZCanonFoldExplicitHydrogens(state_, isotopes, isotopes && (flavor_ & SMI::AtomStereo) != 0,
                                 (flavor_ & SMI::BondStereo) != 0);
  }
  // Comes before the stereo check, which leaves out neighbours across attachment bonds and would
  // otherwise count them as shown.
  if ((flavor_ & SMI::AttachmentLabels) != 0) w_.MarkAttachmentAtoms();
  if ((flavor_ & SMI::AtomStereo) != 0) w_.KeepWrittenAtomStereo();
  BuildLinks();

  if ((flavor_ & SMI::Canonical) != 0)
    OrderCanonical();
  else
    OrderAsInput();
  // Marks and directions both depend on the numbering, so neither can be set earlier.
  Number();
  if (w_.hasAtomStereo) w_.SetChiralityMarks();
  if (w_.hasBondStereo) SetBondDirections();

  if (!WriteComponents()) {
    QZSystem::QZGlobalErrorHandler.Warning("Problem has been detected during SMILES generation for molecule `%s`.",
                                           mol_.GetTitle());
    return;
  }
  out.swap(w_.text);
  if (stereoGroups && order != nullptr) {
    const std::string groups = QZSmilesStereoGroupText(mol_, std::span<const QZSmilesOrderPair>(order, bound), &state_);
    // The groups follow the SMILES after a space, between bars, as in " |&1:1|".
    if (!groups.empty()) out.append(" |").append(groups).append("|");
  }
}

void SmilesWriting::OrderAsInput() {
  state_.AddAtomsInState(kRankedStates);
  QZAtomBase** order = state_.Order();
  const std::uint32_t count = state_.NumOrdered();
  // A stable sort by role keeps the input order among atoms of the same role.
  if (state_.IsRxn())
    std::stable_sort(order, order + count, [this](const QZAtomBase* a, const QZAtomBase* b) {
      return QZCompareReactionRoles(state_, *a, *b) < 0;
    });
  // Each atom gets a class position of its own, so the last test of QZCompareTraversalBonds can
  // tell two neighbours apart.
  for (std::uint32_t i = 0; i < count; ++i) Rec(*order[i]).classPosition = static_cast<std::int32_t>(i);
}

void SmilesWriting::OrderCanonical() {
  state_.AddAtomsInState(kRankedStates);
  bool settled = QZCanonRankForSmiles(w_, flavor_);
  // Stereo left out ranks as none: rank again until nothing more is left out.
  while (!settled && QZCanonLeaveOutSymmetricStereo(w_)) settled = QZCanonRankForSmiles(w_, flavor_);
  state_.ReleaseRingProfiles();
  // The search runs only when there is stereo and the ranking has not settled it. If it finds no
  // complete order it leaves the ranking as it was, and ties are broken by refinement just as for
  // a molecule without stereo.
  if (!(w_.hasAtomStereo || w_.hasBondStereo) || settled || !w_.ChooseStereoTraversal())
    QZCanonBreakTies(state_, QZCanonCompareNeighbours);
}

void SmilesWriting::Number() {
  // Numbers start at 1 because the code that reads them takes 0 or less to mean that the walk
  // never came there.
  state_.nextAtomVisit = 1;
  state_.nextBondVisit = 1;
  QZAtomBase** order = state_.Order();
  for (std::uint32_t i = 0; i < state_.NumOrdered(); ++i) {
    QZCanonAtomRecord& rec = Rec(*order[i]);
    // A whole component is numbered from its first atom in the order, so its other atoms are no
    // longer Unvisited when their turn comes. Attachment points are skipped here as well.
    if (rec.writerState != CanonAtomState::Unvisited) continue;
    rec.writerState = CanonAtomState::Reached;
    rec.visitNumber = state_.nextAtomVisit++;
    NumberFrom(*order[i]);
  }
}

void SmilesWriting::NumberFrom(const QZAtomBase& start) {
  // Atoms whose bonds are still to be crossed; the top one is scanned again after every
  // bond it crosses. A single remaining bond continues the chain in place.
  std::vector<std::pair<const QZAtomBase*, std::uint32_t>> stack{{&start, start.GetIdx()}};
  while (!stack.empty()) {
    // Copied out of the stack, because the entry may be popped or moved by a push before the step
    // ends.
    const auto [atom, atomIdx] = stack.back();
    const Link* best = nullptr;
    unsigned kept = 0;
    for (const Link& link : LinksOf(atomIdx)) {
      // Only uncrossed bonds remain Ordinary. In a six-membered ring walked 0 to 5, the bond
      // between 5 and 0 is crossed from 5, so when the walk is back at 0 nothing is left and the
      // entry is popped.
      if (BondRec(link.bondIdx).kind != CanonBondKind::Ordinary) continue;
      ++kept;
      // Chosen afresh on every pass, since neighbours reached in the meantime change what the
      // comparison returns.
      if (best == nullptr || QZCompareTraversalBonds(state_, *atom, *link.bond, *best->bond)) best = &link;
    }
    if (kept == 0) {
      stack.pop_back();
      continue;
    }
    QZCanonBondRecord& bond = BondRec(best->bondIdx);
    // Storing the atom the bond was crossed from takes it out of further scans and later tells
    // WriteAtom which end is which.
    bond.kind = static_cast<std::int32_t>(atomIdx);
    bond.visitNumber = state_.nextBondVisit++;
    QZCanonAtomRecord& far = AtomRec(best->nbrIdx);
    // Has to happen before the far atom is pushed, or that atom would be removed instead. It also
    // keeps the stack from growing along an unbranched chain.
    if (kept == 1) stack.pop_back();
    // A far atom already reached makes the bond a ring closure: it has its visit number, but there
    // is nothing to walk into.
    if (far.writerState == CanonAtomState::Unvisited) {
      far.writerState = CanonAtomState::Reached;
      far.visitNumber = state_.nextAtomVisit++;
      stack.emplace_back(best->nbr, best->nbrIdx);
    }
  }
}

void SmilesWriting::SetBondDirections() {
  QZBondDirectionPass pass(state_);
  QZAtomBase** order = state_.Order();
  // One pass object serves all components, and an atom it has already visited does not start it
  // again.
  for (std::uint32_t i = 0; i < state_.NumOrdered(); ++i)
    if (!pass.Visited(*order[i])) QZAssignBondDirectionsFrom(pass, *order[i]);
}

bool SmilesWriting::WriteComponents() {
  const bool rxn = state_.IsRxn();
  // Counts the reaction part being written, from 1, and never goes back, so atoms must come
  // grouped by role. Reactants A and B with product C give "A.B>>C"; with an agent D between them,
  // "A.B>D>C".
  unsigned section = rxn ? 1 : 0;
  bool separate = false;
  QZAtomBase** order = state_.Order();
  for (std::uint32_t i = 0; i < state_.NumOrdered(); ++i) {
    const QZAtomBase& atom = *order[i];
    QZCanonAtomRecord& rec = Rec(atom);
    // Other atoms of a finished component are already Written, so only the first of each component
    // in the order starts a text.
    if (rec.writerState != CanonAtomState::Reached) continue;
    if (rxn) {
      // Reactants 1, agents (roles 2 and 4) 2, products (3 and above 4) 3.
      const unsigned role = atom.GetRxnRole();
      const unsigned target = role == 0 ? 0 : role == 1 ? 1 : (role == 2 || role == 4) ? 2 : 3;
      for (; section < target; ++section) {
        w_.text += '>';
        // The ">" already separates the parts, so no dot may follow it.
        separate = false;
      }
    }
    if (separate) w_.text += '.';
    // Both ends of a ring closure lie in one component, so all digits are free again and numbering
    // restarts at 1.
    w_.highestDigit = 0;
    rec.writerState = CanonAtomState::Written;
    if (!WriteFrom(atom)) return false;
    separate = true;
  }
  // A reaction has two arrows even when its last parts are empty: reactants alone end in ">>", and
  // reactants with agents get one more ">".
  if (rxn && section == 1) w_.text += ">>";
  if (rxn && section == 2) w_.text += '>';
  return true;
}

void SmilesWriting::WriteDigit(int digit) {
  // Takes 1 to 99: 7 is written "7" and 12 is written "%12".
  if (digit < 10) {
    w_.text += static_cast<char>('0' + digit);
  } else {
    w_.text += '%';
    w_.text += static_cast<char>('0' + digit / 10);
    w_.text += static_cast<char>('0' + digit % 10);
  }
}

int SmilesWriting::TakeDigit() {
  // The first nine closures of a component each get a new digit, even if an earlier one is free
  // again. After that the lowest free digit is reused, and 0 reports that none is left.
  if (w_.highestDigit < 9) return ++w_.highestDigit;
  for (int digit = 1; digit <= kMaxRingDigit; ++digit)
    if (w_.ringClosures[digit] < 0) return digit;
  return 0;
}

// Expects the atom to be marked Written already. It writes the token, labels and ring digits, and
// leaves the branches to WriteFrom by appending them to the shared list; it fails only when ring
// digits run out.
bool SmilesWriting::WriteAtom(const QZAtomBase& atom, std::uint32_t atomIdx, const QZAtomBase* parent,
                              std::vector<Link>& branches) {
  if (order_ != nullptr) order_[orderNext_++] = QZSmilesOrderPair{parent, &atom};
  const QZCanonAtomRecord& rec = AtomRec(atomIdx);
  QZWriteSmilesAtom(w_.text, atom, rec.implicitHCount, rec.writerMark, flavor_);

  // Sort out the bonds: attachment labels; ring closures closing here (the far atom is
  // written), opening here (the far atom is reached, the closure crossed from there);
  // branches and the chain (crossed from here to an atom not yet written).
  const auto self = static_cast<std::int32_t>(atomIdx);
  labels_.clear();
  closing_.clear();
  opening_.clear();
  const std::size_t firstBranch = branches.size();
  for (const Link& link : LinksOf(atomIdx)) {
    // With a closure crossed from atom 5 to atom 0, atom 0 sees kind 5 and a far atom only
    // Reached, so it opens a digit; atom 5 later sees its own index and a Written far atom, so it
    // closes it. The bond to the parent passes none of the tests.
    const std::int32_t kind = BondRec(link.bondIdx).kind;
    const std::uint8_t far = AtomRec(link.nbrIdx).writerState;
    if (kind == CanonBondKind::AttachmentPoint)
      labels_.push_back(link);
    else if (kind == self && far == CanonAtomState::Written)
      closing_.push_back(link);
    else if (kind == self && far == CanonAtomState::Reached)
      branches.push_back(link);
    else if (far == CanonAtomState::Reached)
      opening_.push_back(link);
  }
  auto byVisit = [this](const Link& a, const Link& b) {
    return BondRec(a.bondIdx).visitNumber < BondRec(b.bondIdx).visitNumber;
  };

  // Labels by map index, each map index once.
  std::stable_sort(labels_.begin(), labels_.end(),
                   [](const Link& a, const Link& b) { return a.nbr->GetMapIdx() < b.nbr->GetMapIdx(); });
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const unsigned map = labels_[i].nbr->GetMapIdx();
    // Sorting has put equal map indices side by side, so a look at the previous label is enough.
    // Maps 1, 1 and 12 over plain single bonds give "&1&%12".
    if (i > 0 && map == labels_[i - 1].nbr->GetMapIdx()) continue;
    w_.text += '&';
    WriteBond(atom, *labels_[i].bond);
    WriteDigit(static_cast<int>(map));
  }
  // Closing digits carry no bond symbol.
  std::sort(closing_.begin(), closing_.end(), byVisit);
  for (const Link& link : closing_) {
    const auto bondIdx = static_cast<std::int32_t>(link.bondIdx);
    for (int digit = 1; digit <= kMaxRingDigit; ++digit) {
      if (w_.ringClosures[digit] != bondIdx) continue;
      w_.ringClosures[digit] = -1;
      WriteDigit(digit);
      break;
    }
  }
  std::sort(opening_.begin(), opening_.end(), byVisit);
  for (const Link& link : opening_) {
    WriteBond(atom, *link.bond);
    const int digit = TakeDigit();
    if (digit == 0) {
      QZSystem::QZGlobalErrorHandler.Warning("Structure has more than 99 ring closures open at once.");
      return false;
    }
    // Records which bond holds the digit, so that the closing atom can find it again by bond
    // index.
    w_.ringClosures[digit] = static_cast<std::int32_t>(link.bondIdx);
    WriteDigit(digit);
  }
  // Sorts only what this atom added; the entries before belong to frames still open.
  std::sort(branches.begin() + static_cast<std::ptrdiff_t>(firstBranch), branches.end(), byVisit);
  return true;
}

bool SmilesWriting::WriteFrom(const QZAtomBase& start) {
  // One frame per atom with branches still to write (a stretch of the shared branch
  // list); a frame opened by "(" closes it. The last branch continues the chain in place
  // of its atom's frame, so the stack grows only with open branches.
  struct Frame {
    const QZAtomBase* atom;
    std::size_t begin;
    std::size_t next;
    bool closeParen;
  };
  std::vector<Frame> stack;
  std::vector<Link> branches;
  auto enter = [&](const QZAtomBase& atom, std::uint32_t atomIdx, const QZAtomBase* parent, bool closeParen) {
    // Taken before WriteAtom appends, so the atom's branches run from here to the end of the list.
    const std::size_t begin = branches.size();
    if (!WriteAtom(atom, atomIdx, parent, branches)) return false;
    stack.push_back(Frame{&atom, begin, begin, closeParen});
    return true;
  };
  if (!enter(start, start.GetIdx(), nullptr, false)) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    // Works because entries of finished atoms further down have been cut off, leaving the top
    // frame's stretch at the end of the list.
    const std::size_t left = branches.size() - frame.next;
    if (left == 0) {
      const bool close = frame.closeParen;
      branches.resize(frame.begin);
      stack.pop_back();
      if (close) w_.text += ')';
      continue;
    }
    // A copy, because the list is cut back or extended before the link is last used.
    const Link link = branches[frame.next++];
    const QZAtomBase& from = *frame.atom;
    bool closeParen = true;
    if (left == 1) {
      // The continuing atom inherits the duty to close the parenthesis, so in "A(BC)D" the ")"
      // comes after C, not after B. An atom with three branches writes two in parentheses and the
      // last without, as in "C(F)(Cl)Br".
      closeParen = frame.closeParen;
      branches.resize(frame.begin);
      stack.pop_back();
    } else {
      w_.text += '(';
    }
    // Set before the atom is entered, so that atoms written after it see their ring bonds to it as
    // closing, not opening.
    AtomRec(link.nbrIdx).writerState = CanonAtomState::Written;
    WriteBond(from, *link.bond);
    if (!enter(*link.nbr, link.nbrIdx, &from, closeParen)) return false;
  }
  return true;
}

}  // namespace

void QZWriteSmiles(std::string& out, const QZMolBase& mol, std::uint32_t flavor, QZSmilesOrderPair* order) {
  // An empty molecule gives an empty text, and a caller's order array is left as it was.
  if (mol.NumAtoms() == 0) {
    out.clear();
    return;
  }
  // One object per call: the visit states and the order position are used up by a single writing.
  SmilesWriting writing(mol, flavor);
  writing.Write(out, order);
}

void QZWriteCanonicalSmiles(std::string& out, const QZMolBase& mol) { QZWriteSmiles(out, mol, SMI::Default, nullptr); }

}  // namespace QZChem
