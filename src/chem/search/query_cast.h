#pragma once
// Cast<From, To>: the iterator functor that presents an element of a query molecule,
// handed out by the molecule's ordinary iterators, as the query element it is. Only
// for elements known to be of the query kind.

#include <type_traits>

#include "system/predicate.h"

namespace QZChem {

template <class From, class To>
class Cast final : public QZSystem::QZUnaryFunction<From, To> {
  static_assert(std::is_pointer_v<From> && std::is_pointer_v<To>);

 public:
  To operator()(const From& element) const override { return static_cast<To>(element); }
  Cast* CreateCopy() const override { return new Cast; }
};

}  // namespace QZChem
