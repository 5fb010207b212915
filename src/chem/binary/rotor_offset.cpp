/*
 * Reads, applies, rewrites and removes the data that describes conformers as reference coordinates
 * plus turns about tagged bonds. Rotor tags on bonds become axes, each with the list of atoms it
 * turns, and an axis then rotates those atoms in a plain coordinate array. Reference coordinates
 * are reached through a converter that picks its element type from the stored item's type id and
 * reads the item's array in place, so the item has to stay put while the converter is in use. Tag
 * ids are looked up once and shared, and the axis search reuses buffers kept per thread.
 */
#include "chem/binary/rotor_offset.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/coord_convert.h"
#include "chem/model/geometry3d.h"
#include "platform/thread_local.h"
#include "system/base.h"
#include "system/error_handler.h"
#include "system/iterator.h"
#include "system/tags.h"

namespace QZChem {

using QZPlatform::QZHalfFloat;
using QZSystem::QZGlobalErrorHandler;

const char* QZGetMCMolRotorCartTag() { return "QZMCMolRotorCart"; }

// The function-local static is set on the first call, and C++ makes that initialisation
// thread-safe, so the lookup by name runs once.
unsigned QZGetMCMolRotorCartTagId() {
  static const unsigned id = QZSystem::QZGetTagId(QZGetMCMolRotorCartTag());
  return id;
}

const char* QZGetRotorTagName() { return "__rotorTag__"; }

unsigned QZGetRotorTagId() {
  static const unsigned id = QZSystem::QZGetTagId(QZGetRotorTagName());
  return id;
}

unsigned QZGetConfTorsionTagId() {
  static const unsigned id = QZSystem::QZGetTagId("QZConfTorsion");
  return id;
}

// ---------------------------------------------------------------- per-conformer data

namespace {

// A null pointer gives an empty vector whatever count says, so the loop runs over out.size() and
// not over count.
template <class T>
std::vector<double> AsDoubles(std::size_t count, const T* values) {
  std::vector<double> out(values != nullptr ? count : 0);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = QZCoordCast<double>(values[i]);
  return out;
}

// The callback gets a conformer it may change even though the molecule is const;
// QZStripRotorOffsetData uses this to delete conformer data.
template <class F>
void ForEachConf(const QZMCMolBase& mol, F&& f) {
  std::unique_ptr<QZConfIter> it(mol.GetConfs());
  for (; it->IsValid(); it->Next()) f(*it->Target());
}

}  // namespace

QZConfTorsion::QZConfTorsion(std::int32_t idx, std::size_t count, const float* values)
    : offsets(AsDoubles(count, values)), index(idx) {}
QZConfTorsion::QZConfTorsion(std::int32_t idx, std::size_t count, const double* values)
    : offsets(AsDoubles(count, values)), index(idx) {}
QZConfTorsion::QZConfTorsion(std::int32_t idx, std::size_t count, const QZHalfFloat* values)
    : offsets(AsDoubles(count, values)), index(idx) {}

const QZConfTorsion& QZGetConfTorsion(const QZConfBase& conf) {
  return conf.GetData<QZConfTorsion>(QZGetConfTorsionTagId());
}

bool QZSetConfTorsion(QZConfBase& conf, const QZConfTorsion& torsion) {
  return conf.SetData(QZGetConfTorsionTagId(), torsion);
}

bool QZHasConfTorsion(const QZConfBase& conf) { return conf.HasData(QZGetConfTorsionTagId()); }

// ---------------------------------------------------------------- rotor axes

void QZRotorAxis::ApplyOffset(double* xyz, double angle) const {
  // Tested here as well as in the overload below, so that an angle that changes nothing costs no
  // cosine or sine.
  if (angle == 0 || std::isnan(angle)) return;
  ApplyOffset(xyz, angle, std::cos(angle), std::sin(angle));
}

// The axis is taken from the coordinates as they stand at the call, so a turn made earlier about
// another axis shifts this one, and the order of calls matters. The angle itself is only tested
// for 0 and NaN; the rotation comes from cosAngle and sinAngle, which must belong to it.
void QZRotorAxis::ApplyOffset(double* xyz, double angle, double cosAngle, double sinAngle) const {
  if (angle == 0 || std::isnan(angle)) return;
  double p[3];
  double q[3];
  std::memcpy(p, xyz + 3 * std::size_t{first}, sizeof p);
  std::memcpy(q, xyz + 3 * std::size_t{second}, sizeof q);
  double matrix[9];
  double translation[3];
  // The routine turns right-handed about the direction from its second point to its
  // first: from q towards p reversed, that is about first -> second.
  if (!QZAxisRotation(matrix, translation, q, p, cosAngle, sinAngle)) return;
  for (unsigned atom : moving) {
    double* v = xyz + 3 * std::size_t{atom};
    // The old triple is copied out because v is overwritten in place. For a quarter turn about z
    // through the origin the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1), and (1, 0, 0) becomes (0,
    // 1, 0); reading v[0] after its update would give (0, 0, 0).
    const double x = v[0], y = v[1], z = v[2];
    v[0] = matrix[0] * x + matrix[1] * y + matrix[2] * z + translation[0];
    v[1] = matrix[3] * x + matrix[4] * y + matrix[5] * z + translation[1];
    v[2] = matrix[6] * x + matrix[7] * y + matrix[8] * z + translation[2];
  }
}

namespace {

// Calls f(first, second) with the fixed and the turning atom of a bond that carries a
// rotor tag and answers what f answers. False, after the warning "Corrupted rotor
// data", for a tag that is not a pair of the bond's atom indices.
template <class F>
bool VisitRotor(const QZBondBase& bond, unsigned tag, F&& f) {
  const QZRotorPair& pair = bond.GetData<QZRotorPair>(tag);
  QZAtomBase* begin = bond.GetBeginAtom();
  QZAtomBase* end = bond.GetEndAtom();
  // The pair's order carries the direction, so both orders are tried against the bond's own. On a
  // bond from atom 2 to atom 5, the tag (5, 2) matches backward: f gets atom 5 as the fixed one
  // and atom 2 as the turning one.
  const bool forward = begin != nullptr && end != nullptr && pair == QZRotorPair(begin->GetIdx(), end->GetIdx());
  const bool backward = begin != nullptr && end != nullptr && pair == QZRotorPair(end->GetIdx(), begin->GetIdx());
  if (!forward && !backward) {
    QZGlobalErrorHandler.Warning("Corrupted rotor data");
    return false;
  }
  return forward ? f(begin, end) : f(end, begin);
}

// What finding the rotor axes needs besides the axes, kept by each thread from molecule
// to molecule.
struct AxisScratch {
  std::vector<const QZBondBase*> rotors;  // the bonds with rotor tags, in bond order
  // Begin and end index of each bond whose two ends are both in range, kept so that the neighbour
  // lists can be filled without a second pass over the bonds.
  std::vector<std::pair<unsigned, unsigned>> ends;
  std::vector<unsigned> first;  // neighbours of atom a: nbrs[first[a]] to nbrs[first[a + 1]]
  // The next free slot in nbrs for each atom while the lists are being filled.
  std::vector<unsigned> fill;
  std::vector<unsigned> nbrs;
  // One byte per atom index, all zero between walks.
  std::vector<std::uint8_t> visited;
  std::vector<unsigned> queue;
};

}  // namespace

// The callback accepts every pair, so VisitRotor's answer depends on the tag alone. The loop ends
// at the first bad tag, which gives one warning at most.
bool QZCheckRotorTags(const QZMolBase& mol) {
  const unsigned tag = QZGetRotorTagId();
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next())
    if (it->Target()->HasData(tag) && !VisitRotor(*it->Target(), tag, [](QZAtomBase*, QZAtomBase*) { return true; }))
      return false;
  return true;
}

