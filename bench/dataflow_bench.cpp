// Data-flow bytes. The peers are compiled in when they are installed
// (scripts/setup-debian.sh --bench): protobuf's coded streams (libprotobuf-dev) and
// msgpack-c++ (libmsgpack-cxx-dev).
//
// Varints: 10 million values drawn like the numbers of real records, written into a buffer
// made large enough beforehand and read back, beside protobuf's CodedOutputStream::
// WriteVarint64 and CodedInputStream::ReadVarint64 on the same values.
//
//   BM_WriteVarints / BM_ReadVarints                   QZByteWriter, QZByteReader
//   BM_ProtobufWriteVarint64 / BM_ProtobufReadVarint64 the same values as unsigned 64-bit
//
// Records, written as "record.v1" (items are records), beside msgpack-c++ packing the same
// names, indexes, type names, metadata and values as maps and arrays:
//
//   BM_WriteScalarRecord / BM_MsgpackScalarRecord      20 scalar fields ("Int", "Float",
//                      "String", "Bool"), each with a flag and an attribute, and a record
//                      attribute; the record is built and written in each iteration
//                      (BM_WriteBuiltScalarRecord: only written, the record built once)
//   BM_WriteRecordVecRecord / BM_MsgpackRecordVecRecord a record holding a "RecordVec" of
//                      100 records of 4 scalar fields, built and written in each iteration
//                      (BM_WriteBuiltRecordVecRecord: only written)
//
// Molecules: BM_WriteChemMolValues/NCI encodes the pre-read NCI molecules as "Chem.Mol"
// values (items are molecules); scripts/bench_dataflow_mol.sh runs it beside RDKit's
// Chem.Mol.ToBinary() followed by gzip.compress on the same molecules.
//
// Items are varints; bytes are encoded bytes (protobuf spends ten on a negative number).
// The values: 45% indexes and counts below 64, 20% counts and lengths up to 65535, 18%
// metadata ids, 15% small negative numbers, 2% full 64-bit numbers, in random order.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/model/mol_handle.h"
#include "dataflow/byte_forms.h"
#include "dataflow/meta_ids.h"
#include "dataflow/mol_field_types.h"
#include "dataflow/record.h"
#include "dataflow/record_v1.h"

#ifdef QZ_HAVE_PROTOBUF
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#endif
#ifdef QZ_HAVE_MSGPACK
#include <msgpack.hpp>
#endif

using namespace QZDataFlow;

namespace {

constexpr std::size_t kValues = 10'000'000;

const std::vector<std::int64_t>& Values() {
  static const std::vector<std::int64_t> values = [] {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, name] : QZMetaIdNames()) ids.push_back(id);
    std::mt19937_64 random(63);
    const auto logUniform = [&](unsigned maxBits) {
      const unsigned bits = static_cast<unsigned>(random() % maxBits) + 1;
      return static_cast<std::int64_t>(random() & ((std::uint64_t{1} << bits) - 1));
    };
    std::vector<std::int64_t> v(kValues);
    for (std::int64_t& x : v) {
      const unsigned pick = random() % 100;
      if (pick < 45)
        x = static_cast<std::int64_t>(random() % 64);
      else if (pick < 65)
        x = 64 + logUniform(16) % (65536 - 64);
      else if (pick < 83)
        x = ids[random() % ids.size()];
      else if (pick < 98)
        x = -1 - logUniform(10);
      else
        x = static_cast<std::int64_t>(random());
    }
    return v;
  }();
  return values;
}

const QZBytes& Encoded() {
  static const QZBytes bytes = [] {
    QZBytes b;
    QZByteWriter writer(b);
    for (const std::int64_t v : Values()) writer.WriteVarint(v);
    return b;
  }();
  return bytes;
}

void Count(benchmark::State& state, std::size_t bytes) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["bytes_per_varint"] = static_cast<double>(bytes) / kValues;
}

void BM_WriteVarints(benchmark::State& state) {
  const auto& values = Values();
  QZBytes buffer;
  buffer.reserve(Encoded().size());
  for (auto _ : state) {
    buffer.clear();
    QZByteWriter writer(buffer);
    for (const std::int64_t v : values) writer.WriteVarint(v);
    benchmark::DoNotOptimize(buffer.data());
  }
  Count(state, buffer.size());
}
BENCHMARK(BM_WriteVarints)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ReadVarints(benchmark::State& state) {
  const QZBytes& bytes = Encoded();
  for (auto _ : state) {
    QZByteReader reader(bytes);
    std::int64_t sum = 0;
    bool error = false;
    for (std::size_t k = 0; k < kValues; ++k) sum += reader.ReadVarintChecked(error);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(error);
  }
  Count(state, bytes.size());
}
BENCHMARK(BM_ReadVarints)->Unit(benchmark::kMillisecond)->MinTime(1.0);

#ifdef QZ_HAVE_PROTOBUF

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

