#include "chem/binary/screen_records.h"

#include <bit>
#include <cstring>

#include "chem/binary/payload_stream.h"
#include "chem/binary/record_functions.h"
#include "chem/model/mc_mol.h"
#include "system/base.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

static_assert(std::endian::native == std::endian::little, "bit-vector words are written in the machine's order");

void AppendBigEndian(QZBScratchStream& out, std::uint64_t value, unsigned bytes) {
  for (unsigned i = bytes; i-- > 0;) out.AppendByte(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool TakeBigEndian(QZBPayloadStream& in, unsigned bytes, std::uint64_t& value) {
  if (in.Remaining() < bytes) return false;
  value = 0;
  for (unsigned i = 0; i < bytes; ++i) value = value << 8 | static_cast<std::uint8_t>(in.Data()[i]);
  in.Consume(bytes);
  return true;
}

constexpr std::uint64_t WordBytes(std::uint64_t count) { return 4 * ((count + 31) / 32); }

// The bit count and the words of a bit vector's payload.
void AppendBits(QZBScratchStream& out, const QZSystem::QZBitVector& bits) {
  const std::uint64_t count = bits.GetSize();
  AppendBigEndian(out, count, 4);
  if (count != 0) out.Append(bits.GetWords(), WordBytes(count));
}

// Reads the bit count; 4 when it is missing or above INT_MAX, or when the words it asks
// for are not all there.
QZBReturn TakeCount(QZBPayloadStream& in, std::uint64_t& count) {
  if (!TakeBigEndian(in, 4, count)) return QZBIncorrectSize;
  if (count > QZSystem::QZBitVector::kMaxSize) {
    QZSystem::QZGlobalErrorHandler.Warning("Max size for an QZBitVector is INT_MAX");
    return QZBIncorrectSize;
  }
  return in.Remaining() < WordBytes(count) ? QZBIncorrectSize : QZBSuccess;
}

// Copies the count's bits from the words that follow into bits, which has count bits;
// padding bits of the last byte read are cleared, as the vector keeps them.
void TakeWords(QZBPayloadStream& in, QZSystem::QZBitVector& bits, std::uint64_t count) {
  if (count != 0) {
    auto* bytes = reinterpret_cast<unsigned char*>(bits.GetWords());
    std::memcpy(bytes, in.Data(), (count + 7) / 8);
    if (count % 8 != 0) bytes[count / 8] &= static_cast<unsigned char>((1u << (count % 8)) - 1);
  }
  in.Consume(WordBytes(count));
}

bool WritePayload(QZPlatform::qzostream& out, const char* tag, QZBScratchStream& payload) {
  return QZBWriteTag(out, tag) && QZBWritePayloadLength(out, payload.Size(), tag) && payload.WriteTo(out);
}

constexpr const char* kScreenItemTag = "QZBaseQZSubSearchScreen";

// The typed pair of screens held as generic data. A screen the reader refuses (2) leaves
// no item behind, and reading goes on past its record: the object it came with is not
// lost for a filter, and no typed screen with its bits clear (which no query could pass)
// is left behind.
class ScreenItemReadFxn final : public QZReadFxn<QZSystem::QZBase> {
 public:
  const char* GetTag() const override { return kScreenItemTag; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<ScreenItemReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZSystem::QZBase& object, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override {
    const QZBReturn result = items_.Read(in, object, length, handler);
    return result == QZBCheckFailed ? QZBSuccess : result;
  }

 private:
  QZBaseQZBReadFxn<QZSubSearchScreen> items_{kScreenItemTag};
};

}  // namespace

// ---------------------------------------------------------------- bit vectors

QZBReturn QZBitVectorReadFxn::Read(QZPlatform::qzistream& in, QZSystem::QZBitVector& bits, std::uint64_t length,
                                   const QZBinaryIOHandler& handler) const {
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    std::uint64_t count = 0;
    if (const QZBReturn result = TakeCount(payload, count); result != QZBSuccess) return result;
    bits.Resize(count);
    TakeWords(payload, bits, count);
    return QZBSuccess;
  });
}

