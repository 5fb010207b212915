#include "chem/io/cif_blocks.h"

#include "system/error_handler.h"

namespace QZChem {

using QZPlatform::qzistream;

namespace {

constexpr std::string_view kBlockPrefix = "data_";
constexpr std::string_view kComponentList = "data_comp_list";

bool IsBlankOrComment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

// Reads the next line into line (emptied first); false at the end of the input.
bool NextLine(qzistream& in, QZCIFHeldLine& held, std::string& line, std::int64_t& offset) {
  if (held.held) {
    line.swap(held.text);
    offset = held.offset;
    held.Clear();
    return true;
  }
  line.clear();
  offset = in.tell();
  return in.getline(line);
}

}  // namespace

bool QZIsCIFBlockHeader(std::string_view line) {
  return line.starts_with(kBlockPrefix) && !line.starts_with(kComponentList);
}

bool QZCutCIFBlock(qzistream& in, QZCIFHeldLine& held, std::string& block, std::int64_t& start) {
  std::string line;
  std::int64_t offset = 0;
  bool warned = false;
  bool inTextField = false;
  bool inComponentList = false;  // skipping a component-list block at the top
  // Up to the header line of the block.
  for (;;) {
    if (!NextLine(in, held, line, offset)) return false;
    if (inTextField) {
      if (line.starts_with(';')) inTextField = false;
      continue;
    }
    if (QZIsCIFBlockHeader(line)) break;
    if (line.starts_with(kComponentList)) {
      inComponentList = true;
    } else if (inComponentList) {
      if (line.starts_with(';')) inTextField = true;
    } else if (!warned && !IsBlankOrComment(line)) {
      QZSystem::QZGlobalErrorHandler.Warning("Skipping text before the first CIF data block");
      warned = true;
    }
  }
  start = offset;
  block.append(line).push_back('\n');
  inTextField = false;
  // The held line, if any, was taken above: the lines of the block come from the stream,
  // read straight onto the block's end.
  for (;;) {
    const std::size_t lineStart = block.size();
    offset = in.tell();
    if (!in.appendline(block)) return true;
    const std::string_view added(block.data() + lineStart, block.size() - lineStart);
    if (added.starts_with(';')) {
      inTextField = !inTextField;
    } else if (!inTextField && QZIsCIFBlockHeader(added)) {
      // The next block begins here: give its line back, or hold it over.
      if (!in.seekInWindow(offset)) {
        held.text.assign(added);
        held.offset = offset;
        held.held = true;
      }
      block.resize(lineStart);
      return true;
    }
    block.push_back('\n');
  }
}

}  // namespace QZChem
