// The flat functions of Desalter: the two factories, the two queries, DesaltInto and
// the destructor.
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "desalt/desalter.h"
#include "desalt_module/error_mapping.h"
#include "desalt_module/mol_arg.h"
#include "desalt_module/types.h"
#include "desalt_module/wrap_support.h"
#include "runtime/arguments.h"

namespace QZPython::Desalt {

namespace {

using QZDESALT::Desalter;

constexpr const char* kDesalterT = "QZDESALT::Desalter *";
constexpr const char* kDesalterConstT = "QZDESALT::Desalter const *";
constexpr const char* kStringT = "std::string const &";

constexpr const char* kFromFilesDoc =
    "\n"
    "Build a desalter from a salt file and an optional solvent file.\n"
    "\n"
    ":type salt_path: string\n"
    ":param salt_path: Required salt pattern file.\n"
    ":type solvent_path: string, optional\n"
    ":param solvent_path: Optional solvent pattern file; appended when non-empty.\n"
    ":type aggressive: boolean, optional\n"
    ":param aggressive: When true, desalt single-component inputs too; when\n"
    "      false (default), single-component molecules are returned untouched.\n";

constexpr const char* kWithBundledPatternsDoc =
    "\n"
    "Build a desalter from the compiled-in bundled SMARTS \u2014 no file\n"
    "needed.\n"
    "\n"
    ":type strip_solvents: boolean, optional\n"
    ":param strip_solvents: When true, append the embedded solvent set.\n"
    ":type aggressive: boolean, optional\n"
    ":param aggressive: When true, desalt single-component inputs too.\n";

TypeInfo* DesalterType() { return Type(kDesalter); }

// The Python object owning a heap copy of d: an instance of the bound proxy class, or a
// bare wrapped pointer when none is bound.
PyObject* NewDesalter(Desalter&& d) {
  auto owned = std::make_unique<Desalter>(std::move(d));
  PyObject* obj = NewPointerObj(owned.get(), DesalterType(), kPointerOwn);
  if (obj) owned.release();
  return obj;
}

// A query of the desalter obj (None and a desalter deleted already are refused):
// body(desalter) under the desalter's error mapping.
template <class Body>
PyObject* Query(PyObject* obj, const char* function, Body body) {
  return OnWrapped<const Desalter>(obj, DesalterType(), function, kDesalterConstT, NoArguments,
                                   [&](const Desalter& d) { return WithErrorMapping([&] { return body(d); }); });
}

PyObject* Desalter_FromFiles(PyObject*, PyObject* args) {
  static const std::string overload =
      OverloadText("Desalter_FromFiles", {"QZDESALT::Desalter::FromFiles(std::string const &,std::string const &,bool)",
                                          "QZDESALT::Desalter::FromFiles(std::string const &,std::string const &)",
                                          "QZDESALT::Desalter::FromFiles(std::string const &)"});
  constexpr const char* fn = "Desalter_FromFiles";
  PyObject* argv[3];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 3, argv);
  if (argc >= 1) {
    std::string salt;
    std::string solvent;
    bool aggressive = false;
    const ArgStatus salt_status = AsString(argv[0], &salt);
    const ArgStatus solvent_status = argc >= 2 ? AsString(argv[1], &solvent) : ArgStatus::Ok;
    const ArgStatus flag_status = argc == 3 ? AsBool(argv[2], &aggressive) : ArgStatus::Ok;
    if (Converts(salt_status) && Converts(solvent_status) && flag_status == ArgStatus::Ok) {
      if (salt_status != ArgStatus::Ok) return ArgError(salt_status, fn, 1, kStringT);
      if (solvent_status != ArgStatus::Ok) return ArgError(solvent_status, fn, 2, kStringT);
      return WithErrorMapping([&] { return NewDesalter(Desalter::FromFiles(salt, solvent, aggressive)); });
    }
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* Desalter_WithBundledPatterns(PyObject*, PyObject* args) {
  static const std::string overload = OverloadText(
      "Desalter_WithBundledPatterns",
      {"QZDESALT::Desalter::WithBundledPatterns(bool,bool)", "QZDESALT::Desalter::WithBundledPatterns(bool)",
       "QZDESALT::Desalter::WithBundledPatterns()"});
  constexpr const char* fn = "Desalter_WithBundledPatterns";
  PyObject* argv[2];
  const Py_ssize_t argc = UnpackTuple(args, fn, 0, 2, argv);
  if (argc >= 0) {
    bool strip_solvents = false;
    bool aggressive = false;
    const bool converts = (argc < 1 || AsBool(argv[0], &strip_solvents) == ArgStatus::Ok) &&
                          (argc < 2 || AsBool(argv[1], &aggressive) == ArgStatus::Ok);
    if (converts) {
      return WithErrorMapping(
          [&] { return NewDesalter(Desalter::WithBundledPatterns(strip_solvents, aggressive)); });
    }
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* Desalter_PatternCount(PyObject*, PyObject* arg) {
  return Query(arg, "Desalter_PatternCount",
               [](const Desalter& d) { return PyLong_FromUnsignedLongLong(d.PatternCount()); });
}

PyObject* Desalter_IsAggressive(PyObject*, PyObject* arg) {
  return Query(arg, "Desalter_IsAggressive", [](const Desalter& d) { return PyBool_FromLong(d.IsAggressive()); });
}

// The removed names as a tuple of str.
PyObject* NamesTuple(const std::vector<std::string>& names) {
  if (names.size() > static_cast<std::size_t>(std::numeric_limits<Py_ssize_t>::max())) {
    PyErr_SetString(PyExc_OverflowError, "sequence size not valid in python");
    return nullptr;
  }
  PyRef tuple = PyRef::Steal(PyTuple_New(static_cast<Py_ssize_t>(names.size())));
  if (!tuple) return nullptr;
  for (std::size_t i = 0; i < names.size(); ++i) {
    PyObject* name = FromString(names[i]);
    if (!name || PyTuple_SetItem(tuple.get(), static_cast<Py_ssize_t>(i), name) < 0) return nullptr;
  }
  return tuple.release();
}

PyObject* Desalter_DesaltInto(PyObject*, PyObject* args) {
  constexpr const char* fn = "Desalter_DesaltInto";
  PyObject* argv[3];
  if (UnpackTuple(args, fn, 3, 3, argv) < 0) return nullptr;
  PtrArg<const Desalter> self;
  if (!self.Convert(argv[0], DesalterType())) return ArgError(ArgStatus::TypeError, fn, 1, kDesalterConstT);
  MolArg input;
  MolArg output;
  if (!input.Convert(argv[1]) || !output.Convert(argv[2])) return nullptr;
  // The conversions may have run Python code: every pointer is read again here.
  const Desalter* d = self.Get();
  if (!d) return ArgError(ArgStatus::TypeError, fn, 1, kDesalterConstT);
  const QZChem::QZMolBase* in = input.Get();
  if (!in) return nullptr;
  QZChem::QZMolBase* target = output.Get();
  if (!target) return nullptr;
  // The output is written before the names are built (no Python code runs in between):
  // every component is decided before it is touched, so a failure while matching leaves
  // it as it was; the result goes into it in one copy (in place for the input itself).
  return WithErrorMapping([&]() -> PyObject* { return NamesTuple(d->DesaltInto(*in, *target)); });
}

PyObject* delete_Desalter(PyObject*, PyObject* arg) {
  if (arg == Py_None) Py_RETURN_NONE;
  // The Python object lets go of the pointer: later calls on it fail instead of
  // reaching a deleted desalter.
  auto* d = static_cast<Desalter*>(TakePointerForDeletion(arg, DesalterType()));
  if (!d) return ArgError(ArgStatus::TypeError, "delete_Desalter", 1, kDesalterT);
  return WithErrorMapping([d] {
    delete d;
    Py_RETURN_NONE;
  });
}

PyObject* Desalter_swigregister(PyObject*, PyObject* klass) {
  if (!BindProxyClass(DesalterType(), klass)) return nullptr;
  Py_RETURN_NONE;
}

}  // namespace

void AddDesalterMethods(std::vector<PyMethodDef>& out) {
  const PyMethodDef defs[] = {
      {"Desalter_FromFiles", Desalter_FromFiles, METH_VARARGS, kFromFilesDoc},
      {"Desalter_WithBundledPatterns", Desalter_WithBundledPatterns, METH_VARARGS, kWithBundledPatternsDoc},
      {"Desalter_PatternCount", Desalter_PatternCount, METH_O, "Number of loaded patterns."},
      {"Desalter_IsAggressive", Desalter_IsAggressive, METH_O, "Whether single-component inputs are desalted."},
      {"Desalter_DesaltInto", Desalter_DesaltInto, METH_VARARGS, nullptr},
      {"delete_Desalter", delete_Desalter, METH_O, nullptr},
      {"Desalter_swigregister", Desalter_swigregister, METH_O, nullptr},
  };
  out.insert(out.end(), std::begin(defs), std::end(defs));
}

bool InstallDesalterDestroy(PyObject* module) {
  return SetDestroy(DesalterType(), module, "delete_Desalter");
}

}  // namespace QZPython::Desalt
