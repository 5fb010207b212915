/*
 * Builds yes/no tests that can be nested into trees. A combining predicate clones its operands
 * when it is built and owns the clones, so the originals may go out of scope afterwards. A call
 * runs from the root through the operands' operator() down to the leaves, and CreateCopy follows
 * the same path, with each node cloning what it holds. The constant predicates are leaves that
 * ignore their argument.
 */
#pragma once
// Predicates and element functions: small polymorphic function objects that select or
// map the elements of a collection. Holders that keep one beyond a call keep their own
// copy made with CreateCopy; the caller owns what CreateCopy returns.

#include <memory>

namespace QZSystem {

template <class A, class R>
class QZUnaryFunction {
 public:
  using argument_type = A;
  using result_type = R;

  // Virtual because owners destroy copies through a base pointer, as the unique_ptr members of
  // QZAnd, QZOr and QZNot do.
  virtual ~QZUnaryFunction() = default;
  virtual R operator()(const A& arg) const = 0;
  // An override may narrow the return type to its own class, as the predicates below do, since
  // pointers to derived classes are covariant.
  virtual QZUnaryFunction* CreateCopy() const = 0;

 protected:
  // Protected, so that code holding only a base reference cannot slice an object by copying it;
  // CreateCopy is the way to duplicate one.
  QZUnaryFunction() = default;
  QZUnaryFunction(const QZUnaryFunction&) = default;
  QZUnaryFunction& operator=(const QZUnaryFunction&) = default;
};

template <class T>
using QZUnaryPredicate = QZUnaryFunction<T, bool>;

template <class A, class B, class R>
class QZBinaryFunction {
 public:
  virtual ~QZBinaryFunction() = default;
  virtual R operator()(const A& first, const B& second) const = 0;
  virtual QZBinaryFunction* CreateCopy() const = 0;

 protected:
  QZBinaryFunction() = default;
  QZBinaryFunction(const QZBinaryFunction&) = default;
  QZBinaryFunction& operator=(const QZBinaryFunction&) = default;
};

template <class A, class B>
using QZBinaryPredicate = QZBinaryFunction<A, B, bool>;

namespace PredicateDetail {
// Clones through the virtual CreateCopy, which keeps the dynamic type; a null pointer yields a
// null holder.
template <class T>
std::unique_ptr<QZUnaryPredicate<T>> CopyOf(const QZUnaryPredicate<T>* pred) {
  return std::unique_ptr<QZUnaryPredicate<T>>(pred != nullptr ? pred->CreateCopy() : nullptr);
}
}  // namespace PredicateDetail

// left(x) and then, only when it accepts, right(x).
template <class T>
class QZAnd final : public QZUnaryPredicate<T> {
 public:
  // If cloning right throws, left_ is already constructed and frees its clone.
  QZAnd(const QZUnaryPredicate<T>& left, const QZUnaryPredicate<T>& right)
      : left_(left.CreateCopy()), right_(right.CreateCopy()) {}
  // The unique_ptr members rule out a default copy, so both operands are cloned and the two trees
  // share nothing.
  QZAnd(const QZAnd& other)
      : left_(PredicateDetail::CopyOf<T>(other.left_.get())),
        right_(PredicateDetail::CopyOf<T>(other.right_.get())) {}
  QZAnd& operator=(const QZAnd&) = delete;

  // Since right never sees a value that left rejects, left may guard a precondition of right;
  // swapping the operands would lose that.
  bool operator()(const T& x) const override { return (*left_)(x) && (*right_)(x); }
  QZAnd* CreateCopy() const override { return new QZAnd(*this); }

 private:
  std::unique_ptr<QZUnaryPredicate<T>> left_;
  std::unique_ptr<QZUnaryPredicate<T>> right_;
};

// left(x) or, only when it rejects, right(x).
template <class T>
class QZOr final : public QZUnaryPredicate<T> {
 public:
  QZOr(const QZUnaryPredicate<T>& left, const QZUnaryPredicate<T>& right)
      : left_(left.CreateCopy()), right_(right.CreateCopy()) {}
  QZOr(const QZOr& other)
      : left_(PredicateDetail::CopyOf<T>(other.left_.get())),
        right_(PredicateDetail::CopyOf<T>(other.right_.get())) {}
  QZOr& operator=(const QZOr&) = delete;

  bool operator()(const T& x) const override { return (*left_)(x) || (*right_)(x); }
  QZOr* CreateCopy() const override { return new QZOr(*this); }

 private:
  std::unique_ptr<QZUnaryPredicate<T>> left_;
  std::unique_ptr<QZUnaryPredicate<T>> right_;
};

template <class T>
class QZNot final : public QZUnaryPredicate<T> {
 public:
  explicit QZNot(const QZUnaryPredicate<T>& inner) : inner_(inner.CreateCopy()) {}
  QZNot(const QZNot& other) : inner_(PredicateDetail::CopyOf<T>(other.inner_.get())) {}
  QZNot& operator=(const QZNot&) = delete;

  bool operator()(const T& x) const override { return !(*inner_)(x); }
  QZNot* CreateCopy() const override { return new QZNot(*this); }

 private:
  std::unique_ptr<QZUnaryPredicate<T>> inner_;
};

template <class T>
class QZIsTrue final : public QZUnaryPredicate<T> {
 public:
  bool operator()(const T&) const override { return true; }
  QZIsTrue* CreateCopy() const override { return new QZIsTrue; }
};

// Accepts everything, like QZIsTrue, whose copy it makes.
template <class T>
class QZUnaryTrue final : public QZUnaryPredicate<T> {
 public:
  bool operator()(const T&) const override { return true; }
  // The copy's dynamic type differs from this object's, so code must not expect to find a
  // QZUnaryTrue behind a copied pointer.
  QZIsTrue<T>* CreateCopy() const override { return new QZIsTrue<T>; }
};

template <class T>
class QZIsFalse final : public QZUnaryPredicate<T> {
 public:
  bool operator()(const T&) const override { return false; }
  QZIsFalse* CreateCopy() const override { return new QZIsFalse; }
};

}  // namespace QZSystem
