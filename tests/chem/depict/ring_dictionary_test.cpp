// The 2D ring dictionary (never loaded here) and the binary records of its options.

#include "chem/depict/ring_dictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../binary/qzb_test_util.h"
#include "chem/binary/io_handler.h"
#include "chem/model/graph_mol.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Options = QZ2DRingDictionaryCreatorOptions;
using Testing::B;
using Testing::Input;
using Testing::Written;

// The default initializers run on the new handler before it is handed out, so a test gets a
// handler that is ready for both writing and reading.
std::unique_ptr<QZBinaryIOHandler> DefaultHandler() {
  auto handler = std::make_unique<QZBinaryIOHandler>();
  QZRunBinaryDefaultInitializers(*handler);
  return handler;
}

// Builds the bytes that open an options record: a zero byte, the name's length with the high bit
// set, then the name. The name has 32 characters, so the second byte is 0x80 | 32 = 0xA0. The OR
// equals an addition only while the length stays below 128.
std::string OptionsTag() {
  const std::string name = "QZ2DRingDictionaryCreatorOptions";
  return B({0, 0x80 | static_cast<int>(name.size())}) + name;
}

std::vector<bool> Settings(const Options& o) { return {o.Get(0), o.Get(1), o.Get(2), o.Get(3)}; }

TEST(RingDictionaryTests, NeverLoadedAndEmpty) {
  const QZ2DRingDictionary& dictionary = QZGet2DRingDictionary();
  EXPECT_FALSE(dictionary.IsLoaded());
  // Equal addresses show that both calls return the same object, not equal copies.
  EXPECT_EQ(&dictionary, &QZGet2DRingDictionary());
  EXPECT_EQ(dictionary.FindKey("C1CCCCC1"), -1);
  EXPECT_EQ(Settings(dictionary.Options()), (std::vector<bool>{false, true, true, true}));
}

TEST(RingDictionaryTests, KeysHitOnlyWhenEqual) {
  // The list must stay in ascending byte order for the sorted search: '1' sorts before 'C', so
  // C1CC1 precedes C1CCC1, and a prefix precedes its extension.
  const std::vector<std::string> keys = {"C1CC1", "C1CCC1", "C1CCC1C", "C1CCCCC1"};
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(QZFindSortedKey(keys, keys[i]), static_cast<int>(i));
  EXPECT_EQ(QZFindSortedKey(keys, "C1CCC"), -1);     // a prefix of stored keys
  EXPECT_EQ(QZFindSortedKey(keys, "C1CCCCC1C"), -1);  // a stored key is its prefix
  EXPECT_EQ(QZFindSortedKey(keys, ""), -1);
  EXPECT_EQ(QZFindSortedKey({}, "C1CC1"), -1);
}

TEST(RingDictionaryTests, KeyFormIsCarbonWithoutStereo) {
  const struct {
    const char* smiles;
    bool keepRingStereo;
    const char* key;
  } cases[] = {
      {"c1ccncc1", false, "C1CCCCC1"},
      {"[2H]C1CC[N+]CC1", false, "C1CCCCC1"},
      {"C[C@H]1CC[C@@H](C)CC1", false, "CC1CCC(CC1)C"},
      {"C/1=C/CCCCCCC1", true, "C1CCC/C=C\\CCC1"},
      {"C/1=C/CCCCCCC1", false, "C1CCCCCCCC1"},
      {"C[Si](C)(C)(C)C", false, "C[Fe](C)(C)(C)C"},
  };
  for (const auto& c : cases) {
    QZGraphMolecule mol;
    ASSERT_TRUE(QZReadSmiles(mol, c.smiles)) << c.smiles;
    // Normalisation changes the molecule in place, so it has to run before the key is written, and
    // each case parses a fresh molecule. The two nine-ring rows differ only in the flag: without
    // it the double bond goes too, not just its slashes.
    QZNormalizeRingDictionaryKey(mol, c.keepRingStereo);
    std::string key;
    QZWriteCanonicalSmiles(key, mol);
    EXPECT_EQ(key, c.key) << c.smiles;
  }
}

TEST(RingDictionaryOptionsTests, RecordBytes) {
  const auto handler = DefaultHandler();
  const std::string written =
      Written([&](auto& out) { EXPECT_TRUE(QZBinaryWriteObject<Options>(out, Options(), *handler)); });
  // 0x84 is the length byte for four settings, one byte each: 0x66 for false and 0x74 for true, in
  // index order, here the defaults.
  EXPECT_EQ(written, OptionsTag() + B({0x84, 0x66, 0x74, 0x74, 0x74}));

  const struct {
    std::string payload;
    std::vector<bool> settings;
  } cases[] = {
      {B({0x74, 0x66, 0x74, 0x74}), {true, false, true, true}},
      {B({0x54, 0x00, 0x74, 0xF4}), {false, false, true, false}},
      {B({0x66, 0x66, 0x66, 0x66, 0x74}), {false, false, false, false}},  // a fifth byte is ignored
  };
  // Only the exact byte 0x74 reads as true: in the second case 0x54 and 0xF4, which differ from it
  // by one bit, both give false.
  for (const auto& c : cases) {
    Options read;
    const std::string record = OptionsTag() + B({0x80 | static_cast<int>(c.payload.size())}) + c.payload;
    EXPECT_EQ(QZBinaryReadObject<Options>(*Input(record), read, *handler), QZBSuccess);
    EXPECT_EQ(Settings(read), c.settings);
  }
  // Fewer than four bytes: nothing changes.
  Options read;
  // Setting 0 is moved off its default so that a reset to defaults would show. Applying the two
  // 0x66 bytes would show as well, by clearing settings 0 and 1.
  read.Set(0, true);
  EXPECT_EQ(QZBinaryReadObject<Options>(*Input(OptionsTag() + B({0x82, 0x66, 0x66})), read, *handler),
            QZBIncorrectSize);
  EXPECT_EQ(Settings(read), (std::vector<bool>{true, true, true, true}));
}

TEST(RingDictionaryOptionsTests, GenericDataRoundTripsOnAMolecule) {
  const auto handler = DefaultHandler();
  QZGraphMolecule mol;
  ASSERT_TRUE(QZReadSmiles(mol, "C1CCCCC1"));
  Options options;
  // Both values differ from the defaults, so an item read back as a default object would fail the
  // final comparison.
  options.Set(0, true);
  options.Set(2, false);
  const unsigned tag = QZSystem::QZGetTagId("ring dictionary options");
  ASSERT_TRUE(mol.AddData<Options>(tag, options));
  const std::string written =
      Written([&](auto& out) { EXPECT_TRUE(QZBinaryWriteObject<QZMolBase>(out, mol, *handler)); });
  EXPECT_NE(written.find("QZBaseQZ2DRingDictionaryCreatorOptions"), std::string::npos);
  QZGraphMolecule back;
  ASSERT_EQ(QZBinaryReadObject<QZMolBase>(*Input(written), back, *handler), QZBSuccess);
  const QZSystem::QZBaseData* item = back.FindData(tag);
  ASSERT_NE(item, nullptr);
  // The type id must be checked before the static_cast below, which does no check of its own at
  // run time.
  ASSERT_EQ(item->GetTypeId(), QZSystem::QZTypeId<Options>);
  EXPECT_EQ(static_cast<const QZSystem::QZBaseDataT<Options>*>(item)->GetValue(), options);
}

}  // namespace
}  // namespace QZChem
