// Chemical components read from gemmi's document: the component of a component file, and
// those of an mmCIF block's component tables.

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gemmi/cifdoc.hpp>
#include <gemmi/numb.hpp>

#include "chem/cif/internal/chem_comp_records.h"
#include "chem/cif/internal/gemmi_document.h"
#include "chem/model/elements.h"
#include "system/error_handler.h"
#include "system/string_edit.h"

namespace QZChem {

namespace cif = gemmi::cif;

namespace {

// Null or unparsable text gives the fallback, and so does a value that is not finite.
double NumberOr(const std::string& text, double fallback) {
  const double value = cif::as_number(text, fallback);
  return std::isfinite(value) ? value : fallback;
}

}  // namespace

// Returns false before touching comp when the text is not a lone component block: it must hold
// exactly one block, with component atoms but neither atom sites nor a unit cell. Past that check
// comp is reset and filled, and the result is true even if the bond table is absent.
bool QZParseChemCompFile(const std::string& text, QZChemComp& comp) {
  cif::Document document = QZReadCIFDocument(text);
  if (document.blocks.size() != 1) return false;
  cif::Block& block = document.blocks.front();
  if (!block.has_tag("_chem_comp_atom.atom_id") || block.has_tag("_atom_site.id") ||
      block.has_tag("_cell.length_a"))
    return false;

  comp = QZChemComp();
  // "comp_ATP" gives "ATP"; a name without the prefix is kept whole.
  comp.name = block.name.compare(0, 5, "comp_") == 0 ? block.name.substr(5) : block.name;
  // These are column positions in the tag list below, so both must change together. Tags with a
  // leading "?" are optional; if another is absent, gemmi gives an empty table.
  enum { kId, kSymbol, kCharge, kPartialCharge, kAltId, kEnergy, kX, kY, kZ, kIdealX, kIdealY, kIdealZ };
  cif::Table atoms = block.find("_chem_comp_atom.",
                                {"atom_id", "type_symbol", "?charge", "?partial_charge", "?alt_atom_id",
                                 "?type_energy", "?model_Cartn_x", "?model_Cartn_y", "?model_Cartn_z",
                                 "?pdbx_model_Cartn_x_ideal", "?pdbx_model_Cartn_y_ideal",
                                 "?pdbx_model_Cartn_z_ideal"});
  const auto hasColumns = [&](int x) {
    return atoms.has_column(x) && atoms.has_column(x + 1) && atoms.has_column(x + 2);
  };
  // A set of coordinates counts only when its x, y and z columns all exist. The model set wins
  // over the ideal one, and the choice holds for the whole table, so a null model value is not
  // filled from the ideal columns.
  const int xyz = hasColumns(kX) ? kX : hasColumns(kIdealX) ? kIdealX : -1;
  comp.hasCoordinates = xyz >= 0;
  for (cif::Table::Row row : atoms) {
    QZChemCompAtom atom;
    atom.id = cif::as_string(row[kId]);
    atom.atomicNum = QZGetAtomicNumFromSymbol(cif::as_string(row[kSymbol]).c_str());
    // has2 also demands a value that is not null, so a charge of "?" beside a partial charge of
    // 0.12 gives 0.12. A charge that is present but unparsable gives 0 without trying the partial
    // one.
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
  // One warning per call, however many rows have unknown types; those bonds are still kept as
  // unspecified.
  bool warned = false;
  for (cif::Table::Row row : bonds) {
    QZChemCompBond bond;
    bond.id1 = QZSystem::QZTrimSpaces(cif::as_string(row[0]));
    bond.id2 = QZSystem::QZTrimSpaces(cif::as_string(row[1]));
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

// Bonds are grouped by component name first, so that each component can receive its full list when
// its first atom row opens it. Components are appended to comps in atom row order; bonds whose
// component has no atom rows are dropped.
void ReadMMCIFChemComps(cif::Block& block, std::vector<QZChemComp>& comps) {
  enum { kComp, kId, kSymbol, kEnergy, kCharge, kPartialCharge, kAltId };
  cif::Table atoms = block.find("_chem_comp_atom.", {"comp_id", "atom_id", "type_symbol", "?type_energy", "?charge",
                                                     "?partial_charge", "?alt_atom_id"});
  cif::Table bonds = block.find("_chem_comp_bond.", {"comp_id", "atom_id_1", "atom_id_2", "value_order",
                                                     "pdbx_aromatic_flag", "pdbx_stereo_config"});
  // The bond rows of each component name, in row order.
  std::unordered_map<std::string, std::vector<QZChemCompBond>> bondsByComp;
  bool warned = false;
  for (cif::Table::Row row : bonds) {
    QZChemCompBond bond;
    // Trimmed, as the atoms are matched: written tables may hold padded names (" CA ").
    bond.id1 = QZSystem::QZTrimSpaces(cif::as_string(row[1]));
    bond.id2 = QZSystem::QZTrimSpaces(cif::as_string(row[2]));
    const std::string order = cif::as_string(row[3]);
    if (!QZParseChemCompBondType(order, bond.type) && !warned) {
      QZSystem::QZGlobalErrorHandler.Warning("Unknown bond type %s in a component bond table, read as unspecified.",
                                             order.c_str());
      warned = true;
    }
    bond.aromatic = cif::as_string(row[4]).compare(0, 1, "Y") == 0;
    std::vector<QZChemCompBond>& list = bondsByComp[cif::as_string(row[0])];
    // Deuterated residues name their atoms with D in place of H, so a hydrogen bond is also listed
    // under the D name: CA-HA gains the twin CA-DA. Only one end is renamed, the first when both
    // begin with H.
    QZChemCompBond twin = bond;
    if (!bond.id1.empty() && bond.id1[0] == 'H')
      twin.id1[0] = 'D';
    else if (!bond.id2.empty() && bond.id2[0] == 'H')
      twin.id2[0] = 'D';
    const bool hasTwin = twin.id1 != bond.id1 || twin.id2 != bond.id2;
    // hasTwin is worked out beforehand because this move empties the ids it compares.
    list.push_back(std::move(bond));
    if (hasTwin) list.push_back(std::move(twin));
  }
  std::string current;
  bool open = false;  // rows without a component name join none
  for (cif::Table::Row row : atoms) {
    const std::string name = cif::as_string(row[kComp]);
    // A change of name starts a new component, so rows A, A, B, A give three entries, two of them
    // named A. While no component is open, each row enters here, which keeps nameless rows away
    // from comps.back().
    if (name != current || !open) {
      current = name;
      open = !name.empty();
      if (!open) continue;
      QZChemComp comp;
      comp.name = name;
      const auto it = bondsByComp.find(name);
      // Copied rather than moved, since a name that comes back in a later run of rows needs the
      // list again.
      if (it != bondsByComp.end()) comp.bonds = it->second;
      comps.push_back(std::move(comp));
    }
    QZChemCompAtom atom;
    atom.id = cif::as_string(row[kId]);
    if (row.has(kAltId)) atom.altId = cif::as_string(row[kAltId]);
    atom.atomicNum = QZGetAtomicNumFromSymbol(cif::as_string(row[kSymbol]).c_str());
    // The same precedence as in QZParseChemCompFile: a charge that is not null, then the partial
    // charge.
    if (row.has2(kCharge))
      atom.charge = NumberOr(row[kCharge], 0.0);
    else if (row.has(kPartialCharge))
      atom.charge = NumberOr(row[kPartialCharge], 0.0);
    if (row.has(kEnergy)) atom.energyType = cif::as_string(row[kEnergy]);
    comps.back().atoms.push_back(std::move(atom));
  }
}

}  // namespace QZChem
