#pragma once
// QZTriState: the answer of a query expression: false, true, or maybe (undecided from
// the atom or bond alone; the matcher settles it once the neighbours are mapped).
//
// Tests answer with a reference to one of three process-wide constants, so no answer is
// ever allocated. Compare answers by value (==, QZTriEqual), never by address.

#include <cstdint>

namespace QZChem {

class QZTriState {
 public:
  enum Value : std::int32_t { kFalse = 0, kTrue = 1, kMaybe = 2 };

  static const QZTriState False;
  static const QZTriState True;
  static const QZTriState Maybe;

  constexpr Value GetValue() const noexcept { return value_; }
  constexpr bool IsFalse() const noexcept { return value_ == kFalse; }
  constexpr bool IsTrue() const noexcept { return value_ == kTrue; }
  constexpr bool IsMaybe() const noexcept { return value_ == kMaybe; }
  friend constexpr bool operator==(const QZTriState& a, const QZTriState& b) noexcept {
    return a.value_ == b.value_;
  }

 private:
  constexpr explicit QZTriState(Value value) noexcept : value_(value) {}

  Value value_;
};

inline constexpr QZTriState QZTriState::False{QZTriState::kFalse};
inline constexpr QZTriState QZTriState::True{QZTriState::kTrue};
inline constexpr QZTriState QZTriState::Maybe{QZTriState::kMaybe};

// True for true, False for false.
constexpr const QZTriState& QZTriOf(bool value) noexcept { return value ? QZTriState::True : QZTriState::False; }

// True gives False, False gives True, Maybe stays Maybe.
constexpr const QZTriState& QZTriNot(const QZTriState& a) noexcept {
  return a.IsTrue() ? QZTriState::False : a.IsFalse() ? QZTriState::True : QZTriState::Maybe;
}

// False when either is False; True when both are True; otherwise Maybe.
constexpr const QZTriState& QZTriAnd(const QZTriState& a, const QZTriState& b) noexcept {
  if (a.IsFalse() || b.IsFalse()) return QZTriState::False;
  return a.IsTrue() && b.IsTrue() ? QZTriState::True : QZTriState::Maybe;
}

// True when either is True; False when both are False; otherwise Maybe.
constexpr const QZTriState& QZTriOr(const QZTriState& a, const QZTriState& b) noexcept {
  if (a.IsTrue() || b.IsTrue()) return QZTriState::True;
  return a.IsFalse() && b.IsFalse() ? QZTriState::False : QZTriState::Maybe;
}

constexpr bool QZTriEqual(const QZTriState& a, const QZTriState& b) noexcept { return a == b; }
constexpr bool QZTriNotEqual(const QZTriState& a, const QZTriState& b) noexcept { return !(a == b); }

}  // namespace QZChem
