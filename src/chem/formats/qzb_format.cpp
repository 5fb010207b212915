// The binary record formats: QZB (code 14) and QZZ (25), whose multi-conformer records
// are zstd-compressed. A multi-conformer molecule is one record; read as single
// molecules, such a record gives one molecule per conformer.

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "chem/binary/conf_coord_records.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/record_framing.h"
#include "chem/binary/rotor_offset.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
#include "chem/model/conformer.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;
using Rule = QZFormatBitsRule;

void ReportFailure(unsigned code) {
  QZGlobalErrorHandler.Warning("Error reading from QZBinary v2, return value was \"%s\"", QZBReturnToString(code));
}

// Runs one record read; running out of memory inside it is the code 4.
template <class Read>
QZBReturn ReadGuarded(Read&& read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    QZGlobalErrorHandler.Warning("Reading QZB file failed due to insufficient memory");
    return QZBIncorrectSize;
  }
}

// Gives a single molecule made from a conformer the conformer's data, and its title
// when the conformer has one of its own.
void TakeConformerData(QZMolBase& mol, const QZConfBase& conf) {
  mol.AppendData(conf);
  const unsigned titleTag = QZGetConfTitleTag();
  if (!mol.HasData(titleTag)) return;
  mol.SetTitle(mol.GetData<std::string>(titleTag).c_str());
  mol.DeleteData(titleTag);
}

// mol becomes the molecule with conf active, with that conformer's data and title.
void AssignConformer(QZMolBase& mol, QZMCMolBase& record, QZConfBase& conf) {
  record.SetActive(&conf);
  mol.Assign(record);
  TakeConformerData(mol, conf);
}

// A multi-conformer record read as single molecules: the first conformer into mol, each
// further one queued with the record's start.
bool ReadMCRecordAsGraphMols(qzmolistream& in, QZMolBase& mol, std::int64_t start) {
  const QZMol record(1);
  QZBinaryIOHandler& handler = in.GetBinaryIOHandler();
  const QZBReturn code =
      ReadGuarded([&] { return QZBinaryReadObject<QZMCMolBase>(in.GetStream(), *record, handler); });
  std::unique_ptr<QZConfIter> confs(record->GetConfs());
  if (code != QZBSuccess) {
    if (record->HasAtoms() && confs->IsValid()) AssignConformer(mol, *record, *confs->Target());
    ReportFailure(code);
    return false;
  }
  if (!confs->IsValid()) {
    mol.Assign(*record);
    return true;
  }
  QZConfBase* first = confs->Target();
  for (confs->Next(); confs->IsValid(); confs->Next()) {
    QZConfBase* conf = confs->Target();
    record->SetActive(conf);
    std::unique_ptr<QZMolBase> next(QZNewMolCopy(*record, 1));
    TakeConformerData(*next, *conf);
    in.PushPendingMol(std::move(next), start);
  }
  AssignConformer(mol, *record, *first);
  return true;
}

// Writes one multi-conformer record and flushes the stream, also after a failed write;
// whether both went well.
bool WriteMCRecord(qzmolostream& out, const QZMCMolBase& mol) {
  const bool written = QZBinaryWriteObject<QZMCMolBase>(out.GetStream(), mol, out.GetBinaryIOHandler());
  const bool flushed = out.GetStream().flush();
  return written && flushed;
}

// The reader: one graph-molecule record into mol; a multi-conformer record gives its
// first conformer as mol and queues one molecule per further conformer, each with its
// conformer's data and title and the record's start as offset. A record that fails gives
// "Error reading from QZBinary v2, return value was "%s"" and false (mol then holds what
// the record's first conformer got, if anything).
bool ReadBinaryGraphMol(qzmolistream& in, QZMolBase& mol, std::uint32_t) {
  QZPlatform::qzistream& stream = in.GetStream();
  std::string tag;
  if (!QZBPeekTag(stream, tag)) return false;
  if (tag != "QZMolBase") return ReadMCRecordAsGraphMols(in, mol, in.tell());
  QZBinaryIOHandler& handler = in.GetBinaryIOHandler();
  const QZBReturn code = ReadGuarded([&] { return QZReadBinaryMolecule(stream, mol, handler); });
  if (code == QZBSuccess) return true;
  ReportFailure(code);
  return false;
}

// Whole multi-conformer records into mol, skipping records that fail (each warned about
// and counted on the stream) or hold no atoms: false at the end of the input.
bool ReadBinaryMCRecords(qzmolistream& in, QZMCMolBase& mol) {
  QZBinaryIOHandler& handler = in.GetBinaryIOHandler();
  for (;;) {
    mol.Clear();
    const std::int64_t before = in.tell();
    const QZBReturn code = ReadGuarded([&] { return QZBinaryReadObject<QZMCMolBase>(in.GetStream(), mol, handler); });
    const bool atEnd = in.AtEndOfInput();
    if (code == QZBSuccess) {
      if (mol.HasAtoms()) return true;
    } else if (!atEnd || mol.HasAtoms()) {
      QZGlobalErrorHandler.Warning("Error reading multi-conformer mol \"%s\" from %s.\nReturn value was \"%s\"",
                                   mol.GetTitle(), QZGetFormatString(in.GetFormat()), QZBReturnToString(code));
      in.CountUnreadableRecord();
    }
    // The next record, unless nothing follows or nothing was consumed.
    if (atEnd || in.tell() == before) return false;
  }
}

