#pragma once

#include <exception>

#include "runtime/python.h"

namespace QZPython {

// Runs f, which returns a new reference or null with a Python error set, so that no C++
// exception crosses into the interpreter: standard exceptions become RuntimeError with
// their text, anything else RuntimeError "Unknown C++ exception".
template <class F>
PyObject* Guarded(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "Unknown C++ exception");
  }
  return nullptr;
}

}  // namespace QZPython
