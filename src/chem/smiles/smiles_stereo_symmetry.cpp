// Leaving out stereo that the molecule's symmetry makes meaningless
// (QZCanonLeaveOutSymmetricStereo).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/perceive/canon_rank.h"
#include "chem/smiles/smiles_bond_directions.h"
#include "chem/smiles/smiles_stereo_rank.h"
#include "chem/smiles/smiles_writer_state.h"

namespace QZChem {

namespace {

constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

// Colour refinement over the ranked atoms, starting from the ranking's classes: which
// atoms change class when one atom is set apart from its class. Cells are split from a
// work list of atoms that moved, so a split runs through a long chain in linear time.
class SymmetryProbe {
 public:
  explicit SymmetryProbe(QZCanonRanking& state) : state_(state) {
    const std::uint32_t bound = state.NumAtomRecords();
    cell_.assign(bound, kAbsent);
    std::vector<std::uint32_t> all;
    for (std::uint32_t i = 0; i < state.NumOrdered(); ++i) {
      const QZAtomBase& atom = *state.Order()[i];
      const auto position = static_cast<std::uint32_t>(state.AtomRecord(atom).classPosition);
      if (position >= members_.size()) members_.resize(position + 1);
      members_[position].push_back(atom.GetIdx());
      cell_[atom.GetIdx()] = position;
      all.push_back(atom.GetIdx());
    }
    Refine(all);
    baseCell_ = cell_;
    baseMembers_ = members_;
  }

  // Sets the atom apart from the rest of its class and refines; Touched then answers.
  void SetApart(std::uint32_t atomIdx) {
    cell_ = baseCell_;
    members_ = baseMembers_;
    std::vector<std::uint32_t>& own = members_[cell_[atomIdx]];
    if (own.size() < 2) return;
    own.erase(std::find(own.begin(), own.end(), atomIdx));
    cell_[atomIdx] = static_cast<std::uint32_t>(members_.size());
    members_.push_back({atomIdx});
    Refine({atomIdx});
  }
  // Whether the atom's class got smaller with the atom last set apart.
  bool Touched(std::uint32_t atomIdx) const {
    return atomIdx < cell_.size() && cell_[atomIdx] != kAbsent &&
           members_[cell_[atomIdx]].size() < baseMembers_[baseCell_[atomIdx]].size();
  }
  // Whether the atom or one of its ranked neighbours (but `except`) was touched.
  bool TouchedAround(std::uint32_t atomIdx, std::uint32_t except = kAbsent) {
    if (Touched(atomIdx)) return true;
    for (const QZCanonRanking::Neighbour& n : state_.Neighbours(atomIdx))
      if (n.atom != except && state_.IsRanked(n) && Touched(n.atom)) return true;
    return false;
  }
  // The class of a ranked atom after refinement from the ranking's classes.
  std::uint32_t BaseClass(std::uint32_t atomIdx) const { return baseCell_[atomIdx]; }

 private:
  // Sorted (neighbour cell, bond code) pairs of the atom's ranked bonds.
  void KeyOf(std::uint32_t atomIdx, std::vector<std::uint64_t>& key) {
    key.clear();
    for (const QZCanonRanking::Neighbour& n : state_.Neighbours(atomIdx))
      if (state_.IsRanked(n) && n.atom < cell_.size() && cell_[n.atom] != kAbsent)
        key.push_back(static_cast<std::uint64_t>(cell_[n.atom]) << 8 | n.code);
    std::sort(key.begin(), key.end());
  }

  // Splits cells by neighbour cells until stable; `moved` are the atoms whose cell
  // changed last. Every cell that kept members keeps its number.
  void Refine(std::vector<std::uint32_t> moved) {
    std::vector<std::uint32_t> cells;
    std::vector<std::pair<std::vector<std::uint64_t>, std::uint32_t>> keyed;
    while (!moved.empty()) {
      cells.clear();
      for (std::uint32_t idx : moved)
        for (const QZCanonRanking::Neighbour& n : state_.Neighbours(idx))
          if (state_.IsRanked(n) && n.atom < cell_.size() && cell_[n.atom] != kAbsent) cells.push_back(cell_[n.atom]);
      std::sort(cells.begin(), cells.end());
      cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
      moved.clear();
      for (std::uint32_t c : cells) {
        if (members_[c].size() < 2) continue;
        keyed.resize(members_[c].size());
        for (std::size_t i = 0; i < members_[c].size(); ++i) {
          KeyOf(members_[c][i], keyed[i].first);
          keyed[i].second = members_[c][i];
        }
        std::sort(keyed.begin(), keyed.end());
        if (keyed.front().first == keyed.back().first) continue;
        // The first run stays; every later run becomes a cell of its own.
        members_[c].clear();
        std::uint32_t target = c;
        for (std::size_t i = 0; i < keyed.size(); ++i) {
          if (i > 0 && keyed[i].first != keyed[i - 1].first) {
            target = static_cast<std::uint32_t>(members_.size());
            members_.emplace_back();
          }
          members_[target].push_back(keyed[i].second);
          if (target != c) {
            cell_[keyed[i].second] = target;
            moved.push_back(keyed[i].second);
          }
        }
      }
    }
  }

