#pragma once
// The bond list of an atom: a vector of bond pointers with room for four bonds inside
// the atom itself, so building ordinary molecules allocates nothing per atom. Longer
// lists move to the heap and keep their capacity until the atom is destroyed.

#include <cstdint>
#include <cstring>
#include <memory>

namespace QZChem {

class QZBondBase;

class QZBondList {
 public:
  static constexpr std::uint32_t kInline = 4;

  QZBondList() noexcept = default;
  ~QZBondList() {
    if (data_ != inline_) delete[] data_;
  }
  // The list points into itself; atoms live in fixed cells and never move it.
  QZBondList(const QZBondList&) = delete;
  QZBondList& operator=(const QZBondList&) = delete;

  std::uint32_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  QZBondBase* operator[](std::uint32_t i) const noexcept { return data_[i]; }
  QZBondBase* const* begin() const noexcept { return data_; }
  QZBondBase* const* end() const noexcept { return data_ + size_; }

  void push_back(QZBondBase* bond) {
    if (size_ == capacity_) [[unlikely]]
      Grow(capacity_ * 2);
    data_[size_++] = bond;
  }

  void clear() noexcept { size_ = 0; }

  // Keeps the bonds for which keep(bond) is true, in their order.
  template <class Keep>
  void retain(Keep keep) {
    std::uint32_t out = 0;
    for (std::uint32_t i = 0; i < size_; ++i)
      if (keep(data_[i])) data_[out++] = data_[i];
    size_ = out;
  }

  // Replaces the contents by count bonds from first (which must not point into this list).
  void assign(QZBondBase* const* first, std::uint32_t count) {
    if (count > capacity_) Grow(count);
    if (count != 0) std::memcpy(data_, first, count * sizeof(QZBondBase*));
    size_ = count;
  }

 private:
  // Kept out of line so that push_back inlines into the loops that add bonds.
  [[gnu::noinline]] void Grow(std::uint32_t capacity) {
    std::unique_ptr<QZBondBase*[]> bigger(new QZBondBase*[capacity]);
    if (size_ != 0) std::memcpy(bigger.get(), data_, size_ * sizeof(QZBondBase*));
    if (data_ != inline_) delete[] data_;
    data_ = bigger.release();
    capacity_ = capacity;
  }

  QZBondBase** data_ = inline_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInline;
  QZBondBase* inline_[kInline];
};

}  // namespace QZChem
