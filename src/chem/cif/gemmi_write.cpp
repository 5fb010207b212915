// Writing CIF text with gemmi: blocks as text, mmCIF entries from their records, and PDB
// header lines from a stored header. gemmi is slow to compile, so few sources include it
// (gemmi_document.h); this one holds gemmi's out-of-line writing code
// (GEMMI_WRITE_IMPLEMENTATION, defined here and nowhere else).

#define GEMMI_WRITE_IMPLEMENTATION

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gemmi/align.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/pdb.hpp>
#include <gemmi/polyheur.hpp>
#include <gemmi/to_cif.hpp>
#include <gemmi/to_mmcif.hpp>
#include <gemmi/to_pdb.hpp>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/cif_values.h"
#include "chem/cif/crystal_records.h"
#include "chem/cif/internal/chem_comp_records.h"
#include "chem/cif/internal/cif_loop_stub.h"
#include "chem/cif/internal/cif_numbers.h"
#include "chem/cif/internal/gemmi_document.h"
#include "chem/cif/internal/mmcif_write_records.h"
#include "chem/cif/internal/parsed_text_cache.h"

namespace QZChem {

namespace cif = gemmi::cif;

namespace {

// A text field as gemmi's writer writes one: each CR LF as LF.
void AppendTextField(const std::string& value, std::string& out) {
  for (std::size_t pos = 0, end = 0; end != std::string::npos; pos = end + 1) {
    end = value.find("\r\n", pos);
    out.append(value, pos, (end == std::string::npos ? value.size() : end) - pos);
  }
}

// A pair as gemmi's writer writes one (Pdbx style): a text field on lines of its own, a
// value that would make the line longer than 120 characters on the next line.
void AppendPair(const std::string& tag, const std::string& value, std::string& out) {
  out += tag;
  if (cif::is_text_field(value)) {
    out += '\n';
    AppendTextField(value, out);
  } else {
    out += tag.size() + value.size() > 120 ? '\n' : ' ';
    out += value;
  }
  out += '\n';
}

// A loop written value by value as gemmi's writer writes a loop item (Pdbx style), without
// holding its values: the tags, then the rows, values parted by blanks, text fields on
// lines of their own; a loop of one row as pairs.
class LoopText {
 public:
  LoopText(std::string& out, const std::vector<std::string>& tags, std::size_t rows)
      : out_(out), tags_(tags), oneRow_(rows == 1) {
    if (oneRow_) return;
    out_ += "loop_";
    for (const std::string& tag : tags_) {
      out_ += '\n';
      out_ += tag;
    }
  }
  LoopText(const LoopText&) = delete;
  LoopText& operator=(const LoopText&) = delete;

  void Add(const std::string& value) {
    if (oneRow_) {
      AppendPair(tags_[column_], value, out_);
    } else {
      const bool field = cif::is_text_field(value);
      out_ += newLine_ || field ? '\n' : ' ';
      newLine_ = field;
      if (field)
        AppendTextField(value, out_);
      else
        out_ += value;
    }
    if (++column_ == tags_.size()) {
      column_ = 0;
      newLine_ = true;
    }
  }

  void Finish() {
    if (!oneRow_) out_ += '\n';
  }

