/*
 * Constructors hand a newly made or copied molecule straight to the shared base, which owns and
 * deletes it; the specializations supply the replacement for a moved-from handle.
 */
#include "chem/model/mol_handle.h"

#include "chem/model/mol_factory.h"

namespace QZChem {

template <>
QZMolBase* QZMolHandleT<QZMolBase>::MakeEmpty() {
  // Get() stores this result, so even reading through a const moved-from handle allocates, once.
  return QZNewMol(1);
}

template <>
QZMCMolBase* QZMolHandleT<QZMCMolBase>::MakeEmpty() {
  return QZNewMCMol(1);
}

QZGraphMol::QZGraphMol(unsigned kind) : QZMolHandleT<QZMolBase>(QZNewMol(kind)) {}

QZGraphMol::QZGraphMol(const QZMolBase& source) : QZMolHandleT<QZMolBase>(source.CreateMolCopy()) {}

QZMol::QZMol(unsigned kind) : QZMolHandleT<QZMCMolBase>(QZNewMCMol(kind)) {}

QZMol::QZMol(const QZMolBase& source, unsigned kind) : QZMolHandleT<QZMCMolBase>(QZNewMCMolCopy(source, kind)) {}

}  // namespace QZChem
