#pragma once
// QZAtomBase: the abstract atom. Readers, writers, perception and search reach every
// atom through this interface; the molecule kinds implement it with their own storage.
//
// Ownership: a molecule owns its atoms. The iterators that GetAtoms and GetBonds return
// are new objects owned by the caller; predicates passed in are borrowed (an iterator
// that keeps one keeps its own copy).

#include <cstdint>
#include <string>
#include <vector>

#include "system/base.h"
#include "system/iterator.h"
#include "system/predicate.h"
#include "system/type_id.h"

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

using QZAtomIter = QZSystem::QZIterBase<QZAtomBase>;
using QZBondIter = QZSystem::QZIterBase<QZBondBase>;
using QZAtomPred = QZSystem::QZUnaryPredicate<QZAtomBase>;
using QZBondPred = QZSystem::QZUnaryPredicate<QZBondBase>;

class QZAtomBase : public QZSystem::QZBase {
 public:
  ~QZAtomBase() override = default;

  void Clear() override = 0;
  std::uint64_t GetTypeId() const override = 0;
  bool IsOfType(std::uint64_t id) const override;
  // A detached copy, owned by the caller and added to no molecule.
  QZAtomBase* CreateCopy() const override = 0;

  virtual bool CopyFrom(const QZAtomBase& source) = 0;
  virtual bool PurgeDeletedBonds() = 0;
  virtual bool AddBond(QZBondBase* bond) = 0;
  virtual bool RemoveBond(QZBondBase* bond) = 0;
  virtual bool IsDeleted() const = 0;

  virtual bool SetHyb(unsigned hyb) = 0;
  virtual bool SetAtomicNum(unsigned atomicNum) = 0;
  virtual bool SetIsotope(unsigned massNumber) = 0;
  virtual bool SetFormalCharge(int charge) = 0;
  virtual bool SetPartialCharge(double charge) = 0;
  virtual bool SetPartialCharge(float charge) = 0;
  virtual bool SetIntType(int type) = 0;
  virtual bool SetType(const char* type) = 0;
  virtual bool SetType(const std::string& type) = 0;
  virtual bool SetName(const char* name) = 0;
  virtual bool SetName(const std::string& name) = 0;
  virtual bool SetImplicitHCount(unsigned count) = 0;
  virtual bool SetIdx(unsigned idx) = 0;
  virtual bool SetMapIdx(unsigned idx) = 0;
  virtual bool SetSymmetryClass(unsigned symmetryClass) = 0;
  virtual bool SetAromatic(bool aromatic) = 0;
  virtual bool SetInRing(bool inRing);
  virtual bool SetChiral(bool chiral);
  // Deprecated: warns once per process, stores nothing, answers false.
  virtual bool SetAxial(bool axial);
  // Tetrahedral stereo relative to the given neighbour order (kind 57, values 2 and 3).
  virtual bool SetStereo(const std::vector<QZAtomBase*>& neighbours, unsigned kind, unsigned value);
  virtual bool SetRxnRole(unsigned role);
  virtual bool SetRadius(double radius);

  // Deprecated: warns once per process, answers false.
  virtual bool GetAxial() const;
  virtual int GetFormalCharge() const = 0;
  virtual double GetPartialCharge() const = 0;
  virtual unsigned GetIdx() const = 0;
  virtual unsigned GetMapIdx() const = 0;
  virtual unsigned GetAtomicNum() const = 0;
  virtual unsigned GetIsotope() const = 0;
  virtual unsigned GetHyb() const = 0;
  virtual unsigned GetImplicitHCount() const = 0;
  virtual unsigned GetSymmetryClass() const = 0;
  virtual int GetIntType() const = 0;
  virtual unsigned GetRxnRole() const;
  // The type text; the empty text when none is set.
  virtual const char* GetType() const = 0;
  virtual QZMolBase* GetParent() const = 0;
  // The name; the empty text when none is set.
  virtual const char* GetName() const = 0;
  virtual unsigned GetStereo(const std::vector<QZAtomBase*>& neighbours, unsigned kind) const;
  virtual unsigned GetValence() const;
  virtual unsigned GetHvyValence() const;
  virtual unsigned GetDegree() const;
  virtual unsigned GetHvyDegree() const;
  virtual unsigned GetExplicitValence() const;
  virtual unsigned GetExplicitDegree() const = 0;
  virtual unsigned GetExplicitHCount() const;
  virtual unsigned GetTotalHCount() const;
  // The first live bond to the neighbour, or null.
  virtual QZBondBase* GetBond(const QZAtomBase* neighbour) const;
  virtual double GetRadius() const;

  virtual bool IsHydrogen() const;
  // Neither hydrogen nor carbon: a wildcard atom (atomic number 0) is hetero.
  virtual bool IsHetero() const;
  virtual bool IsPolarHydrogen() const;
  virtual bool IsCarbon() const;
  virtual bool IsNitrogen() const;
  virtual bool IsOxygen() const;
  // The element tests of elements.h: QZIsHalogenElement, QZIsMetalElement.
  virtual bool IsHalogen() const;
  virtual bool IsMetal() const;
  virtual bool IsSulfur() const;
  virtual bool IsPhosphorus() const;
  virtual bool IsAromatic() const = 0;
  virtual bool IsInRing() const = 0;
  virtual bool IsConnected(const QZAtomBase* atom) const;
  virtual bool IsChiral() const;
  virtual bool HasStereoSpecified(unsigned kind) const;
  // Deprecated (use the QZHasAlphaBetaUnsat predicate): warns once per process.
  virtual bool HasAlphaBetaUnsat(bool includePS) const;

  // Moves the given bonds, in their order, to the front of the bond list.
  virtual bool ReorderBonds(const std::vector<QZBondBase*>& first) = 0;
  // Neighbours across live bonds, in bond-list order (once per bond).
  virtual QZAtomIter* GetAtoms(const QZAtomPred& pred) const = 0;
  virtual QZAtomIter* GetAtoms() const = 0;
  // Live bonds in bond-list order.
  virtual QZBondIter* GetBonds(const QZBondPred& pred) const = 0;
  virtual QZBondIter* GetBonds() const = 0;

 protected:
  QZAtomBase() = default;
  QZAtomBase(const QZAtomBase&) = default;
  QZAtomBase& operator=(const QZAtomBase&) = default;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZAtomBase, "class QZChem::QZAtomBase");
