#pragma once
// What a molecule file format is to the streams: one descriptor per format code, filled
// and registered by the format's own file when the library loads.
//
//   namespace {
//   constexpr QZFormatDescriptor kXYZ{ .code = QZFormat::XYZ, .record = {...}, ... };
//   [[maybe_unused]] const bool kRegistered = QZRegisterFormat(kXYZ);
//   }
//
// The streams, the reading and writing dispatch and the tokenizer factory look a code up
// here and do what its descriptor says; they know no format by its code. A descriptor
// must outlive the library's use (a namespace-scope constant does). A hook left null
// means the plain behaviour written beside it.

#include <cstdint>
#include <memory>
#include <optional>

#include "chem/io/format_handlers.h"

namespace QZPlatform {
class qzostream;
}

namespace QZChem {

class QZMCMolBase;
class QZTokenizerBase;

// Which format-specific flavor bits (QZGenericFlavor::FormatMask) a format accepts.
struct QZFormatBitsRule {
  enum Kind : std::uint8_t {
    None,         // no flavor at all
    Any,          // every value
    SubsetOf,     // any combination of the bits of mask
    Exactly,      // only the value mask
    AnyWithOneOf  // any value with at least one bit of mask set
  };
  Kind kind;
  std::uint32_t mask;

  constexpr bool Accepts(std::uint32_t bits) const {
    switch (kind) {
      case Any:
        return true;
      case SubsetOf:
        return (bits & ~mask) == 0;
      case Exactly:
        return bits == mask;
      case AnyWithOneOf:
        return (bits & mask) != 0;
      case None:
        break;
    }
    return false;
  }

  static constexpr QZFormatBitsRule Never() { return {None, 0}; }
  static constexpr QZFormatBitsRule AnyBits() { return {Any, 0}; }
  static constexpr QZFormatBitsRule Subset(std::uint32_t mask) { return {SubsetOf, mask}; }
  static constexpr QZFormatBitsRule Only(std::uint32_t value) { return {Exactly, value}; }
  static constexpr QZFormatBitsRule OneOf(std::uint32_t mask) { return {AnyWithOneOf, mask}; }
};

// The format's line of the format table: what QZGetFormatString, QZGetFileFormat,
// QZIsReadableFormat, QZIsWritableFormat and the flavor functions answer. Readable and
// writable are the table's word, whether a reader or writer is there yet or not.
struct QZFormatRecord {
  const char* name;
  const char* extensions[3];  // lower case, unused ones null
  bool readable;
  bool writable;
  std::uint32_t defaultIFlavor;  // QZGenericFlavor::PerceiveRings where the format cannot be read
  std::uint32_t defaultOFlavor;  // 0 where it cannot be written
  QZFormatBitsRule input;
  QZFormatBitsRule output;
  // Output flavors of this format take no aromaticity model: their generic part is 0 or
  // QZGenericFlavor::PerceiveRings and bits 20-31 are clear.
  bool plainOutputGeneric;
  // An extension that names the format also when digits follow it ("pdb" for "pdb1").
  const char* numberedExtension = nullptr;
};

// How QZReadMolecule fills a multi-conformer molecule.
enum class QZMultiRead : std::uint8_t {
  None,             // it does not: a warning and false
  Single,           // one record per molecule
  GatherWhenAsked,  // one record, or the conformers the stream's conformer test gathers
  Gather,           // always the conformers the conformer test gathers
  GatherQueued,     // one record with the molecules its reader queued (further models of
                    // the same record) as its further conformers, while joinsQueued lets
                    // them join; the others follow as molecules of their own
  Whole,            // readWhole reads the molecule
};

// How QZWriteMolecule writes a multi-conformer molecule.
enum class QZMultiWrite : std::uint8_t {
  None,                 // "Format <name> was not writable"
  ActiveConformer,      // one record of the active conformer
  EachConformer,        // one record per conformer
  EachConformerWithSD,  // one per conformer, carrying the molecule's SD data and the conformer's
  Whole,                // writeWhole writes the molecule
};

// What selecting the format for output does to the stream's binary records.
enum class QZRecordCompression : std::uint8_t { Unchanged, Plain, Zstd };

struct QZFormatDescriptor {
  unsigned code = 0;
  QZFormatRecord record{};

  // One record; null where the format cannot be read (written) yet.
  QZMolReaderFn read = nullptr;
  QZMolWriterFn write = nullptr;
  // A tokenizer cutting the format's records (flags as QZCreateTokenizer takes them);
  // null: the format has none.
  std::unique_ptr<QZTokenizerBase> (*tokenizer)(std::uint32_t flags) = nullptr;

  QZMultiRead multiRead = QZMultiRead::None;
  // QZMultiRead::GatherQueued: whether a queued molecule is a further conformer of the
  // molecule gathered so far (the same atoms); null: every queued molecule is.
  bool (*joinsQueued)(const QZMolBase& mol, const QZMolBase& queued) = nullptr;
  // QZMultiRead::Whole: reads the next molecule and answers whether it did, or nothing
  // to have it read record by record as QZMultiRead::GatherWhenAsked does.
  std::optional<bool> (*readWhole)(qzmolistream& in, QZMCMolBase& mol) = nullptr;
  QZMultiWrite multiWrite = QZMultiWrite::None;
  // QZMultiWrite::Whole: writes the molecule and answers a QZWriteCode.
  unsigned (*writeWhole)(qzmolostream& out, QZMCMolBase& mol) = nullptr;
  // QZWriteConstMolecule on a stream that can write: a QZWriteCode, or nothing to write
  // a copy through QZWriteMolecule (the plain way).
  std::optional<unsigned> (*writeConst)(qzmolostream& out, const QZMCMolBase& mol) = nullptr;

  // Write preparation. The flavor to write a molecule's conformers with, given the
  // stream's (QZMultiWrite::EachConformer; the stream's flavor is put back afterwards).
  std::uint32_t (*writeFlavor)(std::uint32_t flavor, const QZMCMolBase& mol) = nullptr;
  // After each record and each molecule written: a QZWriteCode for a molecule the format
  // cannot hold (the format warns where it wants to).
  unsigned (*atomLimit)(const QZMolBase& mol) = nullptr;
  // Written after each record, whether the writer succeeded or not.
  void (*afterRecord)(QZPlatform::qzostream& os, const QZMolBase& mol) = nullptr;
  // An output flavor the rules accept but the format refuses (it warns where it wants to).
  bool (*refusesOFlavor)(std::uint32_t bits) = nullptr;
  QZRecordCompression outputCompression = QZRecordCompression::Unchanged;

  // After a read. Input flavor bits under which a record without atoms is a molecule too.
  std::uint32_t keepEmptyRecords = 0;
  // Whether the generic bits of the input flavor (ring membership, aromaticity model) are
  // applied to each molecule read.
  bool appliesAromaticityFlavor = true;
};

// Registers the descriptor of its code (below QZFormat::MAXFORMAT, else false), replacing
// any earlier one, with its reader and writer as the code's handlers. Register at load,
// before molecules are read or written on other threads.
bool QZRegisterFormat(const QZFormatDescriptor& descriptor);
// The descriptor of a code, or null for an unknown code. Code 0 has one of its own.
const QZFormatDescriptor* QZFindFormat(unsigned format);
// Its table record, or null.
const QZFormatRecord* QZFindFormatRecord(unsigned format);

}  // namespace QZChem
