/*
 * Reads and writes a multi-conformer molecule as an outer record full of nested ones, and handles
 * the nested records for generic data, energies and dimensions of its conformers. The outer reader
 * fetches its whole payload, unpacks it if the tag names a compressed form, and sends each nested
 * record back through the handler until one fails or the payload ends. Energies and dimensions are
 * stored without positions and matched to the conformers by count and order, so the conformers
 * must exist before these records are read. QZMakeMCMolWriteChain sets the matching order for
 * writing.
 */
#include "chem/binary/mc_mol_records.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "chem/binary/conf_coord_records.h"
#include "chem/binary/generic_data.h"
#include "chem/binary/internal/element_at.h"
#include "chem/binary/internal/mol_data_detail.h"
#include "chem/binary/mol_data_records.h"
#include "chem/binary/payload_stream.h"
#include "chem/binary/style_record.h"
#include "chem/binary/torsion_records.h"
#include "chem/model/conformer.h"
#include "platform/buffer_codec.h"
#include "system/error_handler.h"

namespace QZChem {

static_assert(std::endian::native == std::endian::little, "values are written in the machine's order");

// A multi-conformer molecule held as generic data is written and read as a
// multi-conformer record.
template <>
struct QZBValueTraits<QZMol> {
  static QZMol MakeEmpty() { return QZMol(); }
  static bool Write(QZPlatform::qzostream& out, const QZMol& value, const QZBinaryIOHandler& handler) {
    return QZWriteBinaryMCMolecule(out, *value, handler);
  }
  static QZBReturn Read(QZPlatform::qzistream& in, QZMol& value, const QZBinaryIOHandler& handler) {
    return QZReadBinaryMCMolecule(in, *value, handler);
  }
};

namespace {

using QZSystem::QZGlobalErrorHandler;
using Kind = QZMCMolRecord;

// Visits the conformers in the iterator's order. The energy and dimension records hold no
// positions, so their readers and writers depend on going through this one loop.
template <class F>
void ForEachConf(const QZMCMolBase& mol, F&& f) {
  std::unique_ptr<QZConfIter> it(mol.GetConfs());
  for (; it->IsValid(); it->Next()) f(*it->Target());
}

// Runs parse(QZBPayloadStream&) over exactly the next length bytes of in, as
// QZBWithPayload does, but tells how many bytes came when fewer than length do.
template <class Parse>
QZBReturn WithWholePayload(QZPlatform::qzistream& in, std::uint64_t length, std::uint64_t maxSize, Parse&& parse) {
  const auto missing = [&](std::uint64_t arrived) {
    QZGlobalErrorHandler.Warning("Missing data for QZMCMolBase record, %lu bytes read, expected %lu bytes",
                                 static_cast<unsigned long>(arrived), static_cast<unsigned long>(length));
    return QZBIncorrectSize;
  };
  if (typeid(in) == typeid(QZBPayloadStream)) {
    auto& payload = static_cast<QZBPayloadStream&>(in);
    // Nested input is already in memory, so only its remaining bytes are checked, not maxSize. For
    // a length of 100 with 60 bytes left, the 60 are consumed and the warning names both numbers.
    if (length > payload.Remaining()) {
      const std::uint64_t arrived = payload.Remaining();
      payload.Consume(payload.Remaining());
      return missing(arrived);
    }
    // A named object, so that the payload stays narrowed to this record while parse runs and eof
    // means the record's end.
    QZBPayloadWindow window(payload, static_cast<std::size_t>(length));
    return parse(payload);
  }
  QZBOwnedPayload owned;
  std::uint64_t arrived = 0;
  // A length above maxSize is refused without the warning, because no data is missing in that
  // case.
  if (!owned.Read(in, length, maxSize, &arrived)) return length > maxSize ? QZBIncorrectSize : missing(arrived);
  return parse(owned.Stream());
}

// Reads nested records into the molecule as long as they succeed.
QZBReturn ReadNested(QZBPayloadStream& payload, QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  // An empty payload succeeds and leaves the molecule as it was. If the second of three records
  // fails, what the first added stays, the third is not read, and the second's code is the answer.
  QZBReturn result = QZBSuccess;
  while (result == QZBSuccess && !payload.eof()) result = QZReadBinaryMCMolecule(payload, mol, handler);
  return result;
}

// The compression method of an outer record's tag, or null for the plain record.
const char* MethodOfTag(const char* tag) {
  // These tags and methods must agree with those in QZMakeMCMolWriteChain, or a compressed payload
  // would be parsed as plain records.
  if (std::strcmp(tag, "zQZMCMolBase") == 0) return "gz";
  if (std::strcmp(tag, "zstdQZMCMolBase") == 0) return "zstd";
  return nullptr;
}

bool WriteRecord(QZPlatform::qzostream& out, Kind kind, QZBScratchStream& payload) {
  return QZBWriteCollected(out, QZMCMolRecordTag(kind), payload, nullptr);
}

}  // namespace

// WriteRecord puts this text into the record and readers are found by their tag, so renaming one
// here cuts new records off from readers that know the old name.
const char* QZMCMolRecordTag(QZMCMolRecord kind) {
  switch (kind) {
    case Kind::ConfPOD: return "QZConfPOD";
    case Kind::ConfEnergy: return "QZConfEnergy";
    case Kind::ConfDimension: return "QZConfDimension";
  }
  return "";
}

QZConfBase* QZBConfAt(const QZMCMolBase& mol, std::uint64_t position) {
  // The helper demands a place for its code, but callers of this function see only the pointer.
  QZBReturn unused = QZBSuccess;
  return QZBElementAt<QZConfBase>(&QZMCMolBase::GetConfs, &QZMCMolBase::GetConf, mol, mol.NumConfs(), position,
                                  QZBNoParentClass, unused);
}

QZBKeepOneConf::~QZBKeepOneConf() {
  // Runs on every way out of the guarded scope, exceptions included. A destructor is noexcept by
  // default, so an exception leaving it would end the process through std::terminate.
  try {
    if (mol_.NumConfs() == 0) mol_.NewConf();
  } catch (...) {
    // Out of memory while unwinding: nothing more can be done here.
  }
}

// ---------------------------------------------------------------- the outer record

QZBReturn QZMCMolBaseReadFxn::Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                                   const QZBinaryIOHandler& handler) const {
  const std::uint64_t maxSize = handler.GetMaxRecordSize();
  return WithWholePayload(in, length, maxSize, [&](QZBPayloadStream& payload) -> QZBReturn {
    const char* method = MethodOfTag(tag_);
    if (method == nullptr) return ReadNested(payload, mol, handler);
    // Decompressed whole and checked: a damaged payload must not read as a shorter one.
    std::string plain;
    // The limit is passed on for the unpacked size too, since a small compressed payload can
    // expand to far more than the length that was checked on the way in.
    const bool unpacked = QZPlatform::QZDecompressBuffer(plain, payload.Data(), payload.Remaining(), method,
                                                         static_cast<std::size_t>(maxSize));
    // Data() does not advance the stream, so the compressed bytes are marked as read here, before
    // either way out.
    payload.Consume(payload.Remaining());
    if (!unpacked) {
      QZGlobalErrorHandler.Warning("Unable to decompress QZMCMolBase record");
      return QZBIncorrectSize;
    }
    const auto nested = std::make_unique<QZBPayloadStream>();
    // The text in plain is declared before the stream and so outlives it.
    nested->Open(plain.data(), plain.size());
    return ReadNested(*nested, mol, handler);
  });
}

