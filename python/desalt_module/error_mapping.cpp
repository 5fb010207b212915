#include "desalt_module/error_mapping.h"

#include <exception>
#include <stdexcept>

#include "desalt/desalt_error.h"
#include "desalt_module/py_iterator.h"
#include "runtime/arguments.h"

namespace QZPython::Desalt {

namespace {

// The classes for the desalter's base error, the pattern-file error and the
// invalid-pattern error; strong references, kept until the process ends.
PyObject* exception_slots[3] = {nullptr, nullptr, nullptr};

enum Slot { kDesaltErrorSlot, kPatternFileSlot, kInvalidPatternSlot };

// Raises the class installed in slot with message. Until the package installs its
// classes, or when what it installed is no exception class, the call still fails with
// the message, as a RuntimeError.
void RaiseInSlot(Slot slot, const char* message) {
  PyObject* cls = exception_slots[slot];
  if (!cls || !PyExceptionClass_Check(cls)) cls = PyExc_RuntimeError;
  RaiseText(cls, message);
}

}  // namespace

PyObject* InstallExceptionTypes(PyObject*, PyObject* args) {
  PyObject* objs[3];
  if (UnpackTuple(args, "_install_exception_types", 3, 3, objs) < 0) return nullptr;
  for (int i = 0; i < 3; ++i) {
    Py_INCREF(objs[i]);
    PyObject* old = exception_slots[i];
    exception_slots[i] = objs[i];
    Py_XDECREF(old);
  }
  Py_RETURN_NONE;
}

void RaiseMappedException() {
  try {
    throw;
  } catch (const QZDESALT::PatternFileError& e) {
    RaiseInSlot(kPatternFileSlot, e.what());
  } catch (const QZDESALT::InvalidPatternError& e) {
    RaiseInSlot(kInvalidPatternSlot, e.what());
  } catch (const QZDESALT::QZDesaltError& e) {
    RaiseInSlot(kDesaltErrorSlot, e.what());
  } catch (...) {
    RaiseStandardException();
  }
}

void RaiseTranslatedException() {
  try {
    throw;
  } catch (const swig::StopIteration&) {
    PyErr_SetNone(PyExc_StopIteration);
  } catch (const std::out_of_range& e) {
    RaiseText(PyExc_IndexError, e.what());
  } catch (const std::invalid_argument& e) {
    RaiseText(PyExc_ValueError, e.what());
  } catch (...) {
    RaiseStandardException();
  }
}

}  // namespace QZPython::Desalt
