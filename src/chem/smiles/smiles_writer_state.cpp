/*
 * Decides which atoms become labels, which stereocentres can be marked and what each mark is, and
 * builds the enhanced-stereo text. The steps share the ranking's atom and bond records and depend
 * on their order: attachment points are marked first, then stereo that cannot be shown is dropped,
 * and marks are computed only after the traversal has numbered atoms and bonds. The adjacency
 * lists serve the order search and hold pointers into the molecule, so it must outlive them. The
 * group text comes last, because it needs the position at which each atom was written.
 */
#include "chem/smiles/smiles_writer_state.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_helpers.h"
#include "chem/model/bond.h"
#include "chem/model/group.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/smiles_traversal.h"
#include "system/stable_sort.h"
#include "system/stack_array.h"

namespace QZChem {

namespace {

// Labels carry at most two digits ("&%99"); a reader takes no more.
constexpr unsigned kMaxLabel = 99;

// An atom of atomic number 0 with a map index a label can carry and exactly one bond.
bool AttachmentCandidate(const QZAtomBase& atom) {
  return atom.GetAtomicNum() == 0 && atom.GetMapIdx() != 0 && atom.GetMapIdx() <= kMaxLabel &&
         atom.GetExplicitDegree() == 1;
}

// An atom with more shown neighbours than this gets no mark. A folded hydrogen is added to the
// list separately and does not count towards the limit.
constexpr std::size_t kMaxStereoNeighbours = 6;

// A hydrogen atom whose token says no more than a hydrogen count would: one bond, no
// hydrogens of its own, no charge, no isotope or map index the flavor writes.
bool IsPlainHydrogen(const QZCanonRanking& ranking, const QZAtomBase& atom) {
  // An isotope or map index matters only when the flavor writes it: without Isotopes, a deuterium
  // atom reads as a plain "[H]" and counts as one.
  const std::uint32_t flavor = ranking.flavor;
  return atom.GetAtomicNum() == 1 && atom.GetExplicitDegree() == 1 && ranking.AtomRecord(atom).implicitHCount == 0 &&
         atom.GetFormalCharge() == 0 &&
         (atom.GetIsotope() == 0 || (flavor & QZOFlavor::SMI::Isotopes) == 0) &&
         (atom.GetMapIdx() == 0 || (flavor & QZOFlavor::SMI::AtomMaps) == 0);
}

}  // namespace

QZSmilesWriter::QZSmilesWriter(const QZMolBase& mol, std::uint32_t flavor) : ranking(mol, flavor) {
  // Bond indices start at 0, so a free digit needs a value that no bond can have.
  ringClosures.fill(-1);
}

void QZSmilesAdjacency::Build(const QZMolBase& mol) {
  const std::uint32_t bound = mol.GetMaxAtomIdx();
  // One flat array holds all the lists, and start_ tells where each begins, with one extra entry
  // to end the last. For a chain 0-1-2, start_ becomes {0, 1, 3, 4} and the neighbours are laid
  // out as 1, 0, 2, 1.
  start_.assign(bound + 1, 0);
  nbrs_.clear();
  nbrs_.reserve(2 * static_cast<std::size_t>(mol.NumBonds()));
  // Atoms come in the molecule's order, which need not be index order: gather each
  // atom's list, then lay the lists out by index.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges(bound, {0, 0});
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    if (atom->GetIdx() >= bound) continue;
    const auto first = static_cast<std::uint32_t>(nbrs_.size());
    std::unique_ptr<QZAtomIter> nbrs(atom->GetAtoms());
    for (; nbrs->IsValid(); nbrs->Next())
      if (nbrs->Target()->GetIdx() < bound) nbrs_.push_back(nbrs->Target());
    ranges[atom->GetIdx()] = {first, static_cast<std::uint32_t>(nbrs_.size())};
  }
  std::vector<QZAtomBase*> laid;
  laid.reserve(nbrs_.size());
  for (std::uint32_t i = 0; i < bound; ++i) {
    // An index without an atom keeps its range {0, 0}, so it adds nothing and its list comes out
    // empty.
    start_[i] = static_cast<std::uint32_t>(laid.size());
    laid.insert(laid.end(), nbrs_.begin() + ranges[i].first, nbrs_.begin() + ranges[i].second);
  }
  start_[bound] = static_cast<std::uint32_t>(laid.size());
  nbrs_ = std::move(laid);
}

std::span<QZAtomBase* const> QZSmilesAdjacency::Of(std::uint32_t atomIdx) const {
  // With three atom indices start_ has four entries, so index 3 has no end entry and gets an empty
  // list. The span returned below is valid until the next Build.
  if (atomIdx + 1 >= start_.size()) return {};
  return {nbrs_.data() + start_[atomIdx], nbrs_.data() + start_[atomIdx + 1]};
}

bool QZSmilesAdjacency::Contains(std::uint32_t atomIdx, std::uint32_t nbrIdx) const {
  for (const QZAtomBase* nbr : Of(atomIdx))
    if (nbr->GetIdx() == nbrIdx) return true;
  return false;
}

