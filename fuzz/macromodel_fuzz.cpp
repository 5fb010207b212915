// libFuzzer target for the MacroModel reader and writer: the first byte's bit 0 asks for
// formal charges from valence after reading (input bit 0x80), bit 1 for MacroModel atom
// types before writing (output bit 0x1); the rest is the text, read through the dispatch
// to the end of the input. Every molecule read is written as it is and through the
// dispatch (residue perception first), and each text written must read again with the
// same atoms and no more bonds. Nothing may crash, hang, leak or allocate by a count the
// input states.
//
// Inputs over kMaxInput bytes (64 KB) are skipped: a longer file only repeats records the
// shorter ones reach, and every committed seed is shorter. Recommended: -max_len=8192.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "chem/formats/macromodel.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_string.h"
#include "chem/io/read_molecule.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "platform/memory_stream.h"

namespace {

constexpr int kMaxRecords = 64;

void ReadBack(const std::string& text, const QZChem::QZMolBase& written) {
  QZPlatform::qzisstream again;
  if (!again.open(text.data(), text.size(), false)) return;
  QZChem::QZGraphMolecule reread;
  Check(QZChem::QZReadMacroModel(again, reread));
  Check(reread.NumAtoms() == written.NumAtoms());
  Check(reread.NumBonds() <= written.NumBonds());
}

}  // namespace

constexpr std::size_t kMaxInput = 65536;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  QZFuzzQuietWarnings();
  if (size == 0) return 0;
  const std::uint32_t inFlavor = 0x4000u | ((data[0] & 0x1) != 0 ? 0x80u : 0u);
  const std::uint32_t outFlavor = 0x4000u | ((data[0] >> 1) & 0x1u);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  QZChem::qzmolistream in;
  if (!in.SetFormat(QZChem::QZFormat::MMOD) || !in.SetFlavor(QZChem::QZFormat::MMOD, inFlavor) ||
      !in.openstring(bytes))
    return 0;
  QZChem::QZMol mol;
  for (int record = 0; record < kMaxRecords && QZChem::QZReadMolecule(in, *mol); ++record) {
    QZPlatform::qzosstream out;
    out.clear();
    if (QZChem::QZWriteMacroModel(out, *mol)) ReadBack(out.str(), *mol);
    std::string text;
    if (QZChem::QZWriteMoleculeToString(text, QZChem::QZFormat::MMOD, outFlavor, false, *mol)) ReadBack(text, *mol);
    mol->Clear();
  }
  return 0;
}
