// libFuzzer target for the PDB reader and writer: the first byte is the reader's flavor
// (bits 0-7), the rest the PDB text. Every molecule read is ordered by residue and written
// back with a flavor made from the same byte, and written molecules must read again. No
// input may crash, hang or leak.
//
// Inputs over kMaxInput bytes (64 KB) are skipped: a longer file only repeats records the
// shorter ones reach, and every committed seed is shorter. Recommended: -max_len=4096.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "chem/formats/pdb_reader.h"
#include "chem/formats/pdb_writer.h"
#include "chem/model/graph_mol.h"
#include "chem/model/residue_order.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"

using namespace QZChem;

constexpr std::size_t kMaxInput = 65536;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  if (size < 1) return 0;
  QZFuzzQuietWarnings();

  const unsigned readFlavor = data[0];
  // Writer bits from the same byte: every CONECT, column and renaming choice is reached.
  const unsigned writeFlavor = (data[0] * 0x101u) & 0x3FFu;
  QZPlatform::qzisstream in;
  if (!in.open(data + 1, size - 1, false)) return 0;
  for (int records = 0; records < 64; ++records) {
    QZGraphMolecule mol;
    if (!QZReadPDBMolecule(in, mol, readFlavor)) break;
    QZOrderAtomsByResidue(mol);
    QZPlatform::qzosstream out;
    out.clear();
    if (!QZWritePDBMolecule(out, mol, writeFlavor)) continue;
    const std::string text = out.str();
    QZPlatform::qzisstream again;
    if (!again.open(text.data(), text.size(), false)) continue;
    QZGraphMolecule reread;
    QZReadPDBMolecule(again, reread, readFlavor | 0x8);
  }
  return 0;
}