 private:
  std::string& out_;
  const std::vector<std::string>& tags_;
  bool oneRow_;
  bool newLine_ = true;
  std::size_t column_ = 0;
};

// An item of the block as gemmi's writer writes it (Pdbx style).
void AppendItem(const cif::Item& item, std::string& out) {
  if (item.type == cif::ItemType::Pair) {
    AppendPair(item.pair[0], item.pair[1], out);
  } else if (item.type == cif::ItemType::Loop) {
    const cif::Loop& loop = item.loop;
    if (loop.values.empty() || loop.tags.empty()) return;
    const std::size_t rows = loop.length();
    // Of a loop of one row and a part of another, the one row only, as pairs.
    const std::size_t count = rows == 1 ? loop.tags.size() : loop.values.size();
    LoopText text(out, loop.tags, rows);
    for (std::size_t i = 0; i < count; ++i) text.Add(loop.values[i]);
    text.Finish();
  } else {
    std::ostringstream text;
    cif::write_out_item(text, item, cif::Style::Pdbx);
    out += text.str();
  }
}

// The placeholder loops of the `_atom_site` and `_atom_site_anisotrop` categories: their
// tags and this one value, which no parsed loop of several tags can hold.
const char kSitesMark[] = "\x01sites";

bool IsSitesPlaceholder(const cif::Item& item) {
  return item.type == cif::ItemType::Loop && item.loop.values.size() == 1 && item.loop.values[0] == kSitesMark;
}

bool HasAniso(const gemmi::Atom& atom) { return atom.aniso.nonzero(); }

template <typename Visit>
void ForEachAtom(const gemmi::Structure& st, Visit visit) {
  for (const gemmi::Model& model : st.models)
    for (const gemmi::Chain& chain : model.chains)
      for (const gemmi::Residue& residue : chain.residues)
        for (const gemmi::Atom& atom : residue.atoms) visit(model, chain, residue, atom);
}

// In the block, the two atom-site loops where gemmi's writer puts them, as placeholders
// (the structure's atoms are written straight into the text, not as some twenty strings
// each first): the `_atom_site` loop in the place of the category's first loop or pairs,
// else last; the anisotropic loop likewise when an atom has anisotropic data, else that
// category's first loop or pairs are erased.
void PlaceAtomSites(const gemmi::Structure& st, cif::Block& block) {
  cif::Loop& sites = block.init_mmcif_loop(
      "_atom_site.", {"id", "type_symbol", "label_atom_id", "label_alt_id", "label_comp_id", "label_asym_id",
                      "label_entity_id", "label_seq_id", "pdbx_PDB_ins_code", "Cartn_x", "Cartn_y", "Cartn_z",
                      "occupancy", "B_iso_or_equiv", "pdbx_formal_charge", "auth_seq_id", "auth_comp_id",
                      "auth_asym_id", "auth_atom_id", "pdbx_PDB_model_num"});
  sites.tags.emplace(sites.tags.begin(), "_atom_site.group_PDB");
  bool calcFlag = false;
  bool tlsGroup = false;
  bool aniso = false;
  ForEachAtom(st, [&](const gemmi::Model&, const gemmi::Chain&, const gemmi::Residue&, const gemmi::Atom& atom) {
    calcFlag = calcFlag || atom.calc_flag != gemmi::CalcFlag::NotSet;
    tlsGroup = tlsGroup || atom.tls_group_id >= 0;
    aniso = aniso || HasAniso(atom);
  });
  if (calcFlag) sites.tags.emplace_back("_atom_site.calc_flag");
  if (tlsGroup) sites.tags.emplace_back("_atom_site.pdbx_tls_group_id");
  sites.values = {kSitesMark};
  if (!aniso) {
    block.find_mmcif_category("_atom_site_anisotrop.").erase();
    return;
  }
  cif::Loop& anisoSites = block.init_mmcif_loop(
      "_atom_site_anisotrop.", {"id", "type_symbol", "U[1][1]", "U[2][2]", "U[3][3]", "U[1][2]", "U[1][3]", "U[2][3]"});
  anisoSites.values = {kSitesMark};
}

// The rows of the placeholder loop: what gemmi's writer gives for the structure's atoms,
// with the author columns of the residue and atom names beside the label ones (the same
// names: both sets of readers take the author ones first).
void AppendAtomSites(const gemmi::Structure& st, const cif::Loop& placeholder, std::string& out) {
  const bool anisoLoop = placeholder.tags.front().compare(0, 21, "_atom_site_anisotrop.") == 0;
  const bool groupPdb = !anisoLoop && placeholder.tags.front() == "_atom_site.group_PDB";
  const bool calcFlag = !anisoLoop && std::find(placeholder.tags.begin(), placeholder.tags.end(),
                                                "_atom_site.calc_flag") != placeholder.tags.end();
  const bool tlsGroup = !anisoLoop && std::find(placeholder.tags.begin(), placeholder.tags.end(),
                                                "_atom_site.pdbx_tls_group_id") != placeholder.tags.end();
  std::size_t rows = 0;
  ForEachAtom(st, [&](const gemmi::Model&, const gemmi::Chain&, const gemmi::Residue&, const gemmi::Atom& atom) {
    rows += !anisoLoop || HasAniso(atom);
  });
  LoopText loop(out, placeholder.tags, rows);
  int serial = 0;
  const gemmi::Residue* last = nullptr;
  std::string labelSeq;
  std::string authSeq;
  std::string entity;
  std::string compId;
  ForEachAtom(st, [&](const gemmi::Model& model, const gemmi::Chain& chain, const gemmi::Residue& residue,
                      const gemmi::Atom& atom) {
    ++serial;
    if (anisoLoop) {
      if (!HasAniso(atom)) return;
      loop.Add(std::to_string(serial));
      loop.Add(atom.element.uname());
      for (const float u : {atom.aniso.u11, atom.aniso.u22, atom.aniso.u33, atom.aniso.u12, atom.aniso.u13,
                            atom.aniso.u23})
        loop.Add(gemmi::to_str(u));
      return;
    }
    if (&residue != last) {
      last = &residue;
      labelSeq = residue.label_seq.str('.');
      authSeq = residue.seqid.num.str();
      compId = cif::quote(residue.name);
      const gemmi::Entity* of = gemmi::find_entity_of_subchain(residue.subchain, st.entities);
      entity = of != nullptr ? cif::quote(of->name) : gemmi::impl::string_or_dot(residue.entity_id);
    }
    if (groupPdb) loop.Add(residue.het_flag != 'H' ? "ATOM" : "HETATM");
    const std::string atomId = cif::quote(atom.name);
    loop.Add(std::to_string(serial));
    loop.Add(atom.element.uname());
    loop.Add(atomId);
    loop.Add(std::string(1, atom.altloc_or('.')));
    loop.Add(compId);
    loop.Add(gemmi::impl::subchain_or_dot(residue));
    loop.Add(entity);
    loop.Add(labelSeq);
    loop.Add(gemmi::impl::pdbx_icode(residue));
    loop.Add(Cif::StoredCoordinateText(atom.pos.x));
    loop.Add(Cif::StoredCoordinateText(atom.pos.y));
    loop.Add(Cif::StoredCoordinateText(atom.pos.z));
    loop.Add(gemmi::to_str(atom.occ));
    loop.Add(gemmi::to_str(atom.b_iso));
    loop.Add(std::to_string(atom.charge));
    loop.Add(authSeq);
    loop.Add(compId);
    loop.Add(gemmi::impl::qchain(chain.name));
    loop.Add(atomId);
    loop.Add(gemmi::impl::string_or_qmark(model.name));
    if (calcFlag) loop.Add(&".\0d\0c\0dum"[2 * static_cast<int>(atom.calc_flag)]);
    if (tlsGroup) loop.Add(gemmi::impl::int_or_qmark(atom.tls_group_id));
  });
  loop.Finish();
}

}  // namespace

std::string BlockText(const cif::Block& block, const gemmi::Structure* st, std::size_t expectedSize) {
  std::string text;
  text.reserve(expectedSize);
  text += "data_";
  text += block.name;
  text += "\n#\n";
  const cif::Item* previous = nullptr;
  for (const cif::Item& item : block.items) {
    if (item.type == cif::ItemType::Erased) continue;
    if (previous != nullptr && cif::should_be_separated_(*previous, item)) text += "#\n";
    if (st != nullptr && IsSitesPlaceholder(item))
      AppendAtomSites(*st, item.loop, text);
    else
      AppendItem(item, text);
    previous = &item;
  }
  text += "#\n";
  return text;
}

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool BlankOrEmpty(const std::string& text) { return text.empty() || text[0] == ' ' || text[0] == '\t'; }

bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

gemmi::Atom MakeAtom(const QZMMCIFAtomRecord& record, bool hasAniso) {
  gemmi::Atom atom;
  atom.serial = record.serial;
  atom.name = Trimmed(record.name);
  atom.altloc = record.altLoc == ' ' || record.altLoc == '\t' ? '\0' : record.altLoc;
  atom.pos = gemmi::Position(record.x, record.y, record.z);
  atom.occ = record.occupancy;
  atom.b_iso = record.bFactor;
  atom.element = gemmi::Element(record.atomicNum >= 1 && record.atomicNum <= 118 ? static_cast<int>(record.atomicNum) : 0);
  atom.charge = static_cast<signed char>(std::max(-128, std::min(127, record.charge)));
  if (hasAniso) {
    atom.aniso = {record.aniso[0], record.aniso[1], record.aniso[2], record.aniso[3], record.aniso[4], record.aniso[5]};
  }
  return atom;
}

// The residues' entity types as gemmi's add_entity_types gives them, but with the chain's
// polymer type found from its residues before the first water: gemmi weighs the residues
// of a polymer against the whole chain, and the residues of a molecule carry no entity
// types, so a chain with more waters than polymer residues (a PDB chain with its waters)
// would hold no polymer at all. Returns the polymer type of each chain.
std::map<const gemmi::Chain*, gemmi::PolymerType> AddEntityTypes(gemmi::Structure& st) {
  std::map<const gemmi::Chain*, gemmi::PolymerType> types;
  for (gemmi::Model& model : st.models)
    for (gemmi::Chain& chain : model.chains) {
      std::vector<gemmi::Residue>& residues = chain.residues;
      const auto water = std::find_if(residues.begin(), residues.end(), [](const gemmi::Residue& r) { return r.is_water(); });
      const gemmi::PolymerType type = gemmi::check_polymer_type(
          gemmi::ConstResidueSpan(residues.data(), static_cast<std::size_t>(water - residues.begin())));
      types[&chain] = type;
      auto it = residues.begin();
      for (; it != residues.end() && it->entity_type == gemmi::EntityType::Unknown && gemmi::is_polymer_residue(*it, type); ++it)
        it->entity_type = gemmi::EntityType::Polymer;
      for (; it != residues.end(); ++it)
        if (it->entity_type == gemmi::EntityType::Unknown)
          it->entity_type = it->is_water() ? gemmi::EntityType::Water : gemmi::EntityType::NonPolymer;
    }
  return types;
}

// The entities: the entity types, subchains where none are set, then an entity per entity
// id of the residues (a polymer of the polymer type of its chain), those gemmi makes for
// the rest, merged where equal; entities named by gemmi get the next free numbers.
void SetUpEntities(gemmi::Structure& st) {
  const std::map<const gemmi::Chain*, gemmi::PolymerType> types = AddEntityTypes(st);
  gemmi::assign_subchains(st, false);
  for (gemmi::Model& model : st.models)
    for (gemmi::Chain& chain : model.chains)
      for (gemmi::ResidueSpan& sub : chain.subchains()) {
        if (st.get_entity_of(sub) != nullptr || sub[0].entity_id.empty()) continue;
        gemmi::Entity& entity = gemmi::impl::find_or_add(st.entities, sub[0].entity_id);
        if (entity.entity_type == gemmi::EntityType::Unknown) entity.entity_type = sub[0].entity_type;
        if (entity.entity_type == gemmi::EntityType::Polymer && entity.polymer_type == gemmi::PolymerType::Unknown)
          entity.polymer_type = types.at(&chain);
        entity.subchains.push_back(sub.subchain_id());
      }
  gemmi::ensure_entities(st);
  gemmi::deduplicate_entities(st);
  long next = 0;
  for (const gemmi::Entity& entity : st.entities)
    if (IsNumber(entity.name) && entity.name.size() < 9) next = std::max(next, std::atol(entity.name.c_str()));
  for (gemmi::Entity& entity : st.entities)
    if (!IsNumber(entity.name)) entity.name = std::to_string(++next);
}

bool HighByte(char c) { return static_cast<unsigned char>(c) > 127; }

// The header records as text gemmi's PDB reader takes. It tells records apart by their
// first four bytes and residues by the bytes of their names, with shifts that a byte
// above 127 makes undefined, and it ends a line at a NUL or such a byte when it passes
// over the part of a line beyond column 120: each of these bytes is given to it as '?'.
// It reads the distance of a LINK or SSBOND record from columns 74-78 of a copy of the
// line that may end before: such a record longer than 72 columns is given 80. Atom
// records (which it tells by their first four letters) make atoms that the structure does
// not keep, and hash residue numbers with shifts that a negative number makes undefined;
// a DBREF2 record's ten-column numbers (columns 46-55 and 58-67) are read into an int
// that a larger number overflows: such records are left out.
std::string PDBHeaderText(const std::vector<std::string>& lines) {
  // A number as gemmi reads one from the columns: blanks, a sign, digits.
  const auto fitsInt = [](const std::string& line, std::size_t first, std::size_t width) {
    std::size_t i = first;
    const std::size_t end = std::min(line.size(), first + width);
    while (i < end && line[i] == ' ') ++i;
    if (i < end && (line[i] == '-' || line[i] == '+')) ++i;
    long long value = 0;
    for (; i < end && line[i] >= '0' && line[i] <= '9' && value <= INT_MAX; ++i) value = 10 * value + (line[i] - '0');
    return value <= INT_MAX;
  };
  std::string text;
  for (const std::string& line : lines) {
    std::string name = line.substr(0, 4);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "ATOM" || name == "HETA" || name == "ANIS") continue;
    if (name == "DBRE" && line.size() > 5 && line[5] == '2' && !(fitsInt(line, 45, 10) && fitsInt(line, 57, 10)))
      continue;
    const std::size_t start = text.size();
    for (const char c : line) text += c == '\0' || HighByte(c) ? '?' : c;
    const std::size_t length = text.size() - start;
    if ((name == "LINK" || name == "SSBO") && length > 72 && length < 80) text.append(80 - length, ' ');
    text += '\n';
  }
  return text;
}

