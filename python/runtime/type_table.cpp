/*
 * Builds one module's table of wrapped types and merges it into a ring of tables shared between
 * modules. The constructor creates local entries and an identity cast for each. Join then links
 * the ring, replaces entries that another module already declared with that module's, and attaches
 * the casts to the surviving entries. Lookups walk the ring by name or readable text, while
 * conversions search the target type's cast list and then run the entry found. Records point at
 * each other by address, so they must stay in place.
 */
#include "runtime/type_table.h"

#include <algorithm>
#include <cstring>

namespace QZPython {

ModuleTypeTable::ModuleTypeTable(std::initializer_list<TypeDecl> decls) {
  const std::size_t n = decls.size();
  local_.reserve(n);
  identity_.resize(2 * n);
  for (const TypeDecl& d : decls) local_.push_back(TypeInfo{d.name, d.str, nullptr, nullptr, nullptr, 0});
  // Addresses are taken only now that local_ and identity_ have their full size, as growth would
  // move the entries.
  for (std::size_t i = 0; i < n; ++i) {
    identity_[2 * i] = CastInfo{&local_[i], nullptr, nullptr, nullptr};
    identity_[2 * i + 1] = CastInfo{nullptr, nullptr, nullptr, nullptr};
    initial_.push_back(&local_[i]);
    cast_initial_.push_back(&identity_[2 * i]);
    canonical_.push_back(&local_[i]);
  }
  sorted_ = initial_;
  // Other modules look names up by binary search.
  std::sort(sorted_.begin(), sorted_.end(),
            [](const TypeInfo* a, const TypeInfo* b) { return std::strcmp(a->name, b->name) < 0; });
  // A ring of one: next points back to this module, so walks over the ring end even before Join.
  info_ = ModuleInfo{sorted_.data(), n, &info_, initial_.data(), cast_initial_.data(), nullptr};
}

namespace {

// Binary search over the half-open range [lo, hi), which relies on types being in strcmp order; an
// empty module gives null at once.
TypeInfo* FindInModule(const ModuleInfo* m, const char* name) {
  std::size_t lo = 0;
  std::size_t hi = m->size;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int c = std::strcmp(name, m->types[mid]->name);
    if (c == 0) return m->types[mid];
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

bool HasCastNamed(const TypeInfo* type, const char* name) {
  for (const CastInfo* c = type->cast; c; c = c->next) {
    if (std::strcmp(c->type->name, name) == 0) return true;
  }
  return false;
}

void PushCast(TypeInfo* type, CastInfo* cast) {
  cast->prev = nullptr;
  cast->next = type->cast;
  if (type->cast) type->cast->prev = cast;
  type->cast = cast;
}

// Compares one '|'-separated part of a readable name with str, ignoring blanks.
bool SamePart(const char* part, const char* part_end, const char* str) {
  // Blanks are skipped on both sides before every character, so "A *" equals "A*"; a match needs
  // both texts to end together.
  const char* s = str;
  for (;;) {
    while (part != part_end && *part == ' ') ++part;
    while (*s == ' ') ++s;
    if (part == part_end || *s == '\0') return part == part_end && *s == '\0';
    if (*part != *s) return false;
    ++part;
    ++s;
  }
}

bool HasStr(const TypeInfo* type, const char* str) {
  if (!type->str) return false;
  const char* part = type->str;
  for (;;) {
    const char* end = std::strchr(part, '|');
    if (!end) return SamePart(part, part + std::strlen(part), str);
    if (SamePart(part, end, str)) return true;
    part = end + 1;
  }
}

}  // namespace

void ModuleTypeTable::Join(ModuleInfo* shared) {
  if (joined_) return;
  joined_ = true;
  if (shared && shared != &info_) {
    // Inserts this module right after shared: a ring S, A becomes S, this, A. Taking over
    // shared->next first keeps the rest of the ring reachable.
    info_.next = shared->next;
    shared->next = &info_;
  }
  // Types that another module declared first stay that module's entries.
  for (std::size_t i = 0; i < local_.size(); ++i) {
    TypeInfo* found = nullptr;
    // Starts at the next module and stops on returning to this one, so a module alone in its ring
    // keeps its local entries.
    for (ModuleInfo* m = info_.next; m != &info_; m = m->next) {
      if ((found = FindInModule(m, local_[i].name))) break;
    }
    canonical_[i] = found ? found : &local_[i];
  }
  // Until here sorted_ points into local_, so the subtraction gives the declaration index.
  // Swapping in entries of the same name leaves the sort order intact.
  for (TypeInfo*& t : sorted_) t = canonical_[static_cast<std::size_t>(t - local_.data())];
  // Each local type brings its identity cast; a shared entry gains it only when it has
  // no cast of that name yet.
  for (std::size_t i = 0; i < local_.size(); ++i) {
    TypeInfo* target = canonical_[i];
    CastInfo* cast = &identity_[2 * i];
    cast->type = target;
    if (!HasCastNamed(target, target->name)) PushCast(target, cast);
  }
}

TypeInfo* FindTypeByName(ModuleInfo* start, const char* name) {
  ModuleInfo* m = start;
  do {
    if (TypeInfo* t = FindInModule(m, name)) return t;
    m = m->next;
  } while (m && m != start);
  return nullptr;
}

TypeInfo* FindTypeByStr(ModuleInfo* start, const char* str) {
  ModuleInfo* m = start;
  do {
    for (std::size_t i = 0; i < m->size; ++i) {
      if (HasStr(m->types[i], str)) return m->types[i];
    }
    m = m->next;
  } while (m && m != start);
  return nullptr;
}

// The list searched is that of the target, since it holds the types convertible to it; swapping
// the arguments asks for the opposite conversion.
CastInfo* FindCast(const TypeInfo* from, TypeInfo* to) {
  if (!from || !to || !from->name) return nullptr;
  for (CastInfo* c = to->cast; c; c = c->next) {
    if (c->type == from || std::strcmp(c->type->name, from->name) == 0) return c;
  }
  return nullptr;
}

void* ApplyCast(const CastInfo* cast, void* ptr) {
  if (!cast->converter) return ptr;
  int new_memory = 0;
  return cast->converter(ptr, &new_memory);
}

const char* PrettyName(const TypeInfo* type) {
  if (!type) return "unknown";
  if (!type->str) return type->name;
  // Moves past each '|', so "A *|B *" gives "B *".
  const char* last = type->str;
  for (const char* s = type->str; *s; ++s) {
    if (*s == '|') last = s + 1;
  }
  return last;
}

}  // namespace QZPython
