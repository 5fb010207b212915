/*
 * Gives each name a numeric id and turns ids back into names, with lookups that take no lock.
 * GetId hashes the name and probes the current table; on a miss it takes the mutex, probes again
 * and registers the name. GetName goes the other way, splitting the id into page, chunk and
 * string. Writers store the data first and then release the pointer, slot or counter that leads to
 * it, and readers acquire in the same chain. Changing that order would let a reader see an
 * unfinished string or table.
 */
#include "system/tag_registry.h"

#include <algorithm>

#include "system/error_handler.h"
#include "system/tags.h"
#include "system/type_id.h"

namespace QZSystem {

namespace {

// Cannot collide with a used slot: its low half would be id 0xffffffff, while pages below 32768
// keep ids under 0x80000000.
constexpr std::uint64_t kEmptySlot = ~std::uint64_t{0};
constexpr std::uint64_t kHashBits = 0xffffffff00000000ull;
// Small: most processes register a few dozen names; the table doubles as they come.
constexpr std::uint32_t kInitialCapacity = 64;

}  // namespace

// A slot holds the high half of the name's hash above the id, or kEmptySlot. The table
// is kept at most half full, so every probe ends at an empty slot.
struct QZTagRegistry::Table {
  // capacity must be a power of two, since mask replaces the modulo in probing; starting at 64 and
  // doubling preserves this. Relaxed stores suffice because readers reach the table only through
  // the later release of table_.
  explicit Table(std::uint32_t capacity)
      : mask(capacity - 1), slots(new std::atomic<std::uint64_t>[capacity]) {
    for (std::uint32_t i = 0; i < capacity; ++i) slots[i].store(kEmptySlot, std::memory_order_relaxed);
  }
  std::uint32_t capacity() const { return mask + 1; }

