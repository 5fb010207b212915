/*
 * Forwards each operation on the stored text to the tag-data helpers or to the object's generic
 * data, passing the one id from QZGetCIFBlockTag so that they all reach the same items.
 */
#include "chem/model/cif_block.h"

#include "chem/model/tag_data.h"
#include "system/tags.h"

namespace QZChem {

unsigned QZGetCIFBlockTag() {
  static const unsigned tag = QZSystem::QZGetTagId("CIFBlockTagData");
  return tag;
}

const std::string& QZGetCIFBlock(const QZSystem::QZBase& mol) {
  return QZGetSDData(mol, QZGetCIFBlockTag(), QZGetCIFBlockTag());
}

bool QZSetCIFBlock(QZSystem::QZBase& mol, const std::string& text) {
  return QZSetSDData(mol, QZGetCIFBlockTag(), text, QZGetCIFBlockTag());
}

bool QZAppendCIFBlock(QZSystem::QZBase& mol, const std::string& text) {
  // The joined string is complete before the set begins, so replacing the item cannot disturb the
  // reference being read. No separator is added: "a" then "b" gives "ab".
  return QZSetCIFBlock(mol, QZGetCIFBlock(mol) + text);
}

bool QZHasCIFBlock(const QZSystem::QZBase& mol) { return QZHasTagDataPairs(mol, QZGetCIFBlockTag()); }

bool QZDeleteCIFBlock(QZSystem::QZBase& mol) { return mol.DeleteData(QZGetCIFBlockTag()); }

bool QZCopyCIFBlock(QZSystem::QZBase& destination, const QZSystem::QZBase& source) {
  if (&destination == &source) return false;
  return QZCopyTagDataPairs(destination, source, QZGetCIFBlockTag());
}

QZSystem::QZIterBase<QZSystem::QZBaseData>* QZGetCIFBlockDataIter(const QZSystem::QZBase& mol) {
  return QZGetTagDataPairs(mol, QZGetCIFBlockTag());
}

}  // namespace QZChem