// gemmi types residues (polymer, water, ligand) by their names with the same shifts: a
// name that holds a byte above 127 is typed under a stand-in, its bytes as '?', which no
// residue gemmi knows has. StandIns::Restore gives the residues their names back.
class StandIns {
 public:
  explicit StandIns(gemmi::Structure& st) {
    for (gemmi::Model& model : st.models)
      for (gemmi::Chain& chain : model.chains)
        for (gemmi::Residue& residue : chain.residues) {
          if (std::none_of(residue.name.begin(), residue.name.end(), HighByte)) continue;
          names_.emplace_back(&residue, residue.name);
          std::replace_if(residue.name.begin(), residue.name.end(), HighByte, '?');
        }
  }
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

  void Restore() {
    for (auto& [residue, name] : names_) residue->name = std::move(name);
    names_.clear();
  }

 private:
  std::vector<std::pair<gemmi::Residue*, std::string>> names_;
};

gemmi::Structure MakeStructure(const QZMMCIFWriteRecord& record) {
  gemmi::Structure st;
  if (!record.pdbHeaderLines.empty()) {
    st = gemmi::read_pdb_string(PDBHeaderText(record.pdbHeaderLines), "pdb.pdb");
    st.models.clear();
  }
  st.name = record.name;
  st.input_format = gemmi::CoorFormat::Pdb;
  gemmi::Model& model = st.find_or_add_model("1");
  for (std::size_t r = 0; r < record.residueStarts.size(); ++r) {
    const std::size_t start = record.residueStarts[r];
    const std::size_t end = r + 1 < record.residueStarts.size() ? record.residueStarts[r + 1] : record.atoms.size();
    const QZMMCIFAtomRecord& first = record.atoms[start];
    const std::string chainName = BlankOrEmpty(first.chain) ? "?" : first.chain;
    gemmi::Chain* chain = model.find_chain(chainName);
    if (chain == nullptr) {
      model.chains.emplace_back(chainName);
      chain = &model.chains.back();
    }
    gemmi::Residue residue;
    residue.name = Trimmed(first.residueName);
    residue.seqid = gemmi::SeqId(first.seqNum, first.insertCode);
    if (first.labelSeq > 0) residue.label_seq = first.labelSeq;
    residue.het_flag = first.hetero ? 'H' : 'A';
    residue.subchain = BlankOrEmpty(first.subChain) ? "?" : first.subChain;
    residue.entity_id = first.entity;
    for (std::size_t a = start; a < end; ++a) residue.atoms.push_back(MakeAtom(record.atoms[a], record.hasAniso[a]));
    chain->residues.push_back(std::move(residue));
  }
  StandIns standIns(st);
  SetUpEntities(st);
  gemmi::assign_label_seq_id(st, false);
  standIns.Restore();
  return st;
}

