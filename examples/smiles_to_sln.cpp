// Reads SMILES lines (a SMILES, then optionally a blank and a title) from standard input
// and writes each molecule as one line of SLN. Lines that cannot be read are written as
// empty lines, so that the output lines match the input lines.
//
//   smiles_to_sln [FLAGS] < in.smi > out.sln
//
// FLAGS is the SLN writer's flag word (decimal or 0x hexadecimal; default 0x10, the
// title as the name attribute): 0x1 isotopes, 0x2 hydrogen atoms kept, 0x4 canonical
// order, 0x8 Kekule bonds, 0x10 name, 0x20 partial charges.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "chem/model/graph_mol.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/sln_writer.h"
#include "system/error_handler.h"

int main(int argc, char** argv) {
  const std::uint32_t flags =
      argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0)) : QZChem::QZSLNFlag::Name;
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  QZChem::QZSmilesParseOptions options;
  options.quiet = true;
  std::string line, sln;
  while (std::getline(std::cin, line)) {
    QZChem::QZGraphMolecule mol;
    sln.clear();
    if (QZChem::QZReadSmiles(mol, line, &options)) QZChem::QZWriteSLN(sln, mol, flags);
    std::cout << sln << '\n';
  }
  return 0;
}
