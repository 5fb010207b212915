// libFuzzer target for the FASTA reader and writer: the first byte's low bits are the
// reader's flavor (custom and SMILES residues), the rest the text. Every record read is
// written back. No input may crash, hang or leak.
//
// Inputs over kMaxInput bytes (16 KB) are skipped: a longer file only repeats records the
// shorter ones reach, and every committed seed is shorter. Recommended: -max_len=1024.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "chem/formats/fasta.h"
#include "chem/model/graph_mol.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"

using namespace QZChem;

constexpr std::size_t kMaxInput = 16384;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  if (size < 1) return 0;
  QZFuzzQuietWarnings();

  const bool custom = (data[0] & 0x1) != 0;
  const bool smiles = (data[0] & 0x2) != 0;
  QZPlatform::qzisstream in;
  if (!in.open(data + 1, size - 1, false)) return 0;
  for (int records = 0; records < 64 && in.peek() >= 0; ++records) {
    QZGraphMolecule mol;
    QZReadFASTA(in, mol, custom, smiles);
    QZPlatform::qzosstream out;
    out.clear();
    QZWriteFASTA(out, mol, "Id");
  }
  return 0;
}
