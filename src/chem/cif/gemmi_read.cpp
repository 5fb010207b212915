// Reading CIF text with gemmi. gemmi is slow to compile, so the library includes it in two
// sources only: this one, which parses, and gemmi_write.cpp, which writes.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gemmi/cif.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/numb.hpp>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/internal/chem_comp_records.h"
#include "chem/cif/internal/crystal_document.h"
#include "chem/cif/internal/gemmi_document.h"
#include "chem/cif/internal/mmcif_records.h"
#include "chem/model/elements.h"
#include "system/error_handler.h"
#include "system/string_edit.h"

namespace QZChem {

namespace cif = gemmi::cif;

cif::Document QZReadCIFDocument(const std::string& text) { return cif::read_memory(text.data(), text.size(), "string"); }

namespace {

// The items gemmi's structure reading takes as integers, with no check for overflow:
// those whose leading digits it reads (a sign allowed), and operation expressions, of
// which it reads every run of digits and lists every operation of a range ("(1-60)").
enum class IntegerItem { None, Leading, EveryRun };

IntegerItem IntegerItemOf(std::string_view tag) {
  static constexpr std::string_view kLeading[] = {
      "_atom_site.id",
      "_atom_site.label_seq_id",
      "_atom_site.auth_seq_id",
      "_atom_site.pdbx_formal_charge",
      "_atom_site.pdbx_tls_group_id",
      "_atom_site.pdbx_PDB_model_num",
      "_struct_conf.beg_auth_seq_id",
      "_struct_conf.end_auth_seq_id",
      "_struct_conf.pdbx_PDB_helix_class",
      "_struct_conf.pdbx_PDB_helix_length",
      "_struct_sheet_range.beg_auth_seq_id",
      "_struct_sheet_range.end_auth_seq_id",
      "_pdbx_struct_sheet_hbond.range_1_auth_seq_id",
      "_pdbx_struct_sheet_hbond.range_2_auth_seq_id",
      "_struct_conn.ptnr1_auth_seq_id",
      "_struct_conn.ptnr2_auth_seq_id",
      "_struct_conn.ptnr1_label_seq_id",
      "_struct_conn.ptnr2_label_seq_id",
      "_struct_mon_prot_cis.auth_seq_id",
      "_pdbx_struct_assembly.oligomeric_count",
      "_pdbx_sifts_xref_db.seq_id",
      "_pdbx_sifts_xref_db.unp_num",
      "_refine.ls_number_reflns_obs",
      "_exptl.crystals_number",
      "_reflns.number_obs",
      "_software.pdbx_ordinal",
      "_entity_poly_seq.num",
      "_struct_ref_seq.seq_align_beg",
      "_struct_ref_seq.seq_align_end",
      "_struct_ref_seq.db_align_beg",
      "_struct_ref_seq.db_align_end",
  };
  for (const std::string_view integer : kLeading)
    if (Cif::SameCifTag(tag, integer)) return IntegerItem::Leading;
  if (Cif::SameCifTag(tag, "_pdbx_struct_assembly_gen.oper_expression")) return IntegerItem::EveryRun;
  return IntegerItem::None;
}

// Whether the run of digits at the start of the text, after an optional sign, lies
// outside the int range.
bool IntegerRunOverflows(std::string_view value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  while (i < value.size() && value[i] == '0') ++i;
  const std::size_t start = i;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
  const std::size_t digits = i - start;
  if (digits != 10) return digits > 10;
  const std::string_view run(value.data() + start, digits);
  return run > (negative ? std::string_view("2147483648") : std::string_view("2147483647"));
}

// Whether gemmi would read an integer outside the int range from the value of an item of
// that kind. Quoted values and text fields are text, never read as integers.
bool IntegerOverflows(IntegerItem kind, std::string_view value) {
  if (kind == IntegerItem::Leading) return IntegerRunOverflows(value);
  if (kind == IntegerItem::EveryRun)
    for (std::size_t i = 0; i < value.size(); ++i)
      if ((i == 0 || value[i - 1] < '0' || value[i - 1] > '9') && IntegerRunOverflows(value.substr(i))) return true;
  return false;
}

// The operations an expression's ranges ("(1-60)", "1-3,7-9") stand for, which gemmi
// lists one by one; its numbers lie in the int range.
long long RangeOperations(std::string_view value) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  long long total = 0;
  for (std::size_t dash = value.find('-'); dash != std::string_view::npos; dash = value.find('-', dash + 1)) {
    if (dash == 0 || dash + 1 == value.size() || !digit(value[dash - 1]) || !digit(value[dash + 1])) continue;
    std::size_t begin = dash;
    while (begin > 0 && digit(value[begin - 1])) --begin;
    std::size_t end = dash + 1;
    while (end < value.size() && digit(value[end])) ++end;
    const long long low = std::stoll(std::string(value.substr(begin, dash - begin)));
    const long long high = std::stoll(std::string(value.substr(dash + 1, end - dash - 1)));
    if (high >= low) total += high - low + 1;
  }
  return total;
}

// More operations than any assembly has: the expression is refused rather than listed.
constexpr long long kMaxRangeOperations = 100000;

// The message for a value of an integer field that gemmi cannot read safely; empty for
// any other value.
std::string IntegerFieldError(IntegerItem kind, std::string_view tag, std::string_view value) {
  if (IntegerOverflows(kind, value))
    return "value " + std::string(value) + " of " + std::string(tag) + " is outside the integer range";
  if (kind == IntegerItem::EveryRun && RangeOperations(value) > kMaxRangeOperations)
    return "value " + std::string(value) + " of " + std::string(tag) + " stands for more than " +
           std::to_string(kMaxRangeOperations) + " operations";
  return {};
}

// QZCheckMMCIFIntegerRange for a block whose item at the given position had its values
// checked as they were read: its error, if any, is thrown in its place.
void CheckIntegerRange(const cif::Block& block, std::size_t checkedItem, const std::string& checkedError) {
  for (std::size_t i = 0; i < block.items.size(); ++i) {
    const cif::Item& item = block.items[i];
    if (i == checkedItem) {
      if (!checkedError.empty()) throw std::runtime_error(checkedError);
    } else if (item.type == cif::ItemType::Pair) {
      const std::string error = IntegerFieldError(IntegerItemOf(item.pair[0]), item.pair[0], item.pair[1]);
      if (!error.empty()) throw std::runtime_error(error);
    } else if (item.type == cif::ItemType::Loop && !item.loop.tags.empty()) {
      const std::vector<std::string>& tags = item.loop.tags;
      std::vector<IntegerItem> kinds(tags.size());
      bool any = false;
      for (std::size_t t = 0; t < tags.size(); ++t) any |= (kinds[t] = IntegerItemOf(tags[t])) != IntegerItem::None;
      if (!any) continue;
      for (std::size_t k = 0; k < item.loop.values.size(); ++k) {
        const IntegerItem kind = kinds[k % tags.size()];
        if (kind == IntegerItem::None) continue;
        const std::string error = IntegerFieldError(kind, tags[k % tags.size()], item.loop.values[k]);
        if (!error.empty()) throw std::runtime_error(error);
      }
    }
  }
}

}  // namespace

