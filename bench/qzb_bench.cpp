// Generic-data blocks of real SD data: each record's data items (int, double or string,
// by what their text holds) are written as one "QZBasePOD" record, and read back.
//
// scripts/bench_qzb.sh runs this beside Python's pickle of the same items as dicts: it
// sets QZ_QZB_BENCH_ITEMS to a file of the items, one per line as record number, kind
// (i, d or s), name and value separated by tabs, with backslash, tab and line break
// escaped as \\, \t and \n.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/binary/generic_data.h"
#include "chem/binary/io_handler.h"
#include "platform/memory_stream.h"
#include "sd_items.h"
#include "system/container.h"

using namespace QZChem;
using QZChem::Bench::LoadSDItems;

namespace {

struct Data {
  std::size_t items = 0;
  std::vector<QZSystem::QZContainer> records;
  std::vector<std::string> blocks;  // the payload of each record's "QZBasePOD" record
  std::unique_ptr<QZBinaryIOHandler> handler = std::make_unique<QZBinaryIOHandler>();

  Data() : records(LoadSDItems("QZ_QZB_BENCH_ITEMS", items)) {
    QZBinaryIOHandler::SetupChemHandlers(*handler, false, false);
    auto out = std::make_unique<QZPlatform::qzosstream>();
    for (const auto& record : records) {
      out->clear();
      QZBWriteGenericData(*out, record, nullptr, *handler);
      blocks.push_back(out->str());
    }
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

bool Missing(benchmark::State& state, const Data& data) {
  if (!data.records.empty()) return false;
  state.SkipWithError("no items: run scripts/bench_qzb.sh (it sets QZ_QZB_BENCH_ITEMS)");
  return true;
}

void QZBWriteBlocks(benchmark::State& state) {
  const Data& data = TheData();
  if (Missing(state, data)) return;
  // A stream that drops what it is given: the cost of the bytes, not of keeping them.
  auto out = std::make_unique<QZPlatform::qzostream>();
  for (auto _ : state) {
    for (const auto& record : data.records) QZBWriteGenericData(*out, record, "QZBasePOD", *data.handler);
    benchmark::DoNotOptimize(out->tell());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.items));
}
BENCHMARK(QZBWriteBlocks)->Unit(benchmark::kMicrosecond);

void QZBReadBlocks(benchmark::State& state) {
  const Data& data = TheData();
  if (Missing(state, data)) return;
  auto in = std::make_unique<QZPlatform::qzisstream>();
  for (auto _ : state) {
    for (const std::string& block : data.blocks) {
      QZSystem::QZContainer record;
      in->open(block.data(), block.size(), false);
      if (QZBReadGenericData(*in, record, block.size(), *data.handler) != QZBSuccess)
        state.SkipWithError("a block did not read");
      benchmark::DoNotOptimize(record);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.items));
}
BENCHMARK(QZBReadBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace
