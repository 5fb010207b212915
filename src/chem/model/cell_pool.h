#pragma once
// Fixed-size cells for the atoms and bonds of one molecule.
//
// The first block of cells lives inside the pool (and so inside the molecule), so a
// molecule of up to BlockSize atoms and bonds takes no separate allocation for them.
// Further blocks come from the heap, BlockSize cells at a time, and stay until Reset
// or destruction. Cells are handed out in address order from a fresh block; a cell
// given back goes to the front of the free list and is the next one handed out.
// The pool only hands out raw storage: objects are constructed and destroyed in place
// by the owner.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace QZChem {

template <class T, std::size_t BlockSize = 32>
class QZCellPool {
 public:
  QZCellPool() noexcept : fresh_(inline_), freshEnd_(inline_ + BlockSize) {}
  ~QZCellPool() = default;
  QZCellPool(const QZCellPool&) = delete;
  QZCellPool& operator=(const QZCellPool&) = delete;

  // Storage for one T, uninitialised.
  void* Take() {
    if (head_ != nullptr) {
      Cell* cell = head_;
      head_ = cell->next;
      return cell->bytes;
    }
    if (fresh_ == freshEnd_) {
      std::unique_ptr<Cell[]> block(new Cell[BlockSize]);
      blocks_.push_back(std::move(block));
      fresh_ = blocks_.back().get();
      freshEnd_ = fresh_ + BlockSize;
    }
    return (fresh_++)->bytes;
  }

  // Takes back storage that Take handed out; the object in it is already destroyed.
  void Give(void* storage) noexcept {
    Cell* cell = reinterpret_cast<Cell*>(storage);
    cell->next = head_;
    head_ = cell;
  }

  // Frees the heap blocks and makes the inline block fresh again. Every object must
  // have been destroyed.
  void Reset() noexcept {
    blocks_.clear();
    head_ = nullptr;
    fresh_ = inline_;
    freshEnd_ = inline_ + BlockSize;
  }

 private:
  union Cell {
    Cell* next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };

  Cell inline_[BlockSize];
  Cell* head_ = nullptr;
  Cell* fresh_;
  Cell* freshEnd_;
  std::vector<std::unique_ptr<Cell[]>> blocks_;
};

}  // namespace QZChem
