/*
 * Checks the registry that gives each name a numeric id and finds the name again from the id. Ids
 * below 1024 are fixed, and new names are numbered from 1024 in the order they first arrive. Most
 * tests build their own registry, since exact ids can be expected only when nothing else has
 * registered names. Two tests run threads against one registry, and the last uses the process-wide
 * one, where only relations between ids are certain.
 */
#include "system/tag_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "system/tags.h"

namespace QZSystem {
namespace {

std::string Name(unsigned i) { return "tag-" + std::to_string(i); }

TEST(TagRegistryTest, FreshRegistryKnowsOnlyTheEmptyNameAndBondStereo) {
  QZTagRegistry registry;
  EXPECT_EQ(registry.GetId(nullptr), 0u);
  EXPECT_EQ(registry.GetId(""), 0u);
  EXPECT_EQ(registry.GetId("QZBondStereo"), 55u);
  EXPECT_STREQ(registry.GetName(55), "QZBondStereo");
  EXPECT_STREQ(registry.GetName(0), "");
  // Fixed ids near and far from the one named fixed tag.
  for (unsigned id : {13u, 54u, 56u, 255u, 256u, 300u, 1023u}) EXPECT_STREQ(registry.GetName(id), "") << id;
  // Nothing above was registered: the first new name gets the first id.
  EXPECT_EQ(registry.GetId("first"), 1024u);
  EXPECT_EQ(registry.GetId("second"), 1025u);
  EXPECT_EQ(registry.GetId("first"), 1024u);
  EXPECT_STREQ(registry.GetName(1024), "first");
  EXPECT_STREQ(registry.GetName(1025), "second");
}

TEST(TagRegistryTest, NamesAreCaseSensitiveAndCompareAsBytes) {
  QZTagRegistry registry;
  const unsigned lower = registry.GetId("charge");
  const unsigned upper = registry.GetId("Charge");
  const unsigned prefix = registry.GetId("char");
  // The \xc3\xa9 bytes are above 127, so a lookup that mixes up signed and unsigned characters
  // would show here.
  const unsigned high = registry.GetId("charg\xc3\xa9");
  EXPECT_NE(lower, upper);
  EXPECT_NE(lower, prefix);
  EXPECT_NE(lower, high);
  EXPECT_EQ(registry.GetId("charge"), lower);
  EXPECT_EQ(registry.GetId("charg\xc3\xa9"), high);
  EXPECT_STREQ(registry.GetName(high), "charg\xc3\xa9");
}

TEST(TagRegistryTest, IdsNeverIssuedHaveTheEmptyName) {
  QZTagRegistry registry;
  registry.GetId("only");
  // An unknown id must give an empty string, not a null pointer or a read outside the tables, even
  // for ids far beyond those in use.
  for (unsigned id : {1025u, 5000u, 32767u, 32768u, 65535u, 65536u, 0x7fff7fffu, 0x80000000u, 0xffffffffu})
    EXPECT_STREQ(registry.GetName(id), "") << id;
}

TEST(TagRegistryTest, FullFirstPageContinuesOnTheNext) {
  QZTagRegistry registry;
  // The first page covers ids up to 32767, less the 1024 fixed ones. The next name gets 65536, not
  // 32768: ids from 32768 to 65535 are skipped, so code must not assume that ids are contiguous.
  constexpr unsigned kFirstPageNames = 32768 - 1024;  // 31744
  for (unsigned i = 0; i < kFirstPageNames; ++i) ASSERT_EQ(registry.GetId(Name(i).c_str()), 1024 + i);
  EXPECT_STREQ(registry.GetName(32767), Name(kFirstPageNames - 1).c_str());
  EXPECT_STREQ(registry.GetName(65536), "");

  EXPECT_EQ(registry.GetId("page one"), 65536u);
  EXPECT_EQ(registry.GetId("page one, again"), 65537u);
  EXPECT_STREQ(registry.GetName(65536), "page one");
  EXPECT_STREQ(registry.GetName(65537), "page one, again");
  EXPECT_STREQ(registry.GetName(65538), "");
  EXPECT_STREQ(registry.GetName(32768), "");

  // Every name is still found after the lookup table has grown many times.
  for (unsigned i = 0; i < kFirstPageNames; ++i) ASSERT_EQ(registry.GetId(Name(i).c_str()), 1024 + i);
}

TEST(TagRegistryTest, ThreadsRegisteringTheSameNamesAgreeOnTheirIds) {
  QZTagRegistry registry;
  constexpr unsigned kNames = 2000;
  constexpr unsigned kThreads = 8;
  // Each thread writes only its own row, so the results need no lock. They are read after the
  // joins.
  std::vector<std::vector<unsigned>> seen(kThreads, std::vector<unsigned>(kNames));
  // Holds the threads back until all are created, so that their registrations overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<unsigned> order(kNames);
      for (unsigned i = 0; i < kNames; ++i) order[i] = i;
      // Seeding with the thread number gives each thread its own order, so different threads get
      // to be first with a name.
      std::shuffle(order.begin(), order.end(), std::mt19937(t));
      while (!go.load()) std::this_thread::yield();
      for (unsigned i : order) seen[t][i] = registry.GetId(Name(i).c_str());
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();

  std::vector<unsigned> ids = seen[0];
  for (unsigned t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], ids);
  std::sort(ids.begin(), ids.end());
  // No two names share an id. With 2000 distinct ids, a lowest of 1024 and a highest of 3023, none
  // was skipped or wasted by a race either.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(ids.front(), 1024u);
  EXPECT_EQ(ids.back(), 1024u + kNames - 1);
  for (unsigned i = 0; i < kNames; ++i) EXPECT_EQ(registry.GetName(seen[0][i]), Name(i));
}

TEST(TagRegistryTest, NamesAreReadableWhileOtherThreadsRegister) {
  QZTagRegistry registry;
  constexpr unsigned kNames = 20000;
  std::atomic<unsigned> published{0};
  std::thread writer([&] {
    for (unsigned i = 0; i < kNames; ++i) {
      registry.GetId(Name(i).c_str());
      // Stored after the name is registered. A reader that loads n with acquire can therefore rely
      // on names 0 to n - 1 being present.
      published.store(i + 1, std::memory_order_release);
    }
  });
  unsigned mismatches = 0;
  std::thread reader([&] {
    for (unsigned done = 0; done < kNames;) {
      done = published.load(std::memory_order_acquire);
      // Nothing is published yet, and done - 1 would wrap around.
      if (done == 0) continue;
      const unsigned i = done - 1;
      // The id is predictable because the writer alone adds names, in order. The reader's GetId
      // asks only for names that already exist.
      if (registry.GetName(1024 + i) != Name(i)) ++mismatches;
      if (registry.GetId(Name(i).c_str()) != 1024 + i) ++mismatches;
    }
  });
  writer.join();
  reader.join();
  // The reader counts in a plain variable, which may be read here only because the thread has been
  // joined.
  EXPECT_EQ(mismatches, 0u);
}

TEST(TagRegistryTest, ProcessWideFunctionsShareOneRegistry) {
  EXPECT_EQ(&QZGetTagRegistry(), &QZGetTagRegistry());
  EXPECT_EQ(QZGetTagId(nullptr), 0u);
  EXPECT_EQ(QZGetTagId(""), 0u);
  EXPECT_EQ(QZGetTagId("QZBondStereo"), QZTagBondStereoMark);
  const unsigned id = QZGetTagId("TagRegistryTest.shared");
  // Other tests in the same process may have registered names before, so only the lower bound is
  // known.
  EXPECT_GE(id, 1024u);
  EXPECT_EQ(QZGetTagIdFromString(std::string("TagRegistryTest.shared")), id);
  EXPECT_STREQ(QZGetTagName(id), "TagRegistryTest.shared");
  EXPECT_STREQ(QZGetTagName(QZTagDeleted), "");

  const unsigned care = QZGetMDLQueryBondStereoCareTag();
  EXPECT_EQ(care, QZGetTagId("MDLQueryBondStereoCare"));
  EXPECT_EQ(QZGetMDLQueryBondStereoCareTag(), care);
}

}  // namespace
}  // namespace QZSystem
