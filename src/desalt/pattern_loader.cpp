// The pattern-text grammar: one SMARTS token and an optional name a line.
#include <cstddef>
#include <fstream>
#include <istream>
#include <string>

#include "desalt/desalter.h"

namespace QZDESALT {

namespace {

// Trimmed from both ends of a line and of a name.
constexpr const char* kTrimmed = " \t\r\n";
// What ends the SMARTS token.
constexpr const char* kTokenEnd = " \t\n\v\f\r";

bool IsComment(const std::string& line) {
  return line[0] == '#' || (line.size() >= 2 && line[0] == '/' && line[1] == '/');
}

// A matcher from the token; null when the SMARTS does not give one. A NUL byte would cut
// the text short of what the file says, so a token holding one is refused.
std::unique_ptr<QZChem::QZSubSearch> Compile(const std::string& token) {
  if (token.find('\0') != std::string::npos) return nullptr;
  auto matcher = std::make_unique<QZChem::QZSubSearch>();
  if (!matcher->InitSmarts(token.c_str())) return nullptr;
  return matcher;
}

}  // namespace

std::string Desalter::TrimWhitespace(const std::string& text) {
  const std::size_t first = text.find_first_not_of(kTrimmed);
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(kTrimmed);
  return text.substr(first, last - first + 1);
}

PatternList Desalter::LoadPatterns(std::istream& in, const std::string& source) {
  PatternList patterns;
  std::string raw;
  unsigned long lineNumber = 0;
  while (std::getline(in, raw)) {
    ++lineNumber;
    const std::string line = TrimWhitespace(raw);
    if (line.empty() || IsComment(line)) continue;
    const std::size_t tokenEnd = line.find_first_of(kTokenEnd);
    const std::string token = line.substr(0, tokenEnd);
    std::string name = tokenEnd == std::string::npos ? std::string() : TrimWhitespace(line.substr(tokenEnd));
    std::unique_ptr<QZChem::QZSubSearch> matcher = Compile(token);
    if (matcher == nullptr)
      throw InvalidPatternError("invalid salt SMARTS in " + source + ":" + std::to_string(lineNumber) + ": " + line);
    patterns.emplace_back(std::move(matcher), std::move(name));
  }
  // getline stops at the end of the input, and also when the device fails: patterns
  // read up to a failure must not pass for the whole file.
  if (!in.eof()) throw PatternFileError("failed to read salt pattern file: " + source);
  return patterns;
}

PatternList Desalter::LoadPatternFile(const std::string& path) {
  // A path with a NUL byte would open the file named by its first part only.
  std::ifstream in;
  if (path.find('\0') == std::string::npos) in.open(path, std::ios::in);
  if (!in.is_open()) throw PatternFileError("failed to open salt pattern file: " + path);
  return LoadPatterns(in, path);
}

}  // namespace QZDESALT
