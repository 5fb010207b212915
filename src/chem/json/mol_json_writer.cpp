// Writing molecule documents (mol_json.h).

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chem/json/json_document.h"
#include "chem/json/json_names.h"
#include "chem/json/json_writer.h"
#include "chem/json/mol_json.h"
#include "chem/json/styles_json.h"
#include "chem/json/internal/mol_json_limits.h"
#include "chem/json/internal/perceived_names.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/coord_dimension.h"
#include "chem/model/group.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/perceived.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "chem/model/mol_style.h"
#include "chem/model/style_data.h"
#include "chem/model/tag_data.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/stereo_3d.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;

// The four key lists are in alphabetical order and go to WriteGenericData together with the object
// whose generic data is being written. They name the members that belong to the format itself, so
// a member added to the writer below needs its key here too.
constexpr std::array<const char*, 15> kMolReserved = {
    "atomdefaults", "atoms", "bonddefaults", "bonds", "conformers", "perceived", "qzhint", "residues",
    "rxn",          "sddata", "smiles",      "styles", "title",     "type",      "version"};
constexpr std::array<const char*, 7> kConfReserved = {"active", "coords", "dimension", "groups",
                                                      "qzhint", "sddata", "title"};
constexpr std::array<const char*, 7> kBondReserved = {"aromatic", "atoms", "chiral", "order",
                                                      "qzhint",   "ring",  "stereo"};
constexpr std::array<const char*, 25> kAtomReserved = {
    "alternatelocation", "anisou",    "atno",      "bfactor",  "chain",      "chiral",        "formalcharge",
    "fragment",          "hetero",    "imphcount", "insert",   "isotope",    "mapidx",        "model",
    "name",              "occupancy", "partialcharge", "qzhint", "resindex", "resname",       "resnumber",
    "rxnrole",           "secondary", "serialnumber",  "stereo"};

// The SMILES flavors: canonical below 500 atoms, input order from there on.
constexpr std::uint32_t kSmilesFlavor = 0x107D;
constexpr std::uint32_t kLargeSmilesFlavor = 0x103D;
constexpr unsigned kLargeSmilesAtoms = 500;

using namespace MolJSONLimits;

// GetAtoms hands over a heap-allocated iterator, which the unique_ptr deletes when the walk ends.
// The visiting order is the iterator's own, so code that needs index order has to sort, as
// WriteHead does.
template <class F>
void ForEachAtom(const QZMolBase& mol, F&& f) {
  const std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) f(*it->Target());
}

template <class F>
void ForEachBond(const QZMolBase& mol, F&& f) {
  const std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next()) f(*it->Target());
}

// The smallest of the most frequent values of a histogram.
template <std::size_t N>
unsigned Mode(const std::array<unsigned, N>& counts) {
  // Starting at 0 and replacing only on a strictly larger count makes ties go to the smaller
  // value. Counts {3, 5, 5} give 1, and an all-zero histogram gives 0.
  unsigned best = 0;
  for (unsigned value = 1; value < N; ++value)
    if (counts[value] > counts[best]) best = value;
  return best;
}

// A tie counts as a majority: 2 of 4 gives 2 >= 2, so true, while 2 of 5 gives 2 >= 3, so false.
// The count yes must not exceed total, or the unsigned subtraction wraps. For 0 of 0 the result is
// true, but the writers return before using defaults of an empty molecule.
bool Majority(unsigned yes, unsigned total) { return yes >= total - yes; }

// Positions of atoms and bonds in the document's arrays, by index.
struct Positions {
  // Both vectors are sized by the maximum index, since indices can have gaps, and start filled
  // with 0. WriteAtoms and WriteBonds put in the real positions, so lookups mean something only
  // after those have run.
  std::vector<int> atoms;
  std::vector<int> bonds;

  explicit Positions(const QZMolBase& mol) : atoms(mol.GetMaxAtomIdx(), 0), bonds(mol.GetMaxBondIdx(), 0) {}
  int Atom(const QZAtomBase& atom) const { return At(atoms, atom.GetIdx()); }
  int Bond(const QZBondBase& bond) const { return At(bonds, bond.GetIdx()); }

 private:
  // An index beyond the vector gives 0 rather than reading out of bounds. That is also the
  // position of the first element, so the result does not tell the two cases apart.
  static int At(const std::vector<int>& map, unsigned index) { return index < map.size() ? map[index] : 0; }
};

