/*
 * Creates multi-conformer molecules whose coordinate precision is chosen at run time by a kind
 * number, and instantiates their templates for four precisions. For kind 5 the factory functions
 * first try the installed maker; otherwise MakeOfKind passes the caller's lambda a null pointer
 * whose type alone carries the precision.
 */
#include "chem/model/mc_mol.h"

#include "chem/model/conf_tmplt.h"
#include "chem/model/internal/mol_makers.h"
#include "chem/model/mc_mol_tmplt.h"
#include "chem/model/mol_factory.h"
#include "system/error_handler.h"

namespace QZChem {

template class QZConfTmplt<float>;
template class QZConfTmplt<double>;
template class QZConfTmplt<long double>;
template class QZConfTmplt<QZPlatform::QZHalfFloat>;
// The header declares the molecule templates extern, so a precision added there needs its
// instantiation here too, or linking can fail.
template class QZMCMolImpl<float>;
template class QZMCMolImpl<double>;
template class QZMCMolImpl<long double>;
template class QZMCMolImpl<QZPlatform::QZHalfFloat>;
template class QZMCMolOps<float, QZMCStoresInPlace<float>>;
template class QZMCMolOps<double, QZMCStoresInPlace<double>>;
template class QZMCMolOps<long double, QZMCStoresInPlace<long double>>;
template class QZMCMolOps<QZPlatform::QZHalfFloat, QZMCStoresInPlace<QZPlatform::QZHalfFloat>>;
template class QZMCMolTmplt<float>;
template class QZMCMolTmplt<double>;
template class QZMCMolTmplt<long double>;
template class QZMCMolTmplt<QZPlatform::QZHalfFloat>;

bool QZMCMolBase::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZMCMolBase> || QZMolBase::IsOfType(id);
}

QZMolBase* QZMCMolBase::CreateMolCopy() const { return QZNewMolCopy(*this, 1); }

namespace {

template <class Make>
QZMCMolBase* MakeOfKind(unsigned kind, Make make) {
  switch (kind) {
    case 2:
      return make(static_cast<double*>(nullptr));
    case 3:
      return make(static_cast<long double*>(nullptr));
    case 4:
      return make(static_cast<QZPlatform::QZHalfFloat*>(nullptr));
    default:
      // Kind 5 also lands here when no maker is installed: it warns and yields a float molecule,
      // as kind 0 or 6 does.
      if (kind != 1) QZSystem::QZGlobalErrorHandler.Warning("nonexistent QZMCMolBase type requested");
      return make(static_cast<float*>(nullptr));
  }
}

}  // namespace

QZMCMolBase* QZNewMCMol(unsigned kind) {
  if (kind == 5)
    if (const QZMCMolMaker make = QZDatabaseMCMolMaker()) return make(nullptr);
  return MakeOfKind(kind, []<class T>(T*) -> QZMCMolBase* { return new QZMCMolTmplt<T>; });
}

QZMCMolBase* QZNewMCMolCopy(const QZMolBase& source, unsigned kind) {
  if (kind == 5)
    if (const QZMCMolMaker make = QZDatabaseMCMolMaker()) return make(&source);
  // Overloads are chosen by static type, here QZMolBase, so without this test and the cast a
  // multi-conformer source would keep only its active conformer.
  const bool multi = source.IsOfType(QZSystem::QZTypeId<QZMCMolBase>);
  return MakeOfKind(kind, [&]<class T>(T*) -> QZMCMolBase* {
    if (multi) return new QZMCMolTmplt<T>(static_cast<const QZMCMolBase&>(source));
    return new QZMCMolTmplt<T>(source);
  });
}

}  // namespace QZChem
