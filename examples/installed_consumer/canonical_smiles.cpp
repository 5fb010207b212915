// Writes the canonical SMILES of each SMILES given on the command line, one a line; a
// SMILES that does not read is named on standard error with the reasons, and the exit
// status is 1.
//
//   canonical_smiles 'OC(=O)c1ccccc1' ...

#include <iostream>
#include <string>

#include <qzchem/qzchem.h>

int main(int argc, char** argv) {
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    QZChem::QZGraphMol mol;
    QZSystem::QZErrorCapture capture;
    if (!QZChem::QZReadSmiles(*mol, argv[i])) {
      std::cerr << "cannot read '" << argv[i] << "': " << capture.Text() << '\n';
      status = 1;
      continue;
    }
    std::string smiles;
    QZChem::QZWriteCanonicalSmiles(smiles, *mol);
    std::cout << smiles << '\n';
  }
  return status;
}
