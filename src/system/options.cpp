/*
 * Deep-copies option groups and fills their entries in place, with one helper cloning both lists
 * for the copy constructor and another doing the bounds check for both setters.
 */
#include "system/options.h"

#include <utility>

namespace QZSystem {
namespace {

// Copies of every entry, made with the entry's CreateCopy; empty entries stay empty.
template <class T>
std::vector<std::unique_ptr<T>> CopyEntries(const std::vector<std::unique_ptr<T>>& entries) {
  std::vector<std::unique_ptr<T>> copies;
  copies.reserve(entries.size());
  // The reserve above keeps emplace_back from reallocating, so nothing can fail between CreateCopy
  // returning a raw pointer and a unique_ptr owning it.
  for (const auto& entry : entries) copies.emplace_back(entry ? entry->CreateCopy() : nullptr);
  return copies;
}

// The item is taken by value, so a refused one is destroyed, not handed back: with 3 entries,
// index 3 loses the object.
template <class T>
bool Store(std::vector<std::unique_ptr<T>>& entries, std::size_t i, std::unique_ptr<T> item) {
  if (i >= entries.size()) return false;
  entries[i] = std::move(item);
  return true;
}

}  // namespace

QZOptions::QZOptions(const std::string& name, std::size_t numParameters, std::size_t numChildren)
    : parameters_(numParameters), children_(numChildren), name_(name) {}

QZOptions::QZOptions(const QZOptions& other)
    : parameters_(CopyEntries(other.parameters_)),
      children_(CopyEntries(other.children_)),
      name_(other.name_),
      extraText_(other.extraText_),
      extraTexts_(other.extraTexts_),
      extraInt_(other.extraInt_) {}

bool QZOptions::SetParameter(std::size_t i, std::unique_ptr<QZParameter> parameter) {
  return Store(parameters_, i, std::move(parameter));
}

bool QZOptions::SetChild(std::size_t i, std::unique_ptr<QZOptions> child) {
  return Store(children_, i, std::move(child));
}

}  // namespace QZSystem
