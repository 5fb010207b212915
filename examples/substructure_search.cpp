// Finds a SMARTS pattern in molecules given as SMILES: for each molecule, the number of
// unique matches and, per match, the target atom indices in the order of the pattern's
// atoms.
//
//   substructure_search 'c1ccccc1C(=O)[OX2H1,OX1-]' 'OC(=O)c1ccccc1' 'CCO'
//
// prints
//
//   OC(=O)c1ccccc1	1	4,5,6,7,8,3,1,2,0
//   CCO	0
//
// A pattern or a SMILES that does not read is named on standard error with the reasons,
// and the exit status is 1.

#include <iostream>
#include <memory>
#include <string>

#include <qzchem/qzchem.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: substructure_search SMARTS SMILES...\n";
    return 2;
  }
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);

  // Parse the pattern once; the matcher may then be shared by any number of threads.
  QZSystem::QZErrorCapture patternCapture;
  const QZChem::QZSubSearch matcher(argv[1]);
  if (!matcher.IsValid()) {
    std::cerr << "cannot read the pattern '" << argv[1] << "': " << patternCapture.Text() << '\n';
    return 1;
  }
  patternCapture.Deliver();

  int status = 0;
  for (int i = 2; i < argc; ++i) {
    QZChem::QZGraphMol mol;
    QZSystem::QZErrorCapture capture;
    // QZReadSmiles perceives ring membership and aromaticity, which the matcher reads as
    // stored: that is all most patterns need (see docs/cpp.md for the rest).
    if (!QZChem::QZReadSmiles(*mol, argv[i])) {
      std::cerr << "cannot read '" << argv[i] << "': " << capture.Text() << '\n';
      status = 1;
      continue;
    }
    capture.Deliver();

    // The matches and their pair iterators belong to the caller.
    const std::unique_ptr<QZSystem::QZIterBase<QZChem::QZMatchBase>> matches(matcher.Match(*mol, true));
    std::string line = std::string(argv[i]) + '\t';
    std::string atoms;
    unsigned count = 0;
    for (; matches->IsValid(); matches->Next()) {
      ++count;
      const std::unique_ptr<QZSystem::QZIterBase<QZChem::QZAtomMatchPair>> pairs(matches->Target()->GetAtoms());
      atoms += '\t';
      for (bool first = true; pairs->IsValid(); pairs->Next(), first = false)
        atoms += (first ? "" : ",") + std::to_string(pairs->Target()->target->GetIdx());
    }
    std::cout << line << count << atoms << '\n';
  }
  return status;
}
