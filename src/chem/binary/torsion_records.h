#pragma once
// The torsion coordinate records of a multi-conformer molecule: each conformer told as a
// reference conformer index and one angle offset per rotor axis (rotor_offset.h), in
// three value precisions, plain or Huffman-coded (huffman.h).
//
//   "QZConfTorsion"                     float    marker 0x3F
//   "QZConfTorsionDouble"               double   marker 0x3F
//   "QZConfTorsionHalfFloat"            half     marker 0x01
//   "QZConfTorsionCompressed"           float symbols
//   "QZConfTorsionDoubleCompressed"     double symbols
//   "QZConfTorsionHalfFloatCompressed"  half symbols
//
// Plain payload: the marker, the conformer count N, per conformer (iteration order) its
// reference index (length code) and T little-endian offsets, then the active
// conformer's position when it is not 0. Compressed payload: N, the Huffman dictionary,
// per conformer the codes of its index (as a symbol) and of its T offsets, zero bits to
// the byte boundary, then the active position as above. T is not stored: the writer has
// it from the conformers' torsion data, the reader from the molecule's rotor axes, so
// the rotor tags and reference coordinates must be read first (they travel in the
// nested graph record).
//
// Readers replace the molecule's conformers (numbered from 0, dimension 3) and always
// leave one. The plain readers keep the torsion data on the conformers and the rotor
// data on the molecule; the Default twins strip all of it afterwards. Codes: 4 for a
// short payload, N = 0, unusable reference coordinates or rotor tags, decoded
// coordinates beyond the handler's maximum record size, or a plain payload that cannot
// hold N entries or holds more than them and one length code (nothing is replaced in
// the first cases); 7 for a reference conformer that does not exist; 8 for a symbol
// that cannot be decoded. Conformers read before a failure stay.
//
// Writers write one whole record or nothing: nothing when a conformer lacks torsion
// data, when the double kinds meet coordinates that are not double or long double and
// the half kinds coordinates that are not half floats, and, for the compressed kinds,
// for an unset index, an index above 2048, or a code that would not be strictly smaller
// than the plain symbols. They fail (false) for unusable reference coordinates or rotor
// tags, after "Corrupted QZConfTorsion data, number of torsions should be consistent",
// and (compressed kinds) "Corrupted QZConfTorsion data, number of torsions should be
// greater than zero".

#include <cstdint>
#include <memory>

#include "chem/binary/io_handler.h"
#include "chem/model/mc_mol.h"

namespace QZChem {

enum class QZTorsionKind {
  Float,
  Double,
  HalfFloat,
};

const char* QZTorsionTag(QZTorsionKind kind, bool compressed);

template <QZTorsionKind Kind, bool Compressed, bool KeepData>
class QZMCMolConfTorsionsReadFxnT final : public QZReadFxn<QZMCMolBase> {
 public:
  const char* GetTag() const override { return QZTorsionTag(Kind, Compressed); }
  std::unique_ptr<QZReadFxnBase> Clone() const override {
    return std::make_unique<QZMCMolConfTorsionsReadFxnT>(*this);
  }
  QZBReturn Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

template <QZTorsionKind Kind, bool Compressed>
class QZMCMolConfTorsionsWriteFxnT final : public QZWriteFxn<QZMCMolBase> {
 public:
  const char* GetTag() const override { return QZTorsionTag(Kind, Compressed); }
  std::unique_ptr<QZWriteFxnBase> Clone() const override {
    return std::make_unique<QZMCMolConfTorsionsWriteFxnT>(*this);
  }
  bool Write(QZPlatform::qzostream& out, const QZMCMolBase& mol, const QZBinaryIOHandler& handler) const override;
};

using QZMCMolConfTorsionsReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::Float, false, true>;
using QZMCMolConfTorsionsDefaultReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::Float, false, false>;
using QZMCMolConfTorsionsDoubleReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::Double, false, true>;
using QZMCMolConfTorsionsDoubleDefaultReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::Double, false, false>;
using QZMCMolConfTorsionsHalfFloatReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::HalfFloat, false, true>;
using QZMCMolConfTorsionsHalfFloatDefaultReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::HalfFloat, false, false>;
using QZMCMolConfTorsionsCompressedReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::Float, true, true>;
using QZMCMolConfTorsionsDefaultCompressedReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::Float, true, false>;
using QZMCMolConfTorsionsDoubleCompressedReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::Double, true, true>;
using QZMCMolConfTorsionsDoubleDefaultCompressedReadFxn =
    QZMCMolConfTorsionsReadFxnT<QZTorsionKind::Double, true, false>;
using QZMCMolConfTorsionsHalfFloatCompressedReadFxn = QZMCMolConfTorsionsReadFxnT<QZTorsionKind::HalfFloat, true, true>;
using QZMCMolConfTorsionsHalfFloatDefaultCompressedReadFxn =
    QZMCMolConfTorsionsReadFxnT<QZTorsionKind::HalfFloat, true, false>;

using QZMCMolConfTorsionsWriteFxn = QZMCMolConfTorsionsWriteFxnT<QZTorsionKind::Float, false>;
using QZMCMolConfTorsionsDoubleWriteFxn = QZMCMolConfTorsionsWriteFxnT<QZTorsionKind::Double, false>;
using QZMCMolConfTorsionsHalfFloatWriteFxn = QZMCMolConfTorsionsWriteFxnT<QZTorsionKind::HalfFloat, false>;
using QZMCMolConfTorsionsCompressedWriteFxn = QZMCMolConfTorsionsWriteFxnT<QZTorsionKind::Float, true>;
using QZMCMolConfTorsionsDoubleCompressedWriteFxn = QZMCMolConfTorsionsWriteFxnT<QZTorsionKind::Double, true>;
using QZMCMolConfTorsionsHalfFloatCompressedWriteFxn = QZMCMolConfTorsionsWriteFxnT<QZTorsionKind::HalfFloat, true>;

// Registers the six torsion readers (the plain ones when keepData is set, else their
// Default twins) in the order Compressed, HalfFloatCompressed, DoubleCompressed, plain,
// HalfFloat, Double.
void QZBAddTorsionReaders(QZBinaryIOHandler& handler, bool keepData);
// Adds the torsion writers to a write-one group, in the order DoubleCompressed, Double,
// HalfFloatCompressed, HalfFloat, Compressed (only with floatCompressed), plain.
template <class Group>
void QZBAddTorsionWriters(Group& group, bool floatCompressed) {
  group.Add(QZMCMolConfTorsionsDoubleCompressedWriteFxn());
  group.Add(QZMCMolConfTorsionsDoubleWriteFxn());
  group.Add(QZMCMolConfTorsionsHalfFloatCompressedWriteFxn());
  group.Add(QZMCMolConfTorsionsHalfFloatWriteFxn());
  if (floatCompressed) group.Add(QZMCMolConfTorsionsCompressedWriteFxn());
  group.Add(QZMCMolConfTorsionsWriteFxn());
}

}  // namespace QZChem