// Two residues are the same map key when neither sorts before the other under QZResidueLess. What
// counts as one entry of the residue table therefore depends entirely on that function.
struct ResidueOrder {
  bool operator()(const QZResidue& a, const QZResidue& b) const { return QZResidueLess(a, b); }
};
using ResidueMap = std::map<QZResidue, unsigned, ResidueOrder>;

// The result points either at text itself or into buffer, so it must be used before the next call
// with the same buffer. Without the EscapeAngles flag nothing is copied.
std::string_view Escaped(const char* text, unsigned flags, std::string& buffer) {
  if ((flags & QZMolJSONFlag::EscapeAngles) == 0) return text;
  buffer = text;
  QZJSONEscapeAngles(buffer);
  return buffer;
}

// One molecule body; lives for one document.
class BodyWriter {
 public:
  // The writer and the molecule are held by reference and must outlive this object. Call WriteHead
  // first, then one of the conformer methods, then WriteTail: the head fills the atom order and
  // the positions that coordinates and groups depend on.
  BodyWriter(QZMolJSONWriter& writer, const QZMolBase& mol, unsigned flags)
      : w_(writer), mol_(mol), flags_(flags), positions_(mol) {}

  // Members go into an object that the caller has already opened. An empty title gives no member,
  // and title must not be null because its first character is read.
  void WriteHead(const char* title) {
    w_.Key("version");
    w_.String(QZJSONVersion);
    if (*title != '\0') {
      w_.Key("title");
      String(title);
    }
    if (flags_ & QZMolJSONFlag::Smiles) WriteSmiles();
    if ((flags_ & QZMolJSONFlag::Reaction) && mol_.IsRxn()) {
      w_.Key("rxn");
      w_.Bool(true);
    }
    // Without the Atoms flag sortedAtoms_ stays empty and no positions are recorded. This is why
    // the conformer methods test the same flag before they write coordinates or groups.
    if (flags_ & QZMolJSONFlag::Atoms) {
      WritePerceived();
      ForEachAtom(mol_, [&](const QZAtomBase& atom) { sortedAtoms_.push_back(&atom); });
      // Sorting by index fixes the order of the "atoms" array whatever order the iterator used.
      // WriteCoords walks the same vector, so the n-th coordinate entry belongs to the n-th atom.
      std::sort(sortedAtoms_.begin(), sortedAtoms_.end(), QZAtomIdxLess);
      WriteAtoms();
      // Bonds come after atoms because their end points are looked up in positions_.atoms, which
      // WriteAtoms fills.
      WriteBonds();
    }
  }

  // The molecule's own SD data and generic data are written here, separately from those of each
  // conformer. allowGenericData lets a caller suppress the molecule's generic data without
  // changing flags, which still govern atoms, bonds and conformers.
  void WriteTail(bool allowGenericData) {
    if (flags_ & QZMolJSONFlag::SDData) WriteSDData(mol_);
    if ((flags_ & QZMolJSONFlag::GenericData) && allowGenericData)
      w_.WriteGenericData(mol_, QZJSONMolReservedKeys(), flags_);
    // An empty list, or an item of another type under the list's name, has nothing the
    // reader would take: no member.
    if ((flags_ & QZMolJSONFlag::Styles) && QZHasStyles(mol_) && !QZGetStyleList(mol_).empty()) {
      w_.Key("styles");
      QZWriteStylesJSON(mol_, w_);
    }
  }

  // Each conformer gets an object even when it has no usable coordinates, so the array keeps one
  // entry per conformer. A molecule with no conformers gets no "conformers" member.
  void WriteMCConformers(const QZMCMolBase& mol) {
    if (mol.NumConfs() == 0) return;
    const QZConfBase* active = mol.GetActive();
    w_.Key("conformers");
    w_.StartArray();
    const std::unique_ptr<QZConfIter> confs(mol.GetConfs());
    for (; confs->IsValid(); confs->Next()) {
      const QZConfBase& conf = *confs->Target();
      w_.StartObject();
      // The active conformer is recognised by index, not by address. If GetActive returns null, no
      // entry is marked.
      if (active != nullptr && conf.GetIdx() == active->GetIdx()) {
        w_.Key("active");
        w_.Bool(true);
      }
      if (conf.HasTitle() && *conf.GetTitle() != '\0') {
        w_.Key("title");
        String(conf.GetTitle());
      }
      const int dimension = QZGuessDimension(conf);
      // Dimensions 0 and 1 are left out together with their coordinates. A conformer of dimension
      // 2 or 3 that has no atoms still states its dimension but gets no "coords".
      if (WritesCoords() && dimension > 1) {
        w_.Key("dimension");
        w_.Uint(static_cast<unsigned>(dimension));
        if (conf.GetMaxAtomIdx() != 0) {
          const QZFloatCoordsView xyz(conf);
          WriteCoords(xyz.Get(), dimension);
        }
      }
      // Group members are written as array positions, which exist only if the atoms and bonds were
      // written.
      if (flags_ & QZMolJSONFlag::Atoms) WriteGroups(conf);
      if (flags_ & QZMolJSONFlag::GenericData) w_.WriteGenericData(conf, QZJSONConfReservedKeys(), flags_);
      if (flags_ & QZMolJSONFlag::SDData) WriteSDData(conf);
      w_.EndObject();
    }
    w_.EndArray();
  }

