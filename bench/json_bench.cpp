// Generic-data JSON of real SD data: each record's data items (int, double or string, by
// what their text holds) are written as one "container" document, and read back.
//
// scripts/bench_json.sh runs this beside Python's json.dumps and json.loads of the same
// items as dicts: it sets QZ_JSON_BENCH_ITEMS to a file of the items (see sd_items.h).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "chem/json/generic_data_json.h"
#include "chem/json/json_document.h"
#include "sd_items.h"
#include "system/container.h"

using namespace QZChem;

namespace {

struct Data {
  std::size_t items = 0;
  std::vector<QZSystem::QZContainer> records;
  std::vector<std::string> texts;  // each record's document

  Data() : records(Bench::LoadSDItems("QZ_JSON_BENCH_ITEMS", items)) {
    for (const auto& record : records) {
      QZMolJSONWriter writer;
      QZWriteContainerJSON(record, writer, 0);
      texts.emplace_back(writer.GetText());
    }
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

bool Missing(benchmark::State& state, const Data& data) {
  if (!data.records.empty()) return false;
  state.SkipWithError("no items: run scripts/bench_json.sh (it sets QZ_JSON_BENCH_ITEMS)");
  return true;
}

void JSONWriteContainers(benchmark::State& state) {
  const Data& data = TheData();
  if (Missing(state, data)) return;
  for (auto _ : state) {
    for (const auto& record : data.records) {
      QZMolJSONWriter writer;
      QZWriteContainerJSON(record, writer, 0);
      benchmark::DoNotOptimize(writer.GetText().size());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.items));
}
BENCHMARK(JSONWriteContainers)->Unit(benchmark::kMicrosecond);

void JSONReadContainers(benchmark::State& state) {
  const Data& data = TheData();
  if (Missing(state, data)) return;
  // A reader of many documents keeps its parse memory: each document's values go into
  // one buffer that is reused.
  static char pool[1 << 16];
  for (auto _ : state) {
    for (const std::string& text : data.texts) {
      rapidjson::MemoryPoolAllocator<> allocator(pool, sizeof pool);
      rapidjson::Document document(&allocator);
      QZSystem::QZContainer record;
      if (!QZJSONParseDocument(document, text.c_str()) || !QZReadContainerJSON(record, document))
        state.SkipWithError("a document did not read");
      benchmark::DoNotOptimize(record);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.items));
}
BENCHMARK(JSONReadContainers)->Unit(benchmark::kMicrosecond);

}  // namespace
