// libFuzzer target for the CIF header model. The bytes are read two ways:
// - as header text through the text constructor; the text it writes (ToText) must load
//   again and give the same categories with the same values;
// - as one value (each byte outside printable ASCII made printable): QZQuoteCIFValue of it,
//   written as an item, must read back as exactly one value, and unquoted give the value
//   again (without blanks around it) unless it was quoted already.
// No input may crash, hang or leak.
//
// Inputs over kMaxInput bytes (64 KB) are skipped. Recommended: -max_len=4096.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "chem/cif/cif_metadata.h"
#include "system/string_edit.h"

using namespace QZChem;

namespace {

constexpr std::size_t kMaxInput = 65536;

// The categories that a written text keeps: those with attributes and values.
bool SameCategories(const QZCIFMetadata& written, const QZCIFMetadata& read) {
  std::size_t kept = 0;
  for (const auto& [name, category] : written.GetCategories()) {
    if (category.attributes.empty() || category.values.empty()) continue;
    ++kept;
    const auto it = read.GetCategories().find(name);
    if (it == read.GetCategories().end() || it->second.attributes != category.attributes ||
        it->second.values.size() != category.NumRows() * category.attributes.size())
      return false;
    for (const std::string& attribute : category.attributes) {
      std::vector<std::string> values = category.GetValues(attribute, false);
      values.resize(category.NumRows());
      if (it->second.GetValues(attribute, false) != values) return false;
    }
  }
  return kept == read.GetCategories().size();
}

void CheckHeader(const std::string& text) {
  const QZCIFMetadata header(text);
  QZCIFMetadata again;
  std::string name;
  Check(again.Load(name, header.ToText(), {}));
  Check(SameCategories(header, again));
}

void CheckValue(std::string value) {
  for (char& c : value)
    if (c < ' ' || c > '~') c = static_cast<char>(' ' + static_cast<unsigned char>(c) % 95);
  std::string quoted = value;
  QZQuoteCIFValue(quoted, kCIFLineWidth);
  QZCIFMetadata header;
  std::string name;
  Check(header.Load(name, "data_v\n_v.v" + std::string(quoted[0] == ';' ? "\n" : " ") + quoted + "\n", {}));
  const auto it = header.GetCategories().find("_v.");
  Check(header.GetCategories().size() == 1 && it != header.GetCategories().end() &&
        it->second.attributes == std::vector<std::string>{"v"} && it->second.values.size() == 1);
  const bool quotedAlready = value.size() >= 2 && (value[0] == '\'' || value[0] == '"') && value.back() == value[0];
  if (quotedAlready) return;
  std::string expected = QZSystem::QZTrimSpaces(value);
  // A bare "?" or "." is CIF's null; in quotes (with blanks around) it is the character.
  if ((expected == "?" || expected == ".") && expected == value) expected.clear();
  Check(it->second.GetValues("v", false) == std::vector<std::string>{expected});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  QZFuzzQuietWarnings();
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckHeader(text);
  CheckValue(text);
  return 0;
}
