// The extension block of extended SMILES: "|a:1,o1:3,&2:5,7,r|" after the SMILES
// assigns enhanced stereo groups (absolute, "or" and "and" groups of stereocentres) and
// sets or clears the molecule's MDL chiral flag. Text that only resembles such a block
// stays in the title and is reported.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/atom.h"
#include "chem/model/atom_bond_set.h"
#include "chem/model/group.h"
#include "chem/model/mol.h"
#include "chem/smiles/smiles_parser.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;

constexpr std::size_t kEchoLimit = 2048;

// Bytes a block may hold (the wide set) and those of the blocks this reader assigns
// (the narrow set); a block with bytes of the first set only is reported.
constexpr const char* kWideSet = ",ao&:0123456789;.-+$()_Rr";
constexpr const char* kNarrowSet = ",ao&:0123456789r";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool EndsBlock(char c) { return c == '\0' || c == ' ' || c == '\t'; }

const char* SkipRun(const char* p, const char* set) {
  while (*p != '\0' && std::strchr(set, *p) != nullptr) ++p;
  return p;
}

}  // namespace

// At the space or tab that ends the SMILES (already consumed). Outside extended mode,
// or when what follows is no block, the rest is title and the parse goes on.
bool QZSmilesParser::EndOfSmiles() {
  if (!options_->extendedTitle) return true;
  const char* bar = pos_;
  while (*bar == ' ' || *bar == '\t') ++bar;
  if (*bar != '|') return true;
  ambiguousBlock_ = false;
  if (bar[1] == '\0' || bar[2] == '\0') {
    if (bar[1] == '|') return ParseBlock(bar);  // "||": an empty block
    return true;
  }
  const char* wide = SkipRun(bar + 1, kWideSet);
  if (wide == bar + 1) return true;
  if (*wide == '|' && EndsBlock(wide[1])) {
    const char* narrow = SkipRun(bar + 1, kNarrowSet);
    if (*narrow == '|' && EndsBlock(narrow[1])) return ParseBlock(bar);
  }
  ambiguousBlock_ = true;
  return true;
}

