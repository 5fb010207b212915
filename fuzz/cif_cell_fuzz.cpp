// libFuzzer target for crystal cells and sites. The bytes give a cell (six doubles) and
// up to kMaxSites sites (element byte and three doubles each), taken raw so that NaN,
// infinities, huge and tiny values, thin and flat cells and sites on one point all come
// up. The target builds the cell matrix, the bonds (direct and minimum image, checked
// against each other's invariants), the reader's duplicate, periodic-image and hydrogen
// checks of the sites, and the molecule with its fragments joined, which is written. No input
// may crash, hang, trip a sanitizer or allocate much.
//
// A leading byte with the low bit set makes the cell's angles right angles, so that the
// matrix and the joining are reached more often.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "fuzz_support.h"
#include "chem/cif/crystal_geometry.h"
#include "chem/cif/crystal_records.h"
#include "chem/cif/crystal_sites.h"
#include "chem/cif/crystal_write.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/mol_handle.h"

using namespace QZChem;

namespace {

constexpr std::size_t kMaxSites = 64;

double TakeDouble(const std::uint8_t*& data, std::size_t& size) {
  double value = 0.0;
  const std::size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  if (size < 1) return 0;
  const bool rightAngles = (data[0] & 1) != 0;
  ++data;
  --size;
  std::vector<double> cell(6);
  for (double& value : cell) value = TakeDouble(data, size);
  if (rightAngles) cell[3] = cell[4] = cell[5] = std::numbers::pi / 2;

  CifCrystalBlock block;
  block.entry = QZCifFileEntry("fuzz", "?", "?", "?", 1, cell, {"x,y,z"}, {});
  block.valid = block.entry.IsValid();
  block.sites.success = true;
  while (size > 0 && block.sites.keptSites.size() < kMaxSites) {
    const unsigned element = data[0] % 20;
    ++data;
    --size;
    const double x = TakeDouble(data, size), y = TakeDouble(data, size), z = TakeDouble(data, size);
    block.sites.keptSites.emplace_back("S", element, x, y, z);
  }

  std::vector<double> matrix;
  if (block.entry.GetFractionalToCartesianMatrix(matrix)) {
    const auto direct = GetBondMatrixForCifFileAtomSites(block.sites.keptSites, true, false, matrix);
    const auto image = GetBondMatrixForCifFileAtomSites(block.sites.keptSites, false, true, matrix);
    for (const auto& [i, k] : direct) Check(i < k && k < block.sites.keptSites.size());
    for (const auto& [i, k] : image) Check(i < k && k < block.sites.keptSites.size());
    // The reader's site checks: what the duplicate search keeps has no periodic image.
    VecOfCifFileAtomSites unique, duplicates;
    if (RemoveDuplicateCifFileAtomSites(unique, duplicates, block.sites.keptSites, matrix)) {
      Check(unique.size() + duplicates.size() == block.sites.keptSites.size());
      Check(CheckCifFileAtomSitesForPeriodicImages(unique, matrix));
    }
    block.sites.CheckHydrogenSites(matrix);
  }
  QZGraphMol mol;
  if (block.MakeMol(*mol)) {
    Check(mol->NumAtoms() == block.sites.keptSites.size());
    qzmolostream out;
    out.openstring();
    Check(QZWriteCifCrystalMolecule(out, *mol, 0));
  }
  return 0;
}
