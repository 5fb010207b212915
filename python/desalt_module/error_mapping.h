#pragma once

#include <utility>

#include "runtime/guard.h"
#include "runtime/python.h"
#include "system/error_capture.h"

namespace QZPython::Desalt {

// _install_exception_types(desalt_error, pattern_file_error, invalid_pattern_error):
// stores the Python classes raised for the desalter's exceptions, replacing earlier ones.
PyObject* InstallExceptionTypes(PyObject* self, PyObject* args);

// Set the Python exception for the C++ exception being handled; call only from a catch
// block. Texts that are not UTF-8 arrive with the undecodable bytes replaced.
//
// The desalter's calls: desalter exceptions become the installed classes (RuntimeError
// while none is installed), the rest as RaiseStandardException does.
void RaiseMappedException();
// The vector and iterator functions: the end of an iteration becomes StopIteration, a
// range error IndexError, an invalid argument ValueError, the rest as
// RaiseStandardException does.
void RaiseTranslatedException();

// Runs f, a call of the desalter that returns a new reference or null with a Python
// error set, under RaiseMappedException. The toolkit's messages are held while f runs:
// a call that succeeds prints them as usual, one that fails prints nothing (its
// exception says what went wrong).
template <class F>
PyObject* WithErrorMapping(F&& f) {
  QZSystem::QZErrorCapture capture;
  PyObject* result = Guarded(std::forward<F>(f), RaiseMappedException);
  if (result) capture.Deliver();
  return result;
}

}  // namespace QZPython::Desalt
