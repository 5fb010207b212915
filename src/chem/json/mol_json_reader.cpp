// Reading molecule documents (mol_json.h).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "chem/json/generic_data_json.h"
#include "chem/json/internal/mol_json_limits.h"
#include "chem/json/internal/perceived_names.h"
#include "chem/json/json_document.h"
#include "chem/json/json_names.h"
#include "chem/json/mol_json.h"
#include "chem/json/styles_json.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/group.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "chem/model/perceived.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/stereo_3d.h"
#include "chem/smiles/parse_smiles.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;
using Value = rapidjson::Value;

using namespace MolJSONLimits;

// Dimensions 0 to 3 are accepted; ReadCoords fails the document for anything larger.
constexpr unsigned kMaxDimension = 3;

void WarnNotObject(const char* array, unsigned k) {
  QZGlobalErrorHandler.Warning("JSON: %s[%d] must be an object", array, static_cast<int>(k));
}

// An object node with a quick test for absent members: a bit per first byte and
// length (modulo 64) of its member names. Most atoms and bonds carry a member or two, so
// most lookups end at the test. Given the reserved keys of its kind, it also tells
// whether any member is generic data (or hints for it), and given a second set of
// keys, whether any member is one of those.
class Members {
 public:
  // Made once for each object: its lookups share the one pass over its members.
  explicit Members(const Value& object, const QZJSONReservedSet* reserved = nullptr,
                   const QZJSONReservedSet* others = nullptr)
      : object_(object) {
    // A value that is not an object leaves the mask at zero, so every lookup reports the member as
    // absent. Callers that need an object must test for it themselves.
    if (!object.IsObject()) return;
    for (const auto& member : object.GetObject()) {
      const std::string_view name(member.name.GetString(), member.name.GetStringLength());
      // An empty name has no first byte to hash; MayHave likewise answers false for an empty key.
      if (!name.empty()) firsts_ |= Bit(name[0], name.size());
      // Once one data member is found the answer is settled, so the remaining names skip the set
      // lookup. The same holds for hasOthers_ below.
      if (reserved != nullptr && !hasData_) hasData_ = QZJSONIsDataMember(*reserved, name);
      if (others != nullptr && !hasOthers_) hasOthers_ = others->Contains(name);
    }
  }
  const Value& Object() const { return object_; }
  // False is certain, true is only a maybe: different names can share a bit, so the getter must
  // still look the member up after a true.
  bool MayHave(std::string_view key) const { return !key.empty() && (firsts_ & Bit(key[0], key.size())) != 0; }
  // With the reserved keys given: false when QZReadJSONData would read nothing.
  bool HasData() const { return hasData_; }
  // With the other keys given: true when a member is one of them.
  bool HasOthers() const { return hasOthers_; }

 private:
  // Example: "atno" gives 97 + 7 * 4 = 125, and 125 & 63 is bit 61; "name" gives 110 + 28 = 138,
  // which is bit 10. The cast to unsigned char keeps bytes above 127 from turning negative.
  static std::uint64_t Bit(char c, std::size_t length) {
    return std::uint64_t{1} << ((static_cast<unsigned char>(c) + 7 * length) & 63u);
  }
  // Held by reference, so the JSON value must outlive this object.
  const Value& object_;
  std::uint64_t firsts_ = 0;
  bool hasData_ = false;
  bool hasOthers_ = false;
};

// Optional members: absent leaves value as it is; the wrong kind is false (the getter
// has reported it). Keys are NUL-terminated names, mostly literals whose length is known
// where they are passed.
template <class T, class Getter>
bool Optional(const Members& object, std::string_view key, Getter get, T& value, bool* found = nullptr) {
  // Cleared first, so that a flag the caller reuses for several members does not keep an earlier
  // true.
  if (found != nullptr) *found = false;
  if (!object.MayHave(key)) return true;
  // The last argument says whether the member is required; here it is not, so absence is no error.
  const auto attribute = get(object.Object(), key.data(), false);
  // Leaves before value is assigned, so a member of the wrong kind does not disturb the default.
  if (attribute.error) return false;
  if (attribute.found) value = attribute.value;
  if (found != nullptr) *found = attribute.found;
  return true;
}

bool OptionalString(const Members& o, std::string_view key, std::string& v, bool* found = nullptr) {
  return Optional(o, key, [](const Value& x, const char* k, bool r) { return QZJSONGetStringAttribute(x, k, r); }, v,
                  found);
}
bool OptionalBool(const Members& o, std::string_view key, bool& v, bool* found = nullptr) {
  return Optional(o, key, QZJSONGetBoolAttribute, v, found);
}
bool OptionalInt(const Members& o, std::string_view key, int& v, bool* found = nullptr) {
  std::int32_t value = v;
  const bool ok = Optional(o, key, QZJSONGetIntAttribute, value, found);
  v = value;
  return ok;
}
bool OptionalUnsigned(const Members& o, std::string_view key, unsigned& v, bool* found = nullptr) {
  std::uint32_t value = v;
  const bool ok = Optional(o, key, QZJSONGetUnsignedAttribute, value, found);
  v = value;
  return ok;
}
bool OptionalDouble(const Members& o, std::string_view key, double& v, bool* found = nullptr) {
  return Optional(o, key, QZJSONGetDoubleAttribute, v, found);
}
// The array member, or null when absent; false for another kind.
bool OptionalArray(const Members& o, std::string_view key, const Value*& v) {
  // Reset here, so a null result means "absent" whatever the caller's pointer held before.
  v = nullptr;
  return Optional(o, key, QZJSONGetArrayAttribute, v);
}
bool OptionalObject(const Members& o, std::string_view key, const Value*& v) {
  v = nullptr;
  return Optional(o, key, QZJSONGetObjectAttribute, v);
}

// The first character of a one-character field; NUL for an empty text.
char FirstChar(const std::string& text) { return text.empty() ? '\0' : text.front(); }

// Reading context of one document.
struct Context {
  // Bonds and groups name atoms by position in this list, which is turned into a pointer here and
  // not through the molecule's own index.
  std::vector<QZAtomBase*> atoms;  // in document order: the atom at position k
  // In document order too; the "bonds" positions of a group look here.
  std::vector<QZBondBase*> bonds;
  std::vector<int> atomStereo;  // by atom index
  std::vector<int> bondStereo;  // by bond index
  // The "residues" table, addressed by an atom's "resindex".
  std::vector<QZResidue> residues;
  // Coordinates of the conformers, 3 floats per atom index, shared by all of them.
  std::vector<float> xyz;
};

