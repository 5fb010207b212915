#pragma once

#include "runtime/python.h"
#include "runtime/type_table.h"

namespace QZPython {

// The data module through which modules on runtime version 5 share their object types
// and their type table.
inline constexpr const char* kSharedRuntime = "swig_runtime_data5";

// The modules keep their state (the runtime below, bound classes, installed exception
// classes) once for the whole process, so they live in the main interpreter only: in
// any other this raises ImportError "module '<name>' does not support loading in
// subinterpreters" and returns false. The first step of a module's execution.
bool RequireMainInterpreter(PyObject* module);

// Initialises this module's copy of the runtime under the data module named
// data_module: finds or creates that module (in sys.modules), finds there or creates
// once the three object types "<data_module>.SwigPyObject", ".SwigPyPacked" and
// ".SwigVarLink", and joins the type table published in the capsule
// "<data_module>.type_pointer_capsule", or publishes types' table there when there is
// none yet. Later calls only check that the data module still holds the types.
// Returns false with a Python exception set.
bool InitRuntime(const char* data_module, ModuleTypeTable& types);

// Valid after InitRuntime.
PyTypeObject* SwigPyObjectType();
PyTypeObject* SwigPyPackedType();
PyTypeObject* SwigVarLinkType();
ModuleInfo* SharedTypes();
// The interned attribute name "this", under which proxy objects keep their pointer.
PyObject* ThisName();

}  // namespace QZPython