  // A molecule without conformers of its own is presented as a single active one. Unlike the
  // multi-conformer case, a dimension of 0 or 1 drops the whole member, and the groups with it.
  void WriteGraphConformer() {
    const int dimension = QZGuessDimension(mol_);
    if (dimension <= 1) return;
    w_.Key("conformers");
    w_.StartArray();
    w_.StartObject();
    w_.Key("active");
    w_.Bool(true);
    if (WritesCoords()) {
      // The buffer has room for three floats per possible index, not per atom, because WriteCoords
      // addresses it by atom index. Atoms with indices 0 and 5 need at least 18 floats.
      std::vector<float> xyz(3 * static_cast<std::size_t>(mol_.GetMaxAtomIdx()));
      if (mol_.GetCoords(xyz.data())) {
        w_.Key("dimension");
        w_.Int(dimension);
        WriteCoords(xyz.data(), dimension);
      } else {
        // A failed coordinate request costs only "dimension" and "coords". The conformer object
        // stays, with its active mark and groups.
        QZGlobalErrorHandler.Warning("JSON: genConf: could not get coordinates for %s", mol_.GetTitle());
      }
    }
    if (flags_ & QZMolJSONFlag::Atoms) WriteGroups(mol_);
    w_.EndObject();
    w_.EndArray();
  }

 private:
  bool WritesCoords() const {
    // Comparing the masked value with the whole mask demands both flags, where a plain nonzero
    // test would accept either. Coordinates without atoms would have nothing to refer to.
    return (flags_ & (QZMolJSONFlag::Atoms | QZMolJSONFlag::Coords)) == (QZMolJSONFlag::Atoms | QZMolJSONFlag::Coords);
  }

  // Text passes through Escaped and the shared buffer escaped_, and w_.String uses the view before
  // the next call overwrites that buffer. Strings given to w_ directly skip the angle escaping.
  void String(const char* text) { w_.String(Escaped(text, flags_, escaped_)); }

  void WriteSmiles() {
    // Perception changes the molecule, so it runs on a copy and the caller's const molecule keeps
    // its flags. Aromaticity and chirality are assigned first, then stereo is derived from the 3D
    // structure, bonds before atoms.
    QZGraphMol copy(mol_);
    const unsigned atoms = copy->NumAtoms();
    QZAssignAromaticFlags(*copy, AromaticityModel::Korvane, true, 0, false);
    QZPerceiveChirality(*copy, false);
    QZ3DToBondStereo(*copy);
    QZ3DToAtomStereo(*copy);
    std::string smiles;
    // The limit is exclusive: 499 atoms use kSmilesFlavor, 500 use kLargeSmilesFlavor.
    QZWriteSmiles(smiles, *copy, atoms < kLargeSmilesAtoms ? kSmilesFlavor : kLargeSmilesFlavor);
    if (smiles.empty()) return;
    w_.Key("smiles");
    w_.String(smiles);
  }

  // The object and its "flags" array are opened only when the first perceived flag turns up, so a
  // molecule with nothing perceived leaves no empty member behind.
  void WritePerceived() {
    bool any = false;
    for (const auto& [flag, name] : MolJSONPerceived::kFlagNames) {
      if (!mol_.IsPerceived(flag)) continue;
      if (!any) {
        w_.Key("perceived");
        w_.StartObject();
        w_.Key("flags");
        w_.StartArray();
        any = true;
      }
      w_.String(name);
    }
    // Nothing was opened in this case, so the closing calls below must not run.
    if (!any) return;
    w_.EndArray();
    if (mol_.IsPerceived(PerceivedFlag::Aromaticity)) {
      // A molecule without the tag counts as model 0. The member "aromodel" is written only if
      // aromaticity is perceived and the model is not Korvane, so its absence next to that flag
      // stands for Korvane.
      const unsigned model = mol_.HasData(QZSystem::QZTagAromaticModel)
                                 ? mol_.GetData<unsigned>(QZSystem::QZTagAromaticModel)
                                 : 0u;
      if (model != AromaticityModel::Korvane) {
        w_.Key("aromodel");
        w_.String(encodeAromodel(model));
      }
    }
    w_.EndObject();
  }

