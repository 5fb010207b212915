#pragma once
// QZBondTmplt<QZBondBaseImpl>: the bond of graph, multi-conformer and database
// molecules. The store constructs it in a cell of its bond pool; CreateCopy makes a
// detached copy on the heap.

#include <cstdint>

#include "chem/model/bond_record.h"
#include "system/type_id.h"

namespace QZChem {

template <class Record>
class QZBondTmplt final : public QZBondRecordT<QZBondBase, Record> {
  using Base = QZBondRecordT<QZBondBase, Record>;

 public:
  QZBondTmplt(QZMolBase* parent, QZAtomBase* begin, QZAtomBase* end, unsigned idx)
      : Base(parent, begin, end, idx) {}

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZBondTmplt>; }

  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZBondBase::IsOfType(id); }
  // A copy of the generic data and every record field (parent, ends, index...), listed
  // by no atom and no molecule.
  QZBondTmplt* CreateCopy() const override { return new QZBondTmplt(*this); }

 private:
  QZBondTmplt(const QZBondTmplt&) = default;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZBondTmplt<QZChem::QZBondBaseImpl>,
             "class QZChem::QZBondTmplt<class QZChem::QZBondBaseImpl>");

namespace QZChem {
extern template class QZBondRecordT<QZBondBase, QZBondBaseImpl>;
extern template class QZBondTmplt<QZBondBaseImpl>;
}  // namespace QZChem
