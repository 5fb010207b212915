#pragma once
// QZQAtomBase and QZQBondBase: the atom and bond of a query molecule, an ordinary atom
// or bond that also holds a query expression (QZQBase) and remembers the atom or bond
// it was copied from.
//
// The source link is an observer only: it names an element of another molecule and
// dangles once that molecule is gone; only code that knows the source is alive follows
// it.

#include <cstdint>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/search/query_base.h"
#include "system/iterator.h"
#include "system/type_id.h"

namespace QZChem {

class QZQAtomBase;
class QZQBondBase;

using QZQAtomIter = QZSystem::QZIterBase<QZQAtomBase>;
using QZQBondIter = QZSystem::QZIterBase<QZQBondBase>;

class QZQAtomBase : public QZAtomBase, public QZQBase {
 public:
  bool IsOfType(std::uint64_t id) const override;

  // The atom this one was copied from, or null.
  virtual QZAtomBase* GetSourceAtom() const = 0;
  // The neighbours (as GetAtoms) and the live bonds (as GetBonds), seen as query
  // elements; new iterators owned by the caller.
  virtual QZQAtomIter* GetQAtoms(const QZAtomPred& pred) const;
  virtual QZQAtomIter* GetQAtoms() const;
  virtual QZQBondIter* GetQBonds(const QZBondPred& pred) const;
  virtual QZQBondIter* GetQBonds() const;

 protected:
  QZQAtomBase() = default;
  QZQAtomBase(const QZQAtomBase&) = default;
  QZQAtomBase& operator=(const QZQAtomBase&) = default;
};

class QZQBondBase : public QZBondBase, public QZQBase {
 public:
  bool IsOfType(std::uint64_t id) const override;

  // The bond this one was copied from, or null.
  virtual QZBondBase* GetSourceBond() const = 0;

 protected:
  QZQBondBase() = default;
  QZQBondBase(const QZQBondBase&) = default;
  QZQBondBase& operator=(const QZQBondBase&) = default;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZQAtomBase, "class QZChem::QZQAtomBase");
QZ_TYPE_NAME(QZChem::QZQBondBase, "class QZChem::QZQBondBase");
