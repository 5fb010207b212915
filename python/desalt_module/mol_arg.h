#pragma once

#include "runtime/py_ref.h"
#include "runtime/python.h"

namespace QZChem {
class QZMolBase;
}

namespace QZPython::Desalt {

// The molecule behind a Python molecule argument, borrowed for one call; holder keeps
// the wrapped-pointer object alive meanwhile. In order:
// - None is TypeError "Null reference.";
// - a wrapped pointer of this runtime whose type is "_p_QZChem__QZMolBase", or converts
//   to it by a cast of the shared table, is taken directly;
// - otherwise the object must be an instance of korvane.qzchem.QZMolBase (the class is
//   looked up on first need and cached once found) whose "this" is a wrapped-pointer
//   object of any runtime holding a pointer of that type, or of a type with a registered
//   cast to it; else TypeError "Expected QZMolBase-derived object.";
// - a null pointer is TypeError "Null reference.".
// Returns null with the error set.
QZChem::QZMolBase* MolBaseArg(PyObject* obj, PyRef* holder);

}  // namespace QZPython::Desalt