void QZCheckMMCIFIntegerRange(const cif::Block& block) { CheckIntegerRange(block, block.items.size(), {}); }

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

namespace {

// The components of an mmCIF block's `_chem_comp_atom` and `_chem_comp_bond` tables.
// The bond table counts only with all of its columns, `pdbx_stereo_config` included.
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
    QZChemCompBond twin = bond;
    if (!bond.id1.empty() && bond.id1[0] == 'H')
      twin.id1[0] = 'D';
    else if (!bond.id2.empty() && bond.id2[0] == 'H')
      twin.id2[0] = 'D';
    const bool hasTwin = twin.id1 != bond.id1 || twin.id2 != bond.id2;
    list.push_back(std::move(bond));
    if (hasTwin) list.push_back(std::move(twin));
  }
  std::string current;
  bool open = false;  // rows without a component name join none
  for (cif::Table::Row row : atoms) {
    const std::string name = cif::as_string(row[kComp]);
    if (name != current || !open) {
      current = name;
      open = !name.empty();
      if (!open) continue;
      QZChemComp comp;
      comp.name = name;
      const auto it = bondsByComp.find(name);
      if (it != bondsByComp.end()) comp.bonds = it->second;
      comps.push_back(std::move(comp));
    }
    QZChemCompAtom atom;
    atom.id = cif::as_string(row[kId]);
    if (row.has(kAltId)) atom.altId = cif::as_string(row[kAltId]);
    atom.atomicNum = QZGetAtomicNumFromSymbol(cif::as_string(row[kSymbol]).c_str());
    if (row.has2(kCharge))
      atom.charge = NumberOr(row[kCharge], 0.0);
    else if (row.has(kPartialCharge))
      atom.charge = NumberOr(row[kPartialCharge], 0.0);
    if (row.has(kEnergy)) atom.energyType = cif::as_string(row[kEnergy]);
    comps.back().atoms.push_back(std::move(atom));
  }
}