// The component ids of the block's atom sites (loops or pairs) that hold a byte above 127,
// which gemmi's structure builder would type with shifts it makes undefined (see
// StandIns), as stand-ins no component id of the block has; Restore gives the structure's
// residues their names.
class CompIdStandIns {
 public:
  explicit CompIdStandIns(cif::Block& block) {
    std::vector<std::string*> cells;
    std::set<std::string> names;
    for (cif::Item& item : block.items) {
      for (const char* tag : {"_atom_site.label_comp_id", "_atom_site.auth_comp_id"}) {
        if (item.type == cif::ItemType::Pair && gemmi::iequal(item.pair[0], tag)) cells.push_back(&item.pair[1]);
        if (item.type != cif::ItemType::Loop) continue;
        const int column = item.loop.find_tag(tag);
        if (column < 0) continue;
        for (std::size_t i = static_cast<std::size_t>(column); i < item.loop.values.size(); i += item.loop.width())
          cells.push_back(&item.loop.values[i]);
      }
    }
    for (const std::string* cell : cells) names.insert(cif::as_string(*cell));
    std::map<std::string, std::string> standIns;  // name -> stand-in
    unsigned count = 0;
    for (std::string* cell : cells) {
      std::string name = cif::as_string(*cell);
      if (std::none_of(name.begin(), name.end(), HighByte)) continue;
      std::string& standIn = standIns[name];
      if (standIn.empty()) {
        do {
          standIn = "?" + std::to_string(++count);
        } while (names.count(standIn) != 0);
        original_.emplace(standIn, std::move(name));
      }
      *cell = standIn;
    }
  }

  void Restore(gemmi::Structure& st) const {
    if (original_.empty()) return;
    for (gemmi::Model& model : st.models)
      for (gemmi::Chain& chain : model.chains)
        for (gemmi::Residue& residue : chain.residues) {
          const auto found = original_.find(residue.name);
          if (found != original_.end()) residue.name = found->second;
        }
  }

 private:
  std::map<std::string, std::string> original_;  // stand-in -> name
};

// A stored header as the writer starts from it: the first block of its text and the
// structure gemmi builds from that block without its atom sites, which lends the written
// structure its entity sequences, sequence references, fractional transformation and space
// group. Unusable when the text in the form asked could not be made or read.
struct StoredHeader {
  bool usable = false;
  bool hasBlock = false;
  std::size_t parsedSize = 0;  // the length of the text parsed
  cif::Block block;
  gemmi::Structure from;
};

// The forms of a stored header, as the cache of parsed headers keeps them apart.
enum StoredHeaderForm : int { kWholeHeader, kStubbedHeader };

// Reads the text into the header; throws std::exception when it is not CIF or its block
// cannot be read into a structure.
void ReadStoredHeader(const std::string& text, StoredHeader& header) {
  cif::Document document = QZReadCIFDocument(text);
  header.parsedSize = text.size();
  header.usable = true;
  if (document.blocks.empty()) return;
  cif::Block& stored = document.blocks.front();
  cif::Block withoutSites(stored.name);
  for (const cif::Item& item : stored.items)
    if (!(item.type == cif::ItemType::Loop && !item.loop.tags.empty() &&
          item.loop.tags.front().compare(0, 11, "_atom_site.") == 0))
      withoutSites.items.push_back(item);
  QZCheckMMCIFIntegerRange(withoutSites);
  // Atom sites in pairs or in loops of other tags first are still there.
  const CompIdStandIns standIns(withoutSites);
  header.from = gemmi::make_structure_from_block(withoutSites);
  header.block = std::move(stored);
  header.hasBlock = true;
}

// The header in the form asked: whole, or with the atom-site loops, which a macromolecule's
// atom sites replace, cut to stubs. Text that does not read makes the whole form throw and
// the stubbed form unusable, as does text that cannot be cut.
StoredHeader MakeStoredHeader(const std::string& text, StoredHeaderForm form) {
  StoredHeader header;
  if (form == kWholeHeader) {
    ReadStoredHeader(text, header);
    return header;
  }
  std::string stubbed;
  if (!QZStubCIFLoops(text, {"_atom_site.", "_atom_site_anisotrop."}, stubbed)) return header;
  try {
    ReadStoredHeader(stubbed, header);
  } catch (const std::exception&) {
    return StoredHeader();
  }
  return header;
}

// The parsed headers of the molecules written last, shared by all threads: a molecule
// written again with its header unchanged, or a copy of it, is not parsed again.
std::shared_ptr<const StoredHeader> FindStoredHeader(const std::string& text, StoredHeaderForm form) {
  static QZParsedTextCache<StoredHeader, 4> cache;
  return cache.Get(text, form, [form](const std::string& stored) { return MakeStoredHeader(stored, form); });
}

// What the stored header lends the structure.
void UseStoredData(const gemmi::Structure& from, gemmi::Structure& st) {
  for (gemmi::Entity& entity : st.entities) {
    const auto it = std::find_if(from.entities.begin(), from.entities.end(),
                                 [&](const gemmi::Entity& e) { return e.name == entity.name; });
    if (it == from.entities.end()) continue;
    if (!it->full_sequence.empty()) entity.full_sequence = it->full_sequence;
    if (!it->dbrefs.empty()) entity.dbrefs = it->dbrefs;
  }
  if (from.cell.explicit_matrices) st.cell.set_matrices_from_fract(from.cell.frac);
  if (!from.spacegroup_hm.empty()) st.spacegroup_hm = from.spacegroup_hm;
}

// gemmi finds the nearest image of a connection's partner by rounding fractional
// differences to int, undefined for values that are not finite or out of an int's range:
// a cell whose matrices are not finite (a zero length, angles no cell has) is no cell, and
// a connection of an atom whose fractional position is not finite or lies beyond a
// million cells is measured as it stands (in the same unit).
void KeepNearestImagesDefined(gemmi::Structure& st) {
  gemmi::UnitCell& cell = st.cell;
  if (!cell.is_crystal()) return;
  const auto finite = [](const gemmi::Transform& t) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (!std::isfinite(t.mat.a[i][j])) return false;
    return std::isfinite(t.vec.x) && std::isfinite(t.vec.y) && std::isfinite(t.vec.z);
  };
  if (!(std::isfinite(cell.volume) && cell.volume > 0) || !finite(cell.frac) || !finite(cell.orth)) {
    cell = gemmi::UnitCell();
    return;
  }
  if (st.models.empty()) return;
  const auto placed = [&cell](const gemmi::Atom* atom) {
    if (atom == nullptr) return true;
    const gemmi::Fractional f = cell.fractionalize(atom->pos);
    return std::fabs(f.x) < 1e6 && std::fabs(f.y) < 1e6 && std::fabs(f.z) < 1e6;
  };
  for (gemmi::Connection& connection : st.connections)
    if (!placed(st.models.front().find_cra(connection.partner1, true).atom) ||
        !placed(st.models.front().find_cra(connection.partner2, true).atom))
      connection.asu = gemmi::Asu::Same;
}

// The polymer residues of a span in sequence: each run of residues of one sequence id (a
// residue and those that stand in its place) is one item of the sequence.
using SequenceItems = std::vector<std::vector<gemmi::Residue*>>;

SequenceItems PolymerItems(gemmi::ResidueSpan span) {
  SequenceItems items;
  for (gemmi::Residue& residue : span) {
    if (residue.entity_type != gemmi::EntityType::Polymer) continue;
    if (items.empty() || items.back().front()->seqid != residue.seqid) items.emplace_back();
    items.back().push_back(&residue);
  }
  return items;
}

// An item as a sequence holds it: the names of its residues, each once, joined by ','.
std::string ItemText(const std::vector<gemmi::Residue*>& item) {
  std::string text;
  std::set<std::string> names;
  for (const gemmi::Residue* residue : item) {
    if (!names.insert(residue->name).second) continue;
    if (!text.empty()) text += ',';
    text += residue->name;
  }
  return text;
}