QZBReturn QZMCMolBaseGroupReadFxn::Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                                        const QZBinaryIOHandler& handler) const {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) -> QZBReturn {
    QZBReturn result = QZBSuccess;
    while (result == QZBSuccess && !payload.eof()) {
      // Looks up readers registered for QZMolBase, not QZMCMolBase, although the object is the
      // multi-conformer molecule.
      result = QZBinaryReadObject<QZMolBase>(payload, mol, handler);
      // Checked after each record, whatever its result. A molecule left without conformers gets a
      // new one, and the corrupt-header code replaces even a success.
      if (mol.NumConfs() == 0) {
        mol.NewConf();
        return QZBCorruptHeader;
      }
    }
    return result;
  });
}

// ---------------------------------------------------------------- per-conformer records

template <>
QZBReturn QZMCMolConfPODReadFxn::Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                                      const QZBinaryIOHandler& handler) const {
  // The lambda is given one conformer and reads all that is left of the payload as its generic
  // data. The writer below puts the conformer's position in front of that data.
  return MolDataDetail::ReadConfRecord(in, mol, length, handler, [&](QZBPayloadStream& p, QZMolBase& conf) {
    return QZBReadGenericData(p, conf, p.Remaining(), handler);
  });
}

template <>
bool QZMCMolConfPODWriteFxn::Write(QZPlatform::qzostream& out, const QZMCMolBase& mol,
                                   const QZBinaryIOHandler& handler) const {
  std::uint32_t position = 0;
  bool ok = true;
  ForEachConf(mol, [&](const QZConfBase& conf) {
    // Collected apart from the record, because only a block that holds bytes gets a record of its
    // own.
    QZBScratch block;
    if (ok && QZBWriteGenericData(*block, conf, nullptr, handler) && !block->Empty()) {
      QZBScratch payload;
      QZBWriteDataLength(*payload, position);
      ok = block->WriteTo(*payload) && WriteRecord(out, Kind::ConfPOD, *payload);
    }
    // Counts conformers without data too, so the number stays the conformer's place. With data on
    // the last of three conformers only, a single record with position 2 is written.
    ++position;
  });
  return ok;
}

