// libFuzzer target for the SMILES reader and writer: any text must be read or refused
// with a report, never crash, hang or leak. What a molecule reader does after a
// successful parse (small-ring stereo clean-up, aromaticity with the default model) runs
// too; every molecule read is then written under a flavor chosen by the input and the
// text read back.
//
// The first byte chooses the options (bit 0 keep aromatic bond orders, bit 1 strict,
// bit 2 extended title) and whether the text is read a second time into the same
// molecule (bit 3: appending to a molecule that already holds atoms and groups). The
// second byte chooses the writer's flavor (bit 0 isotopes, 1 hydrogens, 2 R groups and
// atom maps, 3 atom stereo, 4 bond stereo, 5 canonical order, 6 Kekulé form with
// explicit bonds and bracketed hydrogens, 7 attachment labels, dummy names and stereo
// groups). The rest is the SMILES.

#include <cstddef>
#include <cstdint>
#include <string>

#include "chem/model/graph_mol.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_handler.h"

namespace {

namespace SMI = QZChem::QZOFlavor::SMI;

std::uint32_t FlavorOf(std::uint8_t byte) {
  const std::uint32_t bits[8] = {
      SMI::Isotopes,
      SMI::Hydrogens,
      SMI::RGroups | SMI::AtomMaps,
      SMI::AtomStereo,
      SMI::BondStereo,
      SMI::Canonical,
      SMI::Kekule | SMI::ExplicitBonds | SMI::BracketHydrogens,
      SMI::AttachmentLabels | SMI::DummyAtomNames | SMI::StereoGroups,
  };
  std::uint32_t flavor = 0;
  for (int i = 0; i < 8; ++i)
    if ((byte >> i & 1) != 0) flavor |= bits[i];
  return flavor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const bool silenced = [] {
    // Reports are part of the behaviour but would drown the fuzzer's output.
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    return true;
  }();
  (void)silenced;

  const std::uint8_t mode = data[0];
  const std::uint32_t flavor = FlavorOf(data[1]);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  QZChem::QZSmilesParseOptions options;
  options.keepAromaticBondOrders = (mode & 1) != 0;
  options.strict = (mode & 2) != 0;
  options.quiet = true;
  options.extendedTitle = (mode & 4) != 0;

  QZChem::QZGraphMolecule mol;
  const int rounds = (mode & 8) != 0 ? 2 : 1;
  bool read = false;
  for (int round = 0; round < rounds; ++round) read = QZChem::QZReadSmiles(mol, text, &options);
  if (!read) return 0;

  std::string written;
  QZChem::QZWriteSmiles(written, mol, flavor);
  QZChem::QZSmilesParseOptions back;
  back.quiet = true;
  back.extendedTitle = true;
  QZChem::QZGraphMolecule again;
  if (QZChem::QZReadSmiles(again, written, &back)) QZChem::QZWriteSmiles(written, again, flavor);
  return 0;
}