  const std::uint32_t mask;
  const std::unique_ptr<std::atomic<std::uint64_t>[]> slots;
};

QZTagRegistry::Page::~Page() {
  for (auto& chunk : chunks) delete[] chunk.load(std::memory_order_relaxed);
}

QZTagRegistry::QZTagRegistry() {
  auto* chunk = new std::string[kSlotsPerChunk];
  chunk[QZTagBondStereoMark % kSlotsPerChunk] = "QZBondStereo";
  first_.chunks[QZTagBondStereoMark / kSlotsPerChunk].store(chunk, std::memory_order_release);
  tables_.push_back(std::make_unique<Table>(kInitialCapacity));
  table_.store(tables_.back().get(), std::memory_order_release);
  // The hash passed to Publish must be that of the stored name, because growth computes it again
  // from the name. Entering the fixed names here lets GetId find their ids instead of issuing new
  // ones.
  Publish(0, QZFnv1a64(""));
  Publish(QZTagBondStereoMark, QZFnv1a64("QZBondStereo"));
}

QZTagRegistry::~QZTagRegistry() {
  // The directory exists only once page 1 was needed. Page 0 is a member and frees its own chunks.
  if (moreOwner_ == nullptr) return;
  for (std::uint32_t page = 1; page < kPages; ++page) delete moreOwner_[page].load(std::memory_order_relaxed);
}

const QZTagRegistry::Page& QZTagRegistry::PageOf(std::uint32_t page) const {
  if (page == 0) return first_;
  return *more_.load(std::memory_order_acquire)[page].load(std::memory_order_acquire);
}

// Does not test for a null chunk, unlike GetName, so the id must be one whose chunk exists. Id
// 1100 is page 0, chunk 17, string 12.
const std::string& QZTagRegistry::NameOf(std::uint32_t id) const {
  const std::uint32_t slot = id & 0xffff;
  const std::string* chunk = PageOf(id >> 16).chunks[slot / kSlotsPerChunk].load(std::memory_order_acquire);
  return chunk[slot % kSlotsPerChunk];
}

unsigned QZTagRegistry::Find(const Table& table, std::string_view name, std::uint64_t hash) const {
  // The low half of the hash picks the first slot, and the stored high half filters candidates, so
  // names are compared only when those 32 bits agree.
  for (std::uint32_t i = static_cast<std::uint32_t>(hash) & table.mask;; i = (i + 1) & table.mask) {
    const std::uint64_t slot = table.slots[i].load(std::memory_order_acquire);
    if (slot == kEmptySlot) return kNotFound;
    if ((slot & kHashBits) != (hash & kHashBits)) continue;
    const auto id = static_cast<std::uint32_t>(slot);
    if (NameOf(id) == name) return id;
  }
}

// Must run under lock_ once the registry is shared, and only after the name is stored, since other
// threads can find the id as soon as its slot is written.
void QZTagRegistry::Publish(unsigned id, std::uint64_t hash) {
  const Table* table = table_.load(std::memory_order_relaxed);
  // With 64 slots, the 33rd entry triggers growth, as 2 * 33 exceeds 64.
  if (2 * (count_ + 1) > table->capacity()) {
    auto grown = std::make_unique<Table>(2 * table->capacity());
    for (std::uint32_t i = 0; i < table->capacity(); ++i) {
      const std::uint64_t slot = table->slots[i].load(std::memory_order_relaxed);
      if (slot == kEmptySlot) continue;
      // The hash's low half is not kept; recompute it from the name.
      const auto old = static_cast<std::uint32_t>(slot);
      const std::uint64_t full = QZFnv1a64(NameOf(old));
      std::uint32_t j = static_cast<std::uint32_t>(full) & grown->mask;
      while (grown->slots[j].load(std::memory_order_relaxed) != kEmptySlot) j = (j + 1) & grown->mask;
      grown->slots[j].store(slot, std::memory_order_relaxed);
    }
    table = grown.get();
    // The table gets its owner before readers can see it, so if push_back throws, table_ still
    // points at the old one.
    tables_.push_back(std::move(grown));
    table_.store(table, std::memory_order_release);
  }
  std::uint32_t j = static_cast<std::uint32_t>(hash) & table->mask;
  while (table->slots[j].load(std::memory_order_relaxed) != kEmptySlot) j = (j + 1) & table->mask;
  // The release makes the name visible to a reader that sees this slot. A reader still probing an
  // older table misses it and finds it in the second probe under the lock.
  table->slots[j].store((hash & kHashBits) | id, std::memory_order_release);
  ++count_;
}

// The caller holds lock_ and has found the name absent. Returns 0 when no page is left.
unsigned QZTagRegistry::Register(std::string_view name, std::uint64_t hash) {
  std::uint32_t id = next_.load(std::memory_order_relaxed);
  // Slots stop at 32768, so after id 0x7fff comes 0x10000, and the ids between are not issued.
  if ((id & 0xffff) >= kSlotsPerPage) {
    const std::uint32_t page = (id >> 16) + 1;
    if (page >= kPages) {
      QZGlobalErrorHandler.Error("tag registry is full: cannot register \"%.*s\"",
                                 static_cast<int>(std::min<std::size_t>(name.size(), 256)), name.data());
      return 0;
    }
    if (moreOwner_ == nullptr) {
      // Allocated once at full size and never moved, so readers can index it while pages are being
      // added.
      moreOwner_.reset(new std::atomic<Page*>[kPages]());
      more_.store(moreOwner_.get(), std::memory_order_release);
    }
    moreOwner_[page].store(new Page, std::memory_order_release);
    id = page << 16;
  }
  const std::uint32_t slot = id & 0xffff;
  // Readers reach a new chunk or page only through an id published after this.
  auto& chunk = const_cast<Page&>(PageOf(id >> 16)).chunks[slot / kSlotsPerChunk];
  std::string* names = chunk.load(std::memory_order_relaxed);
  if (names == nullptr) {
    names = new std::string[kSlotsPerChunk];
    chunk.store(names, std::memory_order_release);
  }
  names[slot % kSlotsPerChunk] = name;
  Publish(id, hash);
  next_.store(id + 1, std::memory_order_release);
  return id;
}

unsigned QZTagRegistry::GetId(const char* name) {
  if (name == nullptr) return 0;
  // Hash and measure the name in one pass.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  const char* end = name;
  // Must produce the same value as QZFnv1a64, which hashes the fixed names and rebuilds grown
  // tables; otherwise known names would be missed.
  for (; *end != '\0'; ++end) {
    hash ^= static_cast<unsigned char>(*end);
    hash *= 0x100000001b3ull;
  }
  const std::string_view text(name, static_cast<std::size_t>(end - name));

  if (const unsigned id = Find(*table_.load(std::memory_order_acquire), text, hash); id != kNotFound)
    return id;
  std::lock_guard guard(lock_);
  // Another thread may have registered the name between the first probe and the lock; without this
  // probe it would get a second id. The mutex provides the ordering, so a relaxed load is enough.
  if (const unsigned id = Find(*table_.load(std::memory_order_relaxed), text, hash); id != kNotFound)
    return id;
  return Register(text, hash);
}

const char* QZTagRegistry::GetName(unsigned id) const {
  const std::uint32_t page = id >> 16;
  const std::uint32_t slot = id & 0xffff;
  // The slot test is needed besides the next_ test: once page 1 is in use, 0x9000 lies below next_
  // but was never issued.
  if (page >= kPages || slot >= kSlotsPerPage || id >= next_.load(std::memory_order_acquire)) return "";
  // Ids below the first free one have their page; the fixed ids of page 0 may have no chunk.
  const std::string* chunk = PageOf(page).chunks[slot / kSlotsPerChunk].load(std::memory_order_acquire);
  return chunk != nullptr ? chunk[slot % kSlotsPerChunk].c_str() : "";
}

QZTagRegistry& QZGetTagRegistry() {
  // Initialised once even when threads race here. Name pointers handed out stay valid until its
  // destruction at program exit.
  static QZTagRegistry registry;
  return registry;
}

unsigned QZGetTagId(const char* name) { return QZGetTagRegistry().GetId(name); }

// Passing c_str() means a name with an embedded NUL is looked up by the part before it.
unsigned QZGetTagIdFromString(const std::string& name) { return QZGetTagRegistry().GetId(name.c_str()); }

const char* QZGetTagName(unsigned id) { return QZGetTagRegistry().GetName(id); }

const char* QZGetMDLQueryBondStereoCareTagName() { return "MDLQueryBondStereoCare"; }

unsigned QZGetMDLQueryBondStereoCareTag() {
  // The first call registers the name; later calls skip hashing and probing.
  static const unsigned id = QZGetTagId(QZGetMDLQueryBondStereoCareTagName());
  return id;
}

}  // namespace QZSystem
