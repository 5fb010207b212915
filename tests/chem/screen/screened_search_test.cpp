// Screens built once for a file of molecules, stored with them in the binary format and
// used for many queries: the loop a caller writes (screen the query, drop each molecule
// whose stored screen of the query's type lacks a query bit, match the rest). Screens
// come back from the file bit for bit; a screen that is missing, refused by the reader or
// of another type never drops a molecule; a query no creator accepts is matched against
// every molecule. In every case the hits are those of the unscreened matcher.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/screen/screened_search.h"

namespace QZChem {
namespace {

using namespace Testing;

std::string WriteFile(const std::vector<QZGraphMol>& mols) {
  qzmolostream out;
  EXPECT_TRUE(out.SetFormat(QZFormat::QZB));
  EXPECT_TRUE(out.openstring());
  for (const QZGraphMol& mol : mols) out.WriteByFormat(*mol);
  return out.GetString();
}

std::vector<QZGraphMol> ReadFile(const std::string& bytes) {
  qzmolistream in;
  EXPECT_TRUE(in.SetFormat(QZFormat::QZB));
  EXPECT_TRUE(in.openstring(bytes));
  std::vector<QZGraphMol> mols;
  for (QZGraphMol mol; in.ReadGraphMol(*mol); mol = QZGraphMol()) mols.push_back(mol);
  EXPECT_EQ(in.GetErrorCount(), 0u);
  return mols;
}

// Every screen the molecule keeps, its primary screen first: the screens that may be

TEST(ScreenedSearch, ScreensSurviveTheFileAndGiveTheSameHits) {
  const std::vector<QZGraphMol> mols = SampleMolecules(150);
  const std::vector<QZGraphMol> back = ReadFile(WriteFile(mols));
  ASSERT_EQ(back.size(), mols.size());
  for (std::size_t i = 0; i < mols.size(); ++i) {
    const std::vector<const QZSubSearchScreen*> before = StoredScreens(*mols[i]);
    const std::vector<const QZSubSearchScreen*> after = StoredScreens(*back[i]);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u) << i;
    EXPECT_NE(back[i]->FindData(QZGetPrimaryScreenTagId()), nullptr);
    for (std::size_t s = 0; s < 3; ++s) {
      const QZSubSearchScreenType* type = after[s]->GetScreenType();
      ASSERT_NE(type, nullptr);
      EXPECT_EQ(type->GetTypeId(), static_cast<std::int32_t>(s + 1));
      EXPECT_EQ(type->GetVersion(), s == 1 ? 145 : 144);
      EXPECT_EQ(type, before[s]->GetScreenType());
      EXPECT_TRUE(*after[s] == *before[s]) << i << " type " << s + 1;
      EXPECT_GT(after[s]->CountBits(), 0u);
    }
  }
  std::size_t hits = 0;
  std::size_t screenedOut = 0;
  for (const std::string& smarts : SampleQueries(160)) {
    const ScreenedQuery query(smarts);
    const Hits expected = Search(mols, query, Screens::None);
    EXPECT_EQ(Search(back, query, Screens::None), expected) << smarts;
    EXPECT_EQ(Search(back, query, Screens::First), expected) << smarts;
    EXPECT_EQ(Search(back, query, Screens::All), expected) << smarts;
    hits += expected.size();
    screenedOut += ScreenedOut(back, query);
  }
  EXPECT_GT(hits, 300u);
  EXPECT_GT(screenedOut, 10000u);  // the screens do work here
}

// The bytes of a molecule holding one stored screen of type 2 (as generic data, or as
// its primary screen) with the screen's head changed: type id, version and bit count.
struct StoredHead {
  const char* what;
  bool primary;
  std::uint8_t typeId;
  std::uint16_t version;
  std::uint16_t bits;
  const char* warning;
};

std::string MoleculeWithScreenHead(const std::string& smiles, const StoredHead& head) {
  QZGraphMol mol = ScreenedMolecule(smiles, {});
  const QZSubSearchScreenCreatorBase& mdl = *QZGetSubSearchScreenRegistry().GetCreator(2);
  QZSubSearchScreen screen;
  mdl.ScreenMolecule(screen, *mol);
  if (head.primary)
    mol->SetData(QZGetPrimaryScreenTagId(), QZPrimarySubSearchScreen(screen));
  else
    mol->SetData("stored", screen);
  std::string bytes = WriteFile({mol});
  // The screen payload's head: type id 2, version 145 and 896 bits, all big-endian.
  const std::string written = {0, 0, 0, 2, 0, static_cast<char>(0x91), 0, 0, 3, static_cast<char>(0x80)};
  const std::size_t at = bytes.find(written);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.find(written, at + 1), std::string::npos);
  if (at == std::string::npos) return bytes;
  bytes[at + 3] = static_cast<char>(head.typeId);
  bytes[at + 4] = static_cast<char>(head.version >> 8);
  bytes[at + 5] = static_cast<char>(head.version & 0xff);
  bytes[at + 8] = static_cast<char>(head.bits >> 8);
  bytes[at + 9] = static_cast<char>(head.bits & 0xff);
  return bytes;
}

