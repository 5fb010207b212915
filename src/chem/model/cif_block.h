#pragma once
// The stored CIF header: the text of one CIF data block kept with a molecule (or
// conformer) as one text pair in a tag-data container, both the container and the pair
// under the tag "CIFBlockTagData". Only the first pair counts when reading.

#include <string>

#include "system/base.h"
#include "system/iterator.h"

namespace QZChem {

// The tag id of "CIFBlockTagData", interned once per process.
unsigned QZGetCIFBlockTag();

// The stored text, empty when there is none; valid until the object's data changes.
const std::string& QZGetCIFBlock(const QZSystem::QZBase& mol);
// Replaces the stored text, or stores it.
bool QZSetCIFBlock(QZSystem::QZBase& mol, const std::string& text);
// Stores the stored text followed by the given text.
bool QZAppendCIFBlock(QZSystem::QZBase& mol, const std::string& text);
bool QZHasCIFBlock(const QZSystem::QZBase& mol);
// Removes every item under the tag.
bool QZDeleteCIFBlock(QZSystem::QZBase& mol);
// Appends copies of the source's pairs to the destination; false when both are one object.
bool QZCopyCIFBlock(QZSystem::QZBase& destination, const QZSystem::QZBase& source);
// The pair items under the tag, in order; owned by the caller.
QZSystem::QZIterBase<QZSystem::QZBaseData>* QZGetCIFBlockDataIter(const QZSystem::QZBase& mol);

}  // namespace QZChem