const std::string& ProtobufEncoded() {
  static const std::string bytes = [] {
    std::string out;
    {
      google::protobuf::io::StringOutputStream stream(&out);
      CodedOutputStream coded(&stream);
      for (const std::int64_t v : Values()) coded.WriteVarint64(static_cast<std::uint64_t>(v));
    }
    return out;
  }();
  return bytes;
}

void BM_ProtobufWriteVarint64(benchmark::State& state) {
  const auto& values = Values();
  std::vector<std::uint8_t> buffer(ProtobufEncoded().size());
  std::int64_t size = 0;
  for (auto _ : state) {
    google::protobuf::io::ArrayOutputStream stream(buffer.data(), static_cast<int>(buffer.size()));
    {
      CodedOutputStream coded(&stream);
      for (const std::int64_t v : values) coded.WriteVarint64(static_cast<std::uint64_t>(v));
    }
    size = stream.ByteCount();
    benchmark::DoNotOptimize(buffer.data());
  }
  Count(state, static_cast<std::size_t>(size));
}
BENCHMARK(BM_ProtobufWriteVarint64)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ProtobufReadVarint64(benchmark::State& state) {
  const std::string& bytes = ProtobufEncoded();
  for (auto _ : state) {
    CodedInputStream coded(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    std::uint64_t sum = 0;
    bool ok = true;
    for (std::size_t k = 0; k < kValues; ++k) {
      std::uint64_t v = 0;
      ok &= coded.ReadVarint64(&v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(ok);
  }
  Count(state, bytes.size());
}
BENCHMARK(BM_ProtobufReadVarint64)->Unit(benchmark::kMillisecond)->MinTime(1.0);

#endif

// ---------------------------------------------------------------- records

// One scalar field as a program holds it before writing: its name, type, metadata and
// value (one of the three, by type).
struct Scalar {
  std::string name;
  std::string type;
  std::uint32_t flag;
  std::int32_t precision;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
};

constexpr std::uint32_t kReadonlyFlag = 0x04000007;
constexpr std::uint32_t kPrecisionAttribute = 0x06020000;
constexpr std::uint32_t kAnnotationAttribute = 0x01000002;

std::vector<Scalar> Scalars(std::size_t count, unsigned seed) {
  static const std::array<const char*, 4> types = {"Int", "Float", "String", "Bool"};
  std::mt19937_64 random(seed);
  std::vector<Scalar> scalars;
  for (std::size_t k = 0; k < count; ++k) {
    Scalar s;
    s.name = "field_" + std::to_string(k);
    s.type = types[k % types.size()];
    s.flag = kReadonlyFlag;
    s.precision = static_cast<std::int32_t>(random() % 8);
    s.integer = s.type == "Bool" ? static_cast<std::int64_t>(random() % 2)
                                 : static_cast<std::int64_t>(random() % 100000) - 50000;
    s.real = static_cast<double>(random() % 1000000) / 1000.0;
    s.text = "value " + std::to_string(random() % 100000);
    scalars.push_back(std::move(s));
  }
  return scalars;
}

QZBytes Encode(const Scalar& s) {
  QZBytes bytes;
  QZByteWriter writer(bytes);
  if (s.type == "Float")
    writer.WriteDouble(s.real);
  else if (s.type == "String")
    writer.WriteRaw(std::span(reinterpret_cast<const std::uint8_t*>(s.text.data()), s.text.size()));
  else if (s.type == "Bool")
    writer.WriteByte(static_cast<unsigned>(s.integer));
  else
    writer.WriteVarint(s.integer);
  return bytes;
}

void Fill(QZRecord& record, const std::vector<Scalar>& scalars) {
  for (const Scalar& s : scalars) {
    QZFieldMeta meta;
    meta.AddFlag(s.flag).SetAttribute(kPrecisionAttribute, s.precision);
    QZFieldBase field(s.name, std::move(meta), false, false);
    field.typeName = s.type;
    record.SetValue(field, Encode(s));
  }
}

const std::vector<Scalar>& ScalarRecord() {
  static const std::vector<Scalar> scalars = Scalars(20, 64);
  return scalars;
}

const std::vector<std::vector<Scalar>>& RecordVecElements() {
  static const std::vector<std::vector<Scalar>> elements = [] {
    std::vector<std::vector<Scalar>> e;
    for (unsigned k = 0; k < 100; ++k) e.push_back(Scalars(4, 100 + k));
    return e;
  }();
  return elements;
}

void CountRecords(benchmark::State& state, std::size_t bytes) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["bytes_per_record"] = static_cast<double>(bytes);
}

void BM_WriteScalarRecord(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    QZRecord record;
    record.Impl().meta.AddAttribute(kAnnotationAttribute, "bench");
    Fill(record, ScalarRecord());
    const QZBytes bytes = QZWriteRecordV1(record);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  CountRecords(state, size);
}
BENCHMARK(BM_WriteScalarRecord)->MinTime(1.0);

// The writing alone, of a record built once.
void BM_WriteBuiltScalarRecord(benchmark::State& state) {
  QZRecord record;
  record.Impl().meta.AddAttribute(kAnnotationAttribute, "bench");
  Fill(record, ScalarRecord());
  std::size_t size = 0;
  for (auto _ : state) {
    const QZBytes bytes = QZWriteRecordV1(record);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  CountRecords(state, size);
}
BENCHMARK(BM_WriteBuiltScalarRecord)->MinTime(1.0);

void BM_WriteRecordVecRecord(benchmark::State& state) {
  const QZField<QZOptionalRecords> listField("elements");
  std::size_t size = 0;
  for (auto _ : state) {
    auto list = std::make_shared<QZOptionalRecords>();
    list->reserve(RecordVecElements().size());
    for (const std::vector<Scalar>& element : RecordVecElements()) Fill(list->emplace_back(std::in_place).value(), element);
    QZRecord record;
    record.SetPendingValue(listField, std::move(list));
    const QZBytes bytes = QZWriteRecordV1(record);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  CountRecords(state, size);
}
BENCHMARK(BM_WriteRecordVecRecord)->MinTime(1.0);

// The writing alone: the list is built once and its pending value encoded again each time.
void BM_WriteBuiltRecordVecRecord(benchmark::State& state) {
  auto list = std::make_shared<QZOptionalRecords>();
  for (const std::vector<Scalar>& element : RecordVecElements()) Fill(list->emplace_back(std::in_place).value(), element);
  QZRecord record;
  const std::uint32_t index = record.SetPendingValue(QZField<QZOptionalRecords>("elements"), list);
  std::size_t size = 0;
  for (auto _ : state) {
    record.Impl().pendingValues.at(index).encoded = false;
    const QZBytes bytes = QZWriteRecordV1(record);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  CountRecords(state, size);
}
BENCHMARK(BM_WriteBuiltRecordVecRecord)->MinTime(1.0);

#ifdef QZ_HAVE_MSGPACK

// A field as an array: name, index, type name, declaration flag, flags, attributes (a map
// of id to value) and the value.
template <class Packer>
void PackScalars(Packer& packer, const std::vector<Scalar>& scalars) {
  packer.pack_array(static_cast<std::uint32_t>(scalars.size()));
  std::uint32_t index = 0;
  for (const Scalar& s : scalars) {
    packer.pack_array(7);
    packer.pack(s.name);
    packer.pack(++index);
    packer.pack(s.type);
    packer.pack(false);
    packer.pack_array(1);
    packer.pack(s.flag);
    packer.pack_map(1);
    packer.pack(kPrecisionAttribute);
    packer.pack(s.precision);
    if (s.type == "Float")
      packer.pack(s.real);
    else if (s.type == "String")
      packer.pack(s.text);
    else if (s.type == "Bool")
      packer.pack(s.integer != 0);
    else
      packer.pack(s.integer);
  }
}

void BM_MsgpackScalarRecord(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(2);
    packer.pack_map(1);
    packer.pack(kAnnotationAttribute);
    packer.pack(std::string_view("bench"));
    PackScalars(packer, ScalarRecord());
    size = buffer.size();
    benchmark::DoNotOptimize(buffer.data());
  }
  CountRecords(state, size);
}
BENCHMARK(BM_MsgpackScalarRecord)->MinTime(1.0);

void BM_MsgpackRecordVecRecord(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(1);
    packer.pack_array(5);
    packer.pack(std::string_view("elements"));
    packer.pack(1u);
    packer.pack(std::string_view("RecordVec"));
    packer.pack(false);
    packer.pack_array(static_cast<std::uint32_t>(RecordVecElements().size()));
    for (const std::vector<Scalar>& element : RecordVecElements()) PackScalars(packer, element);
    size = buffer.size();
    benchmark::DoNotOptimize(buffer.data());
  }
  CountRecords(state, size);
}
BENCHMARK(BM_MsgpackRecordVecRecord)->MinTime(1.0);

#endif

// ---------------------------------------------------------------- molecules

void BM_WriteChemMolValues(benchmark::State& state) {
  std::vector<QZChem::QZMol> mols;
  for (const auto& graph : QZBench::ReadMolecules(QZBench::kNci)) mols.emplace_back(*graph, 1);
  const QZFieldTypeHandler* handler = QZGetFieldTypeRegistry().Find("Chem.Mol");
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (QZChem::QZMol& mol : mols) bytes += handler->ObjectToBytes(&mol).size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mols.size()));
  state.counters["bytes_per_molecule"] = static_cast<double>(bytes) / static_cast<double>(mols.size());
}
BENCHMARK(BM_WriteChemMolValues)->Name("BM_WriteChemMolValues/NCI")->Unit(benchmark::kMillisecond);

}  // namespace