template <>
QZBReturn QZMCMolConfEnergyReadFxn::Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                                         const QZBinaryIOHandler& handler) const {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    std::uint8_t flag = 0;
    std::uint8_t marker = 0;
    // The fixed part is a flag byte, a count of 4 bytes and a marker byte, 6 in all.
    if (p.Remaining() < 6) return QZBIncorrectSize;
    p.TakeByte(flag);
    unsigned char countBytes[4];
    std::memcpy(countBytes, p.Data(), 4);
    p.Consume(4);
    if (QZBNeedsByteSwapFlag(flag)) QZBSwapUnits(countBytes, 4, 4);
    const auto count = std::bit_cast<std::uint32_t>(countBytes);
    // Three conformers need 18 bytes: after the flag and the count, 13 must remain, the marker and
    // three floats. Multiplying in 64 bits keeps a huge count from wrapping to a small size. The
    // match with NumConfs ensures that the loop below finds 4 bytes for each conformer.
    if (count != mol.NumConfs() || p.Remaining() != 1 + std::uint64_t{4} * count) return QZBIncorrectSize;
    p.TakeByte(marker);
    // The flag settles the byte order of the count, this marker that of the energies.
    const bool swap = QZBNeedsByteSwap(marker);
    ForEachConf(mol, [&](QZConfBase& conf) {
      unsigned char bytes[4];
      std::memcpy(bytes, p.Data(), 4);
      p.Consume(4);
      if (swap) QZBSwapUnits(bytes, 4, 4);
      conf.SetEnergy(std::bit_cast<float>(bytes));
    });
    return QZBSuccess;
  });
}

template <>
bool QZMCMolConfEnergyWriteFxn::Write(QZPlatform::qzostream& out, const QZMCMolBase& mol,
                                      const QZBinaryIOHandler&) const {
  const std::uint32_t count = mol.NumConfs();
  if (count == 0) return true;
  std::vector<float> energies;
  energies.reserve(count);
  bool any = false;
  ForEachConf(mol, [&](const QZConfBase& conf) {
    const double energy = conf.GetEnergy();
    // One energy that is neither zero nor NaN is enough to write them all, as the record has no
    // positions to skip by. Energies 0, NaN and -3.5 give three values; 0 and NaN alone give no
    // record.
    any = any || (energy != 0.0 && !std::isnan(energy));
    // Stored in single precision, so a double energy may come back rounded.
    energies.push_back(static_cast<float>(energy));
  });
  if (!any) return true;
  QZBScratch payload;
  payload->AppendByte(QZBNativeByteOrderFlag());
  payload->Append(&count, sizeof count);
  payload->AppendByte(QZBNativeByteOrderMarker());
  payload->Append(energies.data(), energies.size() * sizeof(float));
  return WriteRecord(out, Kind::ConfEnergy, *payload);
}

template <>
QZBReturn QZMCMolConfDimensionReadFxn::Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                                            const QZBinaryIOHandler& handler) const {
  // One byte per conformer makes the length itself the count. The check comes before the payload
  // is fetched and ensures that each TakeByte below finds its byte.
  if (length != mol.NumConfs()) return QZBIncorrectSize;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    ForEachConf(mol, [&](QZConfBase& conf) {
      std::uint8_t dimension = 0;
      p.TakeByte(dimension);
      conf.SetDimension(dimension);
    });
    return QZBSuccess;
  });
}

