#pragma once
// Rotor-offset compression: a multi-conformer molecule's conformers told as a stored
// reference conformation plus turns about its rotatable bonds. The molecule-level pieces:
//
//   reference coordinates  one array item under "QZMCMolRotorCart" on the molecule, of
//                          float, half float or double: reference conformer k is the
//                          3M values from 3Mk, value 3a + j coordinate j of atom index a
//                          (M = GetMaxAtomIdx)
//   rotor tags             a pair of unsigned atom indices under "__rotorTag__" on each
//                          rotatable bond: the first atom stays, the second atom's side
//                          turns
//   torsion data           a QZConfTorsion under "QZConfTorsion" on each conformer: its
//                          reference conformer and one angle offset per rotor axis
//
// The torsion records (torsion_records.h) rebuild conformers from these pieces.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "platform/half_float.h"
#include "system/base_data.h"
#include "system/type_id.h"

namespace QZChem {
struct QZConfTorsion;
}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZConfTorsion, "struct QZChem::QZConfTorsion");

namespace QZChem {

// The tag names and their ids, looked up once per process.
const char* QZGetMCMolRotorCartTag();
unsigned QZGetMCMolRotorCartTagId();
const char* QZGetRotorTagName();
unsigned QZGetRotorTagId();
unsigned QZGetConfTorsionTagId();

// A rotor tag: the fixed atom's index, then the turning atom's.
using QZRotorPair = std::pair<unsigned, unsigned>;

// ---------------------------------------------------------------- per-conformer data

// The torsion data of one conformer: one angle offset in radians per rotor axis, in axis
// order, and the index of the reference conformer they apply to (-1 when unset).
struct QZConfTorsion {
  std::vector<double> offsets;
  std::int32_t index = -1;

  QZConfTorsion() = default;
  // count values, each stored as a double (half floats through float).
  QZConfTorsion(std::int32_t idx, std::size_t count, const float* values);
  QZConfTorsion(std::int32_t idx, std::size_t count, const double* values);
  QZConfTorsion(std::int32_t idx, std::size_t count, const QZPlatform::QZHalfFloat* values);
};

// The conformer's first item under "QZConfTorsion"; a shared default (no offsets, index
// -1) when it has none or, after the type-mismatch warning, one of another type.
const QZConfTorsion& QZGetConfTorsion(const QZConfBase& conf);
// Replaces the conformer's torsion data or appends it; false, after the type-mismatch
// warning, when an item of another type holds the tag.
bool QZSetConfTorsion(QZConfBase& conf, const QZConfTorsion& torsion);
bool QZHasConfTorsion(const QZConfBase& conf);

// ---------------------------------------------------------------- rotor axes

struct QZRotorAxis {
  unsigned first = 0;
  unsigned second = 0;
  // The second atom, then every atom reached from it breadth-first without entering the
  // first atom, as indices in the order reached.
  std::vector<unsigned> moving;