bool QZBitVectorWriteFxn::Write(QZPlatform::qzostream& out, const QZSystem::QZBitVector& bits,
                                const QZBinaryIOHandler&) const {
  QZBScratch payload;
  AppendBits(*payload, bits);
  return WritePayload(out, GetTag(), *payload);
}

// ---------------------------------------------------------------- screens

QZBReturn QZBReadScreenPayload(QZPlatform::qzistream& in, QZSubSearchScreen& screen, std::uint64_t length,
                               std::uint64_t maxSize) {
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, maxSize, [&](QZBPayloadStream& payload) {
    std::uint64_t typeId = 0;
    std::uint64_t version = 0;
    if (!TakeBigEndian(payload, 4, typeId) || !TakeBigEndian(payload, 2, version)) return QZBIncorrectSize;
    const QZSubSearchScreenType* type =
        QZGetSubSearchScreenType(static_cast<std::int32_t>(typeId), static_cast<std::uint16_t>(version));
    if (type == nullptr) return QZBCheckFailed;
    screen.SetScreenType(type);
    std::uint64_t count = 0;
    if (const QZBReturn result = TakeCount(payload, count); result != QZBSuccess) return result;
    if (count != screen.GetSize()) return QZBCheckFailed;
    TakeWords(payload, screen, count);
    return QZBSuccess;
  });
}

bool QZBWriteScreenRecord(QZPlatform::qzostream& out, const QZSubSearchScreen& screen, const char* tag) {
  const QZSubSearchScreenType* type = screen.GetScreenType();
  if (type == nullptr) return true;
  QZBScratch payload;
  AppendBigEndian(*payload, static_cast<std::uint32_t>(type->GetTypeId()), 4);
  AppendBigEndian(*payload, type->GetVersion(), 2);
  AppendBits(*payload, screen);
  return WritePayload(out, tag, *payload);
}

// ---------------------------------------------------------------- primary screens

QZBReturn QZPrimarySubSearchScreenReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                                const QZBinaryIOHandler& handler) const {
  const unsigned tag = QZGetPrimaryScreenTagId();
  if (mol.HasData(tag)) return QZBCheckFailed;
  QZSubSearchScreen screen;
  const QZBReturn result = QZBReadScreenPayload(in, screen, length, handler.GetMaxRecordSize());
  if (result == QZBSuccess) mol.SetData(tag, QZPrimarySubSearchScreen(screen));
  // A refused screen is dropped whole and the molecule reads on: a screen only filters,
  // and a search treats a molecule without one as a candidate.
  return result == QZBCheckFailed ? QZBSuccess : result;
}

bool QZPrimarySubSearchScreenWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol,
                                             const QZBinaryIOHandler&) const {
  if (!mol.HasAtoms() || mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)) return true;
  const QZSystem::QZBaseData* item = mol.FindData(QZGetPrimaryScreenTagId());
  if (item == nullptr) return true;
  const QZSubSearchScreen* screen = &QZGetDefaultPrimarySubSearchScreen();
  if (item->GetTypeId() == QZSystem::QZTypeId<QZPrimarySubSearchScreen>)
    screen = &static_cast<const QZSystem::QZBaseDataT<QZPrimarySubSearchScreen>&>(*item).GetValue();
  else
    QZSystem::QZWarnDataTypeMismatch();
  return QZBWriteScreenRecord(out, *screen, GetTag());
}

// ---------------------------------------------------------------- registration

void QZBAddScreenFunctions(QZBinaryIOHandler& handler) {
  handler.AddReader(QZBitVectorReadFxn());
  handler.AddWriter(QZBitVectorWriteFxn());
  QZBinaryIOHandler::AddDataFunctions<QZSystem::QZBitVector>(handler, "QZBaseQZBitVector");
  handler.AddReader(QZSubSearchScreenReadFxn());
  handler.AddWriter(QZSubSearchScreenWriteFxn());
  handler.AddDataWriter(QZBaseQZBWriteFxn<QZSubSearchScreen>(kScreenItemTag));
  handler.AddReader(ScreenItemReadFxn());
}

}  // namespace QZChem
