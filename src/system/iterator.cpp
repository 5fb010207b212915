/*
 * Raises the empty-iterator error out of line, keeping error_handler.h out of iterator.h.
 */
#include "system/iterator.h"

#include "system/error_handler.h"

namespace QZSystem {

void QZReportEmptyIteratorTarget() { QZGlobalErrorHandler.Error("Dereferencing empty iterator"); }

}  // namespace QZSystem
