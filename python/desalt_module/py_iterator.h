#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>

#include "desalt_module/vector_registry.h"
#include "runtime/python.h"

// The iterator objects behind the Python class SwigPyIterator. Positions are indices
// into an anchored vector, so no iterator ever touches memory outside a live vector:
// reading at a position outside it, or after the vector was destroyed, throws.
namespace swig {

// Thrown where Python expects StopIteration.
struct StopIteration {};

class SwigPyIterator {
 public:
  SwigPyIterator(const SwigPyIterator&) = delete;
  SwigPyIterator& operator=(const SwigPyIterator&) = delete;
  // Releases the sequence reference; callers hold the interpreter lock.
  virtual ~SwigPyIterator();

  // The element at the position as a new reference.
  virtual PyObject* value() const = 0;
  virtual SwigPyIterator* incr(std::size_t n = 1) = 0;
  virtual SwigPyIterator* decr(std::size_t n = 1);
  // The other's position minus this one's.
  virtual std::ptrdiff_t distance(const SwigPyIterator& other) const;
  virtual bool equal(const SwigPyIterator& other) const;
  virtual SwigPyIterator* copy() const = 0;

  // The current element, then one step forward.
  PyObject* next();
  // One step back, then the current element.
  PyObject* previous();
  SwigPyIterator* advance(std::ptrdiff_t n);

 protected:
  // seq: the Python object of the sequence to keep alive, or null.
  explicit SwigPyIterator(PyObject* seq);
  PyObject* Sequence() const { return seq_; }

 private:
  PyObject* seq_;
};

// Where an iterator stands in a vector. Forward positions count elements from the
// front; a reverse position is the index after the element it reads, as the base of a
// reverse iterator is.
struct ForwardPosition {
  static std::ptrdiff_t ElementIndex(std::ptrdiff_t pos) { return pos; }
  static std::ptrdiff_t Step(std::ptrdiff_t pos, std::ptrdiff_t n);
  static std::ptrdiff_t Distance(std::ptrdiff_t from, std::ptrdiff_t to) { return to - from; }
};

struct ReversePosition {
  static std::ptrdiff_t ElementIndex(std::ptrdiff_t pos) { return pos - 1; }
  static std::ptrdiff_t Step(std::ptrdiff_t pos, std::ptrdiff_t n);
  static std::ptrdiff_t Distance(std::ptrdiff_t from, std::ptrdiff_t to) { return from - to; }
};

using QZPython::Desalt::StringVec;
using QZPython::Desalt::VectorAnchor;

// An iterator over one anchored vector, positioned by Position.
template <class Position>
class SwigPyIterator_T : public SwigPyIterator {
 public:
  std::ptrdiff_t distance(const SwigPyIterator& other) const override;
  bool equal(const SwigPyIterator& other) const override;

  const std::shared_ptr<VectorAnchor>& Anchor() const { return anchor_; }
  std::ptrdiff_t Offset() const { return pos_; }

 protected:
  SwigPyIterator_T(std::shared_ptr<VectorAnchor> anchor, std::ptrdiff_t pos, PyObject* seq)
      : SwigPyIterator(seq), anchor_(std::move(anchor)), pos_(pos) {}
  // The live vector; throws when it was destroyed.
  StringVec& Vector() const;
  // The element at the position as str; throws std::out_of_range outside the vector.
  PyObject* Element() const;

  std::shared_ptr<VectorAnchor> anchor_;
  std::ptrdiff_t pos_;
};

// Open iterators: no bounds of their own.
template <class Position>
class SwigPyForwardIteratorOpen_T : public SwigPyIterator_T<Position> {
 public:
  SwigPyForwardIteratorOpen_T(std::shared_ptr<VectorAnchor> anchor, std::ptrdiff_t pos, PyObject* seq)
      : SwigPyIterator_T<Position>(std::move(anchor), pos, seq) {}
  PyObject* value() const override { return this->Element(); }
  SwigPyIterator* incr(std::size_t n) override;
  SwigPyIterator* copy() const override;
};

template <class Position>
class SwigPyIteratorOpen_T : public SwigPyForwardIteratorOpen_T<Position> {
 public:
  using SwigPyForwardIteratorOpen_T<Position>::SwigPyForwardIteratorOpen_T;
  SwigPyIterator* decr(std::size_t n) override;
  SwigPyIterator* copy() const override;
};

// Closed iterators: they hold the range [begin, end) and raise StopIteration at its ends.
template <class Position>
class SwigPyForwardIteratorClosed_T : public SwigPyIterator_T<Position> {
 public:
  SwigPyForwardIteratorClosed_T(std::shared_ptr<VectorAnchor> anchor, std::ptrdiff_t pos, std::ptrdiff_t begin,
                                std::ptrdiff_t end, PyObject* seq)
      : SwigPyIterator_T<Position>(std::move(anchor), pos, seq), begin_(begin), end_(end) {}
  PyObject* value() const override;
  SwigPyIterator* incr(std::size_t n) override;
  SwigPyIterator* copy() const override;

 protected:
  std::ptrdiff_t begin_;
  std::ptrdiff_t end_;
};

template <class Position>
class SwigPyIteratorClosed_T : public SwigPyForwardIteratorClosed_T<Position> {
 public:
  using SwigPyForwardIteratorClosed_T<Position>::SwigPyForwardIteratorClosed_T;
  SwigPyIterator* decr(std::size_t n) override;
  SwigPyIterator* copy() const override;
};

// Open iterators at the first element, past the last, at the last (reverse) and before
// the first (reverse); they keep no reference to the vector's Python object.
SwigPyIterator* make_begin(std::shared_ptr<VectorAnchor> anchor);
SwigPyIterator* make_end(std::shared_ptr<VectorAnchor> anchor);
SwigPyIterator* make_rbegin(std::shared_ptr<VectorAnchor> anchor);
SwigPyIterator* make_rend(std::shared_ptr<VectorAnchor> anchor);
// An open forward iterator at index pos.
SwigPyIterator* make_at(std::shared_ptr<VectorAnchor> anchor, std::ptrdiff_t pos);
// The closed iterator over the whole vector, holding seq (the vector's Python object).
SwigPyIterator* make_closed(std::shared_ptr<VectorAnchor> anchor, PyObject* seq);

// The vector position of it when it is a forward iterator over the vector of anchor;
// false otherwise.
bool forward_position(const SwigPyIterator& it, const VectorAnchor* anchor, std::ptrdiff_t* pos);
// True when it is an iterator walking forward (the kind erase and insert take).
bool is_forward(const SwigPyIterator* it);

}  // namespace swig
