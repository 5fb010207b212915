/*
 * Keeps an atom's six displacement integers as one int array item in its tagged data. Writers and
 * readers agree only on the tag, the element type and the position of each value, so these must
 * change together.
 */
#include "chem/model/anisou.h"

#include <memory>

#include "chem/model/atom.h"
#include "system/base.h"
#include "system/tags.h"

namespace QZChem {

namespace {
constexpr std::uint32_t kValues = 6;
}

bool QZSetANISOU(QZAtomBase& atom, int u11, int u22, int u33, int u12, int u13, int u23) {
  const int values[kValues] = {u11, u22, u33, u12, u13, u23};
  return atom.SetData<int>(QZSystem::QZTagAnisou, values, kValues);
}

// Calling this on an atom that already has the tag would leave two items under it.
void QZAddANISOU(QZAtomBase& atom, const int (&values)[kValues]) {
  atom.AddBaseData(std::make_unique<QZSystem::QZBaseDataTPtr<int*>>(QZSystem::QZTagAnisou, values, kValues));
}

bool QZGetANISOU(QZAnisouRecord& out, const QZAtomBase& atom) {
  // Clearing first means each false return leaves zeros, which the overload with six references
  // passes on.
  out = QZAnisouRecord();
  const QZSystem::QZBaseData* item = atom.FindData(QZSystem::QZTagAnisou);
  if (item == nullptr) return false;
  // This test must precede the static_cast below, which checks nothing itself.
  if (item->GetTypeId() != QZSystem::QZTypeId<int*>) return QZSystem::QZWarnDataTypeMismatch();
  // Items are read from files: an array shorter than six values is not ANISOU data.
  if (item->GetSize() < kValues) return false;
  const int* v = static_cast<const QZSystem::QZBaseDataTPtr<int*>*>(item)->GetArray();
  out = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

bool QZGetANISOU(const QZAtomBase& atom, int& u11, int& u22, int& u33, int& u12, int& u13, int& u23) {
  QZAnisouRecord r;
  const bool found = QZGetANISOU(r, atom);
  u11 = r.u11;
  u22 = r.u22;
  u33 = r.u33;
  u12 = r.u12;
  u13 = r.u13;
  u23 = r.u23;
  return found;
}

}  // namespace QZChem
