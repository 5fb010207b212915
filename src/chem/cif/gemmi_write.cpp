// Writing CIF text with gemmi. gemmi is slow to compile, so the library includes it in two
// sources only: gemmi_read.cpp, which parses, and this one, which writes and holds gemmi's
// out-of-line writing code (GEMMI_WRITE_IMPLEMENTATION, defined here and nowhere else).

#define GEMMI_WRITE_IMPLEMENTATION

#include <sstream>
#include <string>

#include <gemmi/to_cif.hpp>

#include "chem/cif/cif_metadata.h"

namespace QZChem {

namespace cif = gemmi::cif;

std::string QZCIFMetadata::ToText() const {
  cif::Block block(blockName_);
  for (const auto& [name, category] : categories_) {
    if (category.attributes.empty() || category.values.empty()) continue;
    const std::size_t k = category.attributes.size();
    if (category.NumRows() < 2) {
      for (std::size_t i = 0; i < k && i < category.values.size(); ++i) {
        block.items.emplace_back(name + category.attributes[i]);
        block.items.back().pair[1] = category.values[i];
      }
    } else {
      block.items.emplace_back(cif::LoopArg{});
      cif::Loop& loop = block.items.back().loop;
      loop.tags = category.GetItemNames();
      // Whole rows only: a loop with a part of a row would not read back.
      loop.values.assign(category.values.begin(), category.values.begin() + category.NumRows() * k);
    }
  }
  // Pairs preferred (a loop of one row as pairs), a "#" line after the block name, between
  // categories and at the end.
  std::ostringstream out;
  cif::write_cif_block_to_stream(out, block, cif::Style::Pdbx);
  return std::move(out).str();
}

}  // namespace QZChem
