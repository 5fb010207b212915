#pragma once
// The perceived-flag word of a molecule: which perception results its atoms and bonds
// currently hold. Perception sets a flag once it has stored its results; edits that
// invalidate a result clear it.

namespace QZChem {

namespace PerceivedFlag {
enum : unsigned {
  Rings = 1,
  Aromaticity = 2,
  AtomStereo = 4,
  BondStereo = 8,
  Chirality = 16,
  Hybridization = 128,
  Energy = 256,
  SecondaryStructure = 512,
};
}  // namespace PerceivedFlag

}  // namespace QZChem