// The sequence of each polymer entity that has none, from the residues of its first
// subchain, when they are numbered 1, 2, ... in order or not at all; the residues of the
// entity's subchains that have this sequence and no numbers are numbered along it.
void FillSequencesFromResidues(gemmi::Structure& st) {
  if (st.models.empty()) return;
  gemmi::Model& model = st.models.front();
  for (gemmi::Entity& entity : st.entities) {
    if (entity.entity_type != gemmi::EntityType::Polymer || !entity.full_sequence.empty()) continue;
    std::vector<SequenceItems> spans;
    for (const std::string& subchain : entity.subchains)
      for (gemmi::Chain& chain : model.chains)
        if (gemmi::ResidueSpan span = chain.get_subchain(subchain)) {
          SequenceItems items = PolymerItems(span);
          if (!items.empty()) spans.push_back(std::move(items));
        }
    if (spans.empty()) continue;
    bool numbered = false;
    bool unnumbered = false;
    bool inOrder = true;
    for (std::size_t i = 0; i < spans.front().size(); ++i) {
      for (const gemmi::Residue* residue : spans.front()[i]) {
        if (!residue->label_seq) {
          unnumbered = true;
        } else {
          numbered = true;
          inOrder = inOrder && *residue->label_seq == static_cast<int>(i + 1);
        }
      }
    }
    if (!inOrder || (numbered && unnumbered)) continue;
    for (const auto& item : spans.front()) entity.full_sequence.push_back(ItemText(item));
    for (SequenceItems& items : spans) {
      if (items.size() != entity.full_sequence.size()) continue;
      bool fits = true;
      for (std::size_t i = 0; fits && i < items.size(); ++i) {
        fits = ItemText(items[i]) == entity.full_sequence[i];
        for (const gemmi::Residue* residue : items[i]) fits = fits && !residue->label_seq;
      }
      if (!fits) continue;
      for (std::size_t i = 0; i < items.size(); ++i)
        for (gemmi::Residue* residue : items[i]) residue->label_seq = static_cast<int>(i + 1);
    }
  }
}

// A stored space-group name as plain text: quotes and "?" gone.
std::string PlainName(const std::string& stored) {
  std::vector<std::string> values{stored};
  QZUnquoteCIFValues(values);
  return values.front();
}

// What the molecule's crystal data lend the structure: its cell and space group.
void UseCrystalData(const QZMMCIFWriteRecord& record, gemmi::Structure& st) {
  const std::vector<double>& cell = record.cell;
  st.cell.set(cell[0], cell[1], cell[2], cell[3] * kCifDegreesPerRadian, cell[4] * kCifDegreesPerRadian,
              cell[5] * kCifDegreesPerRadian);
  const std::string hm = PlainName(record.spaceGroupNameHM);
  if (!hm.empty()) st.spacegroup_hm = hm;
}

// The molecule's crystal data in the `_cell` and `_symmetry` categories that the writer
// wrote from the structure: the cell's values as the shortest texts that read back to
// them, the space-group number and the Hall symbol.
void WriteCrystalData(const QZMMCIFWriteRecord& record, const gemmi::MmcifOutputGroups& groups, cif::Block& block) {
  if (groups.cell) {
    cif::ItemSpan span(block.items, "_cell.");
    static const char* const kTags[6] = {"_cell.length_a",    "_cell.length_b",   "_cell.length_c",
                                         "_cell.angle_alpha", "_cell.angle_beta", "_cell.angle_gamma"};
    for (std::size_t i = 0; i < 6; ++i)
      span.set_pair(kTags[i], i < 3 ? Cif::ShortestNumberText(record.cell[i]) : Cif::CellAngleText(record.cell[i]));
  }
  if (groups.symmetry) {
    cif::ItemSpan span(block.items, "_symmetry.");
    if (record.spaceGroupNumber != 0)
      span.set_pair("_symmetry.Int_Tables_number", std::to_string(record.spaceGroupNumber));
    const std::string hall = PlainName(record.spaceGroupNameHall);
    if (!hall.empty()) span.set_pair("_symmetry.space_group_name_Hall", cif::quote(hall));
  }
}

bool HasCategory(const cif::Block& block, const std::string& category) {
  for (const cif::Item& item : block.items) {
    if (item.type == cif::ItemType::Pair && item.pair[0].compare(0, category.size(), category) == 0) return true;
    if (item.type == cif::ItemType::Loop && !item.loop.tags.empty() &&
        item.loop.tags.front().compare(0, category.size(), category) == 0)
      return true;
  }
  return false;
}

// A value of a pair, or of a loop of one row.
bool HasSingleValue(cif::Block& block, const std::string& tag) {
  if (block.find_value(tag) != nullptr) return true;
  const cif::Column column = block.find_loop(tag);
  return column.item() != nullptr && column.length() == 1;
}

bool Missing(const cif::Block& block, std::initializer_list<const char*> tags) {
  for (const char* tag : tags)
    if (!block.has_tag(tag)) return true;
  return false;
}

// The names of the connections' types, as `_struct_conn.conn_type_id` writes them.
const char* TypeText(QZMMCIFConnectionType type) {
  switch (type) {
    case QZMMCIFConnectionType::Disulfide: return "disulf";
    case QZMMCIFConnectionType::MetalCoordination: return "metalc";
    case QZMMCIFConnectionType::HydrogenBond: return "hydrog";
    case QZMMCIFConnectionType::Covalent: return "covale";
    default: return ".";
  }
}

gemmi::Connection::Type GemmiType(QZMMCIFConnectionType type) {
  switch (type) {
    case QZMMCIFConnectionType::Covalent: return gemmi::Connection::Covale;
    case QZMMCIFConnectionType::Disulfide: return gemmi::Connection::Disulf;
    case QZMMCIFConnectionType::HydrogenBond: return gemmi::Connection::Hydrog;
    case QZMMCIFConnectionType::MetalCoordination: return gemmi::Connection::MetalC;
    default: return gemmi::Connection::Unknown;
  }
}

gemmi::AtomAddress Address(const QZMMCIFPartnerRecord& partner) {
  gemmi::AtomAddress address;
  address.chain_name = partner.chain;
  address.res_id.seqid = gemmi::SeqId(partner.seqNum, partner.insertCode);
  address.res_id.name = partner.residueName;
  address.atom_name = Trimmed(partner.atomName);
  return address;
}

// The connections of the record that the structure does not hold yet, each named after its
// type with the first free number of that type (disulf1, covale2, ...).
// The stated bond orders of the connections, by connection name.
using StatedOrders = std::map<std::string, unsigned>;

void AddConnections(const QZMMCIFWriteRecord& record, gemmi::Structure& st, StatedOrders& orders) {
  std::map<std::string, int> counters;
  std::set<std::string> names;
  for (const gemmi::Connection& c : st.connections) names.insert(c.name);
  for (const QZMMCIFConnectionRecord& in : record.connections) {
    gemmi::Connection connection;
    const std::string text = TypeText(in.type);
    int& counter = counters.emplace(text, 1).first->second;
    while (names.count(text + std::to_string(counter)) != 0) ++counter;
    connection.name = text + std::to_string(counter);
    connection.type = GemmiType(in.type);
    connection.asu = gemmi::Asu::Any;
    connection.partner1 = Address(in.partner1);
    connection.partner2 = Address(in.partner2);
    if (st.find_connection(connection.partner1, connection.partner2) != nullptr) continue;
    names.insert(connection.name);
    if (in.order != 0) orders[connection.name] = in.order;
    st.connections.push_back(std::move(connection));
  }
}

