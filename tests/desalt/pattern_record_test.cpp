// The bundled patterns, compiled as the desalter compiles them, written as query records
// and read back: every pattern read back finds the same matches, with the same
// mappings (in any order), as the desalter's own on real molecules (rdkit-data's NCI and WEHI sets).
// The PAINS SMARTS of rdkit-data do the same on part of those molecules; those with
// recursive SMARTS, which has no stored form, are refused by the writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/binary/query_records.h"
#include "chem/model/match.h"
#include "chem/search/query_mol.h"
#include "chem/search/sub_search.h"
#include "desalt/bundled_patterns.h"
#include "desalt/desalter.h"
#include "desalt_test_util.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZDESALT {
namespace {

using QZChem::QZBinaryIOHandler;
using QZChem::QZGraphMol;
using QZChem::QZQMolBase;
using QZChem::QZSubSearch;

// The query written with the standard handler and read back; null when the writer
// refuses it.
std::unique_ptr<QZQMolBase> ThroughRecord(const QZQMolBase& query, const QZBinaryIOHandler& handler) {
  QZPlatform::qzosstream out;
  if (!QZChem::QZBinaryWriteObject<QZQMolBase>(out, query, handler)) return nullptr;
  const std::string bytes = out.str();
  QZPlatform::qzisstream in;
  in.open(bytes.data(), bytes.size(), false);
  std::unique_ptr<QZQMolBase> back;
  QZQMolBase::New(back);
  EXPECT_EQ(QZChem::QZBinaryReadObject<QZQMolBase>(in, *back, handler), QZChem::QZBSuccess);
  EXPECT_TRUE(in.eof());
  return back;
}

// Every match as its atom pairs, pattern atom index then target atom index.
std::vector<std::vector<std::pair<unsigned, unsigned>>> Mappings(const QZSubSearch& search, const QZGraphMol& mol) {
  std::vector<std::vector<std::pair<unsigned, unsigned>>> out;
  std::unique_ptr<QZSystem::QZIterBase<QZChem::QZMatchBase>> matches(search.Match(*mol, false));
  for (; matches->IsValid(); matches->Next()) {
    std::vector<std::pair<unsigned, unsigned>> pairs;
    std::unique_ptr<QZSystem::QZIterBase<QZChem::QZAtomMatchPair>> atoms(matches->Target()->GetAtoms());
    for (; atoms->IsValid(); atoms->Next())
      pairs.emplace_back(atoms->Target()->pattern->GetIdx(), atoms->Target()->target->GetIdx());
    out.push_back(std::move(pairs));
  }
  // The search order may differ with the tree an expression reads back as.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<QZGraphMol> Molecules(const char* path, char separator, std::size_t limit) {
  std::vector<QZGraphMol> mols;
  std::ifstream in(path);
  for (std::string line; mols.size() < limit && std::getline(in, line);) {
    std::string smiles = line.substr(0, line.find(separator));
    if (!smiles.empty() && smiles.front() == '"') smiles = smiles.substr(1, smiles.size() - 2);
    QZGraphMol mol;
    QZSystem::QZErrorCapture quiet;
    if (!smiles.empty() && QZChem::QZReadSmiles(*mol, smiles)) mols.push_back(std::move(mol));
  }
  return mols;
}

const std::vector<QZGraphMol>& RealMolecules() {
  static const std::vector<QZGraphMol> mols = [] {
    std::vector<QZGraphMol> all = Molecules("/usr/share/RDKit/Data/NCI/first_5K.smi", ' ', 5000);
    for (QZGraphMol& mol : Molecules("/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv", ',', 10000))
      all.push_back(std::move(mol));
    return all;
  }();
  return mols;
}

// How many matches the original found, over how many molecules; the differences fail.
std::size_t CompareMatches(const QZSubSearch& original, const QZSubSearch& back, const std::string& name,
                           std::size_t molecules) {
  std::size_t found = 0;
  const auto& mols = RealMolecules();
  for (std::size_t i = 0; i < mols.size() && i < molecules; ++i) {
    const auto expected = Mappings(original, mols[i]);
    found += expected.size();
    EXPECT_EQ(Mappings(back, mols[i]), expected) << name << " on molecule " << i;
  }
  return found;
}

TEST(PatternRecordTest, BundledPatternsMatchAsBefore) {
  if (RealMolecules().size() < 10000) GTEST_SKIP() << "rdkit-data is not installed";
  const auto handler = std::make_unique<QZBinaryIOHandler>();
  QZBinaryIOHandler::SetupChemHandlers(*handler, false, false);
  std::size_t patterns = 0;
  std::size_t matches = 0;
  for (const std::string_view text : {SaltPatternText, SolventPatternText}) {
    std::istringstream in{std::string(text)};
    for (const DesaltPattern& pattern : Desalter::LoadPatterns(in, "bundled")) {
      const auto back = ThroughRecord(pattern.matcher->GetQueryMol(), *handler);
      ASSERT_NE(back, nullptr) << pattern.name;
      const QZSubSearch search(*back);
      ASSERT_TRUE(search.IsValid()) << pattern.name;
      matches += CompareMatches(*pattern.matcher, search, pattern.name, RealMolecules().size());
      ++patterns;
    }
  }
  EXPECT_EQ(patterns, 148u);
  EXPECT_GT(matches, 1000u);
}

// The size and FNV-1a 64-bit hash of the bytes, as the fixture lists them.
std::string SizeAndHash(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char byte : bytes) hash = (hash ^ static_cast<std::uint8_t>(byte)) * 0x100000001b3ull;
  char text[40];
  std::snprintf(text, sizeof text, "%zu %016llx", bytes.size(), static_cast<unsigned long long>(hash));
  return text;
}