unsigned AtomicNumber(const gemmi::Element& element) {
  if (element.elem == gemmi::El::D) return 1;
  const int number = element.atomic_number();
  return number > 0 && number <= 118 ? static_cast<unsigned>(number) : 0;
}

int ModelNumber(const std::string& name, std::size_t position) {
  try {
    std::size_t end = 0;
    const int number = std::stoi(name, &end);
    if (end == name.size()) return number;
  } catch (const std::exception&) {
  }
  return static_cast<int>(position + 1);
}

QZMMCIFConnectionType ConnectionType(gemmi::Connection::Type type) {
  switch (type) {
    case gemmi::Connection::Covale: return QZMMCIFConnectionType::Covalent;
    case gemmi::Connection::Disulf: return QZMMCIFConnectionType::Disulfide;
    case gemmi::Connection::Hydrog: return QZMMCIFConnectionType::HydrogenBond;
    case gemmi::Connection::MetalC: return QZMMCIFConnectionType::MetalCoordination;
    default: return QZMMCIFConnectionType::Unknown;
  }
}

// The residues and atoms of a model by their addresses, the first in model order, as
// Model::find_cra finds them (segments ignored) without a scan per look-up.
class ModelIndex {
 public:
  explicit ModelIndex(const gemmi::Model& model) {
    for (const gemmi::Chain& chain : model.chains)
      for (const gemmi::Residue& residue : chain.residues) {
        residues_.emplace(ResidueKey(chain.name, residue.seqid.num.value, residue.seqid.icode, residue.name),
                          &residue);
        for (const gemmi::Atom& atom : residue.atoms) {
          std::vector<const gemmi::Atom*>& named = atoms_[AtomKey(&residue, atom.name)];
          bool seen = false;
          for (const gemmi::Atom* other : named) seen = seen || other->altloc == atom.altloc;
          if (!seen) named.push_back(&atom);
        }
      }
  }

  void Find(const gemmi::AtomAddress& address, QZMMCIFPartnerRecord& partner) const {
    partner.chain = address.chain_name;
    const auto residue = residues_.find(ResidueKey(address.chain_name, address.res_id.seqid.num.value,
                                                   address.res_id.seqid.icode, address.res_id.name));
    if (residue == residues_.end()) return;
    const gemmi::Residue& found = *residue->second;
    partner.residueFound = true;
    partner.residueName = found.name;
    partner.hasSeqNum = found.seqid.num.has_value();
    partner.seqNum = found.seqid.num.value;
    partner.insertCode = found.seqid.icode;
    partner.labelSeq = found.label_seq.has_value() ? found.label_seq.value : -1;
    if (address.atom_name.empty()) return;
    const auto atoms = atoms_.find(AtomKey(&found, address.atom_name));
    if (atoms == atoms_.end()) return;
    for (const gemmi::Atom* atom : atoms->second) {
      if (address.altloc != '\0' && atom->altloc != address.altloc) continue;
      partner.atomFound = true;
      partner.atomName = atom->name;
      partner.altLoc = atom->altloc != '\0' ? atom->altloc : ' ';
      return;
    }
  }

 private:
  using ResidueKey = std::tuple<std::string, int, char, std::string>;
  using AtomKey = std::pair<const gemmi::Residue*, std::string>;
  std::map<ResidueKey, const gemmi::Residue*> residues_;
  std::map<AtomKey, std::vector<const gemmi::Atom*>> atoms_;
};

// gemmi's custom atom flag on the atoms whose rows give their formal charge.
constexpr char kChargeStated = 'q';

// The structure reading of gemmi keeps no word of which rows give a charge: the atoms of
// those rows, found by model and serial number, get the flag.
void FlagStatedCharges(cif::Block& block, gemmi::Structure& st) {
  cif::Table rows = block.find("_atom_site.", {"id", "pdbx_formal_charge", "?pdbx_PDB_model_num"});
  std::set<std::pair<std::string, int>> stated;
  for (cif::Table::Row row : rows)
    if (row.has2(1)) stated.emplace(row.has(2) ? row.str(2) : std::string("1"), gemmi::string_to_int(row[0], false));
  if (stated.empty()) return;
  for (gemmi::Model& model : st.models)
    for (gemmi::Chain& chain : model.chains)
      for (gemmi::Residue& residue : chain.residues)
        for (gemmi::Atom& atom : residue.atoms)
          if (stated.count({model.name, atom.serial}) != 0) atom.flag = kChargeStated;
}

