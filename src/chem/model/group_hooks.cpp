#include "chem/model/group_hooks.h"

// Molecules have no groups until the group module provides them; until then there is
// nothing to purge, copy or remove.

namespace QZChem {

bool QZPurgeDeletedGroups(QZMolBase&) { return true; }

bool QZCopyGroups(QZMolBase&, const QZMolBase&, QZAtomBase* const*, QZBondBase* const*) { return true; }

bool QZMergeGroupData(QZSystem::QZBase&) { return true; }

}  // namespace QZChem
