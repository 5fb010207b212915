#pragma once
// SD data (the tag and value texts of SD file data items, in file order) and PDB data
// (PDB header records kept as tag and value pairs), each in a tag-data container on a
// molecule or conformer: "SDTagData" and "PDBTagData". Tag texts are interned as tag
// ids; a single value is read with QZGetSDData, the id of its tag text and the
// container tag.

#include <string>

#include "chem/model/tag_data.h"
#include "system/base.h"
#include "system/iterator.h"

namespace QZChem {

class QZMCMolBase;

// The container tags, interned once per process.
unsigned QZGetSDDataTag();
unsigned QZGetPDBDataTag();

// Appends a pair (a tag text may occur more than once).
bool QZAddSDData(QZSystem::QZBase& mol, const std::string& tag, const std::string& value);
// Sets the first pair with the tag text, or appends one.
bool QZSetSDDataText(QZSystem::QZBase& mol, const std::string& tag, const std::string& value);
// Removes every SD container and pair; true when there was any.
bool QZDeleteSDData(QZSystem::QZBase& mol);
// The same on a multi-conformer molecule and on every one of its conformers; true when
// each of them had SD data.
bool QZDeleteSDData(QZMCMolBase& mol);
// Appends copies of the source's pairs to the destination's; false (and nothing done)
// when both are one object.
bool QZCopySDData(QZSystem::QZBase& destination, const QZSystem::QZBase& source);
QZSystem::QZIterBase<QZSystem::QZBaseData>* QZGetSDDataPairs(const QZSystem::QZBase& mol);
QZSystem::QZIterBase<QZSDDataPair>* QZGetSDDataPairCopies(const QZSystem::QZBase& mol);
bool QZHasSDData(const QZSystem::QZBase& mol);

// The same for PDB data.
bool QZAddPDBData(QZSystem::QZBase& mol, const std::string& tag, const std::string& value);
bool QZDeletePDBData(QZSystem::QZBase& mol);
bool QZCopyPDBData(QZSystem::QZBase& destination, const QZSystem::QZBase& source);
QZSystem::QZIterBase<QZSystem::QZBaseData>* QZGetPDBDataPairs(const QZSystem::QZBase& mol);
QZSystem::QZIterBase<QZSDDataPair>* QZGetPDBDataPairCopies(const QZSystem::QZBase& mol);
bool QZHasPDBData(const QZSystem::QZBase& mol);

}  // namespace QZChem