void CopyModel(const gemmi::Model& model, QZMMCIFModelRecord& record) {
  std::size_t atoms = 0;
  for (const gemmi::Chain& chain : model.chains)
    for (const gemmi::Residue& residue : chain.residues) atoms += residue.atoms.size();
  record.atoms.reserve(atoms);
  for (const gemmi::Chain& chain : model.chains)
    for (const gemmi::Residue& residue : chain.residues)
      for (const gemmi::Atom& atom : residue.atoms) {
        QZMMCIFAtomRecord out;
        out.residueName = residue.name;
        out.hasSeqNum = residue.seqid.num.has_value();
        out.seqNum = residue.seqid.num.value;
        out.insertCode = residue.seqid.icode;
        out.hetero = residue.het_flag == 'H';
        out.labelSeq = residue.label_seq.has_value() ? residue.label_seq.value : -1;
        out.subChain = residue.subchain;
        out.chain = chain.name;
        out.entity = residue.entity_id;
        out.name = atom.name;
        out.altLoc = atom.altloc;
        out.atomicNum = AtomicNumber(atom.element);
        out.charge = atom.charge;
        out.chargeStated = atom.flag == kChargeStated;
        out.serial = atom.serial;
        out.x = atom.pos.x;
        out.y = atom.pos.y;
        out.z = atom.pos.z;
        out.occupancy = atom.occ;
        out.bFactor = atom.b_iso;
        const float aniso[6] = {atom.aniso.u11, atom.aniso.u22, atom.aniso.u33,
                                atom.aniso.u12, atom.aniso.u13, atom.aniso.u23};
        std::copy(aniso, aniso + 6, out.aniso);
        record.atoms.push_back(std::move(out));
      }
}

// The `_atom_site` loop read row by row as the parser meets its values, into the models
// that gemmi's structure reading builds from the stored table: the same steps in the same
// order, so that the block's largest table is never stored as a table of strings (its
// memory, tens of megabytes for a large entry, cost more than the parse). Faults that
// gemmi would throw while building are kept and thrown once the parse is through, in
// their place among the other checks; no row is read after one, nor after a value of an
// integer column that is out of range.
class AtomSiteRows {
 public:
  // The loop is the table gemmi reads when it has every column gemmi requires; the
  // columns are set then. Call once the loop's tags are read.
  bool Open(const cif::Loop& loop) {
    static const char* const kTags[] = {
        "id",           "?group_PDB",        "type_symbol",    "?label_atom_id",   "label_alt_id",
        "?label_comp_id", "label_asym_id",   "?label_entity_id", "?label_seq_id",  "?pdbx_PDB_ins_code",
        "Cartn_x",      "Cartn_y",           "Cartn_z",        "occupancy",        "B_iso_or_equiv",
        "?pdbx_formal_charge", "auth_seq_id", "?auth_comp_id", "?auth_asym_id",    "?auth_atom_id",
        "?pdbx_PDB_model_num", "?calc_flag", "?pdbx_tls_group_id", "?ccp4_hd_mixture"};
    static_assert(std::size(kTags) == kColumns);
    for (std::size_t k = 0; k < kColumns; ++k) {
      const bool optional = kTags[k][0] == '?';
      positions_[k] = loop.find_tag(std::string("_atom_site.") + (kTags[k] + (optional ? 1 : 0)));
      if (positions_[k] == -1 && !optional) return false;
    }
    tags_ = &loop.tags;
    cells_.assign(loop.tags.size(), std::string());
    used_.assign(loop.tags.size(), false);
    kinds_.clear();
    for (const std::string& tag : loop.tags) kinds_.push_back(IntegerItemOf(tag));
    for (const int position : positions_)
      if (position >= 0) used_[static_cast<std::size_t>(position)] = true;
    return true;
  }

