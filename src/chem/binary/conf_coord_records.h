#pragma once
// The coordinate record of a multi-conformer molecule: exactly one per molecule, from the
// first writer of the molecule chain's write-one group that writes anything. Here the
// Cartesian records, in three precisions:
//
//   "QZMCMolCartConf"           32-bit floats   order marker 0x3F   any molecule
//   "QZMCMolCartConfDouble"     64-bit doubles  order marker 0x3F   double or long double
//   "QZMCMolCartConfHalfFloat"  16-bit halves   order flag 1        half float
//
// Payload: the conformer count N and the active conformer's index (length codes), the
// order byte, then per conformer (iteration order) per atom (iteration order) x, y, z.
// The active index is the conformer's own index when the conformers are numbered without
// gaps, else its position. A reader replaces the molecule's conformers with the stored
// ones, numbered from 0, dimension 3, and always leaves at least one conformer.

#include <cstdint>
#include <memory>

#include "chem/binary/io_handler.h"
#include "chem/model/mc_mol.h"

namespace QZChem {

// The precision of the stored coordinates of the active conformer (else the first):
// 1 float, 2 double, 3 long double, 4 half float; 0 without conformers.
unsigned QZGetMCMolCoordPrecision(const QZMCMolBase& mol);

enum class QZCartConfKind {
  Float,
  Double,
  HalfFloat,
};

const char* QZCartConfTag(QZCartConfKind kind);

// 1 for a molecule without atoms, before anything is read; 4 for a cut payload (the
// conformers untouched), for a last block cut short, for a block count other than N and
// for no block at all (one empty conformer then). An active index past the conformers
// makes conformer 0 active.
template <QZCartConfKind Kind>
class QZMCMolCartConfReadFxnT final : public QZReadFxn<QZMCMolBase> {
 public:
  const char* GetTag() const override { return QZCartConfTag(Kind); }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZMCMolCartConfReadFxnT>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// Nothing for a molecule without atoms or conformers; the double writer writes only
// double and long double coordinates, the half-float writer only half floats, the
// float writer any.
template <QZCartConfKind Kind>
class QZMCMolCartConfWriteFxnT final : public QZWriteFxn<QZMCMolBase> {
 public:
  const char* GetTag() const override { return QZCartConfTag(Kind); }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZMCMolCartConfWriteFxnT>(*this); }
  bool Write(QZPlatform::qzostream& out, const QZMCMolBase& mol, const QZBinaryIOHandler& handler) const override;
};

using QZMCMolCartConfReadFxn = QZMCMolCartConfReadFxnT<QZCartConfKind::Float>;
using QZMCMolCartConfWriteFxn = QZMCMolCartConfWriteFxnT<QZCartConfKind::Float>;
using QZMCMolCartConfDoubleReadFxn = QZMCMolCartConfReadFxnT<QZCartConfKind::Double>;
using QZMCMolCartConfDoubleWriteFxn = QZMCMolCartConfWriteFxnT<QZCartConfKind::Double>;
using QZMCMolCartConfHalfFloatReadFxn = QZMCMolCartConfReadFxnT<QZCartConfKind::HalfFloat>;
using QZMCMolCartConfHalfFloatWriteFxn = QZMCMolCartConfWriteFxnT<QZCartConfKind::HalfFloat>;

}  // namespace QZChem
