#pragma once
// QZAtomTmplt<QZAtomBaseImpl>: the atom of graph, multi-conformer and database
// molecules. The store constructs it in a cell of its atom pool; CreateCopy makes a
// detached copy on the heap.

#include <cstdint>

#include "chem/model/atom_record.h"
#include "system/type_id.h"

namespace QZChem {

template <class Record>
class QZAtomTmplt final : public QZAtomRecordT<QZAtomBase, Record> {
  using Base = QZAtomRecordT<QZAtomBase, Record>;

 public:
  // A new atom of the molecule: index given, everything else 0 or false.
  QZAtomTmplt(QZMolBase* parent, unsigned idx) : Base(parent, idx) {}
  // A copy of the source (generic data, properties and index) with the given parent and
  // an empty bond list.
  QZAtomTmplt(const QZAtomBase& source, QZMolBase* parent) : QZAtomTmplt(source, parent, source.GetTypeId() == TypeId()) {}
  // The same for a source known to be of this class.
  QZAtomTmplt(const QZAtomTmplt& source, QZMolBase* parent) : Base(source, parent, &source.GetRecord()) {}

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZAtomTmplt>; }

  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZAtomBase::IsOfType(id); }
  QZAtomTmplt* CreateCopy() const override { return new QZAtomTmplt(*this, this->GetParent()); }

 private:
  QZAtomTmplt(const QZAtomBase& source, QZMolBase* parent, bool sameClass)
      : Base(source, parent, sameClass ? &static_cast<const QZAtomTmplt&>(source).GetRecord() : nullptr) {
    if (!sameClass) this->CopyForeignProperties(source);
  }
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZAtomTmplt<QZChem::QZAtomBaseImpl>,
             "class QZChem::QZAtomTmplt<class QZChem::QZAtomBaseImpl>");

namespace QZChem {
extern template class QZAtomRecordT<QZAtomBase, QZAtomBaseImpl>;
extern template class QZAtomTmplt<QZAtomBaseImpl>;
}  // namespace QZChem
