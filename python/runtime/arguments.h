#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "runtime/guard.h"
#include "runtime/py_ref.h"
#include "runtime/python.h"
#include "runtime/swig_object.h"
#include "runtime/type_table.h"

namespace QZPython {

// Unpacks the positional arguments of a wrapper into objs (at least max entries; the
// ones not passed are null) and returns their count. Outside [min, max] raises TypeError
// "<name> expected [at least |at most ]<n> arguments, got <m>" and returns -1.
Py_ssize_t UnpackTuple(PyObject* args, const char* name, Py_ssize_t min, Py_ssize_t max, PyObject** objs);

// How an argument converted.
enum class ArgStatus {
  Ok,
  Null,      // None where a value is required
  TypeError,
  Overflow,  // an int out of the range of the C++ type
};

inline bool Converts(ArgStatus s) { return s == ArgStatus::Ok || s == ArgStatus::Null; }

// A str (its UTF-8 bytes), or a wrapped "char *" or "std::string *".
ArgStatus AsString(PyObject* obj, std::string* out);
// Exactly True or False.
ArgStatus AsBool(PyObject* obj, bool* out);
// An int in the range of the C++ type.
ArgStatus AsSize(PyObject* obj, std::size_t* out);
ArgStatus AsPtrdiff(PyObject* obj, std::ptrdiff_t* out);

// A str decoded from UTF-8 with "surrogateescape".
PyObject* FromString(const std::string& s);

// Raise for an argument that did not convert: "in method '<function>', argument
// <position> of type '<type>'" (OverflowError for Overflow, else TypeError), or for
// Null "invalid null reference in method ..." (TypeError). Return null.
PyObject* ArgError(ArgStatus status, const char* function, int position, const char* type);

// True when status is Ok; otherwise raises as ArgError does and gives false.
bool Require(ArgStatus status, const char* function, int position, const char* type);

// Raises TypeError with message, or, when a TypeError is already pending, appends
// "\nAdditional information:\n" and message to its text.
void RaiseOrModifyTypeError(const char* message);

// "Wrong number or type of arguments for overloaded function '<function>'.\n  Possible
// C/C++ prototypes are:\n" and one "    <prototype>\n" per form.
std::string OverloadText(const char* function, std::initializer_list<const char*> prototypes);

// A wrapped-pointer argument of type T. The element holding the pointer stays alive
// while this exists, and Get reads the pointer again, so a call that ran Python code
// after converting the argument never uses a pointer deleted meanwhile.
template <class T>
class PtrArg {
 public:
  // False when obj holds no pointer of the type, or a null one.
  bool Convert(PyObject* obj, TypeInfo* ty) {
    ty_ = ty;
    void* p = nullptr;
    return ConvertPtr(obj, &p, ty, 0, &holder_) == Conv::Ok && p;
  }
  // The pointer, or null when it was deleted since.
  T* Get() const {
    void* p = nullptr;
    if (!holder_ || ConvertPtr(holder_.get(), &p, ty_) != Conv::Ok) return nullptr;
    return static_cast<T*>(p);
  }

 private:
  PyRef holder_;
  TypeInfo* ty_ = nullptr;
};

// The shape of a flat function whose first argument, obj, is a wrapped T: obj is
// converted first (TypeError naming argument 1 as type when it holds no T), then the
// further arguments by convert(), which returns false with a Python error set, and
// then the pointer is read again, since converting them may have run Python code that
// deleted the object. Returns call(object).
template <class T, class Convert, class Call>
PyObject* OnWrapped(PyObject* obj, TypeInfo* ty, const char* function, const char* type, Convert&& convert,
                    Call&& call) {
  PtrArg<T> self;
  if (!self.Convert(obj, ty)) return ArgError(ArgStatus::TypeError, function, 1, type);
  if (!convert()) return nullptr;
  T* p = self.Get();
  if (!p) return ArgError(ArgStatus::TypeError, function, 1, type);
  return call(*p);
}

// No further arguments.
inline bool NoArguments() { return true; }

// The flat functions of one wrapped type T: OnWrapped with T's type entry, running the
// function's body under Guarded with raise, the way the module turns C++ exceptions
// into Python ones. A module holds one object per type and calls it:
//
//   constexpr FlatFunctions<StringVec> OnVector(VecType, RaiseTranslatedException);
//   return OnVector(arg, "StringVector_size", kVecConstT,
//                   [](StringVec& v) { return PyLong_FromSize_t(v.size()); });
template <class T>
class FlatFunctions {
 public:
  constexpr FlatFunctions(TypeInfo* (*type)(), void (*raise)()) : type_(type), raise_(raise) {}

  template <class Convert, class Body>
  PyObject* operator()(PyObject* obj, const char* function, const char* type, Convert&& convert, Body&& body) const {
    return OnWrapped<T>(obj, type_(), function, type, convert,
                        [&](T& self) { return Guarded([&] { return body(self); }, raise_); });
  }
  template <class Body>
  PyObject* operator()(PyObject* obj, const char* function, const char* type, Body&& body) const {
    return (*this)(obj, function, type, NoArguments, body);
  }

 private:
  TypeInfo* (*type_)();
  void (*raise_)();
};

}  // namespace QZPython
