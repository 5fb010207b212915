#pragma once
// The bytes that separate words and lines in the text of a record.

namespace QZChem {

inline bool QZIsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
inline bool QZIsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace QZChem
