/*
 * Registers annotations with a handler both as data objects and as generic data, returning the
 * latter registration's result.
 */
#include "chem/binary/annotation.h"

#include "chem/binary/io_handler.h"
#include "chem/binary/record_functions.h"

namespace QZChem {

bool QZBinaryIOHandler::AddAnnotationFunctions(QZBinaryIOHandler& handler) {
  QZBAddDataObjectFunctions<QZAnnotation>(handler, "QZAnnotation");
  return AddDataFunctions<QZAnnotation>(handler, "QZBaseQZAnnotation");
}

}  // namespace QZChem
