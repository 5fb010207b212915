/*
 * Cuts delimited text into fields and joins fields back into text. Delimiter sets become lookup
 * tables, so testing a byte costs one array access however large the set is. The vector and list
 * forms of the plain splitter share one template, while the quoted-line splitter runs the
 * quote-aware one and then unquotes each field. Because out is cleared before the text is read,
 * the text must not be an element of out.
 */
#include "system/string_split.h"

#include <array>

#include "system/string_edit.h"

namespace QZSystem {
namespace {

// Membership of each byte value in a character set.
class CharSet {
 public:
  explicit CharSet(const std::string& chars) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise index before the
    // array.
    for (char c : chars) members_[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(char c) const { return members_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> members_{};
};

template <class Container>
bool SplitInto(Container& out, const std::string& text, const std::string& delimiters, bool skipEmpty) {
  out.clear();
  if (delimiters.empty()) {
    if (!text.empty() || !skipEmpty) out.push_back(text);
    return true;
  }
  const CharSet isDelimiter(delimiters);
  const std::size_t n = text.size();
  std::size_t start = 0;
  // i runs up to n inclusive so that the end of the text closes the last field as a delimiter
  // would. Without skipEmpty, "a,,b" gives "a", "", "b", and an empty text gives one empty field.
  for (std::size_t i = 0; i <= n; ++i) {
    if (i < n && !isDelimiter(text[i])) continue;
    if (!skipEmpty || i > start) out.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return true;
}

// The end of a field that starts with quote at start: past the closing quote
// (doubled quotes do not close), or the end of the text when none closes it.
std::size_t QuotedEnd(const std::string& text, std::size_t start) {
  const char quote = text[start];
  const std::size_t n = text.size();
  std::size_t i = start + 1;
  for (;;) {
    const std::size_t q = text.find(quote, i);
    if (q == std::string::npos) return n;
    // In "a""b",c the search stops at offset 2, sees the quote at 3 and resumes at 4; the quote at
    // 5 is single, so the result is 6.
    if (q + 1 < n && text[q + 1] == quote) {
      i = q + 2;
      continue;
    }
    return q + 1;
  }
}

}  // namespace

bool QZSplitString(std::vector<std::string>& out, const std::string& text, const std::string& delimiters,
                   bool skipEmpty) {
  return SplitInto(out, text, delimiters, skipEmpty);
}

bool QZSplitString(std::list<std::string>& out, const std::string& text, const std::string& delimiters,
                   bool skipEmpty) {
  return SplitInto(out, text, delimiters, skipEmpty);
}

bool QZSplitByString(std::vector<std::string>& out, const std::string& text, const std::string& delimiters,
                     const std::string& quotes, bool skipEmpty) {
  out.clear();
  // Tested before the delimiters, so an empty text succeeds with no fields even when the delimiter
  // set is empty.
  if (text.empty()) return true;
  if (delimiters.empty()) return false;
  const CharSet isDelimiter(delimiters);
  const CharSet isQuote(quotes);
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (; i < n && isDelimiter(text[i]); ++i)
    if (!skipEmpty) out.emplace_back();
  while (i < n) {
    const std::size_t start = i;
    // A quote that is the last byte of the text opens nothing and is an ordinary character. Text
    // between a closing quote and the next delimiter stays in the field: "a"b,c gives "a"b and c.
    if (isQuote(text[i]) && i + 1 < n) i = QuotedEnd(text, i);
    while (i < n && !isDelimiter(text[i])) ++i;
    out.push_back(text.substr(start, i - start));
    // The delimiter run after the field: its first delimiter closes the field,
    // each further one stands for an empty field, and at the end of the text
    // every one of them does.
    const std::size_t runStart = i;
    while (i < n && isDelimiter(text[i])) ++i;
    if (!skipEmpty && i > runStart) {
      // In "a,,b" the run of two gives one empty field; in "a,," it gives two, because an empty
      // field also follows the last delimiter.
      const std::size_t empties = (i == n) ? i - runStart : i - runStart - 1;
      for (std::size_t k = 0; k < empties; ++k) out.emplace_back();
    }
  }
  return true;
}

bool QZSplitWhitespace(std::vector<std::string>& out, const std::string& text, bool keepEmpty,
                       std::size_t maxTokens, std::size_t* endOffset) {
  out.clear();
  const CharSet isWhite(" \t\n\r");
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && isWhite(text[i])) ++i;
  if (keepEmpty && i > 0) out.emplace_back();
  while (i < n) {
    // Empty fields count towards the limit too. The test comes before a word is read, so i, and
    // with it endOffset, is left at the start of that word, or at n once everything is read.
    if (maxTokens != 0 && out.size() >= maxTokens) break;
    const std::size_t start = i;
    while (i < n && !isWhite(text[i])) ++i;
    out.push_back(text.substr(start, i - start));
    const std::size_t runStart = i;
    while (i < n && isWhite(text[i])) ++i;
    const std::size_t run = i - runStart;
    // This field is added without consulting maxTokens, so the output can exceed it by one: two
    // spaces between a and b with a limit of 1 give "a" and "".
    if (keepEmpty && (run >= 2 || (run > 0 && i == n))) out.emplace_back();
  }
  if (endOffset != nullptr) *endOffset = i;
  return true;
}

bool QZSplitQuoted(std::vector<std::string>& out, const std::string& line, char delimiter, char quote) {
  const std::string quotes(1, quote);
  const bool ok = QZSplitByString(out, line, std::string(1, delimiter), quotes, false);
  for (std::string& field : out) {
    // Collapsing must precede stripping because it needs the outer quotes: "a""b" becomes "a"b"
    // and then a"b.
    field = QZCollapseQuotes(field, quotes);
    // The size test keeps a field that is one lone quote from being treated as a pair.
    if (field.size() >= 2 && field.front() == quote && field.back() == quote)
      field = field.substr(1, field.size() - 2);
  }
  return ok;
}

std::string QZJoinStrings(const std::vector<std::string>& strings, const std::string& separator, bool trailing) {
  std::string out;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    if (i > 0) out += separator;
    out += strings[i];
  }
  // An empty list gives an empty string even when trailing is set.
  if (trailing && !strings.empty()) out += separator;
  return out;
}

std::string QZJoinQuoted(const std::vector<std::string>& fields, char delimiter, char quote) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(delimiter);
    out += QZQuoteField(fields[i], delimiter, quote);
  }
  return out;
}

}  // namespace QZSystem
