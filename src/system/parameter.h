#pragma once
// Parameters: named, typed options. A parameter holds the values a caller set and the
// defaults it was made with, each both as texts and as typed values, a help text, and
// lists of legal and illegal values and ranges that decide which values it accepts.
//
// The typed operations (SetValue, AddDefault, ...) update the texts and the typed
// lists together; the text operations (SetValueText, ...) change only the texts, and
// ConvertTexts rebuilds the typed lists from them. Index queries count the typed lists.
//
// Range ends are texts: a value of the parameter's type, or "inf" (no upper end) or
// "-inf" (no lower end); the two ends may come in either order. Bools order false < true.
//
// Iterators handed out are new heap objects owned by the caller; they walk the
// parameter's own lists and must not outlive the parameter or a change of the list.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "system/iterator.h"
#include "system/type_id.h"

namespace QZSystem {
template <class T>
class QZTypedParameter;
class QZBoolParameter;
}  // namespace QZSystem

QZ_TYPE_NAME(QZSystem::QZTypedParameter<bool>, "class QZSystem::QZTypedParameter<bool>");
QZ_TYPE_NAME(QZSystem::QZBoolParameter, "class QZSystem::QZBoolParameter");

namespace QZSystem {

class QZParameter {
 public:
  using Range = std::pair<std::string, std::string>;

  // A refused name (see SetName) leaves the name empty.
  explicit QZParameter(const std::string& name);
  QZParameter& operator=(const QZParameter&) = delete;
  virtual ~QZParameter() = default;

  const std::string& GetName() const { return name_; }
  // Exactly one word (blanks, tabs and line feeds around it are dropped) becomes the
  // name; anything else is refused and the name stays.
  bool SetName(const std::string& name);
  const std::string& GetHelp() const { return help_; }
  bool SetHelp(const std::string& help) {
    help_ = help;
    return true;
  }
  const std::vector<std::string>& GetValueTexts() const { return valueTexts_; }
  const std::vector<std::string>& GetDefaultTexts() const { return defaultTexts_; }

  virtual QZIterBase<const std::string>* GetLegalValues() const;
  // The default text at index, or "" beyond the end.
  virtual std::string GetDefaultText(std::size_t index) const;
  // The text must convert (CanConvert); the value texts become exactly that text.
  virtual bool SetValueText(const std::string& text);
  virtual bool SetDefaultText(const std::string& text);
  // The text must convert; it is appended.
  virtual bool AddValueText(const std::string& text);
  virtual bool AddDefaultText(const std::string& text);
  virtual bool ClearValues();
  virtual bool ClearDefaults();
  // Sets the values from a list in one text; refused here.
  virtual bool SetValuesFromText(const std::string& text);
  virtual bool AddLegalValue(const std::string& text);
  virtual bool AddIllegalValue(const std::string& text);
  // Appended without any check.
  virtual bool AddLegalRange(const std::string& first, const std::string& second);
  // Both ends must convert.
  virtual bool AddIllegalRange(const std::string& first, const std::string& second);
  // The text, folded to lower case, against the lists' entries as patterns with at
  // most two "*"s: legal unless it matches an illegal value, and, when there are legal
  // values, only if it matches one of them. Ranges play no part.
  virtual bool IsLegalText(const std::string& text) const;
  // Whether the text equals one of the values, or of the defaults when no value is set.
  virtual bool HasValueText(const std::string& text) const;
  // ConvertValueTexts, then, when it succeeded, ConvertDefaultTexts.
  virtual bool ConvertTexts();
  virtual bool ConvertValueTexts() = 0;
  virtual bool ConvertDefaultTexts() = 0;
  virtual bool HasValueOrDefault(std::size_t index) const { return HasDefault(index) || HasValue(index); }
  virtual bool HasValue(std::size_t index) const = 0;
  virtual bool HasDefault(std::size_t index) const = 0;
  // The id of the typed parameter class over the value type.
  virtual std::uint64_t GetValueTypeId() const = 0;
  virtual std::string GetTypeName() const = 0;
  // The typed values and defaults as bytes: GetImageSize bytes written to buffer.
  virtual std::size_t WriteImage(std::uint8_t* buffer) const = 0;
  // Reads an image of `length` bytes; the number of bytes consumed, 0 when refused.
  virtual std::size_t ReadImage(const std::uint8_t* buffer, std::size_t length) = 0;
  virtual std::size_t GetImageSize() const = 0;
  // A copy of every field, owned by the caller.
  virtual QZParameter* CreateCopy() const = 0;
  virtual bool CanConvert(const std::string& text) const = 0;

 protected:
  QZParameter(const QZParameter&) = default;

  std::vector<std::string>& ValueTexts() { return valueTexts_; }
  std::vector<std::string>& DefaultTexts() { return defaultTexts_; }
  const std::vector<std::string>& LegalValues() const { return legalValues_; }
  const std::vector<std::string>& IllegalValues() const { return illegalValues_; }
  const std::vector<Range>& LegalRanges() const { return legalRanges_; }
  const std::vector<Range>& IllegalRanges() const { return illegalRanges_; }

 private:
  // Appends the text to the list, or makes it the list's only entry, when it converts.
  bool KeepText(const std::string& text, std::vector<std::string>& texts, bool replace) const;

