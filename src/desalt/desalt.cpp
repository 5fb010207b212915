// The desalting routine: split the input into components, drop those that one pattern
// covers completely, and keep the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <span>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group_data.h"
#include "chem/model/match.h"
#include "chem/model/mol.h"
#include "chem/model/mol_merge.h"
#include "chem/model/style_data.h"
#include "desalt/desalter.h"
#include "system/stack_array.h"

namespace QZDESALT {

using QZChem::QZAtomBase;
using QZChem::QZBondBase;
using QZChem::QZMolBase;

namespace {

// The components of a molecule, numbered as QZDetermineComponents numbers them (in the
// order of their first atom in the molecule's order), and on request its live atoms and
// bonds grouped by component, each group in the molecule's order. The atoms are listed
// once and the numbering and the grouping both work from that list, so that copying a
// component out does not scan the whole molecule again. Its arrays are scratch arrays:
// an index lives in one scope.
class ComponentIndex {
 public:
  explicit ComponentIndex(const QZMolBase& mol)
      : order_(mol.NumAtoms()), parts_(mol.GetMaxAtomIdx()), atoms_(order_.size()),
        atomStart_(order_.size() + 2), bonds_(mol.NumBonds()), bondStart_(order_.size() + 2) {
    std::unique_ptr<QZChem::QZAtomIter> at(mol.GetAtoms());
    for (; at->IsValid() && atomCount_ < order_.size(); at->Next()) order_[atomCount_++] = at->Target();
    Number();
  }

  // The number of components.
  unsigned Count() const { return count_; }

  // Groups the live atoms and bonds of mol, the molecule the index was made from.
  void Group(const QZMolBase& mol) {
    const auto partOf = [this](unsigned idx) -> unsigned { return idx < parts_.size() ? parts_[idx] : 0; };
    QZSystem::QZStackArray<Tagged<QZAtomBase>> atoms(atomCount_);
    for (std::size_t i = 0; i < atomCount_; ++i) atoms[i] = {order_[i], partOf(order_[i]->GetIdx())};
    // A bond belongs to the component of its ends when they share one.
    QZSystem::QZStackArray<Tagged<QZBondBase>> bonds(bonds_.size());
    std::size_t bondCount = 0;
    std::unique_ptr<QZChem::QZBondIter> bt(mol.GetBonds());
    for (; bt->IsValid() && bondCount < bonds.size(); bt->Next()) {
      const QZBondBase* b = bt->Target();
      const unsigned p = partOf(b->GetBeginIdx());
      bonds[bondCount++] = {b, p == partOf(b->GetEndIdx()) ? p : 0};
    }
    const bool atomsInOrder = GroupBy<QZAtomBase>({atoms.data(), atomCount_}, count_, atoms_, AtomStarts());
    const bool bondsInOrder = GroupBy<QZBondBase>({bonds.data(), bondCount}, count_, bonds_, BondStarts());
    inOrder_ = atomsInOrder && bondsInOrder;
  }

  // After Group: the atoms and bonds of component `part`.
  std::span<const QZAtomBase* const> Atoms(unsigned part) const { return Slice(atoms_, atomStart_, part); }
  std::span<const QZBondBase* const> Bonds(unsigned part) const { return Slice(bonds_, bondStart_, part); }
  // After Group: whether every live atom and bond belongs to a component and the
  // grouping keeps the molecule's order: all components together are the molecule as
  // it is.
  bool InMoleculeOrder() const { return inOrder_; }

 private:
  // An element with its part number (0: none).
  template <class T>
  struct Tagged {
    const T* element;
    unsigned part;
  };

  // A flood fill over the listed atoms, each numbered when it is first reached, on an
  // explicit stack that thereby holds every atom at most once. Atoms outside the index
  // range stay 0 (none).
  void Number() {
    std::fill(parts_.data(), parts_.data() + parts_.size(), 0u);
    const std::size_t bound = parts_.size();
    QZSystem::QZStackArray<const QZAtomBase*> stack(bound);
    for (std::size_t i = 0; i < atomCount_; ++i) {
      const QZAtomBase* start = order_[i];
      const unsigned startIdx = start->GetIdx();
      if (startIdx >= bound || parts_[startIdx] != 0) continue;
      ++count_;
      parts_[startIdx] = count_;
      std::size_t top = 0;
      stack[top++] = start;
      while (top != 0) {
        const QZAtomBase* atom = stack[--top];
        // A bond without its other end leads nowhere; an index out of range is not ours.
        for (const QZChem::QZNbrLink& link : QZChem::QZAtomNbrs(*atom)) {
          if (link.nbr == nullptr || link.nbrIdx >= bound || parts_[link.nbrIdx] != 0) continue;
          parts_[link.nbrIdx] = count_;
          stack[top++] = link.nbr;
        }
      }
    }
  }