  // The next value of the loop; the row is read when it is complete.
  void Add(std::string_view value) {
    if (used_[column_]) cells_[column_].assign(value.data(), value.size());
    if (rangeError_.empty() && IntegerOverflows(kinds_[column_], value)) {
      rangeError_ = IntegerFieldError(kinds_[column_], (*tags_)[column_], value);
      stopped_ = true;
    }
    if (++column_ < cells_.size()) return;
    column_ = 0;
    if (stopped_) return;
    try {
      ReadRow();
    } catch (...) {
      fault_ = std::current_exception();
      stopped_ = true;
    }
  }

  void KeepAtomIds() { keepIds_ = true; }
  // The first value outside the integer range, as QZCheckMMCIFIntegerRange words it.
  const std::string& RangeError() const { return rangeError_; }

  // The models read (the fault gemmi would have thrown, if any, thrown instead), with the
  // anisotropic displacements of the block's table set as gemmi sets them.
  std::vector<gemmi::Model> TakeModels(cif::Block& block) {
    if (fault_) std::rethrow_exception(fault_);
    const auto aniso = gemmi::impl::get_anisotropic_u(block);
    if (!aniso.empty())
      for (const AtomId& id : ids_) {
        const auto found = aniso.find(id.id);
        if (found == aniso.end()) continue;
        std::vector<gemmi::Atom>& atoms = st_.models[id.model].chains[id.chain].residues[id.residue].atoms;
        for (std::size_t a = id.atom; a < id.atom + id.count; ++a) atoms[a].aniso = found->second;
      }
    return std::move(st_.models);
  }

 private:
  enum { kId = 0, kGroupPdb, kSymbol, kLabelAtomId, kAltId, kLabelCompId, kLabelAsymId, kLabelEntityId,
         kLabelSeqId, kInsCode, kX, kY, kZ, kOcc, kBiso, kCharge, kAuthSeqId, kAuthCompId, kAuthAsymId,
         kAuthAtomId, kModelNum, kCalcFlag, kTlsGroupId, kHdMixture, kColumns };

  // Where an atom went (and its hydrogen-deuterium twin, count 2), with its id, for the
  // anisotropic table read after the parse.
  struct AtomId {
    std::size_t model, chain, residue, atom, count;
    std::string id;
  };

  const std::string& Cell(int k) const { return cells_[static_cast<std::size_t>(positions_[k])]; }
  bool Has(int k) const { return positions_[k] >= 0; }
  bool Has2(int k) const { return Has(k) && !cif::is_null(Cell(k)); }
  std::string Str(int k) const { return cif::as_string(Cell(k)); }
  int FirstOf(int a, int b) const { return Has(a) ? a : b; }

  void ReadRow() {
    const int asymId = FirstOf(kAuthAsymId, kLabelAsymId);
    const int compId = FirstOf(kAuthCompId, kLabelCompId);
    const int atomId = FirstOf(kAuthAtomId, kLabelAtomId);
    if (model_ == nullptr) {
      if (!Has(compId)) gemmi::fail("Neither _atom_site.label_comp_id nor auth_comp_id found");
      if (!Has(atomId)) gemmi::fail("Neither _atom_site.label_atom_id nor auth_atom_id found");
      model_ = &st_.find_or_add_model(Has(kModelNum) ? Str(kModelNum) : std::string("1"));
    }
    if (Has(kModelNum) && Cell(kModelNum) != model_->name) {
      model_ = &st_.find_or_add_model(Str(kModelNum));
      chain_ = nullptr;
    }
    if (chain_ == nullptr || cif::as_string(Cell(asymId)) != chain_->name) {
      model_->chains.emplace_back(cif::as_string(Cell(asymId)));
      chain_ = &model_->chains.back();
      residue_ = nullptr;
    }
    const gemmi::ResidueId rid = gemmi::impl::make_resid(cif::as_string(Cell(compId)), cif::as_string(Cell(kAuthSeqId)),
                                                         Has(kInsCode) ? &Cell(kInsCode) : nullptr);
    if (residue_ == nullptr || !residue_->matches(rid)) {
      residue_ = chain_->find_or_add_residue(rid);
      if (residue_->atoms.empty()) {
        if (Has2(kLabelSeqId)) residue_->label_seq = cif::as_int(Cell(kLabelSeqId));
        residue_->subchain = Str(kLabelAsymId);
        if (Has2(kLabelEntityId)) residue_->entity_id = Str(kLabelEntityId);
        if (Has2(kGroupPdb))
          for (int i = 0; i < 2; ++i) {  // the first character may be a quote
            const char c = gemmi::alpha_up(Cell(kGroupPdb)[i]);
            if (c == 'A' || c == 'H' || c == '\0') residue_->het_flag = c;
          }
      }
    } else if (residue_->seqid != rid.seqid) {
      gemmi::fail("Inconsistent sequence ID: " + residue_->str() + " / " + rid.str());
    }
    gemmi::Atom atom;
    atom.name = cif::as_string(Cell(atomId));
    atom.altloc = cif::as_char(Cell(kAltId), '\0');
    atom.charge = Has2(kCharge) ? cif::as_int(Cell(kCharge)) : 0;
    if (Has2(kCharge)) atom.flag = kChargeStated;
    atom.element = gemmi::Element(cif::as_string(Cell(kSymbol)));
    atom.serial = gemmi::string_to_int(Cell(kId), false);
    atom.pos.x = cif::as_number(Cell(kX));
    atom.pos.y = cif::as_number(Cell(kY));
    atom.pos.z = cif::as_number(Cell(kZ));
    atom.occ = static_cast<float>(cif::as_number(Cell(kOcc), 1.0));
    atom.b_iso = static_cast<float>(cif::as_number(Cell(kBiso), 50.0));
    const std::size_t at = residue_->atoms.size();
    const bool hydrogen = atom.element.elem == gemmi::El::H;
    residue_->atoms.push_back(std::move(atom));
    if (Has(kHdMixture) && hydrogen) gemmi::impl::apply_hd_mixture(residue_, cif::as_number(Cell(kHdMixture)));
    if (keepIds_)
      ids_.push_back({static_cast<std::size_t>(model_ - st_.models.data()),
                      static_cast<std::size_t>(chain_ - model_->chains.data()),
                      static_cast<std::size_t>(residue_ - chain_->residues.data()), at, residue_->atoms.size() - at,
                      Cell(kId)});
  }

