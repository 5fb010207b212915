// The extension module _qzdesalt: its definition for multi-phase initialisation and its
// execution step.
#include <vector>

#include "desalt_module/error_mapping.h"
#include "desalt_module/types.h"
#include "desalt_module/wrap_support.h"
#include "runtime/runtime.h"
#include "system/error_handler.h"

namespace QZPython::Desalt {

namespace {

int Exec(PyObject* module) {
  if (!RequireMainInterpreter(module)) return -1;
  // No input may end the Python process: toolkit errors are reported, not fatal.
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  // The type table is handed to the runtime before the destroy functions are attached to its
  // types.
  if (!InitRuntime(kSharedRuntime, Table())) return -1;
  // Python adds the method table to the module before running this step, so the delete functions
  // can be found by name.
  if (!InstallDesalterDestroy(module) || !InstallStringVectorDestroy(module) ||
      !InstallIteratorDestroy(module)) {
    return -1;
  }
  if (PyModule_AddIntConstant(module, "QZDESALT_VERSION_MAJOR", QZDESALT_VERSION_MAJOR) < 0 ||
      PyModule_AddIntConstant(module, "QZDESALT_VERSION_MINOR", QZDESALT_VERSION_MINOR) < 0 ||
      PyModule_AddIntConstant(module, "QZDESALT_VERSION_PATCH", QZDESALT_VERSION_PATCH) < 0) {
    return -1;
  }
  return 0;
}

PyMethodDef* Methods() {
  // Never freed, because Python's function objects keep pointers to the entries. The table is
  // completed before data() is taken, since a later push_back could move it.
  static std::vector<PyMethodDef>* methods = [] {
    auto* m = new std::vector<PyMethodDef>;
    m->push_back({"_install_exception_types", InstallExceptionTypes, METH_VARARGS, nullptr});
    AddDesalterMethods(*m);
    AddStringVectorMethods(*m);
    AddIteratorMethods(*m);
    // The null name ends the table for Python, so it must stay last.
    m->push_back({nullptr, nullptr, 0, nullptr});
    return m;
  }();
  return methods->data();
}

PyModuleDef_Slot slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(Exec)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "_qzdesalt", nullptr, 0, nullptr, slots, nullptr, nullptr, nullptr,
};

}  // namespace

}  // namespace QZPython::Desalt

PyMODINIT_FUNC PyInit__qzdesalt() {
  using namespace QZPython::Desalt;
  // The definition starts with no methods, so they must be filled in before it is handed over.
  // Python then creates the module itself and runs Exec.
  module_def.m_methods = Methods();
  return PyModuleDef_Init(&module_def);
}
