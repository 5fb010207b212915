/*
 * Builds the switches from one table and reads them back by slot. The constructor turns row i of
 * the table into a bool parameter with default false and stores it in slot i, so the table and the
 * Slot enum must keep the same order. IsOn goes through GetSwitch, and a slot that is empty or
 * holds another kind of parameter therefore reads as off.
 */
#include "chem/cif/cif_options.h"

#include <array>
#include <memory>

namespace QZChem {

namespace {

struct SwitchText {
  const char* name;
  const char* help;
};

// Row 2, "-perceive_cell", lands in slot PerceiveCell, which is 2. A new switch needs its row at
// the position of its enumerator.
constexpr std::array<SwitchText, QZCIFOptions::NumSlots> kSwitches{{
    {"-perceive_entity", "Option to overwrite CIF entity groups using molecule data."},
    {"-perceive_chem_comp", "Option to overwrite CIF chemical component groups using molecule data."},
    {"-perceive_cell", "Option to overwrite CIF cell groups using data stored on the molecule."},
    {"-perceive_symmetry", "Option to overwrite CIF symmetry groups using data stored on the molecule."},
    {"-perceive_struct",
     "Option to overwrite CIF structre groups using the molecule and data stored on the molecule."},
    {"-perceive_experiment", "Option to overwrite CIF experimental groups using data stored on the molecule."},
    {"-perceive_other", "Option to overwrite all other relevant CIF groups using molecule data."},
}};

}  // namespace

QZCIFOptions::QZCIFOptions() : QZOptions("MMCIF Writer Options", NumSlots, 0) {
  for (std::size_t slot = 0; slot < kSwitches.size(); ++slot) {
    auto parameter = std::make_unique<QZSystem::QZBoolParameter>(kSwitches[slot].name, false);
    parameter->SetHelp(kSwitches[slot].help);
    SetParameter(slot, std::move(parameter));
  }
}

QZSystem::QZBoolParameter* QZCIFOptions::GetSwitch(Slot slot) const {
  return dynamic_cast<QZSystem::QZBoolParameter*>(GetParameter(slot));
}

bool QZCIFOptions::IsOn(Slot slot) const {
  bool value = false;
  const QZSystem::QZBoolParameter* parameter = GetSwitch(slot);
  return parameter != nullptr && parameter->GetValueOrDefault(value, 0) && value;
}

}  // namespace QZChem
