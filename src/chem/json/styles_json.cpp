/*
 * Converts the 3D display styles of a molecule to JSON and back. A styles object holds a list of
 * styles plus maps that assign list positions to atoms and, for multi-conformer molecules, to
 * conformers. The same constant tables drive both directions, so a keyword or field added there is
 * both written and read. Readers build their result in local objects and report failure by
 * returning false, and the molecule-level reader checks the list before the maps because style ids
 * are limited by the number of styles. At program start the text forms of both directions are
 * registered with the model's style code.
 */
#include "chem/json/styles_json.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "chem/json/json_document.h"
#include "chem/model/conformer.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "chem/model/style_data.h"
#include "system/error_handler.h"
#include "system/string_convert.h"

namespace QZChem {

namespace {

using QZSystem::QZColor;
using QZSystem::QZGlobalErrorHandler;

// ---------------------------------------------------------------- keyword tables

struct FieldRow {
  // A row ties a field number to its member name. Writer and reader both loop over these rows, so
  // a field without a row is neither written nor read.
  unsigned field;
  const char* key;
};

// In ascending field number: the order of a style object's members.
constexpr FieldRow kFields[] = {
    {QZ3DMolStyle::AtomStyle, "atomstyle"},
    {QZ3DMolStyle::AtomInteraction, "atominteraction"},
    {QZ3DMolStyle::HydrogenVis, "hydrogenvis"},
    {QZ3DMolStyle::ProteinStyle, "proteinstyle"},
    {QZ3DMolStyle::SurfaceType, "surfacetype"},
    {QZ3DMolStyle::SurfaceStyle, "surfacestyle"},
    {QZ3DMolStyle::SurfaceAlpha, "surfacealpha"},
    {QZ3DMolStyle::LabelType, "labeltype"},
    {QZ3DMolStyle::GridType, "gridtype"},
    {QZ3DMolStyle::ContourStyle, "contourstyle"},
    {QZ3DMolStyle::LabelPrecision, "labelprecision"},
    {QZ3DMolStyle::LabelText, "labeltext"},
    {QZ3DMolStyle::LabelDataTag, "labeldatatag"},
    {QZ3DMolStyle::AtomColorer, "atomcolorer"},
    {QZ3DMolStyle::ProteinColorer, "proteincolorer"},
    {QZ3DMolStyle::SurfaceColorer, "surfacecolorer"},
    {QZ3DMolStyle::ContourColorer, "contourcolorer"},
    {QZ3DMolStyle::LabelColorer, "labelcolorer"},
};

// Decides which accessor of the style is used and which JSON type is expected. Int fields are
// strings in the document too, holding a keyword or a decimal number.
enum class FieldKind { Int, String, Colorer };

FieldKind KindOf(unsigned field) {
  // The kind follows from the field number alone: below LabelText an int, from there up to
  // AtomColorer a string, and from AtomColorer on a colorer. A new field must be numbered inside
  // the range of its kind, or it will be read and written through the wrong accessor.
  if (field < QZ3DMolStyle::LabelText) return FieldKind::Int;
  return field < QZ3DMolStyle::AtomColorer ? FieldKind::String : FieldKind::Colorer;
}

// Searched by type when writing and by name when reading. Types are unique, names are not.
struct SchemeRow {
  int type;
  const char* name;
};

// The name "atomcolor" of two types reads as the later, 200.
constexpr SchemeRow kSchemes[] = {
    {QZColorScheme::Solid, "solid"},
    {QZColorScheme::GenericData, "genericdata"},
    {QZColorScheme::Amino, "amino"},
    {QZColorScheme::BFactor, "bfactor"},
    {QZColorScheme::Chain, "chain"},
    {QZColorScheme::Element, "element"},
    {QZColorScheme::FormalCharge, "formalcharge"},
    {QZColorScheme::Occupancy, "occupancy"},
    {QZColorScheme::PartialCharge, "partialcharge"},
    {QZColorScheme::ProteinSequence, "proteinsequence"},
    {QZColorScheme::Residue, "residue"},
    {QZColorScheme::Shapely, "shapely"},
    {QZColorScheme::AltLocation, "altlocation"},
    {QZColorScheme::SecondaryStructure, "secondarystructure"},
    {QZColorScheme::ResidueHydrophobicity, "residuehydrophobicity"},
    {QZColorScheme::Concavity, "concavity"},
    {QZColorScheme::Curvature, "curvature"},
    {QZColorScheme::Distance, "distance"},
    {QZColorScheme::Electrostatic, "electrostatic"},
    {QZColorScheme::Grid, "grid"},
    {QZColorScheme::HBondPotential, "hbondpotential"},
    {QZColorScheme::Hydrophobicity, "hydrophobicity"},
    {QZColorScheme::SurfacePotential, "surfacepotential"},
    {QZColorScheme::SurfaceAtomColor, "atomcolor"},
    {QZColorScheme::AtomColor, "atomcolor"},
};

// A name is unique only within its field: "off" stands for 0 in several fields, and "solid" is 1
// for both the surface style and the contour style. Lookups therefore need the field as well.
struct ValueRow {
  unsigned field;
  int value;
  const char* name;
};

// "surfacealpha" and "labelprecision" have no keywords.
constexpr ValueRow kValues[] = {
    {QZ3DMolStyle::AtomStyle, 1, "ballandstick"},
    {QZ3DMolStyle::AtomStyle, 2, "cpk"},
    {QZ3DMolStyle::AtomStyle, 3, "wireframe"},
    {QZ3DMolStyle::AtomStyle, 4, "stick"},
    {QZ3DMolStyle::AtomStyle, 5, "stars"},
    {QZ3DMolStyle::AtomStyle, 6, "hidden"},
    {QZ3DMolStyle::AtomInteraction, 0, "off"},
    {QZ3DMolStyle::AtomInteraction, 1, "interhbonds"},
    {QZ3DMolStyle::AtomInteraction, 2, "intrahbonds"},
    {QZ3DMolStyle::AtomInteraction, 4, "unsathbonds"},
    {QZ3DMolStyle::AtomInteraction, 8, "bumps"},
    {QZ3DMolStyle::HydrogenVis, 0, "off"},
    {QZ3DMolStyle::HydrogenVis, 1, "polar"},
    {QZ3DMolStyle::HydrogenVis, 2, "all"},
    {QZ3DMolStyle::ProteinStyle, 0, "off"},
    {QZ3DMolStyle::ProteinStyle, 1, "ribbons"},
    {QZ3DMolStyle::ProteinStyle, 2, "calpha"},
    {QZ3DMolStyle::ProteinStyle, 3, "backbone"},
    {QZ3DMolStyle::SurfaceType, 0, "off"},
    {QZ3DMolStyle::SurfaceType, 1, "molecular"},
    {QZ3DMolStyle::SurfaceType, 2, "accessible"},
    {QZ3DMolStyle::SurfaceType, 3, "vdw"},
    {QZ3DMolStyle::SurfaceStyle, 1, "solid"},
    {QZ3DMolStyle::SurfaceStyle, 2, "mesh"},
    {QZ3DMolStyle::SurfaceStyle, 3, "points"},
    {QZ3DMolStyle::LabelType, 0, "off"},
    {QZ3DMolStyle::LabelType, 1, "index"},
    {QZ3DMolStyle::LabelType, 2, "element"},
    {QZ3DMolStyle::LabelType, 3, "isotope"},
    {QZ3DMolStyle::LabelType, 4, "type"},
    {QZ3DMolStyle::LabelType, 5, "integertype"},
    {QZ3DMolStyle::LabelType, 6, "mmfftype"},
    {QZ3DMolStyle::LabelType, 7, "implicithcount"},
    {QZ3DMolStyle::LabelType, 8, "mapidx"},
    {QZ3DMolStyle::LabelType, 9, "partialcharge"},
    {QZ3DMolStyle::LabelType, 10, "formalcharge"},
    {QZ3DMolStyle::LabelType, 11, "radius"},
    {QZ3DMolStyle::LabelType, 12, "residueinfo"},
    {QZ3DMolStyle::LabelType, 13, "residueinfoca"},
    {QZ3DMolStyle::LabelType, 14, "altlocation"},
    {QZ3DMolStyle::LabelType, 15, "bfactor"},
    {QZ3DMolStyle::LabelType, 16, "occupancy"},
    {QZ3DMolStyle::LabelType, 17, "degree"},
    {QZ3DMolStyle::LabelType, 18, "chiral"},
    {QZ3DMolStyle::LabelType, 19, "chirality"},
    {QZ3DMolStyle::LabelType, 20, "hybridization"},
    {QZ3DMolStyle::LabelType, 21, "symmetry"},
    {QZ3DMolStyle::LabelType, 22, "stereo"},
    {QZ3DMolStyle::LabelType, 23, "ring"},
    {QZ3DMolStyle::LabelType, 24, "qzchemidx"},
    {QZ3DMolStyle::LabelType, 25, "genericdata"},
    {QZ3DMolStyle::LabelType, 26, "user"},
    {QZ3DMolStyle::LabelType, 27, "name"},
    {QZ3DMolStyle::LabelType, 28, "moltitle"},
    {QZ3DMolStyle::GridType, 1, "electrostatic"},
    {QZ3DMolStyle::ContourStyle, 0, "hidden"},
    {QZ3DMolStyle::ContourStyle, 1, "solid"},
    {QZ3DMolStyle::ContourStyle, 2, "mesh"},
    {QZ3DMolStyle::ContourStyle, 3, "cloud"},
};

// ---------------------------------------------------------------- writing

std::string ColorText(const QZColor& color) { return color.GetText(color.GetAlpha() != 255); }

// The caller passes valueType and writeKey together and they must agree, because the reader picks
// the expected JSON type of "value" from "valuetype".
template <class Map, class WriteKey>
void WriteEntries(const Map& map, const char* valueType, QZMolJSONWriter& writer, WriteKey writeKey) {
  for (const auto& [key, color] : map) {
    writer.StartObject();
    writer.Key("valuetype");
    writer.String(valueType);
    writer.Key("value");
    writeKey(key);
    writer.Key("color");
    // ColorText asks for the alpha part only when alpha is not 255, so opaque colours get the
    // shorter text.
    writer.String(ColorText(color));
    writer.EndObject();
  }
}

// The atoms (or conformer positions) of each style id other than 0, by ascending id.
using StyleMap = std::map<unsigned, std::vector<unsigned>>;

// Groups members by style so that each id is stated once. Atoms 0 and 3 with id 2 give {"styleid":
// 2, "atoms": [0, 3]}. An empty map writes no member, which ReadStyleMap accepts.
void WriteStyleMap(const StyleMap& map, const char* key, const char* listKey, QZMolJSONWriter& writer) {
  if (map.empty()) return;
  writer.Key(key);
  writer.StartArray();
  for (const auto& [id, members] : map) {
    writer.StartObject();
    writer.Key("styleid");
    writer.Uint(id);
    writer.Key(listKey);
    writer.StartArray();
    for (unsigned member : members) writer.Uint(member);
    writer.EndArray();
    writer.EndObject();
  }
  writer.EndArray();
}

// ---------------------------------------------------------------- reading

bool IsHexDigit(char c) {
  // Plain range tests keep the result independent of the locale and work for negative char values.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A colour text: 7 to 11 characters, hexadecimal digits after the first, then what the
// colour itself accepts ("#" and six or eight digits).
bool ReadColor(const std::string& text, const char* ownerKey, const char* key, QZColor& out) {
  // The length is tested first and the loop stops at the first character that is not a digit.
  // "#FF0000" passes with 7 characters, while "red" fails on length. The first character is not
  // examined here and is left to SetText.
  bool digits = text.size() >= 7 && text.size() <= 11;
  for (std::size_t i = 1; digits && i < text.size(); ++i) digits = IsHexDigit(text[i]);
  if (!digits) {
    QZGlobalErrorHandler.Warning("%s.%s invalid html hexadecimal color", ownerKey, key);
    return false;
  }
  // A temporary takes the text, so out keeps its old value when the colour is refused.
  QZColor color;
  if (!color.SetText(text)) return false;
  out = color;
  return true;
}

// Reports the problem and returns false, so that a caller can return the call directly. The cast
// matches the %d in the format, which would be wrong for a std::size_t.
bool WarnNotObject(const char* owner, const char* key, std::size_t k) {
  QZGlobalErrorHandler.Warning("%s.%s[%d] must be an object", owner, key, static_cast<int>(k));
  return false;
}

bool WarnInvalidMember(const char* key, std::size_t k, const char* member) {
  QZGlobalErrorHandler.Warning("%s.%s[%d].%s has an invalid value", "styles", key, static_cast<int>(k), member);
  return false;
}

// One colour-map entry into the colorer. An entry of a value type that is not known,
// or of a key kind the colorer does not take, is passed over.
bool ReadColorEntry(const rapidjson::Value& entry, const char* ownerKey, QZ3DMolColorer& colorer) {
  // Type and colour are both required and checked before the value. An entry with a malformed
  // colour therefore fails the whole colorer even if its value type is unknown.
  const auto valueType = QZJSONGetStringAttribute(entry, "valuetype", true);
  if (valueType.error) return false;
  const auto colorText = QZJSONGetStringAttribute(entry, "color", true);
  if (colorText.error) return false;
  QZColor color;
  if (!ReadColor(colorText.value, ownerKey, "color", color)) return false;
  if (valueType.value == "double") {
    const auto value = QZJSONGetDoubleAttribute(entry, "value", true);
    if (value.error) return false;
    // NaN equals nothing, itself included, so it could not work as a key of the colour map.
    if (std::isnan(value.value)) {
      QZGlobalErrorHandler.Warning("%s.%s has an invalid value", ownerKey, "colormap");
      return false;
    }
    colorer.AddDoubleColor(value.value, color);
  } else if (valueType.value == "integer") {
    const auto value = QZJSONGetIntAttribute(entry, "value", true);
    if (value.error) return false;
    colorer.AddIntColor(value.value, color);
  } else if (valueType.value == "string") {
    const auto value = QZJSONGetStringAttribute(entry, "value", true);
    if (value.error) return false;
    // The outcome of adding is not checked, which is how a key kind that the colorer does not take
    // gets passed over without an error.
    colorer.AddStringColor(value.value, color);
  }
  return true;
}

// An int field's text: a keyword of the field, else an unsigned decimal number.
bool ReadIntField(const std::string& text, unsigned field, int& value) {
  // Keywords come first. For the atom style "stick" gives 4, and "17" matches no keyword and is
  // read as the number 17, the form QZWriteStyleJSON uses for values without a name.
  if (QZGet3DMolStyleNames().ValueOfName(field, text, value)) return true;
  unsigned number = 0;
  if (!QZSystem::QZStringToUInt(text, number, 10)) return false;
  // Undoes the cast to unsigned in QZWriteStyleJSON: -1 is written as 4294967295 and becomes -1
  // again here.
  value = static_cast<int>(number);
  return true;
}

// The style ids of one map ("atomstylemap" or "confstylemap"), by member number. Every
// style id must be below styleCount, every member number below memberLimit.
bool ReadStyleMap(const rapidjson::Value& object, const char* key, const char* listKey, std::size_t styleCount,
                  std::uint64_t memberLimit, std::map<unsigned, unsigned>& ids) {
  // A missing map is not an error and leaves ids empty. On failure ids may hold the entries read
  // so far, so callers must drop it.
  const auto map = QZJSONGetArrayAttribute(object, key, false);
  if (map.error) return false;
  if (!map.found) return true;
  std::size_t k = 0;
  for (const rapidjson::Value& entry : map.value->GetArray()) {
    if (!entry.IsObject()) return WarnNotObject("styles", key, k);
    const auto id = QZJSONGetUnsignedAttribute(entry, "styleid", true);
    if (id.error) return false;
    // Ids are positions in the style list: with 3 styles, 0 to 2 are accepted.
    if (id.value >= styleCount) return WarnInvalidMember(key, k, "styleid");
    const auto members = QZJSONGetArrayAttribute(entry, listKey, true);
    if (members.error) return false;
    for (const rapidjson::Value& member : members.value->GetArray()) {
      // IsUint has to come first, since GetUint is valid only for such a value. Negative numbers,
      // fractions and strings are refused by it.
      if (!member.IsUint() || member.GetUint() >= memberLimit) return WarnInvalidMember(key, k, listKey);
      // Assignment overwrites, so a member listed under several ids ends up with the last one.
      ids[member.GetUint()] = id.value;
    }
    ++k;
  }
  return true;
}

// ---------------------------------------------------------------- the model's style text

std::string StylesText(const QZMolBase& mol) {
  // A molecule without styles makes QZWriteStylesJSON write nothing, not even an empty object.
  QZMolJSONWriter writer;
  QZWriteStylesJSON(mol, writer);
  return std::string(writer.GetText());
}

bool ParseStyles(QZMolBase& mol, std::string_view text) {
  rapidjson::Document document;
  // A string_view need not end in a null character, but the parser is given a C string, so the
  // text is copied first.
  const std::string terminated(text);
  if (!QZJSONParseText(document, terminated.c_str(), "JSON parse error offset %d: %s")) return false;
  if (QZReadStylesJSON(mol, document)) return true;
  // Reading can fail on the conformer map after the list and the atom ids have been set. Clearing
  // removes such a half-applied state. A syntax error above returns before the molecule is
  // touched.
  QZClearStyles(mol);
  return false;
}

// The initializer runs during static initialization and hands over the two functions as pointers,
// so the model code can use them without calling this code by name. The constant exists only for
// that effect, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
  QZSetStylesJSONFunctions(&StylesText, &ParseStyles);
  return true;
}();

}  // namespace

// ---------------------------------------------------------------- names

const char* QZ3DMolStyleNames::FieldKey(unsigned field) const {
  // Gives null for a field without a row, so the result must be checked before it is used as text.
  for (const FieldRow& row : kFields)
    if (row.field == field) return row.key;
  return nullptr;
}

const char* QZ3DMolStyleNames::SchemeName(int type) const {
  // The search is by type, so SurfaceAtomColor and AtomColor each find their own row even though
  // both rows say "atomcolor".
  for (const SchemeRow& row : kSchemes)
    if (row.type == type) return row.name;
  return nullptr;
}

bool QZ3DMolStyleNames::SchemeType(std::string_view name, int& type) const {
  bool found = false;
  // The loop goes on after a match so that the last row wins: "atomcolor" gives AtomColor because
  // its row follows that of SurfaceAtomColor. Stopping early or reordering the rows would change
  // that. Without a match type is left alone.
  for (const SchemeRow& row : kSchemes)
    if (name == row.name) {
      type = row.type;
      found = true;
    }
  return found;
}

const char* QZ3DMolStyleNames::ValueName(unsigned field, int value) const {
  // Null means that the value has no keyword. Atom interaction 3, for example, has no row, and
  // QZWriteStyleJSON then writes "3".
  for (const ValueRow& row : kValues)
    if (row.field == field && row.value == value) return row.name;
  return nullptr;
}

bool QZ3DMolStyleNames::ValueOfName(unsigned field, std::string_view name, int& value) const {
  // Returns at the first match within the field. An unknown name leaves value unchanged, and
  // ReadIntField then tries it as a number.
  for (const ValueRow& row : kValues)
    if (row.field == field && name == row.name) {
      value = row.value;
      return true;
    }
  return false;
}

const QZ3DMolStyleNames& QZGet3DMolStyleNames() {
  // Built on the first call and shared afterwards; the language makes this initialization
  // thread-safe.
  static const QZ3DMolStyleNames names;
  return names;
}

// ---------------------------------------------------------------- colorers and styles

void QZWriteColorerJSON(const QZ3DMolColorer& colorer, QZMolJSONWriter& writer) {
  const char* scheme = QZGet3DMolStyleNames().SchemeName(colorer.GetType());
  writer.StartObject();
  writer.Key("colorscheme");
  // No row is called "Unknown", so on reading this name brings a warning and the element scheme.
  writer.String(scheme != nullptr ? scheme : "Unknown");
  // The tag matters only for this scheme, and the reader demands it for the same one.
  if (colorer.GetType() == QZColorScheme::GenericData) {
    writer.Key("propertytag");
    writer.String(colorer.GetPropertyTag());
  }
  writer.Key("defaultcolor");
  writer.String(ColorText(colorer.GetDefaultColor()));
  // Only the maps of the colorer's key kinds are written.
  const int kinds = colorer.GetKeyKinds();
  // A kind counts only if the colorer takes it and its map has entries. This keeps "colormap" from
  // being written as an empty array, which QZReadColorerJSON refuses.
  const bool doubles = (kinds & QZColorKeyKind::Double) != 0 && !colorer.GetDoubleColors().empty();
  const bool ints = (kinds & QZColorKeyKind::Int) != 0 && !colorer.GetIntColors().empty();
  const bool strings = (kinds & QZColorKeyKind::String) != 0 && !colorer.GetStringColors().empty();
  if (doubles || ints || strings) {
    writer.Key("colormap");
    writer.StartArray();
    if (doubles) WriteEntries(colorer.GetDoubleColors(), "double", writer, [&](double key) { writer.Double(key); });
    if (ints) WriteEntries(colorer.GetIntColors(), "integer", writer, [&](int key) { writer.Int(key); });
    if (strings)
      WriteEntries(colorer.GetStringColors(), "string", writer, [&](const std::string& key) { writer.String(key); });
    writer.EndArray();
  }
  writer.EndObject();
}

bool QZReadColorerJSON(const rapidjson::Value& object, const char* ownerKey, QZ3DMolColorer& out) {
  // Everything is read into a local colorer and moved to out at the very end, so a failure leaves
  // out as it was.
  const auto scheme = QZJSONGetStringAttribute(object, "colorscheme", true);
  if (scheme.error) return false;
  int type = QZColorScheme::Element;
  // An unknown scheme is the one mistake that does not end the reading: it is reported and the
  // element scheme takes its place. A missing scheme is an error.
  if (!QZGet3DMolStyleNames().SchemeType(scheme.value, type)) {
    QZGlobalErrorHandler.Warning("%s.%s has incorrect value %s, setting to atomcolorer.element", ownerKey,
                                 "colorscheme", scheme.value.c_str());
    type = QZColorScheme::Element;
  }
  // The colorer has to be made for its type before any entry is added, because the type determines
  // which kinds of keys it takes.
  QZ3DMolColorer colorer = QZMakeColorer(type);

  // The last argument makes the tag mandatory for generic data only. For other schemes a tag that
  // is present is still stored.
  const auto tag = QZJSONGetStringAttribute(object, "propertytag", type == QZColorScheme::GenericData);
  if (tag.error) return false;
  if (tag.found) colorer.SetPropertyTag(tag.value);

  const auto defaultColor = QZJSONGetStringAttribute(object, "defaultcolor", false);
  if (defaultColor.error) return false;
  // Without this member the colorer keeps the default colour that QZMakeColorer gave it.
  if (defaultColor.found) {
    QZColor color;
    if (!ReadColor(defaultColor.value, ownerKey, "defaultcolor", color)) return false;
    colorer.SetDefaultColor(color);
  }

  const auto map = QZJSONGetArrayAttribute(object, "colormap", false);
  if (map.error) return false;
  if (map.found) {
    // An absent map is fine, but one that is present has to contain something.
    if (map.value->Empty()) {
      QZGlobalErrorHandler.Warning("%s.%s must have at least one entry", ownerKey, "colormap");
      return false;
    }
    std::size_t k = 0;
    for (const rapidjson::Value& entry : map.value->GetArray()) {
      if (!entry.IsObject()) return WarnNotObject(ownerKey, "colormap", k);
      if (!ReadColorEntry(entry, ownerKey, colorer)) return false;
      ++k;
    }
  }
  out = std::move(colorer);
  return true;
}

void QZWriteStyleJSON(const QZ3DMolStyle& style, QZMolJSONWriter& writer) {
  const QZ3DMolStyleNames& names = QZGet3DMolStyleNames();
  writer.StartObject();
  for (const FieldRow& row : kFields) {
    // Unset fields are left out, which keeps "not set" distinct from a field set to 0, written as
    // "off" where that keyword exists.
    if (!style.IsFieldSet(row.field)) continue;
    writer.Key(row.key);
    switch (KindOf(row.field)) {
      case FieldKind::Int: {
        const int value = style.GetIntField(row.field);
        const char* name = names.ValueName(row.field, value);
        // Both outcomes are strings: atom style 4 becomes "stick", and a label precision of 2,
        // which has no keywords, becomes "2". ReadIntField expects this form.
        writer.String(name != nullptr ? std::string(name) : std::to_string(static_cast<unsigned>(value)));
        break;
      }
      case FieldKind::String: writer.String(style.GetStringField(row.field)); break;
      case FieldKind::Colorer: QZWriteColorerJSON(style.GetColorerField(row.field), writer); break;
    }
  }
  writer.EndObject();
}

bool QZReadStyleJSON(const rapidjson::Value& object, QZ3DMolStyle& out) {
  // Reading goes by the table and not by the members of the object, so a member whose name is not
  // in the table is ignored. The first invalid one ends the reading, and out is then unchanged.
  QZ3DMolStyle style;
  for (const FieldRow& row : kFields) {
    // Colorers are nested objects while both other kinds are strings, so they are handled before
    // the string lookup below, which would take an object for an error.
    if (KindOf(row.field) == FieldKind::Colorer) {
      const auto member = QZJSONGetObjectAttribute(object, row.key, false);
      if (member.error) return false;
      if (!member.found) continue;
      QZ3DMolColorer colorer;
      if (!QZReadColorerJSON(*member.value, row.key, colorer)) return false;
      style.SetColorerField(row.field, colorer);
      continue;
    }
    const auto member = QZJSONGetStringAttribute(object, row.key, false);
    if (member.error) return false;
    if (!member.found) continue;
    if (KindOf(row.field) == FieldKind::String) {
      style.SetStringField(row.field, member.value);
      continue;
    }
    // The value is set only after ReadIntField succeeds; the initial 0 never reaches the style.
    int value = 0;
    if (!ReadIntField(member.value, row.field, value)) {
      QZGlobalErrorHandler.Warning("%s.%s has an invalid value", "stylelist", row.key);
      return false;
    }
    style.SetIntField(row.field, value);
  }
  out = std::move(style);
  return true;
}

// ---------------------------------------------------------------- the styles object

void QZWriteStylesJSON(const QZMolBase& mol, QZMolJSONWriter& writer) {
  // Nothing at all is written here, so a caller that has already written a key would be left
  // without a value. BodyWriter::WriteTail therefore tests QZHasStyles before it writes "styles".
  if (!QZHasStyles(mol)) return;
  writer.StartObject();

  StyleMap atoms;
  {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    // Atoms are listed by index, not by their position in the document's "atoms" array. Id 0 is
    // skipped, so an atom using the first style does not appear in the map.
    for (; it->IsValid(); it->Next())
      if (const unsigned id = QZGetStyleAtomID(*it->Target()); id != 0) atoms[id].push_back(it->Target()->GetIdx());
  }
  WriteStyleMap(atoms, "atomstylemap", "atoms", writer);

  // The type test is what makes the static_cast below valid. Other molecules get no conformer map.
  if (mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)) {
    StyleMap confs;
    unsigned position = 0;
    std::unique_ptr<QZConfIter> it(static_cast<const QZMCMolBase&>(mol).GetConfs());
    // Conformers are identified by their place in the iteration, so position must advance with the
    // iterator for each one, listed or not. Three conformers with ids 0, 1 and 1 give {"styleid":
    // 1, "conformers": [1, 2]}.
    for (; it->IsValid(); it->Next(), ++position)
      if (const unsigned id = QZGetStyleAtomID(*it->Target()); id != 0) confs[id].push_back(position);
    WriteStyleMap(confs, "confstylemap", "conformers", writer);
  }

