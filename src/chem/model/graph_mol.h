#pragma once
// The graph molecule: a QZMolBase with one store, the molecule kind most code creates
// (through the molecule factory and the QZGraphMol handle).

#include <cstdint>

#include "chem/model/atom_tmplt.h"
#include "chem/model/bond_tmplt.h"
#include "chem/model/mol_store.h"
#include "chem/model/mol_store_ops.h"
#include "system/type_id.h"

namespace QZChem {

template <class Store>
class QZMolTmplt final : public QZMolStoreOps<QZMolBase, Store> {
 public:
  QZMolTmplt() = default;
  // A copy of any molecule: its generic data, live atoms and bonds (renumbered from 0 in
  // its order), coordinates, title, energy, dimension, perceived flags and groups.
  explicit QZMolTmplt(const QZMolBase& source) { this->molStore_.Copy(source, true, true, nullptr, nullptr); }
  QZMolTmplt(const QZMolTmplt& source) : QZMolTmplt(static_cast<const QZMolBase&>(source)) {}
  QZMolTmplt& operator=(const QZMolTmplt&) = delete;

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZMolTmplt>; }

  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZMolBase::IsOfType(id); }
  // Both copy slots give a new graph molecule (QZMolBase::CreateCopy answers this one).
  QZMolTmplt* CreateMolCopy() const override { return new QZMolTmplt(*this); }
};

using QZGraphAtom = QZAtomTmplt<QZAtomBaseImpl>;
using QZGraphBond = QZBondTmplt<QZBondBaseImpl>;
using QZGraphStore = QZMolBaseImpl<QZGraphAtom, QZGraphBond>;
// The graph molecule's class.
using QZGraphMolecule = QZMolTmplt<QZGraphStore>;

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZGraphMolecule,
             "class QZChem::QZMolTmplt<class QZChem::QZMolBaseImpl<class QZChem::QZAtomTmplt<class "
             "QZChem::QZAtomBaseImpl>,class QZChem::QZBondTmplt<class QZChem::QZBondBaseImpl> > >");

namespace QZChem {
extern template class QZMolBaseImpl<QZGraphAtom, QZGraphBond>;
extern template class QZMolStoreOps<QZMolBase, QZGraphStore>;
extern template class QZMolTmplt<QZGraphStore>;
}  // namespace QZChem
