#pragma once
// QZRoleSet: an optional set of role identifiers, the base that atom-bond sets and
// match objects share. The set is made only when a role is added, so an empty role set
// costs one null pointer; copies are deep.

#include <cstdint>
#include <memory>
#include <set>

namespace QZSystem {

class QZRoleSet {
 public:
  QZRoleSet() noexcept = default;
  QZRoleSet(const QZRoleSet& other);
  QZRoleSet& operator=(const QZRoleSet& other);
  virtual ~QZRoleSet();

  // Empties the roles; the storage stays for reuse.
  void Clear() noexcept;

  void AddRole(std::uint32_t role);
  bool HasRole(std::uint32_t role) const noexcept;
  std::uint32_t NumRoles() const noexcept;

 private:
  std::unique_ptr<std::set<std::uint32_t>> roles_;
};

}  // namespace QZSystem