// The `pdbx_value_order` column of the `_struct_conn` loop gemmi wrote, for the
// connections of stated order ("?" for the others).
void WriteStatedOrders(const StatedOrders& orders, cif::Block& block) {
  if (orders.empty()) return;
  cif::Table table = block.find_mmcif_category("_struct_conn.");
  if (!table.ok() || table.loop_item == nullptr) return;
  cif::Loop& loop = table.loop_item->loop;
  const int idColumn = loop.find_tag("_struct_conn.id");
  if (idColumn < 0 || loop.find_tag("_struct_conn.pdbx_value_order") >= 0) return;
  const std::size_t width = loop.width();
  std::vector<std::string> values;
  values.reserve(loop.values.size() + loop.length());
  for (std::size_t row = 0; row < loop.length(); ++row) {
    const auto first = loop.values.begin() + static_cast<std::ptrdiff_t>(row * width);
    values.insert(values.end(), first, first + static_cast<std::ptrdiff_t>(width));
    const auto found = orders.find(loop.values[row * width + static_cast<std::size_t>(idColumn)]);
    const QZChemCompBondType type =
        found == orders.end() ? QZChemCompBondType::Unspecified : QZChemCompBondTypeOfOrder(found->second);
    values.emplace_back(type == QZChemCompBondType::Unspecified ? "?" : QZChemCompBondTypeText(type));
  }
  loop.tags.emplace_back("_struct_conn.pdbx_value_order");
  loop.values = std::move(values);
}

// A modified residue as a MODRES record or a `_pdbx_struct_mod_residue` row gives it; the
// label fields as given serve a residue that the structure does not hold.
struct ModifiedResidue {
  std::string chain;  // author numbering
  std::string seqNum;
  std::string insertCode;
  std::string name;
  std::string parent;  // the standard residue it derives from
  std::string details;
  std::string labelAsym;
  std::string labelSeq;
};

std::string Column(const std::string& line, std::size_t first, std::size_t width) {
  return first < line.size() ? Trimmed(line.substr(first, width)) : std::string();
}

// The MODRES records among the header records: residue name in columns 13-15, chain 17,
// number 19-22, insertion code 23, standard residue 25-27, comment 30-70.
void AddModifiedResidues(const std::vector<std::string>& lines, std::vector<ModifiedResidue>& out) {
  for (const std::string& line : lines) {
    if (line.compare(0, 6, "MODRES") != 0) continue;
    ModifiedResidue residue;
    residue.name = Column(line, 12, 3);
    residue.chain = Column(line, 16, 1);
    if (residue.chain.empty()) residue.chain = "?";
    residue.seqNum = Column(line, 18, 4);
    residue.insertCode = Column(line, 22, 1);
    residue.parent = Column(line, 24, 3);
    residue.details = Column(line, 29, 41);
    out.push_back(std::move(residue));
  }
}

// The rows of the block's `_pdbx_struct_mod_residue` category.
void AddModifiedResidues(cif::Block& block, std::vector<ModifiedResidue>& out) {
  static const char* const kTags[] = {"auth_asym_id",   "auth_seq_id", "PDB_ins_code",  "auth_comp_id", "label_comp_id",
                                      "parent_comp_id", "details",     "label_asym_id", "label_seq_id"};
  std::vector<cif::Column> columns;
  int rows = -1;
  for (const char* tag : kTags) {
    columns.push_back(block.find_values(std::string("_pdbx_struct_mod_residue.") + tag));
    if (columns.back()) rows = rows < 0 ? columns.back().length() : std::min(rows, columns.back().length());
  }
  const auto text = [&](std::size_t k, int row) { return columns[k] ? columns[k].str(row) : std::string(); };
  // Residues given already (by MODRES records) are passed over.
  const auto key = [](const ModifiedResidue& r) { return std::make_tuple(r.chain, r.seqNum, r.insertCode, r.name); };
  std::set<decltype(key(ModifiedResidue()))> known;
  for (const ModifiedResidue& residue : out) known.insert(key(residue));
  for (int row = 0; row < rows; ++row) {
    ModifiedResidue residue;
    residue.chain = text(0, row);
    residue.seqNum = text(1, row);
    residue.insertCode = text(2, row);
    residue.name = text(3, row);
    if (residue.name.empty()) residue.name = text(4, row);
    residue.parent = text(5, row);
    residue.details = text(6, row);
    residue.labelAsym = text(7, row);
    residue.labelSeq = text(8, row);
    if (known.insert(key(residue)).second) out.push_back(std::move(residue));
  }
}

// The residue of the first model that the modified residue names, or null.
class ResidueFinder {
 public:
  explicit ResidueFinder(const gemmi::Structure& st) {
    if (st.models.empty()) return;
    for (const gemmi::Chain& chain : st.models.front().chains)
      for (const gemmi::Residue& residue : chain.residues)
        residues_.emplace(std::make_tuple(chain.name, *residue.seqid.num, residue.seqid.icode, residue.name), &residue);
  }

  const gemmi::Residue* Find(const ModifiedResidue& modified) const {
    int number = 0;
    const char* end = modified.seqNum.data() + modified.seqNum.size();
    const auto [stop, error] = std::from_chars(modified.seqNum.data(), end, number);
    if (modified.seqNum.empty() || error != std::errc() || stop != end) return nullptr;
    const char icode = modified.insertCode.empty() ? ' ' : modified.insertCode[0];
    const auto found = residues_.find(std::make_tuple(modified.chain, number, icode, modified.name));
    return found != residues_.end() ? found->second : nullptr;
  }

 private:
  std::map<std::tuple<std::string, int, char, std::string>, const gemmi::Residue*> residues_;
};

std::string ValueOrUnknown(const std::string& text) { return text.empty() ? "?" : cif::quote(text); }

// `_pdbx_struct_mod_residue` of the modified residues, with the label fields of the
// structure's residues.
void WriteModifiedResidues(const std::vector<ModifiedResidue>& residues, const gemmi::Structure& st,
                           cif::Block& block) {
  if (residues.empty()) return;
  cif::Loop& loop = block.init_mmcif_loop(
      "_pdbx_struct_mod_residue.", {"id", "label_asym_id", "label_seq_id", "label_comp_id", "auth_asym_id",
                                    "auth_seq_id", "auth_comp_id", "PDB_ins_code", "parent_comp_id", "details"});
  const ResidueFinder finder(st);
  int id = 0;
  for (const ModifiedResidue& modified : residues) {
    const gemmi::Residue* residue = finder.Find(modified);
    const std::string name = ValueOrUnknown(modified.name);
    loop.add_row({std::to_string(++id),
                  residue != nullptr ? gemmi::impl::subchain_or_dot(*residue) : ValueOrUnknown(modified.labelAsym),
                  residue != nullptr ? residue->label_seq.str('?') : ValueOrUnknown(modified.labelSeq), name,
                  ValueOrUnknown(modified.chain), ValueOrUnknown(modified.seqNum), name,
                  ValueOrUnknown(modified.insertCode), ValueOrUnknown(modified.parent),
                  ValueOrUnknown(modified.details)});
  }
}

