// The desalter's shortcuts (pattern screens, components indexed once, one copy of the
// kept components) change no result: on real molecules it removes the same components
// under the same names and keeps the same atoms, in the same order, as the rule applied
// literally.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/bond.h"
#include "chem/model/match.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
#include "chem/perceive/components.h"
#include "chem/perceive/counting.h"
#include "desalt/desalter.h"
#include "desalt_test_util.h"

namespace QZDESALT {
namespace {

using Testing::BondPositions;
using Testing::Captured;
using Testing::Elements;
using Testing::ReadSmiles;
using Testing::RealSaltForms;

// Every component copied out by predicate, matched against every pattern in order, and
// merged into the result when no unique match covers all its heavy atoms.
std::vector<std::string> PlainRule(const Desalter& desalter, const QZChem::QZMolBase& input,
                                   QZChem::QZMolBase& result) {
  std::vector<std::string> removed;
  const unsigned bound = input.GetMaxAtomIdx();
  std::vector<int> parts(bound, 0);
  const unsigned n = bound == 0 ? 0 : QZChem::QZDetermineComponents(input, parts.data());
  if (n <= 1 && !desalter.IsAggressive()) {
    QZChem::QZAppendMolecule(result, input);
    return removed;
  }
  QZChem::QZPartPredT<QZChem::QZAtomBase> pred(parts.data(), bound);
  for (unsigned i = 1; i <= n; ++i) {
    QZChem::QZGraphMol part;
    pred.SetPart(static_cast<int>(i));
    QZChem::QZCopyMoleculeSubset(*part, input, pred, false, false);
    const unsigned c = QZChem::QZCountAtoms(*part, QZChem::QZIsHeavy());
    const DesaltPattern* remover = nullptr;
    for (const DesaltPattern& pattern : desalter.Patterns()) {
      std::unique_ptr<QZSystem::QZIterBase<QZChem::QZMatchBase>> matches(pattern.matcher->Match(*part, true));
      for (; remover == nullptr && matches->IsValid(); matches->Next()) {
        unsigned j = 0;
        std::unique_ptr<QZSystem::QZIterBase<QZChem::QZAtomMatchPair>> pairs(matches->Target()->GetAtoms());
        for (; pairs->IsValid(); pairs->Next())
          if (pairs->Target()->target != nullptr && pairs->Target()->target->GetAtomicNum() > 1) ++j;
        if (c != 0 && j == c) remover = &pattern;
      }
      if (remover != nullptr) break;
    }
    if (remover != nullptr)
      removed.push_back(remover->name);
    else
      QZChem::QZAppendMolecule(result, *part);
  }
  return removed;
}

TEST(PlainRuleTest, DesalterAgreesWithTheRuleOnRealSaltForms) {
  const std::vector<std::string> smiles = Testing::RealSaltForms(800);
  ASSERT_EQ(smiles.size(), 800u);
  const Desalter desalters[] = {Desalter::WithBundledPatterns(false), Desalter::WithBundledPatterns(true, true)};
  unsigned removed = 0;
  Captured([&] {
    for (const std::string& s : smiles) {
      const QZChem::QZGraphMol mol = ReadSmiles(s);
      for (const Desalter& d : desalters) {
        QZChem::QZGraphMol expected;
        const std::vector<std::string> names = PlainRule(d, *mol, *expected);
        const DesaltResult got = d.Desalt(*mol);
        ASSERT_EQ(got.removed, names) << s;
        ASSERT_EQ(Elements(*got.molecule), Elements(*expected)) << s;
        ASSERT_EQ(BondPositions(*got.molecule), BondPositions(*expected)) << s;
        removed += static_cast<unsigned>(names.size());
      }
    }
  });
  EXPECT_GT(removed, 900u);
}

}  // namespace
}  // namespace QZDESALT
