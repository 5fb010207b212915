#pragma once
// Bit vectors and substructure screens in records:
//
//   "QZBitVector"               the bit count n (4 bytes, big-endian), then the storage:
//                               ceil(n / 32) words as bytes, bit i in bit i % 8 of byte
//                               i / 8; nothing more for n = 0
//   "QZSubSearchScreen"         the screen type id (4 bytes, big-endian), its packed
//   "QZPrimarySubSearchScreen"  version (2 bytes, big-endian), then a bit vector's payload
//
// The primary screen is a child record of a graph molecule; the other two also carry
// the generic-data items that hold a bit vector or a screen ("QZBaseQZBitVector",
// "QZBaseQZSubSearchScreen").
//
// Counts come from files: a count above 2147483647 is refused with the warning "Max size
// for an QZBitVector is INT_MAX", and a payload too short for its count is refused,
// both with 4 before anything is allocated.

#include <cstdint>
#include <memory>

#include "chem/binary/io_handler.h"
#include "chem/model/mol.h"
#include "chem/search/sub_search_screen.h"
#include "system/bit_vector.h"

namespace QZChem {

// A record nobody reads is consumed and dropped: neither kind carries generic data.
template <>
struct QZBKeepsUnknownRecords<QZSystem::QZBitVector> : std::false_type {};
template <>
struct QZBKeepsUnknownRecords<QZSubSearchScreen> : std::false_type {};

class QZBitVectorReadFxn final : public QZReadFxn<QZSystem::QZBitVector> {
 public:
  const char* GetTag() const override { return "QZBitVector"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZBitVectorReadFxn>(*this); }
  // 0 (an empty payload reads nothing), or 4.
  QZBReturn Read(QZPlatform::qzistream& in, QZSystem::QZBitVector& bits, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

class QZBitVectorWriteFxn final : public QZWriteFxn<QZSystem::QZBitVector> {
 public:
  const char* GetTag() const override { return "QZBitVector"; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZBitVectorWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const QZSystem::QZBitVector& bits,
             const QZBinaryIOHandler& handler) const override;
};

// Reads a screen payload of length bytes: 0 (also for an empty payload); 2 for a type
// that is not known at that version, or a bit count other than the type's (the screen
// is then typed and clear); 4 for a payload cut short or a count above INT_MAX.
QZBReturn QZBReadScreenPayload(QZPlatform::qzistream& in, QZSubSearchScreen& screen, std::uint64_t length,
                               std::uint64_t maxSize);
// Writes the screen as a record with the tag. A screen without a type has nothing to
// write: nothing, and true. False when the stream took fewer bytes.
bool QZBWriteScreenRecord(QZPlatform::qzostream& out, const QZSubSearchScreen& screen, const char* tag);

class QZSubSearchScreenReadFxn final : public QZReadFxn<QZSubSearchScreen> {
 public:
  const char* GetTag() const override { return "QZSubSearchScreen"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZSubSearchScreenReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZSubSearchScreen& screen, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override {
    return QZBReadScreenPayload(in, screen, length, handler.GetMaxRecordSize());
  }
};

class QZSubSearchScreenWriteFxn final : public QZWriteFxn<QZSubSearchScreen> {
 public:
  const char* GetTag() const override { return "QZSubSearchScreen"; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZSubSearchScreenWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const QZSubSearchScreen& screen, const QZBinaryIOHandler&) const override {
    return QZBWriteScreenRecord(out, screen, GetTag());
  }
};

// A molecule's primary screen. The reader refuses a second one with 2 and otherwise
// keeps what it read under "QZPrimarySubSearchScreen" when the read gives 0; a screen
// the payload reader refuses with 2 is dropped and the read answers 0, so that the
// molecule reads on without a screen (which no search takes for an empty one). The writer
// writes nothing for a molecule without atoms, for a multi-conformer molecule and for
// one without a primary screen; an item of another type under the tag gets the
// data-type-mismatch warning, and a screen without a type is not written.
class QZPrimarySubSearchScreenReadFxn final : public QZReadFxn<QZMolBase> {
 public:
  const char* GetTag() const override { return QZPrimaryScreenTagName; }
  std::unique_ptr<QZReadFxnBase> Clone() const override {
    return std::make_unique<QZPrimarySubSearchScreenReadFxn>(*this);
  }
  QZBReturn Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

class QZPrimarySubSearchScreenWriteFxn final : public QZWriteFxn<QZMolBase> {
 public:
  const char* GetTag() const override { return QZPrimaryScreenTagName; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override {
    return std::make_unique<QZPrimarySubSearchScreenWriteFxn>(*this);
  }
  bool Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler& handler) const override;
};

// Registers the bit-vector reader and writer with the pair "QZBaseQZBitVector", then the
// screen reader and writer with the pair "QZBaseQZSubSearchScreen". That pair's reader
// drops a screen the payload reader refuses with 2 (no item, and 0), as the primary
// screen's reader does.
void QZBAddScreenFunctions(QZBinaryIOHandler& handler);

}  // namespace QZChem