  std::span<std::size_t> AtomStarts() { return {atomStart_.data(), std::size_t{count_} + 2}; }
  std::span<std::size_t> BondStarts() { return {bondStart_.data(), std::size_t{count_} + 2}; }

  // A counting sort by part number; elements of part 0 (none) are left out. start[p]
  // becomes the offset of part p, start[p + 1] its end. True when every element has a
  // part and the parts never decrease along the list (the grouping keeps its order).
  template <class T>
  static bool GroupBy(std::span<const Tagged<T>> from, unsigned count, QZSystem::QZStackArray<const T*>& to,
                      std::span<std::size_t> start) {
    std::fill(start.begin(), start.end(), std::size_t{0});
    bool inOrder = true;
    unsigned previous = 1;
    for (const Tagged<T>& x : from) {
      if (x.part == 0 || x.part > count) {
        inOrder = false;
        continue;
      }
      inOrder = inOrder && x.part >= previous;
      previous = x.part;
      ++start[x.part + 1];
    }
    for (std::size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
    QZSystem::QZStackArray<std::size_t> next(start.size() - 1);
    std::copy(start.begin(), start.end() - 1, next.data());
    for (const Tagged<T>& x : from)
      if (x.part != 0 && x.part <= count) to[next[x.part]++] = x.element;
    return inOrder;
  }

  template <class T>
  std::span<const T* const> Slice(const QZSystem::QZStackArray<const T*>& all,
                                  const QZSystem::QZStackArray<std::size_t>& start, unsigned part) const {
    if (part == 0 || part > count_) return {};
    return std::span<const T* const>(all.data() + start[part], start[part + 1] - start[part]);
  }

  QZSystem::QZStackArray<const QZAtomBase*> order_;  // live atoms in molecule order
  std::size_t atomCount_ = 0;
  QZSystem::QZStackArray<unsigned> parts_;  // by atom index: component number, 0 none
  unsigned count_ = 0;
  QZSystem::QZStackArray<const QZAtomBase*> atoms_;
  QZSystem::QZStackArray<std::size_t> atomStart_;
  QZSystem::QZStackArray<const QZBondBase*> bonds_;
  QZSystem::QZStackArray<std::size_t> bondStart_;
  bool inOrder_ = false;
};

// Whether one unique match of the pattern lands on all `heavy` heavy atoms of the
// component `part` of the input (matched in place, as on a copy of it).
bool Covers(const DesaltPattern& pattern, const PatternScreen& screen, const QZMolBase& input,
            std::span<const QZAtomBase* const> part, unsigned heavy) {
  // Having passed the screen, a pattern whose atoms all land on heavy atoms has exactly
  // `heavy` of them: any match covers the part.
  if (screen.AllAtomsHeavy()) return pattern.matcher->SingleMatch(input, part);
  std::unique_ptr<QZSystem::QZIterBase<QZChem::QZMatchBase>> matches(pattern.matcher->Match(input, part, true));
  for (; matches->IsValid(); matches->Next()) {
    unsigned covered = 0;
    std::unique_ptr<QZSystem::QZIterBase<QZChem::QZAtomMatchPair>> pairs(matches->Target()->GetAtoms());
    for (; pairs->IsValid(); pairs->Next()) {
      const QZAtomBase* target = pairs->Target()->target;
      if (target != nullptr && target->GetAtomicNum() > 1) ++covered;
    }
    if (covered == heavy) return true;
  }
  return false;
}

}  // namespace

// One desalting: the input's components numbered, each one kept or removed, and the
// kept atoms and bonds listed.
class Desalter::Run {
 public:
  Run(const Desalter& desalter, const QZMolBase& input) : input_(input) {
    ComponentIndex index(input);
    const unsigned count = index.Count();
    // The single-component shortcut: no pattern is tried, everything is kept.
    if (count <= 1 && !desalter.aggressive_) {
      whole_ = true;
      return;
    }
    split_ = true;
    index.Group(input);
    keptAtoms_.reserve(input.NumAtoms());
    keptBonds_.reserve(input.NumBonds());
    ComponentProfile profile;
    for (unsigned i = 1; i <= count; ++i) {
      const std::span<const QZAtomBase* const> atoms = index.Atoms(i);
      const std::span<const QZBondBase* const> bonds = index.Bonds(i);
      profile.Reset();
      for (const QZAtomBase* atom : atoms) profile.Add(atom->GetAtomicNum());

      const DesaltPattern* remover = nullptr;
      for (const std::uint32_t k : desalter.screens_.Candidates(profile.heavy)) {
        const PatternScreen& screen = desalter.screens_[k];
        if (!screen.MayCover(profile)) continue;
        if (Covers(desalter.patterns_[k], screen, input, atoms, profile.heavy)) {
          remover = &desalter.patterns_[k];
          break;
        }
      }
      if (remover != nullptr) {
        removed_.push_back(remover->name);
      } else {
        keptAtoms_.insert(keptAtoms_.end(), atoms.begin(), atoms.end());
        keptBonds_.insert(keptBonds_.end(), bonds.begin(), bonds.end());
      }
    }
    whole_ = removed_.empty() && index.InMoleculeOrder();
  }

