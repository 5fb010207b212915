#include "chem/cif/internal/cif_loop_stub.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace QZChem {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsPrintable(char c) { return c >= '!' && c <= '~'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

enum class Kind {
  Value,
  Tag,
  Data,   // a data block heading
  Loop,   // "loop_"
  Other,  // "save_", "global_", "stop_": the scan gives up
  End,
  Bad     // text the scan does not read as a CIF parser would: it gives up
};

struct Token {
  Kind kind;
  std::size_t begin;
  std::size_t end;
};

// The bytes feed[1, size] after the line feed feed[0], as lines of plain values: true, with
// the number of values, when no byte is a quote, "_", "$", "#", a byte outside printable
// ASCII other than blank, tab, carriage return and line feed, or a ";" after a line feed.
// Free of branches in the inner loop, so that the compiler takes many bytes at a time;
// the counts of each run of 255 bytes fit a byte.
bool CountPlainValues(const unsigned char* feed, std::size_t size, std::size_t& tokens) {
  std::uint8_t other = 0;
  std::size_t total = 0;
  for (std::size_t start = 0; start < size; start += 255) {
    const std::size_t stop = std::min(size, start + 255);
    std::uint8_t count = 0;
    for (std::size_t i = start; i < stop; ++i) {
      const std::uint8_t c = feed[i + 1];
      const std::uint8_t before = feed[i];
      const std::uint8_t space = (c == ' ') | (c == '\t') | (c == '\r') | (c == '\n');
      const std::uint8_t spaceBefore = (before == ' ') | (before == '\t') | (before == '\r') | (before == '\n');
      other |= ((space ^ 1) & ((static_cast<std::uint8_t>(c - 33) > 93) | (c == '\'') | (c == '"') | (c == '_') |
                                (c == '$') | (c == '#'))) |
               ((before == '\n') & (c == ';'));
      count += spaceBefore & (space ^ 1);
    }
    total += count;
  }
  tokens = total;
  return other == 0;
}

// The tokens of CIF text as a CIF parser splits it: white space and comments between
// tokens; a text field from a ";" at the start of a line to the next line that starts
// with ";"; a quoted value up to its quote followed by white space, "#" or the end; any
// other token up to white space.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  Token Next() {
    const std::size_t n = text_.size();
    while (pos_ < n) {
      const char c = text_[pos_];
      if (IsSpace(c)) {
        ++pos_;
      } else if (c == '#') {
        pos_ = text_.find('\n', pos_);
        if (pos_ == kNone) pos_ = n;
      } else {
        break;
      }
    }
    const std::size_t begin = pos_;
    if (begin == n) return {Kind::End, n, n};
    const char c = text_[begin];
    if (c == ';' && (begin == 0 || text_[begin - 1] == '\n')) {
      const std::size_t close = text_.find("\n;", begin + 1);
      if (close == kNone) return Bad(begin);
      return Ended(Kind::Value, begin, close + 2);
    }
    if (c == '\'' || c == '"') {
      for (std::size_t at = begin + 1; at < n && text_[at] != '\n'; ++at)
        if (text_[at] == c && (at + 1 == n || IsSpace(text_[at + 1]) || text_[at + 1] == '#'))
          return Ended(Kind::Value, begin, at + 1);
      return Bad(begin);
    }
    std::size_t end = begin;
    for (; end < n && !IsSpace(text_[end]); ++end)
      if (!IsPrintable(text_[end])) return Bad(begin);
    pos_ = end;
    const std::string_view token = text_.substr(begin, end - begin);
    if (c == '_') return {token.size() > 1 ? Kind::Tag : Kind::Bad, begin, end};
    if (c == '$') return Bad(begin);
    const char first = Lower(c);
    if (first != 'd' && first != 'l' && first != 's' && first != 'g') return {Kind::Value, begin, end};
    if (StartsWithNoCase(token, "data_")) return {Kind::Data, begin, end};
    if (StartsWithNoCase(token, "loop_")) return {token.size() == 5 ? Kind::Loop : Kind::Bad, begin, end};
    if (StartsWithNoCase(token, "save_") || StartsWithNoCase(token, "global_") || StartsWithNoCase(token, "stop_"))
      return {Kind::Other, begin, end};
    return {Kind::Value, begin, end};
  }

  std::string_view Text(const Token& token) const { return text_.substr(token.begin, token.end - token.begin); }

  // Where values are read: passes over the lines ahead that hold only plain values (no
  // text field, quote, tag, reserved word, "$" or comment: none of ' " _ $ # in the line,
  // no ";" first), adding their values to count and setting end after the last one.
  // Stops at the first other line, or when the current line still holds a token.
  void SkipPlainValueLines(std::size_t& count, std::size_t& end) {
    const std::size_t n = text_.size();
    std::size_t at = pos_;
    while (at < n && (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\r')) ++at;
    if (at >= n || text_[at] != '\n') return;
    pos_ = at;  // a line feed: whole lines follow
    while (pos_ + 1 < n) {
      // Many lines at a time while they are all plain, else line by line.
      // A block that held another line is taken line by line to its end.
      std::size_t stop = std::min(n, pos_ + 1 + kBlock);
      if (stop < n) stop = text_.rfind('\n', stop - 1);
      if (pos_ < mixedUntil_ || stop <= pos_ || !TakePlainValues(stop, count, end)) {
        if (pos_ >= mixedUntil_ && stop > pos_) mixedUntil_ = stop;
        stop = text_.find('\n', pos_ + 1);
        if (!TakePlainValues(stop == kNone ? n : stop, count, end)) return;
      }
    }
  }

 private:
  Token Bad(std::size_t begin) {
    pos_ = text_.size();
    return {Kind::Bad, begin, begin};
  }

  // A quoted value or a text field, which white space or a comment must follow.
  Token Ended(Kind kind, std::size_t begin, std::size_t end) {
    if (end < text_.size() && !IsSpace(text_[end]) && text_[end] != '#') return Bad(begin);
    pos_ = end;
    return {kind, begin, end};
  }

  // The lines from just after the line feed at pos_ up to stop (a line feed or the end),
  // when they hold only plain values: their values are added to count, end is set after
  // the last one and pos_ moves to stop.
  bool TakePlainValues(std::size_t stop, std::size_t& count, std::size_t& end) {
    const std::size_t begin = pos_ + 1;
    std::size_t tokens = 0;
    if (!CountPlainValues(reinterpret_cast<const unsigned char*>(text_.data()) + pos_, stop - begin, tokens))
      return false;
    if (tokens != 0) {
      count += tokens;
      end = stop;
      while (IsSpace(text_[end - 1])) --end;
    }
    pos_ = stop;
    return true;
  }

  static constexpr std::size_t kBlock = 4096;

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t mixedUntil_ = 0;  // the end of the last block that was not all plain lines
};

struct Cut {
  std::size_t begin;  // "loop_"
  std::size_t end;    // just after the last value
  std::vector<std::string_view> tags;
};

void AppendStub(const Cut& cut, std::string& out) {
  out += "loop_\n";
  for (const std::string_view tag : cut.tags) {
    out += tag;
    out += '\n';
  }
  for (std::size_t i = 0; i < cut.tags.size(); ++i) out += i == 0 ? "." : " .";
  // A line break, not the text's own next character: a comment may follow a quoted
  // value directly and would run into the ".".
  out += '\n';
}

}  // namespace

