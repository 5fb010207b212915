#include "chem/screen/smarts_screen_creator.h"

#include "chem/screen/screen_acceptance.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_prepare.h"
#include "chem/screen/unbuilt_screen.h"

namespace QZChem {

QZSMARTSSubSearchScreenCreator::QZSMARTSSubSearchScreenCreator()
    : QZSubSearchScreenCreatorBase(3, 896, 0, 0, QZSMARTSScreenBitPermutation, "SMARTS SubSearch Screen", "0.9.0") {}

bool QZSMARTSSubSearchScreenCreator::CanScreenQuery(const QZQMolBase& query, const char* messageHead) const {
  static const QZScreenAcceptance rules{QZSMARTSScreenAtomKinds(), QZSMARTSScreenBondKinds(), false, false};
  return QZCanScreenQuery(GetScreenType(), query, messageHead, rules);
}

bool QZSMARTSSubSearchScreenCreator::PrepareQuery(QZQMolBase& query) const { return QZScreenPrepareQueryGraph(query); }

bool QZSMARTSSubSearchScreenCreator::PrepareMolecule(QZMolBase& mol) const { return QZScreenPrepareMolecule(mol); }

bool QZSMARTSSubSearchScreenCreator::ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase&) const {
  return QZScreenNotComputed(screen, GetScreenType());
}

bool QZSMARTSSubSearchScreenCreator::ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase&) const {
  return QZScreenNotComputed(screen, GetScreenType());
}

}  // namespace QZChem
