/*
 * Checks that role sets ignore duplicates and that copies, made by construction or assignment,
 * share nothing with their source.
 */
#include "system/role_set.h"

#include <gtest/gtest.h>

namespace QZSystem {
namespace {

TEST(RoleSetTests, CopiesAreDeepAndIndependent) {
  QZRoleSet empty;
  QZRoleSet emptyCopy(empty);
  EXPECT_EQ(emptyCopy.NumRoles(), 0u);

  QZRoleSet roles;
  roles.AddRole(7);
  roles.AddRole(3);
  roles.AddRole(7);
  EXPECT_EQ(roles.NumRoles(), 2u);

  QZRoleSet copy(roles);
  copy.AddRole(9);
  EXPECT_TRUE(copy.HasRole(3));
  EXPECT_FALSE(roles.HasRole(9));

  QZRoleSet assigned;
  assigned = roles;
  EXPECT_TRUE(assigned.HasRole(7));
  assigned = empty;  // an other without roles leaves none
  EXPECT_EQ(assigned.NumRoles(), 0u);

  QZRoleSet& self = roles;
  // Self-assignment must keep both roles; clearing the target before reading the source would lose
  // them.
  roles = self;
  EXPECT_EQ(roles.NumRoles(), 2u);

  roles.Clear();
  EXPECT_EQ(roles.NumRoles(), 0u);
  EXPECT_FALSE(roles.HasRole(7));
  EXPECT_TRUE(copy.HasRole(7));
}

}  // namespace
}  // namespace QZSystem
