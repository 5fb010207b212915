#include "chem/cif/cif_values.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "system/error_handler.h"
#include "system/string_edit.h"
#include "system/string_split.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

namespace {

// The white space that ends an unquoted CIF value on its line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool HasBlank(std::string_view v) { return std::any_of(v.begin(), v.end(), IsBlank); }

// What may follow the closing quote of a quoted value.
bool EndsQuote(char c) { return IsBlank(c) || c == '\n' || c == '#'; }

// The value may stand between two q characters: one line, and no q inside that a reader
// would take as the closing one.
bool FitsQuotes(std::string_view v, char q) {
  if (v.find('\n') != std::string_view::npos) return false;
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    if (v[i] == q && EndsQuote(v[i + 1])) return false;
  return true;
}

// The value is one quoted CIF value: q at both ends and in between no q that ends it early.
bool IsQuotedValue(std::string_view v, char q) {
  return v.size() >= 2 && v.front() == q && v.back() == q && FitsQuotes(v.substr(1, v.size() - 2), q);
}

// Starts with a reserved word of CIF, in any letter case.
bool StartsWithReservedWord(std::string_view v) {
  static constexpr std::array<std::string_view, 5> kWords{"data_", "loop_", "save_", "global_", "stop_"};
  return std::any_of(kWords.begin(), kWords.end(), [&](std::string_view word) {
    return v.size() >= word.size() && std::equal(word.begin(), word.end(), v.begin(), [](char w, char c) {
             return w == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
           });
  });
}

// A one-line value without blanks that a CIF reader would not take as a plain value.
bool NeedsQuotes(std::string_view v) {
  switch (v.front()) {
    case '_': case '#': case '$': case '[': case ']': case ';': case '\'': case '"':
      return true;
    default:
      break;
  }
  return StartsWithReservedWord(v) || std::any_of(v.begin(), v.end(), [](char c) { return c < '!' || c > '~'; });
}

void Trim(std::string& v, char c, bool front, bool back) {
  if (back) {
    const std::size_t end = v.find_last_not_of(c);
    v.erase(end == std::string::npos ? 0 : end + 1);
  }
  if (front) v.erase(0, std::min(v.find_first_not_of(c), v.size()));
}

void MakeTextField(std::string& v) {
  v.insert(v.begin(), ';');
  v += "\n;";
}

}  // namespace

bool QZIsValidCIFCategoryName(const std::string& name) {
  if (!name.empty() && name.front() == '_' && name.back() == '.') return true;
  QZGlobalErrorHandler.Debug(
      "Category name is formatted incorrectly. Must start with underscore and end with a peroid.");
  return false;
}

bool QZIsValidCIFAttributeName(const std::string& name) {
  std::vector<std::string> pieces;
  QZSystem::QZSplitString(pieces, name, ".", true);
  return pieces.size() <= 1;
}

bool QZSplitCIFItemName(const std::string& itemName, std::vector<std::string>& pieces) {
  QZSystem::QZSplitString(pieces, itemName, ".", true);
  if (pieces.size() >= 2) return true;
  QZGlobalErrorHandler.Debug("Data item is in incorrect format: %s. Category name may be missing.", itemName.c_str());
  return false;
}

bool QZParseCIFItemTag(const std::string& tag, std::string& category, std::string& attribute) {
  std::vector<std::string> pieces;
  if (!QZSplitCIFItemName(tag, pieces)) return false;
  category = pieces[0] + ".";
  if (!QZIsValidCIFCategoryName(category)) category.clear();
  attribute = pieces[1];
  return true;
}

bool QZParseCIFLoopCategory(const std::string& tag, std::string& category) {
  std::string attribute;
  return QZParseCIFItemTag(tag, category, attribute);
}

