#pragma once
// QZMCMolBase: the multi-conformer molecule: one set of atoms and bonds and any number of
// conformers (QZConfBase), each a complete set of coordinates with its own energy,
// dimension, title, generic data and groups.
//
// One conformer is the active one, the top of a stack: every molecule operation about
// coordinates, energy, dimension or groups acts on it, so the molecule can be handed to
// any routine written for plain molecules. With an empty stack the first live conformer
// is active. Atoms, bonds, the title, perceived flags and the molecule's own generic
// data live once, in the molecule; SD data and groups belong to the conformers.
//
// Conformer deletion is two-phase like that of atoms: DeleteConf marks (and takes the
// conformer off the active stack), PurgeDeletedConfs frees the marked ones and numbers
// the rest from 0; DeleteConfs frees every conformer at once.
//
// A new molecule has no atoms and one empty conformer, which is active. Molecules are
// made by QZNewMCMol and QZNewMCMolCopy (chem/model/mol_factory.h) or held by QZMol
// (chem/model/mol_handle.h).

#include <cstdint>
#include <vector>

#include "chem/model/conformer.h"
#include "chem/model/mol.h"
#include "system/type_id.h"

namespace QZPlatform {
class QZHalfFloat;
}

namespace QZChem {

class QZMCMolBase : public QZMolBase {
 public:
  using QZMolBase::Assign;
  using QZMolBase::IsDeleted;

  bool IsOfType(std::uint64_t id) const override;
  // A multi-conformer copy of the same precision: the graph and every live conformer
  // (numbered from 0), the copy of the active one active. Owned by the caller.
  QZMCMolBase* CreateCopy() const override = 0;
  // A new graph molecule: the atoms and bonds with the active conformer's coordinates.
  QZMolBase* CreateMolCopy() const override;

  // Makes this molecule a copy of the source as CreateCopy does; the caller's maps
  // (source.GetMaxAtomIdx() and source.GetMaxBondIdx() entries, or null) receive the
  // new atom and bond of each source index.
  virtual bool Assign(const QZMCMolBase& source, QZAtomBase** atomMap, QZBondBase** bondMap) = 0;

  // The stack of active conformers. The caller passes conformers of this molecule.
  // SetActive replaces the top, PushActive adds one above it, PopActive removes the top
  // and answers the new active conformer.
  virtual bool SetActive(QZConfBase* conf) = 0;
  // The top of the stack; with an empty stack the first live conformer, or null.
  virtual QZConfBase* GetActive() const = 0;
  virtual bool PushActive(QZConfBase* conf) = 0;
  virtual QZConfBase* PopActive() = 0;
  // The index the next new conformer gets.
  virtual unsigned GetMaxConfIdx() const = 0;

  // New conformers of this molecule's precision, added after the others; the first
  // conformer of a molecule becomes active. A null source or array adds nothing and
  // answers null.
  // A copy of a conformer (of this molecule or another, whose atoms are then matched in
  // order), then the transforms applied / the torsions set in order.
  virtual QZConfBase* NewConf(const QZConfBase* source, const QZTransformList& transforms) = 0;
  virtual QZConfBase* NewConf(const QZConfBase* source, const std::vector<QZTorsionSpec>& torsions) = 0;
  virtual QZConfBase* NewConf(const QZConfBase* source) = 0;
  // From any molecule: its coordinates atom by atom in iteration order, energy,
  // dimension, generic data and title.
  virtual QZConfBase* NewConf(const QZMolBase* source) = 0;
  // From 3 x GetMaxAtomIdx values; dimension 3.
  virtual QZConfBase* NewConf(const long double* xyz) = 0;
  virtual QZConfBase* NewConf(const double* xyz) = 0;
  virtual QZConfBase* NewConf(const float* xyz) = 0;
  virtual QZConfBase* NewConf(const QZPlatform::QZHalfFloat* xyz) = 0;
  // Zero coordinates, energy 0, dimension 0.
  virtual QZConfBase* NewConf() = 0;

  // Live conformers.
  virtual unsigned NumConfs() const = 0;
  // Puts a new conformer (now owned by this molecule) in the place of one of its
  // conformers, in the list and on the active stack, and frees the old one. False when
  // old is not a conformer of this molecule or the new one is null or already one.
  virtual bool ReplaceConf(QZConfBase* old, QZConfBase* replacement) = 0;
  // The first live conformer the predicate accepts, or null.
  virtual QZConfBase* GetConf(const QZConfPred& pred) const = 0;
  // Frees every conformer at once and restarts their numbering at 0.
  virtual void DeleteConfs() = 0;
  // Takes the conformer off the active stack (every entry) and marks it deleted.
  virtual bool DeleteConf(QZConfBase* conf) = 0;
  virtual bool IsDeleted(const QZConfBase* conf) const = 0;
  // Frees the marked conformers and numbers the others from 0 in order.
  virtual bool PurgeDeletedConfs() = 0;
  // Puts the listed conformers first, in list order, the others after them in their
  // order; indices stay. False, with nothing changed, when the list holds a null entry,
  // a conformer twice or one of another molecule.
  virtual bool OrderConfs(const std::vector<QZConfBase*>& order) = 0;
  // Live conformers in order; owned by the caller.
  virtual QZConfIter* GetConfs(const QZConfPred& pred) const = 0;
  virtual QZConfIter* GetConfs() const = 0;

  // Removes atoms, bonds, title, perceived flags and the molecule's own generic data;
  // the conformers stay, without their groups (whose atoms are gone).
  virtual void ClearMolData() = 0;
  // Replaces every conformer by one new empty conformer, which becomes active; atoms,
  // bonds and generic data stay.
  virtual bool ResetConfs() = 0;
  // The molecule's own title (GetTitle shows the active conformer's when it is empty).
  virtual const char* GetMolTitle() const = 0;

 protected:
  QZMCMolBase() = default;
  QZMCMolBase(const QZMCMolBase&) = default;
  QZMCMolBase& operator=(const QZMCMolBase&) = default;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZMCMolBase, "class QZChem::QZMCMolBase");
