#pragma once
// The cutter of CIF data blocks (codes 24 and 26), shared by the CIF tokenizer and the
// CIF reading entry so that both cut the same records.
//
// A block runs from a line that begins "data_" to the line before the next such line,
// or to the end of the input. A line beginning "data_comp_list" begins no block: a
// component-list block at the top of a file is skipped whole, one after another block
// is part of that block. Inside a text field (opened and closed by a line that begins
// ';') a "data_" line is text. Lines before the first block are skipped; when one of
// them is neither blank nor a comment, the Warning "Skipping text before the first CIF
// data block" is given, once per block cut.
//
// Cutting reads one line past the block. That line is given back to the byte stream
// when its window still holds it; otherwise (a pipe, a gzip layer, a line across the
// window's edge) it is held over in a QZCIFHeldLine and begins the next cut. The byte
// stream is never asked to seek back through its device.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace QZChem {

// The header line of the next block, read but not given back to the byte stream.
struct QZCIFHeldLine {
  std::string text;         // the line without its line end
  std::int64_t offset = 0;  // the stream offset of its first byte
  bool held = false;

  void Clear() {
    text.clear();
    held = false;
  }
};

// Whether the line begins a data block.
bool QZIsCIFBlockHeader(std::string_view line);

// Appends the lines of the next block, each ended by '\n', to block (header line
// first) and sets start to the offset of its header line. False, block untouched, when
// no block is left.
bool QZCutCIFBlock(QZPlatform::qzistream& in, QZCIFHeldLine& held, std::string& block, std::int64_t& start);

}  // namespace QZChem
