#pragma once
// QZ3DMolStyle: how a molecule, an atom or a conformer is to be displayed. A style is
// sparse: each numbered field is either set or unset, and copying, merging, comparing
// and removing work on the set fields only. The value of an unset field means nothing.
//
// Fields: ints 0 to 10 (atomstyle, atominteraction, hydrogenvis, proteinstyle,
// surfacetype, surfacestyle, surfacealpha, labeltype, gridtype, contourstyle,
// labelprecision), texts 32 and 33 (labeltext, labeldatatag) and colorers 64 to 68
// (atomcolorer, proteincolorer, surfacecolorer, contourcolorer, labelcolorer). Every
// other number is ignored.
//
// QZ3DMolColorer: one colouring rule, a colour scheme type with a default colour and
// colour maps keyed by int, double or text values.
//
// A molecule keeps its styles as one list under the tag "QZStyleList2": entry 0 is its
// default style, and atoms and conformers refer to entries by index (see
// chem/model/style_data.h).

#include <array>
#include <bitset>
#include <map>
#include <string>
#include <vector>

#include "system/color.h"
#include "system/type_id.h"

namespace QZSystem {
class QZBase;
}

namespace QZChem {

// Colour scheme types of a colorer; -1 is the type of a default colorer. The names are
// those of the styles JSON.
namespace QZColorScheme {
enum : int {
  None = -1,
  Solid = 1,
  GenericData = 2,
  Amino = 3,
  BFactor = 4,
  Chain = 5,
  Element = 6,
  FormalCharge = 7,
  Occupancy = 8,
  PartialCharge = 9,
  ProteinSequence = 10,
  Residue = 11,
  Shapely = 12,
  AltLocation = 13,
  SecondaryStructure = 14,
  ResidueHydrophobicity = 15,
  Concavity = 100,
  Curvature = 101,
  Distance = 102,
  Electrostatic = 103,
  Grid = 104,
  HBondPotential = 105,
  Hydrophobicity = 106,
  SurfacePotential = 107,
  SurfaceAtomColor = 108,
  AtomColor = 200,
};
}  // namespace QZColorScheme

// The kinds of key a colorer's maps accept (bits of GetKeyKinds).
namespace QZColorKeyKind {
enum : int {
  Int = 1,
  Double = 2,
  String = 4,
};
}  // namespace QZColorKeyKind

class QZ3DMolColorer {
 public:
  // Type -1, no property tag, opaque black, every key kind, no entries.
  QZ3DMolColorer() = default;

  // Same type, property tag, default colour, key kinds and entries.
  bool operator==(const QZ3DMolColorer& other) const = default;
  // Same type, property tag, default colour and key kinds, and no entries of its own
  // (the other's entries do not matter): a colorer made for the scheme and not yet
  // filled in.
  bool IsBareMatch(const QZ3DMolColorer& other) const;

  int GetType() const noexcept { return type_; }
  const std::string& GetPropertyTag() const noexcept { return propertyTag_; }
  void SetPropertyTag(const std::string& tag) { propertyTag_ = tag; }
  const QZSystem::QZColor& GetDefaultColor() const noexcept { return defaultColor_; }
  void SetDefaultColor(const QZSystem::QZColor& color) { defaultColor_ = color; }
  int GetKeyKinds() const noexcept { return keyKinds_; }

  // The default colour (255, 0, 128), or (255, 0, 255) for "residue", and the scheme's
  // predefined entries (none for most schemes).
  void SetPredefinedColors();
  // The key kinds that the type's scheme uses; a type without a scheme gets Double.
  void UpdateKeyKinds();

  // Sets the colour of a key, replacing an earlier one; false, with nothing changed,
  // when the key kind is not accepted (and for a NaN double key, which has no place in
  // an ordered map).
  bool AddIntColor(int key, const QZSystem::QZColor& color);
  bool AddDoubleColor(double key, const QZSystem::QZColor& color);
  bool AddStringColor(const std::string& key, const QZSystem::QZColor& color);

  const std::map<double, QZSystem::QZColor>& GetDoubleColors() const noexcept { return doubleColors_; }
  const std::map<int, QZSystem::QZColor>& GetIntColors() const noexcept { return intColors_; }
  const std::map<std::string, QZSystem::QZColor>& GetStringColors() const noexcept { return stringColors_; }
  bool HasEntries() const noexcept {
    return !doubleColors_.empty() || !intColors_.empty() || !stringColors_.empty();
  }

 private:
  friend QZ3DMolColorer QZMakeColorer(int type);

