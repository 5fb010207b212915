// libFuzzer target for the ISIS sketch reader: any bytes, read as one sketch. No input may
// crash, hang or leak.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "chem/formats/skc.h"
#include "chem/model/graph_mol.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"

using namespace QZChem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();

  QZPlatform::qzisstream in;
  if (!in.open(data, size, false)) return 0;
  QZGraphMolecule mol;
  QZReadSKC(in, mol);
  return 0;
}
