/*
 * Builds edited copies of byte strings and finds where UTF-8 text can be cut. Quoted fields go
 * through a shared test that compares the first and last characters. Doubled quotes are collapsed
 * while the outer pair is still present, since that pair is how the field is recognised, so
 * stripping comes afterwards. The quoting function is the writing side of the same convention.
 */
#include "system/string_edit.h"

#include <algorithm>

namespace QZSystem {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsOneOf(char c, const std::string& set) { return set.find(c) != std::string::npos; }

// minLength must be at least 1, because the size test is what keeps front() and back() off an
// empty string. With 2, a lone quote does not count as its own closing quote.
bool QuotedBy(const std::string& text, const std::string& quotes, std::size_t minLength) {
  return text.size() >= minLength && IsOneOf(text.front(), quotes) && text.back() == text.front();
}

// The bytes of a UTF-8 sequence with this lead byte (a continuation or invalid byte: 1).
std::size_t Utf8SequenceLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string QZTrimSpaces(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string QZExpandTabs(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t')
      out.append(4, ' ');
    else
      out.push_back(c);
  }
  return out;
}

std::string QZExpandTabsToColumns(const std::string& text, std::size_t width) {
  constexpr std::size_t kTabStop = 8;
  std::string out;
  out.reserve(std::min(text.size(), width));
  for (char c : text) {
    if (out.size() >= width) break;
    // At column 3 a TAB adds 8 - 3 = 5 blanks, at column 8 a full 8. The second bound keeps the
    // last TAB inside width: at column 8 with width 10 it adds 2.
    if (c == '\t')
      out.append(std::min(kTabStop - out.size() % kTabStop, width - out.size()), ' ');
    else
      out.push_back(c);
  }
  return out;
}

std::string QZStringToLower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string QZStripQuotes(const std::string& text, const std::string& quotes) {
  if (!QuotedBy(text, quotes, 2)) return text;
  return text.substr(1, text.size() - 2);
}

std::string QZCollapseQuotes(const std::string& field, const std::string& quotes) {
  if (!QuotedBy(field, quotes, 4)) return field;
  std::string out;
  out.reserve(field.size());
  out.push_back(field.front());
  // True just after a quote was copied, so a run of inner quotes is consumed in pairs: four become
  // two, and three also become two.
  bool afterKeptQuote = false;
  for (std::size_t i = 1; i + 1 < field.size(); ++i) {
    const char c = field[i];
    const bool isQuote = IsOneOf(c, quotes);
    if (isQuote && afterKeptQuote) {
      afterKeptQuote = false;  // the second of a pair
      continue;
    }
    out.push_back(c);
    afterKeptQuote = isQuote;
  }
  out.push_back(field.back());
  return out;
}

std::string QZQuoteField(const std::string& field, char delimiter, char quote) {
  // The empty test must come first because front() needs a character. A quote further inside does
  // not force quoting, since the splitter gives quotes a meaning only at the start of a field.
  if (field.empty() || (field.find(delimiter) == std::string::npos && field.front() != quote)) return field;
  std::string out;
  out.reserve(field.size() + 2);
  out.push_back(quote);
  for (char c : field) {
    out.push_back(c);
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

std::size_t QZUtf8CutLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // The cut splits a character only when the first byte left out continues one; its lead
  // byte lies at most three bytes before the cut.
  if (!IsUtf8Continuation(static_cast<unsigned char>(text[limit]))) return limit;
  // For the bytes 61 E2 82 AC and limit 3, the lead E2 is found at back = 2; its length 3 exceeds
  // 2, so the cut moves to 1.
  for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
    const auto c = static_cast<unsigned char>(text[limit - back]);
    if (IsUtf8Continuation(c)) continue;
    return Utf8SequenceLength(c) > back ? limit - back : limit;
  }
  // Three continuation bytes without a lead are not UTF-8, so the limit stands.
  return limit;
}

}  // namespace QZSystem
