#pragma once
// Scratch flags of the screen feature walks: a byte per atom index of one graph, all
// clear at the start, on the stack while the graph is small (QZStackArray's limit) and
// from the heap beyond it. Keep the object on the stack: it holds the small buffer.

#include <cstddef>
#include <cstring>
#include <span>

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "system/stack_array.h"

namespace QZChem::ScreenDetail {

class AtomFlags {
 public:
  explicit AtomFlags(const QZMolBase& graph) : flags_(graph.GetMaxAtomIdx()) {
    if (flags_.size() != 0) std::memset(flags_.data(), 0, flags_.size());
  }
  AtomFlags(const AtomFlags&) = delete;
  AtomFlags& operator=(const AtomFlags&) = delete;

  // The atom's flag; atoms of the graph only.
  unsigned char& operator[](const QZAtomBase& atom) noexcept { return flags_[atom.GetIdx()]; }
  unsigned char& operator[](std::size_t index) noexcept { return flags_[index]; }
  std::size_t size() const noexcept { return flags_.size(); }
  std::span<unsigned char> span() noexcept { return {flags_.data(), flags_.size()}; }

 private:
  QZSystem::QZStackArray<unsigned char> flags_;
};

}  // namespace QZChem::ScreenDetail