  QZCanonRanking& state_;
  std::vector<std::uint32_t> cell_;  // per atom index; kAbsent for atoms not ranked
  std::vector<std::vector<std::uint32_t>> members_;
  std::vector<std::uint32_t> baseCell_;
  std::vector<std::vector<std::uint32_t>> baseMembers_;
};

// The stereo the writer would show, as the pass began.
struct WrittenStereo {
  std::vector<std::uint32_t> atoms;
  std::vector<const QZBondBase*> bonds;
};

// Whether setting `member` apart touches written stereo other than the atom `self` or
// the bond `selfBond`.
bool SwapTouchesStereo(SymmetryProbe& probe, const WrittenStereo& written, std::uint32_t member,
                       std::uint32_t self, const QZBondBase* selfBond) {
  probe.SetApart(member);
  for (std::uint32_t idx : written.atoms)
    if (idx != self && probe.TouchedAround(idx)) return true;
  for (const QZBondBase* bond : written.bonds) {
    const std::uint32_t b = bond->GetBeginIdx();
    const std::uint32_t e = bond->GetEndIdx();
    if (bond == selfBond) {
      // Only the far end matters: the near end's substituents are the ones swapped.
      const std::uint32_t far = self == b ? e : b;
      if (probe.TouchedAround(far, self)) return true;
      continue;
    }
    if (probe.TouchedAround(b) || probe.TouchedAround(e)) return true;
  }
  return false;
}

// Whether some class of two or more among the atom's ranked neighbours (but `except`)
// can be swapped without touching other written stereo: every member set apart in turn
// touches none.
bool HasFreeSwap(QZCanonRanking& state, SymmetryProbe& probe, const WrittenStereo& written, std::uint32_t atomIdx,
                 std::uint32_t except, const QZBondBase* selfBond) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> nbrs;  // (class, atom)
  for (const QZCanonRanking::Neighbour& n : state.Neighbours(atomIdx))
    if (n.atom != except && state.IsRanked(n) && probe.BaseClass(n.atom) != kAbsent)
      nbrs.emplace_back(probe.BaseClass(n.atom), n.atom);
  std::sort(nbrs.begin(), nbrs.end());
  for (std::size_t i = 0; i < nbrs.size();) {
    std::size_t j = i + 1;
    while (j < nbrs.size() && nbrs[j].first == nbrs[i].first) ++j;
    if (j - i >= 2) {
      bool free = true;
      for (std::size_t k = i; k < j && free; ++k)
        free = !SwapTouchesStereo(probe, written, nbrs[k].second, atomIdx, selfBond);
      if (free) return true;
    }
    i = j;
  }
  return false;
}

}  // namespace

bool QZCanonLeaveOutSymmetricStereo(QZSmilesWriter& writer) {
  QZCanonRanking& state = writer.ranking;
  const QZMolBase& mol = state.Mol();
  WrittenStereo written;
  if (writer.hasAtomStereo) {
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next())
      if (state.AtomRecord(*atoms->Target()).stereo) written.atoms.push_back(atoms->Target()->GetIdx());
  }
  if (writer.hasBondStereo) {
    std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
    for (; bonds->IsValid(); bonds->Next())
      if (QZSmilesWritesBondStereo(state, *bonds->Target())) written.bonds.push_back(bonds->Target());
  }
  if (written.atoms.empty() && written.bonds.empty()) return false;

  // Every decision reads the stereo as the pass began, so none depends on the order
  // the atoms and bonds come in.
  SymmetryProbe probe(state);
  std::vector<std::uint32_t> atomsOut;
  std::vector<const QZBondBase*> bondsOut;
  for (std::uint32_t idx : written.atoms)
    if (HasFreeSwap(state, probe, written, idx, kAbsent, nullptr)) atomsOut.push_back(idx);
  for (const QZBondBase* bond : written.bonds) {
    const std::uint32_t b = bond->GetBeginIdx();
    const std::uint32_t e = bond->GetEndIdx();
    if (HasFreeSwap(state, probe, written, b, e, bond) || HasFreeSwap(state, probe, written, e, b, bond))
      bondsOut.push_back(bond);
  }
  if (atomsOut.empty() && bondsOut.empty()) return false;

  QZCanonAtomRecord* recs = state.AtomRecords();
  for (std::uint32_t idx : atomsOut) {
    recs[idx].stereo = false;
    recs[idx].writerMark = 0;
  }
  for (const QZBondBase* bond : bondsOut) {
    if (state.unwrittenBondStereo.size() <= bond->GetIdx()) state.unwrittenBondStereo.resize(state.NumBondRecords(), 0);
    state.unwrittenBondStereo[bond->GetIdx()] = 1;
  }
  // Marks of ties are found again by the next ranking.
  for (std::uint32_t i = 0; i < state.NumAtomRecords(); ++i)
    if (recs[i].writerMark == 8) recs[i].writerMark = 0;
  writer.hasAtomStereo = written.atoms.size() > atomsOut.size();
  writer.hasBondStereo = written.bonds.size() > bondsOut.size();
  return true;
}

}  // namespace QZChem
