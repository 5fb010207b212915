#pragma once
// The names of the perceived flags in a molecule document's "perceived"."flags", in the
// order they are written; shared by its writer and reader.

#include <utility>

#include "chem/model/perceived.h"

namespace QZChem::MolJSONPerceived {

inline constexpr std::pair<unsigned, const char*> kFlagNames[] = {
    {PerceivedFlag::Rings, "atombondrings"},    {PerceivedFlag::Aromaticity, "aromaticity"},
    {PerceivedFlag::AtomStereo, "atomstereo"},  {PerceivedFlag::BondStereo, "bondstereo"},
    {PerceivedFlag::Chirality, "chiral"},       {PerceivedFlag::SecondaryStructure, "secondarystructure"}};

}  // namespace QZChem::MolJSONPerceived
