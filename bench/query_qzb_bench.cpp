// The desalter's 148 bundled patterns, compiled as the desalter compiles them, written as
// query records and read back into fresh query molecules.
//
// scripts/bench_query_qzb.sh runs this beside RDKit's Chem.Mol.ToBinary() and
// Chem.Mol(bytes) of Chem.MolFromSmarts of the same SMARTS; the counter bytes_per_pattern
// is the record size.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/binary/query_records.h"
#include "chem/search/query_mol.h"
#include "chem/search/sub_search.h"
#include "desalt/bundled_patterns.h"
#include "desalt/desalter.h"
#include "platform/memory_stream.h"

using namespace QZChem;

namespace {

// The patterns stay here beside their records because the write benchmark serializes them again,
// while the read benchmark needs only the records and the handler.
struct Data {
  QZDESALT::PatternList patterns;
  std::vector<std::string> records;
  std::size_t bytes = 0;
  std::unique_ptr<QZBinaryIOHandler> handler = std::make_unique<QZBinaryIOHandler>();

  Data() {
    // The handler is set up before the first write, and the same one later serves both benchmarks,
    // so records are read with the setup they were written with.
    QZBinaryIOHandler::SetupChemHandlers(*handler, false, false);
    // Salt patterns come first, then solvent patterns, and records keeps that same order.
    for (const std::string_view text : {QZDESALT::SaltPatternText, QZDESALT::SolventPatternText}) {
      std::istringstream in{std::string(text)};
      for (QZDESALT::DesaltPattern& pattern : QZDESALT::Desalter::LoadPatterns(in, "bundled"))
        patterns.push_back(std::move(pattern));
    }
    auto out = std::make_unique<QZPlatform::qzosstream>();
    for (const auto& pattern : patterns) {
      // One stream serves all patterns, so it is emptied before each one. Otherwise str() would
      // return the earlier records as well.
      out->clear();
      QZBinaryWriteObject<QZQMolBase>(*out, pattern.matcher->GetQueryMol(), *handler);
      records.push_back(out->str());
      bytes += records.back().size();
    }
  }
};

const Data& TheData() {
  // Compiling the patterns and writing the records happens once, on the first call, which both
  // benchmarks make ahead of their timed loops.
  static const Data data;
  return data;
}

void BM_WriteQZBQueries(benchmark::State& state) {
  const Data& data = TheData();
  auto out = std::make_unique<QZPlatform::qzostream>();  // drops what it is given
  for (auto _ : state)
    for (const auto& pattern : data.patterns)
      benchmark::DoNotOptimize(QZBinaryWriteObject<QZQMolBase>(*out, pattern.matcher->GetQueryMol(), *data.handler));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.patterns.size()));
  // The average comes from the records stored in Data, since the stream written to in the loop
  // keeps nothing to measure.
  state.counters["bytes_per_pattern"] = static_cast<double>(data.bytes) / static_cast<double>(data.patterns.size());
}
BENCHMARK(BM_WriteQZBQueries)->Name("BM_WriteQZBQueries/Patterns")->Unit(benchmark::kMicrosecond);

void BM_ReadQZBQueries(benchmark::State& state) {
  const Data& data = TheData();
  auto in = std::make_unique<QZPlatform::qzisstream>();
  for (auto _ : state)
    for (const std::string& record : data.records) {
      // Pointer and length are passed because a binary record may contain zero bytes. One input
      // stream is reopened for each record.
      in->open(record.data(), record.size(), false);
      std::unique_ptr<QZQMolBase> query;
      // New fills the pointer with an empty query for the read, so its allocation and release are
      // part of the measured time.
      QZQMolBase::New(query);
      benchmark::DoNotOptimize(QZBinaryReadObject<QZQMolBase>(*in, *query, *data.handler));
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.records.size()));
  state.counters["bytes_per_pattern"] = static_cast<double>(data.bytes) / static_cast<double>(data.records.size());
}
BENCHMARK(BM_ReadQZBQueries)->Name("BM_ReadQZBQueries/Patterns")->Unit(benchmark::kMicrosecond);

}  // namespace
