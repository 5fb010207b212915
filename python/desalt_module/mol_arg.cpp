#include "desalt_module/mol_arg.h"

#include <cstring>

#include "desalt_module/types.h"
#include "runtime/runtime.h"
#include "runtime/swig_object.h"

namespace QZPython::Desalt {

namespace {

// korvane.qzchem.QZMolBase once found; a failed lookup is tried again on the next call.
PyObject* molecule_class = nullptr;

PyObject* MoleculeClass() {
  if (molecule_class) return molecule_class;
  PyRef module = PyRef::Steal(PyImport_ImportModule("korvane.qzchem"));
  PyRef cls = module ? PyRef::Steal(PyObject_GetAttrString(module.get(), "QZMolBase")) : PyRef();
  if (!cls) {
    PyErr_Clear();
    return nullptr;
  }
  molecule_class = cls.release();
  return molecule_class;
}

bool IsMolBaseInstance(PyObject* obj) {
  PyObject* cls = MoleculeClass();
  if (!cls) return false;
  const int r = PyObject_IsInstance(obj, cls);
  if (r < 0) PyErr_Clear();
  return r == 1;
}

// A wrapped-pointer object of this or another runtime: all name their type SwigPyObject.
bool IsWrappedPointer(PyObject* obj) {
  if (IsSwigPyObject(obj)) return true;
  PyRef name = PyRef::Steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(obj)), "__name__"));
  if (!name) {
    PyErr_Clear();
    return false;
  }
  return PyUnicode_Check(name.get()) && PyUnicode_CompareWithASCIIString(name.get(), "SwigPyObject") == 0;
}

QZChem::QZMolBase* ExpectedMolBase() {
  PyErr_SetString(PyExc_TypeError, "Expected QZMolBase-derived object.");
  return nullptr;
}

// The pointer held by the "this" of an instance of the molecule class, read from the
// wrapped-pointer layout shared by every runtime. Only a molecule pointer is taken.
bool MolBaseFromThis(PyObject* obj, void** ptr, PyRef* holder) {
  PyRef self = PyRef::Steal(PyObject_GetAttr(obj, ThisName()));
  if (!self) {
    PyErr_Clear();
    return false;
  }
  if (!IsWrappedPointer(self.get())) return false;
  const auto* wrapped = reinterpret_cast<const SwigPyObject*>(self.get());
  TypeInfo* mol_type = Type(kMolBase);
  if (!wrapped->ty || !wrapped->ty->name) return false;
  const CastInfo* cast = nullptr;
  if (std::strcmp(wrapped->ty->name, mol_type->name) != 0) {
    cast = FindCast(wrapped->ty, mol_type);
    if (!cast) return false;
  }
  *ptr = (cast && wrapped->ptr) ? ApplyCast(cast, wrapped->ptr) : wrapped->ptr;
  *holder = std::move(self);
  return true;
}

}  // namespace

QZChem::QZMolBase* MolBaseArg(PyObject* obj, PyRef* holder) {
  if (obj == Py_None) {
    PyErr_SetString(PyExc_TypeError, "Null reference.");
    return nullptr;
  }
  void* ptr = nullptr;
  if (ConvertPtr(obj, &ptr, Type(kMolBase), 0, holder) != Conv::Ok) {
    if (!IsMolBaseInstance(obj) || !MolBaseFromThis(obj, &ptr, holder)) return ExpectedMolBase();
  }
  if (!ptr) {
    PyErr_SetString(PyExc_TypeError, "Null reference.");
    return nullptr;
  }
  return static_cast<QZChem::QZMolBase*>(ptr);
}

}  // namespace QZPython::Desalt
