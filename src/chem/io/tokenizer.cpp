/*
 * Cuts a stream into raw text records for the SMILES, InChI, CSV and JSON formats, finds the title
 * inside such a record, and makes a tokenizer from a format code. ReadRecord builds the record in
 * the buffer that Lines() exposes, notes its starting offset, and hands it out through
 * TakeLines(). GetTitle works on the record string alone, so it needs neither the stream nor the
 * tokenizer's state. The line formats differ mainly in which lines they accept, while JSON is cut
 * byte by byte by counting braces.
 */
#include "chem/io/tokenizer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "chem/io/format_descriptor.h"
#include "chem/io/internal/line_bytes.h"
#include "system/error_handler.h"
#include "system/string_split.h"

namespace QZChem {

using QZPlatform::qzistream;
using QZSystem::QZGlobalErrorHandler;

namespace {

bool IsJsonSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next byte of the input, consumed; -1 at the end.
int NextByte(qzistream& in) {
  char c;
  // The cast keeps byte 0xFF at 255; where char is signed it would otherwise become -1 and read as
  // the end of the input.
  return in.read(&c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
}

// Reads whole lines until one passes keep, and sets start to where it began; false at
// the end of the input.
template <class Keep>
bool ReadLineWhere(qzistream& in, std::string& line, std::int64_t& start, Keep keep) {
  // The offset is taken again before each line, so start ends up at the accepted line and not at
  // the rejected ones before it.
  for (start = in.tell(); in.getline(line); start = in.tell())
    if (keep(line)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- base

QZTokenizerBase::~QZTokenizerBase() = default;

// Does the full work of ReadRecord, so a skipped record moves GetRecordStart() too.
bool QZTokenizerBase::SkipRecord(qzistream& in) { return ReadRecord(in) != nullptr; }

std::unique_ptr<std::string> QZTokenizerBase::TakeLines() {
  if (lines_.empty()) return nullptr;
  // Copied, not moved, so that lines_ can keep its capacity for the next record.
  auto record = std::make_unique<std::string>(lines_);
  lines_.clear();
  return record;
}

// ---------------------------------------------------------------- SMILES, InChI

std::unique_ptr<std::string> QZSMILESTokenizer::ReadRecord(qzistream& in) {
  Lines().clear();
  const auto isRecord = [](const std::string& line) {
    return !line.empty() && line[0] != '#' && !QZIsBlankOrTab(line[0]);
  };
  std::int64_t start = 0;
  if (!ReadLineWhere(in, Lines(), start, isRecord)) return nullptr;
  SetRecordStart(start);
  Lines() += '\n';
  return TakeLines();
}

// For "CCO ethanol\n" the first loop stops at 3, the second at 4 and the last at 11, giving
// "ethanol". Without a blank or TAB the first loop runs to the end of the record and the title is
// empty.
std::string QZSMILESTokenizer::GetTitle(const std::string& record) const {
  std::size_t i = 0;
  while (i < record.size() && !QZIsBlankOrTab(record[i])) ++i;
  while (i < record.size() && (QZIsBlankOrTab(record[i]) || QZIsLineEnd(record[i]))) ++i;
  std::size_t end = i;
  while (end < record.size() && !QZIsLineEnd(record[end])) ++end;
  return record.substr(i, end - i);
}

std::unique_ptr<std::string> QZINCHITokenizer::ReadRecord(qzistream& in) {
  Lines().clear();
  const auto isRecord = [](const std::string& line) { return line.starts_with("InChI="); };
  std::int64_t start = 0;
  if (!ReadLineWhere(in, Lines(), start, isRecord)) return nullptr;
  SetRecordStart(start);
  Lines() += '\n';
  return TakeLines();
}

// ---------------------------------------------------------------- CSV

std::unique_ptr<std::string> QZCSVTokenizer::ReadRecord(qzistream& in) {
  Lines().clear();
  SetRecordStart(in.tell());
  if (!in.getline(Lines())) return nullptr;
  // Added before TakeLines(), so an empty input line still gives the record "\n" and not null,
  // which would look like the end of the input.
  Lines() += '\n';
  return TakeLines();
}

std::string QZCSVTokenizer::GetTitle(const std::string& record) const {
  std::string line = record;
  while (!line.empty() && QZIsLineEnd(line.back())) line.pop_back();
  std::vector<std::string> fields;
  // A line that cannot be split, or that has a single field, has no title.
  if (!QZSystem::QZSplitQuoted(fields, line, ',', '"') || fields.size() < 2) return {};
  return fields[1];
}

// ---------------------------------------------------------------- JSON

std::unique_ptr<std::string> QZJSONTokenizer::ReadRecord(qzistream& in) {
  int c = in.peek();
  while (c >= 0 && (IsJsonSpace(c) || c == '[' || c == ']' || c == ',')) {
    in.skip(1);
    c = in.peek();
  }
  if (c < 0) return nullptr;
  SetRecordStart(in.tell());
  // Consumed before it is checked, so after a bad byte the next call moves on instead of meeting
  // it again.
  in.skip(1);
  if (c != '{') {
    QZGlobalErrorHandler.Warning("invalid json document");
    return nullptr;
  }
  std::string& text = Lines();
  // The opening brace has already left the stream, so it is put in by hand and depth starts at 1.
  // For {"a":{}} depth then goes 2, 1, 0.
  text.assign(1, '{');
  // A backslash inside a string escapes the byte after it, so an escaped quote does not
  // end the string and an escaped backslash does not escape the quote after it.
  bool inString = false;
  bool escaped = false;
  unsigned long depth = 1;
  // Depth is tested before reading, so nothing after the closing brace is consumed. The end of the
  // input also stops the loop.
  while (depth > 0 && (c = NextByte(in)) >= 0) {
    text += static_cast<char>(c);
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    }
  }
  return TakeLines();
}

std::string QZJSONTokenizer::GetTitle(const std::string& record) const {
  // Walks the object's structure to its own keys (depth 1, outside strings).
  static constexpr std::string_view kKey = "\"title\"";
  const std::size_t n = record.size();
  std::size_t depth = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = record[i];
    // Brackets count here, unlike in ReadRecord, so that keys of objects inside an array lie
    // deeper than 1.
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
    } else if (c == '"') {
      std::size_t close = i + 1;
      while (close < n && record[close] != '"') close += record[close] == '\\' ? 2 : 1;
      // In {"title":"abc"} the key opens at 1 and closes at 7, and the value runs from 10 up to
      // 13.
      if (depth == 1 && std::string_view(record).substr(i, kKey.size()) == kKey && close == i + kKey.size() - 1) {
        std::size_t p = close + 1;
        if (p >= n) return "pos > size";
        while (p < n && IsJsonSpace(record[p])) ++p;
        if (p < n && record[p] == ':') {
          ++p;
          while (p < n && IsJsonSpace(record[p])) ++p;
          if (p < n && record[p] == '"') {
            std::size_t end = ++p;
            while (end < n && record[end] != '"') end += record[end] == '\\' ? 2 : 1;
            // Stepping over an escape can carry end past n, hence the min. Escapes in the title
            // are returned as written.
            return record.substr(p, std::min(end, n) - p);
          }
          return {};
        }
        // A value that happens to read "title" is not the key; go on.
      }
      // Resumes after the closing quote, so it is not taken for an opening one and braces inside
      // the string are not counted.
      i = close;
    }
  }
  return {};
}

// ---------------------------------------------------------------- factory

std::unique_ptr<QZTokenizerBase> QZCreateTokenizer(unsigned format, std::uint32_t flags) {
  const QZFormatDescriptor* descriptor = QZFindFormat(format);
  if (descriptor == nullptr || descriptor->tokenizer == nullptr) return nullptr;
  return descriptor->tokenizer(flags);
}

}  // namespace QZChem