template <>
bool QZMCMolConfDimensionWriteFxn::Write(QZPlatform::qzostream& out, const QZMCMolBase& mol,
                                         const QZBinaryIOHandler&) const {
  bool any = false;
  // Three is the dimension that goes unwritten, but a single other value brings out the whole
  // list: 3, 3, 2 is written as three bytes, 3, 3 not at all.
  ForEachConf(mol, [&](const QZConfBase& conf) { any = any || conf.GetDimension() != 3; });
  if (!any) return true;
  QZBScratch payload;
  // Each dimension has to fit in one byte; the cast keeps only the low 8 bits.
  ForEachConf(mol, [&](const QZConfBase& conf) { payload->AppendByte(static_cast<std::uint8_t>(conf.GetDimension())); });
  return WriteRecord(out, Kind::ConfDimension, *payload);
}

// ---------------------------------------------------------------- entry points and setup

QZBReturn QZReadBinaryMCMolecule(QZPlatform::qzistream& in, QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  // ReadNested comes back here for each nested record, so outer and nested records share one
  // look-up and one nesting limit.
  return QZBinaryReadObject<QZMCMolBase>(in, mol, handler);
}

bool QZWriteBinaryMCMolecule(QZPlatform::qzostream& out, const QZMCMolBase& mol, const QZBinaryIOHandler& handler) {
  return QZBinaryWriteObject<QZMCMolBase>(out, mol, handler);
}

bool QZBAddMCMolDataFunctions(QZBinaryIOHandler& handler) {
  return QZBinaryIOHandler::AddDataFunctions<QZMol>(handler, "QZBaseQZMol");
}

std::unique_ptr<QZCollectWriteFxn<QZMCMolBase>> QZMakeMCMolWriteChain(bool gzip, bool zstd, bool floatTorsions) {
  // With both flags set, zstd wins. The tag given here is what tells the reader how to unpack the
  // payload.
  auto chain = zstd   ? std::make_unique<QZCollectWriteFxn<QZMCMolBase>>("zstdQZMCMolBase", true, "zstd")
               : gzip ? std::make_unique<QZCollectWriteFxn<QZMCMolBase>>("zQZMCMolBase", true, "gz")
                      : std::make_unique<QZCollectWriteFxn<QZMCMolBase>>("QZMCMolBase");
  chain->AddChild(QZTransmogWriteFxn<QZMCMolBase, QZMolBase>());
  // Exactly one coordinate record: the first of these that writes anything. The
  // torsion writers, which apply to fewer molecules, go before the Cartesian ones.
  QZWriteOneFxn<QZMCMolBase> coordinates;
  QZBAddTorsionWriters(coordinates, floatTorsions);
  coordinates.Add(QZMCMolCartConfHalfFloatWriteFxn());
  coordinates.Add(QZMCMolCartConfDoubleWriteFxn());
  coordinates.Add(QZMCMolCartConfWriteFxn());
  // Stands ahead of the per-conformer records: the energy and dimension readers refuse a record
  // whose count differs from the conformers present at that moment.
  chain->AddChild(coordinates);
  chain->AddChild(QZMCMolConfSDDataWriteFxn());
  chain->AddChild(QZMCMolConfPDBDataWriteFxn());
  chain->AddChild(QZMCMolConfCIFBlockWriteFxn());
  chain->AddChild(QZMCMolConfPODWriteFxn());
  chain->AddChild(QZMCMolConfEnergyWriteFxn());
  chain->AddChild(QZMCMolConfDimensionWriteFxn());
  chain->AddChild(QZMCMolStyleWriteFxn());
  chain->AddChild(QZMCMolQZGroupBaseWriteFxn());
  chain->AddChild(QZMCMolQZGroupPODWriteFxn());
  chain->AddChild(QZMCMolRxnComponentWriteFxn());
  // Records that no reader claimed on reading go last, after everything the known writers produce.
  chain->AddChild(QZUnknownDataWriteFxn<QZMCMolBase>());
  return chain;
}

}  // namespace QZChem