// Works in three steps: one pass over the bonds, neighbour lists packed into a single array, then
// one walk per tagged bond. The buffers belong to the thread and keep their capacity between
// calls, so each is resized or cleared here before use.
bool QZGetRotorAxes(const QZMolBase& mol, std::vector<QZRotorAxis>& axes, std::uint64_t maxMoving) {
  axes.clear();
  AxisScratch& scratch = QZPlatform::QZThreadValue<AxisScratch>::Get();
  // Neighbours by atom index and the tagged bonds, gathered in one pass over the bonds:
  // the walks below then touch no iterator.
  const unsigned tag = QZGetRotorTagId();
  const unsigned atoms = mol.GetMaxAtomIdx();
  std::vector<unsigned>& first = scratch.first;
  std::vector<std::pair<unsigned, unsigned>>& ends = scratch.ends;
  // One entry more than there are atoms, so that first[a + 1] closes the range of the last atom
  // too.
  first.assign(atoms + 1, 0);
  ends.clear();
  scratch.rotors.clear();
  {
    std::unique_ptr<QZBondIter> it(mol.GetBonds());
    for (; it->IsValid(); it->Next()) {
      const QZBondBase* bond = it->Target();
      if (bond->HasData(tag)) scratch.rotors.push_back(bond);
      const unsigned b = bond->GetBeginIdx();
      const unsigned e = bond->GetEndIdx();
      // An index at or above atoms would write past the end of first, so such a bond adds no
      // neighbours.
      if (b >= atoms || e >= atoms) continue;
      ends.emplace_back(b, e);
      // Counts go one place to the right, so that the running sum below turns them into start
      // positions.
      ++first[b + 1];
      ++first[e + 1];
    }
  }
  // For the chain 0-1-2-3 the counts 0, 1, 2, 2, 1 become 0, 1, 3, 5, 6: atom 1 owns slots 1 and
  // 2, and nbrs ends up as 1, 0, 2, 1, 3, 2.
  for (unsigned a = 0; a < atoms; ++a) first[a + 1] += first[a];
  std::vector<unsigned>& nbrs = scratch.nbrs;
  nbrs.resize(first[atoms]);
  {
    std::vector<unsigned>& fill = scratch.fill;
    // Filling moves a cursor along each atom's range. It works on a copy because first must still
    // hold the range starts for the walks.
    fill.assign(first.begin(), first.end() - 1);
    for (const auto& [b, e] : ends) {
      nbrs[fill[b]++] = e;
      nbrs[fill[e]++] = b;
    }
  }
  // One visited array for every walk, cleared behind each.
  std::vector<std::uint8_t>& visited = scratch.visited;
  visited.assign(atoms, 0);
  std::uint64_t moving = 0;
  // The walk's queue, shared by every axis; each axis then takes an exact copy.
  std::vector<unsigned>& queue = scratch.queue;
  queue.resize(atoms);
  axes.reserve(scratch.rotors.size());
  bool read = true;
  for (const QZBondBase* bond : scratch.rotors) {
    read = VisitRotor(*bond, tag, [&](QZAtomBase* fixed, QZAtomBase* turning) {
      QZRotorAxis axis;
      axis.first = fixed->GetIdx();
      axis.second = turning->GetIdx();
      // Breadth first from the second atom, never entering the first.
      visited[axis.first] = 1;
      visited[axis.second] = 1;
      // The queue holds each atom at most once: atoms entries are room enough.
      queue[0] = axis.second;
      std::size_t size = 1;
      // The limit covers all axes together, so the walk stops as soon as the earlier total plus
      // this axis exceeds it. With maxMoving 5 and 4 atoms already counted, a second atom here
      // makes 6 and ends the search.
      for (std::size_t head = 0; head < size && moving + size <= maxMoving; ++head)
        for (unsigned k = first[queue[head]]; k < first[queue[head] + 1]; ++k)
          if (const unsigned next = nbrs[k]; visited[next] == 0) {
            visited[next] = 1;
            queue[size++] = next;
          }
      // Exactly the marked atoms are cleared, before the limit is tested, so the array is zero
      // again on both ways out. The cost follows the size of the walk and not of the molecule.
      visited[axis.first] = 0;
      for (std::size_t i = 0; i < size; ++i) visited[queue[i]] = 0;
      moving += size;
      if (moving > maxMoving) {
        QZGlobalErrorHandler.Warning("The rotor axes of a rotor offset compressed molecule move more than %llu atoms",
                                     static_cast<unsigned long long>(maxMoving));
        return false;
      }
      axis.moving.assign(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(size));
      axes.push_back(std::move(axis));
      return true;
    });
    if (!read) break;
  }
  // Axes built before the failure are dropped, since offsets are matched to axes by position and a
  // partial list would be misleading.
  if (!read) axes.clear();
  return read;
}

