#pragma once

#include <utility>
#include <vector>

#include "desalt_module/error_mapping.h"
#include "desalt_module/py_iterator.h"
#include "runtime/guard.h"
#include "runtime/python.h"

namespace QZPython::Desalt {

// Runs f, which returns a new reference or null with a Python error set, under the
// exception translation of the vector and iterator wrappers (RaiseTranslatedException).
template <class F>
PyObject* Translated(F&& f) {
  return Guarded(std::forward<F>(f), RaiseTranslatedException);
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
