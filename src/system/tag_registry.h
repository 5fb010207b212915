#pragma once
// The registry behind QZGetTagId and QZGetTagName.
//
// Ids are page * 65536 + slot, a page holding up to 32768 names; page 0 starts at
// slot 1024, ids below it are fixed tags. A page keeps its names in chunks of 64
// strings, made as names arrive, so a process that registers a few names pays for a
// few chunks. Names are never moved or freed before the registry, so a name's text can
// be handed out as a stable C string. Lookups go through an open-addressing hash table
// that readers probe without a lock; registration takes the mutex, writes the name,
// then publishes the id.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace QZSystem {

class QZTagRegistry {
 public:
  static constexpr std::uint32_t kPages = 32768;
  static constexpr std::uint32_t kSlotsPerPage = 32768;
  static constexpr std::uint32_t kFirstId = 1024;
  static constexpr std::uint32_t kSlotsPerChunk = 64;
  static constexpr std::uint32_t kChunksPerPage = kSlotsPerPage / kSlotsPerChunk;

  QZTagRegistry();
  ~QZTagRegistry();
  QZTagRegistry(const QZTagRegistry&) = delete;
  QZTagRegistry& operator=(const QZTagRegistry&) = delete;

  // See QZGetTagId and QZGetTagName.
  unsigned GetId(const char* name);
  const char* GetName(unsigned id) const;

 private:
  struct Table;
  // The chunks of one page; a null chunk holds no issued id.
  struct Page {
    Page() = default;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    ~Page();
    std::atomic<std::string*> chunks[kChunksPerPage] = {};
  };
  static constexpr std::uint32_t kNotFound = 0xffffffffu;

  unsigned Find(const Table& table, std::string_view name, std::uint64_t hash) const;
  unsigned Register(std::string_view name, std::uint64_t hash);
  void Publish(unsigned id, std::uint64_t hash);
  // The page of an id whose page exists, and the name of an issued id.
  const Page& PageOf(std::uint32_t page) const;
  const std::string& NameOf(std::uint32_t id) const;

  Page first_;
  // Pages 1 and up (entry 0 unused), the directory made when page 1 is first needed.
  std::atomic<std::atomic<Page*>*> more_{nullptr};
  std::unique_ptr<std::atomic<Page*>[]> moreOwner_;
  std::atomic<std::uint32_t> next_{kFirstId};
  std::atomic<const Table*> table_{nullptr};
  // Every table made so far, the current one last: readers may still probe an older one.
  std::vector<std::unique_ptr<Table>> tables_;
  std::uint32_t count_ = 0;
  std::mutex lock_;
};

// The process-wide registry, created on first use.
QZTagRegistry& QZGetTagRegistry();

}  // namespace QZSystem