// ---------------------------------------------------------------- reference coordinates

namespace {

// These codes agree with the switch in QZReplaceRotorCartData, so passing a converter's
// GetPrecision() there keeps the stored type.
template <class T>
constexpr int kPrecision = 1;
template <>
constexpr int kPrecision<double> = 2;
template <>
constexpr int kPrecision<QZHalfFloat> = 4;

// Holds a typed pointer into the item's array and a reference to the molecule, and owns neither.
// Until SetValues is called values_ is null and the object reports no reference coordinates.
template <class T>
class QZBaseDataConverter final : public QZBaseDataConvertorBase {
 public:
  explicit QZBaseDataConverter(const QZMolBase& mol) : mol_(mol) {}

  void SetValues(const T* values, std::uint32_t count) {
    values_ = values;
    count_ = count;
  }

  bool HasReferenceCoords() const override { return values_ != nullptr; }
  bool GetReferenceConf(double* out, unsigned k) const override { return Conf(out, k); }
  bool GetReferenceConf(float* out, unsigned k) const override { return Conf(out, k); }
  bool GetReferenceConf(QZHalfFloat* out, unsigned k) const override { return Conf(out, k); }
  bool GetReferenceAtomCoords(std::vector<double>& out, const std::vector<unsigned>& atoms) const override {
    return AtomCoords(out, atoms);
  }
  bool GetReferenceAtomCoords(std::vector<float>& out, const std::vector<unsigned>& atoms) const override {
    return AtomCoords(out, atoms);
  }
  bool GetReferenceAtomCoords(std::vector<QZHalfFloat>& out, const std::vector<unsigned>& atoms) const override {
    return AtomCoords(out, atoms);
  }
  bool GetAllReferenceCoords(std::vector<double>& out) const override { return All(out); }
  bool GetAllReferenceCoords(std::vector<float>& out) const override { return All(out); }
  bool GetAllReferenceCoords(std::vector<QZHalfFloat>& out) const override { return All(out); }
  int GetPrecision() const override { return kPrecision<T>; }
  unsigned NumReferenceConfs() const override {
    const std::uint64_t perConf = 3 * std::uint64_t{mol_.GetMaxAtomIdx()};
    // The division drops an incomplete last conformer: 60 values are 2 conformers for 10 atoms,
    // but 1 if the molecule's index range has since grown to 15.
    return perConf == 0 ? 0 : static_cast<unsigned>(count_ / perConf);
  }

