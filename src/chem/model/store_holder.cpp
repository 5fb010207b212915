/*
 * Sends the compressed-molecule warning, with the operation's name filled in, to the global error
 * handler.
 */
#include "chem/model/store_holder.h"

#include "system/error_handler.h"

namespace QZChem {

void QZWarnCompressed(const char* operation) {
  QZSystem::QZGlobalErrorHandler.Warning("%s called on a compressed molecule", operation);
}

}  // namespace QZChem
