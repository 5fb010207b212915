#pragma once
// What the two database molecule kinds share: their process-wide handlers and the
// fingerprint of generic data by which they notice edits.

#include <cstdint>
#include <vector>

#include "chem/binary/io_handler.h"
#include "system/base.h"

namespace QZChem {

// The reading or writing handler of one database kind: made on first use, under
// thread-safe one-time initialisation, with the chemistry setup alone (compression on,
// zstd off), then only read; destroyed at exit.
enum class QZDBHandler { ReadMol, WriteMol, ReadMCMol, WriteMCMol };
const QZBinaryIOHandler& QZGetDBHandler(QZDBHandler which);

// Appends the change counts of the object's generic data and of every tag-data
// container nested in it (SD and PDB data, groups' containers), in item order. Two equal
// fingerprints of one object mean no item was set, added or deleted in between.
void QZAppendDataFingerprint(const QZSystem::QZBase& object, std::vector<std::uint64_t>& out);

// True when the object holds any generic data.
bool QZHasAnyData(const QZSystem::QZBase& object);

}  // namespace QZChem
