/*
 * Checks, stores and converts a parameter's values, and moves the typed lists to and from bytes.
 * Text calls are gated by CanConvert and typed calls by IsLegal; both come down to the virtual
 * FromText, which also reads range ends and legal lists. Typed additions end in Append, the one
 * place that writes a value and its text together. Lookups over the whole parameter take the
 * values first and fall back to the defaults when there are none.
 */
#include "system/parameter.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "system/error_handler.h"
#include "system/stl_iterator.h"
#include "system/string_convert.h"
#include "system/string_edit.h"
#include "system/string_match.h"
#include "system/string_split.h"

namespace QZSystem {
namespace {

// Returns a reference, so the fallback is a static string that outlives the call; a local one
// would dangle.
const std::string& TextAt(const std::vector<std::string>& texts, std::size_t index) {
  static const std::string empty;
  return index < texts.size() ? texts[index] : empty;
}

// The values from a range's low end up to its high end; a missing end is open.
template <class T>
struct ValueRange {
  std::optional<T> low;
  std::optional<T> high;

  // Both ends are inclusive and only operator< is used. With low = true and no high end, true is
  // inside and false is not.
  bool Contains(T value) const { return (!low || !(value < *low)) && (!high || !(*high < value)); }
};

bool IsInfinite(const std::string& end) { return end == "inf" || end == "-inf"; }

// A range from its two end texts, or nothing when both ends are infinite or an end
// does not convert.
template <class T>
std::optional<ValueRange<T>> ReadRange(const QZPODParameter<T>& parameter, const QZParameter::Range& range) {
  const auto& [first, second] = range;
  T value;
  // An infinite first end makes the second end the finite bound, and the sign picks its side:
  // ("inf", "true") gives low = true, while ("-inf", "false") gives high = false.
  if (IsInfinite(first)) {
    if (IsInfinite(second) || !parameter.FromText(value, second)) return std::nullopt;
    return first == "inf" ? ValueRange<T>{value, std::nullopt} : ValueRange<T>{std::nullopt, value};
  }
  T other;
  if (!parameter.FromText(value, first)) return std::nullopt;
  if (second == "inf") return ValueRange<T>{value, std::nullopt};
  if (second == "-inf") return ValueRange<T>{std::nullopt, value};
  if (!parameter.FromText(other, second)) return std::nullopt;
  // Sorting the ends lets them come in either order: ("true", "false") becomes false up to true,
  // which holds both bools.
  return ValueRange<T>{std::min(value, other), std::max(value, other)};
}

// An image count: four bytes, little-endian unless the kind byte has bit 0x40.
std::uint64_t ReadCount(const std::uint8_t* bytes, std::uint8_t kind) {
  const bool bigEndian = (kind & 0x40) != 0;
  std::uint64_t count = 0;
  // Step i supplies bits 8i to 8i + 7, so big-endian input is read from the last byte back: 00 00
  // 00 02 gives 2. Widening before the shift keeps a top byte of 0x80 or more out of an int's sign
  // bit.
  for (int i = 0; i < 4; ++i) count |= static_cast<std::uint64_t>(bytes[bigEndian ? 3 - i : i]) << (8 * i);
  return count;
}

// The upper three bits are masked off, so 0x41 is still kind 1, with the big-endian bit set.
constexpr bool IsImageKind(std::uint8_t kind) { return (kind & 0x1F) == 1; }

}  // namespace

QZParameter::QZParameter(const std::string& name) { SetName(name); }

bool QZParameter::SetName(const std::string& name) {
  std::vector<std::string> words;
  QZSplitString(words, name, " \t\n", true);
  if (words.size() != 1) return false;
  name_ = std::move(words[0]);
  return true;
}

QZIterBase<const std::string>* QZParameter::GetLegalValues() const {
  return new QZSTLIter<std::vector<std::string>>(&legalValues_);
}

std::string QZParameter::GetDefaultText(std::size_t index) const { return TextAt(defaultTexts_, index); }

// The check comes before the clear, so a refused text leaves the list as it was.
bool QZParameter::KeepText(const std::string& text, std::vector<std::string>& texts, bool replace) const {
  if (!CanConvert(text)) return false;
  if (replace) texts.clear();
  texts.push_back(text);
  return true;
}

bool QZParameter::SetValueText(const std::string& text) { return KeepText(text, valueTexts_, true); }
bool QZParameter::SetDefaultText(const std::string& text) { return KeepText(text, defaultTexts_, true); }
bool QZParameter::AddValueText(const std::string& text) { return KeepText(text, valueTexts_, false); }
bool QZParameter::AddDefaultText(const std::string& text) { return KeepText(text, defaultTexts_, false); }

bool QZParameter::ClearValues() {
  valueTexts_.clear();
  return true;
}

bool QZParameter::ClearDefaults() {
  defaultTexts_.clear();
  return true;
}

bool QZParameter::SetValuesFromText(const std::string&) { return false; }

bool QZParameter::AddLegalValue(const std::string& text) { return KeepText(text, legalValues_, false); }
bool QZParameter::AddIllegalValue(const std::string& text) { return KeepText(text, illegalValues_, false); }

bool QZParameter::AddLegalRange(const std::string& first, const std::string& second) {
  legalRanges_.emplace_back(first, second);
  return true;
}

bool QZParameter::AddIllegalRange(const std::string& first, const std::string& second) {
  if (!CanConvert(first) || !CanConvert(second)) return false;
  illegalRanges_.emplace_back(first, second);
  return true;
}

// Illegal patterns are tried first and win over legal ones: with legal "a*" and illegal "ab*",
// "ABC" is refused. QZPODParameter replaces this with a test on the converted value.
bool QZParameter::IsLegalText(const std::string& text) const {
  const std::string lower = QZStringToLower(text);
  const auto matches = [&lower](const std::string& pattern) { return QZStringMatch(lower, QZStringToLower(pattern)); };
  if (std::any_of(illegalValues_.begin(), illegalValues_.end(), matches)) return false;
  return legalValues_.empty() || std::any_of(legalValues_.begin(), legalValues_.end(), matches);
}

// The list is chosen once, by whether a typed value exists, and the loop runs to the typed count.
// Texts are read through TextAt because the text list can be shorter, for example after ReadImage,
// which fills only the typed lists.
bool QZParameter::HasValueText(const std::string& text) const {
  const bool fromValues = HasValue(0);
  const std::vector<std::string>& texts = fromValues ? valueTexts_ : defaultTexts_;
  for (std::size_t i = 0; fromValues ? HasValue(i) : HasDefault(i); ++i)
    if (text == TextAt(texts, i)) return true;
  return false;
}

// When the defaults fail to convert, the values have already been rebuilt and stay so.
bool QZParameter::ConvertTexts() { return ConvertValueTexts() && ConvertDefaultTexts(); }

template <class T>
bool QZTypedParameter<T>::ClearValues() {
  // The qualified call clears the texts; the typed list must go with them so that indexes keep
  // matching.
  QZParameter::ClearValues();
  values_.clear();
  return true;
}

template <class T>
bool QZTypedParameter<T>::ClearDefaults() {
  QZParameter::ClearDefaults();
  defaults_.clear();
  return true;
}

// The output is filled as the texts convert, so a failure has to clear it again: "yes", "maybe"
// first stores true, then ends empty.
template <class T>
bool QZTypedParameter<T>::Convert(const std::vector<std::string>& texts, std::deque<T>& out) const {
  out.clear();
  for (const std::string& text : texts) {
    T value;
    if (!FromText(value, text)) {
      out.clear();
      return false;
    }
    out.push_back(value);
  }
  return true;
}

template <class T>
bool QZTypedParameter<T>::ConvertValueTexts() {
  return Convert(GetValueTexts(), values_);
}

template <class T>
bool QZTypedParameter<T>::ConvertDefaultTexts() {
  return Convert(GetDefaultTexts(), defaults_);
}

// Leaves out untouched when it fails, which lets GetValueOrDefault go on to try the default.
template <class T>
bool QZTypedParameter<T>::GetValue(T& out, std::size_t index) const {
  if (index >= values_.size()) return false;
  out = values_[index];
  return true;
}

template <class T>
bool QZTypedParameter<T>::GetDefault(T& out, std::size_t index) const {
  if (index >= defaults_.size()) return false;
  out = defaults_[index];
  return true;
}

// The fallback is made per index, not per list: with one value and two defaults, index 0 gives the
// value and index 1 the second default.
template <class T>
bool QZTypedParameter<T>::GetValueOrDefault(T& out, std::size_t index) const {
  return GetValue(out, index) || GetDefault(out, index);
}

// Callers must have checked the value with IsLegal. The stored text is the one ToText makes, so a
// value given as "yes" through SetValuesFromText is kept as "true".
template <class T>
bool QZTypedParameter<T>::Append(T value, std::vector<std::string>& texts, std::deque<T>& typed) {
  std::string text;
  ToText(text, value);
  typed.push_back(value);
  texts.push_back(std::move(text));
  return true;
}

template <class T>
bool QZTypedParameter<T>::AddValue(T value) {
  return IsLegal(value) && Append(value, ValueTexts(), values_);
}

template <class T>
bool QZTypedParameter<T>::AddDefault(T value) {
  return IsLegal(value) && Append(value, DefaultTexts(), defaults_);
}

// The order of the && chain matters: a refused value stops before ClearValues, so the old values
// survive. ClearValues must return true for the append to happen.
template <class T>
bool QZTypedParameter<T>::SetValue(T value) {
  return IsLegal(value) && ClearValues() && Append(value, ValueTexts(), values_);
}

template <class T>
bool QZTypedParameter<T>::SetDefault(T value) {
  return IsLegal(value) && ClearDefaults() && Append(value, DefaultTexts(), defaults_);
}

template <class T>
QZIterBase<const T>* QZTypedParameter<T>::GetValues() const {
  return new QZSTLIter<std::deque<T>>(&values_);
}

template <class T>
QZIterBase<const T>* QZTypedParameter<T>::GetDefaults() const {
  return new QZSTLIter<std::deque<T>>(&defaults_);
}

template <class T>
QZIterBase<const T>* QZTypedParameter<T>::GetValuesOrDefaults() const {
  // A fresh iterator is valid only when the list has an entry. The unique_ptr deletes the values'
  // iterator when the defaults are used instead; otherwise release passes it to the caller.
  std::unique_ptr<QZIterBase<const T>> values(GetValues());
  return values->IsValid() ? values.release() : GetDefaults();
}

// Works in passes so that a refusal changes nothing: convert every piece, check every value, and
// only then store. "yes no,1" gives true, false, true; "yes,maybe" keeps the old values. A text
// without pieces is refused too.
template <class T>
bool QZPODParameter<T>::SetValuesFromText(const std::string& text) {
  std::vector<std::string> pieces;
  QZSplitString(pieces, text, " ,\t\n", true);
  if (pieces.empty()) return false;
  // A deque, because FromText needs a real bool& and the elements of a std::vector<bool> are
  // proxies.
  std::deque<T> values(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!FromText(values[i], pieces[i])) return false;
  for (T value : values)
    if (!IsLegal(value)) return false;
  // SetValue drops the old values, so it must come before the AddValue calls. Their results can be
  // ignored since each value has just passed IsLegal.
  this->SetValue(values.front());
  for (std::size_t i = 1; i < values.size(); ++i) this->AddValue(values[i]);
  return true;
}

template <class T>
bool QZPODParameter<T>::IsLegalText(const std::string& text) const {
  T value;
  return FromText(value, text) && IsLegal(value);
}

// Compares converted values, not spellings, so "yes" is found when the stored text is "true".
template <class T>
bool QZPODParameter<T>::HasValueText(const std::string& text) const {
  T value;
  if (!FromText(value, text)) return false;
  const std::unique_ptr<QZIterBase<const T>> iter(this->GetValuesOrDefaults());
  for (; iter->IsValid(); iter->Next())
    if (*iter->Target() == value) return true;
  return false;
}

// The 10 is two block headers of a kind byte and a four-byte count. Two values and one default
// take 13 bytes. WriteImage relies on the caller's buffer having this size.
template <class T>
std::size_t QZPODParameter<T>::GetImageSize() const {
  return this->TypedValues().size() + this->TypedDefaults().size() + 10;
}

template <class T>
std::size_t QZPODParameter<T>::WriteImage(std::uint8_t* buffer) const {
  std::uint8_t* out = buffer;
  for (const std::deque<T>* list : {&this->TypedValues(), &this->TypedDefaults()}) {
    const auto count = static_cast<std::uint32_t>(list->size());
    *out++ = 1;
    // Low byte first: a count of 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) *out++ = static_cast<std::uint8_t>(count >> (8 * i));
    for (T value : *list) *out++ = value ? 1 : 0;
  }
  return static_cast<std::size_t>(out - buffer);
}

// Measures both blocks before touching either list, so a truncated image changes nothing. Since
// each count must fit in the given length, the resizes are bounded by the input's size.
template <class T>
std::size_t QZPODParameter<T>::ReadImage(const std::uint8_t* buffer, std::size_t length) {
  if (length == 0) return 0;
  if (!IsImageKind(buffer[0])) return 1;
  if (length < 5) return 0;
  // Counts are summed in 64 bits, so no count can wrap the checks.
  const std::uint64_t n = ReadCount(buffer + 1, buffer[0]);
  // Five header bytes, n values and the second kind byte, which is read just below. With n = 2
  // that byte is buffer[7], so at least 8 bytes are needed.
  if (length < 6 + n) return 0;
  const std::uint8_t* const defaultsBlock = buffer + 5 + n;
  const bool hasDefaults = IsImageKind(defaultsBlock[0]);
  std::uint64_t m = 0;
  if (hasDefaults) {
    if (length < 10 + n) return 0;
    m = ReadCount(defaultsBlock + 1, defaultsBlock[0]);
    // Now both headers and both runs of bytes must fit: n = 2 and m = 1 need 13 bytes, the size
    // WriteImage produces.
    if (length < 10 + n + m) return 0;
  }
  const auto isSet = [](std::uint8_t byte) { return byte != 0; };
  std::deque<T>& values = this->TypedValues();
  values.resize(n);
  std::transform(buffer + 5, defaultsBlock, values.begin(), isSet);
  if (!hasDefaults) return 6 + n;
  std::deque<T>& defaults = this->TypedDefaults();
  defaults.resize(m);
  std::transform(defaultsBlock + 5, defaultsBlock + 5 + m, defaults.begin(), isSet);
  return 10 + n + m;
}

template <class T>
bool QZPODParameter<T>::CanConvert(const std::string& text) const {
  T value;
  return FromText(value, text);
}

// Illegal lists are consulted before legal ones, so a value in both is refused. The texts are
// converted anew on every call, and so an entry that cannot be read is reported each time it is
// reached.
template <class T>
bool QZPODParameter<T>::IsLegal(T value) const {
  const char* const name = this->GetName().c_str();
  // Whether one of the texts converts to the value; the others are reported and skipped.
  const auto listed = [&](const std::vector<std::string>& texts, const char* format) {
    for (const std::string& text : texts) {
      T listedValue;
      if (!FromText(listedValue, text))
        QZGlobalErrorHandler.Error(format, text.c_str(), name);
      else if (listedValue == value)
        return true;
    }
    return false;
  };
  // Whether one of the ranges holds the value; nothing when one cannot be read.
  const auto inRanges = [&](const std::vector<QZParameter::Range>& ranges, const char* format) -> std::optional<bool> {
    // The search stops at the first range holding the value, so an unreadable range matters only
    // when no earlier one matched.
    for (const QZParameter::Range& range : ranges) {
      const std::optional<ValueRange<T>> read = ReadRange(*this, range);
      if (!read) {
        QZGlobalErrorHandler.Error(format, name, range.first.c_str(), range.second.c_str());
        return std::nullopt;
      }
      if (read->Contains(value)) return true;
    }
    return false;
  };

  if (listed(this->IllegalValues(), "Cannot interpret illegal value %s, of parameter %s")) return false;
  // value_or(true) treats an unreadable illegal range as a hit, while value_or(false) in the last
  // line treats an unreadable legal range as a miss; both refuse the value.
  if (inRanges(this->IllegalRanges(), "Invalid illegal range for parameter %s is (%s to %s)").value_or(true))
    return false;
  // Without legal values or ranges there is nothing to match, so whatever was not illegal is
  // accepted.
  if (this->LegalValues().empty() && this->LegalRanges().empty()) return true;
  if (listed(this->LegalValues(), "Cannot interpret legal value %s, of parameter %s")) return true;
  return inRanges(this->LegalRanges(), "Invalid legal range for parameter %s is (%s to %s)").value_or(false);
}

template <class T>
bool QZPODParameter<T>::FromText(T& out, const std::string& text) const {
  return QZStringToBool(text, out);
}

template <class T>
bool QZPODParameter<T>::ToText(std::string& out, T value) const {
  out = QZBoolToString(value);
  return true;
}

// The member templates are defined only in this source file, and the header declares these
// instantiations extern, so other code links against the ones made here.
template class QZTypedParameter<bool>;
template class QZPODParameter<bool>;

// Both bases are complete when the body runs, so the virtual calls inside SetDefault reach the
// overrides. No value is set: lookups give this default until a caller sets one.
QZBoolParameter::QZBoolParameter(const std::string& name, bool defaultValue) : QZPODParameter<bool>(name) {
  SetDefault(defaultValue);
}

}  // namespace QZSystem
