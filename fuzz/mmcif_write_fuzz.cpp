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
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "chem/cif/cif_options.h"
#include "chem/cif/mmcif_read.h"
#include "chem/cif/mmcif_write.h"
#include "chem/formats/pdb_reader.h"
#include "chem/io/mol_istream.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "platform/memory_stream.h"

using namespace QZChem;

namespace {

constexpr std::size_t kMaxInput = 65536;

void CheckBonds(const QZMolBase& mol) {
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) Check(bonds->Target()->GetBeginAtom() != bonds->Target()->GetEndAtom());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput || size < 2) return 0;
  QZFuzzQuietWarnings();
  const unsigned readFlavor = data[0] | QZIFlavor::PDB::KeepRecords;
  QZCIFOptions options;
  for (std::size_t slot = 0; slot < QZCIFOptions::NumSlots; ++slot)
    if ((data[1] >> slot) & 1u) options.GetSwitch(static_cast<QZCIFOptions::Slot>(slot))->SetValue(true);
  QZPlatform::qzisstream in;
  if (!in.open(data + 2, size - 2, false)) return 0;
  for (int records = 0; records < 16; ++records) {
    QZGraphMolecule mol;
    if (!QZReadPDBMolecule(in, mol, readFlavor)) break;
    std::string text;
    if (!QZWriteMMCIFText(mol, text, options)) continue;
    qzmolistream stream;
    QZGraphMol back;
    if (QZReadMMCIFBlock(stream, *back, "fuzz", text, 0x40)) CheckBonds(*back);
    QZGraphMol component;
    if (QZReadChemCompBlock(stream, *component, "fuzz", text)) CheckBonds(*component);
    QZUpdateCIFMetadata(mol, options);
    QZMMCIFHeaderToPDBData(mol);
  }
  return 0;
}
