#pragma once
// Fixed-size cells for the atoms and bonds of one molecule.
//
// Cells come from blocks taken from the heap as the pool fills: the first block holds
// FirstBlock cells and each further one half as many as the pool holds already (at
// least 4, at most BlockSize), so a small molecule keeps little unused room and a large
// one takes few blocks. Blocks are never moved or resized: a cell keeps its address
// until the pool is reset or destroyed. Cells are handed out in address order from a
// fresh block; a cell given back goes to the front of the free list and is the next
// one handed out. The pool only hands out raw storage: objects are constructed and
// destroyed in place by the owner.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace QZChem {

template <class T, std::size_t BlockSize = 32, std::size_t FirstBlock = 8>
class QZCellPool {
  static_assert(FirstBlock != 0 && FirstBlock <= BlockSize);

 public:
  QZCellPool() noexcept = default;
  ~QZCellPool() { FreeFrom(first_); }
  QZCellPool(const QZCellPool&) = delete;
  QZCellPool& operator=(const QZCellPool&) = delete;

  // Storage for one T, uninitialised.
  void* Take() {
    if (head_ != nullptr) {
      Cell* cell = head_;
      head_ = cell->next;
      return cell->bytes;
    }
    if (fresh_ == freshEnd_) NextBlock();
    return (fresh_++)->bytes;
  }

  // Takes back storage that Take handed out; the object in it is already destroyed.
  void Give(void* storage) noexcept {
    Cell* cell = reinterpret_cast<Cell*>(storage);
    cell->next = head_;
    head_ = cell;
  }

  // The cells of all blocks, in use or not.
  std::size_t Capacity() const noexcept { return capacity_; }

  // The cells of the block that follows blocks of `capacity` cells in all.
  static constexpr std::size_t BlockAfter(std::size_t capacity) noexcept {
    if (capacity == 0) return FirstBlock;
    return std::min(std::max<std::size_t>(capacity / 2, 4), BlockSize);
  }

  // Keeps the first blocks, as few as hold BlockSize cells (all when they hold fewer),
  // frees the others and makes every kept cell fresh again, to be handed out in address
  // order from the first block on. Every object must have been destroyed.
  void Reset() noexcept {
    head_ = fresh_ = freshEnd_ = nullptr;
    current_ = nullptr;
    carved_ = 0;
    std::size_t kept = 0;
    Block* last = first_;
    while (last != nullptr) {
      kept += BlockAfter(kept);
      if (kept >= BlockSize) break;
      last = last->next;
    }
    if (last != nullptr) {
      FreeFrom(last->next);
      last->next = nullptr;
      capacity_ = static_cast<std::uint32_t>(kept);
    }
  }

 private:
  union Cell {
    Cell* next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  // A block's header, followed by its cells; the oldest block heads the chain.
  struct Block {
    Block* next;
  };
  static_assert(alignof(Cell) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static constexpr std::size_t kHeader = (sizeof(Block) + alignof(Cell) - 1) / alignof(Cell) * alignof(Cell);

  static Cell* CellsOf(Block* block) noexcept {
    return reinterpret_cast<Cell*>(reinterpret_cast<unsigned char*>(block) + kHeader);
  }

  // Moves on to the next block: the one kept by Reset, or a new one.
  void NextBlock() {
    const std::size_t cells = BlockAfter(carved_);
    Block* next = current_ != nullptr ? current_->next : first_;
    if (next == nullptr) {
      next = ::new (::operator new(kHeader + cells * sizeof(Cell))) Block{nullptr};
      (current_ != nullptr ? current_->next : first_) = next;
      capacity_ += static_cast<std::uint32_t>(cells);
    }
    current_ = next;
    carved_ += static_cast<std::uint32_t>(cells);
    fresh_ = CellsOf(next);
    freshEnd_ = fresh_ + cells;
  }

  static void FreeFrom(Block* block) noexcept {
    while (block != nullptr) {
      Block* next = block->next;
      ::operator delete(static_cast<void*>(block));
      block = next;
    }
  }

  Cell* head_ = nullptr;      // free list
  Cell* fresh_ = nullptr;     // next never used cell of the current block
  Cell* freshEnd_ = nullptr;
  Block* first_ = nullptr;
  Block* current_ = nullptr;  // the block fresh cells come from
  std::uint32_t carved_ = 0;  // cells of the blocks up to the current one
  std::uint32_t capacity_ = 0;
};

}  // namespace QZChem
