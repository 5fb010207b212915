#pragma once
// QZConfBase: one conformer of a multi-conformer molecule (QZMCMolBase): a coordinate
// triple for every atom index of the parent molecule, with its own energy, dimension,
// title, index, deleted mark, generic data and groups.
//
// A conformer is a complete molecule. Questions about atoms and bonds and every edit of
// the graph go to the parent (which keeps all its conformers in step); coordinates,
// energy, dimension, title, generic data and groups are the conformer's own. Its title
// is the text item "QZConfTitle" of its generic data, so copies of the data carry it;
// without one the conformer shows the molecule's title.
//
// Coordinates are stored in one of four precisions, told by GetCoordStorage: 1 float,
// 2 double, 3 long double (kept as binary64, read and written as double values), 4 half
// float. Conformers are made by their molecule's NewConf operations.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "chem/model/mol.h"
#include "system/iterator.h"
#include "system/predicate.h"
#include "system/type_id.h"

namespace QZChem {

class QZConfBase;
class QZMCMolBase;

using QZConfIter = QZSystem::QZIterBase<QZConfBase>;
using QZConfPred = QZSystem::QZUnaryPredicate<QZConfBase>;

// "QZConfTitle" and its tag id (looked up once).
const char* QZGetConfTitleTagName();
unsigned QZGetConfTitleTag();

// Four atoms and a torsion angle in radians.
struct QZTorsionSpec {
  QZAtomBase* a = nullptr;
  QZAtomBase* b = nullptr;
  QZAtomBase* c = nullptr;
  QZAtomBase* d = nullptr;
  double angle = 0.0;
};

// A coordinate transform: changes count packed x, y, z float triples in place.
class QZTransBase {
 public:
  virtual ~QZTransBase() = default;
  virtual void Apply(float* xyz, unsigned count) const = 0;

 protected:
  QZTransBase() = default;
  QZTransBase(const QZTransBase&) = default;
  QZTransBase& operator=(const QZTransBase&) = default;
};

// Transforms applied front to back; the list owns them.
class QZTransformList {
 public:
  QZTransformList() = default;
  QZTransformList(const QZTransformList&) = delete;
  QZTransformList& operator=(const QZTransformList&) = delete;
  ~QZTransformList() { Clear(); }

  void PushBack(std::unique_ptr<QZTransBase> transform);
  void PushFront(std::unique_ptr<QZTransBase> transform);
  // Deletes every transform.
  void Clear() noexcept;
  std::size_t Size() const noexcept { return list_.size(); }
  bool Empty() const noexcept { return list_.empty(); }
  const std::deque<QZTransBase*>& Items() const noexcept { return list_; }

 private:
  std::deque<QZTransBase*> list_;
};

// A new iterator over the list from its front, owned by the caller; it must not outlive
// the list.
QZSystem::QZIterBase<QZTransBase>* QZGetTransformIter(const QZTransformList& list);

class QZConfBase : public QZMolBase {
 public:
  using QZMolBase::Assign;
  using QZMolBase::IsDeleted;

  bool IsOfType(std::uint64_t id) const override;
  // A copy of this conformer (deleted mark included) with the same parent, added to no
  // molecule; owned by the caller.
  QZConfBase* CreateCopy() const override = 0;
  // A new graph molecule: the parent's atoms and bonds with this conformer's coordinates.
  QZMolBase* CreateMolCopy() const override;

  // Coordinates (by index), generic data (title included), energy and dimension of a
  // conformer of a molecule with as many atom indices; index and deleted mark stay.
  // False, with the warning "Incompatible conformer size, cannot copy.", otherwise.
  virtual bool Assign(const QZConfBase& source) = 0;

  // What the parent tells its conformers. After it created `added` as a copy of
  // `source`: the source's coordinates (read from the source's molecule) go to `added`.
  virtual void AddAtomCoords(const QZAtomBase& source, const QZAtomBase& added) = 0;
  // After it created an atom from an atomic number: room for it.
  virtual void EnsureCoordCapacity(const QZAtomBase& added) = 0;
  virtual void BondAdded(const QZBondBase& bond);
  virtual bool AtomDeleted(const QZAtomBase& atom);
  virtual bool BondDeleted(const QZBondBase& bond);
  // After it purged deleted atoms: the triple of the atom at position j of its atoms
  // comes from the old index oldIndex[j].
  virtual bool RemapCoords(const unsigned* oldIndex) = 0;

