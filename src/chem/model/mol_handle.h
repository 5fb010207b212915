#pragma once
// Owning molecule handles with value semantics: a handle always holds exactly one
// molecule, copies it when copied and deletes it when destroyed.

#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "system/type_id.h"

namespace QZChem {

// The part every handle shares: copying, assignment, destruction and access. Mol is the
// molecule interface the handle holds.
template <class Mol>
class QZMolHandleT {
 public:
  // Holds a copy of the same kind as the other handle's molecule.
  QZMolHandleT(const QZMolHandleT& other) : mol_(Clone(*other.mol_)) {}
  // The copy is made before the held molecule goes, so a failed copy leaves this handle
  // as it was; assigning a handle to itself copies nothing.
  QZMolHandleT& operator=(const QZMolHandleT& other) {
    if (&other == this) return *this;
    Mol* clone = Clone(*other.mol_);
    if (clone != mol_) {
      delete mol_;
      mol_ = clone;
    }
    return *this;
  }
  ~QZMolHandleT() { delete mol_; }

  Mol& operator*() const noexcept { return *mol_; }
  Mol* operator->() const noexcept { return mol_; }
  Mol* Get() const noexcept { return mol_; }
  operator Mol&() const noexcept { return *mol_; }

 protected:
  // Takes ownership of a molecule, which must not be null.
  explicit QZMolHandleT(Mol* mol) noexcept : mol_(mol) {}

 private:
  // The molecule's own copy (the first CreateCopy slot), which keeps its kind.
  static Mol* Clone(const Mol& mol) { return static_cast<Mol*>(mol.CreateCopy()); }

  Mol* mol_;
};

// The owning handle of a single-conformer molecule, usually a graph molecule.
class QZGraphMol : public QZMolHandleT<QZMolBase> {
 public:
  // A new empty molecule of the kind (see QZNewMol).
  explicit QZGraphMol(unsigned kind = 1);
  // A copy of any molecule through its molecule copy: graph molecules give graph
  // molecules; the other kinds decide for themselves.
  explicit QZGraphMol(const QZMolBase& source);
};

// The owning handle of a multi-conformer molecule.
class QZMol : public QZMolHandleT<QZMCMolBase> {
 public:
  // A new molecule of the kind with one empty conformer (see QZNewMCMol).
  explicit QZMol(unsigned kind = 1);
  // A copy of the source in the kind's precision (see QZNewMCMolCopy).
  QZMol(const QZMolBase& source, unsigned kind);
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZGraphMol, "class QZChem::QZGraphMol");
QZ_TYPE_NAME(QZChem::QZMol, "class QZChem::QZMol");