  int positions_[kColumns] = {};
  const std::vector<std::string>* tags_ = nullptr;
  std::vector<std::string> cells_;  // the values of the row, of the columns read
  std::vector<bool> used_;           // the columns read
  std::vector<IntegerItem> kinds_;   // per column, how gemmi reads it as an integer
  std::size_t column_ = 0;
  gemmi::Structure st_;
  gemmi::Model* model_ = nullptr;
  gemmi::Chain* chain_ = nullptr;
  gemmi::Residue* residue_ = nullptr;
  bool keepIds_ = false;
  std::vector<AtomId> ids_;
  std::string rangeError_;
  std::exception_ptr fault_;
  bool stopped_ = false;
};

// A document as gemmi reads it, but for the values of the first block's atom-site table,
// read by AtomSiteRows instead of stored (the loop keeps its tags).
struct MMCIFParse {
  cif::Document document;
  AtomSiteRows atoms;
  std::size_t atomItem = 0;  // the table's position among the first block's items
  bool atomsFound = false;
  bool reading = false;  // the loop being read is the table
  bool openChecked = false;  // the loop being read was looked at
  std::size_t atomValues = 0;
};

template <typename Rule>
struct GemmiAction {
  template <typename Input>
  static void apply(const Input& in, MMCIFParse& parse) {
    cif::Action<Rule>::apply(in, parse.document);
  }
};

