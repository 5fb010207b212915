// libFuzzer target for the MDL reader and writer: any bytes, read as an SD file and as a
// molfile, must give molecules or refusals, never a crash, a hang, a leak or a large
// allocation; every molecule read is written as V2000 and as V3000 and read again.
//
// Input layout: one flavor byte (the reader's bits 0x1-0x8, the writer's 0x1-0x8 from
// its high half), then the file. Each molecule is also prepared and written the way SD
// output does it, with a 2D drawing made where the record has none.
//
// Inputs over kMaxInput bytes (64 KB) are skipped: a longer file only repeats records the
// shorter ones reach, and every committed seed is shorter. Recommended: -max_len=4096.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "chem/formats/mdl_reader.h"
#include "chem/formats/mdl_writer.h"
#include "chem/io/format.h"
#include "chem/model/graph_mol.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"

using namespace QZChem;

namespace {

// Records of one input; each failed record consumes at least one line.
constexpr int kMaxRecords = 256;

void WriteAndReadBack(QZMolBase& mol, std::uint32_t flavor) {
  auto out = std::make_unique<QZPlatform::qzosstream>();
  QZWriteMDL(*out, mol, flavor | QZOFlavor::MDL::NoDate);
  const std::string text = out->str();
  auto in = std::make_unique<QZPlatform::qzisstream>();
  in->open(text.data(), text.size(), false);
  QZGraphMolecule again;
  QZReadMDL(*in, again, QZFormat::MDL, 0);
}

void ReadAll(const std::string& text, unsigned format, std::uint32_t readFlavor, std::uint32_t writeFlavor) {
  auto in = std::make_unique<QZPlatform::qzisstream>();
  if (!in->open(text.data(), text.size(), false)) return;
  for (int record = 0; record < kMaxRecords && in->peek() >= 0; ++record) {
    QZGraphMolecule mol;
    QZMDLRecordLines lines;
    const bool read = QZReadMDL(*in, mol, format, readFlavor, &lines);
    Check(!(read && lines.refused));  // only a record that failed is refused
    if (!read) continue;
    WriteAndReadBack(mol, writeFlavor);
    WriteAndReadBack(mol, writeFlavor | QZOFlavor::MDL::ForceV3000);
    // The record preparation too: parities, and a 2D drawing for a record without one
    // (misleading stereo cleared or the drawing dropped, by the writer's bit 0x8).
    QZGraphMolecule prepared(mol);
    auto out = std::make_unique<QZPlatform::qzosstream>();
    const std::uint32_t clear = (writeFlavor & 0x8) != 0 ? QZOFlavor::MDL::ClearMisleadingStereo : 0;
    QZWriteMDLRecord(*out, prepared,
                     writeFlavor | QZOFlavor::MDL::AssignParity | QZOFlavor::MDL::Layout2D | clear |
                         QZOFlavor::MDL::NoDate);
  }
}

}  // namespace

constexpr std::size_t kMaxInput = 65536;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  if (size < 1) return 0;
  QZFuzzQuietWarnings();
  const std::uint32_t readFlavor = data[0] & 0xF;
  const std::uint32_t writeFlavor = (data[0] >> 4) & 0x7;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ReadAll(text, QZFormat::SDF, readFlavor, writeFlavor);
  ReadAll(text, QZFormat::MDL, readFlavor, writeFlavor);
  ReadAll(text, QZFormat::RDF, readFlavor, writeFlavor);
  return 0;
}
