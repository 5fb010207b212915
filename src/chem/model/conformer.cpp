/*
 * Implements the parts of a conformer that do not depend on its coordinate precision, plus the
 * float view and edit helpers that hide that precision. Transforms run on whatever
 * QZFloatCoordsEdit hands out: the conformer's own array when it stores floats, otherwise a
 * temporary copy that the helper's destructor writes back. The precision-specific work is left to
 * derived classes through virtuals such as GetCoordStorage and SetTorsion. The transform list
 * holds raw pointers and deletes them itself.
 */
#include "chem/model/conformer.h"

#include <vector>

#include "chem/model/mol_factory.h"
#include "system/deque_iterators.h"
#include "system/tags.h"

namespace QZChem {

const char* QZGetConfTitleTagName() { return "QZConfTitle"; }

unsigned QZGetConfTitleTag() {
  static const unsigned tag = QZSystem::QZGetTagId(QZGetConfTitleTagName());
  return tag;
}

void QZTransformList::PushBack(std::unique_ptr<QZTransBase> transform) {
  // Stored before release, so if push_back throws, the unique_ptr still owns the transform and
  // nothing leaks.
  list_.push_back(transform.get());
  transform.release();
}

void QZTransformList::PushFront(std::unique_ptr<QZTransBase> transform) {
  list_.push_front(transform.get());
  transform.release();
}

void QZTransformList::Clear() noexcept {
  for (QZTransBase* transform : list_) delete transform;
  list_.clear();
}

QZSystem::QZIterBase<QZTransBase>* QZGetTransformIter(const QZTransformList& list) {
  return new QZSystem::QZDequePtrIter<QZTransBase>(&list.Items());
}

bool QZConfBase::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZConfBase> || QZMolBase::IsOfType(id);
}

QZMolBase* QZConfBase::CreateMolCopy() const { return QZNewMolCopy(*this, 1); }

void QZConfBase::BondAdded(const QZBondBase&) {}

bool QZConfBase::AtomDeleted(const QZAtomBase&) { return true; }

bool QZConfBase::BondDeleted(const QZBondBase&) { return true; }

double QZConfBase::GetTorsion(QZTorsionSpec& torsion) const {
  torsion.angle = GetTorsion(torsion.a, torsion.b, torsion.c, torsion.d);
  return torsion.angle;
}

bool QZConfBase::SetTorsion(const QZTorsionSpec& torsion) {
  return SetTorsion(torsion.a, torsion.b, torsion.c, torsion.d, torsion.angle);
}

const QZTransformList& QZConfBase::GetTransforms() const {
  static const QZTransformList none;
  return none;
}

void QZConfBase::Transform(const QZTransBase& transform) {
  const unsigned n = GetMaxAtomIdx();
  QZFloatCoordsEdit xyz(*this);
  if (xyz.Get() != nullptr) transform.Apply(xyz.Get(), n);
}

void QZConfBase::Transform(const QZTransformList& transforms) {
  const unsigned n = GetMaxAtomIdx();
  // One edit object spans the whole list, so a conformer that does not store floats is converted
  // once on reading and once on writing back, not for each transform.
  QZFloatCoordsEdit xyz(*this);
  if (xyz.Get() == nullptr) return;
  std::unique_ptr<QZSystem::QZIterBase<QZTransBase>> it(QZGetTransformIter(transforms));
  for (; it->IsValid(); it->Next()) it->Target()->Apply(xyz.Get(), n);
}

bool QZConfBase::HasTitle() const { return HasData(QZGetConfTitleTag()); }

namespace {

constexpr unsigned kFloatStorage = 1;

}  // namespace

QZFloatCoordsView::QZFloatCoordsView(const QZConfBase& conf) {
  const void* own = nullptr;
  if (conf.GetCoordStorage(own) == kFloatStorage) {
    xyz_ = static_cast<const float*>(own);
    return;
  }
  if (const unsigned n = conf.GetMaxAtomIdx(); n != 0) {
    // The size_t factor keeps the product from wrapping in 32-bit arithmetic; 5 atom indices give
    // 15 floats.
    copy_.assign(std::size_t{3} * n, 0.0f);
    conf.GetCoords(copy_.data());
    xyz_ = copy_.data();
  }
}

QZFloatCoordsEdit::QZFloatCoordsEdit(QZConfBase& conf) {
  void* own = nullptr;
  if (conf.GetCoordStorage(own) == kFloatStorage) {
    xyz_ = static_cast<float*>(own);
    return;
  }
  if (const unsigned n = conf.GetMaxAtomIdx(); n != 0) {
    copy_.assign(std::size_t{3} * n, 0.0f);
    conf.GetCoords(copy_.data());
    xyz_ = copy_.data();
    // Set only on the copy path, which is how the destructor knows that there is something to
    // write back.
    conf_ = &conf;
  }
}

QZFloatCoordsEdit::~QZFloatCoordsEdit() {
  // The storage was sized when the copy was taken, so writing back allocates nothing.
  if (conf_ != nullptr) conf_->SetCoords(static_cast<const float*>(copy_.data()));
}

}  // namespace QZChem