 private:
  template <class Out>
  bool Conf(Out* out, unsigned k) const {
    if (values_ == nullptr || k >= NumReferenceConfs()) {
      QZGlobalErrorHandler.Warning("Attempting to read a reference conformer that doesn't exist");
      return false;
    }
    const std::size_t perConf = 3 * std::size_t{mol_.GetMaxAtomIdx()};
    QZConvertCoords(out, values_ + perConf * k, perConf);
    return true;
  }

  template <class Out>
  bool AtomCoords(std::vector<Out>& out, const std::vector<unsigned>& atoms) const {
    const unsigned m = mol_.GetMaxAtomIdx();
    if (values_ == nullptr || count_ == 0) return false;
    // Every index is checked before out is resized, so a bad index leaves out as it was.
    for (unsigned atom : atoms)
      if (atom >= m) return false;
    const std::size_t confs = NumReferenceConfs();
    const std::size_t perConf = 3 * std::size_t{m};
    // Sized for the listed atoms only. With 2 listed atoms and M = 10, entry j = 1 of conformer r
    // = 1 goes to position (1 * 2 + 1) * 3 = 9, and if that atom is 7 it is read from 30 + 21 =
    // 51.
    out.resize(3 * atoms.size() * confs);
    for (std::size_t r = 0; r < confs; ++r)
      for (std::size_t j = 0; j < atoms.size(); ++j)
        QZConvertCoords(out.data() + (r * atoms.size() + j) * 3, values_ + r * perConf + 3 * std::size_t{atoms[j]}, 3);
    return true;
  }

  template <class Out>
  bool All(std::vector<Out>& out) const {
    if (values_ == nullptr || count_ == 0) return false;
    out.resize(count_);
    QZConvertCoords(out.data(), values_, count_);
    return true;
  }

  const QZMolBase& mol_;
  const T* values_ = nullptr;
  std::uint32_t count_ = 0;
};

// Never returns null: on failure the converter merely has no values, which the caller must test. T
// has to match the item's type id, because the downcast to the typed item is unchecked.
template <class T>
std::unique_ptr<QZBaseDataConvertorBase> MakeConverter(const QZMolBase& mol, const QZSystem::QZBaseData& item) {
  auto converter = std::make_unique<QZBaseDataConverter<T>>(mol);
  const std::uint64_t perConf = 3 * std::uint64_t{mol.GetMaxAtomIdx()};
  const std::uint32_t count = item.GetSize();
  // Tested first because perConf is the divisor in the next test. For 10 atoms, 60 values pass,
  // while 50 leave a remainder of 20 and are refused.
  if (perConf == 0) {
    QZGlobalErrorHandler.Warning("No atoms found for rotor offset compressed molecule, something is very broken.");
  } else if (count == 0 || count % perConf != 0) {
    QZGlobalErrorHandler.Warning(
        "Incorrect number of reference coordinates (%i), a rotor offset compressed molecule was probably improperly "
        "altered.",
        static_cast<int>(count));
  } else if (const T* values = static_cast<const QZSystem::QZBaseDataTPtr<T*>&>(item).GetArray()) {
    converter->SetValues(values, count);
  } else {
    QZGlobalErrorHandler.Warning("NULL pointer encountered for reference coordinates while");
  }
  return converter;
}

}  // namespace

