// libFuzzer target for the macromolecular CIF block readers: the bytes are one data
// block's text, read as an mmCIF block (the input flavor from the first byte, the
// pending models drained and freed) and as a chemical-component block. Bonds never join
// an atom to itself. Every molecule read is written as mmCIF under the writer options of
// the second byte and the text read again; its stored header is refreshed and turned into
// PDB header data. No input may crash, hang or leak.
//
// Inputs over kMaxInput bytes (256 KB) are skipped. Recommended: -max_len=16384
// -dict=fuzz/mmcif.dict.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mmcif_fuzz_support.h"
#include "chem/cif/mmcif_read.h"
#include "chem/io/mol_istream.h"
#include "chem/model/mol_handle.h"

using namespace QZChem;

namespace {

constexpr std::size_t kMaxInput = 262144;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  QZFuzzQuietWarnings();
  const std::string text(reinterpret_cast<const char*>(data), size);
  qzmolistream stream;
  QZGraphMol mol;
  const unsigned flavor = size > 0 ? data[0] : 0;
  const unsigned options = size > 1 ? data[1] : 0;
  if (QZReadMMCIFBlock(stream, *mol, "fuzz", text, flavor)) {
    QZFuzzCheckBonds(*mol);
    while (std::unique_ptr<QZMolBase> pending = stream.PopPendingMol()) Check(pending->NumBonds() == 0);
    QZFuzzWriteAndReadBack(*mol, options);
  }
  QZGraphMol component;
  if (QZReadChemCompBlock(stream, *component, "fuzz", text)) {
    QZFuzzCheckBonds(*component);
    QZFuzzWriteAndReadBack(*component, options);
  }
  return 0;
}
