#pragma once
// The registry behind QZGetTagId and QZGetTagName.
//
// Names live in pages of 32768 strings that are never moved or freed before the
// registry, so a name's text can be handed out as a stable C string. Ids are
// page * 65536 + slot; page 0 starts at slot 1024, ids below it are fixed tags.
// Lookups go through an open-addressing hash table that readers probe without a lock;
// registration takes the mutex, writes the name, then publishes the id.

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

  QZTagRegistry();
  ~QZTagRegistry();
  QZTagRegistry(const QZTagRegistry&) = delete;
  QZTagRegistry& operator=(const QZTagRegistry&) = delete;

  // See QZGetTagId and QZGetTagName.
  unsigned GetId(const char* name);
  const char* GetName(unsigned id) const;

 private:
  struct Table;
  static constexpr std::uint32_t kNotFound = 0xffffffffu;

  unsigned Find(const Table& table, std::string_view name, std::uint64_t hash) const;
  unsigned Register(std::string_view name, std::uint64_t hash);
  void Publish(unsigned id, std::uint64_t hash);

  std::unique_ptr<std::atomic<std::string*>[]> pages_;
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
