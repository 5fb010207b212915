// libFuzzer target for the data-flow value conversions and the record writer: any bytes
// must convert or be refused, never crash, hang or leak.
//
// The first byte picks what the rest is fed to: 0 "Chem.MolVec" BytesToJSON (through
// QZDecodeMolVector), 1 its JSONToBytes, 2 "Chem.Mol" BytesToJSON, 3 its JSONToBytes,
// 4 and up a record built by the rest, read as a list of operations (fields of several
// types with values, nulls and pending values, metadata, shared and self-referring
// sub-records and record values, extra chunks), written and checked to be one whole
// chunk. A record that reaches itself or nests too deeply (std::invalid_argument) is the
// expected failure.
//
//   build/fz/bin/dataflow_values_fuzz -max_len=4096 CORPUS fuzz/corpus/dataflow_values

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataflow/byte_forms.h"
#include "dataflow/mol_field_types.h"
#include "dataflow/record.h"
#include "dataflow/record_v1.h"
#include "fuzz_support.h"

using namespace QZDataFlow;

namespace {

const char* const kTypes[] = {"Int", "String", "Blob", "Record", "RecordVec", "Range", "Chem.Mol", "Chem.MolVec", "Mol", ""};

// Takes bytes from the front of the input.
struct Ops {
  std::span<const std::uint8_t> rest;
  std::uint8_t Byte() {
    if (rest.empty()) return 0;
    const std::uint8_t b = rest.front();
    rest = rest.subspan(1);
    return b;
  }
  QZBytes Bytes() {
    const std::size_t n = std::min<std::size_t>(Byte() % 16, rest.size());
    QZBytes b(rest.begin(), rest.begin() + n);
    rest = rest.subspan(n);
    return b;
  }
  std::string Text() {
    const QZBytes b = Bytes();
    return std::string(b.begin(), b.end());
  }
};

QZFieldBase Field(Ops& in) {
  QZFieldBase field(in.Text(), QZFieldMeta(), in.Byte() & 1, in.Byte() & 1);
  field.typeName = kTypes[in.Byte() % std::size(kTypes)];
  field.matchByType = (in.Byte() % 8) == 0;
  return field;
}

void Operate(Ops& in, const std::vector<std::shared_ptr<QZRecord>>& records) {
  for (int op = 0; op < 64 && !in.rest.empty(); ++op) {
    QZRecord& record = *records[in.Byte() % records.size()];
    switch (in.Byte() % 9) {
      case 0:
        record.SetValue(Field(in), in.Bytes());
        break;
      case 1:
        record.SetNull(Field(in));
        break;
      case 2:
        record.SetPendingValue(Field(in), std::make_shared<std::string>(in.Text()));
        break;
      case 3:
        record.SetPendingValue(QZField<QZRecord>(in.Text()), records[in.Byte() % records.size()]);
        break;
      case 4: {
        auto list = std::make_shared<QZOptionalRecords>();
        list->emplace_back(std::nullopt);
        list->emplace_back(std::in_place, *records[in.Byte() % records.size()]);
        record.SetPendingValue(QZField<QZOptionalRecords>(in.Text()), list);
        break;
      }
      case 5:
        record.AddSubRecord(Field(in), in.Text(), records[in.Byte() % records.size()]);
        break;
      case 6: {
        QZFieldBase field = Field(in);
        const std::uint32_t id = 0x01000000u * (in.Byte() % 11) + 0x10000u * (in.Byte() % 3) + in.Byte() % 4;
        field.meta.AddFlag(id).AddAttribute(id, static_cast<std::int32_t>(in.Byte()) - 128).AddAttribute(id, 0.5);
        field.meta.AddAttribute(id, in.Text());
        record.Impl().AddField(field, record.NextFieldIndex(field), false);
        break;
      }
      case 7:
        record.Impl().extraChunks.push_back(in.Bytes());
        break;
      default:
        record.RemoveField(Field(in));
        break;
    }
  }
}

void BuildAndWrite(Ops& in) {
  const std::vector<std::shared_ptr<QZRecord>> records = {std::make_shared<QZRecord>(), std::make_shared<QZRecord>(),
                                                          std::make_shared<QZRecord>()};
  // Copying a record encodes its pending record values, which may reach themselves.
  try {
    Operate(in, records);
  } catch (const std::invalid_argument&) {
  }
  for (const auto& record : records) {
    try {
      const QZBytes bytes = QZWriteRecordV1(*record);
      // One chunk, keyed "record.v1", and nothing after it.
      QZByteReader reader(bytes);
      bool error = false;
      const QZBytes key = reader.ReadBytes(error);
      Check(!error && std::string(key.begin(), key.end()) == "record.v1");
      reader.ReadBytes(error);
      Check(!error && reader.AtEnd());
    } catch (const std::invalid_argument&) {
      // A record that reaches itself.
    }
  }
  // Break the cycles the operations made, so that the records are freed.
  for (const auto& record : records) {
    record->Impl().subRecords.clear();
    record->Impl().pendingValues.clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  if (size < 1) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::string text(rest.begin(), rest.end());
  const QZFieldTypeHandler* mol = QZGetFieldTypeRegistry().Find("Chem.Mol");
  const QZFieldTypeHandler* mols = QZGetFieldTypeRegistry().Find("Chem.MolVec");
  Check(mol != nullptr && mols != nullptr);
  switch (data[0] % 5) {
    case 0:
      mols->BytesToJSON(rest);
      break;
    case 1:
      mols->JSONToBytes(text);
      break;
    case 2:
      mol->BytesToJSON(rest);
      break;
    case 3:
      mol->JSONToBytes(text);
      break;
    default: {
      Ops in{rest};
      BuildAndWrite(in);
      break;
    }
  }
  return 0;
}
