#pragma once

#include <pthread.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/thread_id.h"

namespace QZPlatform {

// One value of type T per thread, for code that needs no value per object (that is
// QZThreadLocal below). A thread's value is made on its first Get and destroyed when
// the thread ends, by a pthread key destructor: those run after every thread_local
// destructor of the thread, so code running there may still use the value. A Get after
// the destruction makes a new value, which the key's next destructor round releases
// again. The thread that calls exit does not destroy its value.
//
// A reference returned by Get belongs to the calling thread: never hand it on.
template <class T>
class QZThreadValue {
 public:
  QZThreadValue() = delete;

  static T& Get() {
    if (tlsValue != nullptr) [[likely]] return *tlsValue;
    return Create();
  }

 private:
  static T& Create() {
    auto value = std::make_unique<T>();
    if (int rc = pthread_setspecific(ExitKey(), value.get()); rc != 0)
      throw std::system_error(rc, std::generic_category(), "pthread_setspecific");
    tlsValue = value.release();
    return *tlsValue;
  }

  static pthread_key_t ExitKey() {
    static const pthread_key_t key = [] {
      pthread_key_t k;
      if (int rc = pthread_key_create(&k, &OnThreadExit); rc != 0)
        throw std::system_error(rc, std::generic_category(), "pthread_key_create");
      return k;
    }();
    return key;
  }

  static void OnThreadExit(void* pointer) {
    std::unique_ptr<T> value(static_cast<T*>(pointer));
    if (tlsValue == value.get()) tlsValue = nullptr;
    // Destroying the value now runs its clean-up on this thread.
  }

  // Trivially destructible, so no thread_local destructor touches it.
  static inline thread_local T* tlsValue = nullptr;
};

// A value of type T per thread inside an object that all threads share.
//
// Each thread keeps a private cache (one per T) from objects to its values, so
// reading an existing value takes no lock. The object keeps its own registry of
// the threads' values, under a mutex, so that whichever ends first -- the thread
// or the object -- can release what the other still refers to.
//
// A reference returned by Get belongs to the calling thread: never hand it on.
template <class T>
class QZThreadLocal {
 public:
  QZThreadLocal() : map_(std::make_shared<InterThreadMap>()) {}
  // Owners that copy themselves build a fresh QZThreadLocal instead of sharing values.
  QZThreadLocal(const QZThreadLocal&) = delete;
  QZThreadLocal& operator=(const QZThreadLocal&) = delete;
  ~QZThreadLocal() = default;

  // The calling thread's value, default-constructed on the thread's first call.
  T& Get() {
    CacheMap& cache = QZThreadValue<ThreadCache>::Get().entries;
    auto it = cache.find(map_);
    if (it != cache.end() && it->second->value) [[likely]]
      return *it->second->value;
    return Create(cache, it);
  }

 private:
  struct Holder {
    std::unique_ptr<T> value;
  };
  using HolderPtr = std::shared_ptr<Holder>;

  struct InterThreadMap {
    std::mutex lock;
    std::map<std::uint32_t, HolderPtr> entries;

    InterThreadMap() = default;
    InterThreadMap(const InterThreadMap&) = delete;
    InterThreadMap& operator=(const InterThreadMap&) = delete;
    // The last owner is gone, so no thread can reach this map any more: empty
    // every registered holder so each value dies now, exactly once. Threads that
    // still cache a holder find its key expired and drop it later.
    ~InterThreadMap() {
      for (auto& entry : entries) entry.second->value.reset();
    }
  };

  // Keys compare by ownership, so expired keys keep their place in the order.
  using CacheMap = std::map<std::weak_ptr<InterThreadMap>, HolderPtr, std::owner_less<>>;

  // One thread's cache (a QZThreadValue, so it outlives the thread's thread_local
  // objects). When the thread ends it leaves the registry of every object still alive,
  // then releases the thread's values (outside every lock).
  struct ThreadCache {
    CacheMap entries;

    ThreadCache() = default;
    ThreadCache(const ThreadCache&) = delete;
    ThreadCache& operator=(const ThreadCache&) = delete;
    ~ThreadCache() {
      const std::uint32_t id = QZCurrentThreadId();
      for (auto& entry : entries) {
        if (std::shared_ptr<InterThreadMap> map = entry.first.lock()) {
          std::lock_guard<std::mutex> guard(map->lock);
          map->entries.erase(id);
        }
      }
    }
  };

  T& Create(CacheMap& cache, typename CacheMap::iterator it) {
    if (it == cache.end())
      it = cache.emplace(std::weak_ptr<InterThreadMap>(map_), std::make_shared<Holder>()).first;
    HolderPtr holder = it->second;
    holder->value = std::make_unique<T>();

    // Drop the entries of objects destroyed since this thread last looked.
    std::erase_if(cache, [](const auto& entry) { return entry.first.expired(); });

    {
      std::lock_guard<std::mutex> guard(map_->lock);
      map_->entries.try_emplace(QZCurrentThreadId(), holder);
    }
    return *holder->value;
  }

  std::shared_ptr<InterThreadMap> map_;
};

}  // namespace QZPlatform