// Grows the map on demand and fills the gap with 0, which means no stereo. Storing at index 5 in a
// map of 3 makes its size 6, with 0 at indexes 3 and 4. Hydrogens leave such gaps, because
// ReadAtoms records no code for them.
void SetCode(std::vector<int>& map, unsigned index, int code) {
  if (index >= map.size()) map.resize(index + 1, 0);
  map[index] = code;
}

// Builds the table of shared residues that atoms then refer to by position. Each element starts
// from a default residue, and its members replace single fields. A member of the wrong kind fails
// the document; an "anisou" array is only reported, since it belongs to an atom and none is known
// here.
bool ReadResidues(const Members& document, Context& context) {
  context.residues.clear();
  const Value* array = nullptr;
  if (!OptionalArray(document, "residues", array)) return false;
  if (array == nullptr) return true;
  unsigned m = 0;
  for (const Value& node : array->GetArray()) {
    if (!node.IsObject()) {
      WarnNotObject("residues", m);
      return false;
    }
    const Members element(node);
    QZResidue r;
    int number = r.GetResidueNumber();
    int model = 0;
    int fragment = 0;
    int secondary = 0;
    int serial = 0;
    std::string insert(1, ' ');
    std::string name = r.GetName();
    std::string chain = " ";
    std::string altLoc(1, ' ');
    bool hetero = false;
    double occupancy = 1.0;
    double bFactor = 20.0;
    bool hasInsert = false;
    bool hasChain = false;
    bool hasAltLoc = false;
    const Value* anisou = nullptr;
    // Evaluation stops at the first member of the wrong kind, so one bad element is reported by
    // one getter only.
    if (!OptionalInt(element, "resnumber", number) || !OptionalString(element, "insert", insert, &hasInsert) ||
        !OptionalString(element, "resname", name) || !OptionalInt(element, "model", model) ||
        !OptionalString(element, "chain", chain, &hasChain) || !OptionalInt(element, "fragment", fragment) ||
        !OptionalInt(element, "secondary", secondary) || !OptionalBool(element, "hetero", hetero) ||
        !OptionalDouble(element, "occupancy", occupancy) || !OptionalDouble(element, "bfactor", bFactor) ||
        !OptionalInt(element, "serialnumber", serial) ||
        !OptionalString(element, "alternatelocation", altLoc, &hasAltLoc) ||
        !OptionalArray(element, "anisou", anisou))
      return false;
    if (anisou != nullptr)
      QZGlobalErrorHandler.Warning(
          "JSON: Anisou data in residues array ignored (for now), can't attach to atom; member: %d",
          static_cast<int>(m));
    r.SetResidueNumber(number);
    // One-character fields keep only the first character ("AB" becomes 'A') and are set only when
    // the member was present; otherwise the residue's own default stays.
    if (hasInsert) r.SetInsertCode(FirstChar(insert));
    r.SetName(name);
    r.SetModelNumber(model);
    if (hasChain) r.SetChainID(std::string(1, FirstChar(chain)));
    r.SetFragmentNumber(fragment);
    r.SetSecondaryStructure(secondary);
    r.SetHetero(hetero);
    r.SetOccupancy(static_cast<float>(occupancy));
    r.SetBFactor(static_cast<float>(bFactor));
    r.SetSerialNumber(serial);
    if (hasAltLoc) r.SetAltLoc(FirstChar(altLoc));
    context.residues.push_back(std::move(r));
    ++m;
  }
  return true;
}

// The members that describe an atom's residue.
const QZJSONReservedSet& ResidueKeys() {
  // These names must cover each member that ReadAtomResidue looks up. It returns early when an
  // atom has none of them, so a name handled there but absent here would be ignored on atoms that
  // carry no other residue member. The array size has to be changed along with the list.
  static constexpr std::array<const char*, 14> kResidueKeys = {
      "alternatelocation", "anisou",   "bfactor",   "chain",   "fragment",  "hetero",    "insert",
      "model",             "occupancy", "resindex", "resname", "resnumber", "secondary", "serialnumber"};
  static const QZJSONReservedSet keys(kResidueKeys);
  return keys;
}

