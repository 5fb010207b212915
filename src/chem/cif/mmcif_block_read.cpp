// An mmCIF block read into model records: gemmi's grammar with the atom-site table read row
// by row, gemmi's structure built from the block, and its models and connections copied
// into the records the molecules are built from.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gemmi/cif.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/numb.hpp>

#include "chem/cif/internal/gemmi_document.h"
#include "chem/cif/internal/mmcif_integer_range.h"
#include "chem/cif/internal/mmcif_records.h"

namespace QZChem {

namespace cif = gemmi::cif;

namespace {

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
    document = QZReadCIFDocument(text);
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