TEST(ScreenedSearch, TypesOfStoredScreens) {
  const StoredHead heads[] = {
      {"as written", false, 2, 145, 896, ""},
      {"as written, primary", true, 2, 145, 896, ""},
      {"unknown type", false, 4, 145, 896, "QZGetSubSearchScreenType() : cannot find screen type!"},
      {"unknown type, primary", true, 4, 145, 896, "QZGetSubSearchScreenType() : cannot find screen type!"},
      {"other version", false, 2, 146, 896, "QZGetSubSearchScreenType() : screen type version mismatch!"},
      {"other version, primary", true, 2, 146, 896, "QZGetSubSearchScreenType() : screen type version mismatch!"},
      {"earlier version", true, 2, 144, 896, "QZGetSubSearchScreenType() : screen type version mismatch!"},
      {"fewer bits", false, 2, 145, 895, ""},
      {"fewer bits, primary", true, 2, 145, 895, ""},
      // Another type's bit count.
      {"the Molecule screen's count", false, 2, 145, 768, ""},
      {"type 1 at version 145", false, 1, 145, 896, "QZGetSubSearchScreenType() : screen type version mismatch!"},
  };
  for (const StoredHead& head : heads) {
    SCOPED_TRACE(head.what);
    const std::string bytes = MoleculeWithScreenHead("c1ccccc1CCN", head);
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::QZB));
    ASSERT_TRUE(in.openstring(bytes));
    QZGraphMol mol;
    QZSystem::QZErrorCapture capture;
    // The molecule reads whatever became of its screen.
    ASSERT_TRUE(in.ReadGraphMol(*mol));
    EXPECT_EQ(mol->NumAtoms(), 9u);
    EXPECT_EQ(capture.Text().find(head.warning) != std::string::npos, true) << capture.Text();
    const std::vector<const QZSubSearchScreen*> screens = StoredScreens(*mol);
    const QZSubSearchScreenType& mdl = QZGetSubSearchScreenRegistry().GetCreator(2)->GetScreenType();
    if (head.typeId == 2 && head.version == 145 && head.bits == 896) {
      ASSERT_EQ(screens.size(), 1u);
      EXPECT_EQ(screens[0]->GetScreenType(), &mdl);
      EXPECT_EQ(mdl.GetName(), "MDL SubSearch Screen");
      EXPECT_EQ(screens[0]->GetSize(), 896u);
      EXPECT_GT(screens[0]->CountBits(), 0u);
    } else {
      // Refused: no screen at all, never a typed screen with its bits clear.
      EXPECT_TRUE(screens.empty());
      EXPECT_EQ(UsableScreen(*mol, mdl), nullptr);
    }
  }
}

