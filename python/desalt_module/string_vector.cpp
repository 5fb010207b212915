// The flat functions of StringVector, a vector of strings that Python sees as a list
// of str.
#include <algorithm>
#include <memory>

#include "desalt_module/error_mapping.h"
#include "desalt_module/types.h"
#include "desalt_module/vector_registry.h"
#include "desalt_module/wrap_support.h"
#include "runtime/arguments.h"

namespace QZPython::Desalt {

namespace {

// Type names as text for error messages; the conversion itself goes by VecType().
constexpr const char* kVecT = "std::vector< std::string > *";
constexpr const char* kVecConstT = "std::vector< std::string > const *";
constexpr const char* kValueT = "std::vector< std::string >::value_type const &";
constexpr const char* kSizeT = "std::vector< std::string >::size_type";
constexpr const char* kIndexT = "std::vector< std::string >::difference_type";
constexpr const char* kIterT = "std::vector< std::string >::iterator";

// Lets a unique_ptr free a vector through DeleteVector, the counterpart of the NewVector calls
// below, when wrapping fails or an exception passes.
struct VectorDeleter {
  void operator()(StringVec* v) const { DeleteVector(v); }
};
using VecPtr = std::unique_ptr<StringVec, VectorDeleter>;

// A function rather than a constant, so OnVector can look the type up when it is called.
TypeInfo* VecType() { return Type(kStringVector); }

// Wraps a new vector, owned: bare for the constructor (the proxy's __init__ takes it
// over), else an instance of the proxy class.
PyObject* WrapVector(VecPtr v, bool proxy) {
  // Ownership passes to the Python object only once that exists; on failure v still owns the
  // vector and frees it.
  PyObject* obj = proxy ? NewPointerObj(v.get(), VecType(), kPointerOwn) : NewSwigPyObject(v.get(), VecType(), 1);
  if (obj) v.release();
  return obj;
}

// Shared frame of the functions below: it takes the self argument, the function name, the type
// text, an optional conversion step and the body. Conversions stay apart from the body because
// they can run Python code that changes the vector, so sizes and indices are checked in the body.
constexpr FlatFunctions<StringVec> OnVector(VecType, RaiseTranslatedException);

// None counts as a match, so it selects an overload here and is left for OnVector to deal with.
bool IsVector(PyObject* obj) {
  if (obj == Py_None) return true;
  void* p = nullptr;
  return ConvertPtr(obj, &p, VecType()) == Conv::Ok;
}

// Reverse iterators fail this test, as does a wrapper around a null pointer, so an overload taking
// an iterator is not chosen for them.
bool IsIterator(PyObject* obj) {
  void* p = nullptr;
  return ConvertPtr(obj, &p, Type(kIterator)) == Conv::Ok && p &&
         swig::is_forward(static_cast<swig::SwigPyIterator*>(p));
}

// These three tests pass a null output to ask only whether the argument would convert. Functions
// that choose between overloads call them first and fetch the value afterwards.
bool IsString(PyObject* obj) { return Converts(AsString(obj, nullptr)); }
bool IsSize(PyObject* obj) { return AsSize(obj, nullptr) == ArgStatus::Ok; }
bool IsIndex(PyObject* obj) { return AsPtrdiff(obj, nullptr) == ArgStatus::Ok; }

// Null stands for None or a wrapped null pointer. NotSequence lets the caller go on to its
// overload error, while Error must be passed on with the exception already set.
enum class SeqStatus { Ok, Null, NotSequence, Error };

// A vector from obj: a wrapped vector is copied, any other iterable must yield only str.
// Error means the iterable itself raised; its exception is set.
SeqStatus AsSequence(PyObject* obj, StringVec* out) {
  if (obj == Py_None) return SeqStatus::Null;
  // A wrapped object is judged by its type alone: one that is not a vector is refused here and
  // never tried as an iterable.
  if (PyRef self = GetSwigThis(obj)) {
    void* p = nullptr;
    if (ConvertPtr(self.get(), &p, VecType()) != Conv::Ok) return SeqStatus::NotSequence;
    if (!p) return SeqStatus::Null;
    *out = *static_cast<const StringVec*>(p);
    return SeqStatus::Ok;
  }
  PyRef iter = PyRef::Steal(PyObject_GetIter(obj));
  if (!iter) {
    // A TypeError means obj is not iterable, so it is cleared and reported as a status. Another
    // exception came from the object's own code and stays set.
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return SeqStatus::Error;
    PyErr_Clear();
    return SeqStatus::NotSequence;
  }
  out->clear();
  // PyIter_Next returns null both at the end and on an error; the PyErr_Occurred test after the
  // loop tells them apart. A plain str is iterable too, so "ab" gives the two elements "a" and
  // "b".
  while (PyRef item = PyRef::Steal(PyIter_Next(iter.get()))) {
    std::string s;
    // One item of another type rejects the whole input. Elements read so far remain in out, so
    // callers use it only after Ok.
    if (!PyUnicode_Check(item.get()) || AsString(item.get(), &s) != ArgStatus::Ok) return SeqStatus::NotSequence;
    out->push_back(std::move(s));
  }
  return PyErr_Occurred() ? SeqStatus::Error : SeqStatus::Ok;
}

// Index i of a vector of size n, negative from the end.
std::size_t CheckIndex(std::ptrdiff_t i, std::size_t n, bool allow_end = false) {
  // With n = 3, index -1 gives back = 1 and returns 2, while -4 gives back = 4 and throws.
  // Negating as unsigned also works for the smallest value.
  if (i < 0) {
    const std::size_t back = static_cast<std::size_t>(0) - static_cast<std::size_t>(i);
    if (back <= n) return n - back;
  } else if (static_cast<std::size_t>(i) < n || (allow_end && static_cast<std::size_t>(i) == n)) {
    return static_cast<std::size_t>(i);
  }
  throw std::out_of_range("index out of range");
}

// An iterator argument of a vector function: a forward iterator over that vector.
// Returns its index, or raises and returns -1.
std::ptrdiff_t IteratorIndex(PyObject* obj, const StringVec& v, const char* function, int position,
                             bool allow_end) {
  void* p = nullptr;
  // The type is checked before the cast, so forward_position below can rely on a real forward
  // iterator.
  if (ConvertPtr(obj, &p, Type(kIterator)) != Conv::Ok || !p ||
      !swig::is_forward(static_cast<swig::SwigPyIterator*>(p))) {
    ArgError(ArgStatus::TypeError, function, position, kIterT);
    return -1;
  }
  // An iterator belongs to v when it holds the same anchor, not merely when the contents are
  // equal.
  std::shared_ptr<VectorAnchor> anchor = AnchorOf(&v);
  std::ptrdiff_t pos = 0;
  if (!anchor || !swig::forward_position(*static_cast<swig::SwigPyIterator*>(p), anchor.get(), &pos)) {
    PyErr_SetString(PyExc_ValueError, "iterator does not belong to this vector");
    return -1;
  }
  // With three elements, position 3 passes only if allow_end is set: it is fine as an insertion
  // point or range bound but names no element. The iterator may have been left behind by a vector
  // that has shrunk since.
  if (pos < 0 || static_cast<std::size_t>(pos) > v.size() || (!allow_end && static_cast<std::size_t>(pos) == v.size())) {
    PyErr_SetString(PyExc_IndexError, "iterator out of range");
    return -1;
  }
  return pos;
}

// Returns null with the exception set, so the caller only has to return nullptr.
std::shared_ptr<VectorAnchor> IterableAnchor(const StringVec& v) {
  std::shared_ptr<VectorAnchor> anchor = AnchorOf(&v);
  if (!anchor) PyErr_SetString(PyExc_ValueError, "cannot iterate a vector made by another module");
  return anchor;
}

// ---- construction and lifetime

PyObject* new_StringVector(PyObject*, PyObject* args) {
  // Built on the first call and kept for later ones.
  static const std::string overload = OverloadText(
      "new_StringVector",
      {"std::vector< std::string >::vector()", "std::vector< std::string >::vector(std::vector< std::string > const &)",
       "std::vector< std::string >::vector(std::vector< std::string >::size_type)",
       "std::vector< std::string >::vector(std::vector< std::string >::size_type,std::vector< std::string >::value_type "
       "const &)"});
  PyObject* argv[2];
  // Only the first argc entries of argv are used. A negative count from UnpackTuple matches no
  // branch and reaches the overload error at the end.
  const Py_ssize_t argc = UnpackTuple(args, "new_StringVector", 0, 2, argv);
  if (argc == 0) {
    // The false asks for the bare object that the proxy's __init__ takes over.
    return Translated([] { return WrapVector(VecPtr(NewVector()), false); });
  }
  if (argc == 1) {
    std::size_t n = 0;
    // A size is tried before a sequence, so 3 makes three default strings and a list is copied.
    if (AsSize(argv[0], &n) == ArgStatus::Ok) {
      // The allocation runs inside Translated because std::vector throws when n is too large.
      return Translated([n] { return WrapVector(VecPtr(NewVector(StringVec(n))), false); });
    }
    StringVec contents;
    // An exception raised by the iterable is passed on as it is. Only NotSequence leaves the
    // switch for the overload error.
    switch (AsSequence(argv[0], &contents)) {
      case SeqStatus::Ok:
        return Translated([&] { return WrapVector(VecPtr(NewVector(std::move(contents))), false); });
      case SeqStatus::Null:
        return ArgError(ArgStatus::Null, "new_StringVector", 1, "std::vector< std::string > const &");
      case SeqStatus::Error:
        return nullptr;
      case SeqStatus::NotSequence:
        break;
    }
  }
  if (argc == 2) {
    std::size_t n = 0;
    std::string value;
    const ArgStatus s = AsString(argv[1], &value);
    // The second argument is converted first, as its status is needed twice: to match the
    // overload, and then to report a null string separately from a wrong type.
    if (IsSize(argv[0]) && Converts(s)) {
      if (s == ArgStatus::Null) return ArgError(s, "new_StringVector", 2, kValueT);
      AsSize(argv[0], &n);
      return Translated([&] { return WrapVector(VecPtr(NewVector(StringVec(n, value))), false); });
    }
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* StringVector_swiginit(PyObject*, PyObject* args) { return InitShadowInstance(args, "StringVector_swiginit"); }

PyObject* delete_StringVector(PyObject*, PyObject* arg) {
  // Deleting None does nothing.
  if (arg == Py_None) Py_RETURN_NONE;
  // Takes the pointer out of the wrapper's care, so from here on this function must free the
  // vector.
  auto* v = static_cast<StringVec*>(TakePointerForDeletion(arg, VecType()));
  if (!v) return ArgError(ArgStatus::TypeError, "delete_StringVector", 1, kVecT);
  return WithErrorMapping([v] {
    DeleteVector(v);
    Py_RETURN_NONE;
  });
}

PyObject* StringVector_swigregister(PyObject*, PyObject* klass) {
  // Binds klass to the vector type; on failure the null return passes on the error.
  if (!BindProxyClass(VecType(), klass)) return nullptr;
  Py_RETURN_NONE;
}

// ---- functions of the vector alone

PyObject* StringVector___bool__(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector___bool__", kVecConstT, [](StringVec& v) { return PyBool_FromLong(!v.empty()); });
}

PyObject* StringVector___len__(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector___len__", kVecConstT, [](StringVec& v) { return PyLong_FromSize_t(v.size()); });
}

PyObject* StringVector_pop(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector_pop", kVecT, [](StringVec& v) -> PyObject* {
    // pop_back and back are undefined on an empty vector, so the check must come first.
    if (v.empty()) throw std::out_of_range("pop from empty container");
    // The str is made before the element is removed, so a failed conversion leaves the vector
    // unchanged.
    PyObject* last = FromString(v.back());
    if (last) v.pop_back();
    return last;
  });
}

PyObject* StringVector_empty(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector_empty", kVecConstT, [](StringVec& v) { return PyBool_FromLong(v.empty()); });
}

PyObject* StringVector_size(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector_size", kVecConstT, [](StringVec& v) { return PyLong_FromSize_t(v.size()); });
}

PyObject* StringVector_capacity(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector_capacity", kVecConstT,
                [](StringVec& v) { return PyLong_FromSize_t(v.capacity()); });
}

PyObject* StringVector_clear(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector_clear", kVecT, [](StringVec& v) {
    // Existing iterators keep their index: an open one now throws when read, and a closed one ends
    // its walk.
    v.clear();
    Py_RETURN_NONE;
  });
}

PyObject* StringVector_pop_back(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector_pop_back", kVecT, [](StringVec& v) {
    // Same guard as in pop, but the element is dropped without being converted to str.
    if (v.empty()) throw std::out_of_range("pop from empty container");
    v.pop_back();
    Py_RETURN_NONE;
  });
}

PyObject* StringVector_front(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector_front", kVecConstT, [](StringVec& v) {
    // front() has no check of its own and is undefined on an empty vector.
    if (v.empty()) throw std::out_of_range("index out of range");
    return FromString(v.front());
  });
}

PyObject* StringVector_back(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector_back", kVecConstT, [](StringVec& v) {
    if (v.empty()) throw std::out_of_range("index out of range");
    return FromString(v.back());
  });
}

PyObject* StringVector_get_allocator(PyObject*, PyObject* arg) {
  return OnVector(arg, "StringVector_get_allocator", kVecConstT, [](StringVec& v) -> PyObject* {
    // The copy stays with the unique_ptr until the wrapper owns it; DestroyAllocator frees it
    // later.
    auto alloc = std::make_unique<StringVec::allocator_type>(v.get_allocator());
    PyObject* obj = NewPointerObj(alloc.get(), Type(kAllocator), kPointerOwn);
    if (obj) alloc.release();
    return obj;
  });
}

// A new iterator over the vector: make(anchor) builds it.
template <class MakeIterator>
PyObject* OpenIterator(PyObject* arg, const char* function, MakeIterator make) {
  return OnVector(arg, function, kVecT, [&](StringVec& v) -> PyObject* {
    // A null anchor comes with an exception set, and make is then not called.
    std::shared_ptr<VectorAnchor> anchor = IterableAnchor(v);
    if (!anchor) return nullptr;
    return WrapIterator(make(std::move(anchor)));
  });
}

PyObject* StringVector_iterator(PyObject*, PyObject* arg) {
  // Passes arg along as the sequence to keep alive, so a loop over a temporary vector does not
  // lose it midway. The begin and end family below holds no such reference.
  return OpenIterator(arg, "StringVector_iterator",
                      [arg](std::shared_ptr<VectorAnchor> anchor) { return swig::make_closed(std::move(anchor), arg); });
}

PyObject* StringVector_begin(PyObject*, PyObject* arg) {
  return OpenIterator(arg, "StringVector_begin", swig::make_begin);
}
PyObject* StringVector_end(PyObject*, PyObject* arg) { return OpenIterator(arg, "StringVector_end", swig::make_end); }
PyObject* StringVector_rbegin(PyObject*, PyObject* arg) {
  // The reverse iterators made here and by rend can be read and moved, but erase and insert refuse
  // them.
  return OpenIterator(arg, "StringVector_rbegin", swig::make_rbegin);
}
PyObject* StringVector_rend(PyObject*, PyObject* arg) {
  return OpenIterator(arg, "StringVector_rend", swig::make_rend);
}

