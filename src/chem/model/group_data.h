#pragma once
// How a molecule keeps its groups: under the tag "QZGroup" it holds a tag-data
// container, and inside that container, under the same tag, one vector of shared
// pointers to its groups in creation order.
//
// Copying generic data copies the pointers, not the groups, so a copy would share the
// source's groups (which name the source as parent and hold its atoms). Every routine
// that copies molecule data therefore replaces the groups at once: QZCopyGroups and
// QZMergeGroupData (group_hooks.h), QZDeleteGroupData and QZAppendGroups here.

#include <memory>
#include <vector>

#include "chem/model/group.h"
#include "system/base.h"
#include "system/shared_ptr.h"

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

using QZGroupVector = std::vector<QZSystem::QZSharedPtr<QZGroupBase>>;

// Record tags of the binary format: "QZGroup" carries the groups with their types by
// name, "QZGroupPOD" each group's own generic data.
const char* QZGetGroupTagName();
const char* QZGetGroupPODTagName();
// The tag id of "QZGroup", registered on first use.
unsigned QZGetGroupTag();

// The object's group vector: the first group-vector item under "QZGroup" in its
// "QZGroup" containers; null when there is none. An item of another type there is
// passed over with the type-mismatch warning.
QZGroupVector* QZGetGroupData(const QZSystem::QZBase& object);

// Stores a group vector by the setter rule of the tag-data containers (replacing the
// first vector, or adding one). Both tags are the "QZGroup" tag id in every use.
bool QZSetGroupData(QZSystem::QZBase& object, unsigned itemTag, const QZGroupVector& groups, unsigned containerTag);

// Gives a new group to the molecule, after its other groups. False (and the group
// deleted) when it cannot be stored.
bool QZAddGroup(QZMolBase& mol, std::unique_ptr<QZGroupBase> group);

// Deletes every item under "QZGroup", containers included. Answers true.
bool QZDeleteGroupData(QZSystem::QZBase& object);

// Adds to the destination's groups copies of the source's live groups, with members
// mapped through the maps (indexed by source atom and bond index; null entries and
// unmapped members are dropped). The destination's own groups stay in front. Answers
// true.
bool QZAppendGroups(QZMolBase& destination, const QZMolBase& source, QZAtomBase* const* atomMap,
                    QZBondBase* const* bondMap);

}  // namespace QZChem