// A file of normal molecules with others mixed in whose screen of a query's type is
// missing, refused by the reader or of another type: screened hits equal unscreened hits.
TEST(ScreenedSearch, MoleculesWithoutAUsableScreenAreMatched) {
  const std::vector<std::string> smiles = {
      "c1ccccc1CCN", "CC(=O)Oc1ccccc1C(=O)O", "OCCO", "C1CCCCC1N", "CN1C=NC2=C1C(=O)N(C(=O)N2C)C",
      "c1ccc2ccccc2c1", "ClCCCl", "NC(=O)c1cccnc1", "CCOC(=O)C", "c1ccncc1O"};
  std::vector<QZGraphMol> normal;
  for (const std::string& s : smiles) normal.push_back(ScreenedMolecule(s));
  std::string bytes = WriteFile(normal);
  // The same molecules again, each with its screens stored wrongly.
  const std::vector<std::int32_t> kinds[] = {{}, {1}, {2}, {3}, {1, 3}};
  std::vector<QZGraphMol> odd;
  for (std::size_t i = 0; i < smiles.size(); ++i) odd.push_back(ScreenedMolecule(smiles[i], kinds[i % 5]));
  // Another type's screen under the name of the MDL screen.
  QZSubSearchScreen smarts;
  Creators()[2]->ScreenMolecule(smarts, *odd[1]);
  odd[1]->SetData("MDL SubSearch Screen", smarts);
  // A molecule with explicit hydrogens, neither prepared nor screened.
  QZGraphMol hydrogens;
  ASSERT_TRUE(QZReadSmiles(*hydrogens, "[H]OC([H])([H])C(=O)O[H]"));
  odd.push_back(hydrogens);
  bytes += WriteFile(odd);
  // Refused screens: a wrong bit count and an unknown version, of each type.
  for (const std::string& s : smiles) bytes += MoleculeWithScreenHead(s, {"", false, 2, 145, 895, ""});
  for (const std::string& s : smiles) bytes += MoleculeWithScreenHead(s, {"", true, 2, 146, 896, ""});
  std::vector<QZGraphMol> mols;
  {
    QZSystem::QZErrorCapture quiet;
    mols = ReadFile(bytes);
  }
  ASSERT_EQ(mols.size(), 4 * smiles.size() + 1);
  const std::size_t explicitHydrogens = 2 * smiles.size();
  // Where the copies of a molecule are: normal ones, the odd ones, then the refused ones.
  const auto copyOf = [&](std::size_t i, std::size_t copy) { return i + copy * smiles.size() + (copy >= 2 ? 1 : 0); };

  std::size_t hits = 0;
  std::size_t screenedOut = 0;
  const std::vector<std::string> queries = {
      "c1ccccc1", "[NX3;H2]", "C(=O)O", "[#7]", "C1CCCCC1", "[OX2H]", "n1ccccc1", "[Cl]", "C=O", "c1ccc2ccccc2c1",
      // Broad queries, and queries that only some creators accept.
      "[#1]", "[C,N]", "[#6][#8]", "[!#6]", "*~*", "[CH2]", "[$(C=O)]O", "[#6]~[#7]", "*", "[$(*)]",
      // Accepted by no creator (a hydrogen atom), found in the molecule that keeps its hydrogens.
      "[#8]-[#1]", "[#1]-[#6]-[#6]=[#8]"};
  for (const std::string& smarts : queries) {
    const ScreenedQuery query(smarts);
    QZSystem::QZErrorCapture quiet;  // hydrogen queries on molecules without hydrogen atoms
    const Hits expected = Search(mols, query, Screens::None);
    EXPECT_EQ(Search(mols, query, Screens::First), expected) << smarts;
    EXPECT_EQ(Search(mols, query, Screens::All), expected) << smarts;
    // Each odd molecule is found wherever its normal twin is.
    for (const std::size_t i : expected) {
      if (i >= smiles.size()) continue;
      for (std::size_t copy = 1; copy < 4; ++copy) {
        EXPECT_NE(std::find(expected.begin(), expected.end(), copyOf(i, copy)), expected.end())
            << smarts << " " << smiles[i] << " copy " << copy;
      }
    }
    hits += expected.size();
    screenedOut += ScreenedOut(mols, query);
  }
  EXPECT_GT(hits, 40u);
  EXPECT_GT(screenedOut, 100u);
  for (const std::string smarts : {"[#8]-[#1]", "[#1]-[#6]-[#6]=[#8]"}) {
    const ScreenedQuery query(smarts);
    QZSystem::QZErrorCapture quiet;
    EXPECT_TRUE(query.screens.empty()) << smarts;
    EXPECT_EQ(Search(mols, query, Screens::All), Hits{explicitHydrogens}) << smarts;
  }
}

