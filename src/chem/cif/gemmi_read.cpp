// Reading CIF text with gemmi. gemmi is slow to compile, so the library includes it in two
// sources only: this one, which parses, and gemmi_write.cpp, which writes.

#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <gemmi/cif.hpp>
#include <gemmi/numb.hpp>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/internal/chem_comp_records.h"
#include "chem/model/elements.h"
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
    cif::Document document = cif::read_string(text);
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
        for (const std::string& tag : item.loop.tags) loop.attributes.push_back(loop.AttributeName(tag));
        loop.values = std::move(item.loop.values);
        for (std::string& value : loop.values) QZQuoteCIFValue(value, kCIFLineWidth);
        if (!loop.HasValidAttributes() || !loop.IsConsistent()) {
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

namespace {

double NumberOr(const std::string& text, double fallback) {
  const double value = cif::as_number(text, fallback);
  return std::isfinite(value) ? value : fallback;
}

}  // namespace

bool QZParseChemCompFile(const std::string& text, QZChemComp& comp) {
  cif::Document document = cif::read_memory(text.data(), text.size(), "string");
  if (document.blocks.size() != 1) return false;
  cif::Block& block = document.blocks.front();
  if (!block.has_tag("_chem_comp_atom.atom_id") || block.has_tag("_atom_site.id") ||
      block.has_tag("_cell.length_a"))
    return false;

  comp = QZChemComp();
  comp.name = block.name.compare(0, 5, "comp_") == 0 ? block.name.substr(5) : block.name;
  enum { kId, kSymbol, kCharge, kPartialCharge, kAltId, kEnergy, kX, kY, kZ, kIdealX, kIdealY, kIdealZ };
  cif::Table atoms = block.find("_chem_comp_atom.",
                                {"atom_id", "type_symbol", "?charge", "?partial_charge", "?alt_atom_id",
                                 "?type_energy", "?model_Cartn_x", "?model_Cartn_y", "?model_Cartn_z",
                                 "?pdbx_model_Cartn_x_ideal", "?pdbx_model_Cartn_y_ideal",
                                 "?pdbx_model_Cartn_z_ideal"});
  const auto hasColumns = [&](int x) {
    return atoms.has_column(x) && atoms.has_column(x + 1) && atoms.has_column(x + 2);
  };
  const int xyz = hasColumns(kX) ? kX : hasColumns(kIdealX) ? kIdealX : -1;
  comp.hasCoordinates = xyz >= 0;
  for (cif::Table::Row row : atoms) {
    QZChemCompAtom atom;
    atom.id = cif::as_string(row[kId]);
    atom.atomicNum = QZGetAtomicNumFromSymbol(cif::as_string(row[kSymbol]).c_str());
    if (row.has2(kCharge))
      atom.charge = NumberOr(row[kCharge], 0.0);
    else if (row.has(kPartialCharge))
      atom.charge = NumberOr(row[kPartialCharge], 0.0);
    if (row.has(kAltId)) atom.altId = cif::as_string(row[kAltId]);
    if (row.has(kEnergy)) atom.energyType = cif::as_string(row[kEnergy]);
    if (xyz >= 0) {
      atom.x = cif::as_number(row[xyz]);
      atom.y = cif::as_number(row[xyz + 1]);
      atom.z = cif::as_number(row[xyz + 2]);
    }
    comp.atoms.push_back(std::move(atom));
  }

  cif::Table bonds = block.find("_chem_comp_bond.", {"atom_id_1", "atom_id_2", "value_order", "?pdbx_aromatic_flag"});
  bool warned = false;
  for (cif::Table::Row row : bonds) {
    QZChemCompBond bond;
    bond.id1 = cif::as_string(row[0]);
    bond.id2 = cif::as_string(row[1]);
    const std::string order = cif::as_string(row[2]);
    if (!QZParseChemCompBondType(order, bond.type) && !warned) {
      QZSystem::QZGlobalErrorHandler.Warning("Unknown bond type %s in a component bond table, read as unspecified.",
                                             order.c_str());
      warned = true;
    }
    bond.aromatic = row.has(3) && cif::as_string(row[3]).compare(0, 1, "Y") == 0;
    comp.bonds.push_back(std::move(bond));
  }
  return true;
}

}  // namespace QZChem