// The element must have been made with ResidueKeys() as its other keys.
bool ReadAtomResidue(const Members& element, QZAtomBase& atom, unsigned k, const Context& context) {
  // Most atoms carry no residue member: nothing below would then change the atom.
  if (!element.HasOthers()) return true;
  // Starts as a default residue, is replaced by the table entry if "resindex" is given, and is
  // then overridden field by field.
  QZResidue work;
  bool touched = false;
  unsigned resindex = 0;
  bool hasIndex = false;
  if (!OptionalUnsigned(element, "resindex", resindex, &hasIndex)) return false;
  if (hasIndex) {
    // Without a "residues" array the table is empty, so any "resindex" fails the document.
    if (resindex >= context.residues.size()) {
      QZGlobalErrorHandler.Warning("JSON: %s[%d] has an invalid residue index", "atoms", static_cast<int>(k));
      return false;
    }
    // A copy, so the overrides below change this atom only and not the other atoms that share the
    // entry.
    work = context.residues[resindex];
    touched = true;
  }
  // Each lookup overwrites found, so it has to be folded into touched straight after the call.
  const auto mark = [&](bool found) { touched = touched || found; };
  bool found = false;

  // The pattern for the fields that follow: start from the current value, let the member replace
  // it, store it back. If the table entry has occupancy 1.0 and the atom says 0.5, the atom gets
  // 0.5; if the atom says nothing, 1.0 stays.
  bool hetero = work.IsHetero();
  if (!OptionalBool(element, "hetero", hetero, &found)) return false;
  mark(found);
  work.SetHetero(hetero);
  double occupancy = work.GetOccupancy();
  if (!OptionalDouble(element, "occupancy", occupancy, &found)) return false;
  mark(found);
  work.SetOccupancy(static_cast<float>(occupancy));
  double bFactor = work.GetBFactor();
  if (!OptionalDouble(element, "bfactor", bFactor, &found)) return false;
  mark(found);
  work.SetBFactor(static_cast<float>(bFactor));
  int serial = work.GetSerialNumber();
  if (!OptionalInt(element, "serialnumber", serial, &found)) return false;
  mark(found);
  work.SetSerialNumber(serial);
  int secondary = work.GetSecondaryStructure();
  if (!OptionalInt(element, "secondary", secondary, &found)) return false;
  mark(found);
  work.SetSecondaryStructure(secondary);
  std::string text;
  if (!OptionalString(element, "alternatelocation", text, &found)) return false;
  mark(found);
  // The test on found is needed because text is shared by several fields and keeps its old content
  // when a member is absent.
  if (found) work.SetAltLoc(FirstChar(text));

  const Value* anisou = nullptr;
  if (!OptionalArray(element, "anisou", anisou)) return false;
  if (anisou != nullptr) {
    // The size is checked before the elements. An invalid array only warns and leaves the atom
    // without these values; it does not fail the document.
    const bool valid = anisou->Size() == 6 && std::all_of(anisou->Begin(), anisou->End(),
                                                          [](const Value& v) { return v.IsInt(); });
    if (valid) {
      const Value& a = *anisou;
      // Stored on the atom directly and not in work, so "anisou" alone does not set touched and
      // gives the atom no residue.
      QZSetANISOU(atom, a[0].GetInt(), a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt(), a[5].GetInt());
    } else {
      QZGlobalErrorHandler.Warning("JSON: %s[%d] has invalid anisou value; must be array of six ints", "atoms",
                                   static_cast<int>(k));
    }
  }

  int number = work.GetResidueNumber();
  if (!OptionalInt(element, "resnumber", number, &found)) return false;
  mark(found);
  work.SetResidueNumber(number);
  if (!OptionalString(element, "insert", text, &found)) return false;
  mark(found);
  if (found) work.SetInsertCode(FirstChar(text));
  std::string name = work.GetName();
  if (!OptionalString(element, "resname", name, &found)) return false;
  mark(found);
  work.SetName(name);
  int model = work.GetModelNumber();
  if (!OptionalInt(element, "model", model, &found)) return false;
  mark(found);
  work.SetModelNumber(model);
  if (!OptionalString(element, "chain", text, &found)) return false;
  mark(found);
  if (found) work.SetChainID(std::string(1, FirstChar(text)));

  int fragment = work.GetFragmentNumber();
  if (!OptionalInt(element, "fragment", fragment, &found)) return false;
  if (found) {
    work.SetFragmentNumber(fragment);
    return QZAtomSetResidue(atom, work);
  }
  // Without this test an atom that has no residue information would be given a default residue.
  if (touched) QZAtomSetResidue(atom, work);
  return true;
}

// Reads a stereo name member: the code, or QZJSONInvalidStereo for a wrong kind too.
template <class Decode>
bool ReadStereo(const Members& object, Decode decode, int& code) {
  std::string name;
  bool found = false;
  if (!OptionalString(object, "stereo", name, &found)) return false;
  // Decoding happens only for a member that is present; otherwise code keeps the default the
  // caller put in.
  if (found) code = decode(name);
  return code != QZJSONInvalidStereo;
}

// Creates one atom per element and sets its properties as the members are read. The context
// receives what later steps need: the atom pointers by position for bonds and groups, and the
// stereo codes by atom index. Atoms enter the molecule at once, so a failure halfway leaves the
// earlier ones in it.
bool ReadAtoms(const Members& document, QZMolBase& mol, Context& context) {
  const Value* array = nullptr;
  if (!OptionalArray(document, "atoms", array)) return false;
  // No "atoms" is valid; the context then stays empty, which makes ReadObject try "smiles".
  if (array == nullptr) return true;
  const QZJSONAtomDefaults defaults = QZJSONAtomDefaults::Read(document.Object());
  if (defaults.readError) return false;
  // The residues must be read before the loop, because each atom checks its "resindex" against
  // them.
  if (!ReadResidues(document, context)) return false;

  context.atoms.reserve(array->Size());
  context.atomStereo.reserve(array->Size());
  // Built on the first call and shared by later documents, as the reserved names do not change.
  static const QZJSONReservedSet atomKeys(QZJSONAtomReservedKeys());
  unsigned k = 0;
  for (const Value& node : array->GetArray()) {
    if (!node.IsObject()) {
      WarnNotObject("atoms", k);
      return false;
    }
    // Both sets are passed so that the one pass over the names also answers HasData and HasOthers
    // below.
    const Members element(node, &atomKeys, &ResidueKeys());
    unsigned atno = defaults.atno;
    if (!OptionalUnsigned(element, "atno", atno)) return false;
    // Limited before NewAtom, so the molecule never sees a larger atomic number.
    if (atno > kMaxAtno) {
      atno = kMaxAtno;
      WarnClamped("atoms", k, "atno", static_cast<int>(kMaxAtno));
    }
    QZAtomBase* atom = mol.NewAtom(atno);
    if (atom == nullptr) return false;
    context.atoms.push_back(atom);

    unsigned isotope = defaults.isotope;
    if (!OptionalUnsigned(element, "isotope", isotope)) return false;
    if (isotope > kMaxIsotope) {
      isotope = kMaxIsotope;
      WarnClamped("atoms", k, "isotope", static_cast<int>(kMaxIsotope));
    }
    atom->SetIsotope(isotope);

    // Hydrogens get neither stereo nor the chiral flag, not even from the document's defaults;
    // without this test a default of "chiral" would mark them too.
    if (atno != 1) {
      int stereo = defaults.stereo;
      if (!ReadStereo(element, QZGetAtomStereoFromName, stereo)) return false;
      // Only recorded here: the code refers to the atom's neighbours, and those are known once
      // ReadBonds has run.
      SetCode(context.atomStereo, atom->GetIdx(), stereo);
      bool chiral = defaults.chiral;
      if (!OptionalBool(element, "chiral", chiral)) return false;
      atom->SetChiral(chiral);
    }

    unsigned hydrogens = defaults.imphcount;
    if (!OptionalUnsigned(element, "imphcount", hydrogens)) return false;
    if (hydrogens > kMaxImplicitH) {
      hydrogens = kMaxImplicitH;
      WarnClamped("atoms", k, "imphcount", static_cast<int>(kMaxImplicitH));
    }
    atom->SetImplicitHCount(hydrogens);

    int charge = defaults.formalcharge;
    if (!OptionalInt(element, "formalcharge", charge)) return false;
    if (ClampCharge(charge)) WarnClamped("atoms", k, "formalcharge", charge);
    atom->SetFormalCharge(charge);

    double partial = defaults.partialcharge;
    if (!OptionalDouble(element, "partialcharge", partial)) return false;
    if (ClampPartialCharge(partial)) {
      QZGlobalErrorHandler.Warning("JSON: %s[%d].%s has an invalid value, using %f instead", "atoms",
                                   static_cast<int>(k), "partialcharge", partial);
    }
    // An atom without a partial charge has 0; storing one would only add an item.
    if (partial != 0.0 || atom->GetPartialCharge() != 0.0) atom->SetPartialCharge(partial);

    // HasData spares the call for the many elements that hold nothing but their own members.
    if (element.HasData() && !QZReadJSONData(*atom, node, atomKeys)) return false;
    if (!ReadAtomResidue(element, *atom, k, context)) return false;

    std::string name;
    bool found = false;
    if (!OptionalString(element, "name", name, &found)) return false;
    if (found) atom->SetName(name);
    unsigned map = 0;
    bool hasMap = false;
    if (!OptionalUnsigned(element, "mapidx", map, &hasMap)) return false;
    if (hasMap) atom->SetMapIdx(map);
    const Value* rgroup = nullptr;
    if (!OptionalArray(element, "rgroup", rgroup)) return false;
    // An empty array counts as no "rgroup" and is passed over without a message.
    if (rgroup != nullptr && !rgroup->Empty()) {
      if (rgroup->Size() > 1)
        QZGlobalErrorHandler.Warning("JSON: %s[%d].%s has a multi-value array, reading first element only", "atoms",
                                     static_cast<int>(k), "rgroup");
      const Value& first = (*rgroup)[0];
      // An "rgroup" replaces a map index set just above: "mapidx" 3 with "rgroup" [2] ends as 2.
      // If its first element is not an unsigned number, the 3 stays.
      if (first.IsUint()) {
        if (hasMap)
          QZGlobalErrorHandler.Warning("JSON: %s[%d] has both mapidx and rgroup, ignoring mapidx", "atoms",
                                       static_cast<int>(k));
        atom->SetMapIdx(first.GetUint());
      } else {
        QZGlobalErrorHandler.Warning("JSON: %s[%d].%s array value not unsigned, ignored", "atoms",
                                     static_cast<int>(k), "rgroup");
      }
    }
    std::string role;
    if (!OptionalString(element, "rxnrole", role, &found)) return false;
    if (found) atom->SetRxnRole(decodeRxnRole(role));
    ++k;
  }
  return true;
}

