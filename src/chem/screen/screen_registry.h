#pragma once
// The screen creators of the process, built once on first use.
//
// The screen types themselves are answered by QZGetSubSearchScreenType (chem/search), from
// the records the creators of the system's types are bound to, so stored screens read the
// same whether or not the creators exist yet. The registry maps each type id to its
// creator and that creator's type.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "chem/screen/screen_creator.h"

namespace QZChem {

using QZScreenCreators = std::vector<std::unique_ptr<QZSubSearchScreenCreatorBase>>;

class QZSubSearchScreenRegistry {
 public:
  // Takes the creators in order; the first creator with a type id keeps it.
  explicit QZSubSearchScreenRegistry(QZScreenCreators creators);
  QZSubSearchScreenRegistry(const QZSubSearchScreenRegistry&) = delete;
  QZSubSearchScreenRegistry& operator=(const QZSubSearchScreenRegistry&) = delete;

  // The type (the creator) with the id; null when no creator has it.
  const QZSubSearchScreenType* GetScreenType(std::int32_t typeId) const;
  const QZSubSearchScreenCreatorBase* GetCreator(std::int32_t typeId) const;
  // Every creator, in creation order.
  const QZScreenCreators& GetCreators() const noexcept { return creators_; }

 private:
  QZScreenCreators creators_;
  std::map<std::int32_t, const QZSubSearchScreenCreatorBase*> byId_;
};

// The system's creators in registry order, each registering its features as it is made:
// the Molecule, MDL and SMARTS creators.
QZScreenCreators QZMakeSubSearchScreenCreators();

// The process-wide registry over QZMakeSubSearchScreenCreators, built on the first call
// (threads racing to it wait for the one construction) and kept until the process ends.
const QZSubSearchScreenRegistry& QZGetSubSearchScreenRegistry();

}  // namespace QZChem
