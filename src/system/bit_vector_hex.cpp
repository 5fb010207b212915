// The text form of QZBitVector: hexadecimal digits of four bits each and an end letter
// that tells the digit order and how many bits of the last digit are padding.

#include <cstring>
#include <string>

#include "system/bit_vector.h"
#include "system/string_convert.h"

namespace QZSystem {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  const int value = QZDigitValue(c);
  return value < 16 ? value : -1;
}

struct EndLetter {
  bool frontFirst;  // the first digit holds bits 0 to 3
  unsigned padding;
};

// G to J: first digit first; K to N: last digit first. Padding 1, 2, 3, 0 in each run.
bool ReadEndLetter(char c, EndLetter& out) {
  if (c < 'G' || c > 'N') return false;
  const unsigned k = static_cast<unsigned>(c - 'G');
  out.frontFirst = k < 4;
  out.padding = (k % 4 + 1) % 4;
  return true;
}

}  // namespace

void QZBitVector::ToHex(std::string& out) const {
  out.clear();
  const std::uint64_t size = GetSize();
  out.reserve(static_cast<std::size_t>(size / 4 + 2));
  for (std::uint64_t at = 0; at < size; at += 4) {
    unsigned digit = 0;
    for (unsigned k = 0; k < 4 && at + k < size; ++k)
      if (IsBitOn(at + k)) digit |= 1u << k;
    out.push_back(kDigits[digit]);
  }
  static constexpr char kLetterForLeftover[] = {'J', 'I', 'H', 'G'};
  out.push_back(kLetterForLeftover[size % 4]);
}

bool QZBitVector::FromHex(const std::string& text) { return FromHex(text.c_str()); }

bool QZBitVector::FromHex(const char* text) {
  if (text == nullptr || *text == '\0') return true;
  std::size_t length = std::strlen(text);
  EndLetter letter{false, 0};
  if (ReadEndLetter(text[length - 1], letter)) --length;

  // Sized for every character first; characters that are not digits take no place and
  // the final resize drops their room.
  if (!Resize(std::uint64_t{4} * length)) {
    ClearBits();
    return false;
  }
  ClearBits();
  std::uint64_t taken = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const int value = HexValue(letter.frontFirst ? text[i] : text[length - 1 - i]);
    if (value < 0) continue;
    for (unsigned k = 0; k < 4; ++k)
      if ((value >> k & 1) != 0) SetBitOn(taken + k);
    taken += 4;
  }
  if (letter.padding > taken) {
    ClearBits();
    return false;
  }
  return Resize(taken - letter.padding);
}

}  // namespace QZSystem
