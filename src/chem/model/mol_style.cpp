/*
 * Builds colour rules for the known schemes and implements the set-field logic of sparse display
 * styles. QZMakeColorer sets the type, then loads the default colour and table rows for it, then
 * fixes which key kinds later additions may use. A style keeps its values in three arrays beside
 * one bitset, and a value counts only while its bit is set. Whole-style operations walk the set
 * bits of one style through ForEachSet and act field by field, so copying, merging and removing
 * share the same rules. The last two functions keep a list of styles as tagged data on an object.
 */
#include "chem/model/mol_style.h"

#include <cmath>
#include <initializer_list>

#include "chem/model/style_data.h"
#include "system/base.h"

namespace QZChem {

using QZSystem::QZColor;

namespace {

// One table row. Key is the type written in the table, which may differ from the map's: const
// char* rows become std::string keys when Fill stores them, so text is compared by content.
template <class Key>
struct Entry {
  Key key;
  QZColor color;
};

// Keys sharing one colour.
struct SharedColor {
  // An initializer_list does not own its numbers. Here they live as long as the namespace-scope
  // table that is initialised with them; a row built from a temporary list would be left dangling.
  std::initializer_list<int> keys;
  QZColor color;
};

// ---------------------------------------------------------------- predefined colours

constexpr Entry<double> kGenericData[] = {{0, {255, 0, 0}}, {0.5, {255, 255, 255}}, {1, {0, 0, 255}}};

constexpr Entry<int> kAmino[] = {
    {1, {200, 200, 200}}, {2, {20, 90, 255}},   {3, {0, 220, 200}},   {4, {230, 10, 10}},   {5, {230, 230, 0}},
    {6, {0, 220, 200}},   {7, {230, 10, 10}},   {8, {235, 235, 235}}, {9, {130, 130, 210}}, {10, {15, 130, 15}},
    {11, {15, 130, 15}},  {12, {20, 90, 255}},  {13, {230, 230, 0}},  {14, {50, 50, 170}},  {15, {220, 150, 130}},
    {16, {250, 150, 0}},  {17, {250, 150, 0}},  {18, {180, 90, 180}}, {19, {50, 50, 170}},  {20, {15, 130, 15}},
};

constexpr Entry<double> kBFactor[] = {{0, {0, 0, 255}},     {15, {0, 255, 255}}, {30, {255, 255, 255}},
                                      {35, {255, 255, 0}}, {40, {255, 0, 0}},   {50, {255, 0, 255}}};

const Entry<const char*> kChain[] = {
    {"A", {183, 227, 192}}, {"B", {248, 240, 135}}, {"C", {104, 208, 221}}, {"D", {219, 186, 229}},
    {"E", {230, 136, 115}}, {"F", {217, 191, 138}}, {"G", {196, 137, 140}}, {"H", {140, 116, 134}},
    {"I", {101, 106, 120}}, {"J", {198, 217, 159}}, {"K", {222, 185, 146}}, {"L", {217, 214, 158}},
    {"M", {164, 189, 157}}, {"N", {136, 179, 161}}, {" ", {0, 255, 255}},
};

// Keyed by atomic number.
const SharedColor kElement[] = {
    {{0}, {255, 140, 255}},
    {{1}, {255, 255, 255}},
    {{5}, {0, 128, 128}},
    {{6}, {180, 180, 180}},
    {{7}, {0, 0, 255}},
    {{8}, {255, 0, 0}},
    {{9}, {0, 255, 0}},
    {{15}, {192, 0, 192}},
    {{16}, {255, 255, 0}},
    {{17}, {170, 255, 0}},
    {{35}, {170, 0, 0}},
    {{3, 11, 19, 37, 55, 87}, {0, 255, 255}},
    {{4, 12, 20, 38, 56, 88}, {160, 160, 255}},
    {{13, 14, 31, 32, 33, 49, 50, 51, 52, 81, 82, 83, 84}, {160, 0, 66}},
    {{21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 39, 40, 41, 42, 43}, {170, 0, 255}},
};

// The end colours are the reverse of those in kPartialCharge: here the negative end is blue and
// the positive end red.
constexpr Entry<double> kFormalCharge[] = {{-4, {0, 0, 255}}, {0, {255, 255, 255}}, {4, {255, 0, 0}}};
constexpr Entry<double> kOccupancy[] = {{0, {255, 255, 255}}, {1, {0, 0, 255}}};
constexpr Entry<double> kPartialCharge[] = {{-1, {255, 0, 0}}, {0, {255, 255, 255}}, {1, {0, 0, 255}}};
constexpr Entry<double> kProteinSequence[] = {
    {0, {0, 0, 255}}, {0.33, {0, 255, 0}}, {0.5, {255, 255, 0}}, {1, {255, 0, 0}}};

constexpr Entry<int> kShapely[] = {
    {1, {140, 255, 140}}, {2, {0, 0, 128}},     {3, {255, 124, 112}}, {4, {160, 0, 66}},    {5, {255, 255, 112}},
    {6, {255, 76, 76}},   {7, {102, 0, 0}},     {8, {255, 255, 255}}, {9, {112, 112, 255}}, {10, {0, 128, 0}},
    {11, {69, 94, 69}},   {12, {71, 71, 184}},  {13, {184, 160, 66}}, {14, {83, 76, 66}},   {15, {64, 64, 64}},
    {16, {255, 112, 66}}, {17, {170, 85, 0}},   {18, {79, 70, 0}},    {19, {140, 112, 76}}, {20, {255, 140, 255}},
};
// Residues: the shapely colours and these.
constexpr Entry<int> kResidueExtra[] = {
    {35, {160, 160, 255}}, {36, {255, 140, 75}}, {37, {255, 112, 112}}, {39, {160, 255, 160}}, {40, {160, 255, 160}}};

const Entry<const char*> kAltLocation[] = {{"A", {255, 0, 0}},   {"B", {0, 255, 0}},   {"C", {0, 0, 255}},
                                           {"D", {255, 255, 0}}, {"E", {192, 0, 192}}, {"F", {0, 255, 255}}};

// Row order has no effect, because the map sorts by key: 8, 32, 16 is held as 8, 16, 32.
constexpr Entry<int> kSecondaryStructure[] = {{8, {255, 0, 0}}, {32, {255, 255, 0}}, {16, {160, 160, 255}}};
constexpr Entry<double> kResidueHydrophobicity[] = {{-2.5, {0, 0, 255}}, {0, {255, 255, 255}}, {2.5, {100, 50, 0}}};
constexpr Entry<double> kElectrostatic[] = {{-7, {255, 0, 0}}, {0, {255, 255, 255}}, {10, {0, 0, 255}}};

// Adds rows to whatever the map already holds, overwriting equal keys and leaving others. It
// writes to the map directly, so the key-kind check of the Add methods does not apply.
template <class Map, class Key, std::size_t N>
void Fill(Map& map, const Entry<Key> (&entries)[N]) {
  for (const Entry<Key>& entry : entries) map[entry.key] = entry.color;
}

}  // namespace

// ---------------------------------------------------------------- colorers

bool QZ3DMolColorer::IsBareMatch(const QZ3DMolColorer& other) const {
  // The test is one-sided: only this colorer must be without entries. A Grid colorer fresh from
  // QZMakeColorer can match a filled one, but an Element colorer never can while it holds its
  // predefined rows.
  return type_ == other.type_ && propertyTag_ == other.propertyTag_ && defaultColor_ == other.defaultColor_ &&
         keyKinds_ == other.keyKinds_ && !HasEntries();
}

void QZ3DMolColorer::SetPredefinedColors() {
  namespace S = QZColorScheme;
  // Replaces any default colour set earlier. The maps are not emptied, so a repeated call restores
  // the predefined keys but keeps extra ones.
  defaultColor_ = type_ == S::Residue ? QZColor(255, 0, 255) : QZColor(255, 0, 128);
  switch (type_) {
    case S::GenericData: Fill(doubleColors_, kGenericData); break;
    case S::Amino: Fill(intColors_, kAmino); break;
    case S::BFactor: Fill(doubleColors_, kBFactor); break;
    case S::Chain: Fill(stringColors_, kChain); break;
    case S::Element:
      for (const SharedColor& row : kElement)
        for (int key : row.keys) intColors_[key] = row.color;
      break;
    case S::FormalCharge: Fill(doubleColors_, kFormalCharge); break;
    case S::Occupancy: Fill(doubleColors_, kOccupancy); break;
    case S::PartialCharge: Fill(doubleColors_, kPartialCharge); break;
    case S::ProteinSequence: Fill(doubleColors_, kProteinSequence); break;
    case S::Residue:
      // The two tables have no key in common (1 to 20, then 35, 36, 37, 39 and 40), so the result
      // is 25 entries in either order.
      Fill(intColors_, kShapely);
      Fill(intColors_, kResidueExtra);
      break;
    case S::Shapely: Fill(intColors_, kShapely); break;
    case S::AltLocation: Fill(stringColors_, kAltLocation); break;
    case S::SecondaryStructure: Fill(intColors_, kSecondaryStructure); break;
    case S::ResidueHydrophobicity:
      Fill(doubleColors_, kResidueHydrophobicity);
      break;
    case S::Electrostatic: Fill(doubleColors_, kElectrostatic); break;
    // Types without a table, such as Solid or Concavity, get the default colour alone.
    default: break;
  }
}

// Changes only what the Add methods accept from now on; entries already present stay. The kinds
// granted must include the map that SetPredefinedColors fills for the same type, or its rows could
// not be changed later.
void QZ3DMolColorer::UpdateKeyKinds() {
  namespace S = QZColorScheme;
  namespace K = QZColorKeyKind;
  switch (type_) {
    case S::Solid:
    case S::SurfaceAtomColor:
    // With no bits set, every Add method refuses.
    case S::AtomColor: keyKinds_ = 0; break;
    case S::GenericData: keyKinds_ = K::Int | K::Double | K::String; break;
    case S::Amino:
    case S::Element:
    case S::Residue:
    case S::Shapely:
    case S::SecondaryStructure:
    case S::HBondPotential: keyKinds_ = K::Int; break;
    case S::Chain:
    case S::AltLocation: keyKinds_ = K::String; break;
    default: keyKinds_ = K::Double; break;
  }
}

bool QZ3DMolColorer::AddIntColor(int key, const QZColor& color) {
  if ((keyKinds_ & QZColorKeyKind::Int) == 0) return false;
  intColors_[key] = color;
  return true;
}

bool QZ3DMolColorer::AddDoubleColor(double key, const QZColor& color) {
  // NaN is neither less nor greater than any number, so the map could take it for a key it already
  // holds and overwrite that colour.
  if ((keyKinds_ & QZColorKeyKind::Double) == 0 || std::isnan(key)) return false;
  doubleColors_[key] = color;
  return true;
}

bool QZ3DMolColorer::AddStringColor(const std::string& key, const QZColor& color) {
  if ((keyKinds_ & QZColorKeyKind::String) == 0) return false;
  stringColors_[key] = color;
  return true;
}

// The only place that sets type_, which both following calls switch on, so it must come first.
// QZMakeColorer(-1) differs from a default colorer: it has colour (255, 0, 128) and accepts only
// double keys.
QZ3DMolColorer QZMakeColorer(int type) {
  QZ3DMolColorer colorer;
  colorer.type_ = type;
  colorer.SetPredefinedColors();
  colorer.UpdateKeyKinds();
  return colorer;
}

// ---------------------------------------------------------------- styles

template <class Visit>
void QZ3DMolStyle::ForEachSet(Visit visit) const {
  // Visits in ascending order and skips the unused numbers between the three ranges. Each bit is
  // tested just before its visit, so a visitor may clear the field it is given, even in the style
  // being walked.
  for (unsigned n = 0; n < kIntFields; ++n)
    if (set_.test(n)) visit(n);
  for (unsigned n = kFirstStringField; n < kFirstStringField + kStringFields; ++n)
    if (set_.test(n)) visit(n);
  for (unsigned n = kFirstColorerField; n < kFirstColorerField + kColorerFields; ++n)
    if (set_.test(n)) visit(n);
}

bool QZ3DMolStyle::operator==(const QZ3DMolStyle& other) const {
  // Needed because the walk below covers only this style's fields: with {0} here and {0, 32}
  // there, field 32 would go unnoticed.
  if (set_ != other.set_) return false;
  bool equal = true;
  ForEachSet([&](unsigned n) { equal = equal && FieldEquals(n, other); });
  return equal;
}

bool QZ3DMolStyle::SetIntField(unsigned n, int value) {
  if (!IsIntField(n)) return false;
  ints_[n] = value;
  // The bit, not the value, marks the field as set, so storing 0 still counts.
  set_.set(n);
  return true;
}

bool QZ3DMolStyle::SetStringField(unsigned n, const std::string& value) {
  if (!IsStringField(n)) return false;
  // Field numbers are shifted to array positions: 33 - 32 gives slot 1.
  strings_[n - kFirstStringField] = value;
  set_.set(n);
  return true;
}

bool QZ3DMolStyle::SetColorerField(unsigned n, const QZ3DMolColorer& value) {
  if (!IsColorerField(n)) return false;
  colorers_[n - kFirstColorerField] = value;
  set_.set(n);
  return true;
}

// The set bit is not consulted: 0 can mean an unset field, a stored 0 or a wrong number.
// IsFieldSet tells the first two apart.
int QZ3DMolStyle::GetIntField(unsigned n) const { return IsIntField(n) ? ints_[n] : 0; }

const QZ3DMolColorer& QZ3DMolStyle::GetColorerField(unsigned n) const {
  // Static, so the returned reference stays valid after the call.
  static const QZ3DMolColorer none;
  return IsColorerField(n) ? colorers_[n - kFirstColorerField] : none;
}

const std::string& QZ3DMolStyle::GetStringField(unsigned n) const {
  static const std::string empty;
  return IsStringField(n) ? strings_[n - kFirstStringField] : empty;
}

void QZ3DMolStyle::CopyField(unsigned n, const QZ3DMolStyle& other) {
  // Besides ignoring unknown numbers, this lets the final else assume a colorer and keeps n inside
  // the bitset, whose set and test throw when out of range.
  if (!IsField(n)) return;
  if (IsIntField(n))
    ints_[n] = other.ints_[n];
  else if (IsStringField(n))
    strings_[n - kFirstStringField] = other.strings_[n - kFirstStringField];
  else
    colorers_[n - kFirstColorerField] = other.colorers_[n - kFirstColorerField];
  // The state is copied too, so a field unset in the other becomes unset here.
  set_.set(n, other.set_.test(n));
}

void QZ3DMolStyle::ClearField(unsigned n) {
  if (!IsField(n)) return;
  // The value is reset along with the bit, so getters return the default afterwards and a colorer
  // drops its maps.
  if (IsIntField(n))
    ints_[n] = 0;
  else if (IsStringField(n))
    strings_[n - kFirstStringField].clear();
  else
    colorers_[n - kFirstColorerField] = QZ3DMolColorer();
  set_.reset(n);
}

bool QZ3DMolStyle::FieldEquals(unsigned n, const QZ3DMolStyle& other) const {
  if (!IsField(n)) return true;
  // States are compared before values, so an unset int differs from one set to 0.
  if (set_.test(n) != other.set_.test(n)) return false;
  if (!set_.test(n)) return true;
  if (IsIntField(n)) return ints_[n] == other.ints_[n];
  if (IsStringField(n)) return strings_[n - kFirstStringField] == other.strings_[n - kFirstStringField];
  return colorers_[n - kFirstColorerField] == other.colorers_[n - kFirstColorerField];
}

// Does not look at the set bits; callers visit only fields that the other style sets.
bool QZ3DMolStyle::IsBareColorerMatch(unsigned n, const QZ3DMolStyle& other) const {
  return IsColorerField(n) &&
         colorers_[n - kFirstColorerField].IsBareMatch(other.colorers_[n - kFirstColorerField]);
}

void QZ3DMolStyle::CopySetFields(const QZ3DMolStyle& other) {
  other.ForEachSet([&](unsigned n) { CopyField(n, other); });
}

void QZ3DMolStyle::MergeFrom(const QZ3DMolStyle& other) {
  other.ForEachSet([&](unsigned n) {
    // Example: with field 0 = 3 here, and field 0 = 5 and a text in field 32 there, field 0 stays
    // 3 and field 32 is copied.
    if (!set_.test(n) || IsBareColorerMatch(n, other)) CopyField(n, other);
  });
}

void QZ3DMolStyle::RemoveMatchingFields(const QZ3DMolStyle& other, bool force) {
  other.ForEachSet([&](unsigned n) {
    // Example: with fields 0 = 3 and 1 = 2 here against 0 = 3 and 1 = 4 there, only field 0 is
    // cleared; with force both are.
    if (force || FieldEquals(n, other) || IsBareColorerMatch(n, other)) ClearField(n);
  });
}

const std::vector<QZ3DMolStyle>& QZGetStyleList(const QZSystem::QZBase& object) {
  return object.GetData<std::vector<QZ3DMolStyle>>(QZGetStyleListTag());
}

bool QZSetStyleList(QZSystem::QZBase& object, const std::vector<QZ3DMolStyle>& styles) {
  // The size test also guards front(), which is undefined on an empty list. An empty list, or a
  // longer one with fieldless styles, is stored as it is, which keeps entry indexes unchanged.
  if (styles.size() == 1 && !styles.front().HasAnyField()) {
    QZClearStyles(object);
    return true;
  }
  return object.SetData<std::vector<QZ3DMolStyle>>(QZGetStyleListTag(), styles);
}

}  // namespace QZChem