void QZSmilesWriter::MarkAttachmentAtoms() {
  std::unique_ptr<QZAtomIter> atoms(ranking.Mol().GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    if (!AttachmentCandidate(*atom)) continue;
    const QZBondBase* bond = QZAtomGetFirstBond(*atom);
    const QZAtomBase* nbr = bond != nullptr ? bond->GetNbr(atom) : nullptr;
    // When two candidates are bonded to each other, neither becomes a label, since no ordinary
    // atom would be left to write it.
    if (nbr == nullptr || AttachmentCandidate(*nbr)) continue;
    ranking.AtomRecord(*atom).writerState = CanonAtomState::AttachmentPoint;
    // The kind keeps the numbering walk, which crosses only Ordinary bonds, away from this bond,
    // and keeps the atom out of the neighbours that stereo is judged by.
    ranking.BondRecord(*bond).kind = CanonBondKind::AttachmentPoint;
  }
}

bool QZSmilesWriter::WritesAtomStereo(const QZAtomBase& atom) const {
  // Starts from the hydrogens in the atom's own token; each plain "[H]" neighbour is added below.
  // One in the token and one written as an atom already make two, and the mark is refused.
  unsigned plainH = ranking.AtomRecord(atom).implicitHCount;
  if (!atom.HasStereoSpecified(StereoKind::Atom) || plainH > 1) return false;
  std::vector<QZAtomBase*> shown;
  QZAtomBase* foldedH = nullptr;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    QZAtomBase* nbr = bond->GetNbr(&atom);
    if (nbr == nullptr) continue;
    const std::int32_t kind = ranking.BondRecord(*bond).kind;
    if (kind == CanonBondKind::FoldedHydrogen) {
      if (foldedH == nullptr && nbr->GetAtomicNum() == 1) foldedH = nbr;
    } else if (kind != CanonBondKind::AttachmentPoint) {
      if (shown.size() == kMaxStereoNeighbours) return false;
      shown.push_back(nbr);
      if (IsPlainHydrogen(ranking, *nbr)) ++plainH;
    }
  }
  // Two hydrogens the text cannot tell apart leave nothing for a mark to say.
  if (plainH > 1) return false;
  // Its place in the list does not matter here, since either of the two values is accepted.
  // SetChiralityMarks is where the true text order counts.
  if (foldedH != nullptr) shown.push_back(foldedH);
  const unsigned value = atom.GetStereo(shown, StereoKind::Atom);
  return value == StereoValue::Clockwise || value == StereoValue::Anticlockwise;
}

void QZSmilesWriter::KeepWrittenAtomStereo() {
  hasAtomStereo = false;
  std::unique_ptr<QZAtomIter> atoms(ranking.Mol().GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    QZCanonAtomRecord& rec = ranking.AtomRecord(*atom);
    // Flags are only ever cleared here, never set, so stereo the ranking did not record stays out.
    if (!rec.stereo) continue;
    rec.stereo = WritesAtomStereo(*atom);
    hasAtomStereo = hasAtomStereo || rec.stereo;
  }
}

void QZSmilesWriter::SetChiralityMarks() {
  const QZMolBase& mol = ranking.Mol();
  // No bond visit number exceeds the number of bonds, so adding this offset puts every branch
  // behind the parent and the ring closures. With a bound of 5 the offset is 10: a branch bond
  // visited third gets key 12, while a ring closure visited fifth keeps key 4, matching a text
  // that writes digits before branches.
  const std::int32_t branchOffset = 2 * static_cast<std::int32_t>(mol.GetMaxBondIdx());
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    QZCanonAtomRecord& rec = ranking.AtomRecord(*atom);
    if (!rec.stereo) continue;
    // The written neighbours in the order the text shows them: the parent and the ring
    // closures by bond visit number, then the bonds leaving towards later atoms.
    std::vector<QZNeighbourKey> keys;
    QZAtomBase* foldedH = nullptr;
    bool tooMany = false;
    std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      const QZBondBase* bond = bonds->Target();
      QZAtomBase* nbr = bond->GetNbr(atom);
      if (nbr == nullptr) continue;
      const QZCanonBondRecord& brec = ranking.BondRecord(*bond);
      if (brec.visitNumber > 0) {
        if (keys.size() == kMaxStereoNeighbours) {
          tooMany = true;
          break;
        }
        std::int32_t key = brec.visitNumber - 1;
        // A branch is a bond crossed from this atom to a later one. The parent bond and closures
        // opening here were crossed from the other end; closures ending here lead to an earlier
        // atom.
        if (brec.kind == static_cast<std::int32_t>(atom->GetIdx()) &&
            ranking.AtomRecord(*nbr).visitNumber > rec.visitNumber)
          key += branchOffset;
        keys.push_back(QZNeighbourKey{nbr, key});
      } else if (brec.visitNumber < 0 && foldedH == nullptr && nbr->GetAtomicNum() == 1) {
        foldedH = nbr;
      }
    }
    // Clears any earlier mark, including 8, so that each early exit below leaves the atom without
    // one.
    rec.writerMark = 0;
    if (tooMany) continue;
    QZSystem::QZStableSort(keys.data(), keys.size(), sizeof(QZNeighbourKey), QZCompareNeighbourKeys);
    std::vector<QZAtomBase*> list;
    list.reserve(keys.size() + 1);
    for (const QZNeighbourKey& k : keys) list.push_back(k.atom);
    const bool first = QZAtomPrecedesNeighbours(ranking, *atom);
    // The token shows its hydrogen right after the atom it was reached from. "N[C@H](F)Cl" lists
    // N, H, F, Cl, while an atom that starts its component, as in "[C@H](N)(F)Cl", lists the
    // hydrogen first.
    if (foldedH != nullptr) list.insert(first || list.empty() ? list.begin() : list.begin() + 1, foldedH);
    unsigned value = atom->GetStereo(list, StereoKind::Atom);
    if (value != StereoValue::Clockwise && value != StereoValue::Anticlockwise) continue;
    // An implicit hydrogen of an atom that starts the text stands before its neighbours.
    if (foldedH == nullptr && atom->GetImplicitHCount() == 1 && first)
      value = value == StereoValue::Clockwise ? StereoValue::Anticlockwise : StereoValue::Clockwise;
    rec.writerMark = static_cast<std::int32_t>(value);
  }
}

