#pragma once
// Ready-made geometry for the ring systems of the 2D layout.
//
// Before the polygon rules run (layout_rings.h), each ring system of the component is
// copied out, looked up among the built-in ring templates (ring_templates.h), and a
// system that has one gets its geometry copied into the work records: its neighbour
// angles, its bond lengths and preferred exocyclic angles. Its atoms are marked placed,
// so the polygon rules leave them alone. The best such ring system (a non-carbon atom,
// then nitrogen, then more rings, then more atoms; earlier systems win ties) gives the
// root of the placement walk and its initial direction, so that it is drawn exactly as
// its template; the others are drawn up to rotation and mirror image. The 2D ring
// dictionary (ring_dictionary.h) is asked before the templates while it is loaded; with
// macrocycles enabled, a ring system with a large ring goes to the macrocycle layout
// (macrocycle_layout.h) first.

#include <cstdint>
#include <span>
#include <string>

#include "chem/depict/layout_records.h"

namespace QZChem {

class QZBondBase;

// Looks every ring system of the component up and copies what is found into the
// records; root and direction (dx, dy) change when a ring system with a template is
// found. A mask (by atom index, non-zero = masked; empty for none; atoms past its end are
// not masked) skips every ring system all of whose atoms are masked: it is looked up
// nowhere and left to the polygon rules. False when the macrocycle layout failed on some
// ring system (the others are still done).
bool QZLayout2DRingSystems(QZ2DLayout& layout, unsigned& root, float& dx, float& dy,
                           std::span<const std::uint8_t> mask, bool macrocycles);

// True when the bond of a ring-system layout (ring flags perceived) lies in exactly two
// of the smallest rings through it and its ends' bonds, and is the fusion bond between
// two of those rings.
bool QZIs2DFusionBond(const QZ2DLayout& layout, const QZBondBase& bond);

// The atom pairs (a, b), by position in the canonical order of a ring system's template,
// whose atom a has its exocyclic neighbours drawn opposite to atom b; empty for other keys.
struct QZ2DExoPair {
  unsigned a;
  unsigned b;
};
std::span<const QZ2DExoPair> QZ2DSkeletonExoPairs(const std::string& key);

}  // namespace QZChem