// The writer: a graph-molecule record, or a multi-conformer record for a multi-conformer
// molecule.
bool WriteBinaryGraphMol(qzmolostream& out, QZMolBase& mol, std::uint32_t) {
  QZBinaryIOHandler& handler = out.GetBinaryIOHandler();
  if (mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>))
    return QZBinaryWriteObject<QZMCMolBase>(out.GetStream(), static_cast<const QZMCMolBase&>(mol), handler);
  return QZWriteBinaryObjectByType(out.GetStream(), mol, handler);
}

// One multi-conformer record, its rotor-offset reference coordinates in the conformers'
// precision for the write: 0, or 13 when the writer or the stream failed.
unsigned WriteBinaryMCMol(qzmolostream& out, QZMCMolBase& mol) {
  // Reference coordinates of rotor offsets are written in the conformers' precision;
  // the molecule gets its own item back afterwards, whatever happens.
  std::optional<QZRotorCartRestoreGuard> restore;
  if (QZHasRotorCartData(mol)) {
    const QZRotorOffsetConverterHandle converter = QZCreateRotorOffsetConverter(mol);
    const unsigned precision = QZGetMCMolCoordPrecision(mol);
    if (QZRotorOffsetConverterIsValid(converter) && static_cast<unsigned>(converter->GetPrecision()) != precision) {
      restore.emplace(mol);
      QZReplaceRotorCartData(mol, *converter.Get(), precision);
    }
  }
  return WriteMCRecord(out, mol) ? QZWriteCode::Written : QZWriteCode::StreamNotValid;
}

// The same for a molecule that must not change, written as it is unless its rotor-offset
// reference coordinates are not in its conformers' precision (then a copy is written).
std::optional<unsigned> WriteBinaryConstMCMol(qzmolostream& out, const QZMCMolBase& mol) {
  if (QZHasRotorCartData(mol)) {
    const QZRotorOffsetConverterHandle converter = QZCreateRotorOffsetConverter(mol);
    if (!QZRotorOffsetConverterIsValid(converter)) return QZWriteCode::StreamNotValid;
    if (static_cast<unsigned>(converter->GetPrecision()) != QZGetMCMolCoordPrecision(mol)) return std::nullopt;
  }
  return WriteMCRecord(out, mol) ? QZWriteCode::Written : QZWriteCode::StreamNotValid;
}

// Molecules left from a multi-conformer record read as single ones come first, as does a
// graph-molecule record: one per call unless the conformer test gathers them. Any other
// record is one whole multi-conformer molecule.
std::optional<bool> ReadBinaryMolecule(qzmolistream& in, QZMCMolBase& mol) {
  if (in.NumPendingMols() != 0) return std::nullopt;
  std::string tag;
  if (!QZBPeekTag(in.GetStream(), tag)) return false;
  if (tag != "QZMolBase") return ReadBinaryMCRecords(in, mol);
  return std::nullopt;
}

std::unique_ptr<QZTokenizerBase> BinaryTokenizer(std::uint32_t) { return std::make_unique<QZQZBTokenizer>(); }

constexpr QZFormatDescriptor kQZB{
    .code = QZFormat::QZB,
    .record = {"QZBinary v2", {"qzb"}, true, true, QZGenericFlavor::PerceiveRings, QZGenericFlavor::PerceiveRings,
               Rule::Subset(0), Rule::Subset(0), true},
    .read = &ReadBinaryGraphMol,
    .write = &WriteBinaryGraphMol,
    .tokenizer = &BinaryTokenizer,
    .multiRead = QZMultiRead::Whole,
    .readWhole = &ReadBinaryMolecule,
    .multiWrite = QZMultiWrite::Whole,
    .writeWhole = &WriteBinaryMCMol,
    .writeConst = &WriteBinaryConstMCMol,
    .outputCompression = QZRecordCompression::Plain,
    // A binary record keeps the aromaticity it was written with.
    .appliesAromaticityFlavor = false,
};

// As QZB, but a molecule that must not change is always written from a copy, and the
// aromaticity flavor applies to what is read.
constexpr QZFormatDescriptor kQZZ{
    .code = QZFormat::QZZ,
    .record = {"Zstd Compressed QZBinary", {"qzz"}, true, true, QZGenericFlavor::PerceiveRings,
               QZGenericFlavor::PerceiveRings, Rule::Subset(0), Rule::Subset(0), true},
    .read = &ReadBinaryGraphMol,
    .write = &WriteBinaryGraphMol,
    .tokenizer = &BinaryTokenizer,
    .multiRead = QZMultiRead::Whole,
    .readWhole = &ReadBinaryMolecule,
    .multiWrite = QZMultiWrite::Whole,
    .writeWhole = &WriteBinaryMCMol,
    .outputCompression = QZRecordCompression::Zstd,
};

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kQZB) && QZRegisterFormat(kQZZ);

}  // namespace

}  // namespace QZChem
