#include "chem/json/json_document.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/reader.h>

#include "chem/json/internal/json_text.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;

// Numbers reach the handler as text and are converted here (ToNumber below): the
// parser's own conversion misses many doubles by a unit in the last place, and its exact
// conversion misreads a zero with a large exponent (0e300 as 1.45e281).
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag | rapidjson::kParseNumbersAsStringsFlag;
// Documents are parsed by the parser's recursive descent, which is a good deal quicker
// than its state machine: the depth bound (DepthBound) refuses an object or array as the
// parser enters it, so the descent goes no deeper than QZJSONMaxDepth levels. Both parses
// give the same events and the same errors at the same offsets.
constexpr unsigned kDocumentParseFlags = (kParseFlags & ~rapidjson::kParseIterativeFlag) | rapidjson::kParseInsituFlag;

// The double of a number's text, correctly rounded; a magnitude beyond the double range
// becomes infinite, one below it zero.
double TextToDouble(const char* text, const char* end) {
  double value = 0;
  const std::from_chars_result result = std::from_chars(text, end, value);
  if (result.ec == std::errc() && result.ptr == end) return value;
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string copy(text, end);
  return strtod_l(copy.c_str(), nullptr, cLocale);
}

// Hands a number, given as the text the parser accepted, to the handler as the parser
// would: an integer as int, unsigned, 64-bit int or 64-bit unsigned (the first that
// holds it), anything else, NaN and the infinities included, as a double.
template <class Handler>
bool ToNumber(Handler& handler, const char* text, std::size_t length) {
  const char* end = text + length;
  const std::string_view view(text, length);
  // Most numbers are integers of a few digits: read here, with the same result.
  const bool negative = text[0] == '-';
  if (length - negative <= 9 && length > static_cast<std::size_t>(negative)) {
    std::uint32_t value = 0;
    std::size_t i = negative;
    for (; i < length; ++i) {
      const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    if (i == length) return negative ? handler.Int(-static_cast<int>(value)) : handler.Uint(value);
  }
  // An integer is a sign and digits only.
  const bool integer = std::all_of(view.begin(), view.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
  if (integer) {
    if (view.front() == '-') {
      std::int64_t value = 0;
      const std::from_chars_result result = std::from_chars(text, end, value);
      if (result.ec == std::errc() && result.ptr == end)
        return value >= std::numeric_limits<int>::min() ? handler.Int(static_cast<int>(value)) : handler.Int64(value);
    } else {
      std::uint64_t value = 0;
      const std::from_chars_result result = std::from_chars(text, end, value);
      if (result.ec == std::errc() && result.ptr == end)
        return value <= std::numeric_limits<unsigned>::max() ? handler.Uint(static_cast<unsigned>(value))
                                                               : handler.Uint64(value);
    }
  }
  const bool minus = view.front() == '-';
  if (view.find('N') != std::string_view::npos) return handler.Double(std::numeric_limits<double>::quiet_NaN());
  if (view.find('I') != std::string_view::npos)
    return handler.Double(minus ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
  return handler.Double(TextToDouble(text, end));
}

// Passes the parser's events on to another handler and stops the parse (as a handler
// error) when objects and arrays nest deeper than QZJSONMaxDepth. The parser asks the
// handler before it descends into an object or array, so the bound also bounds the
// recursive parse.
template <class Inner>
class DepthBound {
 public:
  explicit DepthBound(Inner& inner) : inner_(inner) {}

  bool TooDeep() const noexcept { return tooDeep_; }
  unsigned MaxDepth() const noexcept { return maxDepth_; }

  bool Null() { return inner_.Null(); }
  bool Bool(bool b) { return inner_.Bool(b); }
  bool Int(int i) { return inner_.Int(i); }
  bool Uint(unsigned u) { return inner_.Uint(u); }
  bool Int64(std::int64_t i) { return inner_.Int64(i); }
  bool Uint64(std::uint64_t u) { return inner_.Uint64(u); }
  bool Double(double d) { return inner_.Double(d); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return ToNumber(inner_, text, length); }
  bool String(const char* text, rapidjson::SizeType length, bool copy) { return inner_.String(text, length, copy); }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return inner_.Key(text, length, copy); }
  bool StartObject() { return Open() && inner_.StartObject(); }
  bool EndObject(rapidjson::SizeType count) {
    --depth_;
    return inner_.EndObject(count);
  }
  bool StartArray() { return Open() && inner_.StartArray(); }
  bool EndArray(rapidjson::SizeType count) {
    --depth_;
    return inner_.EndArray(count);
  }

 private:
  bool Open() {
    if (++depth_ > QZJSONMaxDepth) {
      tooDeep_ = true;
      return false;
    }
    if (depth_ > maxDepth_) maxDepth_ = depth_;
    return true;
  }

  Inner& inner_;
  unsigned depth_ = 0;
  unsigned maxDepth_ = 0;
  bool tooDeep_ = false;
};

// Runs the bounded parse as the document's generator, so the document builds its
// values from the events as its own parse would. The text is parsed in place, in a copy
// that the document's allocator keeps: its strings stay where they are instead of being
// copied twice.
struct BoundedParse {
  char* text;
  rapidjson::ParseResult result;
  bool tooDeep = false;

  bool operator()(rapidjson::Document& document) {
    DepthBound<rapidjson::Document> handler(document);
    rapidjson::InsituStringStream stream(text);
    rapidjson::Reader reader;
    result = reader.Parse<kDocumentParseFlags>(stream, handler);
    tooDeep = handler.TooDeep();
    return !result.IsError();
  }
};

template <class T>
QZJSONAttribute<T> Missing(const char* key, bool required) {
  QZJSONAttribute<T> attribute;
  if (required) {
    QZGlobalErrorHandler.Warning("JSON: missing required attribute, key: %s", key);
    attribute.error = true;
  }
  return attribute;
}

template <class T>
QZJSONAttribute<T> WrongKind(const char* format, const char* word, const char* key) {
  if (word != nullptr)
    QZGlobalErrorHandler.Warning(format, word, key);
  else
    QZGlobalErrorHandler.Warning(format, key);
  return QZJSONAttribute<T>{true, true, T{}};
}

// True when the member name has exactly the bytes of the C string key. The key is not
// measured first: most names differ from it in the first byte.
bool IsKey(const rapidjson::Value& name, const char* key) {
  const char* text = name.GetString();
  const rapidjson::SizeType length = name.GetStringLength();
  for (rapidjson::SizeType i = 0; i < length; ++i)
    if (key[i] == '\0' || key[i] != text[i]) return false;
  return key[length] == '\0';
}

const rapidjson::Value* FindMember(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
    if (IsKey(it->name, key)) return &it->value;
  return nullptr;
}

// The common shape of the getters: accepts(value) tells the kind, take(value) the value.
template <class T, class Accepts, class Take>
QZJSONAttribute<T> Lookup(const rapidjson::Value& object, const char* key, bool required, const char* format,
                          const char* word, Accepts accepts, Take take) {
  const rapidjson::Value* value = FindMember(object, key);
  if (value == nullptr) return Missing<T>(key, required);
  if (!accepts(*value)) return WrongKind<T>(format, word, key);
  return QZJSONAttribute<T>{true, false, take(*value)};
}

}  // namespace

const char* QZJSONParseErrorText(unsigned code) {
  if (code == 0 || code > rapidjson::kParseErrorUnspecificSyntaxError) return "Unknown error.";
  return rapidjson::GetParseError_En(static_cast<rapidjson::ParseErrorCode>(code));
}

bool QZJSONParseText(rapidjson::Document& document, const char* text, const char* syntaxFormat) {
  if (text == nullptr) text = "";
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(document.GetAllocator().Malloc(size));
  std::memcpy(copy, text, size);
  BoundedParse parse{copy, {}, false};
  document.Populate(parse);
  if (parse.tooDeep) {
    QZGlobalErrorHandler.Warning("JSON: document nested deeper than %u levels", QZJSONMaxDepth);
    document.SetNull();
    return false;
  }
  if (parse.result.IsError()) {
    QZGlobalErrorHandler.Warning(syntaxFormat, static_cast<int>(parse.result.Offset()),
                                 QZJSONParseErrorText(parse.result.Code()));
    document.SetNull();
    return false;
  }
  return true;
}

bool QZJSONParseDocument(rapidjson::Document& document, const char* text) {
  if (!QZJSONParseText(document, text, "JSON: parse error offset %d: %s")) return false;
  if (!document.IsObject()) {
    QZGlobalErrorHandler.Warning("JSON: Top level document must be an object");
    return false;
  }
  return true;
}

bool QZJSONIsSingleValue(std::string_view text, unsigned& depth) {
  rapidjson::BaseReaderHandler<> sink;
  DepthBound<rapidjson::BaseReaderHandler<>> handler(sink);
  rapidjson::MemoryStream bytes(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
  rapidjson::Reader reader;
  if (reader.Parse<kParseFlags>(stream, handler).IsError()) return false;
  // The parser takes a NUL byte for the end of the text: the whole text must be used.
  if (stream.Tell() != text.size()) return false;
  depth = handler.MaxDepth();
  return true;
}

QZJSONAttribute<std::string> QZJSONGetStringAttribute(const rapidjson::Value& object, const char* key, bool required,
                                                       const char* typeWord) {
  return Lookup<std::string>(
      object, key, required, "JSON: expects type of: %s, key: %s", typeWord,
      [](const rapidjson::Value& v) { return v.IsString(); },
      [](const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); });
}

QZJSONAttribute<bool> QZJSONGetBoolAttribute(const rapidjson::Value& object, const char* key, bool required) {
  return Lookup<bool>(
      object, key, required, "JSON: expects type of: %s, key: %s", "boolean",
      [](const rapidjson::Value& v) { return v.IsBool(); }, [](const rapidjson::Value& v) { return v.GetBool(); });
}

QZJSONAttribute<std::int32_t> QZJSONGetIntAttribute(const rapidjson::Value& object, const char* key, bool required) {
  return Lookup<std::int32_t>(
      object, key, required, "JSON: expects type of: %s, key: %s", "integer",
      [](const rapidjson::Value& v) { return v.IsInt(); }, [](const rapidjson::Value& v) { return v.GetInt(); });
}

QZJSONAttribute<std::uint32_t> QZJSONGetUnsignedAttribute(const rapidjson::Value& object, const char* key,
                                                          bool required) {
  return Lookup<std::uint32_t>(
      object, key, required, "JSON: expects type of: %s, key: %s", "unsigned",
      [](const rapidjson::Value& v) { return v.IsUint(); }, [](const rapidjson::Value& v) { return v.GetUint(); });
}

QZJSONAttribute<double> QZJSONGetDoubleAttribute(const rapidjson::Value& object, const char* key, bool required) {
  return Lookup<double>(
      object, key, required, "JSON: expects type of: Double, key: %s", nullptr,
      [](const rapidjson::Value& v) { return v.IsNumber(); }, [](const rapidjson::Value& v) { return v.GetDouble(); });
}

QZJSONAttribute<const rapidjson::Value*> QZJSONGetObjectAttribute(const rapidjson::Value& object, const char* key,
                                                                  bool required) {
  return Lookup<const rapidjson::Value*>(
      object, key, required, "JSON: must be an object type, key: %s", nullptr,
      [](const rapidjson::Value& v) { return v.IsObject(); }, [](const rapidjson::Value& v) { return &v; });
}

QZJSONAttribute<const rapidjson::Value*> QZJSONGetArrayAttribute(const rapidjson::Value& object, const char* key,
                                                                 bool required) {
  return Lookup<const rapidjson::Value*>(
      object, key, required, "JSON: must be an array type, key: %s", nullptr,
      [](const rapidjson::Value& v) { return v.IsArray(); }, [](const rapidjson::Value& v) { return &v; });
}

bool QZJSONCheckVersion(const std::string& version) {
  const std::string_view major = std::string_view(version).substr(0, version.find('.'));
  if (major == "0") return true;
  QZGlobalErrorHandler.Warning("JSON: document version %s, not compatible with current reader version: %s",
                               version.c_str(), QZJSONVersion);
  return false;
}

void QZJSONEscapeAngles(std::string& text) {
  if (text.find_first_of("<>") == std::string::npos) return;
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '<')
      escaped += "&lt;";
    else if (c == '>')
      escaped += "&gt;";
    else
      escaped += c;
  }
  text.swap(escaped);
}

double QZRoundDecimal(double x, int scale) {
  double b = x * scale + 0.5;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (b >= -kLimit && b < kLimit) b = std::floor(b);
  return b / scale;
}

std::string QZJSONValueToString(const rapidjson::Value& value) {
  QZJSONTextBuffer buffer;
  QZJSONTextWriter writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace QZChem