  void WriteAtoms() {
    if (sortedAtoms_.empty()) return;
    // Defaults are computed from the whole molecule first, since each atom then writes only the
    // values that differ from them.
    const QZJSONAtomDefaults defaults = QZJSONAtomDefaults::FromMolecule(mol_);
    defaults.Write(w_);
    // The residue table has to be built before the atom loop, because WriteAtomResidue takes each
    // atom's "resindex" from the numbers stored in it.
    if (flags_ & QZMolJSONFlag::Residues) WriteResidues();
    w_.Key("atoms");
    w_.StartArray();
    unsigned k = 0;
    for (const QZAtomBase* atom : sortedAtoms_) {
      // This turns indices with gaps into dense array positions: atoms with indices 0, 2 and 5 get
      // 0, 1 and 2. Bonds and groups refer to atoms by these numbers.
      positions_.atoms[atom->GetIdx()] = static_cast<int>(k);
      w_.StartObject();
      WriteAtom(*atom, k, defaults);
      w_.EndObject();
      ++k;
    }
    w_.EndArray();
  }

  void WriteAtom(const QZAtomBase& atom, unsigned k, const QZJSONAtomDefaults& defaults) {
    // The original value is compared with the default before any clamping. A value above max is
    // reported with the atom's position k and written as max.
    const auto clampedUint = [&](const char* key, unsigned value, unsigned base, unsigned max) {
      if (value == base) return;
      if (value > max) {
        WarnClamped("atoms", k, key, static_cast<int>(max));
        value = max;
      }
      w_.Key(key);
      w_.Uint(value);
    };
    clampedUint("atno", atom.GetAtomicNum(), defaults.atno, kMaxAtno);
    clampedUint("imphcount", atom.GetImplicitHCount(), defaults.imphcount, kMaxImplicitH);
    clampedUint("isotope", atom.GetIsotope(), defaults.isotope, kMaxIsotope);
    // The comparison uses the atom's own charge, and ClampCharge is consulted only for a charge
    // that will be written.
    if (int charge = atom.GetFormalCharge(); charge != defaults.formalcharge) {
      if (ClampCharge(charge)) WarnClamped("atoms", k, "formalcharge", charge);
      w_.Key("formalcharge");
      w_.Int(charge);
    }
    if (flags_ & QZMolJSONFlag::PartialCharges) {
      const double charge = atom.GetPartialCharge();
      // Both comparisons are false for NaN, so such a charge gets no member instead of a number
      // that JSON cannot express.
      if (charge < defaults.partialcharge || charge > defaults.partialcharge) {
        w_.Key("partialcharge");
        w_.Double(charge);
      }
    }
    // The value is written whenever it differs from the default, so false can appear too. With 2
    // chiral atoms out of 4 the default is true, and the other two atoms each carry "chiral":
    // false.
    if (atom.IsChiral() != defaults.chiral) {
      w_.Key("chiral");
      w_.Bool(atom.IsChiral());
    }
    if (const int stereo = QZJSONAtomStereoValue(atom); stereo != defaults.stereo) {
      w_.Key("stereo");
      w_.String(QZGetAtomStereoName(static_cast<unsigned>(stereo)));
    }
    if ((flags_ & QZMolJSONFlag::AtomNames) && *atom.GetName() != '\0') {
      w_.Key("name");
      String(atom.GetName());
    }
    // Map index 0 means none and is omitted. With the RGroups flag, an atom of atomic number 0 and
    // map index 3 gets "rgroup": [3]; other mapped atoms, or that one without the flag, get
    // "mapidx": 3.
    if (const unsigned map = atom.GetMapIdx(); map != 0) {
      if (atom.GetAtomicNum() == 0 && (flags_ & QZMolJSONFlag::RGroups)) {
        w_.Key("rgroup");
        w_.StartArray();
        w_.Uint(map);
        w_.EndArray();
      } else {
        w_.Key("mapidx");
        w_.Uint(map);
      }
    }
    if (flags_ & QZMolJSONFlag::Reaction) {
      // A null name from encodeRxnRole means that there is no role to write.
      if (const char* role = encodeRxnRole(atom.GetRxnRole())) {
        w_.Key("rxnrole");
        w_.String(role);
      }
    }
    if (flags_ & QZMolJSONFlag::Residues) WriteAtomResidue(atom);
    if (flags_ & QZMolJSONFlag::GenericData) w_.WriteGenericData(atom, QZJSONAtomReservedKeys(), flags_);
  }

