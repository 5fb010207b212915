// Building crystal molecules: bonding the sites and joining the fragments that the cell
// cuts apart.
// - BM_CrystalRealBlocks: the 16 ordered acylurea structures of tests/data/crystal_real.txt
//   with every coordinate wrapped into the cell, so that each molecule arrives in pieces.
// - BM_CrystalWaterCell: a P1 cell holding 3,000 water molecules (9,000 sites) well apart:
//   no join is possible, and every fragment is tried against every cluster.
// - BM_CrystalWaterMinimumImageBonds: the bonds of the same cell's sites by minimum-image
//   distances with the hydrogen rule, as the hydrogen check of the reader finds them.
// - BM_CrystalWaterCellHeap/N: the peak heap of building a cell of N water molecules, as
//   counters (linear memory keeps the bytes per site flat).
// - BM_CrystalReadHashizume: the whole block reader (parse, sites, filters, checks,
//   bonding, joining) on the 20 structures of tests/data/crystal_hashizume.cif.gz, each
//   block's text on its own.
// - BM_CrystalWriteHashizume: the crystal writer on the 20 molecules read.
// scripts/bench_crystal_openbabel.py runs these beside Open Babel's CIF reader and writer.

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "chem/cif/crystal_geometry.h"
#include "chem/cif/crystal_read.h"
#include "chem/cif/crystal_records.h"
#include "chem/cif/crystal_write.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/elements.h"
#include "chem/model/mol_handle.h"
#include "heap_counter.h"
#include "platform/gzip_stream.h"
#include "platform/memory_stream.h"

namespace {

using namespace QZChem;

std::vector<CifCrystalBlock> WrappedRealBlocks() {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/tests/data/crystal_real.txt");
  std::vector<CifCrystalBlock> blocks;
  std::vector<double> cell;
  VecOfCifFileAtomSites sites;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    fields >> word;
    if (word == "cell") {
      cell.assign(6, 0.0);
      for (double& v : cell) fields >> v;
      for (std::size_t i = 3; i < 6; ++i) cell[i] *= std::numbers::pi / 180;
    } else if (word == "site") {
      std::string label, symbol;
      double x = 0, y = 0, z = 0;
      fields >> label >> symbol >> x >> y >> z;
      sites.emplace_back(label, QZGetAtomicNumFromSymbol(symbol.c_str()), x - std::floor(x), y - std::floor(y),
                         z - std::floor(z));
    } else if (word == "end") {
      CifCrystalBlock block;
      block.entry = QZCifFileEntry("", "?", "?", "?", 2, cell, {"x,y,z", "-x,-y,-z"}, {});
      block.valid = block.entry.IsValid();
      block.sites.success = true;
      block.sites.keptSites = std::move(sites);
      sites.clear();
      blocks.push_back(std::move(block));
    }
  }
  return blocks;
}