// ---- element access by index and slice

// The slice argument of a vector function: its bounds, read once (that may run Python
// code), then fitted to the vector as it is at the point of use.
class SliceArg {
 public:
  // Unpacking calls __index__ on the bounds and rejects a step of zero; false means the exception
  // is set.
  bool Convert(PyObject* slice) { return PySlice_Unpack(slice, &start_, &stop_, &step_) == 0; }
  // Fits the bounds to a vector of size elements; gives the number of elements.
  Py_ssize_t Fit(std::size_t size) {
    // Rewrites start_ and stop_ in place, so fit once per Convert. For [::-1] on three elements
    // the result is start 2 and stop -1; a second fit would read that -1 as counted from the end
    // and give length 0.
    length_ = PySlice_AdjustIndices(static_cast<Py_ssize_t>(size), &start_, &stop_, step_);
    return length_;
  }
  // Valid for k from 0 up to length_ - 1. With [::-2] on five elements start_ is 4, giving indices
  // 4, 2 and 0.
  std::size_t Index(Py_ssize_t k) const { return static_cast<std::size_t>(start_ + k * step_); }

  // Removes the addressed elements of v (fitted to v first).
  void Delete(StringVec& v) {
    if (Fit(v.size()) == 0) return;
    // A contiguous range needs only one erase.
    if (step_ == 1) {
      v.erase(v.begin() + start_, v.begin() + start_ + length_);
      return;
    }
    // Marking first makes the order of the indices irrelevant, so a negative step needs no case of
    // its own, and one pass then closes the gaps. Deleting [::2] from a b c d e marks 0, 2 and 4;
    // b moves to 0, d to 1, and kept ends at 2.
    std::vector<bool> doomed(v.size(), false);
    for (Py_ssize_t k = 0; k < length_; ++k) doomed[Index(k)] = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!doomed[i]) {
        // Skips moving a string onto itself, which could lose its contents.
        if (kept != i) v[kept] = std::move(v[i]);
        ++kept;
      }
    }
    // kept is at most the old size, so this only cuts off the moved-from tail.
    v.resize(kept);
  }

  // Replaces the addressed elements of v by seq (fitted to v first).
  PyObject* Assign(StringVec& v, StringVec&& seq) {
    Fit(v.size());
    // Here the lengths may differ: putting one string into [1:3] of four elements leaves three. An
    // empty range removes nothing and inserts at start_.
    if (step_ == 1) {
      auto first = v.begin() + start_;
      v.erase(first, first + length_);
      // The position is computed again because erase invalidates first. The strings can be moved
      // since seq is a separate copy, even when the source was v itself.
      v.insert(v.begin() + start_, std::make_move_iterator(seq.begin()), std::make_move_iterator(seq.end()));
      Py_RETURN_NONE;
    }
    // Any other step, -1 included, replaces element by element. The lengths are compared before
    // the first write, so a mismatch leaves v unchanged.
    if (seq.size() != static_cast<std::size_t>(length_)) {
      PyErr_Format(PyExc_ValueError, "attempt to assign sequence of size %zu to extended slice of size %zd",
                   seq.size(), length_);
      return nullptr;
    }
    for (Py_ssize_t k = 0; k < length_; ++k) v[Index(k)] = std::move(seq[static_cast<std::size_t>(k)]);
    Py_RETURN_NONE;
  }

 private:
  // As unpacked by Convert until Fit replaces them with bounds for the actual size.
  Py_ssize_t start_ = 0;
  Py_ssize_t stop_ = 0;
  Py_ssize_t step_ = 1;
  // Number of addressed elements, set by Fit.
  Py_ssize_t length_ = 0;
};

