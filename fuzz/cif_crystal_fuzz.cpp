// libFuzzer target for the crystal CIF block reader and writer: the bytes are one data
// block's text, read with the site filters (0x100, 0x10, 0x20) that the low bits of the
// first byte switch on; every molecule read is written by the crystal writer and the
// text read again. A molecule read carries crystal data, so it is always written. No
// input may crash, hang or leak.
//
// Inputs over kMaxInput bytes (256 KB) are skipped. Recommended: -max_len=16384
// -dict=fuzz/cif_crystal.dict -rss_limit_mb=2048.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "chem/cif/crystal_read.h"
#include "chem/cif/crystal_write.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/mol_handle.h"

using namespace QZChem;

namespace {

constexpr std::size_t kMaxInput = 262144;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  QZFuzzQuietWarnings();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::uint8_t bits = size > 0 ? data[0] : 0;
  const std::uint32_t flavor =
      0x4000u | ((bits & 1u) != 0 ? 0x100u : 0u) | ((bits & 2u) != 0 ? 0x10u : 0u) | ((bits & 4u) != 0 ? 0x20u : 0u);
  qzmolistream stream;
  QZGraphMol mol;
  if (!QZReadCifCrystalBlock(stream, *mol, "fuzz", text, flavor) || mol->NumAtoms() == 0) return 0;
  qzmolostream out;
  out.openstring();
  Check(QZWriteCifCrystalMolecule(out, *mol, 0));
  QZGraphMol again;
  QZReadCifCrystalBlock(stream, *again, "fuzz", out.GetString(), flavor);
  return 0;
}