int QZSmilesWriter::BondDirection(const QZAtomBase& atom, const QZBondBase& bond) const {
  const std::uint32_t code = ranking.BondRecord(bond).direction;
  if (code == QZCanonNoDirection) return -1;
  if (bond.GetBeginAtom() == &atom) return static_cast<int>(code);
  // Codes are stored as seen from the begin atom; from the end atom the same bond slants the other
  // way, so 1 and 2 change places.
  return code == 1 ? 2 : 1;
}

std::string QZStereoGroupLabel(unsigned type, unsigned& andCount, unsigned& orCount) {
  switch (type) {
    case QZGroupType::MDLAbsolute:
      return "a";
    case QZGroupType::MDLOr:
      // The counter is advanced before use, so the first group of a kind gets 1. The types And,
      // Or, And in turn give "&1", "o1", "&2".
      return std::string(1, 'o').append(std::to_string(++orCount));
    case QZGroupType::MDLAnd:
      return std::string(1, '&').append(std::to_string(++andCount));
    default:
      return "";
  }
}

std::string QZSmilesStereoGroupText(const QZMolBase& mol, std::span<const QZSmilesOrderPair> order,
                                    const QZCanonRanking* written) {
  // Written position of each atom index; -1 for atoms not written.
  const std::uint32_t bound = mol.GetMaxAtomIdx();
  QZSystem::QZStackArray<std::int32_t> position(bound);
  std::fill(position.data(), position.data() + bound, -1);
  std::int32_t next = 0;
  for (const QZSmilesOrderPair& pair : order) {
    if (pair.second == nullptr) break;
    if (pair.second->GetIdx() < bound) position[pair.second->GetIdx()] = next;
    // Counts each written atom, even one whose index has no slot, so later positions still match
    // the text.
    ++next;
  }
  struct Group {
    unsigned type;
    std::vector<std::int32_t> positions;
  };
  std::vector<Group> groups;
  std::unique_ptr<QZGroupIter> it(mol.GetGroups(QZIsMDLStereoGroup()));
  for (; it->IsValid(); it->Next()) {
    const QZGroupBase* group = it->Target();
    if (group->IsEmpty()) continue;
    Group g{group->GetGroupType(), {}};
    std::unique_ptr<QZAtomIter> atoms(group->GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      const QZAtomBase* atom = atoms->Target();
      if (atom->GetIdx() >= bound || position[atom->GetIdx()] < 0) continue;
      if (written != nullptr ? written->AtomRecord(*atom).stereo : atom->HasStereoSpecified(StereoKind::Atom))
        g.positions.push_back(position[atom->GetIdx()]);
    }
    // Groups with nothing to show are dropped before labels are given out, so label numbers have
    // no gaps, and the sort below can read the first position of every group.
    if (g.positions.empty()) continue;
    // Puts the smallest position in front, where the group comparison looks for it.
    std::sort(g.positions.begin(), g.positions.end());
    groups.push_back(std::move(g));
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) {
    return x.type != y.type ? x.type < y.type : x.positions.front() < y.positions.front();
  });
  std::string text;
  unsigned andCount = 0, orCount = 0;
  for (const Group& g : groups) {
    // The comma separates groups as well as positions: an absolute group at 1 and an Or group at 3
    // and 5 give "a:1,o1:3,5".
    if (!text.empty()) text += ',';
    text += QZStereoGroupLabel(g.type, andCount, orCount);
    text += ':';
    for (std::size_t i = 0; i < g.positions.size(); ++i) {
      if (i != 0) text += ',';
      text += std::to_string(g.positions[i]);
    }
  }
  return text;
}

}  // namespace QZChem
