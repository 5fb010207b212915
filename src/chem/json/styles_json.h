#pragma once
// Display styles as JSON: the styles object that molecule documents hold under "styles"
// and that the binary style record carries as text.
//
//   {"atomstylemap":[{"styleid":1,"atoms":[0,3]}, ...],      atoms with a style id not 0
//    "confstylemap":[{"styleid":2,"conformers":[1]}, ...],   multi-conformer molecules
//    "stylelist":[{"atomstyle":"cpk","surfacealpha":"50",
//                  "atomcolorer":{"colorscheme":"element","defaultcolor":"#ff0080",
//                                 "colormap":[{"valuetype":"integer","value":6,
//                                              "color":"#b4b4b4"}, ...]}}, ...]}
//
// A style object has one member per set field, in field order. Int fields are strings:
// the value's keyword where the field has one for it ("cpk"), else the value as unsigned
// decimal text ("50"); on reading, a keyword or an unsigned decimal number. Colours are
// "#rrggbb", or "#rrggbbaa" when not opaque. The maps name atoms by index and
// conformers by their position in the molecule's conformers.
//
// The layer also gives the molecule model its style text functions
// (QZStylesJSONString, QZParseStylesJSON in chem/model/style_data.h) when the library
// loads.

#include <string_view>

#include <rapidjson/fwd.h>

#include "chem/json/json_writer.h"
#include "chem/model/mol_style.h"

namespace QZChem {

class QZMolBase;

// The keyword tables of the styles JSON, built once. Lookups are exact and
// case-sensitive; a miss gives null or false.
class QZ3DMolStyleNames {
 public:
  // The field's key ("atomstyle" ... "labelcolorer"), or null for a number without one.
  const char* FieldKey(unsigned field) const;
  // The name of a colour scheme type, or null; both 108 and 200 are "atomcolor".
  const char* SchemeName(int type) const;
  // The type of a scheme name; "atomcolor" reads as 200.
  bool SchemeType(std::string_view name, int& type) const;
  // The keyword of an int field's value, or null when the field has no keyword for it.
  const char* ValueName(unsigned field, int value) const;
  // The value of an int field's keyword.
  bool ValueOfName(unsigned field, std::string_view name, int& value) const;
};
const QZ3DMolStyleNames& QZGet3DMolStyleNames();

// Writes the molecule's styles object; nothing at all when it has no styles
// (QZHasStyles).
void QZWriteStylesJSON(const QZMolBase& mol, QZMolJSONWriter& writer);
// Reads a styles object into the molecule: its style list, then the style ids of atoms
// and conformers. False at the first failure, with a warning: a missing or empty
// "stylelist", a style id or an atom or conformer number out of range, a member of the
// wrong kind. A failure in the atom map leaves the molecule unchanged; one in the
// conformer map comes after the list and the atoms' ids were stored. A style that does
// not read is dropped and the later ones move up.
bool QZReadStylesJSON(QZMolBase& mol, const rapidjson::Value& object);

// One style object, and one colorer object (its owner key, the style key it stands
// under, names it in messages). The readers fill out only on success.
void QZWriteStyleJSON(const QZ3DMolStyle& style, QZMolJSONWriter& writer);
bool QZReadStyleJSON(const rapidjson::Value& object, QZ3DMolStyle& out);
void QZWriteColorerJSON(const QZ3DMolColorer& colorer, QZMolJSONWriter& writer);
bool QZReadColorerJSON(const rapidjson::Value& object, const char* ownerKey, QZ3DMolColorer& out);

}  // namespace QZChem
