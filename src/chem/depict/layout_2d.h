#pragma once
// 2D coordinate generation: a flat depiction of a molecule in units of a standard bond.
//
// QZGenerate2DCoords lays out each connected component and sets the components side by
// side from left to right, each centred on y = 0, 2.0 apart (4.0 where the reaction role
// changes between the first atoms of two neighbouring components). Where that row would
// reach beyond x = 1000, the components fill the rows of a near-square block centred on
// y = 0 instead, so that a drawing of many components stays compact (see
// internal/layout_pack.h). A molecule of one component is laid out in place and not
// shifted: its root atom stays at (0, 0). Time grows linearly with the number of
// components.
// Coordinates are written as single-precision (x, y, 0) and the dimension becomes 2.

namespace QZChem {

class QZMolBase;

// Gives every atom 2D coordinates. True on success and for a molecule without atoms
// (which is left unchanged). With macrocycles enabled, large rings are offered to the
// macrocycle layout; map indices, reaction roles and the reaction flag come back as they
// were, except that a molecule whose atoms carry roles comes back marked as a reaction.
bool QZGenerate2DCoords(QZMolBase& mol, bool macrocycles);

// Lays out, in place, a molecule that is one connected component (ring flags must be
// perceived). False only when a ring-system geometry source fails.
bool QZLayout2DComponent(QZMolBase& mol, bool macrocycles);

}  // namespace QZChem