void QZQuoteCIFValue(std::string& v, std::size_t width) {
  if (v.empty() || v == " ") {
    v = "?";
    return;
  }
  bool singleQuoted = IsQuotedValue(v, '\'');
  bool doubleQuoted = IsQuotedValue(v, '"');
  const char first = v.front();
  bool newline = v.find('\n') != std::string::npos;
  const bool blank = HasBlank(v);
  bool fieldEnd = v.size() >= 4 && v[v.size() - 2] == '\n';
  bool fieldEnds = v.front() == ';' && v.back() == ';';

  if (newline && (v.front() == '\n' || v.back() == '\n')) {
    Trim(v, '\n', true, true);
    if (v.empty()) {
      v = "?";
      return;
    }
    newline = v.find('\n') != std::string::npos;
  }

  // Where the value goes from here: kept as it is, or quoted. A width of 0 sets no limit.
  const bool tooLong = width != 0 && v.size() > width;
  bool quote = false;
  if (tooLong && (singleQuoted || doubleQuoted)) {
    MakeTextField(v);
    newline = fieldEnd = fieldEnds = true;
  } else if (tooLong && !blank) {
    if (!newline) {
      // Lines of width characters in a text field, unless a line would begin with ";"
      // and so end the field: then the value stays on one line.
      bool semicolonStartsLine = false;
      for (std::size_t at = width; at < v.size(); at += width) semicolonStartsLine |= v[at] == ';';
      if (!semicolonStartsLine) {
        // The value's own characters all stay, a ";" at either end too.
        for (std::size_t k = v.size() / width; k >= 1; --k) v.insert(k * width, 1, '\n');
        if (v.back() == '\n') v.pop_back();
        MakeTextField(v);
        return;
      }
    }
    quote = first == '_' || (!newline && NeedsQuotes(v));
  } else if (blank && !newline && !singleQuoted && !doubleQuoted) {
    quote = true;
  } else {
    quote = first == '_' || (!newline && !blank && !singleQuoted && !doubleQuoted && NeedsQuotes(v));
  }

  if (quote) {
    const bool hasSingle = v.find('\'') != std::string::npos;
    const bool hasDouble = v.find('"') != std::string::npos;
    char q = hasSingle ? '"' : '\'';
    if (!newline) {
      // One line: quotes that a reader would take as ending the value early are avoided,
      // and a value with a blank and both quote characters goes into a text field.
      if ((blank && hasSingle && hasDouble) || (!FitsQuotes(v, q) && !FitsQuotes(v, q = q == '"' ? '\'' : '"'))) {
        MakeTextField(v);
        return;
      }
    }
    v.insert(v.begin(), q);
    v += q;
    singleQuoted = q == '\'';
    doubleQuoted = q == '"';
  }

  if (blank && (singleQuoted || doubleQuoted) && std::all_of(v.begin() + 1, v.end() - 1, IsBlank)) v = ".";

  // A value of several lines becomes a text field, made anew unless it is one already.
  if (newline && !(fieldEnd && fieldEnds)) {
    Trim(v, ';', true, false);
    Trim(v, ';', false, true);
    Trim(v, '\n', false, true);
    MakeTextField(v);
  }
}

void QZUnquoteCIFValues(std::vector<std::string>& values) {
  for (std::string& v : values) {
    if (v.empty() || v == "?" || v == "." || v == ";") {
      v.clear();
      continue;
    }
    // The closing ";" goes with an opening one only, and quotes only in pairs that make
    // one quoted value: a plain value may end in either (atom names such as C5'), and a
    // text field may begin with a quote.
    if (v.front() == ';') {
      v.erase(0, 1);
      if (!v.empty() && v.back() == ';') v.pop_back();
    }
    // Line breaks go, CR LF ones whole.
    if (v.find('\n') != std::string::npos) {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\n' || (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n')) continue;
        v[kept++] = v[i];
      }
      v.resize(kept);
    }
    if (!v.empty() && (v.front() == '\'' || v.front() == '"') && IsQuotedValue(v, v.front())) {
      v.pop_back();
      v.erase(0, 1);
    }
    if (!v.empty()) v = QZSystem::QZTrimSpaces(v);
  }
}

}  // namespace QZChem
