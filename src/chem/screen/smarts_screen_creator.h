#pragma once
// QZSMARTSSubSearchScreenCreator: the creator of screen type 3, "SMARTS SubSearch Screen",
// 896 bits. It accepts most of SMARTS, recursive SMARTS included.
//
// Its feature table and screen computation are not built yet: ScreenQuery and
// ScreenMolecule give the screen this type, leave it empty and answer false with a
// warning, and the screen registry does not hand the creator out.

#include "chem/screen/screen_creator.h"

namespace QZChem {

class QZSMARTSSubSearchScreenCreator final : public QZSubSearchScreenCreatorBase {
 public:
  QZSMARTSSubSearchScreenCreator();

  bool CanScreenQuery(const QZQMolBase& query, const char* messageHead) const override;
  bool PrepareQuery(QZQMolBase& query) const override;
  bool PrepareMolecule(QZMolBase& mol) const override;
  bool ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const override;
  bool ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const override;
};

}  // namespace QZChem
