// The matcher against a peer on real molecules: the match counts, unique and all
// mappings, that RDKit finds for simple queries on the first NCI molecules
// (tests/data/nci_matches.txt, made by tests/data/make_match_fixture.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/search/nci_match_fixture.h"
#include "chem/search/sub_search.h"
#include "chem/search/test_query.h"

namespace QZChem {
namespace {

using Testing::FixtureMol;
using Testing::ReadFixture;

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