void BM_CrystalRealBlocks(benchmark::State& state) {
  const std::vector<CifCrystalBlock> blocks = WrappedRealBlocks();
  if (blocks.size() != 16) {
    state.SkipWithError("tests/data/crystal_real.txt missing");
    return;
  }
  for (auto _ : state) {
    for (const CifCrystalBlock& block : blocks) {
      QZGraphMol mol;
      benchmark::DoNotOptimize(block.MakeMol(*mol));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(blocks.size()));
}
BENCHMARK(BM_CrystalRealBlocks)->Unit(benchmark::kMillisecond);

// Water molecules on a grid of 15 x 15 points per layer, 3.1 angstrom apart in a cube
// just large enough for the 3,000 of the benchmark.
CifCrystalBlock WaterCell(int molecules) {
  constexpr int kSide = 15;
  constexpr double kEdge = kSide * 3.1;
  CifCrystalBlock block;
  block.entry = QZCifFileEntry("", "?", "?", "?", 1,
                               {kEdge, kEdge, kEdge, std::numbers::pi / 2, std::numbers::pi / 2, std::numbers::pi / 2},
                               {"x,y,z"}, {});
  block.valid = block.entry.IsValid();
  block.sites.success = true;
  for (int n = 0; n < molecules; ++n) {
    const double x = (n % kSide + 0.25) / kSide, y = (n / kSide % kSide + 0.25) / kSide,
                 z = (n / (kSide * kSide) + 0.25) / kSide;
    block.sites.keptSites.emplace_back("O", 8, x, y, z);
    block.sites.keptSites.emplace_back("H", 1, x + 0.96 / kEdge, y, z);
    block.sites.keptSites.emplace_back("H", 1, x - 0.24 / kEdge, y + 0.93 / kEdge, z);
  }
  return block;
}

void BM_CrystalWaterCell(benchmark::State& state) {
  const CifCrystalBlock block = WaterCell(3000);
  for (auto _ : state) {
    QZGraphMol mol;
    benchmark::DoNotOptimize(block.MakeMol(*mol));
  }
}
BENCHMARK(BM_CrystalWaterCell)->Unit(benchmark::kMillisecond);

void BM_CrystalWaterMinimumImageBonds(benchmark::State& state) {
  const CifCrystalBlock block = WaterCell(3000);
  std::vector<double> matrix;
  block.entry.GetFractionalToCartesianMatrix(matrix);
  for (auto _ : state)
    benchmark::DoNotOptimize(GetBondMatrixForCifFileAtomSites(block.sites.keptSites, true, true, matrix));
}
BENCHMARK(BM_CrystalWaterMinimumImageBonds)->Unit(benchmark::kMillisecond);

void BM_CrystalWaterCellHeap(benchmark::State& state) {
  const int molecules = static_cast<int>(state.range(0));
  const CifCrystalBlock block = WaterCell(molecules);
  long long peak = 0;
  for (auto _ : state) {
    QZBench::ResetPeakBytes();
    const long long before = QZBench::g_liveBytes.load();
    {
      QZGraphMol mol;
      benchmark::DoNotOptimize(block.MakeMol(*mol));
    }
    peak = QZBench::g_peakBytes.load() - before;
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_bytes_per_site"] = static_cast<double>(peak) / (3.0 * molecules);
}
BENCHMARK(BM_CrystalWaterCellHeap)->Arg(1000)->Arg(2000)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The (name, text) of each block of the file with a cell, cut at the lines that start
// with "data_".
std::vector<std::pair<std::string, std::string>> HashizumeBlocks() {
  std::vector<std::pair<std::string, std::string>> blocks;
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/tests/data/crystal_hashizume.cif.gz", std::ios::binary);
  const std::string gz((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QZPlatform::qzisstream bytes;
  bytes.open(gz.data(), gz.size(), false);
  QZPlatform::qzigzstream unzip(&bytes, false);
  std::string text;
  char buffer[65536];
  while (const std::size_t got = unzip.read(buffer, sizeof buffer)) text.append(buffer, got);
  std::vector<std::size_t> starts;
  for (std::size_t p = text.find("\ndata_"); p != std::string::npos; p = text.find("\ndata_", p + 1)) starts.push_back(p + 1);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    std::string block = text.substr(starts[k], (k + 1 < starts.size() ? starts[k + 1] : text.size()) - starts[k]);
    if (block.find("_cell_length_a") == std::string::npos) continue;
    std::string name = block.substr(5, block.find('\n') - 5);
    blocks.emplace_back(std::move(name), std::move(block));
  }
  return blocks;
}

void BM_CrystalReadHashizume(benchmark::State& state) {
  const auto blocks = HashizumeBlocks();
  if (blocks.size() != 20) {
    state.SkipWithError("tests/data/crystal_hashizume.cif.gz missing");
    return;
  }
  qzmolistream stream;
  for (auto _ : state) {
    for (const auto& [name, text] : blocks) {
      QZGraphMol mol;
      if (!QZReadCifCrystalBlock(stream, *mol, name, text, 0x41FF)) state.SkipWithError("a block was not read");
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(blocks.size()));
}
BENCHMARK(BM_CrystalReadHashizume)->Unit(benchmark::kMillisecond);

void BM_CrystalWriteHashizume(benchmark::State& state) {
  const auto blocks = HashizumeBlocks();
  std::vector<QZGraphMol> mols(blocks.size());
  qzmolistream stream;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    QZReadCifCrystalBlock(stream, *mols[i], blocks[i].first, blocks[i].second, 0x41FF);
  if (mols.size() != 20) {
    state.SkipWithError("tests/data/crystal_hashizume.cif.gz missing");
    return;
  }
  qzmolostream out;
  for (auto _ : state) {
    out.openstring();
    for (QZGraphMol& mol : mols) QZWriteCifCrystalMolecule(out, *mol, 0);
    benchmark::DoNotOptimize(out.GetString());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mols.size()));
}
BENCHMARK(BM_CrystalWriteHashizume)->Unit(benchmark::kMillisecond);

}  // namespace