bool QZStubCIFLoops(const std::string& text, const std::vector<std::string>& categories, std::string& out) {
  Tokenizer tokens(text);
  Token token = tokens.Next();
  if (token.kind != Kind::Data) return false;
  std::vector<bool> seen(categories.size(), false);
  std::vector<Cut> cuts;
  for (token = tokens.Next(); token.kind != Kind::End && token.kind != Kind::Data;) {
    if (token.kind == Kind::Bad || token.kind == Kind::Other) return false;
    if (token.kind != Kind::Loop) {
      token = tokens.Next();
      continue;
    }
    Cut loop{token.begin, token.begin, {}};
    for (token = tokens.Next(); token.kind == Kind::Tag; token = tokens.Next()) loop.tags.push_back(tokens.Text(token));
    std::size_t values = 0;
    for (; token.kind == Kind::Value; token = tokens.Next()) {
      ++values;
      loop.end = token.end;
      tokens.SkipPlainValueLines(values, loop.end);
    }
    if (loop.tags.empty() || values == 0 || values % loop.tags.size() != 0) return false;
    for (std::size_t i = 0; i < categories.size(); ++i) {
      if (seen[i] || !StartsWithNoCase(loop.tags.front(), categories[i])) continue;
      seen[i] = true;
      if (loop.tags.front().compare(0, categories[i].size(), categories[i]) == 0) cuts.push_back(std::move(loop));
      break;
    }
  }
  if (cuts.empty()) return false;
  std::string stubbed;
  std::size_t kept = text.size();
  for (const Cut& cut : cuts) kept -= cut.end - cut.begin;
  stubbed.reserve(kept + 256 * cuts.size());
  std::size_t from = 0;
  for (const Cut& cut : cuts) {
    stubbed.append(text, from, cut.begin - from);
    AppendStub(cut, stubbed);
    from = cut.end;
  }
  stubbed.append(text, from, kNone);
  out = std::move(stubbed);
  return true;
}

}  // namespace QZChem
