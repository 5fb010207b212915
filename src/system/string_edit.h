#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace QZSystem {

// Byte-wise text edits; each returns a new string. Blanks are space and TAB.

// Without leading and trailing blanks (line ends stay).
std::string QZTrimSpaces(const std::string& text);
// Every TAB replaced by four spaces.
std::string QZExpandTabs(const std::string& text);
// Every TAB replaced by the blanks up to the next tab stop (stops every 8 columns from
// the start of the text), the result cut at `width` columns: the column layout of
// fixed-width records.
std::string QZExpandTabsToColumns(const std::string& text, std::size_t width = 80);
// A-Z folded to a-z; every other byte unchanged.
std::string QZStringToLower(const std::string& text);
// Without one pair of surrounding quotes: the first character one of quotes and
// the last the same character.
std::string QZStripQuotes(const std::string& text, const std::string& quotes);
// Inside a quoted field (longer than three characters), each doubled quote made single.
std::string QZCollapseQuotes(const std::string& field, const std::string& quotes);
// The field as written into a delimited line: quoted, with quotes doubled, when it
// holds the delimiter or starts with the quote; otherwise unchanged.
std::string QZQuoteField(const std::string& field, char delimiter, char quote);

// The length of the text cut to at most `limit` bytes without splitting a UTF-8
// character: a multi-byte sequence that the limit would cut is left out whole. Text up to
// the limit is kept whole, and bytes that are not UTF-8 are cut where the limit falls.
std::size_t QZUtf8CutLength(std::string_view text, std::size_t limit);

}  // namespace QZSystem
