/*
 * Treats missing storage and an empty set alike when queried: HasRole answers false and NumRoles 0
 * for both, so callers never need to know which one they have.
 */
#include "system/role_set.h"

namespace QZSystem {

QZRoleSet::QZRoleSet(const QZRoleSet& other)
    : roles_(other.roles_ ? std::make_unique<std::set<std::uint32_t>>(*other.roles_) : nullptr) {}

QZRoleSet& QZRoleSet::operator=(const QZRoleSet& other) {
  if (this == &other) return *this;
  // Assignment mirrors a null source by dropping this set, and allocates only when this side has
  // none.
  if (!other.roles_)
    roles_.reset();
  else if (roles_)
    *roles_ = *other.roles_;
  else
    roles_ = std::make_unique<std::set<std::uint32_t>>(*other.roles_);
  return *this;
}

QZRoleSet::~QZRoleSet() = default;

void QZRoleSet::Clear() noexcept {
  if (roles_) roles_->clear();
}

void QZRoleSet::AddRole(std::uint32_t role) {
  if (!roles_) roles_ = std::make_unique<std::set<std::uint32_t>>();
  roles_->insert(role);
}

bool QZRoleSet::HasRole(std::uint32_t role) const noexcept { return roles_ && roles_->count(role) != 0; }

std::uint32_t QZRoleSet::NumRoles() const noexcept {
  return roles_ ? static_cast<std::uint32_t>(roles_->size()) : 0;
}

}  // namespace QZSystem