// Joins atoms by their positions in the "atoms" array, so it must run after ReadAtoms. Like that
// function it adds to the molecule as it goes and records stereo codes for later, here by bond
// index.
bool ReadBonds(const Members& document, QZMolBase& mol, Context& context) {
  const QZJSONBondDefaults defaults = QZJSONBondDefaults::Read(document.Object());
  if (defaults.readError) return false;
  const Value* array = nullptr;
  if (!OptionalArray(document, "bonds", array)) return false;
  if (array == nullptr) return true;
  context.bonds.reserve(array->Size());
  context.bondStereo.reserve(array->Size());
  static const QZJSONReservedSet bondKeys(QZJSONBondReservedKeys());
  unsigned k = 0;
  for (const Value& node : array->GetArray()) {
    if (!node.IsObject()) {
      WarnNotObject("bonds", k);
      return false;
    }
    const Members element(node, &bondKeys);
    // The one required member of a bond: true makes its absence an error.
    const auto ends = QZJSONGetArrayAttribute(node, "atoms", true);
    if (ends.error) return false;
    // Returns false so that each check can report and leave in one statement. Each message must
    // take a string, an int and a string, in that order.
    const auto fail = [&](const char* message) {
      QZGlobalErrorHandler.Warning(message, "bonds", static_cast<int>(k), "atoms");
      return false;
    };
    const Value& pair = *ends.value;
    // The checks build on each other: the size before the elements are touched, their kind before
    // GetUint, and the range before they index the atom list.
    if (pair.Size() != 2) return fail("JSON: %s[%d].%s must have an array length of 2");
    if (!pair[0].IsUint() || !pair[1].IsUint()) return fail("JSON: %s[%d].%s must be an array of unsigned ints");
    const unsigned first = pair[0].GetUint();
    const unsigned second = pair[1].GetUint();
    // Positions run from 0 to size - 1. When the document has no atoms the list is empty, so any
    // bond fails, even if "smiles" would supply atoms later.
    if (first >= context.atoms.size() || second >= context.atoms.size())
      return fail("JSON: %s[%d].%s array contains an invalid index to atoms");
    if (first == second) return fail("JSON: %s[%d].%s must join two different atoms");

    int order = defaults.order;
    if (!OptionalInt(element, "order", order)) return false;
    // Compared as a signed number, so a negative order is caught as well: -1 becomes 0.
    if (order < 0 || order > static_cast<int>(kMaxOrder)) {
      order = std::clamp(order, 0, static_cast<int>(kMaxOrder));
      WarnClamped("bonds", k, "order", order);
    }
    QZAtomBase* begin = context.atoms[first];
    QZAtomBase* end = context.atoms[second];
    QZBondBase* bond = mol.NewBond(begin, end, static_cast<unsigned>(order));
    if (bond == nullptr) return false;
    context.bonds.push_back(bond);

    bool ring = defaults.ring;
    bool chiral = defaults.chiral;
    bool aromatic = defaults.aromatic;
    if (!OptionalBool(element, "ring", ring)) return false;
    bond->SetInRing(ring);
    // Atoms have no "ring" or "aromatic" member of their own here; they take both flags from their
    // bonds. The flags are only ever set, so an atom with one ring bond and one chain bond stays a
    // ring atom whichever is read last.
    if (ring) {
      begin->SetInRing(true);
      end->SetInRing(true);
    }
    if (!OptionalBool(element, "chiral", chiral)) return false;
    bond->SetChiral(chiral);
    if (!OptionalBool(element, "aromatic", aromatic)) return false;
    bond->SetAromatic(aromatic);
    if (aromatic) {
      begin->SetAromatic(true);
      end->SetAromatic(true);
    }
    if (element.HasData() && !QZReadJSONData(*bond, node, bondKeys)) return false;
    int stereo = defaults.stereo;
    if (!ReadStereo(element, GetBondStereoFromName, stereo)) return false;
    // Applied after all bonds exist, since cis/trans stereo needs the other neighbours of both
    // ends.
    SetCode(context.bondStereo, bond->GetIdx(), stereo);
    ++k;
  }
  return true;
}