  void WriteResidues() {
    ForEachAtom(mol_, [&](const QZAtomBase& atom) {
      // emplace keeps the first residue of each key and ignores later equal ones. The 0 is a
      // placeholder, as numbers can be given out only once the full sorted set is known.
      if (QZHasResidue(atom)) residues_.emplace(QZAtomGetResidue(atom), 0u);
    });
    if (residues_.empty()) return;
    w_.Key("residues");
    w_.StartArray();
    unsigned index = 0;
    for (auto& [residue, number] : residues_) {
      // The map is walked in key order and number refers to the stored value, so the table
      // position is both used here and kept for WriteAtomResidue. Three distinct residues get 0, 1
      // and 2 in sorted order.
      number = index++;
      w_.StartObject();
      WriteResidue(residue);
      w_.EndObject();
    }
    w_.EndArray();
  }

  // Used for a table entry and, for a residue that is not in the table, inside the atom itself.
  // The residue number is written in every case; the other values are left out when they equal the
  // value tested here, such as "UNL" for the name.
  void WriteResidue(const QZResidue& r) {
    w_.Key("resnumber");
    w_.Int(r.GetResidueNumber());
    if (r.GetInsertCode() != ' ') {
      w_.Key("insert");
      // The view needs a named character to point to, and its explicit length of 1 is required
      // because no terminating null follows.
      const char insert = r.GetInsertCode();
      w_.String(std::string_view(&insert, 1));
    }
    if (r.GetName() != "UNL") {
      w_.Key("resname");
      String(r.GetName().c_str());
    }
    if (r.GetModelNumber() != 0) {
      w_.Key("model");
      w_.Int(r.GetModelNumber());
    }
    if (r.GetChainID() != " ") {
      w_.Key("chain");
      w_.String(r.GetChainID());
    }
    if (r.GetFragmentNumber() != 0) {
      w_.Key("fragment");
      w_.Int(r.GetFragmentNumber());
    }
    if (r.GetSecondaryStructure() != 0) {
      w_.Key("secondary");
      w_.Int(r.GetSecondaryStructure());
    }
  }

  void WriteAtomResidue(const QZAtomBase& atom) {
    int anisou[6];
    // This comes before the residue test, so an atom can carry "anisou" without having a residue.
    if (QZGetANISOU(atom, anisou[0], anisou[1], anisou[2], anisou[3], anisou[4], anisou[5])) {
      w_.Key("anisou");
      w_.StartArray();
      for (const int value : anisou) w_.Int(value);
      w_.EndArray();
    }
    if (!QZHasResidue(atom)) return;
    const QZResidue& r = QZAtomGetResidue(atom);
    // The lookup uses the same ordering as the table, so an atom finds its entry even if its own
    // residue record differs in values that the ordering ignores.
    if (const auto found = residues_.find(r); found != residues_.end()) {
      w_.Key("resindex");
      w_.Uint(found->second);
    } else {
      WriteResidue(r);
    }
    // From here on the values come from the atom's own residue record and not from the shared
    // table entry. Each is omitted when it equals the value tested: occupancy 1, B factor 20,
    // serial number 0 and a blank alternate location.
    if (r.IsHetero()) {
      w_.Key("hetero");
      w_.Bool(true);
    }
    if (r.GetOccupancy() != 1.0f) {
      w_.Key("occupancy");
      w_.RoundedDouble(r.GetOccupancy());
    }
    if (r.GetBFactor() != 20.0f) {
      w_.Key("bfactor");
      w_.RoundedDouble(r.GetBFactor());
    }
    if (r.GetSerialNumber() != 0) {
      w_.Key("serialnumber");
      w_.Int(r.GetSerialNumber());
    }
    if (r.GetAltLoc() != ' ') {
      w_.Key("alternatelocation");
      const char altLoc = r.GetAltLoc();
      w_.String(std::string_view(&altLoc, 1));
    }
  }

