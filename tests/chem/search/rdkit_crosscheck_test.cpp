// The matcher against a peer on real molecules: the match counts, unique and all
// mappings, that RDKit finds for simple queries on the first NCI molecules
// (tests/data/nci_matches.txt, made by tests/data/make_match_fixture.py).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"
#include "chem/search/sub_search.h"
#include "chem/search/test_query.h"

namespace QZChem {
namespace {

struct FixtureMol {
  std::unique_ptr<QZGraphMolecule> mol;
  std::vector<unsigned> counts;  // per query: unique, all
};

std::vector<unsigned> Numbers(const std::string& line) {
  std::istringstream in(line.substr(2));
  std::vector<unsigned> out;
  int v = 0;
  while (in >> v) out.push_back(static_cast<unsigned>(v));
  return out;
}

std::vector<int> SignedNumbers(const std::string& line) {
  std::istringstream in(line.substr(2));
  std::vector<int> out;
  int v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

void ReadFixture(std::vector<std::string>& queries, std::vector<FixtureMol>& mols) {
  std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/nci_matches.txt");
  ASSERT_TRUE(in) << "missing fixture";
  std::string line;
  std::vector<QZAtomBase*> atoms;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    switch (line[0]) {
      case 'Q':
        queries.push_back(line.substr(2));
        break;
      case 'M':
        mols.push_back({std::make_unique<QZGraphMolecule>(), {}});
        atoms.clear();
        break;
      case 'A': {
        const std::vector<int> v = SignedNumbers(line);
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
          QZAtomBase* atom = mols.back().mol->NewAtom(static_cast<unsigned>(v[i]));
          atom->SetFormalCharge(v[i + 1]);
          atom->SetImplicitHCount(static_cast<unsigned>(v[i + 2]));
          atom->SetAromatic(v[i + 3] != 0);
          atoms.push_back(atom);
        }
        break;
      }
      case 'B': {
        const std::vector<unsigned> v = Numbers(line);
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
          QZBondBase* bond = mols.back().mol->NewBond(atoms.at(v[i]), atoms.at(v[i + 1]), v[i + 2]);
          bond->SetAromatic(v[i + 3] != 0);
        }
        QZAssignRingFlags(*mols.back().mol);
        break;
      }
      case 'C':
        mols.back().counts = Numbers(line);
        break;
      default:
        FAIL() << "bad fixture line " << line;
    }
  }
}

TEST(QZSubSearchCrossCheck, MatchCountsAgreeWithRDKitOnRealMolecules) {
  std::vector<std::string> queries;
  std::vector<FixtureMol> mols;
  ReadFixture(queries, mols);
  ASSERT_EQ(mols.size(), 300u);
  ASSERT_EQ(queries.size(), 24u);
  unsigned found = 0;
  for (std::size_t q = 0; q < queries.size(); ++q) {
    auto matcher = Testing::Matcher(queries[q]);
    matcher->SetMatchLimit(0);
    for (std::size_t m = 0; m < mols.size(); ++m) {
      const FixtureMol& fm = mols[m];
      ASSERT_EQ(fm.counts.size(), 2 * queries.size());
      const unsigned unique = Testing::CountMatches(matcher->Match(*fm.mol, true));
      const unsigned all = Testing::CountMatches(matcher->Match(*fm.mol, false));
      EXPECT_EQ(unique, fm.counts[2 * q]) << queries[q] << " on molecule " << m;
      EXPECT_EQ(all, fm.counts[2 * q + 1]) << queries[q] << " on molecule " << m;
      EXPECT_EQ(matcher->SingleMatch(*fm.mol), fm.counts[2 * q] != 0) << queries[q] << " on molecule " << m;
      found += unique;
    }
  }
  EXPECT_GT(found, 1000u);  // the queries do find things
}

// The same queries read as SMARTS (ring constraints and strengthening applied).
TEST(QZSubSearchCrossCheck, SmartsMatchCountsAgreeWithRDKitOnRealMolecules) {
  std::vector<std::string> queries;
  std::vector<FixtureMol> mols;
  ReadFixture(queries, mols);
  for (std::size_t q = 0; q < queries.size(); ++q) {
    QZSubSearch matcher;
    ASSERT_TRUE(matcher.InitSmarts(queries[q].c_str())) << queries[q];
    matcher.SetMatchLimit(0);
    for (std::size_t m = 0; m < mols.size(); ++m) {
      const FixtureMol& fm = mols[m];
      EXPECT_EQ(Testing::CountMatches(matcher.Match(*fm.mol, true)), fm.counts[2 * q]) << queries[q] << " on " << m;
      EXPECT_EQ(Testing::CountMatches(matcher.Match(*fm.mol, false)), fm.counts[2 * q + 1]) << queries[q] << " on " << m;
    }
  }
}

}  // namespace
}  // namespace QZChem