// Marks the listed perceptions as done on the molecule. The names come from a fixed table and an
// unknown one fails the document, though flags set before it stay set. "aromodel" is looked at
// only when the aromaticity flag is in the list.
bool ReadPerceived(const Members& document, QZMolBase& mol) {
  const Value* object = nullptr;
  if (!OptionalObject(document, "perceived", object)) return false;
  if (object == nullptr) return true;
  const Members perceived(*object);
  const Value* flags = nullptr;
  if (!OptionalArray(perceived, "flags", flags)) return false;
  if (flags == nullptr) return true;
  bool aromaticity = false;
  unsigned i = 0;
  for (const Value& entry : flags->GetArray()) {
    if (!entry.IsString()) {
      QZGlobalErrorHandler.Warning("JSON: %s[%d] must be a string", "perceived", static_cast<int>(i));
      return false;
    }
    const std::string_view text(entry.GetString(), entry.GetStringLength());
    const auto& names = MolJSONPerceived::kFlagNames;
    const auto* known = std::find_if(std::begin(names), std::end(names),
                                     [&](const auto& named) { return text == named.second; });
    if (known == std::end(names)) {
      QZGlobalErrorHandler.Warning("JSON: %s[%d] has an unrecognized perception: '%s'", "perceived",
                                   static_cast<int>(i), std::string(text).c_str());
      return false;
    }
    mol.SetPerceived(known->first, true);
    if (known->first == PerceivedFlag::Aromaticity) {
      aromaticity = true;
      // The model to assume when "aromodel" is absent; a name found below replaces it.
      mol.SetData<unsigned>(QZSystem::QZTagAromaticModel, AromaticityModel::Korvane);
    }
    ++i;
  }
  if (!aromaticity) return true;
  std::string model;
  bool found = false;
  if (!OptionalString(perceived, "aromodel", model, &found)) return false;
  // decodeAroModel answers an unknown name with a warning and 0, so such a name stores 0 and does
  // not fail the document.
  if (found) mol.SetData<unsigned>(QZSystem::QZTagAromaticModel, decodeAroModel(model));
  return true;
}

// Shared by the molecule and its conformers. The pairs are stored one by one, so those ahead of a
// bad pair remain on the target.
bool ReadSDData(const Members& object, QZSystem::QZBase& target) {
  const Value* array = nullptr;
  if (!OptionalArray(object, "sddata", array)) return false;
  if (array == nullptr) return true;
  unsigned i = 0;
  for (const Value& pair : array->GetArray()) {
    // The tests form a chain because each relies on the one before: Size needs an array, and the
    // two elements exist only if the size is 2.
    const char* problem = nullptr;
    if (!pair.IsArray())
      problem = "%s[%d] attribute must have an array type";
    else if (pair.Size() != 2)
      problem = "%s[%d] must be an array of size 2";
    else if (!pair[0].IsString() || !pair[1].IsString())
      problem = "%s[%d] data pairs must be an array of strings";
    if (problem != nullptr) {
      QZGlobalErrorHandler.Warning(problem, "sddata", static_cast<int>(i));
      return false;
    }
    // Built with explicit lengths, so text with a NUL inside is passed on whole.
    if (!QZSetSDDataText(target, std::string(pair[0].GetString(), pair[0].GetStringLength()),
                         std::string(pair[1].GetString(), pair[1].GetStringLength())))
      return false;
    ++i;
  }
  return true;
}

// Positions listed under key, each an index into items; false (with the warning of
// non-unsigned members) when one is not.
template <class T>
bool GroupMembers(const Members& group, const char* key, unsigned g, const std::vector<T*>& items,
                  std::vector<T*>& members, bool& skip) {
  // There are two kinds of failure. A member that is no array returns false and fails the
  // document; a bad position sets skip and returns true, so the caller drops just this group.
  const Value* array = nullptr;
  if (!OptionalArray(group, key, array)) return false;
  if (array == nullptr) return true;
  for (const Value& position : array->GetArray()) {
    if (!position.IsUint() || position.GetUint() >= items.size()) {
      QZGlobalErrorHandler.Warning("JSON: %s[%d].%s must be an array of unsigned ints", "groups",
                                   static_cast<int>(g), key);
      skip = true;
      return true;
    }
    // Pushed in document order, with repeats kept as they are.
    members.push_back(items[position.GetUint()]);
  }
  return true;
}

// The target is a conformer or the whole molecule, depending on the caller, while the members
// always come from the document's atom and bond lists. A group with a missing or unknown type, or
// with a bad position, is left out with a warning; only wrong kinds fail the document.
bool ReadGroups(const Members& conformer, QZMolBase& target, const Context& context) {
  const Value* array = nullptr;
  if (!OptionalArray(conformer, "groups", array)) return false;
  if (array == nullptr) return true;
  unsigned g = 0;
  for (const Value& node : array->GetArray()) {
    if (!node.IsObject()) {
      WarnNotObject("groups", g);
      return false;
    }
    const Members group(node);
    std::string name;
    bool found = false;
    if (!OptionalString(group, "gtype", name, &found)) return false;
    // 0 serves as "no such type" in the tests below.
    const unsigned type = found ? QZGetGroupTypeFromName(name) : 0;
    std::vector<QZAtomBase*> atoms;
    std::vector<QZBondBase*> bonds;
    bool skip = false;
    if (!found) {
      QZGlobalErrorHandler.Warning("JSON: No group type provided, skipping group");
    } else if (type == 0) {
      QZGlobalErrorHandler.Warning("JSON: Invalid group type: %s, skipping group", name.c_str());
    } else {
      if (!GroupMembers(group, "atoms", g, context.atoms, atoms, skip)) return false;
      // Once the atoms were bad the bonds are not looked at, so a group gives one warning.
      if (!skip && !GroupMembers(group, "bonds", g, context.bonds, bonds, skip)) return false;
      if (!skip) target.NewGroup(type, atoms, bonds);
    }
    // Counts skipped groups too, so that the number in a message is the position in the document.
    ++g;
  }
  return true;
}

