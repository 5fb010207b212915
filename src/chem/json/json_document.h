#pragma once
// Reading JSON documents: parsing with a nesting bound, typed member lookup with fixed
// messages, the document version check, and the small text and number helpers that the
// JSON writers and readers share. Values are nodes of a RapidJSON document; only the
// forward declarations are seen here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/fwd.h>

namespace QZChem {

// Parsed documents nest at most this many objects and arrays (the root counts as one).
inline constexpr unsigned QZJSONMaxDepth = 128;
// The version that the JSON writers put into their documents.
inline constexpr const char* QZJSONVersion = "0.91";

// Parses NUL-terminated text into the document. Whitespace may stand around the root
// value and nothing else after it; NaN, Infinity and -Infinity are read as numbers. A
// parse error gives the warning "JSON: parse error offset %d: %s" (byte offset, the
// parser's English text), a document nested deeper than QZJSONMaxDepth the warning
// "JSON: document nested deeper than %u levels", a root that is not an object
// "JSON: Top level document must be an object"; each gives false and leaves the
// document unusable.
bool QZJSONParseDocument(rapidjson::Document& document, const char* text);

// The parse of QZJSONParseDocument without the check of the root, for text whose root
// may be anything; a parse error is reported with syntaxFormat (byte offset, the
// parser's English text) in place of "JSON: parse error offset %d: %s".
bool QZJSONParseText(rapidjson::Document& document, const char* text, const char* syntaxFormat);

// Parses text (which need not end in NUL) as exactly one JSON value of any kind,
// silently; true when it is one, with the number of objects and arrays it nests (0 for
// a scalar) in depth.
bool QZJSONIsSingleValue(std::string_view text, unsigned& depth);

// The English text of a parse-error code: "The document is empty." (1) to "Unspecific
// syntax error." (17), "Unknown error." for any other code.
const char* QZJSONParseErrorText(unsigned code);

// The result of a member lookup. found: the member exists (even with the wrong kind);
// error: it is required and missing, or has another kind. value is meaningful only when
// found and not error.
template <class T>
struct QZJSONAttribute {
  bool found = false;
  bool error = false;
  T value{};
};

// Typed member lookup in an object node: the first member with the key (same bytes)
// wins. A missing required member gives "JSON: missing required attribute, key: %s";
// a member of another kind "JSON: expects type of: %s, key: %s" (string, boolean,
// integer, unsigned), "JSON: expects type of: Double, key: %s", "JSON: must be an array
// type, key: %s" or "JSON: must be an object type, key: %s". Integers and unsigned
// values are numbers written without fraction or exponent that fit 32 bits; a double
// is any number.
QZJSONAttribute<std::string> QZJSONGetStringAttribute(const rapidjson::Value& object, const char* key, bool required,
                                                       const char* typeWord = "string");
QZJSONAttribute<bool> QZJSONGetBoolAttribute(const rapidjson::Value& object, const char* key, bool required);
QZJSONAttribute<std::int32_t> QZJSONGetIntAttribute(const rapidjson::Value& object, const char* key, bool required);
QZJSONAttribute<std::uint32_t> QZJSONGetUnsignedAttribute(const rapidjson::Value& object, const char* key,
                                                          bool required);
QZJSONAttribute<double> QZJSONGetDoubleAttribute(const rapidjson::Value& object, const char* key, bool required);
QZJSONAttribute<const rapidjson::Value*> QZJSONGetObjectAttribute(const rapidjson::Value& object, const char* key,
                                                                  bool required);
QZJSONAttribute<const rapidjson::Value*> QZJSONGetArrayAttribute(const rapidjson::Value& object, const char* key,
                                                                 bool required);

// True when the text before the first "." is exactly "0"; otherwise the warning
// "JSON: document version %s, not compatible with current reader version: %s".
bool QZJSONCheckVersion(const std::string& version);

// Replaces each "<" by "&lt;" and each ">" by "&gt;", in place; nothing else changes.
void QZJSONEscapeAngles(std::string& text);

// x rounded to 1/scale with halves going up: floor(x * scale + 0.5) / scale (the floor
// only where it fits a 64-bit integer).
double QZRoundDecimal(double x, int scale);

// The value as compact JSON text. The value must come from a parsed document (its
// nesting is bounded).
std::string QZJSONValueToString(const rapidjson::Value& value);

}  // namespace QZChem
