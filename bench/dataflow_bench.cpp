// Data-flow varints: 10 million values drawn like the numbers of real records, written
// into a buffer made large enough beforehand and read back, beside protobuf's coded streams
// (CodedOutputStream::WriteVarint64, CodedInputStream::ReadVarint64) on the same values
// when protobuf is installed (libprotobuf-dev; scripts/setup-debian.sh --bench).
//
//   BM_WriteVarints / BM_ReadVarints                   QZByteWriter, QZByteReader
//   BM_ProtobufWriteVarint64 / BM_ProtobufReadVarint64 the same values as unsigned 64-bit
//
// Items are varints; bytes are encoded bytes (protobuf spends ten on a negative number).
// The values: 45% indexes and counts below 64, 20% counts and lengths up to 65535, 18%
// metadata ids, 15% small negative numbers, 2% full 64-bit numbers, in random order.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dataflow/byte_forms.h"
#include "dataflow/meta_ids.h"

#ifdef QZ_HAVE_PROTOBUF
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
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

}  // namespace