// Reads a conformer element's "dimension" and "coords" into the shared buffer.
bool ReadCoords(const Members& element, unsigned i, unsigned atoms, Context& context, unsigned& dimension) {
  dimension = 0;
  if (!OptionalUnsigned(element, "dimension", dimension)) return false;
  if (dimension > kMaxDimension) {
    QZGlobalErrorHandler.Warning("JSON: %s[%d].%s has an invalid value", "conformers", static_cast<int>(i),
                                 "dimension");
    return false;
  }
  // With dimension 0 or 1 there is nothing to place, and "coords" is not looked at even when
  // present. The callers use the same limit before they copy the buffer.
  if (dimension <= 1) return true;
  const Value* coords = nullptr;
  if (!OptionalArray(element, "coords", coords)) return false;
  if (coords == nullptr) return true;
  // There must be one point for each atom of the molecule, whether it came from "atoms" or from
  // "smiles".
  if (coords->Size() != atoms) {
    QZGlobalErrorHandler.Warning("JSON: %s[%d].%s array length does not match the number of atoms", "conformers",
                                 static_cast<int>(i), "coords");
    return false;
  }
  unsigned j = 0;
  for (const Value& point : coords->GetArray()) {
    if (!point.IsArray()) {
      QZGlobalErrorHandler.Warning("JSON: %s[%d].%s[%d] must be an array", "conformers", static_cast<int>(i),
                                   "coords", static_cast<int>(j));
      return false;
    }
    // Each point has exactly as many numbers as the dimension says: two for 2D, three for 3D.
    if (point.Size() != dimension) {
      QZGlobalErrorHandler.Warning("JSON: %s[%d].%s[%d] array length must be equal to mol.dimension", "conformers",
                                   static_cast<int>(i), "coords", static_cast<int>(j));
      return false;
    }
    for (unsigned axis = 0; axis < dimension; ++axis) {
      if (!point[axis].IsNumber()) {
        QZGlobalErrorHandler.Warning("JSON: %s[%d].%s[%d][%d] must be a number", "conformers", static_cast<int>(i),
                                     "coords", static_cast<int>(j), static_cast<int>(axis));
        return false;
      }
      // Three slots per atom are kept in 2D as well: atom 4, axis 1 goes to 3 * 4 + 1 = 13.
      context.xyz[3 * static_cast<std::size_t>(j) + axis] = static_cast<float>(point[axis].GetDouble());
    }
    ++j;
  }
  return true;
}

// Walks the elements of "conformers": each must be an object; its "dimension" and
// "coords" are read into the shared buffer, then apply(element, position, dimension)
// reads the rest. False at the first failure.
template <class Apply>
bool ForEachConformer(const Members& document, const QZMolBase& mol, Context& context, Apply apply) {
  const Value* array = nullptr;
  if (!OptionalArray(document, "conformers", array)) return false;
  if (array == nullptr) return true;
  // The larger of the two counts, so the buffer covers both each atom index and each position in
  // "coords".
  const std::size_t slots = std::max<std::size_t>(mol.GetMaxAtomIdx(), mol.NumAtoms());
  context.xyz.assign(3 * slots, 0.0f);
  const unsigned atoms = mol.NumAtoms();
  unsigned i = 0;
  for (const Value& node : array->GetArray()) {
    if (!node.IsObject()) {
      WarnNotObject("conformers", i);
      return false;
    }
    const Members element(node);
    unsigned dimension = 0;
    // The coordinates come first because apply copies them out of the shared buffer; when they
    // fail, apply is not called.
    if (!ReadCoords(element, i, atoms, context, dimension) || !apply(element, i, dimension)) return false;
    ++i;
  }
  return true;
}

// Makes one conformer per element. The first element fills the conformer that Reset left active,
// so a document with three elements calls NewConf twice and no empty conformer remains in front.
bool FinalizeConfs(const Members& document, QZMCMolBase& mol, Context& context) {
  return ForEachConformer(document, mol, context, [&](const Members& element, unsigned i, unsigned dimension) {
    QZConfBase* conf = i == 0 ? mol.GetActive() : mol.NewConf();
    if (conf == nullptr) {
      QZGlobalErrorHandler.Warning("JSON: finalizeConf(QZMCMolBase): conf is null");
      return false;
    }
    if (dimension > 1) {
      conf->SetDimension(dimension);
      // Copied for this conformer before the next element writes to the same buffer.
      conf->SetCoords(context.xyz.data());
    }
    std::string title;
    bool found = false;
    if (!OptionalString(element, "title", title, &found)) return false;
    if (found) conf->SetTitle(title);
    static const QZJSONReservedSet confKeys(QZJSONConfReservedKeys());
    if (!QZReadJSONData(*conf, element.Object(), confKeys)) return false;
    if (!ReadGroups(element, *conf, context)) return false;
    if (!ReadSDData(element, *conf)) return false;
    bool active = false;
    if (!OptionalBool(element, "active", active)) return false;
    // If several elements claim to be active, the last one wins. Changing it inside the loop is
    // harmless, because GetActive is asked for the first element only.
    if (active) mol.SetActive(conf);
    return true;
  });
}

// A graph molecule has one set of coordinates, so the elements compete for it: the first is used,
// and a later one that is marked active replaces it. With three elements and the third active, the
// coordinates of the first are set, the second is passed over and the third overwrites them.
bool FinalizeConfs(const Members& document, QZMolBase& mol, Context& context) {
  return ForEachConformer(document, mol, context, [&](const Members& element, unsigned i, unsigned dimension) {
    bool active = false;
    if (!OptionalBool(element, "active", active)) return false;
    // Tested against 1 so that the message appears once, however many conformers follow.
    if (i == 1)
      QZGlobalErrorHandler.Warning(
          "JSON: finalizeConf(): Reading multi-conformer JSON into QZMolBase object; multiple conformers are "
          "ignored");
    // The element's "coords" have been checked by now, so a malformed conformer fails the document
    // even if it would be passed over here.
    if (i != 0 && !active) return true;
    if (!ReadGroups(element, mol, context)) return false;
    if (dimension > 1) {
      mol.SetDimension(dimension);
      mol.SetCoords(context.xyz.data());
    }
    const Value& object = element.Object();
    // These members have no place on a graph molecule; they are reported and dropped, and the read
    // goes on.
    if (object.HasMember("title") || object.HasMember("sddata") || object.HasMember("userdata"))
      QZGlobalErrorHandler.Warning(
          "JSON: finalizeConf(): Reading multi-conformer JSON into QZMolBase object; conformer data is ignored");
    return true;
  });
}