std::string Number(double value) {
  std::ostringstream out;
  out.precision(6);
  out << std::fixed << value;
  std::string text = out.str();
  while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  return text;
}

// The component tables, written here: gemmi's own writer names the bond order column
// `type`, writes ids unquoted and leaves out coordinates.
void AddChemCompTables(const QZMMCIFWriteRecord& record, cif::Block& block, bool coordinates) {
  if (record.compTables.empty()) return;
  bool withXyz = false;
  for (const QZChemComp& comp : record.compTables) withXyz = withXyz || (coordinates && comp.hasCoordinates);
  std::vector<std::string> atomTags = {"comp_id", "atom_id", "type_symbol", "type_energy", "charge"};
  if (withXyz) atomTags.insert(atomTags.end(), {"model_Cartn_x", "model_Cartn_y", "model_Cartn_z"});
  cif::Loop& atoms = block.init_mmcif_loop("_chem_comp_atom.", atomTags);
  for (const QZChemComp& comp : record.compTables)
    for (const QZChemCompAtom& atom : comp.atoms) {
      std::vector<std::string> row = {cif::quote(comp.name), cif::quote(atom.id),
                                      gemmi::Element(static_cast<int>(atom.atomicNum)).uname(), ".",
                                      std::to_string(static_cast<int>(atom.charge))};
      if (withXyz) row.insert(row.end(), {Number(atom.x), Number(atom.y), Number(atom.z)});
      atoms.add_row(row);
    }
  cif::Loop& bonds = block.init_mmcif_loop(
      "_chem_comp_bond.", {"comp_id", "atom_id_1", "atom_id_2", "value_order", "pdbx_aromatic_flag",
                           "pdbx_stereo_config", "value_dist", "value_dist_esd", "value_dist_nucleus",
                           "value_dist_nucleus_esd"});
  for (const QZChemComp& comp : record.compTables)
    for (const QZChemCompBond& bond : comp.bonds)
      bonds.add_row({cif::quote(comp.name), cif::quote(bond.id1), cif::quote(bond.id2),
                     QZChemCompBondTypeText(bond.type), bond.aromatic ? "Y" : "N", "N", Number(bond.length), "0",
                     "?", "?"});
}

// `_chem_comp` rows with the descriptions of the record (gemmi writes only id and type).
void WriteChemCompRows(const QZMMCIFWriteRecord& record, const gemmi::Structure& st, cif::Block& block) {
  std::set<std::string> names;
  for (const gemmi::Model& model : st.models)
    for (const gemmi::Chain& chain : model.chains)
      for (const gemmi::Residue& residue : chain.residues) names.insert(residue.name);
  for (const gemmi::Entity& entity : st.entities)
    for (const std::string& item : entity.full_sequence) names.insert(gemmi::Entity::first_mon(item));
  cif::Loop& loop = block.init_mmcif_loop(
      "_chem_comp.", {"id", "type", "mon_nstd_flag", "name", "pdbx_synonyms", "formula", "formula_weight"});
  for (const std::string& name : names) {
    const auto it = std::find_if(record.compInfos.begin(), record.compInfos.end(),
                                 [&](const QZMMCIFChemCompInfo& info) { return info.id == name; });
    if (it == record.compInfos.end()) {
      loop.add_row({cif::quote(name), ".", "?", "?", "?", "?", "?"});
      continue;
    }
    loop.add_row({cif::quote(it->id), cif::quote(it->type), it->monNstdFlag.empty() ? "?" : cif::quote(it->monNstdFlag),
                  cif::quote(it->name), "?", cif::quote(it->formula), Number(it->weight)});
  }
}

// Pairs with an empty tag and loops without values go.
void PruneEmptyItems(cif::Block& block) {
  block.items.erase(std::remove_if(block.items.begin(), block.items.end(),
                                   [](const cif::Item& item) {
                                     return (item.type == cif::ItemType::Pair && item.pair[0].empty()) ||
                                            (item.type == cif::ItemType::Loop && item.loop.values.empty());
                                   }),
                    block.items.end());
}

void MoveToFront(cif::Block& block, const std::vector<std::string>& tags) {
  int position = 0;
  for (const std::string& tag : tags) {
    if (!HasSingleValue(block, tag)) continue;
    block.move_item(static_cast<int>(block.get_index(tag)), position++);
  }
}

// The text of the record, starting from the given form of its stored header; false,
// writing nothing, when that form is unusable.
bool MakeText(const QZMMCIFWriteRecord& record, StoredHeaderForm form, std::string& text) {
  gemmi::Structure st = MakeStructure(record);
  std::shared_ptr<const StoredHeader> header;
  if (record.hasStoredHeader) {
    try {
      header = FindStoredHeader(*record.storedHeader, form);
    } catch (const std::exception& error) {
      throw QZStoredHeaderError(error.what());
    }
    if (!header->usable) return false;
    UseStoredData(header->from, st);
  }
  if (record.hasCrystal) UseCrystalData(record, st);
  cif::Block block = header != nullptr && header->hasBlock ? header->block : cif::Block();
  const bool macro = !record.chemCompDocument;
  const bool* on = record.switches;
  if (macro) FillSequencesFromResidues(st);
  std::vector<ModifiedResidue> modified;
  if (on[kPerceiveStruct]) {
    AddModifiedResidues(record.pdbHeaderLines, modified);
    AddModifiedResidues(block, modified);
  }

  StatedOrders orders;
  gemmi::MmcifOutputGroups groups(false);
  groups.block_name = groups.entry = groups.atom_type = groups.group_pdb = true;
  groups.atoms = macro;
  if (!macro) {
    AddChemCompTables(record, block, true);
    groups.chem_comp = true;
  }
  groups.entity = on[kPerceiveEntity] || Missing(block, {"_entity.id", "_entity.type"});
  groups.entity_poly = on[kPerceiveEntity] || Missing(block, {"_entity_poly.entity_id", "_entity_poly.type"});
  if (macro) {
    groups.entity_poly_seq =
        on[kPerceiveEntity] ||
        Missing(block, {"_entity_poly_seq.entity_id", "_entity_poly_seq.num", "_entity_poly_seq.mon_id"});
    if (on[kPerceiveChemComp] || !HasCategory(block, "_chem_comp.")) {
      groups.chem_comp = true;
      AddChemCompTables(record, block, false);
    }
    groups.cell = on[kPerceiveCell] || !HasCategory(block, "_cell.");
    groups.scale = on[kPerceiveCell];
    groups.symmetry = on[kPerceiveSymmetry] || Missing(block, {"_symmetry.entry_id", "_symmetry.space_group_name_H-M"});
    groups.exptl = groups.diffrn = groups.reflns = groups.refine = groups.tls = on[kPerceiveExperiment];
    groups.database_status = groups.author = groups.origx = groups.software = on[kPerceiveOther];
  }
  if (on[kPerceiveStruct]) {
    // The structure groups made again, and the modified residues, for which gemmi's writer
    // has no group (`modified`, WriteModifiedResidues).
    st.connections.clear();
    AddConnections(record, st, orders);
    groups.struct_ref = groups.title_keywords = groups.ncs = groups.struct_asym = groups.struct_conf =
        groups.struct_sheet = groups.struct_biol = groups.assembly = groups.conn = groups.cis = true;
  } else {
    groups.struct_asym = !HasCategory(block, "_struct_asym.");
    groups.assembly = !HasCategory(block, "_pdbx_struct_assembly.");
    if (!HasCategory(block, "_struct_conn.")) {
      groups.conn = true;
      AddConnections(record, st, orders);
    }
  }
  KeepNearestImagesDefined(st);
  // The atom sites as gemmi would write them between the groups before them and the two
  // after (tls, software), but as placeholders.
  if (groups.atoms) {
    gemmi::MmcifOutputGroups before = groups;
    before.atoms = before.tls = before.software = false;
    gemmi::update_mmcif_block(st, block, before);
    WriteModifiedResidues(modified, st, block);
    PlaceAtomSites(st, block);
    gemmi::MmcifOutputGroups after(false);
    after.tls = groups.tls;
    after.software = groups.software;
    if (after.tls || after.software) gemmi::update_mmcif_block(st, block, after);
  } else {
    gemmi::update_mmcif_block(st, block, groups);
    WriteModifiedResidues(modified, st, block);
  }
  if (groups.chem_comp) WriteChemCompRows(record, st, block);
  if (record.hasCrystal) WriteCrystalData(record, groups, block);
  WriteStatedOrders(orders, block);
  PruneEmptyItems(block);
  if (macro)
    MoveToFront(block, {"_entry.id"});
  else
    MoveToFront(block, {"_entry.id", "_chem_comp.id", "_chem_comp_atom.comp_id", "_chem_comp_bond.comp_id"});
  // Room for the header and about a line of `_atom_site` per atom.
  text = BlockText(block, &st, (header != nullptr ? header->parsedSize : 0) + 128 * record.atoms.size());
  return true;
}

}  // namespace

