// The features of the Molecule screen, registered in their fixed order.

#include "chem/screen/molecule_screen_creator.h"
#include "chem/screen/screen_permutations.h"

namespace QZChem {

QZMoleculeSubSearchScreenCreator::QZMoleculeSubSearchScreenCreator()
    : QZSubSearchScreenCreatorBase(1, 768, 0, 0, QZMoleculeScreenBitPermutation, "Molecule SubSearch Screen", "0.9.0"),
      slotBits(768, 0) {}

}  // namespace QZChem
