#pragma once

#include "runtime/python.h"

namespace QZPython {

// Create the types "<data module>.SwigPyPacked" and "<data module>.SwigVarLink";
// qualified_name must stay valid for the life of the process.
PyObject* CreateSwigPyPackedType(const char* qualified_name);
PyObject* CreateSwigVarLinkType(const char* qualified_name);

}  // namespace QZPython
