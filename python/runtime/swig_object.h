#pragma once

#include "runtime/py_ref.h"
#include "runtime/python.h"
#include "runtime/type_table.h"

namespace QZPython {

// A wrapped C++ pointer. Other modules on the runtime read these fields directly: the
// pointer is the first field after the object header.
struct SwigPyObject {
  PyObject_HEAD
  void* ptr;
  TypeInfo* ty;
  int own;         // the object deletes ptr when it goes
  PyObject* next;  // a further wrapped pointer appended to this one, or null
};

// What a type's clientdata points to once a proxy class is bound to it, or once the
// module gave it a destroy function. The leading fields are what other modules on the
// runtime read.
struct ClientData {
  PyObject* klass;    // proxy class whose instances wrap new pointers, or null
  PyObject* newraw;
  PyObject* newargs;
  PyObject* destroy;  // called with a wrapped pointer to delete the object it holds
  int delargs;
  int implicitconv;
  PyTypeObject* pytype;
};

inline constexpr int kPointerOwn = 0x1;
inline constexpr int kPointerDisown = 0x1;

// Creates the type "<data_module>.SwigPyObject"; the spec's strings live in static storage.
PyObject* CreateSwigPyObjectType(const char* qualified_name);

// True when obj is a wrapped pointer of this runtime (the type is compared by identity).
bool IsSwigPyObject(PyObject* obj);

// The wrapped pointer of obj: obj itself, or the one its "this" attribute holds. Empty,
// with no Python error left, when there is none.
PyRef GetSwigThis(PyObject* obj);

enum class Conv {
  Ok,    // converted; the pointer may still be null (an object whose pointer was deleted)
  None,  // obj is None
  Fail,  // no wrapped pointer convertible to the type
};

// Finds in obj's chain the first wrapped pointer whose type is ty or converts to it by a
// cast of the table, and gives its pointer, converted. With kPointerDisown the element
// no longer owns the pointer. When holder is given it receives the element (so that it
// stays alive while the pointer is used).
Conv ConvertPtr(PyObject* obj, void** ptr, TypeInfo* ty, int flags = 0, PyRef* holder = nullptr);

// A wrapped pointer to ptr of type ty, owning it when flags has kPointerOwn; an instance of
// the proxy class bound to ty when there is one. Null pointers give None. On failure
// the caller still owns ptr.
PyObject* NewPointerObj(void* ptr, TypeInfo* ty, int flags);
// The bare wrapped pointer, never a proxy instance.
PyObject* NewSwigPyObject(void* ptr, TypeInfo* ty, int own);

// Sets ty's destroy function unless the type already has one.
void SetDestroy(TypeInfo* ty, PyObject* destroy);
// The same with the module's function name ("delete_<type>"); false with a Python error
// set when the module has no such attribute.
bool SetDestroy(TypeInfo* ty, PyObject* module, const char* name);
// The "<type>_swigregister" step: binds klass as ty's proxy class; its __swig_destroy__
// attribute, when present, becomes the destroy function.
bool BindProxyClass(TypeInfo* ty, PyObject* klass);
// The "<type>_swiginit" step: args = (proxy object, wrapped pointer). Appends the pointer
// to the proxy's chain, or sets it as its "this".
PyObject* InitShadowInstance(PyObject* args, const char* function);

// Takes the pointer of type ty out of obj for deletion: the wrapped-pointer element stops
// owning it and no longer holds it, so later calls see no object. Null when obj holds no
// pointer of that type (or only a null one).
void* TakePointerForDeletion(PyObject* obj, TypeInfo* ty);

}  // namespace QZPython
