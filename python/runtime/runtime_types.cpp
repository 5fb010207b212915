// The runtime's two other object types. Neither is created by the modules of this
// project; they exist because every module on the runtime expects to find them.
#include <cstdlib>

#include "runtime/runtime_types.h"
#include "runtime/type_table.h"

namespace QZPython {

namespace {

// A wrapped C++ value held by copy, as raw bytes.
struct SwigPyPacked {
  PyObject_HEAD
  void* pack;
  TypeInfo* ty;
  std::size_t size;
};

void FreeObject(PyObject* self) {
  PyTypeObject* tp = Py_TYPE(self);
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(tp, Py_tp_free));
  free_fn(self);
  Py_DECREF(tp);
}

void SwigPyPacked_dealloc(PyObject* self) {
  std::free(reinterpret_cast<SwigPyPacked*>(self)->pack);
  FreeObject(self);
}

PyObject* SwigPyPacked_repr(PyObject* self) {
  const auto* p = reinterpret_cast<SwigPyPacked*>(self);
  return PyUnicode_FromFormat("<Swig Packed %s at %p>", PrettyName(p->ty), static_cast<const void*>(p));
}

PyType_Slot packed_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(SwigPyPacked_dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(SwigPyPacked_repr)},
    {Py_tp_doc, const_cast<char*>("Swig object carries a C/C++ instance")},
    {0, nullptr},
};

// The object through which a module exposes C global variables. The modules of this
// project have none, so every lookup fails.
struct SwigVarLink {
  PyObject_HEAD
  void* vars;
};

PyObject* SwigVarLink_repr(PyObject*) { return PyUnicode_FromString("<Swig global variables>"); }

PyObject* SwigVarLink_getattro(PyObject*, PyObject* name) {
  PyErr_Format(PyExc_AttributeError, "Unknown C global variable '%U'", name);
  return nullptr;
}

int SwigVarLink_setattro(PyObject*, PyObject* name, PyObject*) {
  PyErr_Format(PyExc_AttributeError, "Unknown C global variable '%U'", name);
  return -1;
}

PyType_Slot varlink_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(FreeObject)},
    {Py_tp_repr, reinterpret_cast<void*>(SwigVarLink_repr)},
    {Py_tp_str, reinterpret_cast<void*>(SwigVarLink_repr)},
    {Py_tp_getattro, reinterpret_cast<void*>(SwigVarLink_getattro)},
    {Py_tp_setattro, reinterpret_cast<void*>(SwigVarLink_setattro)},
    {Py_tp_doc, const_cast<char*>("Swig var link object")},
    {0, nullptr},
};

constexpr unsigned int kFlags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE;

}  // namespace

PyObject* CreateSwigPyPackedType(const char* qualified_name) {
  static PyType_Spec spec = {nullptr, static_cast<int>(sizeof(SwigPyPacked)), 0, kFlags, packed_slots};
  spec.name = qualified_name;
  return PyType_FromSpec(&spec);
}

PyObject* CreateSwigVarLinkType(const char* qualified_name) {
  static PyType_Spec spec = {nullptr, static_cast<int>(sizeof(SwigVarLink)), 0, kFlags, varlink_slots};
  spec.name = qualified_name;
  return PyType_FromSpec(&spec);
}

}  // namespace QZPython
