// Desalts molecules given as SMILES with the bundled salt and solvent patterns: for each,
// the canonical SMILES of what is kept and the names of the patterns that removed the
// other components.
//
//   desalt_molecules 'CC(=O)Oc1ccccc1C(=O)O.[Na+].[Cl-]' 'c1ccncc1.O'
//
// A SMILES that does not read is named on standard error with the reasons, and the exit
// status is 1.

#include <iostream>
#include <string>
#include <vector>

#include <qzchem/qzchem.h>

int main(int argc, char** argv) {
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);

  // Built once, then shared: any number of threads may desalt with one desalter at once.
  // Pattern files of one's own: QZDESALT::Desalter::FromFiles (throws on a bad file).
  const QZDESALT::Desalter desalter = QZDESALT::Desalter::WithBundledPatterns(/*strip_solvents=*/true);

  int status = 0;
  for (int i = 1; i < argc; ++i) {
    QZChem::QZGraphMol mol;
    QZSystem::QZErrorCapture capture;
    // The patterns expect what QZReadSmiles perceives: ring membership and aromaticity.
    if (!QZChem::QZReadSmiles(*mol, argv[i])) {
      std::cerr << "cannot read '" << argv[i] << "': " << capture.Text() << '\n';
      status = 1;
      continue;
    }
    capture.Deliver();

    const std::vector<std::string> removed = desalter.DesaltInPlace(*mol);
    std::string smiles;
    QZChem::QZWriteCanonicalSmiles(smiles, *mol);
    std::cout << smiles;
    for (const std::string& name : removed) std::cout << '\t' << name;
    std::cout << '\n';
  }
  return status;
}
