// Crystal blocks: gemmi's grammar with actions of our own that keep, as views into the
// text, the single items and the loop columns the reader reads of every block, and the
// checks that gemmi's document reading runs after a parse, with its messages: a tag
// without value, duplicate block names, duplicate tags and save frames in a block.

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <gemmi/cif.hpp>

#include "chem/cif/internal/crystal_document.h"
#include "system/error_handler.h"

namespace QZChem::Cif {

namespace {

namespace cif = gemmi::cif;
namespace rules = cif::rules;

bool IsCrystalLoopTag(std::string_view tag) {
  for (const char* kept : kCrystalLoopTags)
    if (SameCifTag(tag, kept)) return true;
  return false;
}

// What a block holds for the checks after the parse: its tags and save-frame names with
// the line of their item, in item order.
struct CheckedName {
  std::string_view text;
  int line;  // as gemmi counts lines of items
  bool frame;
};

struct CheckedBlock {
  std::string_view name;
  std::vector<CheckedName> names;
};

struct CrystalParse {
  explicit CrystalParse(std::vector<CrystalDocumentBlock>& out) : blocks(out) {}

  std::vector<CrystalDocumentBlock>& blocks;
  std::vector<CheckedBlock> checked;
  std::string_view frame;  // the save frame the parse is in, empty outside frames
  bool inFrame = false;
  // The last item tag and its line, for the message of a missing value.
  std::string_view lastTag;
  int lastTagLine = 0;
  // The first item without value: the message, set once.
  std::string missingValue;
  // The loop being read: its line, its tags' columns in the block (or -1) and the tag
  // of its next value.
  int loopLine = 0;
  std::vector<int> loopColumns;
  std::size_t loopTag = 0;

