#pragma once
// QZCIFOptions: the mmCIF writer's switches, which say which groups of a stored CIF header
// the writer may overwrite from the molecule instead of keeping them as stored. Each is a
// bool parameter, false by default, found by its slot:
//
//   QZCIFOptions options;
//   options.GetSwitch(QZCIFOptions::PerceiveEntity)->SetValue(true);

#include <cstddef>

#include "system/options.h"
#include "system/parameter.h"

namespace QZChem {

class QZCIFOptions final : public QZSystem::QZOptions {
 public:
  // The parameter slots, in order.
  enum Slot : std::size_t {
    PerceiveEntity,      // "-perceive_entity"
    PerceiveChemComp,    // "-perceive_chem_comp"
    PerceiveCell,        // "-perceive_cell"
    PerceiveSymmetry,    // "-perceive_symmetry"
    PerceiveStruct,      // "-perceive_struct"
    PerceiveExperiment,  // "-perceive_experiment"
    PerceiveOther,       // "-perceive_other"
    NumSlots
  };

  // "MMCIF Writer Options" with its seven switches, all false.
  QZCIFOptions();
  QZCIFOptions* CreateCopy() const override { return new QZCIFOptions(*this); }

  // The switch in a slot (null only when a caller emptied the slot).
  QZSystem::QZBoolParameter* GetSwitch(Slot slot) const;
  // The switch's set value, else its default; false for an empty slot.
  bool IsOn(Slot slot) const;

 private:
  QZCIFOptions(const QZCIFOptions&) = default;
};

}  // namespace QZChem
