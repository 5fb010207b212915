// libFuzzer target for the SMILES reader: any text must be read or refused with a
// report, never crash, hang or leak. What a molecule reader does after a successful
// parse (small-ring stereo clean-up, aromaticity with the default model) runs too.
//
// The first byte chooses the options (bit 0 keep aromatic bond orders, bit 1 strict,
// bit 2 extended title) and whether the text is read a second time into the same
// molecule (bit 3: appending to a molecule that already holds atoms and groups). Whatever
// was read is then written as SLN, with the writer's flags from the last byte.

#include <cstddef>
#include <cstdint>
#include <string>

#include "chem/model/graph_mol.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/sln_writer.h"
#include "system/error_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool silenced = [] {
    // Reports are part of the behaviour but would drown the fuzzer's output.
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    return true;
  }();
  (void)silenced;

  const std::uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  QZChem::QZSmilesParseOptions options;
  options.keepAromaticBondOrders = (mode & 1) != 0;
  options.strict = (mode & 2) != 0;
  options.quiet = true;
  options.extendedTitle = (mode & 4) != 0;

  QZChem::QZGraphMolecule mol;
  const int rounds = (mode & 8) != 0 ? 2 : 1;
  for (int round = 0; round < rounds; ++round) {
    QZChem::QZReadSmiles(mol, text, &options);
  }
  std::string sln;
  QZChem::QZWriteSLN(sln, mol, data[size - 1]);
  return 0;
}
