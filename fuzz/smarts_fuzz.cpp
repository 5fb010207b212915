// libFuzzer target for the SMARTS parser and the matcher built from it: any text must
// parse or be refused with a report, and a matcher built from it must match the sample
// molecules without crashing, hanging or leaking.
//
// The first byte chooses the parse flags of a plain parse; the whole input is then
// compiled as a matcher (flags 3, as the desalter does) and matched. A search for a
// pattern of many disconnected parts ("*.*.*.*.*.*.*.*.*") may visit every arrangement
// of the target's atoms, which grows exponentially with the parts: such patterns are
// compiled but not matched.
//
// The same text then becomes a screen pattern: it is simplified for a feature description,
// its query is split as a recursive OR and AND, and the pattern counts its matches in the
// samples and in its own query taken as a target. Last, a copy of the query prepared as
// the screen creators prepare queries goes through the query twin of every counted screen
// feature.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/components.h"
#include "chem/perceive/rings.h"
#include "chem/screen/query_checks.h"
#include "chem/screen/screen_pattern.h"
#include "chem/screen/screen_smarts.h"
#include "chem/screen/screen_twins.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search.h"
#include "chem/search/sub_search_screen.h"
#include "system/error_handler.h"

namespace {

using QZChem::QZAtomBase;
using QZChem::QZGraphMolecule;

// A few targets with rings, aromatic atoms, charges, hydrogens and several components.
struct Targets {
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;

  Targets() {
    // Benzoate sodium: aromatic ring, carboxylate, a separate cation.
    {
      auto mol = std::make_unique<QZGraphMolecule>();
      std::vector<QZAtomBase*> ring;
      for (int i = 0; i < 6; ++i) {
        QZAtomBase* atom = mol->NewAtom(6u);
        atom->SetAromatic(true);
        if (i != 0) atom->SetImplicitHCount(1);
        ring.push_back(atom);
      }
      for (int i = 0; i < 6; ++i) mol->NewBond(ring[i], ring[(i + 1) % 6], i % 2 == 0 ? 2 : 1)->SetAromatic(true);
      QZAtomBase* carbon = mol->NewAtom(6u);
      QZAtomBase* o1 = mol->NewAtom(8u);
      QZAtomBase* o2 = mol->NewAtom(8u);
      o2->SetFormalCharge(-1);
      mol->NewBond(ring[0], carbon, 1);
      mol->NewBond(carbon, o1, 2);
      mol->NewBond(carbon, o2, 1);
      mol->NewAtom(11u)->SetFormalCharge(1);
      mols.push_back(std::move(mol));
    }
    // Methylcyclobutane with a 13C, a chloride and water.
    {
      auto mol = std::make_unique<QZGraphMolecule>();
      std::vector<QZAtomBase*> ring;
      for (int i = 0; i < 4; ++i) {
        QZAtomBase* atom = mol->NewAtom(6u);
        atom->SetImplicitHCount(i == 0 ? 1 : 2);
        ring.push_back(atom);
      }
      for (int i = 0; i < 4; ++i) mol->NewBond(ring[i], ring[(i + 1) % 4], 1);
      QZAtomBase* methyl = mol->NewAtom(6u);
      methyl->SetImplicitHCount(3);
      methyl->SetIsotope(13);
      mol->NewBond(ring[0], methyl, 1);
      mol->NewAtom(17u)->SetFormalCharge(-1);
      mol->NewAtom(8u)->SetImplicitHCount(2);
      mols.push_back(std::move(mol));
    }
    // 1,2-difluoroethene with an explicit hydrogen on one end.
    {
      auto mol = std::make_unique<QZGraphMolecule>();
      QZAtomBase* f1 = mol->NewAtom(9u);
      QZAtomBase* c1 = mol->NewAtom(6u);
      QZAtomBase* c2 = mol->NewAtom(6u);
      QZAtomBase* f2 = mol->NewAtom(9u);
      QZAtomBase* h = mol->NewAtom(1u);
      c2->SetImplicitHCount(1);
      mol->NewBond(f1, c1, 1);
      mol->NewBond(c1, c2, 2);
      mol->NewBond(c2, f2, 1);
      mol->NewBond(c1, h, 1);
      mols.push_back(std::move(mol));
    }
    for (auto& mol : mols) QZChem::QZAssignRingFlags(*mol);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Syntax errors are expected by the thousand; errors above warnings stay fatal.
  QZFuzzQuietWarnings();
  static const Targets targets;
  if (size == 0) return 0;

  const int flags = data[0] & 3;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  {
    std::unique_ptr<QZChem::QZQMolBase> query;
    QZChem::QZQMolBase::New(query);
    QZChem::QZParseSmarts(*query, rest.c_str(), flags);
  }

  const std::string text(reinterpret_cast<const char*>(data), size);
  QZChem::QZSubSearch matcher;
  matcher.SetMatchLimit(64);
  if (!matcher.InitSmarts(text.c_str())) return 0;
  const QZChem::QZQMolBase& query = matcher.GetQueryMol();
  std::vector<unsigned> parts(query.GetMaxAtomIdx() + 1u);
  if (QZChem::QZDetermineComponents(query, parts.data()) > 4) return 0;
  for (const auto& mol : targets.mols) {
    std::unique_ptr<QZSystem::QZIterBase<QZChem::QZMatchBase>> unique(matcher.Match(*mol, true));
    std::unique_ptr<QZSystem::QZIterBase<QZChem::QZMatchBase>> all(matcher.Match(*mol, false));
    matcher.SingleMatch(*mol);
  }

  QZChem::QZSimplifyScreenSmarts(text);
  QZChem::QZSubQueryList subQueries;
  QZChem::QZSplitRecursiveOrQuery(subQueries, query);
  QZChem::QZSplitRecursiveAndQuery(subQueries, query);
  const QZChem::QZScreenPattern pattern(text, 5);
  for (const auto& mol : targets.mols) {
    QZChem::QZSubSearchScreen screen;
    pattern.SetScreenBits(screen, *mol);
    pattern.CountMatches(*mol);
  }
  pattern.CountQueryMatches(query);
  pattern.MatchesQuery(query);

  static const std::vector<QZChem::Testing::Twin> twins = QZChem::Testing::MakeTwins();
  const std::unique_ptr<QZChem::QZQMolBase> prepared(query.CreateCopy());
  QZChem::Testing::PrepareScreenQuery(*prepared);
  for (const auto& twin : twins) twin.query(*prepared);
  return 0;
}
