// The cache of what was made of texts: found again only by an equal text and kind, the
// least recently used entry dropped, failures not kept, shared by threads.

#include "chem/cif/internal/parsed_text_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace QZChem {
namespace {

using Cache = QZParsedTextCache<std::string, 3>;

// Makes "kind:text" and counts the calls.
struct Maker {
  int kind;
  int* calls;
  std::string operator()(const std::string& text) const {
    ++*calls;
    return std::to_string(kind) + ":" + text;
  }
};

TEST(ParsedTextCacheTest, AnEqualTextAndKindAreMadeOnce) {
  Cache cache;
  int calls = 0;
  const std::shared_ptr<const std::string> first = cache.Get("data_a", 0, Maker{0, &calls});
  EXPECT_EQ(*first, "0:data_a");
  // A text equal to it but held elsewhere finds the entry.
  EXPECT_EQ(cache.Get(std::string("data_") + "a", 0, Maker{0, &calls}), first);
  EXPECT_EQ(calls, 1);
  // Another kind of the same text is made apart; both stay.
  EXPECT_EQ(*cache.Get("data_a", 1, Maker{1, &calls}), "1:data_a");
  EXPECT_EQ(cache.Get("data_a", 0, Maker{0, &calls}), first);
  EXPECT_EQ(cache.Get("data_a", 1, Maker{1, &calls})->front(), '1');
  EXPECT_EQ(calls, 2);
}

TEST(ParsedTextCacheTest, AChangedTextIsMadeAgain) {
  Cache cache;
  int calls = 0;
  std::string text = "data_x\n_entry.id abc\n";
  cache.Get(text, 0, Maker{0, &calls});
  text[text.size() - 2] = 'd';  // the same length, one byte changed
  EXPECT_EQ(*cache.Get(text, 0, Maker{0, &calls}), "0:data_x\n_entry.id abd\n");
  text += "#\n";
  EXPECT_EQ(*cache.Get(text, 0, Maker{0, &calls}), "0:data_x\n_entry.id abd\n#\n");
  EXPECT_EQ(calls, 3);
}

TEST(ParsedTextCacheTest, TheLeastRecentlyUsedEntryGoes) {
  Cache cache;
  int calls = 0;
  for (const char* text : {"a", "b", "c"}) cache.Get(text, 0, Maker{0, &calls});
  cache.Get("a", 0, Maker{0, &calls});  // used again: "b" is now the oldest
  cache.Get("d", 0, Maker{0, &calls});
  EXPECT_EQ(calls, 4);
  for (const char* text : {"a", "c", "d"}) cache.Get(text, 0, Maker{0, &calls});
  EXPECT_EQ(calls, 4);
  cache.Get("b", 0, Maker{0, &calls});
  EXPECT_EQ(calls, 5);
}

TEST(ParsedTextCacheTest, AFailureIsNotKept) {
  Cache cache;
  int calls = 0;
  const auto failing = [&calls](const std::string&) -> std::string {
    ++calls;
    throw std::runtime_error("not CIF");
  };
  EXPECT_THROW(cache.Get("x", 0, failing), std::runtime_error);
  EXPECT_THROW(cache.Get("x", 0, failing), std::runtime_error);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(*cache.Get("x", 0, Maker{0, &calls}), "0:x");
}

TEST(ParsedTextCacheTest, ThreadsShareTheEntries) {
  Cache cache;
  const std::vector<std::string> texts = {"data_a", "data_b", "data_c", "data_d"};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        const std::string& text = texts[static_cast<std::size_t>(t + i) % texts.size()];
        const int kind = i % 2;
        const std::shared_ptr<const std::string> made =
            cache.Get(text, kind, [kind](const std::string& s) { return std::to_string(kind) + ":" + s; });
        if (*made != std::to_string(kind) + ":" + text) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace QZChem