std::string QZMakeMMCIFText(const QZMMCIFWriteRecord& record) {
  // A macromolecule's atom sites are written from the molecule, replacing the loops of the
  // stored header in their places: the header is parsed with those loops as stubs. Should
  // that fail, the header as it stands gives the failure its message.
  std::string text;
  if (record.hasStoredHeader && !record.chemCompDocument) {
    try {
      if (MakeText(record, kStubbedHeader, text)) return text;
    } catch (const std::exception&) {
    }
  }
  MakeText(record, kWholeHeader, text);
  return text;
}

namespace {

// The HEADER record's date: gemmi takes the month of a ten-character deposition date as an
// index into its table of month names without a check, reading past the table for a month
// above 13 or one that is not two digits. Such a month is written as unknown ("???"), the
// name the table keeps for 13.
void KeepDepositionMonthInRange(gemmi::Structure& st) {
  const auto found = st.info.find("_pdbx_database_status.recvd_initial_deposition_date");
  if (found == st.info.end() || found->second.size() != 10) return;
  std::string& date = found->second;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const int month = digit(date[5]) && digit(date[6]) ? 10 * (date[5] - '0') + (date[6] - '0') : 0;
  if (month < 1 || month > 13) date.replace(5, 2, "13");
}

// Residue numbers gemmi's PDB header writer can write: four columns, decimal from -999 to
// 9999, then hybrid-36 up to 1223055. For a smaller one it reads before its table of
// digits, for one not given it overflows.
bool WritableNumber(const gemmi::SeqId& seqid) {
  return seqid.num && *seqid.num >= -999 && *seqid.num <= 1223055;
}

// What gemmi's PDB header writer cannot write is left out: the sequence of an entity with
// a residue name longer than the four columns SEQRES gives it (gemmi copies such a name in
// front of its line), and records, residues and references of numbers it cannot write
// (a reference whose author numbers are not given would be numbered by label arithmetic
// that overflows on such numbers too).
void KeepHeaderRecordsWritable(gemmi::Structure& st) {
  for (gemmi::Entity& entity : st.entities) {
    if (std::any_of(entity.full_sequence.begin(), entity.full_sequence.end(),
                    [](const std::string& item) { return gemmi::Entity::first_mon(item).size() > 4; }))
      entity.full_sequence.clear();
    auto& refs = entity.dbrefs;
    refs.erase(std::remove_if(refs.begin(), refs.end(),
                              [](const gemmi::Entity::DbRef& ref) {
                                return !WritableNumber(ref.seq_begin) || !WritableNumber(ref.seq_end);
                              }),
               refs.end());
  }
  auto& helices = st.helices;
  helices.erase(std::remove_if(helices.begin(), helices.end(),
                               [](const gemmi::Helix& helix) {
                                 return !WritableNumber(helix.start.res_id.seqid) ||
                                        !WritableNumber(helix.end.res_id.seqid);
                               }),
                helices.end());
  for (gemmi::Sheet& sheet : st.sheets) {
    auto& strands = sheet.strands;
    strands.erase(std::remove_if(strands.begin(), strands.end(),
                                 [](const gemmi::Sheet::Strand& strand) {
                                   return !WritableNumber(strand.start.res_id.seqid) ||
                                          !WritableNumber(strand.end.res_id.seqid);
                                 }),
                  strands.end());
    for (gemmi::Sheet::Strand& strand : strands)
      for (gemmi::AtomAddress* atom : {&strand.hbond_atom1, &strand.hbond_atom2})
        if (atom->res_id.seqid.num && !WritableNumber(atom->res_id.seqid))
          atom->res_id.seqid.num = gemmi::SeqId::OptionalNum();
  }
  for (gemmi::Model& model : st.models) {
    for (gemmi::Chain& chain : model.chains) {
      auto& residues = chain.residues;
      residues.erase(std::remove_if(residues.begin(), residues.end(),
                                    [](const gemmi::Residue& residue) { return !WritableNumber(residue.seqid); }),
                     residues.end());
    }
    auto& chains = model.chains;
    chains.erase(std::remove_if(chains.begin(), chains.end(), [](const gemmi::Chain& c) { return c.residues.empty(); }),
                 chains.end());
  }
}

}  // namespace

bool QZMMCIFHeaderToPDBLines(const std::string& header, std::vector<std::string>& lines) {
  try {
    cif::Document document = QZReadCIFDocument(header);
    if (document.blocks.empty()) return false;
    QZCheckMMCIFIntegerRange(document.blocks.front());
    const CompIdStandIns standIns(document.blocks.front());
    gemmi::Structure st = gemmi::make_structure_from_block(document.blocks.front());
    standIns.Restore(st);
    KeepDepositionMonthInRange(st);
    KeepHeaderRecordsWritable(st);
    KeepNearestImagesDefined(st);
    const std::string text = gemmi::make_pdb_headers(st);
    std::vector<std::string> out;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    lines = std::move(out);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace QZChem
