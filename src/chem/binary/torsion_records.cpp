/*
 * Turns conformers into torsion records and back, with one templated reader and one templated
 * writer per layout that take their value type from Traits. A writer walks the conformers in
 * iteration order, builds the payload in a scratch buffer and hands it to the output at the end,
 * so a failure on the way writes nothing. The reader takes the rotor axes and reference
 * coordinates from the molecule, checks the count against them, and then rebuilds each conformer
 * by copying a reference conformer and turning it axis by axis. The rotor data must therefore be
 * on the molecule before a torsion record is read. The cosine and sine cache is kept per thread.
 */
#include "chem/binary/torsion_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "chem/binary/conf_coord_records.h"
#include "chem/binary/huffman.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/payload_stream.h"
#include "chem/binary/record_functions.h"
#include "chem/binary/rotor_offset.h"
#include "chem/model/conformer.h"
#include "chem/model/predicates.h"
#include "platform/half_float.h"
#include "platform/thread_local.h"
#include "system/error_handler.h"

namespace QZChem {

using QZPlatform::QZHalfFloat;
using QZSystem::QZGlobalErrorHandler;

// Offsets are appended and copied back as raw memory, while the record stores them little-endian,
// so a build for another byte order has to stop here.
static_assert(std::endian::native == std::endian::little, "values are written in the machine's order");

// Readers and writers both take their tag from here, which keeps the two sides matched. Float
// leaves the switch for the last return, so the function returns a tag on every path.
const char* QZTorsionTag(QZTorsionKind kind, bool compressed) {
  switch (kind) {
    case QZTorsionKind::Double:
      return compressed ? "QZConfTorsionDoubleCompressed" : "QZConfTorsionDouble";
    case QZTorsionKind::HalfFloat:
      return compressed ? "QZConfTorsionHalfFloatCompressed" : "QZConfTorsionHalfFloat";
    case QZTorsionKind::Float:
      break;
  }
  return compressed ? "QZConfTorsionCompressed" : "QZConfTorsion";
}

namespace {

// ---------------------------------------------------------------- kinds

template <QZTorsionKind Kind>
struct Traits;

// Traits ties a kind to its stored type and its conversions. Float applies to every precision
// code, so it can also take molecules that the other two kinds pass over.
template <>
struct Traits<QZTorsionKind::Float> {
  using Symbol = float;
  // The reader compares the first payload byte with this value and swaps the bytes of each offset
  // when they differ.
  static constexpr std::uint8_t kMarker = 0x3F;
  // Used for the text of the encoding warning, not for the stored value.
  static constexpr int kDecimals = 6;
  static bool Applies(unsigned) { return true; }
  static Symbol FromIndex(std::int32_t index) { return static_cast<float>(index); }
  static Symbol FromOffset(double offset) { return static_cast<float>(offset); }
  static float IndexValue(Symbol symbol) { return symbol; }
  static double Value(Symbol symbol) { return symbol; }
};

// Takes precision codes 2 and 3, the same two that CoordBytes counts as 8 bytes per coordinate.
template <>
struct Traits<QZTorsionKind::Double> {
  using Symbol = double;
  static constexpr std::uint8_t kMarker = 0x3F;
  static constexpr int kDecimals = 12;
  static bool Applies(unsigned precision) { return precision == 2 || precision == 3; }
  static Symbol FromIndex(std::int32_t index) { return index; }
  static Symbol FromOffset(double offset) { return offset; }
  // Index symbols are narrowed to float before the whole-number test, as in the other kinds. The
  // writer's limit of 2048 keeps written indexes well inside the range where float is exact.
  static float IndexValue(Symbol symbol) { return static_cast<float>(symbol); }
  static double Value(Symbol symbol) { return symbol; }
};

// Narrowing happens before symbols are counted or encoded, so angles that differ by less than a
// half float can tell become one symbol.
template <>
struct Traits<QZTorsionKind::HalfFloat> {
  using Symbol = QZHalfFloat;
  static constexpr std::uint8_t kMarker = 0x01;
  static constexpr int kDecimals = 3;
  static bool Applies(unsigned precision) { return precision == 4; }
  static Symbol FromIndex(std::int32_t index) { return QZHalfFloat(static_cast<int>(index)); }
  static Symbol FromOffset(double offset) { return QZHalfFloat(offset); }
  static float IndexValue(Symbol symbol) { return QZPlatform::QZHalfToFloat(symbol); }
  static double Value(Symbol symbol) { return QZPlatform::QZHalfToFloat(symbol); }
};

// The reference index a decoded symbol stands for: a finite whole number that fits an
// int, else nothing.
template <QZTorsionKind Kind>
std::optional<std::int32_t> IndexOf(typename Traits<Kind>::Symbol symbol) {
  // The value is held as a double so that the comparison with 2147483647 is exact, and the range
  // is tested before the cast, which would be undefined outside it. For example 3.0 gives 3, while
  // 2.5, -1 and 2147483648 give nothing.
  const double value = Traits<Kind>::IndexValue(symbol);
  if (!std::isfinite(value) || value < 0 || value > 2147483647.0 || value != std::trunc(value)) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Bytes of one stored coordinate of a precision code.
std::uint64_t CoordBytes(unsigned precision) {
  return precision == 2 || precision == 3 ? 8 : precision == 4 ? 2 : 4;
}

// Calls f in iteration order and stops at the first false, so callbacks may count positions and
// keep state between calls. A molecule without conformers gives true. The iterator is owned here
// and freed on either return.
template <class F>
bool EveryConf(const QZMCMolBase& mol, F&& f) {
  std::unique_ptr<QZConfIter> it(mol.GetConfs());
  for (; it->IsValid(); it->Next())
    if (!f(*it->Target())) return false;
  return true;
}

// The reference coordinates and rotor tags can rebuild conformers.
bool UsableRotorData(const QZMCMolBase& mol) {
  return QZRotorOffsetConverterIsValid(QZCreateRotorOffsetConverter(mol)) && QZCheckRotorTags(mol);
}

// What one conformer costs against the handler's maximum record size: its coordinates,
// the conformer itself, and three doubles for each atom an axis turns.
constexpr std::uint64_t kConfOverhead = 256;
// 24 bytes for each atom turned. The same figure bounds the axes fetched in ReadTorsions.
constexpr std::uint64_t kBytesPerTurn = 3 * sizeof(double);

// The cosine and sine of the offsets met, by their bits (direct-mapped): conformers
// mostly turn their bonds by a few distinct angles. A fresh entry holds those of +0.
// Each thread keeps one from record to record.
class TurnCache {
 public:
  // The multiplication spreads the bits of the angle and the shift keeps the top 8, giving a slot
  // from 0 to 255. A slot holding another angle is overwritten, so a collision costs a
  // recalculation and never a wrong result. Comparing bits rather than values keeps +0 and -0
  // apart and lets a NaN match itself.
  void Apply(const QZRotorAxis& axis, double* xyz, double angle) {
    const auto bits = std::bit_cast<std::uint64_t>(angle);
    Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kIndexBits)];
    if (entry.bits != bits) entry = {bits, std::cos(angle), std::sin(angle)};
    axis.ApplyOffset(xyz, angle, entry.cos, entry.sin);
  }

