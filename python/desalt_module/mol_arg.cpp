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

// A wrapped-pointer object of this or another runtime. Every runtime names its type
// SwigPyObject and makes it final, with the layout of SwigPyObject; a class of that name
// written in Python is neither, and is never read as one.
bool IsWrappedPointer(PyObject* obj) {
  if (IsSwigPyObject(obj)) return true;
  PyTypeObject* type = Py_TYPE(obj);
  if (PyType_GetFlags(type) & Py_TPFLAGS_BASETYPE) return false;
  auto* type_obj = reinterpret_cast<PyObject*>(type);
  PyRef name = PyRef::Steal(PyObject_GetAttrString(type_obj, "__name__"));
  PyRef size = name ? PyRef::Steal(PyObject_GetAttrString(type_obj, "__basicsize__")) : PyRef();
  if (!size) {
    PyErr_Clear();
    return false;
  }
  if (!PyUnicode_Check(name.get()) || PyUnicode_CompareWithASCIIString(name.get(), "SwigPyObject") != 0) {
    return false;
  }
  const long basic_size = PyLong_Check(size.get()) ? PyLong_AsLong(size.get()) : -1;
  if (basic_size < 0) PyErr_Clear();
  return basic_size >= static_cast<long>(sizeof(SwigPyObject));
}

bool Fail(const char* message) {
  PyErr_SetString(PyExc_TypeError, message);
  return false;
}

constexpr const char* kExpected = "Expected QZMolBase-derived object.";
constexpr const char* kNull = "Null reference.";

}  // namespace

bool MolArg::Convert(PyObject* obj) {
  holder_ = PyRef();
  cast_ = nullptr;
  if (obj == Py_None) return Fail(kNull);
  TypeInfo* mol_type = Type(kMolBase);
  void* ptr = nullptr;
  if (ConvertPtr(obj, &ptr, mol_type, 0, &holder_) == Conv::Ok) {
    const auto* wrapped = reinterpret_cast<const SwigPyObject*>(holder_.get());
    if (wrapped->ty != mol_type) cast_ = FindCast(wrapped->ty, mol_type);
    return ptr ? true : Fail(kNull);
  }
  // A molecule of a module outside the shared table: its "this" has the layout of
  // every runtime's wrapped pointer. Only a molecule pointer is taken from it.
  if (!IsMolBaseInstance(obj)) return Fail(kExpected);
  PyRef self = PyRef::Steal(PyObject_GetAttr(obj, ThisName()));
  if (!self) {
    PyErr_Clear();
    return Fail(kExpected);
  }
  if (!IsWrappedPointer(self.get())) return Fail(kExpected);
  const auto* wrapped = reinterpret_cast<const SwigPyObject*>(self.get());
  if (!wrapped->ty || !wrapped->ty->name) return Fail(kExpected);
  if (std::strcmp(wrapped->ty->name, mol_type->name) != 0) {
    cast_ = FindCast(wrapped->ty, mol_type);
    if (!cast_) return Fail(kExpected);
  }
  holder_ = std::move(self);
  return wrapped->ptr ? true : Fail(kNull);
}

QZChem::QZMolBase* MolArg::Get() const {
  if (!holder_) {
    Fail(kNull);
    return nullptr;
  }
  void* ptr = reinterpret_cast<const SwigPyObject*>(holder_.get())->ptr;
  if (ptr && cast_) ptr = ApplyCast(cast_, ptr);
  if (!ptr) Fail(kNull);
  return static_cast<QZChem::QZMolBase*>(ptr);
}

}  // namespace QZPython::Desalt
