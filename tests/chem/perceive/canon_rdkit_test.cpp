// Real molecules of rdkit-data (tests/data/canon_rdkit.txt, written by
// tests/data/make_canon_fixture.py): the symmetry classes of QZCanonRankAtomsWithIsotopes
// must be RDKit's (CanonicalRankAtoms without tie-breaking or chirality) wherever both
// read the molecule alike, and any renumbering of a molecule must give the same
// canonical labelled graph after QZCanonicalizeAtomOrder.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/canon_test_util.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_test_util.h"

namespace QZChem {
namespace {

// Turns each fixture line into a table of class representatives by heavy-atom position, which the
// first test compares with its own ranking. Both partitions name a class by its first position, so
// the class numbers of either side don't matter. Mismatches are grouped by reason, and one fails
// the test only when no reason is found. The second test ignores the table: it canonicalizes each
// molecule, shuffles the result twice and compares the graph texts.
struct Reference : Testing::RdkitSmilesLine {
  using RdkitSmilesLine::RdkitSmilesLine;
  std::vector<unsigned> classOf;  // per heavy position, the first position of its class
};

std::vector<Reference> ReadReferences() {
  std::vector<Reference> out;
  for (const std::vector<std::string>& f : Testing::ReadFixture("canon_rdkit.txt", 7)) {
    Reference r(f);
    r.classOf.resize(r.heavy);
    // An atom that the class field doesn't mention stays a class of its own: with 4 heavy atoms,
    // "0,3" gives {0, 1, 2, 0}.
    for (unsigned p = 0; p < r.heavy; ++p) r.classOf[p] = p;
    if (f[3] != "-")
      for (const std::string& cls : Testing::SplitFields(f[3], ';')) {
        const std::vector<std::string> members = Testing::SplitFields(cls, ',');
        // The members must be listed in ascending order, because the comparison expects the lowest
        // position as representative.
        const unsigned first = static_cast<unsigned>(std::stoul(members.front()));
        for (const std::string& m : members) r.classOf.at(std::stoul(m)) = first;
      }
    out.push_back(std::move(r));
  }
  return out;
}

TEST(CanonRdkitTest, SymmetryClassesAreRdkits) {
  const std::vector<Reference> refs = ReadReferences();
  ASSERT_GT(refs.size(), 16000u);
  std::map<std::string, std::vector<std::string>> differences;  // reason -> molecules
  unsigned compared = 0;
  for (const Reference& ref : refs) {
    std::vector<QZAtomBase*> heavy;
    std::string problem;
    const auto mol = ref.ReadComparable(heavy, problem);
    if (mol == nullptr) {
      differences[problem].push_back(ref.name);
      continue;
    }
    auto state = Testing::StateFor(*mol);
    QZCanonRankAtomsWithIsotopes(*state);
    std::map<int, unsigned> firstOfClass;
    bool same = true;
    for (unsigned p = 0; p < ref.heavy; ++p) {
      // emplace keeps an existing entry, so the first atom met in a class represents it: class
      // positions 5, 2, 5 become 0, 1, 0.
      const unsigned first = firstOfClass.emplace(state->AtomRecord(*heavy[p]).classPosition, p).first->second;
      same = same && first == ref.classOf[p];
    }
    ++compared;
    if (same) continue;
    const std::string reason = ref.reading.Difference(heavy);
    differences[reason.empty() ? "unexplained" : reason].push_back(ref.name + " " + ref.smiles);
  }
  for (const auto& [reason, names] : differences) {
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < 10; ++i) list += "\n  " + names[i];
    std::cout << names.size() << " differ, " << reason << ":" << list << "\n";
  }
  std::cout << compared << " compared\n";
  EXPECT_EQ(differences.count("unexplained"), 0u);
}

TEST(CanonRdkitTest, RenumberedCopiesGiveOneCanonicalGraph) {
  const std::vector<Reference> refs = ReadReferences();
  // The fixed seed repeats the same shuffles on each run, so a failure can be reproduced.
  std::mt19937 random(20240614);
  unsigned checked = 0;
  std::vector<std::string> failures;
  for (const Reference& ref : refs) {
    auto mol = Testing::ReadQuietly(ref.smiles);
    if (mol == nullptr) continue;
    QZCanonicalizeAtomOrder(*mol);
    // The text follows the current atom order, so it must be taken after canonicalizing.
    const std::string expected = Testing::LabelledGraph(*mol);
    for (int copy = 0; copy < 2; ++copy) {
      auto shuffled = Testing::Shuffled(*mol, random);
      QZCanonicalizeAtomOrder(*shuffled);
      if (Testing::LabelledGraph(*shuffled) != expected) {
        failures.push_back(ref.name + " " + ref.smiles);
        // One failing copy is enough; the molecule is listed once and still counts as checked.
        break;
      }
    }
    ++checked;
  }
  // Unreadable molecules are skipped above, so this keeps a broken reader from passing unnoticed.
  EXPECT_GT(checked, 16000u);
  std::string list;
  for (std::size_t i = 0; i < failures.size() && i < 20; ++i) list += "\n  " + failures[i];
  EXPECT_TRUE(failures.empty()) << failures.size() << " molecules depend on their input order:" << list;
}

}  // namespace
}  // namespace QZChem
