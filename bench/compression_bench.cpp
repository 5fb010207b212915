// The gzip streams and the gz and zstd buffer codecs on real data: two gzip
// files of the RDKit data and a 43 MB HTML file. Throughput counts uncompressed
// bytes, in both directions.
//
// scripts/bench_compression.sh runs this beside Python's gzip and zlib and the
// zstd tool on the same bytes: it sets QZ_COMPRESSION_BENCH_DIR to a folder of
// NAME.raw, NAME.gz and NAME.zst files. Without it the data is made here.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/buffer_codec.h"
#include "platform/gzip_stream.h"
#include "platform/memory_stream.h"

using namespace QZPlatform;

namespace {

// One input in the three forms the benchmarks need: raw is the reference for sizes and the input
// of the compressors, gz and zst feed the decoders.
struct DataSet {
  std::string name;
  std::string raw;
  std::string gz;
  std::string zst;
};

// A file that cannot be opened gives an empty string, which loadDataSets later uses to drop the
// set.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Source {
  const char* name;
  const char* path;  // a .gz file, or plain data
};

const Source Sources[] = {
    {"fpscores.pkl", "/usr/share/RDKit/Contrib/SA_Score/fpscores.pkl.gz"},
    {"publicnp.model", "/usr/share/RDKit/Contrib/NP_Score/publicnp.model.gz"},
    {"nibr2019.html", "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/FilterSet_NIBR2019_wPubChemExamples.html"},
};

std::vector<DataSet> loadDataSets() {
  std::vector<DataSet> sets;
  // Any value that is set counts, even an empty one, which would make the stem "/fpscores.pkl".
  // With a folder, the packed forms are read as they are and nothing is compressed here.
  const char* dir = std::getenv("QZ_COMPRESSION_BENCH_DIR");
  for (const Source& source : Sources) {
    DataSet set{source.name, "", "", ""};
    if (dir != nullptr) {
      const std::string stem = std::string(dir) + "/" + source.name;
      set.raw = slurp(stem + ".raw");
      set.gz = slurp(stem + ".gz");
      set.zst = slurp(stem + ".zst");
    } else {
      const std::string bytes = slurp(source.path);
      // 1F 8B are the first two bytes of a gzip file. Both sides are char, so the test for 8B
      // holds whether char is signed or not.
      if (bytes.size() > 2 && bytes[0] == '\x1F' && bytes[1] == '\x8B') {
        set.gz = bytes;
        QZDecompressBuffer(set.raw, bytes.data(), bytes.size(), "gz");
      } else {
        set.raw = bytes;
        QZCompressBuffer(set.gz, bytes.data(), bytes.size(), "gz");
      }
      // Runs after either branch because it needs raw, which the gzip branch has only once it has
      // unpacked the file.
      QZCompressBuffer(set.zst, set.raw.data(), set.raw.size(), "zstd");
    }
    // A set lacking any form is left out, so a missing data file means fewer benchmarks, not an
    // error.
    if (!set.raw.empty() && !set.gz.empty() && !set.zst.empty()) sets.push_back(std::move(set));
  }
  return sets;
}

void countBytes(benchmark::State& state, const DataSet& set) {
  // Counts raw bytes even when the input is packed: 10 iterations over 43 MB report 430 MB, so
  // rates in both directions compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.raw.size()));
}

void GzStreamRead(benchmark::State& state, const DataSet& set) {
  // The 65,536-byte buffer is made once, outside the timed loop; the streams are built anew in
  // each iteration and are timed.
  std::vector<char> chunk(1 << 16);
  for (auto _ : state) {
    auto bytes = std::make_unique<qzisstream>();
    bytes->open(set.gz.data(), set.gz.size(), false);
    // Declared after bytes, so it is destroyed first and its source stream outlives it.
    auto gz = std::make_unique<qzigzstream>(bytes.get(), false);
    std::size_t total = 0;
    while (std::size_t got = gz->read(chunk.data(), chunk.size())) total += got;
    if (total != set.raw.size() || gz->failed()) state.SkipWithError("decoded the wrong bytes");
  }
  countBytes(state, set);
}

void GzStreamWrite(benchmark::State& state, const DataSet& set) {
  for (auto _ : state) {
    auto text = std::make_unique<qzosstream>();
    {
      // The inner scope destroys the gzip stream before text is read, so anything it writes on
      // closing is included in the size.
      auto gz = std::make_unique<qzogzstream>(text.get(), false);
      gz->write(set.raw.data(), set.raw.size());
    }
    benchmark::DoNotOptimize(text->str().size());
  }
  countBytes(state, set);
}

void Decompress(benchmark::State& state, const DataSet& set, const char* method) {
  // Compares the method's characters, not its pointer; any method but "gz" selects the zstd bytes.
  const std::string& packed = std::string(method) == "gz" ? set.gz : set.zst;
  for (auto _ : state) {
    // A new string per iteration, so growing the output is part of the time.
    std::string out;
    if (!QZDecompressBuffer(out, packed.data(), packed.size(), method) || out.size() != set.raw.size())
      state.SkipWithError("decoded the wrong bytes");
    benchmark::DoNotOptimize(out.data());
  }
  countBytes(state, set);
}

void Compress(benchmark::State& state, const DataSet& set, const char* method) {
  for (auto _ : state) {
    std::string out;
    QZCompressBuffer(out, set.raw.data(), set.raw.size(), method);
    benchmark::DoNotOptimize(out.data());
  }
  countBytes(state, set);
}

}  // namespace

int main(int argc, char** argv) {
  // The lambdas below hold references into this vector and run only in RunSpecifiedBenchmarks, so
  // it must stay alive and unchanged until then.
  static const std::vector<DataSet> sets = loadDataSets();
  for (const DataSet& set : sets) {
    const auto add = [&](const std::string& what, auto&& run) {
      benchmark::RegisterBenchmark((what + "/" + set.name).c_str(), run)->Unit(benchmark::kMillisecond);
    };
    add("GzStreamRead", [&set](benchmark::State& s) { GzStreamRead(s, set); });
    add("GzStreamWrite", [&set](benchmark::State& s) { GzStreamWrite(s, set); });
    add("GzDecompressBuffer", [&set](benchmark::State& s) { Decompress(s, set, "gz"); });
    add("GzCompressBuffer", [&set](benchmark::State& s) { Compress(s, set, "gz"); });
    add("ZstdDecompressBuffer", [&set](benchmark::State& s) { Decompress(s, set, "zstd"); });
    add("ZstdCompressBuffer", [&set](benchmark::State& s) { Compress(s, set, "zstd"); });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