template <typename Rule>
struct MMCIFAction : tao::pegtl::nothing<Rule> {};
template <> struct MMCIFAction<cif::rules::datablockname> : GemmiAction<cif::rules::datablockname> {};
template <> struct MMCIFAction<cif::rules::str_global> : GemmiAction<cif::rules::str_global> {};
template <> struct MMCIFAction<cif::rules::framename> : GemmiAction<cif::rules::framename> {};
template <> struct MMCIFAction<cif::rules::endframe> : GemmiAction<cif::rules::endframe> {};
template <> struct MMCIFAction<cif::rules::item_tag> : GemmiAction<cif::rules::item_tag> {};
template <> struct MMCIFAction<cif::rules::item_value> : GemmiAction<cif::rules::item_value> {};
template <> struct MMCIFAction<cif::rules::loop_tag> : GemmiAction<cif::rules::loop_tag> {};
template <>
struct MMCIFAction<cif::rules::str_loop> {
  template <typename Input>
  static void apply(const Input& in, MMCIFParse& parse) {
    cif::Action<cif::rules::str_loop>::apply(in, parse.document);
    parse.reading = false;
    parse.openChecked = false;
  }
};
template <>
struct MMCIFAction<cif::rules::loop_value> {
  template <typename Input>
  static void apply(const Input& in, MMCIFParse& parse) {
    if (!parse.openChecked) {
      parse.openChecked = true;
      cif::Document& document = parse.document;
      // A loop of the first block itself, not of a save frame in it.
      if (!parse.atomsFound && document.blocks.size() == 1 && document.items_ == &document.blocks.front().items) {
        const cif::Loop& loop = document.items_->back().loop;
        if (loop.find_tag("_atom_site.id") != -1 && parse.atoms.Open(loop)) {
          parse.atomsFound = parse.reading = true;
          parse.atomItem = document.items_->size() - 1;
        }
      }
    }
    if (!parse.reading) {
      cif::Action<cif::rules::loop_value>::apply(in, parse.document);
      return;
    }
    ++parse.atomValues;
    parse.atoms.Add(std::string_view(in.begin(), in.size()));
  }
};
template <>
struct MMCIFAction<cif::rules::loop> {
  template <typename Input>
  static void apply(const Input& in, MMCIFParse& parse) {
    if (!parse.reading) {
      cif::Action<cif::rules::loop>::apply(in, parse.document);
      return;
    }
    if (parse.atomValues % parse.document.items_->back().loop.tags.size() != 0)
      throw tao::pegtl::parse_error("Wrong number of values in the loop", in);
  }
};

// Whether the text holds "_atom_site_anisotrop" in any case, as gemmi matches tags.
bool MentionsAnisotropicTable(const std::string& text) {
  static constexpr std::string_view kCategory = "_atom_site_anisotrop";
  struct LowerHash {
    std::size_t operator()(char c) const { return static_cast<unsigned char>(gemmi::lower(c)); }
  };
  struct SameLower {
    bool operator()(char a, char b) const { return gemmi::lower(a) == gemmi::lower(b); }
  };
  static const std::boyer_moore_horspool_searcher<std::string_view::const_iterator, LowerHash, SameLower> searcher(
      kCategory.begin(), kCategory.end());
  return std::search(text.begin(), text.end(), searcher) != text.end();
}

// What gemmi's structure reading does after the atom table that needs the models, where
// its result counts: the connections named by label numbers only (resolved in the first
// model) and the SIFTS table (checked against the models). Blocks with these are read
// with the whole table stored.
bool NeedsStoredAtoms(cif::Block& block) {
  const cif::Table conn = block.find("_struct_conn.", {"id", "conn_type_id", "?ptnr1_auth_asym_id",
                                                       "?ptnr2_auth_asym_id", "?ptnr1_auth_seq_id",
                                                       "?ptnr2_auth_seq_id", "ptnr1_label_comp_id",
                                                       "ptnr2_label_comp_id", "ptnr1_label_atom_id",
                                                       "ptnr2_label_atom_id"});
  if (conn.ok() && conn.length() != 0 &&
      !(conn.has_column(2) && conn.has_column(3) && conn.has_column(4) && conn.has_column(5)))
    return true;
  return block.find("_pdbx_sifts_xref_db.", {"entity_id", "asym_id", "seq_id_ordinal", "seq_id", "observed",
                                             "unp_res", "unp_num", "unp_acc"})
      .ok();
}

// gemmi's reading of the cis-peptide table, where it can fail: run again once the models
// are in place.
void CheckCisPeptides(cif::Block& block, gemmi::Structure& st) {
  for (auto row : block.find("_struct_mon_prot_cis.", {"pdbx_PDB_model_num", "auth_asym_id", "auth_seq_id",
                                                        "?pdbx_PDB_ins_code", "?label_comp_id", "?auth_comp_id"}))
    if (row.has2(0) && row.has2(1) && row.has2(2) && (row.has2(4) || row.has2(5)))
      if (gemmi::Model* model = st.find_model(row[0])) {
        const gemmi::ResidueId rid = gemmi::impl::make_resid(row.str(row.has2(4) ? 4 : 5), row.str(2), row.ptr_at(3));
        if (gemmi::Residue* residue = model->find_residue(row[1], rid)) residue->is_cis = true;
      }
}

// The bond orders that `_struct_conn.pdbx_value_order` states (1 to 3), by connection id.
std::map<std::string, unsigned> StatedConnectionOrders(cif::Block& block) {
  std::map<std::string, unsigned> orders;
  for (auto row : block.find("_struct_conn.", {"id", "pdbx_value_order"})) {
    QZChemCompBondType type = QZChemCompBondType::Unspecified;
    if (!row.has2(0) || !row.has2(1) || !QZParseChemCompBondType(row.str(1), type)) continue;
    const unsigned order = QZChemCompBondOrder(type);
    if (order != 0) orders[row.str(0)] = order;
  }
  return orders;
}

