#pragma once
// QZ3DMolStyle: how a molecule, an atom or a conformer is to be displayed. A style is
// sparse: each numbered field is either set or unset, and copying, merging, comparing
// and removing work on the set fields only. The value of an unset field means nothing.
//
// Fields: ints 0 to 10 (atomstyle, atominteraction, hydrogenvis, proteinstyle,
// surfacetype, surfacestyle, surfacealpha, labeltype, gridtype, contourstyle,
// labelprecision) and texts 32 and 33 (labeltext, labeldatatag). The colorer fields 64
// to 68 come with colours; until then their numbers, like every other, are ignored.
//
// A molecule keeps its styles as one list under the tag "QZStyleList2": entry 0 is its
// default style, and atoms and conformers refer to entries by index (see
// chem/model/style_data.h).

#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "system/type_id.h"

namespace QZSystem {
class QZBase;
}

namespace QZChem {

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
  };

  // No field set.
  QZ3DMolStyle() = default;

  // The same fields set, with equal values.
  bool operator==(const QZ3DMolStyle& other) const;
  bool HasAnyField() const { return set_.any(); }
  bool IsFieldSet(unsigned n) const { return n < kFieldBits && set_.test(n); }

  // Setters and getters of the int (0 to 10) and text (32, 33) fields; a number of the
  // other kind is ignored (setters answer false, getters 0 or the empty text).
  bool SetIntField(unsigned n, int value);
  bool SetStringField(unsigned n, const std::string& value);
  int GetIntField(unsigned n) const;
  const std::string& GetStringField(unsigned n) const;

  // Field n takes the other's value and set state.
  void CopyField(unsigned n, const QZ3DMolStyle& other);
  // Unsets field n.
  void ClearField(unsigned n);
  // True when both leave field n unset, or both set it to equal values.
  bool FieldEquals(unsigned n, const QZ3DMolStyle& other) const;
  // Every field the other sets is copied, overwriting this style's value.
  void CopySetFields(const QZ3DMolStyle& other);
  // Every field the other sets and this style does not is copied.
  void MergeFrom(const QZ3DMolStyle& other);
  // Unsets every field the other sets to an equal value, or with force every field the
  // other sets.
  void RemoveMatchingFields(const QZ3DMolStyle& other, bool force);

 private:
  static constexpr unsigned kFieldBits = 96;
  static constexpr unsigned kIntFields = 11;
  static constexpr unsigned kFirstStringField = 32;
  static constexpr unsigned kStringFields = 2;

  static bool IsIntField(unsigned n) { return n < kIntFields; }
  static bool IsStringField(unsigned n) { return n >= kFirstStringField && n < kFirstStringField + kStringFields; }
  static bool IsField(unsigned n) { return IsIntField(n) || IsStringField(n); }
  template <class Visit>
  void ForEachSet(Visit visit) const;

  std::array<int, kIntFields> ints_{};
  std::array<std::string, kStringFields> strings_;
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