// Leaves an empty molecule with exactly one new conformer, made active. The conformer step depends
// on it, as it takes the active conformer for the first element.
void Reset(QZMCMolBase& mol) {
  mol.ResetConfs();
  mol.Clear();
  mol.DeleteConfs();
  if (QZConfBase* conf = mol.NewConf()) mol.SetActive(conf);
}

void Reset(QZMolBase& mol) { mol.Clear(); }

// Common path for both molecule types; the overloads of Reset and FinalizeConfs make the
// difference. The order carries dependencies: bonds need the atom list, stereo needs the bonds,
// conformers need the final number of atoms, and styles need the conformers. Each step writes into
// the molecule directly, so the first failure ends the read with the earlier parts in place.
template <class Mol>
bool ReadObject(Mol& mol, const Value& object, bool readGenericData) {
  // Done ahead of any check, so even a rejected object leaves the molecule empty.
  Reset(mol);
  if (!object.IsObject()) {
    QZGlobalErrorHandler.Warning("JSON: Top level document must be an object");
    return false;
  }
  // The version is required, and it is checked before anything is stored.
  const auto version = QZJSONGetStringAttribute(object, "version", true);
  if (version.error || !QZJSONCheckVersion(version.value)) return false;
  const Members document(object);
  std::string title;
  bool found = false;
  if (!OptionalString(document, "title", title, &found)) return false;
  if (found) mol.SetTitle(title);
  bool rxn = false;
  if (!OptionalBool(document, "rxn", rxn, &found)) return false;
  // Set only if the member is present; otherwise the state after Reset stays.
  if (found) mol.SetRxn(rxn);

  Context context;
  if (!ReadAtoms(document, mol, context)) return false;
  if (!ReadBonds(document, mol, context)) return false;
  static const QZJSONReservedSet molKeys(QZJSONMolReservedKeys());
  if (readGenericData && !QZReadJSONData(mol, object, molKeys)) return false;
  if (!ReadSDData(document, mol)) return false;
  // Must follow ReadBonds, because both calls sort the neighbours to interpret the codes. Codes
  // that do not fit give warnings, not a failed read.
  QZJSONApplyAtomStereo(mol, context.atomStereo);
  QZJSONApplyBondStereo(mol, context.bondStereo);
  if (!ReadPerceived(document, mol)) return false;
  // "smiles" is only a fallback: with at least one atom read from "atoms" it is ignored, and not
  // even its kind is checked.
  if (context.atoms.empty()) {
    std::string smiles;
    if (!OptionalString(document, "smiles", smiles, &found)) return false;
    // Text that cannot be parsed warns and the read continues; the atoms the molecule has after
    // the attempt are listed below.
    if (found && !QZParseSmiles(mol, smiles, false, false))
      QZGlobalErrorHandler.Warning("JSON: Failed to parse smiles");
    if (found) {
      // The SMILES atoms are the document's atoms for coordinates and groups.
      const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
      for (; atoms->IsValid(); atoms->Next()) context.atoms.push_back(atoms->Target());
      const std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
      for (; bonds->IsValid(); bonds->Next()) context.bonds.push_back(bonds->Target());
    }
  }
  const Value* styles = nullptr;
  // Its kind is checked here, so a wrong "styles" fails before the conformers are built.
  if (!OptionalObject(document, "styles", styles)) return false;
  if (!FinalizeConfs(document, mol, context)) return false;
  // After the conformers, which the styles' conformer map refers to.
  return styles == nullptr || QZReadStylesJSON(mol, *styles);
}

// A document whose allocator starts in a buffer of the calling thread, reused from
// document to document: a molecule document of ordinary size then costs no heap
// allocation of its own. A read that starts while another is in progress on the same
// thread gets an allocator of its own.
class ParseArena {
 public:
  // Claims the thread's buffer if it is free, else falls back to a plain allocator. The document
  // gets a pointer to allocator_ inside this object, so the object must stay where it was built.
  ParseArena() {
    if (!buffer_.busy) {
      // Allocated on a thread's first read and then kept until the thread ends.
      if (!buffer_.bytes) buffer_.bytes = std::make_unique<char[]>(kBufferSize);
      buffer_.busy = true;
      owner_ = true;
      allocator_.emplace(buffer_.bytes.get(), kBufferSize);
    } else {
      allocator_.emplace();
    }
    document_.emplace(&*allocator_);
  }
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;
  ~ParseArena() {
    // The document's values live in the allocator's memory, so it goes first, then the allocator,
    // and only then is the buffer offered again.
    document_.reset();
    allocator_.reset();
    // A nested arena must not clear the flag: the outer read is still using the buffer.
    if (owner_) buffer_.busy = false;
  }
  rapidjson::Document& Document() { return *document_; }

 private:
  // 65536 bytes. This is a starting size and not a limit: a larger document makes the RapidJSON
  // pool allocator take further chunks from the heap.
  static constexpr std::size_t kBufferSize = 64 * 1024;
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    bool busy = false;
  };
  // One per thread, so the busy flag needs no lock.
  static thread_local Buffer buffer_;
  // Declared before document_, which points to it; members are destroyed in reverse order.
  std::optional<rapidjson::MemoryPoolAllocator<>> allocator_;
  std::optional<rapidjson::Document> document_;
  bool owner_ = false;
};

thread_local ParseArena::Buffer ParseArena::buffer_;

// Parses text and checks the "type" member.
bool ParseMolDocument(rapidjson::Document& document, const char* text) {
  // A parse failure returns before the molecule is touched; the callers hand the document to
  // ReadObject only after this function succeeds.
  if (!QZJSONParseDocument(document, text)) return false;
  const auto type = QZJSONGetStringAttribute(document, "type", true);
  if (type.error) return false;
  if (type.value != "mol") {
    QZGlobalErrorHandler.Warning("JSON: Top level document must be \"type\":\"%s\"", "mol");
    return false;
  }
  return true;
}

