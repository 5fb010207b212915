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

#include "fuzz_support.h"
#include "chem/cif/cif_options.h"
#include "chem/cif/mmcif_read.h"
#include "chem/cif/mmcif_write.h"
#include "chem/io/mol_istream.h"
#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"

using namespace QZChem;

namespace {

constexpr std::size_t kMaxInput = 262144;

void CheckBonds(const QZMolBase& mol) {
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) Check(bonds->Target()->GetBeginAtom() != bonds->Target()->GetEndAtom());
}

// Written under the options of the byte's bits, read again; the header refreshed and
// converted.
void WriteAndReadBack(QZMolBase& mol, unsigned bits) {
  QZCIFOptions options;
  for (std::size_t slot = 0; slot < QZCIFOptions::NumSlots; ++slot)
    if ((bits >> slot) & 1u) options.GetSwitch(static_cast<QZCIFOptions::Slot>(slot))->SetValue(true);
  std::string text;
  if (QZWriteMMCIFText(mol, text, options)) {
    qzmolistream stream;
    QZGraphMol back;
    if (QZReadMMCIFBlock(stream, *back, "fuzz", text, 0x40)) CheckBonds(*back);
    QZGraphMol component;
    if (QZReadChemCompBlock(stream, *component, "fuzz", text)) CheckBonds(*component);
  }
  QZUpdateCIFMetadata(mol, options);
  QZMMCIFHeaderToPDBData(mol);
}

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
    CheckBonds(*mol);
    while (std::unique_ptr<QZMolBase> pending = stream.PopPendingMol()) Check(pending->NumBonds() == 0);
    WriteAndReadBack(*mol, options);
  }
  QZGraphMol component;
  if (QZReadChemCompBlock(stream, *component, "fuzz", text)) {
    CheckBonds(*component);
    WriteAndReadBack(*component, options);
  }
  return 0;
}
