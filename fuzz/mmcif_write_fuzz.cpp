// libFuzzer target for the mmCIF writer on molecules read from PDB: the first byte is the
// PDB reader's flavor (the records kept as PDB data pairs always: they reach the writer's
// PDB header parse), the second the writer's options, the rest the PDB text. Every
// molecule read is written as mmCIF and the text read again by the mmCIF and component
// readers (bonds never join an atom to itself); its header is made from the text and
// turned into PDB header data. No input may crash, hang or leak.
//
// Inputs over kMaxInput bytes (64 KB) are skipped. Recommended: -max_len=4096
// -dict=fuzz/pdb.dict.

#include <cstddef>
#include <cstdint>

#include "mmcif_fuzz_support.h"
#include "chem/formats/pdb_reader.h"
#include "chem/model/graph_mol.h"

using namespace QZChem;

constexpr std::size_t kMaxInput = 65536;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput || size < 2) return 0;
  QZFuzzQuietWarnings();
  const unsigned readFlavor = data[0] | QZIFlavor::PDB::KeepRecords;
  QZPlatform::qzisstream& in = Input(data + 2, size - 2);
  for (int records = 0; records < 16; ++records) {
    QZGraphMolecule mol;
    if (!QZReadPDBMolecule(in, mol, readFlavor)) break;
    QZFuzzWriteAndReadBack(mol, data[1]);
  }
  return 0;
}