  void WriteBonds() {
    if (mol_.NumBonds() == 0) return;
    const QZJSONBondDefaults defaults = QZJSONBondDefaults::FromMolecule(mol_);
    defaults.Write(w_);
    w_.Key("bonds");
    w_.StartArray();
    unsigned k = 0;
    ForEachBond(mol_, [&](const QZBondBase& bond) {
      // Bond positions follow the iterator's order, not the index order used for atoms. They are
      // recorded for WriteGroups, which has to run later.
      if (bond.GetIdx() < positions_.bonds.size()) positions_.bonds[bond.GetIdx()] = static_cast<int>(k);
      w_.StartObject();
      w_.Key("atoms");
      w_.StartArray();
      // End points are positions in the "atoms" array. A bond between the atoms with indices 2 and
      // 5 in a molecule with indices 0, 2 and 5 is written as [1, 2].
      w_.Uint(static_cast<unsigned>(positions_.Atom(*bond.GetBeginAtom())));
      w_.Uint(static_cast<unsigned>(positions_.Atom(*bond.GetEndAtom())));
      w_.EndArray();
      // The default is a signed int, so the order is cast for the comparison. Clamping changes
      // only the local copy, and the molecule keeps its order.
      if (unsigned order = bond.GetOrder(); static_cast<int>(order) != defaults.order) {
        if (order > kMaxOrder) {
          order = kMaxOrder;
          WarnClamped("bonds", k, "order", static_cast<int>(kMaxOrder));
        }
        w_.Key("order");
        w_.Uint(order);
      }
      // False is written out when the default is true, so that a bond can depart from the majority
      // in either direction.
      const auto flag = [&](const char* key, bool value, bool base) {
        if (value == base) return;
        w_.Key(key);
        w_.Bool(value);
      };
      flag("ring", bond.IsInRing(), defaults.ring);
      flag("aromatic", bond.IsAromatic(), defaults.aromatic);
      flag("chiral", bond.IsChiral(), defaults.chiral);
      if (const int stereo = QZJSONBondStereoValue(bond); stereo != defaults.stereo) {
        w_.Key("stereo");
        w_.String(GetBondStereoName(static_cast<unsigned>(stereo)));
      }
      if (flags_ & QZMolJSONFlag::GenericData) w_.WriteGenericData(bond, QZJSONBondReservedKeys(), flags_);
      w_.EndObject();
      ++k;
    });
    w_.EndArray();
  }

  // Takes a conformer or the molecule itself. The array is opened by the first group that passes
  // the tests below, so an object with only skipped groups gets no "groups" member.
  void WriteGroups(const QZMolBase& object) {
    if (!object.HasAtoms() || object.NumGroups() == 0) return;
    bool any = false;
    const std::unique_ptr<QZGroupIter> groups(object.GetGroups());
    for (; groups->IsValid(); groups->Next()) {
      const QZGroupBase& group = *groups->Target();
      const unsigned type = group.GetGroupType();
      // Groups are written by type name, so one whose type is 0 or has an empty name could not be
      // identified in the document and is skipped, as is an empty group.
      if (group.IsEmpty() || type == 0 || *QZGetGroupTypeName(type) == '\0') continue;
      if (!any) {
        w_.Key("groups");
        w_.StartArray();
        any = true;
      }
      w_.StartObject();
      w_.Key("gtype");
      w_.String(QZGetGroupTypeName(type));
      if (group.NumAtoms() != 0) {
        w_.Key("atoms");
        w_.StartArray();
        const std::unique_ptr<QZAtomIter> atoms(group.GetAtoms());
        // Group members go through the same position tables as bond end points, which keeps all
        // references in the document in terms of its arrays.
        for (; atoms->IsValid(); atoms->Next()) w_.Int(positions_.Atom(*atoms->Target()));
        w_.EndArray();
      }
      if (group.NumBonds() != 0) {
        w_.Key("bonds");
        w_.StartArray();
        const std::unique_ptr<QZBondIter> bonds(group.GetBonds());
        for (; bonds->IsValid(); bonds->Next()) w_.Uint(static_cast<unsigned>(positions_.Bond(*bonds->Target())));
        w_.EndArray();
      }
      w_.EndObject();
    }
    if (any) w_.EndArray();
  }

