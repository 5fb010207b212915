#include "runtime/swig_object.h"

#include <cstdint>
#include <utility>

#include "runtime/runtime.h"

namespace QZPython {

namespace {

SwigPyObject* AsSwig(PyObject* obj) { return reinterpret_cast<SwigPyObject*>(obj); }

ClientData* DataOf(const TypeInfo* ty) {
  return ty ? static_cast<ClientData*>(ty->clientdata) : nullptr;
}

void SwigPyObject_dealloc(PyObject* self) {
  SwigPyObject* s = AsSwig(self);
  if (s->own && s->ptr) {
    // Deletion runs Python code; the exception being raised, if any, survives it.
    PyObject* et = nullptr;
    PyObject* ev = nullptr;
    PyObject* tb = nullptr;
    PyErr_Fetch(&et, &ev, &tb);
    ClientData* data = DataOf(s->ty);
    if (data && data->destroy) {
      // The destroy function gets a non-owning stand-in: this object has no references
      // left, and handing it out would bring it back to life.
      PyObject* stand_in = NewSwigPyObject(s->ptr, s->ty, 0);
      PyObject* res = stand_in ? PyObject_CallFunctionObjArgs(data->destroy, stand_in, nullptr) : nullptr;
      if (!res) PyErr_WriteUnraisable(data->destroy);
      Py_XDECREF(res);
      Py_XDECREF(stand_in);
    } else {
      std::fprintf(stderr, "wrapped pointer of type '%s' leaked: its type has no destroy function\n",
                   PrettyName(s->ty));
    }
    PyErr_Restore(et, ev, tb);
  }
  // Chains can be long: unlink the members only this object holds one by one rather
  // than letting each free the next recursively.
  PyObject* next = s->next;
  s->next = nullptr;
  while (next) {
    PyObject* after = nullptr;
    if (Py_REFCNT(next) == 1) {
      after = AsSwig(next)->next;
      AsSwig(next)->next = nullptr;
    }
    Py_DECREF(next);
    next = after;
  }
  PyTypeObject* tp = Py_TYPE(self);
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(tp, Py_tp_free));
  free_fn(self);
  Py_DECREF(tp);
}

PyObject* SwigPyObject_repr(PyObject* self) {
  SwigPyObject* s = AsSwig(self);
  PyObject* repr = PyUnicode_FromFormat("<Swig Object of type '%s' at %p>", PrettyName(s->ty),
                                        static_cast<void*>(s));
  if (repr && s->next) {
    PyRef next_repr = PyRef::Steal(PyObject_Repr(s->next));
    if (!next_repr) {
      Py_DECREF(repr);
      return nullptr;
    }
    PyObject* joined = PyUnicode_Concat(repr, next_repr.get());
    Py_DECREF(repr);
    repr = joined;
  }
  return repr;
}

PyObject* SwigPyObject_richcompare(PyObject* a, PyObject* b, int op) {
  if ((op != Py_EQ && op != Py_NE) || !IsSwigPyObject(b)) Py_RETURN_NOTIMPLEMENTED;
  const bool same = AsSwig(a)->ptr == AsSwig(b)->ptr;
  return PyBool_FromLong(same == (op == Py_EQ));
}

Py_hash_t SwigPyObject_hash(PyObject* self) {
  const auto p = reinterpret_cast<std::uintptr_t>(AsSwig(self)->ptr);
  auto h = static_cast<Py_hash_t>((p >> 4) | (p << (8 * sizeof(p) - 4)));
  return h == -1 ? -2 : h;
}

PyObject* SwigPyObject_disown(PyObject* self, PyObject*) {
  AsSwig(self)->own = 0;
  Py_RETURN_NONE;
}

PyObject* SwigPyObject_acquire(PyObject* self, PyObject*) {
  AsSwig(self)->own = kPointerOwn;
  Py_RETURN_NONE;
}

PyObject* SwigPyObject_own(PyObject* self, PyObject* args) {
  PyObject* val = nullptr;
  if (!PyArg_UnpackTuple(args, "own", 0, 1, &val)) return nullptr;
  SwigPyObject* s = AsSwig(self);
  PyObject* previous = PyBool_FromLong(s->own);
  if (val) {
    const int truth = PyObject_IsTrue(val);
    if (truth < 0) {
      Py_DECREF(previous);
      return nullptr;
    }
    s->own = truth ? kPointerOwn : 0;
  }
  return previous;
}

// Chains stay acyclic, so that walking them ends: only an object without a chain of its
// own, and not in this chain yet, joins it.
PyObject* SwigPyObject_append(PyObject* self, PyObject* next) {
  if (!IsSwigPyObject(next)) {
    PyErr_SetString(PyExc_TypeError, "Attempt to append a non SwigPyObject");
    return nullptr;
  }
  bool joins = !AsSwig(next)->next;
  for (PyObject* o = self; o && joins; o = AsSwig(o)->next) joins = o != next;
  if (!joins) {
    PyErr_SetString(PyExc_ValueError, "Attempt to append a SwigPyObject that cannot join this chain");
    return nullptr;
  }
  SwigPyObject* s = AsSwig(self);
  Py_INCREF(next);
  AsSwig(next)->next = s->next;
  s->next = next;
  Py_RETURN_NONE;
}

PyObject* SwigPyObject_next(PyObject* self, PyObject*) {
  PyObject* next = AsSwig(self)->next;
  if (!next) Py_RETURN_NONE;
  Py_INCREF(next);
  return next;
}

PyMethodDef swig_object_methods[] = {
    {"disown", SwigPyObject_disown, METH_NOARGS, "releases ownership of the pointer"},
    {"acquire", SwigPyObject_acquire, METH_NOARGS, "acquires ownership of the pointer"},
    {"own", SwigPyObject_own, METH_VARARGS, "returns/sets ownership of the pointer"},
    {"append", SwigPyObject_append, METH_O, "appends another 'this' object"},
    {"next", SwigPyObject_next, METH_NOARGS, "returns the next 'this' object"},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot swig_object_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(SwigPyObject_dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(SwigPyObject_repr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(SwigPyObject_richcompare)},
    {Py_tp_hash, reinterpret_cast<void*>(SwigPyObject_hash)},
    {Py_tp_methods, swig_object_methods},
    {Py_tp_doc, const_cast<char*>("Swig object holding a C/C++ pointer")},
    {0, nullptr},
};

}  // namespace

PyObject* CreateSwigPyObjectType(const char* qualified_name) {
  static PyType_Spec spec = {
      nullptr, static_cast<int>(sizeof(SwigPyObject)), 0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE,
      swig_object_slots};
  spec.name = qualified_name;
  return PyType_FromSpec(&spec);
}

bool IsSwigPyObject(PyObject* obj) {
  PyTypeObject* type = SwigPyObjectType();
  return type && obj && Py_TYPE(obj) == type;
}

namespace {

// What the instance dictionary of obj says of "this".
enum class DictThis { Found, Missing, NoDict };

// Looks "this" up in the instance dictionary of obj alone: a miss costs no attribute
// error, which the lookup by attribute raises and clears for every proxy being built.
DictThis ThisInDict(PyObject* obj, PyRef& found) {
  PyRef dict = PyRef::Steal(PyObject_GenericGetDict(obj, nullptr));
  if (!dict || !PyDict_Check(dict.get())) {
    PyErr_Clear();
    return DictThis::NoDict;
  }
  PyObject* item = PyDict_GetItemWithError(dict.get(), ThisName());
  if (!item) {
    PyErr_Clear();
    return DictThis::Missing;
  }
  found = PyRef::Borrow(item);
  return DictThis::Found;
}

PyRef IfWrapped(PyRef attr) { return attr && IsSwigPyObject(attr.get()) ? std::move(attr) : PyRef(); }

}  // namespace

PyRef GetSwigThis(PyObject* obj) {
  if (!obj) return {};
  if (IsSwigPyObject(obj)) return PyRef::Borrow(obj);
  // A proxy keeps its pointer in its instance dictionary; otherwise the attribute
  // lookup decides (a class attribute or a property may answer it).
  PyRef attr;
  if (ThisInDict(obj, attr) == DictThis::Found) return IfWrapped(std::move(attr));
  attr = PyRef::Steal(PyObject_GetAttr(obj, ThisName()));
  if (!attr) PyErr_Clear();
  return IfWrapped(std::move(attr));
}

Conv ConvertPtr(PyObject* obj, void** ptr, TypeInfo* ty, int flags, PyRef* holder) {
  if (ptr) *ptr = nullptr;
  if (!obj) return Conv::Fail;
  if (obj == Py_None) return Conv::None;
  PyRef head = GetSwigThis(obj);
  for (PyObject* o = head.get(); o; o = AsSwig(o)->next) {
    SwigPyObject* s = AsSwig(o);
    const CastInfo* cast = s->ty == ty ? nullptr : FindCast(s->ty, ty);
    if (s->ty != ty && !cast) continue;
    if (ptr) *ptr = (cast && s->ptr) ? ApplyCast(cast, s->ptr) : s->ptr;
    if (flags & kPointerDisown) s->own = 0;
    if (holder) *holder = PyRef::Borrow(o);
    return Conv::Ok;
  }
  return Conv::Fail;
}

PyObject* NewSwigPyObject(void* ptr, TypeInfo* ty, int own) {
  PyTypeObject* type = SwigPyObjectType();
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyObject* obj = alloc(type, 0);
  if (!obj) return nullptr;
  SwigPyObject* s = AsSwig(obj);
  s->ptr = ptr;
  s->ty = ty;
  s->own = own;
  s->next = nullptr;
  return obj;
}

PyObject* NewPointerObj(void* ptr, TypeInfo* ty, int flags) {
  if (!ptr) Py_RETURN_NONE;
  PyRef sobj = PyRef::Steal(NewSwigPyObject(ptr, ty, flags & kPointerOwn));
  if (!sobj) return nullptr;
  ClientData* data = DataOf(ty);
  if (!data || !data->klass) return sobj.release();
  // An instance of the proxy class made without running its __init__.
  auto* klass = reinterpret_cast<PyTypeObject*>(data->klass);
  auto new_fn = reinterpret_cast<newfunc>(PyType_GetSlot(klass, Py_tp_new));
  if (!new_fn) {
    PyErr_Format(PyExc_TypeError, "cannot create instances of the proxy class of '%s'", PrettyName(ty));
    return nullptr;
  }
  PyRef empty_args = PyRef::Steal(PyTuple_New(0));
  if (!empty_args) return nullptr;
  PyRef inst = PyRef::Steal(new_fn(klass, empty_args.get(), nullptr));
  if (!inst || PyObject_SetAttr(inst.get(), ThisName(), sobj.get()) < 0) {
    AsSwig(sobj.get())->own = 0;  // the caller keeps the object
    return nullptr;
  }
  return inst.release();
}

bool SetDestroy(TypeInfo* ty, PyObject* module, const char* name) {
  PyRef destroy = PyRef::Steal(PyObject_GetAttrString(module, name));
  if (!destroy) return false;
  SetDestroy(ty, destroy.get());
  return true;
}

void SetDestroy(TypeInfo* ty, PyObject* destroy) {
  ClientData* data = DataOf(ty);
  if (data && data->destroy) return;
  if (!data) {
    data = new ClientData{};
    ty->clientdata = data;
  }
  Py_INCREF(destroy);
  data->destroy = destroy;
}

bool BindProxyClass(TypeInfo* ty, PyObject* klass) {
  if (!PyType_Check(klass)) {
    PyErr_SetString(PyExc_TypeError, "a proxy class must be a class");
    return false;
  }
  ClientData* old = DataOf(ty);
  // Bindings stay valid as long as the process: other modules may hold the old one.
  auto* data = new ClientData{};
  Py_INCREF(klass);
  data->klass = klass;
  Py_INCREF(klass);
  data->newargs = klass;
  data->destroy = PyObject_GetAttrString(klass, "__swig_destroy__");
  if (!data->destroy) {
    PyErr_Clear();
    if (old && old->destroy) {
      Py_INCREF(old->destroy);
      data->destroy = old->destroy;
    }
  }
  data->delargs = 0;
  data->implicitconv = 0;
  data->pytype = nullptr;
  ty->clientdata = data;
  return true;
}

PyObject* InitShadowInstance(PyObject* args, const char* function) {
  PyObject* obj[2] = {nullptr, nullptr};
  if (!PyArg_UnpackTuple(args, function, 2, 2, &obj[0], &obj[1])) return nullptr;
  // The instance being initialised: only a pointer in its own dictionary counts, so
  // that the usual case (none yet) is decided without an attribute error.
  PyRef existing;
  switch (ThisInDict(obj[0], existing)) {
    case DictThis::Found:
      existing = IfWrapped(std::move(existing));
      break;
    case DictThis::Missing:
      break;
    case DictThis::NoDict:
      existing = GetSwigThis(obj[0]);
      break;
  }
  if (existing) {
    PyRef res = PyRef::Steal(SwigPyObject_append(existing.get(), obj[1]));
    if (!res) return nullptr;
  } else if (PyObject_SetAttr(obj[0], ThisName(), obj[1]) < 0) {
    return nullptr;
  }
  Py_RETURN_NONE;
}

void* TakePointerForDeletion(PyObject* obj, TypeInfo* ty) {
  void* ptr = nullptr;
  PyRef holder;
  if (ConvertPtr(obj, &ptr, ty, 0, &holder) != Conv::Ok || !ptr) return nullptr;
  SwigPyObject* s = AsSwig(holder.get());
  s->own = 0;
  s->ptr = nullptr;
  return ptr;
}

}  // namespace QZPython