 private:
  static constexpr unsigned kIndexBits = 8;
  struct Entry {
    std::uint64_t bits = 0;
    double cos = 1.0;
    double sin = 0.0;
  };
  Entry entries_[1u << kIndexBits];
};

void WarnInconsistent() {
  QZGlobalErrorHandler.Warning("Corrupted QZConfTorsion data, number of torsions should be consistent");
}

// ---------------------------------------------------------------- writers

template <QZTorsionKind Kind>
bool WritePlain(QZPlatform::qzostream& out, const QZMCMolBase& mol, const char* tag) {
  using Symbol = typename Traits<Kind>::Symbol;
  if (mol.NumConfs() == 0) return true;
  // Conformers without torsion data are no error: the writer returns true with nothing written.
  // This has to come before the rotor data check, which returns false.
  if (!EveryConf(mol, [](const QZConfBase& conf) { return QZHasConfTorsion(conf); })) return true;
  if (!UsableRotorData(mol)) return false;
  QZBScratch payload;
  payload->AppendByte(Traits<Kind>::kMarker);
  QZBWriteDataLength(*payload, static_cast<std::uint32_t>(mol.NumConfs()));
  const QZConfBase* active = mol.GetActive();
  std::size_t torsions = 0;
  std::uint32_t position = 0;
  std::uint32_t activePosition = 0;
  // The first conformer sets the number of offsets and the rest must match it. With 3, 3 and 2
  // offsets the walk stops at the third conformer and the collected payload is dropped.
  const bool consistent = EveryConf(mol, [&](const QZConfBase& conf) {
    const QZConfTorsion& torsion = QZGetConfTorsion(conf);
    if (position == 0) torsions = torsion.offsets.size();
    if (torsion.offsets.size() != torsions) return false;
    QZBWriteDataLength(*payload, static_cast<std::uint32_t>(torsion.index));
    for (double offset : torsion.offsets) {
      const Symbol value = Traits<Kind>::FromOffset(offset);
      payload->Append(&value, sizeof value);
    }
    if (&conf == active) activePosition = position;
    ++position;
    return true;
  });
  if (!consistent) {
    WarnInconsistent();
    return false;
  }
  // A position of 0 is left out, and the reader takes a payload that ends after the values as 0.
  // The position also stays 0 when no conformer visited is the active one.
  if (activePosition != 0) QZBWriteDataLength(*payload, activePosition);
  return QZBWriteCollected(out, tag, *payload, nullptr);
}

// Works in two passes, since the Huffman code needs the counts of all symbols before the first one
// can be encoded. Pass means that this form does not suit the molecule and returns true with
// nothing written; Fail returns false.
template <QZTorsionKind Kind>
bool WriteCompressed(QZPlatform::qzostream& out, const QZMCMolBase& mol, const char* tag) {
  using Symbol = typename Traits<Kind>::Symbol;
  if (mol.NumConfs() == 0) return true;
  // First pass: whether the compressed form applies, and the symbol counts.
  enum class Verdict { Write, Pass, Fail } verdict = Verdict::Write;
  QZHuffmanFrequencies<Symbol> counts;
  std::size_t torsions = 0;
  std::uint64_t symbols = 0;
  EveryConf(mol, [&](const QZConfBase& conf) {
    const QZConfTorsion& torsion = QZGetConfTorsion(conf);
    if (torsion.index == -1) {
      // An unset index passes before the offsets are looked at, so such a conformer raises no
      // warning about their number.
      verdict = Verdict::Pass;
    } else if (torsion.offsets.empty()) {
      QZGlobalErrorHandler.Warning("Corrupted QZConfTorsion data, number of torsions should be greater than zero");
      verdict = Verdict::Fail;
    } else if (symbols != 0 && torsion.offsets.size() != torsions) {
      WarnInconsistent();
      // Half floats hold every whole number exactly up to 2048, but 2049 has no exact form. The
      // unsigned cast turns other negative indexes into huge values, so they pass here as well.
      verdict = Verdict::Fail;
    } else if (static_cast<std::uint32_t>(torsion.index) > 2048) {
      verdict = Verdict::Pass;
    }
    if (verdict != Verdict::Write) return false;
    torsions = torsion.offsets.size();
    // Counts must be made with the same conversions that Encode gets below, or the encoder would
    // meet symbols it has no code for.
    ++counts[Traits<Kind>::FromIndex(torsion.index)];
    for (double offset : torsion.offsets) ++counts[Traits<Kind>::FromOffset(offset)];
    symbols += 1 + torsions;
    return true;
  });
  if (verdict != Verdict::Write) return verdict == Verdict::Pass;
  if (!UsableRotorData(mol)) return false;

  QZBScratch payload;
  QZBWriteDataLength(*payload, static_cast<std::uint32_t>(mol.NumConfs()));
  // Built after the count has gone into the payload, because the dictionary follows the count in
  // the record.
  QZHuffmanEncoder<Symbol> encoder(*payload, counts);
  // Compares with the bare symbols, index included. 100 conformers of 4 torsions make 500 symbols,
  // or 2000 bytes as floats, so a code of 2000 bytes or more is not written.
  if (encoder.GetCompressedSize(counts) >= symbols * sizeof(Symbol)) return true;
  const QZConfBase* active = mol.GetActive();
  std::uint32_t position = 0;
  std::uint32_t activePosition = 0;
  const bool encoded = EveryConf(mol, [&](const QZConfBase& conf) {
    const QZConfTorsion& torsion = QZGetConfTorsion(conf);
    if (!encoder.Encode(Traits<Kind>::FromIndex(torsion.index))) {
      QZGlobalErrorHandler.Warning("Failed to encode reference conformer index: %s",
                                   std::to_string(torsion.index).c_str());
      return false;
    }
    for (double offset : torsion.offsets) {
      const Symbol symbol = Traits<Kind>::FromOffset(offset);
      if (!encoder.Encode(symbol)) {
        // Large enough for any double: the longest has a sign, 309 digits, a point and 12
        // decimals, 323 characters in all.
        char text[512];
        std::snprintf(text, sizeof text, "%.*f", Traits<Kind>::kDecimals, Traits<Kind>::Value(symbol));
        QZGlobalErrorHandler.Warning("Failed to encode torsion value: %s", text);
        return false;
      }
    }
    if (&conf == active) activePosition = position;
    ++position;
    return true;
  });
  // Flush must come before the position is appended, since the position is a length code that
  // starts on a byte boundary.
  if (!encoded || !encoder.Flush()) return false;
  if (activePosition != 0) QZBWriteDataLength(*payload, activePosition);
  return QZBWriteCollected(out, tag, *payload, nullptr);
}

// ---------------------------------------------------------------- readers

template <QZTorsionKind Kind, bool Compressed, bool KeepData>
QZBReturn ReadTorsions(QZBPayloadStream& p, QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  using Symbol = typename Traits<Kind>::Symbol;
  const std::uint64_t limit = handler.GetMaxRecordSize();
  std::vector<QZRotorAxis> axes;
  // The result is kept and tested together with the count, so a payload too short for its marker
  // is reported first.
  const bool axesUsable = QZGetRotorAxes(mol, axes, limit / kBytesPerTurn);
  const std::size_t torsions = axes.size();
  std::uint64_t turns = 0;
  for (const QZRotorAxis& axis : axes) turns += axis.moving.size();
  bool swap = false;
  if constexpr (!Compressed) {
    std::uint8_t marker = 0;
    if (!p.TakeByte(marker)) return QZBIncorrectSize;
    swap = marker != Traits<Kind>::kMarker;
  }
  std::uint64_t count = 0;
  if (!p.ParseLength(count) || count == 0 || !axesUsable) return QZBIncorrectSize;
  // Fetched before DeleteConfs, like all the checks up to there, so a record refused by them
  // leaves the molecule's conformers as they were.
  const QZRotorOffsetConverterHandle reference = QZCreateRotorOffsetConverter(mol);
  if (!QZRotorOffsetConverterIsValid(reference)) return QZBIncorrectSize;
  // What the record may make counts against the largest record, and a plain record must
  // hold at least one byte of index per conformer.
  const std::size_t values = 3 * std::size_t{mol.GetMaxAtomIdx()};
  // For 10 atom indexes at 4 bytes per coordinate and 5 turned atoms this is 120 + 256 + 120 = 496
  // bytes. The overhead keeps it above zero, and dividing the limit by it avoids the overflow that
  // multiplying by an unchecked count could bring.
  const std::uint64_t perConf = values * CoordBytes(QZGetMCMolCoordPrecision(mol)) + kConfOverhead + turns * kBytesPerTurn;
  if (count > limit / perConf) return QZBIncorrectSize;
  // Keeps a huge count from starting work the payload cannot back. With 3 float torsions a
  // conformer takes at least 13 bytes, so 30 remaining bytes allow 2 conformers.
  if (!Compressed && count > p.Remaining() / (1 + torsions * sizeof(Symbol))) return QZBIncorrectSize;

  std::optional<QZHuffmanDecoder<Symbol>> decoder;
  if constexpr (Compressed) decoder.emplace(p);
  mol.DeleteConfs();
  // Stays alive until the function returns, so that a failure at the very first conformer still
  // leaves the molecule with one.
  const QZBKeepOneConf keep(mol);
  std::vector<double> xyz(values);
  std::vector<double> offsets(torsions);
  // The reference conformer fetched last, as doubles: conformers mostly share a few.
  std::vector<double> cached(values);
  // Signed and 64 bits wide, so that a stored index of 0xFFFFFFFF does not compare equal to the -1
  // that means nothing is cached.
  std::int64_t cachedIndex = -1;
  TurnCache& turnCache = QZPlatform::QZThreadValue<TurnCache>::Get();
  auto fetch = [&](std::uint64_t k) {
    if (static_cast<std::int64_t>(k) != cachedIndex) {
      if (!reference->GetReferenceConf(cached.data(), static_cast<unsigned>(k))) return false;
      cachedIndex = static_cast<std::int64_t>(k);
    }
    // A fresh copy is needed for each conformer because the turns below change xyz in place;
    // cached must stay unturned for the next conformer with the same index.
    std::copy(cached.begin(), cached.end(), xyz.begin());
    return true;
  };
  for (std::uint64_t n = 0; n < count; ++n) {
    std::int32_t index = 0;
    if constexpr (Compressed) {
      Symbol symbol;
      if (!decoder->Decode(symbol)) return QZBEndOfFile;
      const std::optional<std::int32_t> decoded = IndexOf<Kind>(symbol);
      if (!decoded) return QZBCorruptHeader;
      index = *decoded;
      if (!fetch(static_cast<std::uint64_t>(index))) return QZBCorruptHeader;
      for (double& offset : offsets) {
        if (!decoder->Decode(symbol)) return QZBEndOfFile;
        offset = Traits<Kind>::Value(symbol);
      }
    } else {
      std::uint64_t stored = 0;
      // The remaining length is tested once for all offsets of the conformer, and the loop below
      // relies on it when it reads the data directly.
      if (!p.ParseLength(stored) || p.Remaining() < torsions * sizeof(Symbol)) return QZBIncorrectSize;
      for (double& offset : offsets) {
        // Copied through a byte array because an offset follows a length code and may start at any
        // address.
        unsigned char bytes[sizeof(Symbol)];
        std::memcpy(bytes, p.Data(), sizeof bytes);
        p.Consume(sizeof bytes);
        if (swap) QZBSwapUnits(bytes, sizeof bytes, sizeof bytes);
        Symbol symbol;
        std::memcpy(&symbol, bytes, sizeof bytes);
        offset = Traits<Kind>::Value(symbol);
      }
      // Tested after the offsets have been consumed, so a conformer cut short gives
      // QZBIncorrectSize even when its index is bad too. The upper limit comes first because fetch
      // narrows the index to unsigned.
      if (stored > 0xFFFFFFFFu || !fetch(stored)) return QZBCorruptHeader;
      index = static_cast<std::int32_t>(stored);
    }
    // The axes must be applied in the order QZGetRotorAxes gave them: each turn works on
    // coordinates that the earlier ones have already moved.
    for (std::size_t t = 0; t < torsions; ++t) turnCache.Apply(axes[t], xyz.data(), offsets[t]);
    QZConfBase* conf = mol.NewConf(xyz.data());
    if constexpr (KeepData) {
      QZConfTorsion torsion;
      torsion.offsets = offsets;
      torsion.index = index;
      QZSetConfTorsion(*conf, torsion);
    }
  }

  // The active position follows the last value, or the byte that holds the last code bit.
  const char* at = p.Data();
  const char* end = at + p.Remaining();
  // The decoder reads ahead of the bits it has used, so whole unused bytes are given back. With 19
  // bits ahead, 2 bytes are returned and the other 3 bits are the padding of the last code byte.
  if constexpr (Compressed) at -= decoder->BitsAhead() / 8;
  std::uint64_t position = 0;
  if (at != end) {
    const bool read = QZBParseDataLength(at, end, QZBMaxDataLength, position);
    // In a plain record anything else after the values shows a different axis count.
    if (!Compressed && (!read || at != end)) return QZBIncorrectSize;
    // In a compressed record an unreadable position is not an error; the first conformer becomes
    // active instead.
    if (!read) position = 0;
  }
  // A position past the conformers just made falls back to the first one as well.
  if (position != 0 && position >= mol.GetMaxConfIdx()) position = 0;
  if (QZConfBase* active = mol.GetConf(QZHasIdx<QZConfBase>(static_cast<int>(position)))) mol.SetActive(active);
  return QZBSuccess;
}

}  // namespace

