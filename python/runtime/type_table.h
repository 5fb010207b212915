#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace QZPython {

struct TypeInfo;

// Converts a pointer of a convertible wrapped type into one of the type whose cast list
// holds the entry.
using ConverterFunc = void* (*)(void* ptr, int* new_memory);
using DynamicCastFunc = TypeInfo* (*)(void** ptr);

// The records below travel through the shared capsule: every module built on runtime
// version 5 walks them, so their layout is fixed.

// One entry of a type's cast list: a type whose pointers convert to the owning type.
struct CastInfo {
  TypeInfo* type;
  ConverterFunc converter;  // null: the pointer is taken as it is
  CastInfo* next;
  CastInfo* prev;
};

// One wrapped pointer type, e.g. "_p_QZDESALT__Desalter" standing for "QZDESALT::Desalter *".
struct TypeInfo {
  const char* name;  // mangled name, the key of the shared table
  const char* str;   // readable names separated by '|'
  DynamicCastFunc dcast;
  CastInfo* cast;    // the types convertible to this one, itself included
  void* clientdata;  // the ClientData of the type's proxy class, when one is bound
  int owndata;
};

// The types of one module; the modules sharing the table form a ring through next.
struct ModuleInfo {
  TypeInfo** types;  // sorted by name
  std::size_t size;
  ModuleInfo* next;
  TypeInfo** type_initial;
  CastInfo** cast_initial;
  void* clientdata;
};

struct TypeDecl {
  const char* name;
  const char* str;
};

// The wrapped types one module declares. Joining the process-wide table makes every
// name known to several modules one entry carrying the casts that all of them registered.
// An object of this class lives as long as the process (the shared table points into it).
class ModuleTypeTable {
 public:
  explicit ModuleTypeTable(std::initializer_list<TypeDecl> decls);
  ModuleTypeTable(const ModuleTypeTable&) = delete;
  ModuleTypeTable& operator=(const ModuleTypeTable&) = delete;

  ModuleInfo* Info() { return &info_; }
  // Links this module into the ring of shared, or starts its own when shared is null
  // or this module already joined. Runs its work once.
  void Join(ModuleInfo* shared);

  // The table entry of the type declared at index i (the shared one after Join).
  TypeInfo* Get(std::size_t i) const { return canonical_[i]; }
  std::size_t Size() const { return canonical_.size(); }

 private:
  std::vector<TypeInfo> local_;
  std::vector<CastInfo> identity_;  // two entries per type: itself, then an end marker
  std::vector<TypeInfo*> sorted_;
  std::vector<TypeInfo*> initial_;
  std::vector<CastInfo*> cast_initial_;
  std::vector<TypeInfo*> canonical_;
  ModuleInfo info_{};
  bool joined_ = false;
};

// The entry named name in the ring starting at start, or null.
TypeInfo* FindTypeByName(ModuleInfo* start, const char* name);
// The first entry one of whose readable names equals str (blanks ignored), or null.
TypeInfo* FindTypeByStr(ModuleInfo* start, const char* str);
// The cast entry of to that converts pointers of from, or null. Types compare by name,
// so a type of a module outside the shared table matches its namesake.
CastInfo* FindCast(const TypeInfo* from, TypeInfo* to);
// ptr of type from converted through cast.
void* ApplyCast(const CastInfo* cast, void* ptr);
// The last readable name of type (its name when it has none).
const char* PrettyName(const TypeInfo* type);

}  // namespace QZPython
