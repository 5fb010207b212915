/*
 * Sorts Python call arguments into C++ values and builds the errors for those that do not fit.
 * UnpackTuple splits the tuple, the As functions grade one object each as an ArgStatus, and
 * ArgError or Require turns a bad status into a pending exception. The As functions write to out
 * just before returning Ok and accept a null out, so a caller can test an argument without storing
 * it. Recognizing wrapped strings also needs the shared type table, which InitRuntime sets.
 */
#include "runtime/arguments.h"

#include <climits>

#include "runtime/runtime.h"

namespace QZPython {

Py_ssize_t UnpackTuple(PyObject* args, const char* name, Py_ssize_t min, Py_ssize_t max, PyObject** objs) {
  if (!args || !PyTuple_Check(args)) {
    PyErr_SetString(PyExc_SystemError, "UnpackTuple() argument list is not a tuple");
    return -1;
  }
  const Py_ssize_t n = PyTuple_Size(args);
  // With min 1 and max 3, no arguments gives "at least 1 arguments, got 0" and four give "at most
  // 3 arguments, got 4"; with min equal to max the bare number is printed.
  if (n < min || n > max) {
    const bool fixed = min == max;
    PyErr_Format(PyExc_TypeError, "%s expected %s%d arguments, got %d", name,
                 fixed ? "" : (n < min ? "at least " : "at most "), static_cast<int>(n < min ? min : max),
                 static_cast<int>(n));
    return -1;
  }
  // The entries are borrowed from args, so they must not be released here or by the caller.
  for (Py_ssize_t i = 0; i < max; ++i) objs[i] = i < n ? PyTuple_GetItem(args, i) : nullptr;
  return n;
}

ArgStatus AsString(PyObject* obj, std::string* out) {
  if (obj == Py_None) return ArgStatus::Null;
  if (PyUnicode_Check(obj)) {
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(obj, &size);
    if (!utf8) {  // lone surrogates do not encode
      PyErr_Clear();
      return ArgStatus::TypeError;
    }
    // The explicit size keeps embedded NUL bytes, whereas the "char *" branch below stops at the
    // first one.
    if (out) out->assign(utf8, static_cast<std::size_t>(size));
    return ArgStatus::Ok;
  }
  ModuleInfo* table = SharedTypes();
  if (!table) return ArgStatus::TypeError;
  if (TypeInfo* pchar = FindTypeByStr(table, "char *")) {
    void* p = nullptr;
    if (ConvertPtr(obj, &p, pchar) == Conv::Ok) {
      if (!p) return ArgStatus::Null;
      if (out) out->assign(static_cast<const char*>(p));
      return ArgStatus::Ok;
    }
  }
  if (TypeInfo* pstring = FindTypeByStr(table, "std::string *")) {
    void* p = nullptr;
    if (ConvertPtr(obj, &p, pstring) == Conv::Ok) {
      if (!p) return ArgStatus::Null;
      if (out) *out = *static_cast<const std::string*>(p);
      return ArgStatus::Ok;
    }
  }
  return ArgStatus::TypeError;
}

ArgStatus AsBool(PyObject* obj, bool* out) {
  // Compared by identity, so the ints 0 and 1 are rejected; AsSize, in contrast, accepts True as
  // 1, since bool is a subclass of int.
  if (obj != Py_True && obj != Py_False) return ArgStatus::TypeError;
  if (out) *out = obj == Py_True;
  return ArgStatus::Ok;
}

namespace {

// An int converted by convert, which signals overflow by (T)-1 with an error set.
template <class T>
ArgStatus AsInteger(PyObject* obj, T* out, T (*convert)(PyObject*)) {
  if (!PyLong_Check(obj)) return ArgStatus::TypeError;
  const T v = convert(obj);
  // The value alone is ambiguous: AsPtrdiff on -1 yields -1 with no error and is Ok, while AsSize
  // on -1 sets an error and becomes Overflow.
  if (v == static_cast<T>(-1) && PyErr_Occurred()) {
    PyErr_Clear();
    return ArgStatus::Overflow;
  }
  if (out) *out = v;
  return ArgStatus::Ok;
}

}  // namespace

ArgStatus AsSize(PyObject* obj, std::size_t* out) { return AsInteger<std::size_t>(obj, out, PyLong_AsSize_t); }

ArgStatus AsPtrdiff(PyObject* obj, std::ptrdiff_t* out) { return AsInteger<Py_ssize_t>(obj, out, PyLong_AsSsize_t); }

PyObject* FromString(const std::string& s) {
  return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "surrogateescape");
}

PyObject* ArgError(ArgStatus status, const char* function, int position, const char* type) {
  if (status == ArgStatus::Null) {
    PyErr_Format(PyExc_TypeError, "invalid null reference in method '%s', argument %d of type '%s'", function,
                 position, type);
  } else {
    PyErr_Format(status == ArgStatus::Overflow ? PyExc_OverflowError : PyExc_TypeError,
                 "in method '%s', argument %d of type '%s'", function, position, type);
  }
  return nullptr;
}

bool Require(ArgStatus status, const char* function, int position, const char* type) {
  if (status == ArgStatus::Ok) return true;
  ArgError(status, function, position, type);
  return false;
}

void RaiseOrModifyTypeError(const char* message) {
  if (!PyErr_Occurred() || !PyErr_ExceptionMatches(PyExc_TypeError)) {
    PyErr_SetString(PyExc_TypeError, message);
    return;
  }
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  // Fetching clears the pending error, which must happen before formatting runs the exception's
  // str(); normalizing makes value an instance, so %S yields its message.
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  PyObject* joined = PyUnicode_FromFormat("%S\nAdditional information:\n%s", value, message);
  // The formatting failure stays pending in place of the original error.
  if (!joined) {
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return;
  }
  // PyErr_Restore takes over type, joined and traceback, leaving just the old value to release.
  Py_XDECREF(value);
  PyErr_Restore(type, joined, traceback);
}

std::string OverloadText(const char* function, std::initializer_list<const char*> prototypes) {
  std::string text = "Wrong number or type of arguments for overloaded function '";
  text += function;
  text += "'.\n  Possible C/C++ prototypes are:\n";
  for (const char* p : prototypes) {
    text += "    ";
    text += p;
    text += '\n';
  }
  return text;
}

}  // namespace QZPython
