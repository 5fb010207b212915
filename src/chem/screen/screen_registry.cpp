/*
 * Keeps the screen creators and finds them by type id. The vector owns them, and the map holds
 * plain pointers to the same objects, valid as long as the registry lives. The shared registry is
 * a function-local static, so nothing is built until it is first asked for.
 */
#include "chem/screen/screen_registry.h"

#include "chem/screen/mdl_screen_creator.h"
#include "chem/screen/molecule_screen_creator.h"
#include "chem/screen/smarts_screen_creator.h"

namespace QZChem {

QZSubSearchScreenRegistry::QZSubSearchScreenRegistry(QZScreenCreators creators) : creators_(std::move(creators)) {
  // Reads creators_, as the parameter is empty after the move. emplace leaves an existing key
  // alone: with ids 1, 2, 1 the third creator stays in the list but is not found by id.
  for (const auto& creator : creators_) byId_.emplace(creator->GetScreenType().GetTypeId(), creator.get());
}

const QZSubSearchScreenType* QZSubSearchScreenRegistry::GetScreenType(std::int32_t typeId) const {
  const QZSubSearchScreenCreatorBase* creator = GetCreator(typeId);
  return creator != nullptr ? &creator->GetScreenType() : nullptr;
}

const QZSubSearchScreenCreatorBase* QZSubSearchScreenRegistry::GetCreator(std::int32_t typeId) const {
  const auto found = byId_.find(typeId);
  return found != byId_.end() ? found->second : nullptr;
}

QZScreenCreators QZMakeSubSearchScreenCreators() {
  // The creators of the three screen types, in this order: Molecule, MDL, SMARTS.
  QZScreenCreators creators;
  creators.push_back(std::make_unique<QZMoleculeSubSearchScreenCreator>());
  creators.push_back(std::make_unique<QZMDLSubSearchScreenCreator>());
  creators.push_back(std::make_unique<QZSMARTSSubSearchScreenCreator>());
  return creators;
}

const QZSubSearchScreenRegistry& QZGetSubSearchScreenRegistry() {
  static const QZSubSearchScreenRegistry registry(QZMakeSubSearchScreenCreators());
  return registry;
}

}  // namespace QZChem