template <QZTorsionKind Kind, bool Compressed, bool KeepData>
QZBReturn QZMCMolConfTorsionsReadFxnT<Kind, Compressed, KeepData>::Read(QZPlatform::qzistream& in, QZMCMolBase& mol,
                                                                        std::uint64_t length,
                                                                        const QZBinaryIOHandler& handler) const {
  const QZBReturn result = QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) {
    return ReadTorsions<Kind, Compressed, KeepData>(p, mol, handler);
  });
  // Runs after failed reads too, and has to wait until the payload is done because ReadTorsions
  // needs the rotor data to rebuild the conformers.
  if constexpr (!KeepData) QZStripRotorOffsetData(mol);
  return result;
}

template <QZTorsionKind Kind, bool Compressed>
bool QZMCMolConfTorsionsWriteFxnT<Kind, Compressed>::Write(QZPlatform::qzostream& out, const QZMCMolBase& mol,
                                                           const QZBinaryIOHandler&) const {
  // Returning true without writing tells the caller that nothing went wrong, as with the other
  // cases where a kind does not apply.
  if (!Traits<Kind>::Applies(QZGetMCMolCoordPrecision(mol))) return true;
  if constexpr (Compressed)
    return WriteCompressed<Kind>(out, mol, GetTag());
  else
    return WritePlain<Kind>(out, mol, GetTag());
}