  int type_ = QZColorScheme::None;
  std::string propertyTag_;
  QZSystem::QZColor defaultColor_{0, 0, 0};
  int keyKinds_ = QZColorKeyKind::Int | QZColorKeyKind::Double | QZColorKeyKind::String;
  std::map<double, QZSystem::QZColor> doubleColors_;
  std::map<int, QZSystem::QZColor> intColors_;
  std::map<std::string, QZSystem::QZColor> stringColors_;
};

// A colorer of the type with the scheme's predefined colours and key kinds.
QZ3DMolColorer QZMakeColorer(int type);

class QZ3DMolStyle {
 public:
  enum Field : unsigned {
    AtomStyle = 0,
    AtomInteraction = 1,
    HydrogenVis = 2,
    ProteinStyle = 3,
    SurfaceType = 4,
    SurfaceStyle = 5,
    SurfaceAlpha = 6,
    LabelType = 7,
    GridType = 8,
    ContourStyle = 9,
    LabelPrecision = 10,
    LabelText = 32,
    LabelDataTag = 33,
    AtomColorer = 64,
    ProteinColorer = 65,
    SurfaceColorer = 66,
    ContourColorer = 67,
    LabelColorer = 68,
  };

  // No field set.
  QZ3DMolStyle() = default;

  // The same fields set, with equal values.
  bool operator==(const QZ3DMolStyle& other) const;
  bool HasAnyField() const { return set_.any(); }
  bool IsFieldSet(unsigned n) const { return n < kFieldBits && set_.test(n); }

  // Setters and getters of the int (0 to 10), text (32, 33) and colorer (64 to 68)
  // fields; a number of another kind is ignored (setters answer false, getters 0, the
  // empty text or a default colorer).
  bool SetIntField(unsigned n, int value);
  bool SetStringField(unsigned n, const std::string& value);
  bool SetColorerField(unsigned n, const QZ3DMolColorer& value);
  int GetIntField(unsigned n) const;
  const std::string& GetStringField(unsigned n) const;
  const QZ3DMolColorer& GetColorerField(unsigned n) const;

  // Field n takes the other's value and set state.
  void CopyField(unsigned n, const QZ3DMolStyle& other);
  // Unsets field n.
  void ClearField(unsigned n);
  // True when both leave field n unset, or both set it to equal values.
  bool FieldEquals(unsigned n, const QZ3DMolStyle& other) const;
  // Every field the other sets is copied, overwriting this style's value.
  void CopySetFields(const QZ3DMolStyle& other);
  // Every field the other sets and this style does not is copied; so is a colorer the
  // other sets where this style's colorer is a bare match of it (IsBareMatch).
  void MergeFrom(const QZ3DMolStyle& other);
  // Unsets every field the other sets to an equal value (a colorer also when it is a
  // bare match of the other's), or with force every field the other sets.
  void RemoveMatchingFields(const QZ3DMolStyle& other, bool force);

 private:
  static constexpr unsigned kFieldBits = 96;
  static constexpr unsigned kIntFields = 11;
  static constexpr unsigned kFirstStringField = 32;
  static constexpr unsigned kStringFields = 2;
  static constexpr unsigned kFirstColorerField = 64;
  static constexpr unsigned kColorerFields = 5;

  static bool IsIntField(unsigned n) { return n < kIntFields; }
  static bool IsStringField(unsigned n) { return n >= kFirstStringField && n < kFirstStringField + kStringFields; }
  static bool IsColorerField(unsigned n) {
    return n >= kFirstColorerField && n < kFirstColorerField + kColorerFields;
  }
  static bool IsField(unsigned n) { return IsIntField(n) || IsStringField(n) || IsColorerField(n); }
  bool IsBareColorerMatch(unsigned n, const QZ3DMolStyle& other) const;
  template <class Visit>
  void ForEachSet(Visit visit) const;

  std::array<int, kIntFields> ints_{};
  std::array<std::string, kStringFields> strings_;
  std::array<QZ3DMolColorer, kColorerFields> colorers_;
  std::bitset<kFieldBits> set_;
};

// The molecule's style list; an empty list when there is none (or, after the type
// mismatch warning, when the item holds another type).
const std::vector<QZ3DMolStyle>& QZGetStyleList(const QZSystem::QZBase& object);
// Stores a copy of the list. A list of one style without fields clears the object's
// styles instead (QZClearStyles). False, with the type-mismatch warning, when the tag
// holds another type.
bool QZSetStyleList(QZSystem::QZBase& object, const std::vector<QZ3DMolStyle>& styles);

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZ3DMolStyle, "class QZChem::QZ3DMolStyle");
