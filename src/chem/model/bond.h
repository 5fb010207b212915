#pragma once
// QZBondBase: the abstract bond between two atoms of one molecule.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "system/base.h"
#include "system/type_id.h"

namespace QZChem {

class QZBondBase : public QZSystem::QZBase {
 public:
  ~QZBondBase() override = default;

  void Clear() override = 0;
  std::uint64_t GetTypeId() const override = 0;
  bool IsOfType(std::uint64_t id) const override;
  // A detached copy, owned by the caller and listed by no atom or molecule.
  QZBondBase* CreateCopy() const override = 0;

  virtual bool CopyFrom(const QZBondBase& source) = 0;
  virtual bool PurgeDeleted() = 0;
  virtual bool SetInRing(bool inRing);
  virtual bool SetAromatic(bool aromatic) = 0;
  virtual bool SetChiral(bool chiral);
  // Cis/trans stereo relative to one given neighbour of each end (kind 64, values 3 and 4).
  virtual bool SetStereo(const std::vector<QZAtomBase*>& neighbours, unsigned kind, unsigned value);
  // Each end can be set once, to an atom of the bond's molecule.
  virtual bool SetBeginAtom(QZAtomBase* atom) = 0;
  virtual bool SetEndAtom(QZAtomBase* atom) = 0;
  virtual bool SetOrder(unsigned order) = 0;
  virtual bool SetIntType(int type) = 0;
  virtual bool SetType(const std::string& type) = 0;
  virtual bool SetType(const char* type) = 0;
  virtual bool SetIdx(unsigned idx) = 0;

  virtual unsigned GetIdx() const = 0;
  virtual QZAtomBase* GetBeginAtom() const = 0;
  virtual QZAtomBase* GetEndAtom() const = 0;
  // The index of the begin (end) atom; kInvalidIdx while that end is not set.
  virtual unsigned GetBeginIdx() const;
  virtual unsigned GetEndIdx() const;
  virtual unsigned GetOrder() const = 0;
  virtual int GetIntType() const = 0;
  // The type text; the empty text when none is set.
  virtual const char* GetType() const = 0;
  virtual QZMolBase* GetParent() const = 0;
  // The end atom for the begin atom, the begin atom for the end atom, null otherwise.
  virtual QZAtomBase* GetNbr(const QZAtomBase* atom) const = 0;
  virtual unsigned GetStereo(const std::vector<QZAtomBase*>& neighbours, unsigned kind) const;
  virtual bool IsDeleted() const = 0;
  virtual bool IsInRing() const = 0;
  virtual bool IsAromatic() const = 0;
  // Rotatable: a single chain bond whose ends each carry no triple bond and have another
  // heavy neighbour.
  virtual bool IsRotor() const;
  // The same test; with countHydrogens every bond and the implicit hydrogens of each end
  // count as neighbours.
  bool IsRotor(bool countHydrogens) const;
  virtual bool IsChiral() const;
  virtual bool HasStereoSpecified(unsigned kind) const;
  // Exchanges begin and end; the atoms' bond lists stay as they are.
  virtual bool SwapEnds() = 0;

  static constexpr unsigned kInvalidIdx = 0xffffffffu;

 protected:
  QZBondBase() = default;
  QZBondBase(const QZBondBase&) = default;
  QZBondBase& operator=(const QZBondBase&) = default;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZBondBase, "class QZChem::QZBondBase");
