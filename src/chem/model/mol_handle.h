#pragma once
// Owning molecule handles with value semantics: a handle holds one molecule, copies it
// when copied and deletes it when destroyed.
//
// Moving hands the molecule itself over: its atoms, bonds and conformers stay the same
// objects, nothing is copied, and the moves are noexcept, so a std::vector of handles
// moves its elements when it grows. The moved-from handle is empty: on its next use it
// makes a new empty molecule of the default kind (1), as a new handle holds. That first
// use counts as a change of the handle (see qzchem/qzchem.h on threads).

#include <utility>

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
  QZMolHandleT(const QZMolHandleT& other) : mol_(Clone(*other)) {}
  // Takes the other handle's molecule; the other handle is left empty.
  QZMolHandleT(QZMolHandleT&& other) noexcept : mol_(std::exchange(other.mol_, nullptr)) {}
  // The copy is made before the held molecule goes, so a failed copy leaves this handle
  // as it was; assigning a handle to itself copies nothing.
  QZMolHandleT& operator=(const QZMolHandleT& other) {
    if (&other == this) return *this;
    Mol* clone = Clone(*other);
    if (clone != mol_) {
      delete mol_;
      mol_ = clone;
    }
    return *this;
  }
  // Deletes the held molecule and takes the other handle's, which is left empty;
  // moving a handle to itself changes nothing.
  QZMolHandleT& operator=(QZMolHandleT&& other) noexcept {
    if (&other != this) {
      delete mol_;
      mol_ = std::exchange(other.mol_, nullptr);
    }
    return *this;
  }
  ~QZMolHandleT() { delete mol_; }

  // The held molecule; an empty handle makes its new empty molecule here.
  Mol& operator*() const { return *Get(); }
  Mol* operator->() const { return Get(); }
  Mol* Get() const {
    if (mol_ == nullptr) mol_ = MakeEmpty();
    return mol_;
  }
  operator Mol&() const { return *Get(); }

 protected:
  // Takes ownership of a molecule, which must not be null.
  explicit QZMolHandleT(Mol* mol) noexcept : mol_(mol) {}

 private:
  // The molecule's own copy (the first CreateCopy slot), which keeps its kind.
  static Mol* Clone(const Mol& mol) { return static_cast<Mol*>(mol.CreateCopy()); }
  // A new empty molecule of the default kind, for a handle that was moved from.
  static Mol* MakeEmpty();

  mutable Mol* mol_;  // null only after a move, until the next use
};

template <>
QZMolBase* QZMolHandleT<QZMolBase>::MakeEmpty();
template <>
QZMCMolBase* QZMolHandleT<QZMCMolBase>::MakeEmpty();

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
