#pragma once

#include <string>

namespace QZSystem {

// Byte-wise text edits; each returns a new string. Blanks are space and TAB.

// Without leading and trailing blanks (line ends stay).
std::string QZTrimSpaces(const std::string& text);
// Every TAB replaced by four spaces.
std::string QZExpandTabs(const std::string& text);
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

}  // namespace QZSystem
