// libFuzzer target for CIF and mmCIF through the molecule streams: the bytes after the
// first two are read as a stream of code 24 (first byte even) or 26 (odd), through the
// gzip layer when bit 0 of the second byte is set: to the end by graph reads, then again
// by QZReadMolecule, which gathers a block's models while they hold the same atoms (a
// model left queued holds others). Every molecule read is written back in the stream's
// format (the code it has after the read) and the text read again; a crystal (code 24) is
// written as mmCIF too, which takes its cell and space group. No
// input may crash, hang or leak.
//
// Inputs over kMaxInput bytes (64 KB) are skipped. Recommended: -max_len=16384 and a
// dictionary of both CIF flavours: cat fuzz/cif_crystal.dict fuzz/mmcif.dict > cif.dict.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "chem/cif/mmcif_read.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mol_handle.h"

using namespace QZChem;

namespace {

constexpr std::size_t kMaxInput = 65536;

// Opens the bytes as a CIF stream of the format; false when nothing is left to read.
bool Open(qzmolistream& in, unsigned format, bool gzip, const std::string& bytes) {
  in.SetFormat(format);
  in.SetGzip(gzip);
  return in.openstring(bytes);
}

void WriteAndReadBack(QZMCMolBase& mol, unsigned format) {
  const auto out = std::make_unique<qzmolostream>();
  out->SetFormat(format);
  if (!out->openstring()) return;
  QZWriteMolecule(*out, mol);
  const std::string text = out->GetString();
  const auto back = std::make_unique<qzmolistream>();
  if (!Open(*back, format, false, text)) return;
  QZMol again;
  while (QZReadMolecule(*back, *again)) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > kMaxInput) return 0;
  QZFuzzQuietWarnings();
  const unsigned format = (data[0] & 1u) != 0 ? QZFormat::MMCIF : QZFormat::CIF;
  const bool gzip = (data[1] & 1u) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const auto in = std::make_unique<qzmolistream>();

  if (Open(*in, format, gzip, bytes)) {
    QZGraphMol mol;
    while (in->ReadGraphMol(*mol)) Check(mol->NumAtoms() > 0);
  }
  if (Open(*in, format, gzip, bytes)) {
    QZMol mol;
    while (QZReadMolecule(*in, *mol)) {
      const QZMolBase* next = in->PeekPendingMol();
      Check(next == nullptr || (next->HasAtoms() && !QZSameModelAtoms(*mol, *next)));
      WriteAndReadBack(*mol, in->GetFormat());
      if (in->GetFormat() == QZFormat::CIF) WriteAndReadBack(*mol, QZFormat::MMCIF);
    }
  }
  return 0;
}
