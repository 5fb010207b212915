// libFuzzer target for the screen creators: a SMILES and a SMARTS (the input up to its
// first line break, and the rest) are screened by every creator of the registry, the
// molecule prepared as the creator prepares molecules and the query accepted and prepared
// as it prepares queries. When the matcher finds the query in the prepared molecule, every
// bit of the query's screen must be in the molecule's: the run aborts otherwise.
//
// Molecules of more than 60 atoms are skipped (the ring searches of a screen grow with the
// rings of the molecule; suggested -max_len 300) and queries of many disconnected parts are screened but not matched (such a
// search may visit every arrangement of the molecule's atoms).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/components.h"
#include "chem/screen/screen_registry.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search.h"
#include "chem/search/sub_search_screen.h"
#include "chem/smiles/read_smiles.h"

namespace {

constexpr unsigned kMaxAtoms = 60;

bool Contains(const QZChem::QZSubSearchScreen& mol, const QZChem::QZSubSearchScreen& query) {
  for (std::uint32_t bit = query.FirstBit(); bit != QZSystem::QZBitVector::kNoBit; bit = query.NextBit(bit))
    if (!mol.IsBitOn(bit)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\n');
  if (cut == std::string::npos) return 0;
  const std::string smiles = input.substr(0, cut);
  const std::string smarts = input.substr(cut + 1);

  QZChem::QZGraphMolecule read;
  if (!QZChem::QZReadSmiles(read, smiles) || read.NumAtoms() == 0 || read.NumAtoms() > kMaxAtoms) return 0;
  QZChem::QZSubSearch matcher;
  matcher.SetMatchLimit(64);
  const bool matchable = [&] {
    if (!matcher.InitSmarts(smarts.c_str())) return false;
    const QZChem::QZQMolBase& query = matcher.GetQueryMol();
    if (query.NumAtoms() == 0 || query.NumAtoms() > kMaxAtoms) return false;
    std::vector<unsigned> parts(query.GetMaxAtomIdx() + 1u);
    return QZChem::QZDetermineComponents(query, parts.data()) <= 4;
  }();

  for (const auto& creator : QZChem::QZGetSubSearchScreenRegistry().GetCreators()) {
    QZChem::QZGraphMolecule mol(read);
    creator->PrepareMolecule(mol);
    QZChem::QZSubSearchScreen molScreen;
    Check(creator->ScreenMolecule(molScreen, mol));
    Check(molScreen.GetScreenType() == &creator->GetScreenType());

    std::unique_ptr<QZChem::QZQMolBase> query;
    QZChem::QZQMolBase::New(query);
    if (!QZChem::QZParseSmarts(*query, smarts.c_str(), 0) || !creator->CanScreenQuery(*query, nullptr)) continue;
    creator->PrepareQuery(*query);
    QZChem::QZSubSearchScreen queryScreen;
    Check(creator->ScreenQuery(queryScreen, *query));
    if (matchable && matcher.SingleMatch(mol)) Check(Contains(molScreen, queryScreen));
  }
  return 0;
}
