#include "system/string_edit.h"

namespace QZSystem {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsOneOf(char c, const std::string& set) { return set.find(c) != std::string::npos; }

bool QuotedBy(const std::string& text, const std::string& quotes, std::size_t minLength) {
  return text.size() >= minLength && IsOneOf(text.front(), quotes) && text.back() == text.front();
}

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

}  // namespace QZSystem
