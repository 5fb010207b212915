#include "runtime/runtime.h"

#include <string>

#include "runtime/py_ref.h"
#include "runtime/runtime_types.h"
#include "runtime/swig_object.h"

namespace QZPython {

namespace {

// This module's copy of the runtime. Everything here lives until the process ends: the
// types and the shared table are reachable from every module on the runtime.
struct RuntimeState {
  std::string data_module;
  std::string object_name;
  std::string packed_name;
  std::string varlink_name;
  std::string capsule_name;
  PyTypeObject* object_type = nullptr;
  PyTypeObject* packed_type = nullptr;
  PyTypeObject* varlink_type = nullptr;
  PyObject* this_name = nullptr;
  ModuleInfo* shared = nullptr;
};

RuntimeState& State() {
  static RuntimeState* state = new RuntimeState;
  return *state;
}

// Finds the type attr in the data module, or creates it and adds it there.
bool EnsureType(PyObject* data_module, const char* attr, const std::string& qualified_name,
                PyObject* (*create)(const char*), PyTypeObject*& cached) {
  PyRef found = PyRef::Steal(PyObject_GetAttrString(data_module, attr));
  if (found && PyType_Check(found.get())) {
    if (!cached) cached = reinterpret_cast<PyTypeObject*>(found.release());
    return true;
  }
  if (!found) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
  }
  if (!cached) {
    cached = reinterpret_cast<PyTypeObject*>(create(qualified_name.c_str()));
    if (!cached) return false;
  }
  return PyModule_AddObjectRef(data_module, attr, reinterpret_cast<PyObject*>(cached)) == 0;
}

}  // namespace

bool RequireMainInterpreter(PyObject* module) {
  // The main interpreter is the first one and has the id 0.
  if (PyInterpreterState_GetID(PyInterpreterState_Get()) == 0) return true;
  const char* name = PyModule_GetName(module);
  if (!name) return false;
  PyErr_Format(PyExc_ImportError, "module '%s' does not support loading in subinterpreters", name);
  return false;
}

bool InitRuntime(const char* data_module, ModuleTypeTable& types) {
  RuntimeState& st = State();
  if (st.data_module.empty()) {
    st.data_module = data_module;
    st.object_name = st.data_module + ".SwigPyObject";
    st.packed_name = st.data_module + ".SwigPyPacked";
    st.varlink_name = st.data_module + ".SwigVarLink";
    st.capsule_name = st.data_module + ".type_pointer_capsule";
  }
  if (!st.this_name) {
    st.this_name = PyUnicode_InternFromString("this");
    if (!st.this_name) return false;
  }
  PyObject* mod = PyImport_AddModule(st.data_module.c_str());  // borrowed
  if (!mod) return false;
  if (!EnsureType(mod, "SwigPyObject", st.object_name, CreateSwigPyObjectType, st.object_type) ||
      !EnsureType(mod, "SwigPyPacked", st.packed_name, CreateSwigPyPackedType, st.packed_type) ||
      !EnsureType(mod, "SwigVarLink", st.varlink_name, CreateSwigVarLinkType, st.varlink_type)) {
    return false;
  }
  if (st.shared) return true;

  auto* published = static_cast<ModuleInfo*>(PyCapsule_Import(st.capsule_name.c_str(), 0));
  if (published) {
    types.Join(published);
    st.shared = published;
    return true;
  }
  PyErr_Clear();  // no module on the runtime has published its table yet
  types.Join(nullptr);
  PyRef capsule = PyRef::Steal(PyCapsule_New(types.Info(), st.capsule_name.c_str(), nullptr));
  if (!capsule || PyModule_AddObjectRef(mod, "type_pointer_capsule", capsule.get()) < 0) return false;
  st.shared = types.Info();
  return true;
}

PyTypeObject* SwigPyObjectType() { return State().object_type; }
PyTypeObject* SwigPyPackedType() { return State().packed_type; }
PyTypeObject* SwigVarLinkType() { return State().varlink_type; }
ModuleInfo* SharedTypes() { return State().shared; }
PyObject* ThisName() { return State().this_name; }

}  // namespace QZPython