// MDL screens stored at version 144 (tests/data/screens_stored_mdl_144.qzb, written by
// the code of that layout), before the sulfur ring-neighbour bits at radius 2 and 3 were
// set: a query screen of today may hold those bits where the stored screens of its hits
// lack them, so the reader refuses these screens and the search matches their molecules.
// The Molecule and SMARTS screens stored beside them keep their layouts and are used.
TEST(ScreenedSearch, MDLScreensOfTheEarlierLayoutAreRefused) {
  std::ifstream file(std::string(QZ_TEST_DATA_DIR) + "/screens_stored_mdl_144.qzb", std::ios::binary);
  ASSERT_TRUE(file.is_open());
  const std::string stored{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<QZGraphMol> mols;
  {
    QZSystem::QZErrorCapture capture;
    mols = ReadFile(stored);
    ASSERT_EQ(mols.size(), 7u);
    EXPECT_EQ(capture.Messages().size(), 7u);
    EXPECT_EQ(capture.Text().find("QZGetSubSearchScreenType() : screen type version mismatch!"), 0u);
  }
  const QZSubSearchScreenCreatorBase& mdl = *QZGetSubSearchScreenRegistry().GetCreator(2);
  for (const QZGraphMol& mol : mols) {
    EXPECT_EQ(UsableScreen(*mol, mdl.GetScreenType()), nullptr) << mol->GetTitle();
    EXPECT_EQ(mol->FindData(QZGetPrimaryScreenTagId()), nullptr) << mol->GetTitle();
    for (const std::int32_t id : {1, 3})
      EXPECT_NE(UsableScreen(*mol, QZGetSubSearchScreenRegistry().GetCreator(id)->GetScreenType()), nullptr)
          << mol->GetTitle() << " type " << id;
  }
  // Sulfur two and three bonds from a ring, in the first two molecules.
  const struct {
    const char* smarts;
    Hits hits;
  } queries[] = {
      {"[#6]-[#16]-[#6]-[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-1", {0}},
      {"[#6]-[#16]-[#6]-[#6]-[#6]1-[#6]-[#6]-[#6]-[#6]-[#6]-1", {1}},
      {"[#16]-[#6]-[#6]-[#6]", {0, 1, 2}},
  };
  for (const auto& q : queries) {
    const ScreenedQuery query(q.smarts);
    ASSERT_FALSE(query.screens.empty()) << q.smarts;
    EXPECT_EQ(Search(mols, query, Screens::None), q.hits) << q.smarts;
    EXPECT_EQ(Search(mols, query, Screens::All), q.hits) << q.smarts;
  }
  // Taken as today's layout, the stored bits of the first molecule lack a bit of the query
  // screen that the molecule's screen of today holds: the hit would be lost.
  std::string relabelled = stored;
  const std::string head = {0, 0, 0, 2, 0, static_cast<char>(0x90), 0, 0, 3, static_cast<char>(0x80)};
  for (std::size_t at = relabelled.find(head); at != std::string::npos; at = relabelled.find(head, at + 1))
    relabelled[at + 5] = static_cast<char>(0x91);
  const std::vector<QZGraphMol> taken = ReadFile(relabelled);
  ASSERT_EQ(taken.size(), 7u);
  const QZSubSearchScreen* old = UsableScreen(*taken[0], mdl.GetScreenType());
  ASSERT_NE(old, nullptr);
  const std::optional<QZSubSearchScreen> query = QueryScreen(mdl, queries[0].smarts);
  ASSERT_TRUE(query.has_value());
  EXPECT_FALSE(Covers(*old, *query));
  EXPECT_TRUE(Covers(MoleculeScreen(mdl, "CSCC1CCCCC1"), *query));
}

}  // namespace
}  // namespace QZChem