// Stored queries are read by later versions: the records of the bundled patterns keep
// their bytes.
TEST(PatternRecordTest, BundledPatternRecordsKeepTheirBytes) {
  std::ifstream fixture(QZ_TEST_DATA_DIR "/bundled_query_records.txt");
  ASSERT_TRUE(fixture.is_open());
  std::vector<std::string> expected;
  for (std::string line; std::getline(fixture, line);)
    if (!line.empty() && line[0] != '#') expected.push_back(line);
  ASSERT_EQ(expected.size(), 148u);
  const auto handler = std::make_unique<QZBinaryIOHandler>();
  QZBinaryIOHandler::SetupChemHandlers(*handler, false, false);
  std::size_t index = 0;
  for (const std::string_view text : {SaltPatternText, SolventPatternText}) {
    std::istringstream in{std::string(text)};
    for (const DesaltPattern& pattern : Desalter::LoadPatterns(in, "bundled")) {
      QZPlatform::qzosstream out;
      ASSERT_TRUE(QZChem::QZBinaryWriteObject<QZQMolBase>(out, pattern.matcher->GetQueryMol(), *handler));
      ASSERT_LT(index, expected.size());
      EXPECT_EQ(SizeAndHash(out.str()), expected[index]) << "pattern " << index << ", " << pattern.name;
      ++index;
    }
  }
  EXPECT_EQ(index, expected.size());
}

TEST(PatternRecordTest, PainsSmartsMatchAsBefore) {
  std::ifstream in("/usr/share/RDKit/Data/Pains/wehi_pains.csv");
  if (!in.is_open() || RealMolecules().size() < 10000) GTEST_SKIP() << "rdkit-data is not installed";
  const auto handler = std::make_unique<QZBinaryIOHandler>();
  QZBinaryIOHandler::SetupChemHandlers(*handler, false, false);
  std::size_t written = 0;
  std::size_t refused = 0;
  for (std::string line; std::getline(in, line);) {
    const std::string smarts = line.substr(1, line.find("\",") - 1);
    const QZSubSearch original(smarts.c_str());
    ASSERT_TRUE(original.IsValid()) << smarts;
    QZSystem::QZErrorCapture capture;
    const auto back = ThroughRecord(original.GetQueryMol(), *handler);
    if (back == nullptr) {
      EXPECT_NE(smarts.find("$("), std::string::npos) << smarts;
      EXPECT_EQ(capture.Text(), "unable to write QZQMolBase -- expression kind 21 has no stored form");
      ++refused;
      continue;
    }
    EXPECT_EQ(capture.Text(), "") << smarts;
    CompareMatches(original, QZSubSearch(*back), smarts, 1500);
    ++written;
  }
  EXPECT_GT(written, 400u);
  EXPECT_EQ(written + refused, 480u);
}

}  // namespace
}  // namespace QZDESALT