  // The parent, which must not be null. SetMCMol moves the conformer to another
  // molecule without touching its coordinates.
  virtual void SetMCMol(QZMCMolBase* parent) = 0;
  virtual QZMCMolBase* GetMCMol() = 0;
  virtual const QZMCMolBase* GetMCMol() const = 0;
  virtual bool SetIdx(unsigned idx) = 0;
  virtual unsigned GetIdx() const = 0;
  virtual bool IsDeleted() const = 0;
  // There is no way back: a marked conformer waits for its molecule's purge.
  virtual void MarkDeleted() = 0;

  // The signed torsion a-b-c-d in radians, in (-pi, pi]; 3.4028234663852886e38 (the
  // largest float) when an atom is null or has no coordinates here.
  virtual double GetTorsion(const QZAtomBase* a, const QZAtomBase* b, const QZAtomBase* c,
                            const QZAtomBase* d) const = 0;
  // The same; the angle is also stored into the record.
  double GetTorsion(QZTorsionSpec& torsion) const;
  // Turns c's side of the bond b-c (c and everything reached from it without crossing b)
  // about the bond so that the torsion a-b-c-d becomes the angle. False, with nothing
  // moved, when b and c are not bonded, the bond is in a ring, b and c coincide, a lies
  // on the moving side or d does not.
  virtual bool SetTorsion(const QZAtomBase* a, const QZAtomBase* b, QZAtomBase* c, const QZAtomBase* d,
                          double angle) = 0;
  bool SetTorsion(const QZTorsionSpec& torsion);

  // Conformers keep no transform history: an empty list shared by all.
  const QZTransformList& GetTransforms() const;
  // Applies the transform (each transform of the list, in order) to float copies of the
  // coordinates, which are then stored back.
  void Transform(const QZTransBase& transform);
  void Transform(const QZTransformList& transforms);

  // True when the conformer has a title of its own.
  bool HasTitle() const;
  // The coordinate array (3 values per atom index, at least GetMaxAtomIdx triples) and
  // its precision code: 1 float, 2 double, 3 long double held as double, 4 half float.
  virtual unsigned GetCoordStorage(void*& xyz) = 0;
  virtual unsigned GetCoordStorage(const void*& xyz) const = 0;

 protected:
  QZConfBase() = default;
  QZConfBase(const QZConfBase&) = default;
  QZConfBase& operator=(const QZConfBase&) = default;
};

// Conformers not marked deleted. One class per coordinate precision T, all alike.
template <class T>
class NotDeletedConf final : public QZConfPred {
 public:
  bool operator()(const QZConfBase& conf) const override { return !conf.IsDeleted(); }
  NotDeletedConf* CreateCopy() const override { return new NotDeletedConf; }
};

// Float access to a conformer's coordinates whatever its precision: a float conformer's
// own array, else a float copy of its 3 x GetMaxAtomIdx values (null for an atomless
// molecule). The editing form writes its copy back when it goes.
class QZFloatCoordsView {
 public:
  explicit QZFloatCoordsView(const QZConfBase& conf);
  QZFloatCoordsView(const QZFloatCoordsView&) = delete;
  QZFloatCoordsView& operator=(const QZFloatCoordsView&) = delete;

  const float* Get() const noexcept { return xyz_; }

 private:
  const float* xyz_ = nullptr;
  std::vector<float> copy_;
};

class QZFloatCoordsEdit {
 public:
  explicit QZFloatCoordsEdit(QZConfBase& conf);
  QZFloatCoordsEdit(const QZFloatCoordsEdit&) = delete;
  QZFloatCoordsEdit& operator=(const QZFloatCoordsEdit&) = delete;
  ~QZFloatCoordsEdit();

  float* Get() noexcept { return xyz_; }

 private:
  float* xyz_ = nullptr;
  std::vector<float> copy_;
  QZConfBase* conf_ = nullptr;
};

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZConfBase, "class QZChem::QZConfBase");
