// libFuzzer target for the text formats MOL2, XYZ and CSV: any bytes are read as MOL2
// (codes 4 and 7), XYZ (with and without the steps after reading) or CSV (with and without
// the header test) to the end of the input, and every molecule read is written as MOL2,
// MOL2 with H, XYZ, MOPAC and CSV. Nothing may crash, hang, leak or allocate by a count
// the input states.
//
// The first byte chooses: bits 0-1 the reader (MOL2, MOL2 with H, XYZ with the default
// steps, XYZ without steps), bit 2 explicit hydrogens, bit 3 substructures (the MOL2
// input flavor bits of format 4); bit 4 reads CSV instead, bit 5 with the header test.
//
// Inputs over kMaxInput bytes (64 KB) are skipped: a longer file only repeats records the
// shorter ones reach, and every committed seed is shorter. Recommended: -max_len=4096.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_string.h"
#include "chem/io/read_molecule.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "system/error_handler.h"

namespace {

constexpr int kMaxRecords = 64;

void WriteEveryWay(const QZChem::QZMCMolBase& mol) {
  std::string text;
  for (unsigned format : {QZChem::QZFormat::MOL2, QZChem::QZFormat::MOL2H, QZChem::QZFormat::XYZ,
                          QZChem::QZFormat::MOPAC, QZChem::QZFormat::CSV})
    QZChem::QZWriteMoleculeToString(text, format, QZChem::QZGetDefaultOFlavor(format), false, mol);
}

}  // namespace

constexpr std::size_t kMaxInput = 65536;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  QZFuzzQuietWarnings();
  if (size == 0) return 0;
  const unsigned choice = data[0] & 0x3;
  const bool csv = (data[0] & 0x10) != 0;
  const unsigned format = csv            ? QZChem::QZFormat::CSV
                          : choice == 0 ? QZChem::QZFormat::MOL2
                          : choice == 1 ? QZChem::QZFormat::MOL2H
                                        : QZChem::QZFormat::XYZ;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  QZChem::qzmolistream in;
  if (!in.SetFormat(format) || !in.openstring(bytes)) return 0;
  if (csv) {
    in.SetFlavor(format, 0x4000 | ((data[0] >> 5) & 0x1));
  } else if (format == QZChem::QZFormat::XYZ) {
    in.SetFlavor(format, choice == 2 ? 0x401F : 0x4000);
  } else {
    in.SetFlavor(QZChem::QZFormat::MOL2, 0x4000 | ((data[0] >> 2) & 0x3));
  }
  QZChem::QZMol mol;
  for (int record = 0; record < kMaxRecords && QZChem::QZReadMolecule(in, *mol); ++record) {
    WriteEveryWay(*mol);
    mol->Clear();
  }
  return 0;
}
