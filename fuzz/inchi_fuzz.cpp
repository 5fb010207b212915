// libFuzzer target for the InChI bridge: any text handed to the InChI parser must be
// parsed or refused with a report, never crash, hang or leak, and that includes the
// call into the InChI library for every text that passes the layer check. The same
// bytes read as SMILES, when they parse, are written as an InChIKey.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "chem/formats/inchi.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::unique_ptr<QZChem::QZMolBase> parsed(QZChem::QZNewMol(1));
  QZChem::QZParseInChI(*parsed, text);

  const std::unique_ptr<QZChem::QZMolBase> smiles(QZChem::QZNewMol(1));
  if (QZChem::QZReadSmiles(*smiles, text)) QZChem::QZMakeInChIKeyText(*smiles, 0x82, "fuzz");
  return 0;
}