  const std::vector<QZ3DMolStyle> styles = QZGetStyleList(mol);
  // The list is written even when it is empty, although QZReadStylesJSON refuses an empty one.
  // WriteTail avoids that case by checking the list first.
  writer.Key("stylelist");
  writer.StartArray();
  for (const QZ3DMolStyle& style : styles) QZWriteStyleJSON(style, writer);
  writer.EndArray();
  writer.EndObject();
}

// The required list comes first, then the atom map, and only then is the molecule changed. A
// failure up to that point leaves it untouched.
bool QZReadStylesJSON(QZMolBase& mol, const rapidjson::Value& object) {
  const auto list = QZJSONGetArrayAttribute(object, "stylelist", true);
  if (list.error) return false;
  if (list.value->Empty()) {
    QZGlobalErrorHandler.Warning("no styles were defined");
    return false;
  }
  std::vector<QZ3DMolStyle> styles;
  std::size_t k = 0;
  for (const rapidjson::Value& element : list.value->GetArray()) {
    // A faulty element is reported and left out, and reading goes on with the next one. The limit
    // for style ids below is the number of styles that were accepted.
    QZ3DMolStyle style;
    if (!element.IsObject())
      WarnNotObject("styles", "stylelist", k);
    else if (QZReadStyleJSON(element, style))
      styles.push_back(std::move(style));
    ++k;
  }

  std::map<unsigned, unsigned> atomIds;
  // The limit of 4294967296 lets every 32-bit index through, so atom numbers are not checked
  // against the molecule. Those that match no atom simply have no effect in the loop below.
  if (!ReadStyleMap(object, "atomstylemap", "atoms", styles.size(), std::uint64_t{1} << 32, atomIds)) return false;
  // Only atoms named in the map get an id; the others keep the one they have.
  if (!atomIds.empty()) {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid(); it->Next())
      if (const auto found = atomIds.find(it->Target()->GetIdx()); found != atomIds.end())
        QZSetStyleAtomID(*it->Target(), found->second);
  }
  // The list is stored once the atom map has proved valid, and before the conformers are looked
  // at.
  QZSetStyleList(mol, styles);

  if (!mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)) return true;
  auto& mcmol = static_cast<QZMCMolBase&>(mol);
  std::map<unsigned, unsigned> confIds;
  // Here the limit is the real number of conformers, so a position beyond the last is an error. A
  // failure at this point comes after the list and the atom ids were set, so the caller has to
  // clean up, as ParseStyles does.
  if (!ReadStyleMap(object, "confstylemap", "conformers", styles.size(), mcmol.NumConfs(), confIds)) return false;
  unsigned position = 0;
  std::unique_ptr<QZConfIter> it(mcmol.GetConfs());
  // Positions are counted as in QZWriteStylesJSON, so an entry reaches the same conformer as long
  // as the order has not changed in between.
  for (; it->IsValid(); it->Next(), ++position)
    if (const auto found = confIds.find(position); found != confIds.end()) QZSetStyleAtomID(*it->Target(), found->second);
  return true;
}

}  // namespace QZChem
