/*
 * Moves and reads index positions in an anchored string vector on behalf of Python iterators. A
 * Position policy decides which element an index stands for and which way a step goes, so the same
 * class bodies serve forward and reverse walks. Open iterators move without bounds and are checked
 * when they read; closed ones keep a range and throw StopIteration when they would leave it.
 * Reading goes through the shared anchor, which tells whether the vector still exists. The factory
 * functions at the end choose class, start position and whether a Python object is kept alive.
 */
#include "desalt_module/py_iterator.h"

#include <limits>

#include "runtime/arguments.h"

namespace swig {

namespace {

constexpr std::ptrdiff_t kMaxStep = std::numeric_limits<std::ptrdiff_t>::max();

// Positions saturate far outside any vector instead of overflowing.
std::ptrdiff_t SaturatingAdd(std::ptrdiff_t a, std::ptrdiff_t b) {
  std::ptrdiff_t r = 0;
  // A sum overflows only when both operands have the same sign, so the sign of b alone picks the
  // limit.
  if (__builtin_add_overflow(a, b, &r)) {
    return b > 0 ? std::numeric_limits<std::ptrdiff_t>::max() : std::numeric_limits<std::ptrdiff_t>::min();
  }
  return r;
}

// A count above the signed maximum would turn negative in the cast. The result lies between 0 and
// kMaxStep, so decr can negate it without overflow.
std::ptrdiff_t ClampStep(std::size_t n) {
  return n > static_cast<std::size_t>(kMaxStep) ? kMaxStep : static_cast<std::ptrdiff_t>(n);
}

}  // namespace

// Open iterators pass null here, hence the X forms of the reference macros.
SwigPyIterator::SwigPyIterator(PyObject* seq) : seq_(seq) { Py_XINCREF(seq_); }

SwigPyIterator::~SwigPyIterator() { Py_XDECREF(seq_); }

// Iterators that cannot go backward inherit this.
SwigPyIterator* SwigPyIterator::decr(std::size_t) { throw StopIteration(); }

std::ptrdiff_t SwigPyIterator::distance(const SwigPyIterator&) const {
  throw std::invalid_argument("operation not supported");
}

bool SwigPyIterator::equal(const SwigPyIterator&) const { throw std::invalid_argument("operation not supported"); }

PyObject* SwigPyIterator::next() {
  // Held in a PyRef so that the element is released if incr throws. A null value returns before
  // the position moves.
  QZPython::PyRef obj = QZPython::PyRef::Steal(value());
  if (!obj) return nullptr;
  incr();
  return obj.release();
}

PyObject* SwigPyIterator::previous() {
  // The step comes first: from position 3, the end of three elements, it moves to 2 and reads the
  // last one.
  decr();
  return value();
}

SwigPyIterator* SwigPyIterator::advance(std::ptrdiff_t n) {
  // Zero takes the decr path too. For n = -3 the unsigned subtraction below yields 3.
  if (n > 0) return incr(static_cast<std::size_t>(n));
  // The magnitude as unsigned, so that the most negative count does not overflow.
  return decr(static_cast<std::size_t>(0) - static_cast<std::size_t>(n));
}

std::ptrdiff_t ForwardPosition::Step(std::ptrdiff_t pos, std::ptrdiff_t n) { return SaturatingAdd(pos, n); }
std::ptrdiff_t ReversePosition::Step(std::ptrdiff_t pos, std::ptrdiff_t n) {
  // Going forward in reverse lowers the index, so n is negated; the smallest value has no positive
  // counterpart and becomes kMaxStep.
  return SaturatingAdd(pos, n == std::numeric_limits<std::ptrdiff_t>::min() ? kMaxStep : -n);
}

template <class Position>
StringVec& SwigPyIterator_T<Position>::Vector() const {
  // The anchor is shared and outlives the vector, so its pointer can still be tested here.
  if (!anchor_ || !anchor_->vec) throw std::invalid_argument("iterator used after its vector was destroyed");
  return *anchor_->vec;
}

template <class Position>
PyObject* SwigPyIterator_T<Position>::Element() const {
  const StringVec& v = Vector();
  const std::ptrdiff_t i = Position::ElementIndex(pos_);
  // The size is read at each access, so a shrunken vector is noticed. A reverse position 0 gives
  // index -1 and is rejected as well.
  if (i < 0 || static_cast<std::size_t>(i) >= v.size()) throw std::out_of_range("iterator out of range");
  return QZPython::FromString(v[static_cast<std::size_t>(i)]);
}

template <class Position>
std::ptrdiff_t SwigPyIterator_T<Position>::distance(const SwigPyIterator& other) const {
  // The cast fails between forward and reverse iterators, while open and closed ones of the same
  // direction can be compared.
  const auto* o = dynamic_cast<const SwigPyIterator_T<Position>*>(&other);
  // Positions in different vectors have no distance either.
  if (!o || o->anchor_ != anchor_) throw std::invalid_argument("bad iterator type");
  return Position::Distance(pos_, o->pos_);
}

template <class Position>
bool SwigPyIterator_T<Position>::equal(const SwigPyIterator& other) const {
  const auto* o = dynamic_cast<const SwigPyIterator_T<Position>*>(&other);
  if (!o) throw std::invalid_argument("bad iterator type");
  // Iterators over different vectors are simply unequal, whereas distance throws for them.
  return o->anchor_ == anchor_ && o->pos_ == pos_;
}

template <class Position>
SwigPyIterator* SwigPyForwardIteratorOpen_T<Position>::incr(std::size_t n) {
  // No bounds check here: the position may leave the vector, and Element throws if it is read
  // there.
  this->pos_ = Position::Step(this->pos_, ClampStep(n));
  return this;
}

template <class Position>
SwigPyIterator* SwigPyForwardIteratorOpen_T<Position>::copy() const {
  return new SwigPyForwardIteratorOpen_T(this->anchor_, this->pos_, nullptr);
}

template <class Position>
SwigPyIterator* SwigPyIteratorOpen_T<Position>::decr(std::size_t n) {
  this->pos_ = Position::Step(this->pos_, -ClampStep(n));
  return this;
}

template <class Position>
SwigPyIterator* SwigPyIteratorOpen_T<Position>::copy() const {
  return new SwigPyIteratorOpen_T(this->anchor_, this->pos_, nullptr);
}

template <class Position>
PyObject* SwigPyForwardIteratorClosed_T<Position>::value() const {
  if (this->pos_ == end_) throw StopIteration();
  // A vector that shrank under the iterator ends the range early.
  const std::ptrdiff_t i = Position::ElementIndex(this->pos_);
  // Checked ahead of Element, which would throw std::out_of_range: with end_ 5 and a vector cut to
  // 3, position 3 stops the loop.
  if (i < 0 || static_cast<std::size_t>(i) >= this->Vector().size()) throw StopIteration();
  return this->Element();
}

template <class Position>
SwigPyIterator* SwigPyForwardIteratorClosed_T<Position>::incr(std::size_t n) {
  // With position 3, end 5 and n = 3, left is 2, so the iterator parks at 5 and stops. Past this
  // test n fits the signed type.
  const std::ptrdiff_t left = Position::Distance(this->pos_, end_);
  if (left < 0 || static_cast<std::size_t>(left) < n) {
    this->pos_ = end_;
    throw StopIteration();
  }
  this->pos_ = Position::Step(this->pos_, static_cast<std::ptrdiff_t>(n));
  return this;
}

template <class Position>
SwigPyIterator* SwigPyForwardIteratorClosed_T<Position>::copy() const {
  // The copy takes its own reference to the sequence object.
  return new SwigPyForwardIteratorClosed_T(this->anchor_, this->pos_, begin_, end_, this->Sequence());
}

template <class Position>
SwigPyIterator* SwigPyIteratorClosed_T<Position>::decr(std::size_t n) {
  // Mirrors incr: too large a step back parks at begin_ before stopping.
  const std::ptrdiff_t back = Position::Distance(this->begin_, this->pos_);
  if (back < 0 || static_cast<std::size_t>(back) < n) {
    this->pos_ = this->begin_;
    throw StopIteration();
  }
  this->pos_ = Position::Step(this->pos_, -static_cast<std::ptrdiff_t>(n));
  return this;
}

template <class Position>
SwigPyIterator* SwigPyIteratorClosed_T<Position>::copy() const {
  return new SwigPyIteratorClosed_T(this->anchor_, this->pos_, this->begin_, this->end_, this->Sequence());
}

SwigPyIterator* make_begin(std::shared_ptr<VectorAnchor> anchor) {
  return new SwigPyIteratorOpen_T<ForwardPosition>(std::move(anchor), 0, nullptr);
}

SwigPyIterator* make_end(std::shared_ptr<VectorAnchor> anchor) {
  // Read before the move, which may empty anchor before the other arguments are evaluated.
  const auto size = static_cast<std::ptrdiff_t>(anchor->vec->size());
  return new SwigPyIteratorOpen_T<ForwardPosition>(std::move(anchor), size, nullptr);
}

SwigPyIterator* make_rbegin(std::shared_ptr<VectorAnchor> anchor) {
  const auto size = static_cast<std::ptrdiff_t>(anchor->vec->size());
  return new SwigPyIteratorOpen_T<ReversePosition>(std::move(anchor), size, nullptr);
}

SwigPyIterator* make_rend(std::shared_ptr<VectorAnchor> anchor) {
  return new SwigPyIteratorOpen_T<ReversePosition>(std::move(anchor), 0, nullptr);
}

SwigPyIterator* make_at(std::shared_ptr<VectorAnchor> anchor, std::ptrdiff_t pos) {
  return new SwigPyIteratorOpen_T<ForwardPosition>(std::move(anchor), pos, nullptr);
}

SwigPyIterator* make_closed(std::shared_ptr<VectorAnchor> anchor, PyObject* seq) {
  // The end is fixed now, so elements appended during the walk are not visited.
  const auto size = static_cast<std::ptrdiff_t>(anchor->vec->size());
  return new SwigPyIteratorClosed_T<ForwardPosition>(std::move(anchor), 0, 0, size, seq);
}

bool forward_position(const SwigPyIterator& it, const VectorAnchor* anchor, std::ptrdiff_t* pos) {
  // Accepts open and closed forward iterators; pos is written only on success.
  const auto* f = dynamic_cast<const SwigPyIterator_T<ForwardPosition>*>(&it);
  if (!f || f->Anchor().get() != anchor) return false;
  *pos = f->Offset();
  return true;
}

bool is_forward(const SwigPyIterator* it) {
  return dynamic_cast<const SwigPyIterator_T<ForwardPosition>*>(it) != nullptr;
}

// The template bodies are defined in this source file, so other sources can link to them only
// through these instantiations.
template class SwigPyIterator_T<ForwardPosition>;
template class SwigPyIterator_T<ReversePosition>;
template class SwigPyForwardIteratorOpen_T<ForwardPosition>;
template class SwigPyForwardIteratorOpen_T<ReversePosition>;
template class SwigPyIteratorOpen_T<ForwardPosition>;
template class SwigPyIteratorOpen_T<ReversePosition>;
template class SwigPyForwardIteratorClosed_T<ForwardPosition>;
template class SwigPyForwardIteratorClosed_T<ReversePosition>;
template class SwigPyIteratorClosed_T<ForwardPosition>;
template class SwigPyIteratorClosed_T<ReversePosition>;

}  // namespace swig
