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
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group_data.h"
#include "chem/model/match.h"
#include "chem/model/mol.h"
#include "chem/model/mol_merge.h"
#include "chem/model/style_data.h"
#include "chem/perceive/components.h"
#include "desalt/desalter.h"

namespace QZDESALT {

using QZChem::QZAtomBase;
using QZChem::QZBondBase;
using QZChem::QZMolBase;

namespace {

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
    QZChem::QZComponentIndex index(input);
    const unsigned count = index.Count();
    // The single-component shortcut: no pattern is tried, everything is kept.
    if (count <= 1 && !desalter.aggressive_) {
      whole_ = true;
      return;
    }
    split_ = true;
    index.Group();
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
    if (!split_) {
      QZChem::QZAppendMolecule(out, input_);
      out.SetTitle(input_.GetTitle());
    } else {
      // The kept components in one copy, so that the input's own data (SD data,
      // comments, groups) reaches the result once, whatever the number kept. The
      // copy takes the input's title with its header.
      QZChem::QZSubsetCopier(input_).Copy(out, keptAtoms_, keptBonds_);
    }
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
