/*
 * Turns C++ exceptions into pending Python errors, rethrowing the current one to select a handler
 * by its type.
 */
#include "runtime/guard.h"

#include <exception>
#include <new>

#include "runtime/py_ref.h"

namespace QZPython {

void RaiseText(PyObject* cls, std::string_view text) {
  PyRef value = PyRef::Steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
  // If decoding fails, the error it set stays pending instead of cls.
  if (value) PyErr_SetObject(cls, value.get());
}

void RaiseStandardException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    RaiseText(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "Unknown C++ exception");
  }
}

}  // namespace QZPython