// MDL query documents in 2D: cis/trans stereo from the coordinates for the double bonds
// marked stereo-care.
void ApplyQueryBondStereoCare(QZMolBase& mol) {
  // Presence is tested before the value is read, and both must hold: a false "MDLQuery" also ends
  // here.
  if (mol.GetDimension() != 2 || !mol.HasData("MDLQuery") || !mol.GetData<bool>("MDLQuery")) return;
  const unsigned care = QZSystem::QZGetTagId("MDLQueryBondStereoCare");
  // One entry per bond index, 1 for the bonds to treat. GetMaxBondIdx sizes it, so GetIdx can
  // index it directly.
  std::vector<std::uint8_t> mask(mol.GetMaxBondIdx(), 0);
  bool any = false;
  const std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase& bond = *bonds->Target();
    if (bond.GetOrder() != 2 || !bond.HasData(care) || bond.GetData<int>(care) != 1) continue;
    mask[bond.GetIdx()] = 1;
    any = true;
  }
  // With no marked bond there is nothing to derive, so the call is left out.
  if (any) QZ3DToBondStereo(mol, &mask);
}

}  // namespace

// Returns the base values when the member is absent. After an error the result holds only what was
// read up to that point, so callers must test readError before they use it.
QZJSONAtomDefaults QZJSONAtomDefaults::Read(const Value& document) {
  QZJSONAtomDefaults d;
  const Value* object = nullptr;
  // The temporary Members is gone after this statement, but object points into the document itself
  // and stays valid.
  if (!OptionalObject(Members(document), "atomdefaults", object)) {
    d.readError = true;
    return d;
  }
  if (object == nullptr) return d;
  const Members fields(*object);
  // The type of value must suit the conversion in form: the int charge goes with %d and the double
  // partial charge with %f.
  const auto clampWarn = [](const char* member, const char* form, auto value) {
    QZGlobalErrorHandler.Warning(form, "atomdefaults", member, value);
  };
  const char* const uintForm = "JSON: %s.%s has an invalid value, using %u instead";
  // The comma expression sets readError and then returns d, all in one statement.
  if (!OptionalUnsigned(fields, "atno", d.atno)) return d.readError = true, d;
  // A default limited here passes the range test in ReadAtoms, so an excessive value warns once
  // and not again for each atom that uses it.
  if (d.atno > kMaxAtno) {
    d.atno = kMaxAtno;
    clampWarn("atno", uintForm, kMaxAtno);
  }
  if (!OptionalBool(fields, "chiral", d.chiral)) return d.readError = true, d;
  if (!OptionalUnsigned(fields, "isotope", d.isotope)) return d.readError = true, d;
  if (d.isotope > kMaxIsotope) {
    d.isotope = kMaxIsotope;
    clampWarn("isotope", uintForm, kMaxIsotope);
  }
  if (!OptionalInt(fields, "formalcharge", d.formalcharge)) return d.readError = true, d;
  if (ClampCharge(d.formalcharge)) {
    clampWarn("formalcharge", "JSON: %s.%s has an invalid value, using %d instead", d.formalcharge);
  }
  if (!OptionalDouble(fields, "partialcharge", d.partialcharge)) return d.readError = true, d;
  if (ClampPartialCharge(d.partialcharge)) {
    clampWarn("partialcharge", "JSON: %s.%s has an invalid value, using %f instead", d.partialcharge);
  }
  if (!OptionalUnsigned(fields, "imphcount", d.imphcount)) return d.readError = true, d;
  if (d.imphcount > kMaxImplicitH) {
    d.imphcount = kMaxImplicitH;
    clampWarn("imphcount", uintForm, kMaxImplicitH);
  }
  // An unknown name leaves 65 in d.stereo together with readError; the flag keeps that value from
  // being used.
  if (!ReadStereo(fields, QZGetAtomStereoFromName, d.stereo)) d.readError = true;
  return d;
}

// Bond counterpart of the function above, with the same contract: base values when absent,
// readError on failure.
QZJSONBondDefaults QZJSONBondDefaults::Read(const Value& document) {
  QZJSONBondDefaults d;
  const Value* object = nullptr;
  if (!OptionalObject(Members(document), "bonddefaults", object)) {
    d.readError = true;
    return d;
  }
  if (object == nullptr) return d;
  const Members fields(*object);
  unsigned order = 1;
  if (!OptionalUnsigned(fields, "order", order)) return d.readError = true, d;
  // As with the atoms, limiting the default here saves a warning for each bond that uses it.
  if (order > kMaxOrder) {
    order = kMaxOrder;
    QZGlobalErrorHandler.Warning("JSON: %s.%s has an invalid value, using %d instead", "bonddefaults", "order",
                                 static_cast<int>(kMaxOrder));
  }
  d.order = static_cast<int>(order);
  if (!OptionalBool(fields, "ring", d.ring) || !OptionalBool(fields, "aromatic", d.aromatic) ||
      !OptionalBool(fields, "chiral", d.chiral) || !ReadStereo(fields, GetBondStereoFromName, d.stereo))
    d.readError = true;
  return d;
}

bool QZReadMCMolJSONObject(QZMCMolBase& mol, const Value& object, bool readGenericData) {
  return ReadObject(mol, object, readGenericData);
}

bool QZReadGraphMolJSONObject(QZMolBase& mol, const Value& object, bool readGenericData) {
  return ReadObject(mol, object, readGenericData);
}

bool QZReadMCMolJSON(QZMCMolBase& mol, const char* text) {
  // Must live until the read is over, since the parsed values are in its memory.
  ParseArena arena;
  return ParseMolDocument(arena.Document(), text) && QZReadMCMolJSONObject(mol, arena.Document(), true);
}

bool QZReadGraphMolJSON(QZMolBase& mol, const char* text) {
  ParseArena arena;
  if (!ParseMolDocument(arena.Document(), text) || !QZReadGraphMolJSONObject(mol, arena.Document(), true))
    return false;
  // Needs the bonds, their data and the coordinates, so it runs last, and only after a successful
  // read.
  ApplyQueryBondStereoCare(mol);
  return true;
}

bool QZMolFromJSON(QZMCMolBase& mol, const char* text) {
  // The reader resets the molecule only once the text has parsed and its type is right. Clearing
  // here makes sure that a parse failure does not leave the previous molecule's atoms behind.
  mol.Clear();
  if (!QZReadMCMolJSON(mol, text)) return false;
  // Perception runs only on a complete molecule: ring flags, then aromaticity, then chirality.
  QZAssignRingFlags(mol);
  QZAssignAromaticFlags(mol, AromaticityModel::Korvane, true, 0, false);
  QZPerceiveChirality(mol, false);
  return true;
}

// Passes a NUL-terminated pointer on, so parsing ends at a NUL inside the string.
bool QZMolFromJSON(QZMCMolBase& mol, const std::string& text) { return QZMolFromJSON(mol, text.c_str()); }

}  // namespace QZChem
