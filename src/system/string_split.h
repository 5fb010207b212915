#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <vector>

namespace QZSystem {

// Splitters empty out first. Delimiter and quote arguments are sets of characters.

// Any one delimiter character ends a field. With skipEmpty, fields are the runs
// of non-delimiters; without it n delimiters give n + 1 fields.
bool QZSplitString(std::vector<std::string>& out, const std::string& text, const std::string& delimiters,
                   bool skipEmpty);
bool QZSplitString(std::list<std::string>& out, const std::string& text, const std::string& delimiters,
                   bool skipEmpty);
// As QZSplitString, but a field that starts with a quote character runs to its
// closing quote (a doubled quote does not close it) and on to the next delimiter;
// fields keep their quotes. False for an empty delimiter set.
bool QZSplitByString(std::vector<std::string>& out, const std::string& text, const std::string& delimiters,
                     const std::string& quotes, bool skipEmpty);
// Words separated by space, TAB, LF and CR. With keepEmpty, leading and trailing
// white space and runs of two or more give one empty field each. A non-zero
// maxTokens stops before the next word once that many fields are out; endOffset,
// when given, receives where the unread rest of the text starts.
bool QZSplitWhitespace(std::vector<std::string>& out, const std::string& text, bool keepEmpty,
                       std::size_t maxTokens, std::size_t* endOffset);
// One delimited line with quoted fields, as QZJoinQuoted writes it: quotes
// removed and doubled quotes made single.
bool QZSplitQuoted(std::vector<std::string>& out, const std::string& line, char delimiter, char quote);

// The strings separated by separator; with trailing, one more after the last.
std::string QZJoinStrings(const std::vector<std::string>& strings, const std::string& separator, bool trailing);
// The fields, each through QZQuoteField, separated by delimiter.
std::string QZJoinQuoted(const std::vector<std::string>& fields, char delimiter, char quote);

}  // namespace QZSystem
