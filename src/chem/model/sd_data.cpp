/*
 * Binds the general tag-data functions to two containers, one for SD data and one for PDB data.
 * Each container tag is looked up once and reused, and tag texts are turned into ids before a pair
 * is stored. The two families use separate tags, so deleting or copying one leaves the other
 * alone.
 */
#include "chem/model/sd_data.h"

#include <memory>

#include "chem/model/mc_mol.h"
#include "system/tags.h"

namespace QZChem {

unsigned QZGetSDDataTag() {
  // The static is set on the first call, and C++ makes that initialization thread-safe.
  static const unsigned tag = QZSystem::QZGetTagId("SDTagData");
  return tag;
}

unsigned QZGetPDBDataTag() {
  static const unsigned tag = QZSystem::QZGetTagId("PDBTagData");
  return tag;
}

bool QZAddSDData(QZSystem::QZBase& mol, const std::string& tag, const std::string& value) {
  return QZAddTagDataPair(mol, QZSystem::QZGetTagIdFromString(tag), value, QZGetSDDataTag());
}

bool QZSetSDDataText(QZSystem::QZBase& mol, const std::string& tag, const std::string& value) {
  return QZSetSDData(mol, QZSystem::QZGetTagIdFromString(tag), value, QZGetSDDataTag());
}

bool QZDeleteSDData(QZSystem::QZBase& mol) { return mol.DeleteData(QZGetSDDataTag()); }

bool QZDeleteSDData(QZMCMolBase& mol) {
  // The cast selects the single-object overload; without it this function would call itself
  // without end.
  bool all = QZDeleteSDData(static_cast<QZSystem::QZBase&>(mol));
  std::unique_ptr<QZConfIter> confs(mol.GetConfs());
  // The loop goes on after a failure: if one of three conformers has no data, the others are still
  // cleared and the result is false.
  for (; confs->IsValid(); confs->Next())
    if (!QZDeleteSDData(static_cast<QZSystem::QZBase&>(*confs->Target()))) all = false;
  return all;
}

bool QZCopySDData(QZSystem::QZBase& destination, const QZSystem::QZBase& source) {
  if (&destination == &source) return false;
  return QZCopyTagDataPairs(destination, source, QZGetSDDataTag());
}

QZSystem::QZIterBase<QZSystem::QZBaseData>* QZGetSDDataPairs(const QZSystem::QZBase& mol) {
  return QZGetTagDataPairs(mol, QZGetSDDataTag());
}

QZSystem::QZIterBase<QZSDDataPair>* QZGetSDDataPairCopies(const QZSystem::QZBase& mol) {
  return QZGetTagDataPairCopies(mol, QZGetSDDataTag());
}

bool QZHasSDData(const QZSystem::QZBase& mol) { return QZHasTagDataPairs(mol, QZGetSDDataTag()); }

bool QZAddPDBData(QZSystem::QZBase& mol, const std::string& tag, const std::string& value) {
  return QZAddTagDataPair(mol, QZSystem::QZGetTagIdFromString(tag), value, QZGetPDBDataTag());
}

bool QZDeletePDBData(QZSystem::QZBase& mol) { return mol.DeleteData(QZGetPDBDataTag()); }

bool QZCopyPDBData(QZSystem::QZBase& destination, const QZSystem::QZBase& source) {
  // Copying an object onto itself would append to the same container that is being read.
  if (&destination == &source) return false;
  return QZCopyTagDataPairs(destination, source, QZGetPDBDataTag());
}

QZSystem::QZIterBase<QZSystem::QZBaseData>* QZGetPDBDataPairs(const QZSystem::QZBase& mol) {
  return QZGetTagDataPairs(mol, QZGetPDBDataTag());
}

QZSystem::QZIterBase<QZSDDataPair>* QZGetPDBDataPairCopies(const QZSystem::QZBase& mol) {
  return QZGetTagDataPairCopies(mol, QZGetPDBDataTag());
}

bool QZHasPDBData(const QZSystem::QZBase& mol) { return QZHasTagDataPairs(mol, QZGetPDBDataTag()); }

}  // namespace QZChem