// Both sets answer to the same six tags, since GetTag does not depend on KeepData, so a call
// registers one set or the other.
void QZBAddTorsionReaders(QZBinaryIOHandler& handler, bool keepData) {
  if (keepData) {
    handler.AddReader(QZMCMolConfTorsionsCompressedReadFxn());
    handler.AddReader(QZMCMolConfTorsionsHalfFloatCompressedReadFxn());
    handler.AddReader(QZMCMolConfTorsionsDoubleCompressedReadFxn());
    handler.AddReader(QZMCMolConfTorsionsReadFxn());
    handler.AddReader(QZMCMolConfTorsionsHalfFloatReadFxn());
    handler.AddReader(QZMCMolConfTorsionsDoubleReadFxn());
  } else {
    handler.AddReader(QZMCMolConfTorsionsDefaultCompressedReadFxn());
    handler.AddReader(QZMCMolConfTorsionsHalfFloatDefaultCompressedReadFxn());
    handler.AddReader(QZMCMolConfTorsionsDoubleDefaultCompressedReadFxn());
    handler.AddReader(QZMCMolConfTorsionsDefaultReadFxn());
    handler.AddReader(QZMCMolConfTorsionsHalfFloatDefaultReadFxn());
    handler.AddReader(QZMCMolConfTorsionsDoubleDefaultReadFxn());
  }
}

// Read and Write are defined in this source file, so the classes named in the header need these
// explicit instantiations to link. Each kind gets four readers and two writers; a new kind needs
// its own Traits and a line below.
#define QZ_TORSION_KIND(Kind)                                       \
  template class QZMCMolConfTorsionsReadFxnT<Kind, false, true>;   \
  template class QZMCMolConfTorsionsReadFxnT<Kind, false, false>;  \
  template class QZMCMolConfTorsionsReadFxnT<Kind, true, true>;    \
  template class QZMCMolConfTorsionsReadFxnT<Kind, true, false>;   \
  template class QZMCMolConfTorsionsWriteFxnT<Kind, false>;        \
  template class QZMCMolConfTorsionsWriteFxnT<Kind, true>;
QZ_TORSION_KIND(QZTorsionKind::Float)
QZ_TORSION_KIND(QZTorsionKind::Double)
QZ_TORSION_KIND(QZTorsionKind::HalfFloat)
#undef QZ_TORSION_KIND

}  // namespace QZChem
