/*
 * Maps format codes to names and capabilities, and file names to format codes, using the format
 * table. A path is first cut to its extension by QZGetFileExtension, whose result QZGetFileFormat
 * can look up even with a trailing ".gz". Letter case is folded for ASCII only, so the locale has
 * no effect.
 */
#include "chem/io/format.h"

#include <cstring>
#include <string>

#include "chem/io/format_descriptor.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text of length n ends in ".gz" in any case.
bool EndsInGz(const char* text, std::size_t n) {
  return n >= 3 && text[n - 3] == '.' && AsciiLower(text[n - 2]) == 'g' && AsciiLower(text[n - 1]) == 'z';
}

bool IsDigits(const char* text) {
  // Empty text does not count as digits, so a bare "pdb" is left to the plain extension lookup.
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

}  // namespace

const char* QZGetFormatString(unsigned format) {
  if (const QZFormatRecord* record = QZFindFormatRecord(format)) return record->name;
  QZSystem::QZGlobalErrorHandler.Warning("Stream format tag out of range %d", static_cast<int>(format));
  return "";
}

bool QZIsReadableFormat(unsigned format) {
  const QZFormatRecord* record = QZFindFormatRecord(format);
  return record != nullptr && record->readable;
}

bool QZIsWritableFormat(unsigned format) {
  const QZFormatRecord* record = QZFindFormatRecord(format);
  return record != nullptr && record->writable;
}

const char* QZGetFileExtension(const char* path) {
  if (path == nullptr) return nullptr;
  std::size_t n = std::strlen(path);
  const std::size_t length = n;
  // For "a.sdf.gz" n drops from 8 to 5, the scan stops at dot 2 and the result is "sdf.gz". For
  // "a.gz" n drops to 1, no dot is found and the result is null.
  if (EndsInGz(path, n)) n -= 3;  // the dot of a final ".gz" is not the extension's
  std::size_t dot = n;
  while (dot > 0 && path[dot - 1] != '.') --dot;
  if (dot == 0) return nullptr;
  for (std::size_t i = dot; i < length; ++i)
    if (IsSeparator(path[i])) return nullptr;
  return path + dot;
}

unsigned QZGetFileFormat(const char* extension) {
  if (extension == nullptr) return QZFormat::UNDEFINED;
  std::string lower(extension, std::strcspn(extension, "."));
  for (char& c : lower) c = AsciiLower(c);
  // Numbered extensions go first: "pdb12" matches the prefix of length 3 and leaves "12" for the
  // digit check. In both passes the lowest matching code wins.
  for (unsigned format = 0; format < QZFormat::MAXFORMAT; ++format) {
    const QZFormatRecord* record = QZFindFormatRecord(format);
    if (record == nullptr || record->numberedExtension == nullptr) continue;
    const std::size_t n = std::strlen(record->numberedExtension);
    if (lower.size() > n && lower.compare(0, n, record->numberedExtension) == 0 && IsDigits(lower.c_str() + n))
      return format;
  }
  for (unsigned format = 0; format < QZFormat::MAXFORMAT; ++format)
    if (const QZFormatRecord* record = QZFindFormatRecord(format))
      for (const char* known : record->extensions)
        if (known != nullptr && lower == known) return format;
  return QZFormat::UNDEFINED;
}

bool QZIsGzipName(const char* path) { return path != nullptr && EndsInGz(path, std::strlen(path)); }

bool QZIsStdinName(const char* path) {
  if (path == nullptr || path[0] != '.') return false;
  const char* extension = QZGetFileExtension(path);
  // The extension must start right after the leading dot, so "..sdf" fails. The second test
  // rejects a lone ".", whose extension is empty; ".gz" fails because its extension is null.
  return extension == path + 1 && *extension != '\0';
}

}  // namespace QZChem
