// Reading CIF text with gemmi. gemmi is slow to compile, so the library includes it in two
// sources only: this one, which parses, and gemmi_write.cpp, which writes.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <exception>
#include <map>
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

// Whether the value starts (after an optional sign) with a run of digits outside the
// int range. Quoted values and text fields are text, never read as integers.
bool LeadingIntegerOverflows(const std::string& value) {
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

void CheckIntegerValue(const std::string& tag, const std::string& value) {
  if (LeadingIntegerOverflows(value))
    throw std::runtime_error("value " + value + " of " + tag + " is outside the integer range");
}

}  // namespace

void QZCheckMMCIFIntegerRange(const cif::Block& block) {
  for (const cif::Item& item : block.items) {
    if (item.type == cif::ItemType::Pair) {
      CheckIntegerValue(item.pair[0], item.pair[1]);
    } else if (item.type == cif::ItemType::Loop && !item.loop.tags.empty()) {
      const std::size_t width = item.loop.tags.size();
      for (std::size_t k = 0; k < item.loop.values.size(); ++k)
        CheckIntegerValue(item.loop.tags[k % width], item.loop.values[k]);
    }
  }
}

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

void CopyModel(const gemmi::Model& model, QZMMCIFModelRecord& record) {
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

}  // namespace

void QZParseMMCIFBlock(const std::string& text, QZMMCIFStructureRecord& structure, std::vector<QZChemComp>& comps) {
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
  const gemmi::Structure st = gemmi::make_structure_from_block(block);
  if (st.models.empty()) throw std::runtime_error("no model in data block " + block.name);
  structure.name = st.name;
  structure.models.resize(st.models.size());
  for (std::size_t i = 0; i < st.models.size(); ++i) {
    structure.models[i].number = ModelNumber(st.models[i].name, i);
    CopyModel(st.models[i], structure.models[i]);
  }
  const ModelIndex index(st.models.front());
  for (const gemmi::Connection& connection : st.connections) {
    QZMMCIFConnectionRecord record;
    record.name = connection.name;
    record.type = ConnectionType(connection.type);
    index.Find(connection.partner1, record.partner1);
    index.Find(connection.partner2, record.partner2);
    structure.connections.push_back(std::move(record));
  }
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
