#pragma once

#include <exception>
#include <stdexcept>
#include <vector>

#include "desalt_module/py_iterator.h"
#include "runtime/python.h"

namespace QZPython::Desalt {

// Runs f, which returns a new reference or null with a Python error set, under the
// exception translation of the vector and iterator wrappers: the end of an iteration
// becomes StopIteration, a range error IndexError, an invalid argument ValueError, and
// anything else RuntimeError, with the exception's text.
template <class F>
PyObject* Translated(F&& f) {
  try {
    return f();
  } catch (const swig::stop_iteration&) {
    PyErr_SetNone(PyExc_StopIteration);
  } catch (const std::out_of_range& e) {
    PyErr_SetString(PyExc_IndexError, e.what());
  } catch (const std::invalid_argument& e) {
    PyErr_SetString(PyExc_ValueError, e.what());
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "Unknown C++ exception");
  }
  return nullptr;
}

// Wraps a new iterator, owned, as an instance of the SwigPyIterator proxy class when
// one is bound; deletes it when that fails.
PyObject* WrapIterator(swig::SwigPyIterator* it);

// Method tables of the parts of the module.
void AddDesalterMethods(std::vector<PyMethodDef>& out);
void AddStringVectorMethods(std::vector<PyMethodDef>& out);
void AddIteratorMethods(std::vector<PyMethodDef>& out);

// Give the types whose objects the module owns their destroy functions: the module's
// delete_ function where there is one. Return false with a Python error set.
bool InstallDesalterDestroy(PyObject* module);
bool InstallStringVectorDestroy(PyObject* module);
bool InstallIteratorDestroy(PyObject* module);

}  // namespace QZPython::Desalt