  std::string name_;
  std::string help_;
  std::vector<std::string> valueTexts_;
  std::vector<std::string> defaultTexts_;
  std::vector<std::string> legalValues_;
  std::vector<std::string> illegalValues_;
  std::vector<Range> legalRanges_;
  std::vector<Range> illegalRanges_;
};

template <class T>
class QZTypedParameter : public QZParameter {
 public:
  using QZParameter::QZParameter;

  bool ClearValues() override;
  bool ClearDefaults() override;
  // Each text converted in order; on the first that does not convert the typed list is
  // left empty and the result is false.
  bool ConvertValueTexts() override;
  bool ConvertDefaultTexts() override;
  bool HasValue(std::size_t index) const override { return index < values_.size(); }
  bool HasDefault(std::size_t index) const override { return index < defaults_.size(); }
  std::uint64_t GetValueTypeId() const override { return QZTypeId<QZTypedParameter<T>>; }

  // The typed value (default) at index; false beyond the end.
  virtual bool GetValue(T& out, std::size_t index) const;
  virtual bool GetDefault(T& out, std::size_t index) const;
  virtual bool GetValueOrDefault(T& out, std::size_t index) const;
  // The value must be legal (IsLegal); it is appended, and its text with it.
  virtual bool AddValue(T value);
  virtual bool AddDefault(T value);
  // As Add after ClearValues (ClearDefaults).
  virtual bool SetValue(T value);
  virtual bool SetDefault(T value);
  virtual QZIterBase<const T>* GetValues() const;
  virtual QZIterBase<const T>* GetDefaults() const;
  // The values when there is one, else the defaults.
  virtual QZIterBase<const T>* GetValuesOrDefaults() const;
  virtual bool IsLegal(T value) const = 0;
  virtual bool FromText(T& out, const std::string& text) const = 0;
  virtual bool ToText(std::string& out, T value) const = 0;

 protected:
  QZTypedParameter(const QZTypedParameter&) = default;

  std::deque<T>& TypedValues() { return values_; }
  std::deque<T>& TypedDefaults() { return defaults_; }
  const std::deque<T>& TypedValues() const { return values_; }
  const std::deque<T>& TypedDefaults() const { return defaults_; }

 private:
  bool Convert(const std::vector<std::string>& texts, std::deque<T>& out) const;
  // Appends the value and its text, without a check; true.
  bool Append(T value, std::vector<std::string>& texts, std::deque<T>& typed);

  std::deque<T> values_;
  std::deque<T> defaults_;
};

// A parameter over a plain value type; bool is the one value type in the toolkit.
//
// Byte image: the kind byte 1, the number n of values (unsigned 32-bit little-endian),
// one byte per value (1 true, 0 false), then the same for the m defaults: n + m + 10
// bytes. Reading takes the kind from the low five bits of a kind byte and a count in
// big-endian order when the kind byte has bit 0x40; a value byte other than 0 is true.
// A first kind other than 1 reads nothing and consumes 1 byte; a second kind other than
// 1 keeps the defaults and consumes 6 + n. The text lists are not touched.
template <class T>
class QZPODParameter : public QZTypedParameter<T> {
  static_assert(std::is_same_v<T, bool>, "the byte image and the text forms are those of bool");

 public:
  using QZTypedParameter<T>::QZTypedParameter;

  // The text split at blanks, commas, tabs and line feeds; every piece must convert to
  // a legal value, else nothing changes. The first piece is set, the others added.
  bool SetValuesFromText(const std::string& text) override;
  // The text must convert to a legal value.
  bool IsLegalText(const std::string& text) const override;
  // Whether the text converts to one of GetValuesOrDefaults.
  bool HasValueText(const std::string& text) const override;
  std::size_t WriteImage(std::uint8_t* buffer) const override;
  // Refuses (0, nothing changed) an image shorter than its counts say.
  std::size_t ReadImage(const std::uint8_t* buffer, std::size_t length) override;
  std::size_t GetImageSize() const override;
  bool CanConvert(const std::string& text) const override;
  // Not an illegal value nor inside an illegal range, and, when there are legal values
  // or ranges, equal to one or inside one. An illegal or legal value that does not
  // convert is reported and skipped; an unreadable range is reported and refuses the
  // value. These reports are errors (fatal by default).
  bool IsLegal(T value) const override;
  // "1"/"0" and, in any case, true/false, yes/no, on/off, t/f, y/n.
  bool FromText(T& out, const std::string& text) const override;
  // "true" or "false".
  bool ToText(std::string& out, T value) const override;
  virtual std::uint64_t GetClassTypeId() const = 0;

 protected:
  QZPODParameter(const QZPODParameter&) = default;
};

// The bool parameter: its legal and illegal lists stay empty, so every bool is legal.
class QZBoolParameter final : public QZPODParameter<bool> {
 public:
  QZBoolParameter(const std::string& name, bool defaultValue);
  QZBoolParameter(const QZBoolParameter&) = default;

  bool AddLegalValue(const std::string&) override { return false; }
  bool AddIllegalValue(const std::string&) override { return false; }
  bool AddLegalRange(const std::string&, const std::string&) override { return false; }
  bool AddIllegalRange(const std::string&, const std::string&) override { return false; }
  std::string GetTypeName() const override { return "bool"; }
  QZBoolParameter* CreateCopy() const override { return new QZBoolParameter(*this); }
  std::uint64_t GetClassTypeId() const override { return QZTypeId<QZBoolParameter>; }
};

extern template class QZTypedParameter<bool>;
extern template class QZPODParameter<bool>;

}  // namespace QZSystem