  // Each pair becomes a two-element array instead of an object member, so a repeated tag stays as
  // a separate entry and the iterator's order is kept.
  void WriteSDData(const QZSystem::QZBase& object) {
    const std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetSDDataPairCopies(object));
    if (!pairs->IsValid()) return;
    w_.Key("sddata");
    w_.StartArray();
    for (; pairs->IsValid(); pairs->Next()) {
      const QZSDDataPair& pair = *pairs->Target();
      w_.StartArray();
      String(pair.tag.c_str());
      String(pair.value.c_str());
      w_.EndArray();
    }
    w_.EndArray();
  }

  // Coordinates of the written atoms, in their order; xyz holds 3 floats per atom index.
  void WriteCoords(const float* xyz, int dimension) {
    if (xyz == nullptr || sortedAtoms_.empty()) return;
    w_.Key("coords");
    w_.StartArray();
    for (const QZAtomBase* atom : sortedAtoms_) {
      // The source is addressed by atom index while the output follows the sorted atoms. Index 5
      // reads floats 15 to 17.
      const float* p = xyz + 3 * static_cast<std::size_t>(atom->GetIdx());
      w_.StartArray();
      // Only the first dimension axes are written, so a 2D molecule gives [x, y] per atom. The
      // value must not exceed 3, or the loop would run into the next atom's floats.
      for (int axis = 0; axis < dimension; ++axis) w_.RoundedDouble(p[axis]);
      w_.EndArray();
    }
    w_.EndArray();
  }

  QZMolJSONWriter& w_;
  const QZMolBase& mol_;
  const unsigned flags_;
  Positions positions_;
  // Borrowed pointers into mol_, in index order. They are valid only while the molecule exists and
  // its atoms are not changed.
  std::vector<const QZAtomBase*> sortedAtoms_;
  // Stays empty unless the Residues flag is set and some atom has a residue.
  ResidueMap residues_;
  std::string escaped_;
};

}  // namespace

// The arrays are constants with static storage, so anything that refers to them stays valid for
// the whole run of the program.
QZJSONReservedKeys QZJSONMolReservedKeys() { return kMolReserved; }
QZJSONReservedKeys QZJSONConfReservedKeys() { return kConfReserved; }
QZJSONReservedKeys QZJSONAtomReservedKeys() { return kAtomReserved; }
QZJSONReservedKeys QZJSONBondReservedKeys() { return kBondReserved; }

// Only chirality and the implicit hydrogen count are derived from the atoms; the other fields keep
// their initial values. Hydrogen counts 0, 1, 1 and 2 give a default of 1, which spares two atoms
// their "imphcount".
QZJSONAtomDefaults QZJSONAtomDefaults::FromMolecule(const QZMolBase& mol) {
  QZJSONAtomDefaults defaults;
  std::array<unsigned, kMaxImplicitH + 1> hydrogens{};
  unsigned atoms = 0;
  unsigned chiral = 0;
  ForEachAtom(mol, [&](const QZAtomBase& atom) {
    ++atoms;
    if (atom.IsChiral()) ++chiral;
    // Counts above the limit have no slot in the histogram and are skipped. They cannot become the
    // default, and such atoms are clamped when they are written.
    if (const unsigned h = atom.GetImplicitHCount(); h <= kMaxImplicitH) ++hydrogens[h];
  });
  defaults.chiral = Majority(chiral, atoms);
  defaults.imphcount = Mode(hydrogens);
  return defaults;
}

void QZJSONAtomDefaults::Write(QZMolJSONWriter& writer) const {
  const bool partial = partialcharge < 0.0 || partialcharge > 0.0;
  // This test has to name the same values as the conditions below. If one were missing here, a
  // default that differs only in that field would be lost although the atoms rely on it.
  if (atno == 6 && !chiral && isotope == 0 && formalcharge == 0 && !partial && imphcount == 0 && stereo == 0) return;
  writer.Key("atomdefaults");
  writer.StartObject();
  if (atno != 6) {
    writer.Key("atno");
    writer.Uint(atno);
  }
  if (chiral) {
    writer.Key("chiral");
    writer.Bool(true);
  }
  if (isotope != 0) {
    writer.Key("isotope");
    writer.Uint(isotope);
  }
  if (formalcharge != 0) {
    writer.Key("formalcharge");
    writer.Int(formalcharge);
  }
  if (partial) {
    writer.Key("partialcharge");
    writer.Double(partialcharge);
  }
  if (imphcount != 0) {
    writer.Key("imphcount");
    writer.Uint(imphcount);
  }
  if (stereo != 0) {
    writer.Key("stereo");
    writer.String(QZGetAtomStereoName(static_cast<unsigned>(stereo)));
  }
  writer.EndObject();
}

