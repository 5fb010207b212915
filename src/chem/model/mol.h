#pragma once
// QZMolBase: the abstract molecule: atoms, bonds, groups, title, energy, dimension,
// perceived flags and generic data. The base of every molecule kind.
//
// Coordinates: an array form holds three values per atom index, x, y and z of the atom
// with index i at 3i, 3i+1 and 3i+2, for every index below GetMaxAtomIdx (deleted atoms
// keep their place).
//
// Deletion is two-phase: DeleteAtom and DeleteBond only mark (iterators and counts skip
// marked elements from then on); PurgeDeleted frees them and renumbers the survivors
// from 0.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/perceived.h"
#include "system/base.h"
#include "system/iterator.h"
#include "system/predicate.h"
#include "system/type_id.h"

namespace QZPlatform {
class QZHalfFloat;
}

namespace QZChem {

class QZGroupBase;
class QZAtomBondSet;

using QZGroupIter = QZSystem::QZIterBase<QZGroupBase>;
using QZGroupPred = QZSystem::QZUnaryPredicate<QZGroupBase>;

class QZMolBase : public QZSystem::QZBase {
 public:
  ~QZMolBase() override = default;

  // Empties the molecule: atoms, bonds, coordinates, title, energy, dimension, perceived
  // flags and generic data.
  void Clear() override = 0;
  std::uint64_t GetTypeId() const override = 0;
  bool IsOfType(std::uint64_t id) const override;
  // Two copy slots that differ only by return type. CreateCopy is the QZBase slot (the
  // first); by default it answers CreateMolCopy, the molecule slot (the second).
  // Both give a new molecule owned by the caller.
  QZSystem::QZBase* CreateCopy() const override;
  virtual QZMolBase* CreateMolCopy() const = 0;
  // Makes this molecule a copy of the source.
  virtual bool Assign(const QZMolBase& source) = 0;
  // Deletes the generic data; atoms and bonds stay.
  virtual void ClearData();
  virtual bool Compress();
  virtual bool UnCompress();

  virtual unsigned NumAtoms() const = 0;
  virtual unsigned NumBonds() const = 0;
  // Kind 1 live atoms, 2 live bonds, 3 live conformers, 5 live rotatable bonds; else 0.
  virtual unsigned Count(unsigned kind) const = 0;
  virtual bool HasAtoms() const;

  virtual bool SetEnergy(double energy) = 0;
  virtual bool SetEnergy(float energy) = 0;
  virtual bool SetTitle(const std::string& title) = 0;
  virtual bool SetTitle(const char* title) = 0;
  virtual bool SetCoords(const long double* xyz) = 0;
  virtual bool SetCoords(const double* xyz) = 0;
  virtual bool SetCoords(const float* xyz) = 0;
  virtual bool SetCoords(const QZPlatform::QZHalfFloat* xyz) = 0;
  virtual bool SetCoords(const QZAtomBase* atom, const long double* xyz) = 0;
  virtual bool SetCoords(const QZAtomBase* atom, const double* xyz) = 0;
  virtual bool SetCoords(const QZAtomBase* atom, const float* xyz) = 0;
  virtual bool SetCoords(const QZAtomBase* atom, const QZPlatform::QZHalfFloat* xyz) = 0;
  virtual void ClearCoords() = 0;
  virtual double GetEnergy() const = 0;
  // The index the next new atom (bond) will get.
  virtual unsigned GetMaxAtomIdx() const = 0;
  virtual unsigned GetMaxBondIdx() const = 0;
  virtual const char* GetTitle() const;
  // The first live atom (bond) that the predicate accepts, or null.
  virtual QZAtomBase* GetAtom(const QZAtomPred& pred) const = 0;
  // The first live bond of a whose other end is b, or null.
  virtual QZBondBase* GetBond(const QZAtomBase* a, const QZAtomBase* b) const;
  virtual QZBondBase* GetBond(const QZBondPred& pred) const = 0;
  virtual bool GetCoords(long double* xyz) const = 0;
  virtual bool GetCoords(double* xyz) const = 0;
  virtual bool GetCoords(float* xyz) const = 0;
  virtual bool GetCoords(QZPlatform::QZHalfFloat* xyz) const = 0;
  virtual bool GetCoords(const QZAtomBase* atom, long double* xyz) const = 0;
  virtual bool GetCoords(const QZAtomBase* atom, double* xyz) const = 0;
  virtual bool GetCoords(const QZAtomBase* atom, float* xyz) const = 0;
  virtual bool GetCoords(const QZAtomBase* atom, QZPlatform::QZHalfFloat* xyz) const = 0;

  // A new atom with the source's properties, generic data and coordinates.
  virtual QZAtomBase* NewAtom(const QZAtomBase& source) = 0;
  virtual QZAtomBase* NewAtom(unsigned atomicNum) = 0;
  // Either end may be null, to be set later with SetBeginAtom and SetEndAtom.
  virtual QZBondBase* NewBond(QZAtomBase* begin, QZAtomBase* end, unsigned order) = 0;
  // Marks the atom and its bonds deleted; false for an atom of another molecule or one
  // already deleted.
  virtual bool DeleteAtom(QZAtomBase* atom) = 0;
  virtual bool DeleteBond(QZBondBase* bond) = 0;
  virtual bool IsDeleted(const QZBondBase* bond) const = 0;
  virtual bool IsDeleted(const QZAtomBase* atom) const = 0;
  // Frees what is marked deleted and renumbers the survivors from 0.
  virtual bool PurgeDeleted() = 0;
  virtual bool OrderAtoms(const std::vector<QZAtomBase*>& order) = 0;
  virtual bool OrderBonds(const std::vector<QZBondBase*>& order) = 0;
  virtual bool SetRxn(bool rxn);
  virtual bool IsRxn() const;

  // Live atoms (bonds) in molecule order.
  virtual QZAtomIter* GetAtoms(const QZAtomPred& pred) const = 0;
  virtual QZAtomIter* GetAtoms() const = 0;
  virtual QZBondIter* GetBonds(const QZBondPred& pred) const = 0;
  virtual QZBondIter* GetBonds() const = 0;

  // 0 unknown, 2 or 3.
  virtual bool SetDimension(unsigned dimension) = 0;
  virtual unsigned GetDimension() const = 0;
  // True when any of the given bits is set.
  virtual bool IsPerceived(unsigned flags) const = 0;
  virtual bool SetPerceived(unsigned flags, bool on) = 0;
  virtual void ClearPerceived() = 0;

  virtual unsigned NumGroups() const;
  virtual QZGroupBase* NewGroup(unsigned type, const QZAtomBondSet& members);
  virtual QZGroupBase* NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms,
                                const std::vector<QZBondBase*>& bonds);
  virtual QZGroupBase* NewGroup(unsigned type, const std::vector<QZBondBase*>& bonds);
  virtual QZGroupBase* NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms);
  virtual bool DeleteGroup(QZGroupBase* group);
  virtual QZGroupBase* GetGroup(const QZGroupPred& pred) const;
  virtual QZGroupIter* GetGroups(const QZGroupPred& pred) const;
  virtual QZGroupIter* GetGroups() const;

  // The perceived test with prerequisites: aromaticity needs rings; atom and bond stereo
  // need chirality; chirality and hybridisation need aromaticity.
  bool IsPerceivedChain(unsigned flag) const;

 protected:
  QZMolBase() = default;
  QZMolBase(const QZMolBase&) = default;
  QZMolBase& operator=(const QZMolBase&) = default;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZMolBase, "class QZChem::QZMolBase");
