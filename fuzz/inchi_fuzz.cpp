// libFuzzer target for the InChI bridge: any text handed to the InChI parser must be
// parsed or refused with a report, never crash, hang or leak, and that includes the
// call into the InChI library for every text that passes the layer check. A structure
// read from the text is written again; the same bytes read as SMILES, when they parse,
// are written as an InChIKey with the default flavor and with a set of options chosen by
// the text's hash, wild-card atoms always admitted (the extended library call).
// Recommended: -max_len=1024 (an InChI with fixed-H and reconnected layers runs to a few
// hundred bytes).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "chem/formats/inchi.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

namespace {

QZChem::QZInChIOptions OptionsOf(const std::string& text) {
  const std::size_t bits = std::hash<std::string>{}(text);
  QZChem::QZInChIOptions options = QZChem::QZInChIOptionsFromFlavor(static_cast<std::uint32_t>(bits & 0x7F));
  options.MakeKey = (bits & 0x100) != 0;
  options.AppendAuxInfo = (bits & 0x200) != 0;
  options.UnknownStereoAlways = (bits & 0x400) != 0;
  options.DistinctUnknownStereo = (bits & 0x800) != 0;
  options.WildcardAtoms = true;
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const QZChem::QZInChIOptions options = OptionsOf(text);

  const std::unique_ptr<QZChem::QZMolBase> parsed(QZChem::QZNewMol(1));
  if (QZChem::QZParseInChI(*parsed, text)) QZChem::QZCreateInChI(*parsed, options);

  const std::unique_ptr<QZChem::QZMolBase> smiles(QZChem::QZNewMol(1));
  if (QZChem::QZReadSmiles(*smiles, text)) {
    QZChem::QZMakeInChIKeyText(*smiles, 0x82, "fuzz");
    QZChem::QZCreateInChI(*smiles, options);
  }
  return 0;
}
