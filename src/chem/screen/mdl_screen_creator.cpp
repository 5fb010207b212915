#include "chem/screen/mdl_screen_creator.h"

#include "chem/screen/screen_acceptance.h"
#include "chem/screen/screen_permutations.h"
#include "chem/screen/screen_prepare.h"
#include "chem/screen/unbuilt_screen.h"

namespace QZChem {

QZMDLSubSearchScreenCreator::QZMDLSubSearchScreenCreator()
    : QZSubSearchScreenCreatorBase(2, 896, 0, 0, QZMDLScreenBitPermutation, "MDL SubSearch Screen", "0.9.0") {}

bool QZMDLSubSearchScreenCreator::CanScreenQuery(const QZQMolBase& query, const char* messageHead) const {
  static const QZScreenAcceptance rules{QZMDLScreenAtomKinds(), QZMDLScreenBondKinds(), false, false};
  return QZCanScreenQuery(GetScreenType(), query, messageHead, rules);
}

bool QZMDLSubSearchScreenCreator::PrepareQuery(QZQMolBase& query) const { return QZScreenPrepareQueryGraph(query); }

bool QZMDLSubSearchScreenCreator::PrepareMolecule(QZMolBase& mol) const { return QZScreenPrepareMolecule(mol); }

bool QZMDLSubSearchScreenCreator::ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase&) const {
  return QZScreenNotComputed(screen, GetScreenType());
}

bool QZMDLSubSearchScreenCreator::ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase&) const {
  return QZScreenNotComputed(screen, GetScreenType());
}

}  // namespace QZChem