  // Turns the moving atoms of xyz (one triple per atom index) by angle about the axis
  // directed from the first atom to the second, through the second, right-handed. An
  // angle of 0 or NaN, or coinciding axis atoms, change nothing.
  void ApplyOffset(double* xyz, double angle) const;
  // The same with std::cos(angle) and std::sin(angle) given, for angles that repeat.
  void ApplyOffset(double* xyz, double angle, double cosAngle, double sinAngle) const;
};

// One axis per bond that carries a rotor tag, in bond order. False, with no axes, after
// the warning "Corrupted rotor data" when a tag is not a pair of the indices of its own
// bond's atoms (a wrong axis would turn every later offset onto the wrong bond), or after
// "The rotor axes of a rotor offset compressed molecule move more than %llu atoms" when
// the axes would move more than maxMoving atoms in all.
bool QZGetRotorAxes(const QZMolBase& mol, std::vector<QZRotorAxis>& axes,
                    std::uint64_t maxMoving = UINT64_MAX);
// The same test of the tags alone.
bool QZCheckRotorTags(const QZMolBase& mol);

// ---------------------------------------------------------------- reference coordinates

// Hands out reference conformers in any precision. M is read from the molecule at each
// call; reference conformer k exists when all its 3M values lie in the array.
class QZBaseDataConvertorBase {
 public:
  virtual bool HasReferenceCoords() const = 0;
  // Reference conformer k as 3M values (out holds at least that many); false after the
  // warning "Attempting to read a reference conformer that doesn't exist".
  virtual bool GetReferenceConf(double* out, unsigned k) const = 0;
  virtual bool GetReferenceConf(float* out, unsigned k) const = 0;
  virtual bool GetReferenceConf(QZPlatform::QZHalfFloat* out, unsigned k) const = 0;
  // The listed atoms of every reference conformer: atom j of conformer r at
  // (r L + j) 3. False without values, or for an atom index at or above M.
  virtual bool GetReferenceAtomCoords(std::vector<double>& out, const std::vector<unsigned>& atoms) const = 0;
  virtual bool GetReferenceAtomCoords(std::vector<float>& out, const std::vector<unsigned>& atoms) const = 0;
  virtual bool GetReferenceAtomCoords(std::vector<QZPlatform::QZHalfFloat>& out,
                                      const std::vector<unsigned>& atoms) const = 0;
  // All values; false without any.
  virtual bool GetAllReferenceCoords(std::vector<double>& out) const = 0;
  virtual bool GetAllReferenceCoords(std::vector<float>& out) const = 0;
  virtual bool GetAllReferenceCoords(std::vector<QZPlatform::QZHalfFloat>& out) const = 0;
  // 1 float, 2 double, 4 half float: the precision code of the stored values.
  virtual int GetPrecision() const = 0;
  // C / 3M; 0 for a molecule without atoms.
  virtual unsigned NumReferenceConfs() const = 0;
  virtual ~QZBaseDataConvertorBase() = default;
};

// What QZCreateRotorOffsetConverter found: the converter (owned; none when the
// reference coordinates are unusable) and the item it reads (not owned).
class QZRotorOffsetConverterHandle {
 public:
  QZRotorOffsetConverterHandle() = default;
  QZRotorOffsetConverterHandle(std::unique_ptr<QZBaseDataConvertorBase> converter, const QZSystem::QZBaseData* item)
      : converter_(std::move(converter)), item_(item) {}

  const QZBaseDataConvertorBase* Get() const noexcept { return converter_.get(); }
  const QZBaseDataConvertorBase* operator->() const noexcept { return converter_.get(); }
  const QZSystem::QZBaseData* Item() const noexcept { return item_; }

 private:
  std::unique_ptr<QZBaseDataConvertorBase> converter_;
  const QZSystem::QZBaseData* item_ = nullptr;
};

// A converter over the molecule's one "QZMCMolRotorCart" item. Without a converter,
// after one of the warnings "No reference coordinates for rotor offset compression.",
// "Multiple sets of reference coordinates for rotor offset compression.", "Reference
// coordinates are the improper type for rotor offset compression.", "No atoms found for
// rotor offset compressed molecule, something is very broken." or "Incorrect number of
// reference coordinates (%i), a rotor offset compressed molecule was probably improperly
// altered.". The item must outlive the handle, unchanged.
QZRotorOffsetConverterHandle QZCreateRotorOffsetConverter(const QZMolBase& mol);
bool QZRotorOffsetConverterIsValid(const QZRotorOffsetConverterHandle& handle);
bool QZHasRotorCartData(const QZMolBase& mol);

// Stores the converter's reference coordinates again as the molecule's one
// "QZMCMolRotorCart" item, in a precision code's type: 2 and 3 as double, 4 as half
// float, anything else as float. False, the molecule unchanged, when the converter has
// no coordinates to give.
bool QZReplaceRotorCartData(QZMolBase& mol, const QZBaseDataConvertorBase& converter, unsigned precision);

// Keeps a copy of a molecule's "QZMCMolRotorCart" item (or of its absence) and puts it
// back, in place of whatever the molecule holds then, when the scope ends.
class QZRotorCartRestoreGuard {
 public:
  explicit QZRotorCartRestoreGuard(QZMolBase& mol);
  QZRotorCartRestoreGuard(const QZRotorCartRestoreGuard&) = delete;
  QZRotorCartRestoreGuard& operator=(const QZRotorCartRestoreGuard&) = delete;
  ~QZRotorCartRestoreGuard();

 private:
  QZMolBase& mol_;
  std::unique_ptr<QZSystem::QZBaseData> saved_;
};

// Removes every "QZConfTorsion" item of the conformers, the "QZMCMolRotorCart" items of
// the molecule and the "__rotorTag__" items of its bonds. True.
bool QZStripRotorOffsetData(QZMCMolBase& mol);

}  // namespace QZChem
