// The flat functions of SwigPyIterator.
#include <memory>

#include "desalt_module/py_iterator.h"
#include "desalt_module/types.h"
#include "desalt_module/wrap_support.h"
#include "runtime/arguments.h"

namespace QZPython::Desalt {

namespace {

using swig::SwigPyIterator;

constexpr const char* kIterT = "swig::SwigPyIterator *";
constexpr const char* kIterConstT = "swig::SwigPyIterator const *";
constexpr const char* kOtherT = "swig::SwigPyIterator const &";

TypeInfo* IterType() { return Type(kIterator); }

// Exceptions thrown inside a call go to RaiseTranslatedException, so running off the end reaches
// Python as StopIteration and a range error as IndexError.
constexpr FlatFunctions<SwigPyIterator> OnIterator(IterType, RaiseTranslatedException);

// The other iterator of a binary function; raises and returns false when it is none.
bool ConvertOther(PyObject* obj, PtrArg<SwigPyIterator>& other, const char* function) {
  // None is answered before any conversion, so it is reported as a null reference and not as a
  // wrong type.
  if (obj == Py_None) return Require(ArgStatus::Null, function, 2, kOtherT);
  return Require(other.Convert(obj, IterType()) ? ArgStatus::Ok : ArgStatus::TypeError, function, 2, kOtherT);
}

// Used only to choose an overload: the pointer found is dropped, and the call that follows
// converts the object again.
bool IsIterator(PyObject* obj) {
  void* p = nullptr;
  return ConvertPtr(obj, &p, IterType()) == Conv::Ok;
}

// RuntimeError whose value is the wrapped copy of e.
PyObject* RaiseInvalidArgument(const std::invalid_argument& e) {
  // The caught exception ends with its handler, so Python gets a heap copy. The unique_ptr frees
  // that copy if wrapping fails; once the wrapper exists it owns the copy, which is why release
  // comes after the null check.
  auto copy = std::make_unique<std::invalid_argument>(e);
  PyRef obj = PyRef::Steal(NewPointerObj(copy.get(), Type(kInvalidArgument), kPointerOwn));
  if (!obj) return nullptr;
  copy.release();
  PyErr_SetObject(PyExc_RuntimeError, obj.get());
  return nullptr;
}

// Comparisons between iterators turn an invalid argument into RuntimeError carrying it.
template <class F>
PyObject* Compared(F&& f) {
  // The inner catch has to see the invalid argument first: RaiseTranslatedException would make a
  // ValueError of it, without the wrapped C++ exception as its value.
  return Translated([&]() -> PyObject* {
    try {
      return f();
    } catch (const std::invalid_argument& e) {
      return RaiseInvalidArgument(e);
    }
  });
}

// The operator functions give NotImplemented for arguments of the wrong type, so that
// Python's fallback rules apply; other errors propagate.
PyObject* NotImplementedOnTypeError(PyObject* result) {
  // The error is looked at only when result is null, since only then is one set. It must be
  // cleared before NotImplemented is returned, because a call may not return a value with an error
  // pending.
  if (result || !PyErr_ExceptionMatches(PyExc_TypeError)) return result;
  PyErr_Clear();
  Py_RETURN_NOTIMPLEMENTED;
}

// The argument is borrowed but the caller receives an owned reference, hence the increment.
PyObject* ReturnSelf(PyObject* obj) {
  Py_INCREF(obj);
  return obj;
}

PyObject* delete_SwigPyIterator(PyObject*, PyObject* arg) {
  if (arg == Py_None) Py_RETURN_NONE;
  // The pointer is taken out of the Python object before the delete, so the object no longer leads
  // to a freed iterator.
  auto* it = static_cast<SwigPyIterator*>(TakePointerForDeletion(arg, IterType()));
  if (!it) return ArgError(ArgStatus::TypeError, "delete_SwigPyIterator", 1, kIterT);
  delete it;
  Py_RETURN_NONE;
}

PyObject* SwigPyIterator_value(PyObject*, PyObject* arg) {
  return OnIterator(arg, "SwigPyIterator_value", kIterConstT, [](SwigPyIterator& it) { return it.value(); });
}

// incr and decr: (iterator) or (iterator, count).
template <bool Forward>
PyObject* Step(PyObject* args, const char* fn, const std::string& overload) {
  PyObject* argv[2];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 2, argv);
  // The null output makes AsSize a mere test of the count. argv[0] is read only once argc shows
  // that it is there; no arguments, a failed unpacking or an unsuitable count all end in the
  // overload error below.
  if ((argc == 1 || (argc == 2 && AsSize(argv[1], nullptr) == ArgStatus::Ok)) && IsIterator(argv[0])) {
    std::size_t n = 1;
    // With one argument nothing is converted and n stays 1, so incr() moves by one step. With two,
    // the count is now stored in n, which the body reads through its reference.
    const auto convert = [&] { return argc == 1 || Require(AsSize(argv[1], &n), fn, 2, "size_t"); };
    return OnIterator(argv[0], fn, kIterT, convert, [&](SwigPyIterator& it) {
      if (Forward) {
        it.incr(n);
      } else {
        it.decr(n);
      }
      return ReturnSelf(argv[0]);
    });
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* SwigPyIterator_incr(PyObject*, PyObject* args) {
  // Built on the first call and kept, so later failing calls reuse the same text.
  static const std::string overload =
      OverloadText("SwigPyIterator_incr", {"swig::SwigPyIterator::incr(size_t)", "swig::SwigPyIterator::incr()"});
  return Step<true>(args, "SwigPyIterator_incr", overload);
}

PyObject* SwigPyIterator_decr(PyObject*, PyObject* args) {
  static const std::string overload =
      OverloadText("SwigPyIterator_decr", {"swig::SwigPyIterator::decr(size_t)", "swig::SwigPyIterator::decr()"});
  return Step<false>(args, "SwigPyIterator_decr", overload);
}

// A function of two iterators: body(self, other).
template <class Body>
PyObject* OnPair(PyObject* args, const char* fn, Body body) {
  PyObject* argv[2];
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  PtrArg<SwigPyIterator> other;
  // The second argument is converted by the callback, but its pointer is fetched only in the body:
  // a conversion can run Python code that deletes the iterator, and Get then gives null, which
  // becomes a TypeError.
  return OnIterator(argv[0], fn, kIterConstT, [&] { return ConvertOther(argv[1], other, fn); },
                    [&](SwigPyIterator& it) -> PyObject* {
                      SwigPyIterator* ot = other.Get();
                      if (!ot) return ArgError(ArgStatus::TypeError, fn, 2, kOtherT);
                      return Compared([&] { return body(it, *ot); });
                    });
}

PyObject* SwigPyIterator_distance(PyObject*, PyObject* args) {
  return OnPair(args, "SwigPyIterator_distance",
                [](SwigPyIterator& a, SwigPyIterator& b) { return PyLong_FromSsize_t(a.distance(b)); });
}

PyObject* SwigPyIterator_equal(PyObject*, PyObject* args) {
  return OnPair(args, "SwigPyIterator_equal",
                [](SwigPyIterator& a, SwigPyIterator& b) { return PyBool_FromLong(a.equal(b)); });
}

PyObject* SwigPyIterator___eq__(PyObject*, PyObject* args) {
  // Comparing with something that is no iterator gives NotImplemented, so Python goes on to its
  // own fallback. An invalid argument thrown by equal has become a RuntimeError by then and still
  // propagates.
  return NotImplementedOnTypeError(OnPair(
      args, "SwigPyIterator___eq__", [](SwigPyIterator& a, SwigPyIterator& b) { return PyBool_FromLong(a.equal(b)); }));
}

PyObject* SwigPyIterator___ne__(PyObject*, PyObject* args) {
  return NotImplementedOnTypeError(OnPair(args, "SwigPyIterator___ne__", [](SwigPyIterator& a, SwigPyIterator& b) {
    return PyBool_FromLong(!a.equal(b));
  }));
}

PyObject* SwigPyIterator_copy(PyObject*, PyObject* arg) {
  // The copy is a separate iterator with its own Python object; WrapIterator takes ownership of
  // it.
  return OnIterator(arg, "SwigPyIterator_copy", kIterConstT, [](SwigPyIterator& it) { return WrapIterator(it.copy()); });
}

PyObject* SwigPyIterator___next__(PyObject*, PyObject* arg) {
  return OnIterator(arg, "SwigPyIterator___next__", kIterT, [](SwigPyIterator& it) { return it.next(); });
}

PyObject* SwigPyIterator_previous(PyObject*, PyObject* arg) {
  return OnIterator(arg, "SwigPyIterator_previous", kIterT, [](SwigPyIterator& it) { return it.previous(); });
}

// A function of an iterator and a signed count: body(self object, iterator, count).
template <class Body>
PyObject* WithCount(PyObject* args, const char* fn, const char* self_type, Body body) {
  PyObject* argv[2];
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  std::ptrdiff_t n = 0;
  // The conversion fills n through its reference before the body uses it, so n must be declared
  // outside both lambdas.
  return OnIterator(argv[0], fn, self_type, [&] { return Require(AsPtrdiff(argv[1], &n), fn, 2, "ptrdiff_t"); },
                    [&](SwigPyIterator& it) { return body(argv[0], it, n); });
}

// Moves it by n steps, back when backwards. Moving back by the most negative count is
// moving forward by its magnitude.
void Move(SwigPyIterator& it, std::ptrdiff_t n, bool backwards) {
  // Backwards, n = 3 becomes advance(-3) and n = -2 becomes advance(2). The most negative count
  // cannot be negated in its own type, so it is subtracted from zero as unsigned: with 64 bits,
  // -2^63 converts to 2^63, and 0 - 2^63 wraps to 2^63, the magnitude that incr takes.
  if (!backwards) {
    it.advance(n);
  } else if (n == PTRDIFF_MIN) {
    it.incr(static_cast<std::size_t>(0) - static_cast<std::size_t>(n));
  } else {
    it.advance(-n);
  }
}

// The in-place moves give the iterator object back.
template <bool Backwards>
PyObject* MovedSelf(PyObject* obj, SwigPyIterator& it, std::ptrdiff_t n) {
  Move(it, n, Backwards);
  return ReturnSelf(obj);
}

PyObject* SwigPyIterator_advance(PyObject*, PyObject* args) {
  return WithCount(args, "SwigPyIterator_advance", kIterT, MovedSelf<false>);
}

PyObject* SwigPyIterator___iadd__(PyObject*, PyObject* args) {
  return WithCount(args, "SwigPyIterator___iadd__", kIterT, MovedSelf<false>);
}

// Unlike __sub__, a count that does not convert raises its error here instead of giving
// NotImplemented.
PyObject* SwigPyIterator___isub__(PyObject*, PyObject* args) {
  return WithCount(args, "SwigPyIterator___isub__", kIterT, MovedSelf<true>);
}

// A copy of it moved by n steps (back when backwards).
PyObject* MovedCopy(const SwigPyIterator& it, std::ptrdiff_t n, bool backwards) {
  // The original stays where it is. The unique_ptr frees the copy if Move throws, for example on
  // leaving the range; afterwards WrapIterator becomes the owner.
  std::unique_ptr<SwigPyIterator> moved(it.copy());
  Move(*moved, n, backwards);
  return WrapIterator(moved.release());
}

PyObject* SwigPyIterator___add__(PyObject*, PyObject* args) {
  return NotImplementedOnTypeError(WithCount(
      args, "SwigPyIterator___add__", kIterConstT,
      [](PyObject*, SwigPyIterator& it, std::ptrdiff_t n) { return MovedCopy(it, n, false); }));
}

PyObject* SwigPyIterator___sub__(PyObject*, PyObject* args) {
  constexpr const char* fn = "SwigPyIterator___sub__";
  PyObject* argv[2];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 2, argv);
  // Subtraction has two meanings, told apart by the right operand: a count gives a moved copy,
  // another iterator gives a number. Both tests pass over the values, which the chosen helper
  // converts again.
  if (argc == 2 && IsIterator(argv[0]) && AsPtrdiff(argv[1], nullptr) == ArgStatus::Ok) {
    return WithCount(args, fn, kIterConstT,
                     [](PyObject*, SwigPyIterator& it, std::ptrdiff_t n) { return MovedCopy(it, n, true); });
  }
  // The operands are swapped in the call to distance: with a at position 5 and b at 2, the result
  // is 3.
  if (argc == 2 && IsIterator(argv[0]) && IsIterator(argv[1])) {
    // This position minus the other's.
    return OnPair(args, fn,
                  [](SwigPyIterator& a, SwigPyIterator& b) { return PyLong_FromSsize_t(b.distance(a)); });
  }
  // The failed unpacking or tests may have left an error set, which must not accompany a returned
  // value.
  PyErr_Clear();
  Py_RETURN_NOTIMPLEMENTED;
}

PyObject* SwigPyIterator_swigregister(PyObject*, PyObject* klass) {
  if (!BindProxyClass(IterType(), klass)) return nullptr;
  Py_RETURN_NONE;
}

PyObject* DestroyInvalidArgument(PyObject*, PyObject* arg) {
  // Frees the copy made by RaiseInvalidArgument. Deleting a null pointer does nothing, so an
  // object that yields no pointer is harmless here.
  delete static_cast<std::invalid_argument*>(TakePointerForDeletion(arg, Type(kInvalidArgument)));
  Py_RETURN_NONE;
}

// Kept at namespace scope because the function object made from it holds a pointer to this
// definition. It is not in the method table, so the module does not list it.
PyMethodDef destroy_invalid_argument_def = {"_destroy_invalid_argument", DestroyInvalidArgument, METH_O, nullptr};

}  // namespace

// Takes ownership of it in every case: the Python object owns the iterator on success, and it is
// deleted when no object could be made.
PyObject* WrapIterator(SwigPyIterator* it) {
  std::unique_ptr<SwigPyIterator> owned(it);
  PyObject* obj = NewPointerObj(owned.get(), IterType(), kPointerOwn);
  if (obj) owned.release();
  return obj;
}

void AddIteratorMethods(std::vector<PyMethodDef>& out) {
  const PyMethodDef defs[] = {
      {"delete_SwigPyIterator", delete_SwigPyIterator, METH_O, nullptr},
      {"SwigPyIterator_value", SwigPyIterator_value, METH_O, nullptr},
      {"SwigPyIterator_incr", SwigPyIterator_incr, METH_VARARGS, nullptr},
      {"SwigPyIterator_decr", SwigPyIterator_decr, METH_VARARGS, nullptr},
      {"SwigPyIterator_distance", SwigPyIterator_distance, METH_VARARGS, nullptr},
      {"SwigPyIterator_equal", SwigPyIterator_equal, METH_VARARGS, nullptr},
      {"SwigPyIterator_copy", SwigPyIterator_copy, METH_O, nullptr},
      {"SwigPyIterator___next__", SwigPyIterator___next__, METH_O, nullptr},
      {"SwigPyIterator_previous", SwigPyIterator_previous, METH_O, nullptr},
      {"SwigPyIterator_advance", SwigPyIterator_advance, METH_VARARGS, nullptr},
      {"SwigPyIterator___eq__", SwigPyIterator___eq__, METH_VARARGS, nullptr},
      {"SwigPyIterator___ne__", SwigPyIterator___ne__, METH_VARARGS, nullptr},
      {"SwigPyIterator___iadd__", SwigPyIterator___iadd__, METH_VARARGS, nullptr},
      {"SwigPyIterator___isub__", SwigPyIterator___isub__, METH_VARARGS, nullptr},
      {"SwigPyIterator___add__", SwigPyIterator___add__, METH_VARARGS, nullptr},
      {"SwigPyIterator___sub__", SwigPyIterator___sub__, METH_VARARGS, nullptr},
      {"SwigPyIterator_swigregister", SwigPyIterator_swigregister, METH_O, nullptr},
  };
  // The entries are copied, so the local array may go; the names in them are string literals and
  // outlive it.
  out.insert(out.end(), std::begin(defs), std::end(defs));
}

// The iterator's destroy function is found by name in the module, so the module's methods must be
// in place already. The one for the exception copy is created here instead, once, and its
// reference is kept.
bool InstallIteratorDestroy(PyObject* module) {
  if (!SetDestroy(IterType(), module, "delete_SwigPyIterator")) return false;
  static PyObject* destroy_invalid_argument = PyCFunction_NewEx(&destroy_invalid_argument_def, nullptr, nullptr);
  if (!destroy_invalid_argument) return false;
  SetDestroy(Type(kInvalidArgument), destroy_invalid_argument);
  return true;
}

}  // namespace QZPython::Desalt
