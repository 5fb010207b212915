// Screen patterns against a peer on real data: the SMARTS of three pattern collections of
// rdkit-data counted on the first NCI molecules, against RDKit's unique-match counts with
// the same limit (tests/data/screen_patterns_rdkit.txt.gz, made by
// tests/data/make_screen_pattern_fixture.py). The molecules are read here from the same
// SMILES, so counts may differ where the two toolkits read a molecule or a SMARTS
// differently; every pattern whose counts differ is listed below with the cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/screen_pattern.h"
#include "chem/smiles/read_smiles.h"
#include "platform/buffer_codec.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

struct Fixture {
  struct Pattern {
    std::string source, smarts;
  };
  struct Molecule {
    std::size_t line = 0;
    std::map<std::size_t, std::uint32_t> counts;  // pattern -> non-zero count
  };
  std::vector<Pattern> patterns;
  std::vector<Molecule> molecules;
};

Fixture ReadFixture() {
  std::ifstream file(QZ_TEST_DATA_DIR "/screen_patterns_rdkit.txt.gz", std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(file)), {});
  std::string text;
  EXPECT_TRUE(QZPlatform::QZDecompressBuffer(text, packed.data(), packed.size(), "gz"));
  Fixture fixture;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == 'P') {
      const std::size_t tab = line.find('\t', 2);
      fixture.patterns.push_back({line.substr(2, tab - 2), line.substr(tab + 1)});
    } else if (line[0] == 'M') {
      fixture.molecules.emplace_back();
      fixture.molecules.back().line = std::stoul(line.substr(2));
    } else if (line[0] == 'C') {
      std::istringstream fields(line.substr(1));
      for (std::size_t index = 0, count = 0; fields >> index >> count;)
        fixture.molecules.back().counts[index] = static_cast<std::uint32_t>(count);
    }
  }
  return fixture;
}

std::vector<std::string> SmilesLines() {
  std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find_first_of(" \t")));
  return lines;
}

// The patterns whose counts differ somewhere, and why.
const std::map<std::string, const char*> kKnownDifferences = {
    // Screen patterns do not bind ring sizes to the smallest ring: the nine-atom envelope
    // of a fused five- and six-membered ring pair counts.
    {"[r8,r9,r10,r11,r12,r13,r14]", "ring sizes of any ring"},
    // R<n> counts ring bonds in this dialect; RDKit counts smallest rings.
    {"[$([C;R1]);!$(C(N)N)](=O)@[$([NH][c,CX4]),$(N([c,CX4])[c,CX4])]", "R1 is one ring bond"},
    // RDKit rewrites perchloric acid "OCl(=O)(=O)=O" with single bonds and charges when it
    // reads the SMILES.
    {"*-[O;D1]", "perchlorate read charge-separated by RDKit"},
    {"*=[O;D1]", "perchlorate read charge-separated by RDKit"},
};

// A million counts on one thread: nothing for the thread-sanitizer build to look at, and
// minutes of its time.
#if defined(__SANITIZE_THREAD__)
#define QZ_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QZ_THREAD_SANITIZER 1
#endif
#endif

TEST(ScreenPatternCrossCheck, UniqueMatchCountsAgreeWithRDKit) {
#ifdef QZ_THREAD_SANITIZER
  GTEST_SKIP() << "single-threaded cross-check";
#endif
  const Fixture fixture = ReadFixture();
  ASSERT_GT(fixture.patterns.size(), 900u);
  ASSERT_EQ(fixture.molecules.size(), 1000u);
  const std::vector<std::string> smiles = SmilesLines();
  ASSERT_GT(smiles.size(), 4000u) << "rdkit-data is missing";

  std::vector<std::unique_ptr<QZScreenPattern>> patterns;
  std::size_t unread = 0;
  // Patterns that name explicit hydrogens warn at every match on molecules with implicit
  // ones (most PAINS patterns); the counts are compared all the same.
  QZSystem::QZErrorCapture quiet;
  for (const auto& p : fixture.patterns) {
    const std::size_t before = quiet.Messages().size();
    patterns.push_back(std::make_unique<QZScreenPattern>(p.smarts));
    if (quiet.Messages().size() != before) {
      ++unread;
      patterns.back().reset();
      std::cout << "not read: " << p.source << " " << p.smarts << "\n";
    }
  }

  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  for (const auto& m : fixture.molecules) {
    mols.push_back(std::make_unique<QZGraphMolecule>());
    ASSERT_TRUE(QZReadSmiles(*mols.back(), smiles.at(m.line))) << m.line;
  }

  std::size_t compared = 0, differing = 0, matched = 0;
  std::map<std::size_t, std::size_t> differingByPattern;
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    if (!patterns[p]) continue;
    for (std::size_t m = 0; m < mols.size(); ++m) {
      const auto found = fixture.molecules[m].counts.find(p);
      const std::uint32_t expected = found != fixture.molecules[m].counts.end() ? found->second : 0;
      const std::uint32_t count = patterns[p]->CountMatches(*mols[m]);
      ++compared;
      matched += count != 0;
      if (count != expected) {
        ++differing;
        if (++differingByPattern[p] <= 2)
          std::cout << fixture.patterns[p].smarts << " on " << smiles[fixture.molecules[m].line] << ": " << count
                    << ", RDKit " << expected << "\n";
      }
    }
  }
  for (const auto& [p, n] : differingByPattern) {
    std::cout << "differs on " << n << " molecules: " << fixture.patterns[p].source << " "
              << fixture.patterns[p].smarts << "\n";
    EXPECT_EQ(kKnownDifferences.count(fixture.patterns[p].smarts), 1u) << fixture.patterns[p].smarts;
  }
  std::cout << compared << " counts compared, " << differing << " differ; " << unread << " patterns not read\n";
  EXPECT_GT(matched, 5000u);
  EXPECT_LT(unread, 10u);
  EXPECT_LT(differing * 1000, compared);
}

}  // namespace
}  // namespace QZChem