// del v[slice], and v.__setitem__(slice) without a value.
PyObject* DeleteSlice(PyObject* self, PyObject* slice, const char* fn) {
  // Lives outside both lambdas, as the first fills it and the second uses it.
  SliceArg s;
  return OnVector(self, fn, kVecT, [&] { return s.Convert(slice); }, [&](StringVec& v) {
    s.Delete(v);
    Py_RETURN_NONE;
  });
}

PyObject* StringVector___getitem__(PyObject*, PyObject* args) {
  static const std::string overload =
      OverloadText("StringVector___getitem__",
                   {"std::vector< std::string >::__getitem__(SWIGPY_SLICEOBJECT *)",
                    "std::vector< std::string >::__getitem__(std::vector< std::string >::difference_type) const"});
  constexpr const char* fn = "StringVector___getitem__";
  PyObject* argv[2];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 2, argv);
  if (argc == 2 && IsVector(argv[0]) && PySlice_Check(argv[1])) {
    SliceArg s;
    return OnVector(argv[0], fn, kVecT, [&] { return s.Convert(argv[1]); }, [&](StringVec& v) {
      const Py_ssize_t length = s.Fit(v.size());
      // The result is a separate vector with copied strings, so changing it does not affect v. The
      // VecPtr frees it if a copy throws.
      VecPtr part(NewVector());
      part->reserve(static_cast<std::size_t>(length));
      for (Py_ssize_t k = 0; k < length; ++k) part->push_back(v[s.Index(k)]);
      // The true asks for a proxy instance, since no __init__ will take this object over.
      return WrapVector(std::move(part), true);
    });
  }
  if (argc == 2 && IsVector(argv[0]) && IsIndex(argv[1])) {
    std::ptrdiff_t i = 0;
    // The index is fetched in the conversion step but checked against the size in the body, where
    // the vector can no longer be changed by that conversion.
    return OnVector(argv[0], fn, kVecConstT, [&] { return Require(AsPtrdiff(argv[1], &i), fn, 2, kIndexT); },
                    [&](StringVec& v) { return FromString(v[CheckIndex(i, v.size())]); });
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* StringVector___setitem__(PyObject*, PyObject* args) {
  static const std::string overload = OverloadText(
      "StringVector___setitem__",
      {"std::vector< std::string >::__setitem__(SWIGPY_SLICEOBJECT *,std::vector< std::string,std::allocator< "
       "std::string > > const &)",
       "std::vector< std::string >::__setitem__(SWIGPY_SLICEOBJECT *)",
       "std::vector< std::string >::__setitem__(std::vector< std::string >::difference_type,std::vector< std::string "
       ">::value_type const &)"});
  constexpr const char* fn = "StringVector___setitem__";
  PyObject* argv[3];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 3, argv);
  // Without a value, the slice form deletes.
  if (argc == 2 && IsVector(argv[0]) && PySlice_Check(argv[1])) return DeleteSlice(argv[0], argv[1], fn);
  if (argc == 3 && IsVector(argv[0]) && PySlice_Check(argv[1])) {
    // The sequence is read once, here; a generator would be empty a second time.
    StringVec seq;
    const SeqStatus status = AsSequence(argv[2], &seq);
    // The iterable's own exception is still set and must not be replaced by the overload error.
    if (status == SeqStatus::Error) return nullptr;
    // A null sequence still selects this overload and is reported by convert, before the slice is
    // unpacked. NotSequence goes on to the overload error, as a slice is no index.
    if (status != SeqStatus::NotSequence) {
      SliceArg s;
      const auto convert = [&] {
        if (status == SeqStatus::Null) {
          ArgError(ArgStatus::Null, fn, 3, "std::vector< std::string,std::allocator< std::string > > const &");
          return false;
        }
        return s.Convert(argv[1]);
      };
      return OnVector(argv[0], fn, kVecT, convert, [&](StringVec& v) { return s.Assign(v, std::move(seq)); });
    }
  }
  if (argc == 3 && IsVector(argv[0]) && IsIndex(argv[1]) && IsString(argv[2])) {
    std::ptrdiff_t i = 0;
    std::string value;
    const auto convert = [&] {
      // The && stops at the first failure, so only one error is raised.
      return Require(AsPtrdiff(argv[1], &i), fn, 2, kIndexT) && Require(AsString(argv[2], &value), fn, 3, kValueT);
    };
    return OnVector(argv[0], fn, kVecT, convert, [&](StringVec& v) {
      // CheckIndex throws for a bad index, so no element is overwritten in that case.
      v[CheckIndex(i, v.size())] = std::move(value);
      Py_RETURN_NONE;
    });
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* StringVector___delitem__(PyObject*, PyObject* args) {
  static const std::string overload =
      OverloadText("StringVector___delitem__",
                   {"std::vector< std::string >::__delitem__(std::vector< std::string >::difference_type)",
                    "std::vector< std::string >::__delitem__(SWIGPY_SLICEOBJECT *)"});
  constexpr const char* fn = "StringVector___delitem__";
  PyObject* argv[2];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 2, argv);
  if (argc == 2 && IsVector(argv[0]) && IsIndex(argv[1])) {
    std::ptrdiff_t i = 0;
    return OnVector(argv[0], fn, kVecT, [&] { return Require(AsPtrdiff(argv[1], &i), fn, 2, kIndexT); },
                    [&](StringVec& v) {
                      // erase needs a position that holds an element, which CheckIndex guarantees
                      // by throwing otherwise; -1 removes the last one.
                      v.erase(v.begin() + static_cast<std::ptrdiff_t>(CheckIndex(i, v.size())));
                      Py_RETURN_NONE;
                    });
  }
  if (argc == 2 && IsVector(argv[0]) && PySlice_Check(argv[1])) return DeleteSlice(argv[0], argv[1], fn);
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

// ---- functions with fixed arguments

// Appends the string argument; append and push_back differ only in name.
PyObject* AppendString(PyObject* args, const char* fn) {
  PyObject* argv[2];
  // Exactly two arguments are required; the negative result means the error is already set.
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  std::string value;
  return OnVector(argv[0], fn, kVecT, [&] { return Require(AsString(argv[1], &value), fn, 2, kValueT); },
                  [&](StringVec& v) {
                    // value is a local copy, so it can be moved into the vector.
                    v.push_back(std::move(value));
                    Py_RETURN_NONE;
                  });
}

PyObject* StringVector_append(PyObject*, PyObject* args) { return AppendString(args, "StringVector_append"); }
PyObject* StringVector_push_back(PyObject*, PyObject* args) { return AppendString(args, "StringVector_push_back"); }

PyObject* StringVector_swap(PyObject*, PyObject* args) {
  constexpr const char* fn = "StringVector_swap";
  constexpr const char* other_t = "std::vector< std::string > &";
  PyObject* argv[2];
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  // Converted in the first step and fetched by Get in the body, where a null result is still
  // reported.
  PtrArg<StringVec> other;
  const auto convert = [&] {
    // None is told apart from a wrong type so that the error can speak of a null reference.
    if (argv[1] == Py_None) return Require(ArgStatus::Null, fn, 2, other_t);
    return Require(other.Convert(argv[1], VecType()) ? ArgStatus::Ok : ArgStatus::TypeError, fn, 2, other_t);
  };
  return OnVector(argv[0], fn, kVecT, convert, [&](StringVec& v) -> PyObject* {
    StringVec* o = other.Get();
    if (!o) return ArgError(ArgStatus::TypeError, fn, 2, other_t);
    // Contents change places, not the vector objects. Iterators stay with their vector's anchor
    // and afterwards read the strings that came from the other one.
    v.swap(*o);
    Py_RETURN_NONE;
  });
}

PyObject* StringVector_assign(PyObject*, PyObject* args) {
  constexpr const char* fn = "StringVector_assign";
  PyObject* argv[3];
  if (UnpackTuple(args, fn, 3, 3, argv) < 0) return nullptr;
  std::size_t n = 0;
  std::string value;
  const auto convert = [&] {
    return Require(AsSize(argv[1], &n), fn, 2, kSizeT) && Require(AsString(argv[2], &value), fn, 3, kValueT);
  };
  return OnVector(argv[0], fn, kVecT, convert, [&](StringVec& v) {
    // Replaces the whole contents with n copies; n = 0 leaves the vector empty.
    v.assign(n, value);
    Py_RETURN_NONE;
  });
}

PyObject* StringVector_reserve(PyObject*, PyObject* args) {
  constexpr const char* fn = "StringVector_reserve";
  PyObject* argv[2];
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  std::size_t n = 0;
  return OnVector(argv[0], fn, kVecT, [&] { return Require(AsSize(argv[1], &n), fn, 2, kSizeT); },
                  [&](StringVec& v) {
                    // Leaves size and contents alone and does nothing if the capacity already
                    // suffices. Iterators survive a reallocation because they hold indices, not
                    // addresses.
                    v.reserve(n);
                    Py_RETURN_NONE;
                  });
}

PyObject* StringVector_resize(PyObject*, PyObject* args) {
  static const std::string overload = OverloadText(
      "StringVector_resize",
      {"std::vector< std::string >::resize(std::vector< std::string >::size_type)",
       "std::vector< std::string >::resize(std::vector< std::string >::size_type,std::vector< std::string "
       ">::value_type const &)"});
  constexpr const char* fn = "StringVector_resize";
  PyObject* argv[3];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 3, argv);
  // Both overloads share this branch; the string test runs only with three arguments, as argv[2]
  // is not filled otherwise.
  if ((argc == 2 || (argc == 3 && IsString(argv[2]))) && IsVector(argv[0]) && IsSize(argv[1])) {
    std::size_t n = 0;
    std::string value;
    const auto convert = [&] {
      return Require(AsSize(argv[1], &n), fn, 2, kSizeT) &&
             (argc < 3 || Require(AsString(argv[2], &value), fn, 3, kValueT));
    };
    return OnVector(argv[0], fn, kVecT, convert, [&](StringVec& v) {
      // value is used only for added elements and stays default-constructed in the two-argument
      // form. A smaller n drops elements from the back.
      v.resize(n, value);
      Py_RETURN_NONE;
    });
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* StringVector_erase(PyObject*, PyObject* args) {
  static const std::string overload =
      OverloadText("StringVector_erase",
                   {"std::vector< std::string >::erase(std::vector< std::string >::iterator)",
                    "std::vector< std::string >::erase(std::vector< std::string >::iterator,std::vector< std::string "
                    ">::iterator)"});
  constexpr const char* fn = "StringVector_erase";
  PyObject* argv[3];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 3, argv);
  if ((argc == 2 || (argc == 3 && IsIterator(argv[2]))) && IsVector(argv[0]) && IsIterator(argv[1])) {
    return OnVector(argv[0], fn, kVecT, [&](StringVec& v) -> PyObject* {
      // A single erase must name an element, so the end is refused; a range may start at the end
      // and then removes nothing.
      const std::ptrdiff_t first = IteratorIndex(argv[1], v, fn, 2, argc == 3);
      if (first < 0) return nullptr;
      std::ptrdiff_t last = first + 1;
      if (argc == 3) {
        last = IteratorIndex(argv[2], v, fn, 3, true);
        if (last < 0) return nullptr;
        // std::vector::erase is undefined for a reversed range, so it is refused before anything
        // changes. Equal bounds are allowed and erase nothing.
        if (last < first) {
          PyErr_SetString(PyExc_ValueError, "invalid iterator range");
          return nullptr;
        }
      }
      v.erase(v.begin() + first, v.begin() + last);
      // After the erase, index first holds the element that followed the removed ones. Erasing 1
      // to 3 from five elements returns an iterator at 1, reading what was at 3.
      return WrapIterator(swig::make_at(AnchorOf(&v), first));
    });
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* StringVector_insert(PyObject*, PyObject* args) {
  static const std::string overload = OverloadText(
      "StringVector_insert",
      {"std::vector< std::string >::insert(std::vector< std::string >::iterator,std::vector< std::string "
       ">::value_type const &)",
       "std::vector< std::string >::insert(std::vector< std::string >::iterator,std::vector< std::string "
       ">::size_type,std::vector< std::string >::value_type const &)"});
  constexpr const char* fn = "StringVector_insert";
  PyObject* argv[4];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 4, argv);
  // The number of arguments separates the two forms, and each argv entry is looked at only after
  // argc shows that it was filled.
  const bool one = argc == 3 && IsVector(argv[0]) && IsIterator(argv[1]) && IsString(argv[2]);
  const bool many = argc == 4 && IsVector(argv[0]) && IsIterator(argv[1]) && IsSize(argv[2]) && IsString(argv[3]);
  if (one || many) {
    std::size_t n = 1;
    std::string value;
    const auto convert = [&] {
      // The status can be dropped because IsSize has just accepted this argument.
      if (many) AsSize(argv[2], &n);
      // The string is last in both forms: argc - 1 is its place in argv and argc its position in
      // messages, 3 or 4.
      return Require(AsString(argv[argc - 1], &value), fn, static_cast<int>(argc), kValueT);
    };
    return OnVector(argv[0], fn, kVecT, convert, [&](StringVec& v) -> PyObject* {
      // The end is allowed, so inserting there appends.
      const std::ptrdiff_t pos = IteratorIndex(argv[1], v, fn, 2, true);
      if (pos < 0) return nullptr;
      v.insert(v.begin() + pos, n, value);
      // The counted form returns None, the single one an iterator at the new string, which now
      // sits at index pos.
      if (many) Py_RETURN_NONE;
      return WrapIterator(swig::make_at(AnchorOf(&v), pos));
    });
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* DestroyAllocator(PyObject*, PyObject* arg) {
  // The allocator came from make_unique in StringVector_get_allocator, so plain delete matches it;
  // deleting a null pointer does nothing.
  auto* alloc = static_cast<StringVec::allocator_type*>(TakePointerForDeletion(arg, Type(kAllocator)));
  delete alloc;
  Py_RETURN_NONE;
}

// Python function objects keep a pointer to their definition, so it needs static storage.
PyMethodDef destroy_allocator_def = {"_destroy_allocator", DestroyAllocator, METH_O, nullptr};

}  // namespace

void AddStringVectorMethods(std::vector<PyMethodDef>& out) {
  // The flags must match how a function reads its argument: METH_O hands over the object itself,
  // METH_VARARGS a tuple for UnpackTuple. A local array is enough since the entries are copied
  // into out.
  const PyMethodDef defs[] = {
      {"new_StringVector", new_StringVector, METH_VARARGS, nullptr},
      {"StringVector_swiginit", StringVector_swiginit, METH_VARARGS, nullptr},
      {"delete_StringVector", delete_StringVector, METH_O, nullptr},
      {"StringVector_swigregister", StringVector_swigregister, METH_O, nullptr},
      {"StringVector_iterator", StringVector_iterator, METH_O, nullptr},
      {"StringVector___bool__", StringVector___bool__, METH_O, nullptr},
      {"StringVector___len__", StringVector___len__, METH_O, nullptr},
      {"StringVector___getitem__", StringVector___getitem__, METH_VARARGS, nullptr},
      {"StringVector___setitem__", StringVector___setitem__, METH_VARARGS, nullptr},
      {"StringVector___delitem__", StringVector___delitem__, METH_VARARGS, nullptr},
      {"StringVector_pop", StringVector_pop, METH_O, nullptr},
      {"StringVector_append", StringVector_append, METH_VARARGS, nullptr},
      {"StringVector_empty", StringVector_empty, METH_O, nullptr},
      {"StringVector_size", StringVector_size, METH_O, nullptr},
      {"StringVector_swap", StringVector_swap, METH_VARARGS, nullptr},
      {"StringVector_begin", StringVector_begin, METH_O, nullptr},
      {"StringVector_end", StringVector_end, METH_O, nullptr},
      {"StringVector_rbegin", StringVector_rbegin, METH_O, nullptr},
      {"StringVector_rend", StringVector_rend, METH_O, nullptr},
      {"StringVector_clear", StringVector_clear, METH_O, nullptr},
      {"StringVector_get_allocator", StringVector_get_allocator, METH_O, nullptr},
      {"StringVector_pop_back", StringVector_pop_back, METH_O, nullptr},
      {"StringVector_erase", StringVector_erase, METH_VARARGS, nullptr},
      {"StringVector_push_back", StringVector_push_back, METH_VARARGS, nullptr},
      {"StringVector_front", StringVector_front, METH_O, nullptr},
      {"StringVector_back", StringVector_back, METH_O, nullptr},
      {"StringVector_assign", StringVector_assign, METH_VARARGS, nullptr},
      {"StringVector_resize", StringVector_resize, METH_VARARGS, nullptr},
      {"StringVector_insert", StringVector_insert, METH_VARARGS, nullptr},
      {"StringVector_reserve", StringVector_reserve, METH_VARARGS, nullptr},
      {"StringVector_capacity", StringVector_capacity, METH_O, nullptr},
  };
  // Appends to what out already holds and adds no terminating entry.
  out.insert(out.end(), std::begin(defs), std::end(defs));
}

bool InstallStringVectorDestroy(PyObject* module) {
  // The destroy function is named here as a member of module, so the methods must have been added
  // to it first.
  if (!SetDestroy(VecType(), module, "delete_StringVector")) return false;
  // Created once and kept for the life of the process, because the type refers to it whenever an
  // allocator wrapper is destroyed. It is not among the functions listed for the module.
  static PyObject* destroy_allocator = PyCFunction_NewEx(&destroy_allocator_def, nullptr, nullptr);
  if (!destroy_allocator) return false;
  SetDestroy(Type(kAllocator), destroy_allocator);
  return true;
}

}  // namespace QZPython::Desalt
