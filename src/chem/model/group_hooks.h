#pragma once
// The group operations that molecule copies and purges call. A molecule keeps its groups
// in its generic data (under "QZGroup"), and a copy of generic data shares the group
// objects, so every routine that copies, subsets or purges a molecule calls these to
// give its result groups of its own.

namespace QZSystem {
class QZBase;
}

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

// Drops the groups marked deleted and the deleted members of the others; called by
// every purge while the deleted atoms and bonds still exist. Answers true.
bool QZPurgeDeletedGroups(QZMolBase& mol);

// Replaces the destination's groups by copies of the source's, with members mapped
// through the maps (indexed by source atom and bond index). Answers true.
bool QZCopyGroups(QZMolBase& destination, const QZMolBase& source, QZAtomBase* const* atomMap,
                  QZBondBase* const* bondMap);

// Removes the group vectors from the object's "QZGroup" containers (after a copy of
// generic data that is not to carry groups). Answers true.
bool QZMergeGroupData(QZSystem::QZBase& object);

}  // namespace QZChem