// Parses the block that opens at `bar`; on success the title starts after it.
bool QZSmilesParser::ParseBlock(const char* bar) {
  unsigned kind = 0;  // 0 none, 1 absolute, 2 or, 3 and
  std::uint64_t groupNumber = 0;
  std::vector<std::uint64_t> numbers;
  std::int64_t number = -1;
  bool done = false;
  QZAtomBondSet members;
  std::map<std::string, QZGroupBase*> named;

  // Block atom numbers count the written atoms: the hydrogens made for stereocentres
  // are stepped over. An entry's hydrogens come before atom number k when the entry's
  // atom index, less the hydrogens of the entries before it, is below the first new
  // index plus k; that difference grows along the list, so the entries before k are
  // found by binary search.
  std::vector<std::uint64_t> bounds;  // per entry: atom index - hydrogens before it
  std::vector<std::uint64_t> before;  // per entry: hydrogens of the entries before it
  {
    std::uint64_t total = 0;
    for (const auto& [atom, count] : stereoHydrogens_) {
      bounds.push_back(atom->GetIdx() - total);
      before.push_back(total);
      total += count;
    }
    before.push_back(total);
  }
  auto atomOf = [&](std::uint64_t k) -> QZAtomBase* {
    const std::uint64_t index = firstNewAtom_ + k;
    const std::size_t entries = static_cast<std::size_t>(
        std::lower_bound(bounds.begin(), bounds.end(), index) - bounds.begin());
    const std::uint64_t idx = index + before[entries];
    if (idx >= mol_->GetMaxAtomIdx() || idx - firstNewAtom_ >= newAtoms_.size()) return nullptr;
    return newAtoms_[idx - firstNewAtom_].atom;
  };

  auto flush = [&]() -> bool {
    if (kind == 0) return true;
    for (const std::uint64_t k : numbers)
      if (QZAtomBase* atom = atomOf(k); atom != nullptr) members.AddAtom(atom);
    if (members.IsEmpty()) return false;
    std::string name;
    if (kind == 1)
      name = "a";
    else if (groupNumber != 0)
      name.assign(1, kind == 2 ? 'o' : '&').append(std::to_string(groupNumber));
    auto found = name.empty() ? named.end() : named.find(name);
    if (found != named.end()) {
      std::unique_ptr<QZAtomIter> atoms(members.GetAtoms());
      for (; atoms->IsValid(); atoms->Next()) found->second->AddAtom(atoms->Target());
    } else {
      QZGroupBase* group = mol_->NewGroup(kind, members);
      if (group == nullptr) return false;
      named[name] = group;
    }
    kind = 0;
    groupNumber = 0;
    numbers.clear();
    members.Clear();
    return true;
  };

  const char* p = bar + 1;
  while (!EndsBlock(*p)) {
    const char c = *p++;
    if (IsDigit(c)) {
      const int digit = c - '0';
      // Saturates far beyond any atom count; such numbers are skipped.
      number = number < 0 ? digit : (number > (INT64_MAX - 9) / 10 ? number : number * 10 + digit);
      continue;
    }
    switch (c) {
      case ',':
        if (number >= 0) numbers.push_back(static_cast<std::uint64_t>(number));
        number = -1;
        break;
      case 'a':
        if (!flush()) return false;
        kind = 1;
        if (*p != ':') return false;
        break;
      case 'o':
      case '&': {
        if (!flush()) return false;
        kind = c == 'o' ? 2 : 3;
        if (!IsDigit(*p)) return false;
        groupNumber = 0;
        while (IsDigit(*p)) {
          if (groupNumber < UINT32_MAX) groupNumber = groupNumber * 10 + static_cast<unsigned>(*p - '0');
          ++p;
        }
        break;
      }
      case 'r':
        if (!flush()) return false;
        QZMDLSetChiralFlag(*mol_, false);
        break;
      case '|':
        if (number >= 0) numbers.push_back(static_cast<std::uint64_t>(number));
        number = -1;
        if (!flush()) return false;
        done = true;
        break;
      default:
        break;  // ":" between a group and its atoms, and the like
    }
  }
  if (!done) return false;
  pos_ = p;
  block_ = bar;
  if (!QZMDLHasChiralFlag(*mol_)) QZMDLSetChiralFlag(*mol_, true);
  return true;
}

void QZSmilesParser::ReportAmbiguousBlock() const {
  QZGlobalErrorHandler.Warning("Problem parsing ambiguous or unsupported CXSMILES-like TITLE: %s", mol_->GetTitle());
}

// Deletes the stereo groups made by this parse that name an atom without stereo.
void QZSmilesParser::CheckStereoGroups() {
  if (mol_->NumGroups() == 0) return;
  std::vector<QZGroupBase*> groups;
  {
    std::unique_ptr<QZGroupIter> iter(mol_->GetGroups(QZIsMDLStereoGroup()));
    for (; iter->IsValid(); iter->Next()) groups.push_back(iter->Target());
  }
  bool deleted = false;
  for (std::size_t i = groupCountAtStart_; i < groups.size(); ++i) {
    std::unique_ptr<QZAtomIter> atoms(groups[i]->GetAtoms());
    bool allStereo = true;
    for (; atoms->IsValid() && allStereo; atoms->Next())
      allStereo = atoms->Target()->HasStereoSpecified(QZSystem::QZTagAtomStereo);
    atoms.reset();
    if (!allStereo) {
      mol_->DeleteGroup(groups[i]);
      deleted = true;
    }
  }
  if (!deleted) return;
  deletedGroup_ = true;
  QZGlobalErrorHandler.Warning("Problem parsing SMILES:");
  QZGlobalErrorHandler.Warning("Probable enhanced stereogroup definition issue.");
  if (std::strlen(start_) < kEchoLimit) QZGlobalErrorHandler.Warning("%s", start_);
}

}  // namespace QZChem
