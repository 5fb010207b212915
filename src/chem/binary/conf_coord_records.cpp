/*
 * Writes and reads the Cartesian coordinate record of a multi-conformer molecule, one pair of
 * templates serving three precisions through the CartConf traits. The writer works out the payload
 * length first, then sends one block per conformer, straight from its buffer or from a converted
 * or repacked copy. The reader parses the short header before it deletes the old conformers, then
 * turns each block into a new one and picks the active conformer.
 */
#include "chem/binary/conf_coord_records.h"

#include <bit>
#include <cstring>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/binary/payload_stream.h"
#include "chem/model/atom.h"
#include "chem/model/conformer.h"
#include "platform/half_float.h"

namespace QZChem {

static_assert(std::endian::native == std::endian::little, "coordinates are written in the machine's order");

namespace {

// What tells the three Cartesian records apart.
template <QZCartConfKind Kind>
struct CartConf;

// Applies gets the molecule's precision and decides whether a record is written at all; Stored
// gets one conformer's storage code and decides whether its buffer can go out without conversion.
template <>
struct CartConf<QZCartConfKind::Float> {
  using Value = float;
  static constexpr std::uint8_t kOrder = QZBNativeByteOrderMarker();
  static bool Swapped(std::uint8_t order) { return QZBNeedsByteSwap(order); }
  static bool Applies(unsigned) { return true; }
  static bool Stored(unsigned storage) { return storage == 1; }
};

template <>
struct CartConf<QZCartConfKind::Double> {
  using Value = double;
  static constexpr std::uint8_t kOrder = QZBNativeByteOrderMarker();
  static bool Swapped(std::uint8_t order) { return QZBNeedsByteSwap(order); }
  static bool Applies(unsigned precision) { return precision == 2 || precision == 3; }
  // Long-double coordinates are held as doubles.
  static bool Stored(unsigned storage) { return storage == 2 || storage == 3; }
};

template <>
struct CartConf<QZCartConfKind::HalfFloat> {
  using Value = QZPlatform::QZHalfFloat;
  // kOrder and Swapped must come from the same pair of helpers: this record keeps a flag where the
  // other two keep a marker.
  static constexpr std::uint8_t kOrder = QZBNativeByteOrderFlag();
  static bool Swapped(std::uint8_t order) { return QZBNeedsByteSwapFlag(order); }
  static bool Applies(unsigned precision) { return precision == 4; }
  static bool Stored(unsigned storage) { return storage == 4; }
};

// The index written for the active conformer: its position, which the reader takes it
// for. That is its own index while the conformers are numbered in order; after OrderConfs
// (which keeps the indices) it is not.
std::uint32_t ActiveIndex(const QZMCMolBase& mol) {
  const QZConfBase* active = mol.GetActive();
  if (active == nullptr) return 0;
  std::uint32_t position = 0;
  std::unique_ptr<QZConfIter> it(mol.GetConfs());
  for (; it->IsValid() && it->Target() != active; it->Next()) ++position;
  // An active conformer the iterator does not meet counts as 0. With indices met in the order 2,
  // 0, 1 and index 0 active, the result is 1.
  return it->IsValid() ? position : 0;
}

}  // namespace

unsigned QZGetMCMolCoordPrecision(const QZMCMolBase& mol) {
  const QZConfBase* conf = mol.GetActive();
  if (conf == nullptr) {
    std::unique_ptr<QZConfIter> it(mol.GetConfs());
    if (!it->IsValid()) return 0;
    conf = it->Target();
  }
  const void* xyz = nullptr;
  return conf->GetCoordStorage(xyz);
}

const char* QZCartConfTag(QZCartConfKind kind) {
  switch (kind) {
    case QZCartConfKind::Float: return "QZMCMolCartConf";
    case QZCartConfKind::Double: return "QZMCMolCartConfDouble";
    case QZCartConfKind::HalfFloat: return "QZMCMolCartConfHalfFloat";
  }
  return "";
}

// True is also the answer when no record applies; false means that a write failed, possibly with
// part of the record already sent.
template <QZCartConfKind Kind>
bool QZMCMolCartConfWriteFxnT<Kind>::Write(QZPlatform::qzostream& out, const QZMCMolBase& mol,
                                           const QZBinaryIOHandler&) const {
  using Traits = CartConf<Kind>;
  using Value = typename Traits::Value;
  if (!Traits::Applies(QZGetMCMolCoordPrecision(mol))) return true;
  const std::uint32_t confs = mol.NumConfs();
  const std::uint32_t atoms = mol.NumAtoms();
  if (confs == 0 || atoms == 0) return true;

  std::vector<unsigned> indices;
  indices.reserve(atoms);
  {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid(); it->Next()) indices.push_back(it->Target()->GetIdx());
  }
  // Dense means that the atom met at step i has index i, without gaps, so a coordinate array can
  // be sent as it lies.
  bool dense = mol.GetMaxAtomIdx() == atoms;
  for (std::size_t i = 0; dense && i < indices.size(); ++i) dense = indices[i] == i;