  // Whether the result is the input as it stands: nothing removed, nothing regrouped.
  bool Whole() const { return whole_; }
  std::vector<std::string> TakeRemoved() { return std::move(removed_); }
  std::span<const QZAtomBase* const> KeptAtoms() const { return keptAtoms_; }
  std::span<const QZBondBase* const> KeptBonds() const { return keptBonds_; }

  // Makes out the result molecule, titled like the input.
  void CopyKept(QZMolBase& out) {
    if (!split_)
      QZChem::QZAppendMolecule(out, input_);
    else
      // The kept components in one copy, so that the input's own data (SD data,
      // comments, groups) reaches the result once, whatever the number kept.
      QZChem::QZSubsetCopier(input_).Copy(out, keptAtoms_, keptBonds_);
    out.SetTitle(input_.GetTitle());
  }

  // Makes the output what ReplaceWithResult makes of the result that CopyKept builds.
  // Where the output, once cleared, would take that result by its plain store copy
  // (MergeIntoEmptyGraph in chem/model/mol_merge.cpp) and holds nothing of its own that
  // the copy keeps, the result is built in the output directly; otherwise it is built
  // apart and then merged, as ReplaceWithResult does.
  void WriteTo(QZMolBase& output) {
    output.Clear();
    try {
      if (WritesDirectly(output)) {
        CopyKept(output);
        return;
      }
    } catch (...) {
      output.Clear();
      throw;
    }
    QZChem::QZGraphMol result;
    CopyKept(*result);
    ReplaceWithResult(output, *result);
  }

 private:
  // Whether building the result in the cleared output gives what copying it from a
  // result molecule gives: a graph molecule without atoms, title, data or perceived
  // flags, whose dimension and reaction flag are those the result takes, and an input
  // without groups or display styles (which a merge rebuilds rather than copies).
  bool WritesDirectly(const QZMolBase& output) const {
    if (output.GetTypeId() != QZChem::QZGraphMolecule::TypeId() || output.GetMaxAtomIdx() != 0 ||
        output.GetMaxBondIdx() != 0 || *output.GetTitle() != '\0' || !output.GetDataItems().empty())
      return false;
    // A graph molecule answers for any of the flags asked at once.
    if (output.IsPerceived(~0u)) return false;
    if (output.GetDimension() != 0 && output.GetDimension() != input_.GetDimension()) return false;
    if (split_ && output.IsRxn() != input_.IsRxn()) return false;
    return !input_.HasData(QZChem::QZGetGroupTag()) && !input_.HasData(QZChem::QZGetStyleListTag());
  }


  const QZMolBase& input_;
  bool whole_ = false;
  bool split_ = false;  // false for the single-component shortcut
  std::vector<const QZAtomBase*> keptAtoms_;
  std::vector<const QZBondBase*> keptBonds_;
  std::vector<std::string> removed_;
};

DesaltResult Desalter::Desalt(const QZMolBase& input) const {
  Run run(*this, input);
  DesaltResult result;
  run.CopyKept(*result.molecule);
  result.removed = run.TakeRemoved();
  return result;
}

std::vector<std::string> Desalter::DesaltInPlace(QZMolBase& mol) const {
  Run run(*this, mol);
  if (run.Whole()) return run.TakeRemoved();
  try {
    if (QZChem::QZKeepMoleculeSubset(mol, run.KeptAtoms(), run.KeptBonds())) return run.TakeRemoved();
  } catch (...) {
    mol.Clear();
    throw;
  }
  QZChem::QZGraphMol result;
  run.CopyKept(*result);
  ReplaceWithResult(mol, *result);
  return run.TakeRemoved();
}

std::vector<std::string> Desalter::DesaltInto(const QZMolBase& input, QZMolBase& output) const {
  if (&input == &output) return DesaltInPlace(output);
  Run run(*this, input);
  run.WriteTo(output);
  return run.TakeRemoved();
}

void ReplaceWithResult(QZMolBase& output, const QZMolBase& desalted) {
  output.Clear();
  try {
    QZChem::QZAppendMolecule(output, desalted);
    output.SetTitle(desalted.GetTitle());
  } catch (...) {
    output.Clear();
    throw;
  }
}

}  // namespace QZDESALT
