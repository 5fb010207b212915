#pragma once
// QZMDLSubSearchScreenCreator: the creator of screen type 2, "MDL SubSearch Screen", 896
// bits. It accepts queries with or- and not-combinations, element lists, mass, charge,
// hydrogen counts, degrees and ring bond counts, but no atom aromaticity.
//
// Its feature table and screen computation are not built yet: ScreenQuery and
// ScreenMolecule give the screen this type, leave it empty and answer false with a
// warning, and the screen registry does not hand the creator out.

#include "chem/screen/screen_creator.h"

namespace QZChem {

class QZMDLSubSearchScreenCreator final : public QZSubSearchScreenCreatorBase {
 public:
  QZMDLSubSearchScreenCreator();

  bool CanScreenQuery(const QZQMolBase& query, const char* messageHead) const override;
  bool PrepareQuery(QZQMolBase& query) const override;
  bool PrepareMolecule(QZMolBase& mol) const override;
  bool ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const override;
  bool ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const override;
};

}  // namespace QZChem
