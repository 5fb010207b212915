#include "chem/model/mol_style.h"

#include "chem/model/style_data.h"
#include "system/base.h"

namespace QZChem {

template <class Visit>
void QZ3DMolStyle::ForEachSet(Visit visit) const {
  for (unsigned n = 0; n < kIntFields; ++n)
    if (set_.test(n)) visit(n);
  for (unsigned n = kFirstStringField; n < kFirstStringField + kStringFields; ++n)
    if (set_.test(n)) visit(n);
}

bool QZ3DMolStyle::operator==(const QZ3DMolStyle& other) const {
  if (set_ != other.set_) return false;
  bool equal = true;
  ForEachSet([&](unsigned n) { equal = equal && FieldEquals(n, other); });
  return equal;
}

bool QZ3DMolStyle::SetIntField(unsigned n, int value) {
  if (!IsIntField(n)) return false;
  ints_[n] = value;
  set_.set(n);
  return true;
}

bool QZ3DMolStyle::SetStringField(unsigned n, const std::string& value) {
  if (!IsStringField(n)) return false;
  strings_[n - kFirstStringField] = value;
  set_.set(n);
  return true;
}

int QZ3DMolStyle::GetIntField(unsigned n) const { return IsIntField(n) ? ints_[n] : 0; }

const std::string& QZ3DMolStyle::GetStringField(unsigned n) const {
  static const std::string empty;
  return IsStringField(n) ? strings_[n - kFirstStringField] : empty;
}

void QZ3DMolStyle::CopyField(unsigned n, const QZ3DMolStyle& other) {
  if (!IsField(n)) return;
  if (IsIntField(n))
    ints_[n] = other.ints_[n];
  else
    strings_[n - kFirstStringField] = other.strings_[n - kFirstStringField];
  set_.set(n, other.set_.test(n));
}

void QZ3DMolStyle::ClearField(unsigned n) {
  if (!IsField(n)) return;
  if (IsIntField(n))
    ints_[n] = 0;
  else
    strings_[n - kFirstStringField].clear();
  set_.reset(n);
}

bool QZ3DMolStyle::FieldEquals(unsigned n, const QZ3DMolStyle& other) const {
  if (!IsField(n)) return true;
  if (set_.test(n) != other.set_.test(n)) return false;
  if (!set_.test(n)) return true;
  if (IsIntField(n)) return ints_[n] == other.ints_[n];
  return strings_[n - kFirstStringField] == other.strings_[n - kFirstStringField];
}

void QZ3DMolStyle::CopySetFields(const QZ3DMolStyle& other) {
  other.ForEachSet([&](unsigned n) { CopyField(n, other); });
}

void QZ3DMolStyle::MergeFrom(const QZ3DMolStyle& other) {
  other.ForEachSet([&](unsigned n) {
    if (!set_.test(n)) CopyField(n, other);
  });
}

void QZ3DMolStyle::RemoveMatchingFields(const QZ3DMolStyle& other, bool force) {
  other.ForEachSet([&](unsigned n) {
    if (force || FieldEquals(n, other)) ClearField(n);
  });
}

const std::vector<QZ3DMolStyle>& QZGetStyleList(const QZSystem::QZBase& object) {
  return object.GetData<std::vector<QZ3DMolStyle>>(QZGetStyleListTag());
}

bool QZSetStyleList(QZSystem::QZBase& object, const std::vector<QZ3DMolStyle>& styles) {
  if (styles.size() == 1 && !styles.front().HasAnyField()) {
    QZClearStyles(object);
    return true;
  }
  return object.SetData<std::vector<QZ3DMolStyle>>(QZGetStyleListTag(), styles);
}

}  // namespace QZChem