  const std::uint32_t active = ActiveIndex(mol);
  // The length goes out before the data, so it must equal what the loop below sends. Two
  // conformers of 3 atoms in floats make 3 * 3 * 2 * 4 = 72 bytes, plus the order byte and two
  // length codes.
  const std::uint64_t length = QZBLengthCodeSize(confs) + QZBLengthCodeSize(active) + 1 +
                               std::uint64_t{3} * atoms * confs * sizeof(Value);
  const char* tag = QZCartConfTag(Kind);
  const std::uint8_t order = Traits::kOrder;
  if (!QZBWriteTag(out, tag) || !QZBWritePayloadLength(out, length, tag) || !QZBWriteDataLength(out, confs) ||
      !QZBWriteDataLength(out, active) || !QZBWriteBytes(out, &order, 1))
    return false;

  const std::size_t values = std::size_t{3} * mol.GetMaxAtomIdx();
  std::vector<Value> converted;
  std::vector<Value> picked;
  bool ok = true;
  std::unique_ptr<QZConfIter> it(mol.GetConfs());
  for (; ok && it->IsValid(); it->Next()) {
    const QZConfBase& conf = *it->Target();
    const void* stored = nullptr;
    const Value* xyz = nullptr;
    // The precision test above looked at one conformer only; others may be stored differently and
    // are converted here.
    if (Traits::Stored(conf.GetCoordStorage(stored))) {
      xyz = static_cast<const Value*>(stored);
    } else {
      converted.resize(values);
      conf.GetCoords(converted.data());
      xyz = converted.data();
    }
    // Atom indices 0, 2 and 3 pick values 0 to 2, 6 to 8 and 9 to 11, closing the gap at index 1.
    if (!dense) {
      picked.clear();
      for (const unsigned idx : indices) picked.insert(picked.end(), xyz + std::size_t{3} * idx, xyz + std::size_t{3} * idx + 3);
      xyz = picked.data();
    }
    ok = QZBWriteBytes(out, xyz, std::size_t{3} * atoms * sizeof(Value));
  }
  return ok;
}

template <QZCartConfKind Kind>
QZBReturn QZMCMolCartConfReadFxnT<Kind>::Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                                              const QZBinaryIOHandler& handler) const {
  using Traits = CartConf<Kind>;
  using Value = typename Traits::Value;
  if (mol.NumAtoms() == 0) return QZBNoParentClass;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    std::uint64_t count = 0;
    std::uint64_t active = 0;
    std::uint8_t order = 0;
    if (!p.ParseLength(count) || !p.ParseLength(active) || !p.TakeByte(order)) return QZBIncorrectSize;
    const bool swap = Traits::Swapped(order);

    // The guard comes after the header checks, so that a cut header costs no conformers, and
    // before the deletion, so that every later return passes through it.
    const QZBKeepOneConf keep(mol);
    mol.DeleteConfs();
    std::vector<Value> xyz(std::size_t{3} * mol.GetMaxAtomIdx());
    const std::size_t block = xyz.size() * sizeof(Value);
    std::uint64_t blocks = 0;
    QZBReturn result = QZBSuccess;
    while (p.Remaining() != 0) {
      ++blocks;
      // With 2 atoms in floats a block is 24 bytes: 60 remaining bytes give two conformers and a
      // third, cut block that is counted but not stored.
      if (p.Remaining() < block) {
        result = QZBIncorrectSize;
        break;
      }
      // A block starts wherever the length codes happen to end, so it is copied into an aligned
      // buffer before use as Value.
      std::memcpy(xyz.data(), p.Data(), block);
      p.Consume(block);
      if (swap) QZBSwapUnits(xyz.data(), block, sizeof(Value));
      if (QZConfBase* conf = mol.NewConf(xyz.data())) conf->SetDimension(3);
    }
    if (mol.NumConfs() == 0) return QZBIncorrectSize;  // the guard adds the empty conformer
    if (blocks != count) result = QZBIncorrectSize;
    // This runs after a bad count or a cut block too, so the conformers that were kept still get
    // an active one.
    if (QZConfBase* conf = QZBConfAt(mol, active < mol.NumConfs() ? active : 0)) mol.SetActive(conf);
    return result;
  });
}

// The member templates are defined in this source file, so other sources can link only to the
// kinds instantiated here.
template class QZMCMolCartConfReadFxnT<QZCartConfKind::Float>;
template class QZMCMolCartConfReadFxnT<QZCartConfKind::Double>;
template class QZMCMolCartConfReadFxnT<QZCartConfKind::HalfFloat>;
template class QZMCMolCartConfWriteFxnT<QZCartConfKind::Float>;
template class QZMCMolCartConfWriteFxnT<QZCartConfKind::Double>;
template class QZMCMolCartConfWriteFxnT<QZCartConfKind::HalfFloat>;

}  // namespace QZChem
