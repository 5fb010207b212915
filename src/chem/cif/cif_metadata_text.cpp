// A CIF header read from and written as the text of a data block, through gemmi's document.

#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <gemmi/cifdoc.hpp>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/internal/gemmi_document.h"
#include "system/error_handler.h"

namespace QZChem {

namespace cif = gemmi::cif;

namespace {

bool Skipped(const std::vector<std::string>& skip, const std::string& category) {
  for (const std::string& name : skip)
    if (name == category) return true;
  return false;
}

}  // namespace

bool QZCIFMetadata::Load(std::string& blockName, const std::string& text, const std::vector<std::string>& skip) {
  try {
    // Grammar errors arrive as tao::pegtl::parse_error, the checks after parsing (a
    // duplicate tag, a tag without value) as std::runtime_error; both are standard
    // exceptions. Text without a data block parses to a document without blocks.
    cif::Document document = QZReadCIFDocument(text);
    if (document.blocks.empty()) return false;
    cif::Block& block = document.blocks.front();
    blockName = block.name;
    std::string category;
    std::string attribute;
    for (cif::Item& item : block.items) {
      if (item.type == cif::ItemType::Pair) {
        if (!QZParseCIFItemTag(item.pair[0], category, attribute) || Skipped(skip, category)) continue;
        // The attribute is the tag without the category name in front, as in a loop, so
        // that a tag with more dots ("_a..b") reads the same from either.
        const auto it = categories_.find(category);
        if (it != categories_.end())
          it->second.AddItem(item.pair[0], item.pair[1]);
        else
          categories_.emplace(category, QZCIFCategory(category, item.pair[0], item.pair[1]));
      } else if (item.type == cif::ItemType::Loop) {
        if (item.loop.tags.empty() || !QZParseCIFLoopCategory(item.loop.tags.front(), category) ||
            Skipped(skip, category))
          continue;
        if (categories_.count(category) != 0) {
          QZSystem::QZGlobalErrorHandler.Debug("Multiple copies of Loop type %s, skipping.\n", category.c_str());
          continue;
        }
        QZCIFCategory loop;
        loop.name = category;
        // A tag of another category in the loop would be written back under this one.
        bool foreign = false;
        for (const std::string& tag : item.loop.tags) {
          loop.attributes.push_back(loop.AttributeName(tag));
          foreign = foreign || loop.attributes.back() == tag;
        }
        loop.values = std::move(item.loop.values);
        for (std::string& value : loop.values) QZQuoteCIFValue(value, kCIFLineWidth);
        if (foreign || !loop.HasValidAttributes() || !loop.IsConsistent()) {
          QZSystem::QZGlobalErrorHandler.Warning("Invalid content for CIF metadata for %s, skipping", category.c_str());
          loop = QZCIFCategory();
        }
        categories_.emplace(category, std::move(loop));
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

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
  return BlockText(block, nullptr, 0);
}

}  // namespace QZChem