// Order, ring, aromatic and chiral follow the bonds, while stereo keeps its initial value. In a
// molecule with 6 ring bonds out of 12 the tie makes ring true, and the 6 others write "ring":
// false.
QZJSONBondDefaults QZJSONBondDefaults::FromMolecule(const QZMolBase& mol) {
  QZJSONBondDefaults defaults;
  std::array<unsigned, kMaxOrder + 1> orders{};
  unsigned bonds = 0;
  unsigned ring = 0;
  unsigned aromatic = 0;
  unsigned chiral = 0;
  ForEachBond(mol, [&](const QZBondBase& bond) {
    ++bonds;
    ring += bond.IsInRing() ? 1 : 0;
    aromatic += bond.IsAromatic() ? 1 : 0;
    chiral += bond.IsChiral() ? 1 : 0;
    // The guard keeps an order above kMaxOrder from indexing past the histogram.
    if (const unsigned order = bond.GetOrder(); order <= kMaxOrder) ++orders[order];
  });
  defaults.order = static_cast<int>(Mode(orders));
  defaults.ring = Majority(ring, bonds);
  defaults.aromatic = Majority(aromatic, bonds);
  defaults.chiral = Majority(chiral, bonds);
  return defaults;
}

void QZJSONBondDefaults::Write(QZMolJSONWriter& writer) const {
  if (order == 1 && !ring && !aromatic && !chiral && stereo == 0) return;
  writer.Key("bonddefaults");
  writer.StartObject();
  if (order != 1) {
    writer.Key("order");
    writer.Int(order);
  }
  // The explicit std::pair in the first element fixes the type to which the braced elements after
  // it convert. Only true flags are written, as false is what an absent one means.
  for (const auto& [key, value] : {std::pair{"ring", ring}, {"aromatic", aromatic}, {"chiral", chiral}}) {
    if (!value) continue;
    writer.Key(key);
    writer.Bool(true);
  }
  if (stereo != 0) {
    writer.Key("stereo");
    writer.String(GetBondStereoName(static_cast<unsigned>(stereo)));
  }
  writer.EndObject();
}

// Adds the members to an object that is already open, so it can also serve for a molecule nested
// in a larger document. The order of the three calls matters, because conformers use the positions
// recorded by the head.
void QZMolJSONWriter::WriteMCMol(const QZMCMolBase& mol, unsigned flags, bool allowGenericData) {
  BodyWriter body(*this, mol, flags);
  body.WriteHead(mol.GetMolTitle());
  body.WriteMCConformers(mol);
  body.WriteTail(allowGenericData);
}

void QZMolJSONWriter::WriteGraphMol(const QZMolBase& mol, unsigned flags, bool allowGenericData) {
  BodyWriter body(*this, mol, flags);
  body.WriteHead(mol.GetTitle());
  body.WriteGraphConformer();
  body.WriteTail(allowGenericData);
}

// Supplies the enclosing object and puts "type" ahead of the body. Generic data of the molecule is
// allowed here and then depends on flags alone.
void QZMolJSONWriter::WriteMCMolDocument(const QZMCMolBase& mol, unsigned flags) {
  StartObject();
  Key("type");
  String("mol");
  WriteMCMol(mol, flags, true);
  EndObject();
}

void QZMolJSONWriter::WriteGraphMolDocument(const QZMolBase& mol, unsigned flags) {
  StartObject();
  Key("type");
  String("mol");
  WriteGraphMol(mol, flags, true);
  EndObject();
}

std::string QZWriteMCMolJSONString(const QZMCMolBase& mol, unsigned flags) {
  QZMolJSONWriter writer;
  writer.WriteMCMolDocument(mol, flags);
  // The text is copied into a string of its own before the local writer is destroyed.
  return std::string(writer.GetText());
}

std::string QZWriteGraphMolJSONString(const QZMolBase& mol, unsigned flags) {
  QZMolJSONWriter writer;
  writer.WriteGraphMolDocument(mol, flags);
  return std::string(writer.GetText());
}

// Changes the molecule: aromaticity, chirality and stereo are assigned before writing, so the
// document reflects them. QZWriteMCMolJSONString writes the molecule in the state it is given.
std::string QZMolToJSON(QZMCMolBase& mol, unsigned flags) {
  QZAssignAromaticFlags(mol, AromaticityModel::Korvane, true, 0, false);
  QZPerceiveChirality(mol, false);
  QZJSON3DToStereo(mol);
  return QZWriteMCMolJSONString(mol, flags);
}

}  // namespace QZChem
