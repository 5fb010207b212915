#include "desalt_module/vector_registry.h"

#include <unordered_map>

namespace QZPython::Desalt {

namespace {

// Guarded by the interpreter lock, which every caller holds. Never destroyed: objects
// freed during interpreter shutdown still reach it.
std::unordered_map<const StringVec*, std::shared_ptr<VectorAnchor>>& Registry() {
  static auto* registry = new std::unordered_map<const StringVec*, std::shared_ptr<VectorAnchor>>;
  return *registry;
}

}  // namespace

StringVec* NewVector(StringVec contents) {
  auto vec = std::make_unique<StringVec>(std::move(contents));
  auto anchor = std::make_shared<VectorAnchor>(VectorAnchor{vec.get()});
  Registry()[vec.get()] = std::move(anchor);
  return vec.release();
}

void DeleteVector(StringVec* vec) {
  auto& registry = Registry();
  if (auto it = registry.find(vec); it != registry.end()) {
    it->second->vec = nullptr;
    registry.erase(it);
  }
  delete vec;
}

std::shared_ptr<VectorAnchor> AnchorOf(const StringVec* vec) {
  auto& registry = Registry();
  auto it = registry.find(vec);
  return it == registry.end() ? nullptr : it->second;
}

}  // namespace QZPython::Desalt
