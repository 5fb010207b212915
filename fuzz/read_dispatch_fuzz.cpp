// libFuzzer target for the reading dispatch: any bytes, in any format that has a reader,
// plain or gzipped, must give molecules or refusals with reports, never crash, hang or
// leak. The bytes are read once through QZReadMoleculeFromString and twice through a
// molecule input stream read to its end, by QZReadMolecule and by ReadGraphMol; every
// molecule read by QZReadMolecule is written back in its format through
// QZWriteMoleculeToString.
//
// The first byte chooses the format among those with a reader, in code order: without
// bit 6, bits 0-3 give its place; with bit 6 and bits 1-3 clear a binary format (bit 0:
// 25, else 14); with bit 6 and bits 1-3 giving k, the place 15 + k, so that the formats
// past the sixteenth are reached too. Bit 4 asks for strict parsing, bit 5 for keeping
// written bond orders (SMILES flavor bits 0x1 and 0x2), bit 7 for gzip. Seeds of the
// binary formats: scripts/make_read_dispatch_qzb_seeds.py.
//
// Inputs over kMaxInput bytes (64 KB) are skipped: a longer file only repeats records the
// shorter ones reach, and every committed seed is shorter. Recommended: -max_len=4096.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_handlers.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_string.h"
#include "chem/io/read_molecule.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "system/error_handler.h"

namespace {

std::vector<unsigned> ReadableFormats() {
  std::vector<unsigned> formats;
  for (unsigned code = 1; code < QZChem::QZFormat::MAXFORMAT; ++code)
    if (QZChem::QZIsReadableFormat(code) && QZChem::QZGetFormatHandlers(code).read != nullptr) formats.push_back(code);
  return formats;
}

}  // namespace

constexpr std::size_t kMaxInput = 65536;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  QZFuzzQuietWarnings();
  static const std::vector<unsigned> formats = ReadableFormats();
  if (size == 0 || formats.empty()) return 0;
  const unsigned high = (data[0] >> 1) & 0x7;
  const unsigned format = (data[0] & 0x40) == 0 ? formats[(data[0] & 0xF) % formats.size()]
                          : high != 0           ? formats[(15 + high) % formats.size()]
                          : (data[0] & 0x1) != 0 ? QZChem::QZFormat::QZZ
                                                 : QZChem::QZFormat::QZB;
  const bool gzip = (data[0] & 0x80) != 0;
  const std::uint32_t flavor = QZChem::QZGetDefaultIFlavor(format) | ((data[0] >> 4) & 0x3);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  QZChem::QZMol mol;
  std::string text;
  if (QZChem::QZReadMoleculeFromString(*mol, format, flavor, gzip, bytes))
    QZChem::QZWriteMoleculeToString(text, format, QZChem::QZGetDefaultOFlavor(format), false, *mol);

  QZChem::qzmolistream in;
  if (!in.SetFormat(format) || !in.SetFlavor(format, flavor) || !in.SetGzip(gzip) || !in.openstring(bytes)) return 0;
  // Every molecule read without a pending one must move the stream on, or the reading
  // would never end.
  for (;;) {
    const std::int64_t before = in.tell();
    const bool pending = in.NumPendingMols() != 0;
    if (!QZChem::QZReadMolecule(in, *mol)) break;
    if (!pending && in.NumPendingMols() == 0 && in.tell() <= before) std::abort();
    QZChem::QZWriteMoleculeToString(text, format, QZChem::QZGetDefaultOFlavor(format), false, *mol);
  }

  if (!in.openstring(bytes)) return 0;
  QZChem::QZGraphMol graph;
  for (;;) {
    const std::int64_t before = in.tell();
    const bool pending = in.NumPendingMols() != 0;
    if (!in.ReadGraphMol(*graph)) break;
    if (!pending && in.NumPendingMols() == 0 && in.tell() <= before) std::abort();
  }
  return 0;
}