// The structure's connections, then its models one by one into one record.
void CopyStructure(cif::Block& block, const gemmi::Structure& st, QZMMCIFStructureRecord& structure,
                   const std::function<void(const QZMMCIFModelRecord&)>& eachModel) {
  structure.name = st.name;
  const ModelIndex index(st.models.front());
  const std::map<std::string, unsigned> orders = StatedConnectionOrders(block);
  for (const gemmi::Connection& connection : st.connections) {
    QZMMCIFConnectionRecord record;
    record.name = connection.name;
    const auto stated = orders.find(connection.name);
    if (stated != orders.end()) record.order = stated->second;
    record.type = ConnectionType(connection.type);
    index.Find(connection.partner1, record.partner1);
    index.Find(connection.partner2, record.partner2);
    structure.connections.push_back(std::move(record));
  }
  QZMMCIFModelRecord model;
  for (std::size_t i = 0; i < st.models.size(); ++i) {
    model.number = ModelNumber(st.models[i].name, i);
    model.atoms.clear();
    CopyModel(st.models[i], model);
    eachModel(model);
  }
}

// The block read from a document gemmi stored whole.
void ParseStoredMMCIFBlock(const std::string& text, QZMMCIFStructureRecord& structure, std::vector<QZChemComp>& comps,
                           const std::function<void(const QZMMCIFModelRecord&)>& eachModel) {
  cif::Document document;
  try {
    document = cif::read_memory(text.data(), text.size(), "string");
  } catch (const tao::pegtl::parse_error& error) {
    throw QZCIFGrammarError(error.what());
  }
  if (document.blocks.empty()) throw std::runtime_error("no data block");
  cif::Block& block = document.blocks.front();
  QZCheckMMCIFIntegerRange(block);
  ReadMMCIFChemComps(block, comps);
  gemmi::Structure st = gemmi::make_structure_from_block(block);
  if (st.models.empty()) throw std::runtime_error("no model in data block " + block.name);
  FlagStatedCharges(block, st);
  CopyStructure(block, st, structure, eachModel);
}

}  // namespace

void QZParseMMCIFBlock(const std::string& text, QZMMCIFStructureRecord& structure, std::vector<QZChemComp>& comps,
                       const std::function<void(const QZMMCIFModelRecord&)>& eachModel) {
  MMCIFParse parse;
  if (MentionsAnisotropicTable(text)) parse.atoms.KeepAtomIds();
  try {
    // As gemmi's read_memory, with the checks it runs after the parse.
    tao::pegtl::memory_input<> in(text.data(), text.size(), "string");
    parse.document.source = in.source();
    tao::pegtl::parse<cif::rules::file, MMCIFAction, cif::Errors>(in, parse);
  } catch (const tao::pegtl::parse_error& error) {
    throw QZCIFGrammarError(error.what());
  }
  cif::Document& document = parse.document;
  cif::check_for_missing_values(document);
  cif::check_for_duplicates(document);
  if (document.blocks.empty()) throw std::runtime_error("no data block");
  cif::Block& block = document.blocks.front();
  if (!parse.atomsFound) {
    QZCheckMMCIFIntegerRange(block);
  } else {
    CheckIntegerRange(block, parse.atomItem, parse.atoms.RangeError());
    if (NeedsStoredAtoms(block)) return ParseStoredMMCIFBlock(text, structure, comps, eachModel);
  }
  ReadMMCIFChemComps(block, comps);
  gemmi::Structure st = gemmi::make_structure_from_block(block);
  if (parse.atomsFound) {
    st.models = parse.atoms.TakeModels(block);
    CheckCisPeptides(block, st);
  }
  if (st.models.empty()) throw std::runtime_error("no model in data block " + block.name);
  CopyStructure(block, st, structure, eachModel);
}

}  // namespace QZChem

// Crystal blocks: gemmi's grammar with actions of our own that keep, as views into the
// text, the single items and the loop columns the reader reads of every block, and the
// checks that gemmi's document reading runs after a parse, with its messages: a tag
// without value, duplicate block names, duplicate tags and save frames in a block.
namespace QZChem::Cif {

namespace {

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
