#pragma once

#include "runtime/python.h"

namespace QZPython::Desalt {

// _install_exception_types(desalt_error, pattern_file_error, invalid_pattern_error):
// stores the Python classes raised for the desalter's exceptions, replacing earlier ones.
PyObject* InstallExceptionTypes(PyObject* self, PyObject* args);

// Sets the Python exception for the C++ exception being handled; call only from a catch
// block. Desalter exceptions become the installed classes (RuntimeError while none is
// installed), other standard exceptions RuntimeError with their text, anything else
// RuntimeError "Unknown C++ exception".
void RaiseMappedException();

// Runs f, which returns a new reference or null with a Python error set, under the
// mapping above.
template <class F>
PyObject* WithErrorMapping(F&& f) {
  try {
    return f();
  } catch (...) {
    RaiseMappedException();
    return nullptr;
  }
}

}  // namespace QZPython::Desalt
