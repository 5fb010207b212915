#pragma once

#include <string_view>

#include "runtime/python.h"

namespace QZPython {

// Sets the exception cls with text, decoded from UTF-8 with undecodable bytes replaced,
// so that a text that is not UTF-8 still arrives rather than leaving the exception
// without arguments.
void RaiseText(PyObject* cls, std::string_view text);

// Sets the Python exception for the C++ exception being handled; call only from a catch
// block. std::bad_alloc becomes MemoryError, other standard exceptions RuntimeError with
// their text, anything else RuntimeError "Unknown C++ exception".
void RaiseStandardException();

// Runs f, which returns a new reference or null with a Python error set, so that no C++
// exception crosses into the interpreter: raise, called inside the catch block, sets
// the Python exception for it.
template <class F, class Raise = void (*)()>
PyObject* Guarded(F&& f, Raise raise = RaiseStandardException) {
  try {
    return f();
  } catch (...) {
    raise();
  }
  return nullptr;
}

}  // namespace QZPython
