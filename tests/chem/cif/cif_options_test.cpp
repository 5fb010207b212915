/*
 * Checks the writer options as a fixed set of seven boolean switches reached by slot number, and
 * checks that a copy of the set stands on its own. The first test reads a fresh object, so it sees
 * only defaults. The second turns two switches on, copies, then changes the source to show that
 * the two objects share no switch state.
 */
#include "chem/cif/cif_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace QZChem {
namespace {

TEST(CIFOptionsTest, SevenSwitchesAllOffInSlotOrder) {
  // Row order matters: row n is compared with the switch in slot n.
  const struct {
    const char* name;
    const char* help;
  } expected[] = {
      {"-perceive_entity", "Option to overwrite CIF entity groups using molecule data."},
      {"-perceive_chem_comp", "Option to overwrite CIF chemical component groups using molecule data."},
      {"-perceive_cell", "Option to overwrite CIF cell groups using data stored on the molecule."},
      {"-perceive_symmetry", "Option to overwrite CIF symmetry groups using data stored on the molecule."},
      {"-perceive_struct",
       "Option to overwrite CIF structre groups using the molecule and data stored on the molecule."},
      {"-perceive_experiment", "Option to overwrite CIF experimental groups using data stored on the molecule."},
      {"-perceive_other", "Option to overwrite all other relevant CIF groups using molecule data."},
  };
  const QZCIFOptions options;
  EXPECT_EQ(options.GetName(), "MMCIF Writer Options");
  // A different count stops the test here, because the loop below indexes slots 0 to 6.
  ASSERT_EQ(options.GetNumParameters(), 7u);
  EXPECT_EQ(options.GetNumChildren(), 0u);
  for (std::size_t slot = 0; slot < 7; ++slot) {
    const auto* parameter = options.GetSwitch(static_cast<QZCIFOptions::Slot>(slot));
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->GetName(), expected[slot].name);
    EXPECT_EQ(parameter->GetHelp(), expected[slot].help);
    // Starts as true so that the false expected below can only come from the call.
    bool value = true;
    EXPECT_TRUE(parameter->GetValueOrDefault(value, 0));
    EXPECT_FALSE(value) << slot;
    EXPECT_FALSE(options.IsOn(static_cast<QZCIFOptions::Slot>(slot)));
  }
}

TEST(CIFOptionsTest, CopiesKeepTheSwitchesSetOn) {
  QZCIFOptions options;
  options.GetSwitch(QZCIFOptions::PerceiveEntity)->SetValue(true);
  options.GetSwitch(QZCIFOptions::PerceiveChemComp)->SetValue(true);
  const std::unique_ptr<QZCIFOptions> copy(options.CreateCopy());
  EXPECT_TRUE(copy->IsOn(QZCIFOptions::PerceiveEntity));
  EXPECT_TRUE(copy->IsOn(QZCIFOptions::PerceiveChemComp));
  EXPECT_FALSE(copy->IsOn(QZCIFOptions::PerceiveCell));
  EXPECT_NE(copy->GetSwitch(QZCIFOptions::PerceiveEntity), options.GetSwitch(QZCIFOptions::PerceiveEntity));
  // Clearing the source after copying tells a deep copy from one that shares its parameters: the
  // copy must still read as on.
  options.GetSwitch(QZCIFOptions::PerceiveEntity)->SetValue(false);
  EXPECT_TRUE(copy->IsOn(QZCIFOptions::PerceiveEntity));
  EXPECT_FALSE(options.IsOn(QZCIFOptions::PerceiveEntity));
}

}  // namespace
}  // namespace QZChem