  void StartBlock(std::string_view name) {
    CrystalDocumentBlock& block = blocks.emplace_back();
    block.name = name;
    checked.push_back({name, {}});
    inFrame = false;
  }
};

std::string_view View(const char* begin, std::size_t size) { return {begin, size}; }

template <typename Rule>
struct CrystalAction : tao::pegtl::nothing<Rule> {};

template <>
struct CrystalAction<rules::datablockname> {
  template <typename Input>
  static void apply(const Input& in, CrystalParse& parse) {
    // An empty name reads as "#", as gemmi names it.
    parse.StartBlock(in.size() == 0 ? std::string_view("#") : View(in.begin(), in.size()));
  }
};
template <>
struct CrystalAction<rules::str_global> {
  template <typename Input>
  static void apply(const Input&, CrystalParse& parse) {
    parse.StartBlock(std::string_view());
  }
};
template <>
struct CrystalAction<rules::framename> {
  template <typename Input>
  static void apply(const Input& in, CrystalParse& parse) {
    parse.frame = View(in.begin(), in.size());
    parse.checked.back().names.push_back({parse.frame, static_cast<int>(in.iterator().line), true});
    parse.inFrame = true;
  }
};
template <>
struct CrystalAction<rules::endframe> {
  template <typename Input>
  static void apply(const Input&, CrystalParse& parse) {
    parse.inFrame = false;
  }
};
template <>
struct CrystalAction<rules::item_tag> {
  template <typename Input>
  static void apply(const Input& in, CrystalParse& parse) {
    parse.lastTag = View(in.begin(), in.size());
    parse.lastTagLine = static_cast<int>(in.iterator().line);
    if (parse.inFrame) return;
    parse.blocks.back().pairs.emplace_back(parse.lastTag, std::string_view());
    parse.checked.back().names.push_back({parse.lastTag, parse.lastTagLine, false});
  }
};
template <>
struct CrystalAction<rules::item_value> {
  template <typename Input>
  static void apply(const Input& in, CrystalParse& parse) {
    if (!parse.inFrame) parse.blocks.back().pairs.back().second = View(in.begin(), in.size());
  }
};
template <>
struct CrystalAction<rules::missing_value> {
  template <typename Input>
  static void apply(const Input&, CrystalParse& parse) {
    if (!parse.missingValue.empty()) return;
    const std::string_view block = parse.inFrame ? parse.frame : parse.checked.back().name;
    parse.missingValue = gemmi::cat("string:", parse.lastTagLine, " in data_", block, ": ", parse.lastTag,
                                    " has no value");
  }
};
template <>
struct CrystalAction<rules::str_loop> {
  template <typename Input>
  static void apply(const Input& in, CrystalParse& parse) {
    parse.loopLine = static_cast<int>(in.iterator().line);
    parse.loopColumns.clear();
    parse.loopTag = 0;
  }
};
template <>
struct CrystalAction<rules::loop_tag> {
  template <typename Input>
  static void apply(const Input& in, CrystalParse& parse) {
    const std::string_view tag = View(in.begin(), in.size());
    int column = -1;
    if (!parse.inFrame) {
      parse.checked.back().names.push_back({tag, parse.loopLine, false});
      if (IsCrystalLoopTag(tag)) {
        auto& columns = parse.blocks.back().columns;
        column = static_cast<int>(columns.size());
        columns.emplace_back(tag, std::vector<std::string_view>());
      }
    }
    parse.loopColumns.push_back(column);
  }
};
template <>
struct CrystalAction<rules::loop_value> {
  template <typename Input>
  static void apply(const Input& in, CrystalParse& parse) {
    const int column = parse.loopColumns[parse.loopTag];
    if (++parse.loopTag == parse.loopColumns.size()) parse.loopTag = 0;
    if (column >= 0) parse.blocks.back().columns[column].second.emplace_back(in.begin(), in.size());
  }
};
template <>
struct CrystalAction<rules::loop> {
  template <typename Input>
  static void apply(const Input& in, CrystalParse& parse) {
    if (parse.loopTag != 0)
      throw tao::pegtl::parse_error("Wrong number of values in the loop", in);
  }
};

// The hash of a tag with the letters A-Z read as a-z.
std::size_t TagHash(std::string_view tag) {
  std::size_t hash = 14695981039346656037ull;
  for (const char c : tag) hash = (hash ^ static_cast<unsigned char>(gemmi::lower(c))) * 1099511628211ull;
  return hash;
}

// Whether some name of the list (tags and frame names apart) is there twice: an open
// addressing table of the names, twice as large as the list.
bool HasDuplicateName(const std::vector<CheckedName>& names) {
  std::size_t size = 16;
  while (size < 2 * names.size()) size *= 2;
  std::vector<const CheckedName*> table(size, nullptr);
  for (const CheckedName& name : names) {
    std::size_t slot = (TagHash(name.text) + name.frame) & (size - 1);
    for (; table[slot] != nullptr; slot = (slot + 1) & (size - 1))
      if (table[slot]->frame == name.frame && SameCifTag(table[slot]->text, name.text)) return true;
    table[slot] = &name;
  }
  return false;
}

// The checks of gemmi's document reading, in its order and with its messages.
void CheckParsed(const CrystalParse& parse) {
  if (!parse.missingValue.empty()) gemmi::fail(parse.missingValue);
  std::unordered_set<std::string> names;
  for (const CheckedBlock& block : parse.checked)
    if (!names.insert(gemmi::to_lower(std::string(block.name))).second && !block.name.empty())
      gemmi::fail("string: duplicate block name: ", block.name);
  for (const CheckedBlock& block : parse.checked) {
    if (!HasDuplicateName(block.names)) continue;
    // Which one gemmi's scan in item order meets first.
    std::unordered_set<std::string> tags, frames;
    for (const CheckedName& name : block.names) {
      if (!(name.frame ? frames : tags).insert(gemmi::to_lower(std::string(name.text))).second)
        gemmi::fail(gemmi::cat("string:", name.line, " in data_", block.name, ": ",
                               name.frame ? "duplicate save_" : "duplicate tag ", name.text));
    }
  }
}

}  // namespace

bool SameCifTag(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (gemmi::lower(a[i]) != gemmi::lower(b[i])) return false;
  return true;
}

bool ParseCrystalDocument(const std::string& text, CrystalDocument& document) {
  document.blocks_.clear();
  document.text_ = std::make_unique<const std::string>(text);
  try {
    // Grammar errors arrive as tao::pegtl::parse_error, the checks after parsing as
    // std::runtime_error.
    const std::string& own = *document.text_;
    tao::pegtl::memory_input<> in(own.data(), own.size(), "string");
    CrystalParse parse(document.blocks_);
    tao::pegtl::parse<rules::file, CrystalAction, cif::Errors>(in, parse);
    CheckParsed(parse);
    return true;
  } catch (const std::exception& error) {
    document.blocks_.clear();
    QZSystem::QZGlobalErrorHandler.Warning(
        "Failed to parse CIF file, file is potentially incomplete or corrupted: %s", error.what());
    return false;
  }
}

}  // namespace QZChem::Cif
