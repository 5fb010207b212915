// The tokenizers of the formats whose records span several lines or bytes: SD, PDB,
// XYZ, MacroModel, MOL2, CIF and CDX.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "chem/io/tokenizer.h"
#include "chem/io/cif_blocks.h"
#include "chem/io/internal/line_bytes.h"
#include "chem/io/macromodel_header.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"
#include "system/string_convert.h"
#include "system/string_edit.h"
#include "system/string_printf.h"

namespace QZChem {

using QZPlatform::qzistream;
using QZSystem::QZGlobalErrorHandler;

namespace {


// The end of the line that holds position at (the position of its line end, or the
// size of the text when none follows).
std::size_t LineEndFrom(const std::string& text, std::size_t at) {
  const std::size_t end = text.find_first_of("\r\n", at);
  return end == std::string::npos ? text.size() : end;
}

}  // namespace

// ---------------------------------------------------------------- SD

std::unique_ptr<std::string> QZSDFTokenizer::ReadRecord(qzistream& in) {
  Lines().clear();
  SetRecordStart(in.tell());
  while (AppendLine(in)) {
    const std::string_view line = LastLine();
    if (line.starts_with("$$$$")) break;
    if (line.starts_with("M  END")) {
      // A molfile that no data item or separator follows ends here.
      const int next = in.peek();
      if (next != '$' && next != '>') break;
    }
  }
  return TakeLines();
}

std::string QZSDFTokenizer::GetTitle(const std::string& record) const {
  const std::size_t end = record.find_first_of("\r\n");
  return end == std::string::npos ? std::string() : record.substr(0, end);
}

// ---------------------------------------------------------------- PDB

std::unique_ptr<std::string> QZPDBTokenizer::ReadRecord(qzistream& in) {
  Lines().clear();
  SetRecordStart(in.tell());
  while (AppendLine(in)) {
    const std::string_view line = LastLine();
    if ((flags_ & EndAtTER) != 0 && line.starts_with("TER") && (line.size() == 3 || line[3] == ' ')) break;
    if ((flags_ & EndAtEND) != 0 && line.starts_with("END")) break;
    if ((flags_ & EndAtENDM) != 0 && line.starts_with("ENDM")) break;
  }
  return TakeLines();
}

std::string QZPDBTokenizer::GetTitle(const std::string& record) const {
  const std::string text = QZSystem::QZExpandTabs(record);
  const std::string_view view(text);
  const auto at = [&](std::size_t pos, std::string_view what) {
    return pos <= view.size() && view.substr(pos).starts_with(what);
  };
  for (std::size_t h = text.find("COMPND"); h != std::string::npos; h = text.find("COMPND", h + 1)) {
    if (at(h + 10, "MOL_ID:")) continue;
    std::size_t start = h + 6;
    bool molecule = false;
    if (at(h + 6, "    ")) {
      start = h + 10;
    } else if (at(h + 10, " MOLECULE:")) {
      start = h + 20;
      molecule = true;
    }
    std::size_t begin = start;
    while (begin < text.size() && QZIsBlankOrTab(text[begin])) ++begin;
    if (begin >= text.size() || QZIsLineEnd(text[begin])) continue;
    const std::size_t lineEnd = text.find_first_of("\r\n", begin);
    if (lineEnd == std::string::npos) continue;
    // At most column 72 of the line (PDB's text columns), 73 on the record's first line.
    const std::size_t previousEnd = text.find_last_of("\r\n", h);
    const std::size_t lineStart = previousEnd == std::string::npos ? 0 : previousEnd + 1;
    const std::size_t limit = lineStart + (lineStart == 0 ? 73 : 72);
    const std::size_t end = std::min(lineEnd, limit);
    if (begin >= end) continue;
    std::string title = QZSystem::QZTrimSpaces(text.substr(begin, end - begin));
    if (molecule && !title.empty() && title.back() == ';') title.pop_back();
    if (!title.empty()) return title;
  }
  return {};
}

// ---------------------------------------------------------------- XYZ

std::unique_ptr<std::string> QZXYZTokenizer::ReadRecord(qzistream& in) {
  Lines().clear();
  SetRecordStart(in.tell());
  unsigned count = 0;
  // The count line as the reader takes it: a number and nothing but blanks after it.
  if (!AppendLine(in) || !QZSystem::QZStringToUInt(std::string(LastLine()), count, 10)) {
    Lines().clear();
    return nullptr;
  }
  for (std::uint64_t lines = 0; lines <= count; ++lines)  // the comment line and the atoms
    if (!AppendLine(in)) break;
  return TakeLines();
}

std::string QZXYZTokenizer::GetTitle(const std::string& record) const {
  std::size_t start = record.find_first_of("\r\n");
  if (start == std::string::npos) return {};
  start += record.compare(start, 2, "\r\n") == 0 ? 2 : 1;
  if (start >= record.size()) return {};
  return record.substr(start, LineEndFrom(record, start) - start);
}

// ---------------------------------------------------------------- MacroModel

namespace {

constexpr std::size_t kMinAtomLine = 4;

}  // namespace

std::unique_ptr<std::string> QZMMODTokenizer::ReadRecord(qzistream& in) {
  Lines().clear();
  SetRecordStart(in.tell());
  if (!AppendLine(in)) return nullptr;
  // The reader's count rule: no record without a count line it accepts; a count larger
  // than the lines that follow (a negative one included) leaves no record.
  const std::optional<unsigned> count = QZMacroModelAtomCount(LastLine());
  if (!count) {
    Lines().clear();
    return nullptr;
  }
  if (*count > 0) {
    for (unsigned i = 0; i < *count; ++i) {
      if (!AppendLine(in) || LastLine().size() < kMinAtomLine) {
        Lines().clear();
        return nullptr;
      }
    }
    return TakeLines();
  }
  while (AppendLine(in)) {
    if (LastLine().size() < kMinAtomLine) {
      Lines().pop_back();  // the short line ends the record without a line feed
      break;
    }
  }
  return TakeLines();
}

std::string QZMMODTokenizer::GetTitle(const std::string& record) const {
  // The title stands on the header line, from its ninth character on.
  const std::size_t headerEnd = record.find_first_of("\r\n");
  if (headerEnd == std::string::npos) return {};
  std::size_t begin = 8;
  while (begin < headerEnd && QZIsBlankOrTab(record[begin])) ++begin;
  if (begin >= headerEnd) return {};
  return QZSystem::QZTrimSpaces(record.substr(begin, headerEnd - begin));
}

// ---------------------------------------------------------------- MOL2

namespace {

constexpr std::string_view kMol2Header = "@<TRIPOS>MOLECULE";
constexpr std::string_view kMol2HeaderHead = "@<TRIPOS>MO";  // what is read of the next header
constexpr std::string_view kMol2HeaderTail = "LECULE";

void WarnNonAscii(int byte) {
  QZGlobalErrorHandler.Warning("Non ASCII character encountered in MOL2 tokenizer %s",
                               QZSystem::QZInChIRangeText("int", byte, "signed char", -128, 127).c_str());
}

}  // namespace

std::unique_ptr<std::string> QZMOL2Tokenizer::ReadRecord(qzistream& in) {
  std::string& record = Lines();
  record.clear();
  const std::int64_t start = in.tell();
  if (!AppendLine(in)) return nullptr;
  SetRecordStart(start);
  // The previous record read the head of this record's header line: put it back.
  if (headTaken_ && LastLine().starts_with(kMol2HeaderTail)) {
    record.insert(0, kMol2HeaderHead);
    SetRecordStart(start - static_cast<std::int64_t>(kMol2HeaderHead.size()));
  }
  headTaken_ = false;
  std::string head;
  for (;;) {
    int next = in.peek();
    if (next < 0) break;
    if (next > 127) {
      in.skip(1);
      WarnNonAscii(next);
      break;
    }
    if (next != '@') {
      AppendLine(in);
      continue;
    }
    // A line beginning with '@': its first bytes, up to the length of a header's head.
    head.clear();
    bool lineEnded = false;
    bool nonAscii = false;
    while (head.size() < kMol2HeaderHead.size() && (next = in.peek()) >= 0) {
      if (next > 127) {
        in.skip(1);
        WarnNonAscii(next);
        nonAscii = true;
        break;
      }
      if (QZIsLineEnd(static_cast<char>(next))) {
        lineEnded = true;
        break;
      }
      head += static_cast<char>(next);
      in.skip(1);
    }
    if (nonAscii) break;
    if (head == kMol2HeaderHead) {  // the next record's header
      headTaken_ = true;
      break;
    }
    if (!lineEnded && head.size() < kMol2HeaderHead.size()) break;  // cut off at the end
    record += head;
    in.appendline(record);  // the rest of the line and its end
    record += '\n';
  }
  return TakeLines();
}

std::string QZMOL2Tokenizer::GetTitle(const std::string& record) const {
  std::size_t header = record.find(kMol2Header);
  if (header == std::string::npos && record.starts_with(kMol2HeaderTail)) header = 0;
  std::size_t titleStart = 0;
  if (header != std::string::npos) {
    std::size_t at = LineEndFrom(record, header);
    // The first non-empty line after the header's line.
    while (at < record.size() && QZIsLineEnd(record[at])) ++at;
    if (at < record.size()) titleStart = at;
  }
  const std::size_t end = record.find_first_of("\r\n", titleStart);
  if (end == std::string::npos) return {};
  if (std::string_view(record).substr(titleStart).starts_with("*****")) return {};
  return record.substr(titleStart, end - titleStart);
}

// ---------------------------------------------------------------- CIF

std::unique_ptr<std::string> QZCIFTokenizer::ReadRecord(qzistream& in) {
  std::string& record = Lines();
  record.clear();
  std::int64_t start = 0;
  if (!QZCutCIFBlock(in, held_, record, start)) return nullptr;
  SetRecordStart(start);
  return TakeLines();
}

std::string QZCIFTokenizer::GetTitle(const std::string& record) const {
  const std::string text = QZSystem::QZExpandTabs(record);
  const std::size_t data = text.find("data_");
  if (data == std::string::npos) return {};
  const std::size_t begin = data + 5;
  const std::size_t end = text.find_first_of("\r\n", begin);
  if (end == std::string::npos) return {};
  return QZSystem::QZTrimSpaces(text.substr(begin, std::min<std::size_t>(end - begin, 73)));
}

// ---------------------------------------------------------------- CDX

namespace {
QZCDXRecordFunctions& CDXFunctions() {
  static QZCDXRecordFunctions functions;
  return functions;
}
}  // namespace

void QZSetCDXRecordFunctions(QZCDXRecordFunctions functions) { CDXFunctions() = functions; }

std::unique_ptr<std::string> QZCDXTokenizer::ReadRecord(qzistream& in) {
  const QZCDXRecordFunctions& cdx = CDXFunctions();
  if (cdx.read == nullptr || in.peek() < 0) return nullptr;
  SetRecordStart(in.tell());
  return cdx.read(in);
}

std::string QZCDXTokenizer::GetTitle(const std::string& record) const {
  const QZCDXRecordFunctions& cdx = CDXFunctions();
  std::string title;
  if (cdx.title == nullptr || record.empty()) return title;
  QZPlatform::qzisstream one;
  if (!one.open(record.data(), record.size(), false) || !cdx.title(one, title)) return {};
  return title;
}

}  // namespace QZChem