QZRotorOffsetConverterHandle QZCreateRotorOffsetConverter(const QZMolBase& mol) {
  const unsigned tag = QZGetMCMolRotorCartTagId();
  const QZSystem::QZBaseData* found = nullptr;
  unsigned items = 0;
  {
    std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> it(mol.GetDataIterByTag(tag));
    for (; it->IsValid(); it->Next()) {
      // Keeps the first item but goes on counting, so that a duplicate is told apart from a single
      // item.
      if (items++ == 0) found = it->Target();
    }
  }
  if (items == 0) {
    QZGlobalErrorHandler.Warning("No reference coordinates for rotor offset compression.");
    return {};
  }
  if (items > 1) {
    QZGlobalErrorHandler.Warning("Multiple sets of reference coordinates for rotor offset compression.");
    return {};
  }
  std::unique_ptr<QZBaseDataConvertorBase> converter;
  // The exact type id selects T, which is what makes the downcast in MakeConverter valid.
  const std::uint64_t type = found->GetTypeId();
  if (type == QZSystem::QZTypeId<float*>) {
    converter = MakeConverter<float>(mol, *found);
  } else if (type == QZSystem::QZTypeId<QZHalfFloat*>) {
    converter = MakeConverter<QZHalfFloat>(mol, *found);
  } else if (type == QZSystem::QZTypeId<double*>) {
    converter = MakeConverter<double>(mol, *found);
  } else {
    QZGlobalErrorHandler.Warning("Reference coordinates are the improper type for rotor offset compression.");
    return {};
  }
  // An unusable converter becomes null, so callers can test Get() alone. The item is still handed
  // out in that case, whereas the early returns above leave Item() null as well.
  if (!converter->HasReferenceCoords()) converter.reset();
  return QZRotorOffsetConverterHandle(std::move(converter), found);
}

bool QZRotorOffsetConverterIsValid(const QZRotorOffsetConverterHandle& handle) {
  return handle.Get() != nullptr && handle->HasReferenceCoords();
}

// Only tells that data is present under the tag; whether it is usable shows when a converter is
// created.
bool QZHasRotorCartData(const QZMolBase& mol) { return mol.HasData(QZGetMCMolRotorCartTagId()); }

namespace {

template <class T>
bool ReplaceRotorCart(QZMolBase& mol, const QZBaseDataConvertorBase& converter) {
  std::vector<T> values;
  // The values are copied out before the delete because the converter may be reading the very item
  // that is removed next. Failing here, before any change, leaves the molecule as it was.
  if (!converter.GetAllReferenceCoords(values)) return false;
  const unsigned tag = QZGetMCMolRotorCartTagId();
  mol.DeleteData(tag);
  return mol.SetData<T>(tag, values.data(), static_cast<std::uint32_t>(values.size()));
}

}  // namespace

bool QZReplaceRotorCartData(QZMolBase& mol, const QZBaseDataConvertorBase& converter, unsigned precision) {
  switch (precision) {
    case 2:
    case 3:
      return ReplaceRotorCart<double>(mol, converter);
    case 4:
      return ReplaceRotorCart<QZHalfFloat>(mol, converter);
    default:
      return ReplaceRotorCart<float>(mol, converter);
  }
}

// Takes a deep copy through CreateCopy, owned by the guard. The molecule is held by reference and
// must outlive the guard.
QZRotorCartRestoreGuard::QZRotorCartRestoreGuard(QZMolBase& mol) : mol_(mol) {
  if (const QZSystem::QZBaseData* item = mol.FindData(QZGetMCMolRotorCartTagId())) saved_.reset(item->CreateCopy());
}

QZRotorCartRestoreGuard::~QZRotorCartRestoreGuard() {
  // Deleting first keeps the restored item from standing beside one stored in the meantime. If
  // there was no item at the start, saved_ is null and the molecule ends without one. Converters
  // made over the deleted item must not be used after this.
  mol_.DeleteData(QZGetMCMolRotorCartTagId());
  if (saved_) mol_.AddBaseData(*saved_);
}

// The three kinds of data go together because they depend on each other: offsets are listed per
// axis, axes come from the bond tags, and each conformer's index points into the reference
// coordinates.
bool QZStripRotorOffsetData(QZMCMolBase& mol) {
  const unsigned torsionTag = QZGetConfTorsionTagId();
  ForEachConf(mol, [&](QZConfBase& conf) { conf.DeleteData(torsionTag); });
  mol.DeleteData(QZGetMCMolRotorCartTagId());
  const unsigned rotorTag = QZGetRotorTagId();
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next()) it->Target()->DeleteData(rotorTag);
  return true;
}

}  // namespace QZChem
