#pragma once
// What was made of the few texts most recently asked for, found again by the text itself.
// The mmCIF writer keeps the stored headers it parsed here: a molecule written again with
// the same header, or a copy of it, skips the parse, and a header changed in any way
// (through any interface) is a new text. (Included by gemmi_write.cpp, a C++17 unit.)

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace QZChem {

// At most Capacity entries, each a text (kept as a copy), a kind (the form the text was
// made into) and what was made of it, most recently used first. Any thread may ask; what
// it gets is shared and never changes, and stays valid after its entry is dropped.
template <class Parsed, std::size_t Capacity>
class QZParsedTextCache {
 public:
  // What make(text) made of the text for the kind: an entry's when one holds the text and
  // kind, else made now, outside the lock, and kept in place of the least recently used
  // entry. An exception of make passes through and nothing is kept.
  template <class Make>
  std::shared_ptr<const Parsed> Get(const std::string& text, int kind, Make make) {
    std::vector<std::shared_ptr<const Entry>> entries;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      entries = entries_;
    }
    std::shared_ptr<const std::string> kept;  // the text, when an entry of any kind holds it
    for (const std::shared_ptr<const Entry>& entry : entries) {
      if (entry->text->size() != text.size() || (entry->text != kept && *entry->text != text)) continue;
      kept = entry->text;
      if (entry->kind != kind) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      const auto at = std::find(entries_.begin(), entries_.end(), entry);
      if (at != entries_.end()) std::rotate(entries_.begin(), at, at + 1);
      return entry->parsed;
    }
    auto entry = std::make_shared<Entry>();
    entry->text = kept != nullptr ? kept : std::make_shared<const std::string>(text);
    entry->kind = kind;
    entry->parsed = std::make_shared<const Parsed>(make(text));
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.insert(entries_.begin(), entry);
    if (entries_.size() > Capacity) entries_.resize(Capacity);
    return entry->parsed;
  }

 private:
  struct Entry {
    std::shared_ptr<const std::string> text;  // shared by the entries of one text
    int kind = 0;
    std::shared_ptr<const Parsed> parsed;
  };

  std::mutex mutex_;
  std::vector<std::shared_ptr<const Entry>> entries_;
};

}  // namespace QZChem
