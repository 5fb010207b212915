// Building crystal molecules: bonding the sites and joining the fragments that the cell
// cuts apart.
// - BM_CrystalRealBlocks: the 16 ordered acylurea structures of tests/data/crystal_real.txt
//   with every coordinate wrapped into the cell, so that each molecule arrives in pieces.
// - BM_CrystalWaterCell: a P1 cell holding 3,000 water molecules (9,000 sites) well apart:
//   no join is possible, and every fragment is tried against every cluster.

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "chem/cif/crystal_records.h"
#include "chem/model/elements.h"
#include "chem/model/mol_handle.h"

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

void BM_CrystalWaterCell(benchmark::State& state) {
  // 15 x 15 x 14 grid points (3,150, the first 3,000 used), 3.1 angstrom apart in a cube.
  constexpr int kSide = 15;
  constexpr double kEdge = kSide * 3.1;
  CifCrystalBlock block;
  block.entry = QZCifFileEntry("", "?", "?", "?", 1,
                               {kEdge, kEdge, kEdge, std::numbers::pi / 2, std::numbers::pi / 2, std::numbers::pi / 2},
                               {"x,y,z"}, {});
  block.valid = block.entry.IsValid();
  block.sites.success = true;
  for (int n = 0; n < 3000; ++n) {
    const double x = (n % kSide + 0.25) / kSide, y = (n / kSide % kSide + 0.25) / kSide,
                 z = (n / (kSide * kSide) + 0.25) / kSide;
    block.sites.keptSites.emplace_back("O", 8, x, y, z);
    block.sites.keptSites.emplace_back("H", 1, x + 0.96 / kEdge, y, z);
    block.sites.keptSites.emplace_back("H", 1, x - 0.24 / kEdge, y + 0.93 / kEdge, z);
  }
  for (auto _ : state) {
    QZGraphMol mol;
    benchmark::DoNotOptimize(block.MakeMol(*mol));
  }
}
BENCHMARK(BM_CrystalWaterCell)->Unit(benchmark::kMillisecond);

}  // namespace
