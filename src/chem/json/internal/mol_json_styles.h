#pragma once
// The "styles" member of molecule documents.
//
// SEAM: the styles JSON writer and reader are not in this tree yet. Until they are,
// a molecule document writes no "styles" member and reads one as accepted but ignored.

#include <rapidjson/fwd.h>

namespace QZChem {

class QZMolBase;
class QZMolJSONWriter;

// Writes the key "styles" and the molecule's styles object (the molecule has styles).
inline void QZWriteMolStylesMember(const QZMolBase&, QZMolJSONWriter&) {}
// Reads a "styles" object into the molecule; false fails the document.
inline bool QZReadMolStylesMember(QZMolBase&, const rapidjson::Value&) { return true; }

}  // namespace QZChem
