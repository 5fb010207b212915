// libFuzzer target for ChemDraw CDX documents: the first byte is the reader's flavor (bit
// 0x2: the drawing made for writing clears misleading stereo), the rest the document. Every molecule read is written and read back; the record cutter and
// the title scan run over the same bytes. No input may crash, hang, leak or allocate by a
// length it was only told.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "chem/formats/cdx.h"
#include "chem/formats/mdl_writer.h"
#include "chem/model/graph_mol.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"

using namespace QZChem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  QZFuzzQuietWarnings();

  const std::uint32_t flavor = data[0] & 0x1u;
  QZPlatform::qzisstream in;
  if (!in.open(data + 1, size - 1, false)) return 0;
  QZGraphMolecule mol;
  if (QZReadCDXDocument(in, mol, flavor)) {
    // The writer's preparation: a molecule that is not 2D gets a drawing first.
    if (mol.GetDimension() != 2) QZGenerate2DForWriting(mol, (data[0] & 0x2u) != 0, false);
    QZPlatform::qzosstream out;
    out.clear();
    if (QZWriteCDXFile(out, mol)) {
      const std::string bytes = out.str();
      QZPlatform::qzisstream again;
      if (again.open(bytes.data(), bytes.size(), false)) {
        QZGraphMolecule reread;
        QZReadCDXDocument(again, reread, flavor);
      }
    }
  }

  QZPlatform::qzisstream records;
  if (!records.open(data + 1, size - 1, false)) return 0;
  for (int n = 0; n < 16; ++n) {
    const auto record = QZCDXReadRecord(records);
    if (record == nullptr) break;
    QZPlatform::qzisstream one;
    if (!one.open(record->data(), record->size(), false)) continue;
    std::string title;
    QZCDXGetTitle(one, title);
  }
  return 0;
}
