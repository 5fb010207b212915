/*
 * Builds and rewrites SMARTS texts by plain string work, without parsing them. The three functions
 * share no state and return new strings, so a result depends on the characters passed in and
 * nothing else.
 */
#include "chem/screen/screen_smarts.h"

#include <string_view>

namespace QZChem {

std::string QZMakeRecursiveSmartsOr(const std::vector<std::string>& smarts) {
  if (smarts.empty()) return {};
  std::string out = "[";
  for (std::size_t i = 0; i < smarts.size(); ++i) {
    if (i != 0) out += ',';
    out += "$(";
    out += smarts[i];
    out += ')';
  }
  out += ']';
  return out;
}

std::string QZSimplifyScreenSmarts(const std::string& smarts) {
  // The order is part of the descriptions: a bracketed number goes before the bare one.
  static constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
      {"[#6]", "C"},   {"[#7]", "N"},   {"[#8]", "O"},  {"[#9]", "F"},  {"#9", "F"},
      {"[#15]", "P"},  {"[#16]", "S"},  {"[#17]", "Cl"}, {"#17", "Cl"}, {"[#35]", "Br"},
      {"#35", "Br"},   {"[#53]", "I"},  {"#53", "I"},
  };
  std::string text = smarts;
  for (const auto& [from, to] : kReplacements) {
    // The search resumes after the inserted text, so a replacement is not scanned again for the
    // same entry. "[#9,#17]" becomes "[F,#17]" and, at a later entry, "[F,Cl]".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
  return text;
}

std::string QZFillScreenTemplate(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string out(text);
  const std::size_t at = out.find(placeholder);
  if (at != std::string::npos) out.replace(at, placeholder.size(), value);
  return out;
}

}  // namespace QZChem
