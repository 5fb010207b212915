// The extension module behind korvane.qzchem: graph molecules of the toolkit for Python,
// and the molecule streams that read and write them (mol_streams.cpp). Its molecule
// objects keep their pointer in "this" as "_p_QZChem__QZMolBase" of the runtime named by
// QZCHEM_RUNTIME, so that the desalter takes them directly when both modules share that
// runtime's table.
//
// The same source builds a second module that keeps a runtime of its own, as a module
// built on another runtime version would (QZCHEM_MODULE and QZCHEM_RUNTIME differ).
#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/formula.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/smiles/read_smiles.h"
#include "qzchem_module/chem_module.h"
#include "runtime/arguments.h"
#include "runtime/guard.h"
#include "runtime/runtime.h"
#include "system/error_capture.h"
#include "system/error_handler.h"

#ifndef QZCHEM_MODULE
#error "QZCHEM_MODULE names the module"
#endif
#ifndef QZCHEM_RUNTIME
#error "QZCHEM_RUNTIME names the runtime's data module"
#endif

#define QZ_STRINGIZE2(x) #x
#define QZ_STRINGIZE(x) QZ_STRINGIZE2(x)
#define QZ_CONCAT2(a, b) a##b
#define QZ_CONCAT(a, b) QZ_CONCAT2(a, b)

namespace QZPython::Chem {

ModuleTypeTable& Table() {
  // Lives as long as the process: the shared table points into it.
  static ModuleTypeTable* table = new ModuleTypeTable({
      {"_p_QZChem__QZMolBase", "QZChem::QZMolBase *"},
      {"_p_QZChem__qzmolistream", "QZChem::qzmolistream *"},
      {"_p_QZChem__qzmolostream", "QZChem::qzmolostream *"},
      {"_p_char", "char *"},
  });
  return *table;
}

bool WholeText(const std::string& text, const char* what) {
  if (text.find('\0') == std::string::npos) return true;
  PyErr_Format(PyExc_ValueError, "embedded null character in %s", what);
  return false;
}

namespace {

using QZChem::QZAtomBase;
using QZChem::QZMolBase;

TypeInfo* MolType() { return Type(kMolBase); }

constexpr FlatFunctions<QZMolBase> OnMol(MolType, RaiseStandardException);

// How much of a SMILES an error message quotes.
constexpr std::size_t kQuotedBytes = 80;

// The text, or its first kQuotedBytes bytes (not ending inside a UTF-8 sequence) and
// "...".
std::string Quoted(const std::string& text) {
  if (text.size() <= kQuotedBytes) return text;
  std::size_t end = kQuotedBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "...";
}

// Reads smiles into mol as the SMILES reader does. When it cannot, raises ValueError
// "cannot read SMILES '<smiles>'", followed by the reader's report (its lines after a
// colon), and returns false; nothing reaches standard error then. The warnings of a
// successful read are printed as usual.
bool ReadSmiles(QZMolBase& mol, const std::string& smiles) {
  if (!WholeText(smiles, "SMILES")) return false;
  QZSystem::QZErrorCapture capture;
  if (QZChem::QZReadSmiles(mol, smiles)) {
    capture.Deliver();
    return true;
  }
  std::string message = "cannot read SMILES '" + Quoted(smiles) + "'";
  if (const std::string report = capture.Text(); !report.empty()) message += ":\n" + report;
  RaiseText(PyExc_ValueError, message);
  return false;
}

PyObject* new_QZGraphMol(PyObject*, PyObject* args) {
  static const std::string overload =
      OverloadText("new_QZGraphMol", {"QZChem::QZGraphMol::QZGraphMol()", "QZChem::QZGraphMol::QZGraphMol(std::string const &)"});
  PyObject* argv[1];
  const Py_ssize_t argc = UnpackTuple(args, "new_QZGraphMol", 0, 1, argv);
  std::string smiles;
  const ArgStatus s = argc == 1 ? AsString(argv[0], &smiles) : ArgStatus::TypeError;
  if (argc == 0 || (argc == 1 && Converts(s))) {
    if (s == ArgStatus::Null) return ArgError(s, "new_QZGraphMol", 1, "std::string const &");
    return Guarded([&]() -> PyObject* {
      std::unique_ptr<QZMolBase> mol(QZChem::QZNewMol(1));
      if (argc == 1 && !ReadSmiles(*mol, smiles)) return nullptr;
      PyObject* obj = NewSwigPyObject(mol.get(), MolType(), kPointerOwn);
      if (obj) mol.release();
      return obj;
    });
  }
  RaiseOrModifyTypeError(overload.c_str());
  return nullptr;
}

PyObject* delete_QZMolBase(PyObject*, PyObject* arg) {
  if (arg == Py_None) Py_RETURN_NONE;
  auto* mol = static_cast<QZMolBase*>(TakePointerForDeletion(arg, MolType()));
  if (!mol) return ArgError(ArgStatus::TypeError, "delete_QZMolBase", 1, kMolT);
  delete mol;
  Py_RETURN_NONE;
}

PyObject* QZGraphMol_swiginit(PyObject*, PyObject* args) { return InitShadowInstance(args, "QZGraphMol_swiginit"); }

PyObject* QZGraphMol_swigregister(PyObject*, PyObject* klass) {
  if (!BindProxyClass(MolType(), klass)) return nullptr;
  Py_RETURN_NONE;
}

PyObject* QZMolBase_NumAtoms(PyObject*, PyObject* arg) {
  return OnMol(arg, "QZMolBase_NumAtoms", kMolConstT,
               [](QZMolBase& mol) { return PyLong_FromUnsignedLong(mol.NumAtoms()); });
}

PyObject* QZMolBase_NumBonds(PyObject*, PyObject* arg) {
  return OnMol(arg, "QZMolBase_NumBonds", kMolConstT,
               [](QZMolBase& mol) { return PyLong_FromUnsignedLong(mol.NumBonds()); });
}

PyObject* QZMolBase_GetTitle(PyObject*, PyObject* arg) {
  return OnMol(arg, "QZMolBase_GetTitle", kMolConstT,
               [](QZMolBase& mol) { return FromString(std::string(mol.GetTitle())); });
}

PyObject* QZMolBase_SetTitle(PyObject*, PyObject* args) {
  constexpr const char* fn = "QZMolBase_SetTitle";
  PyObject* argv[2];
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  std::string title;
  const auto convert = [&] {
    return Require(AsString(argv[1], &title), fn, 2, "std::string const &") && WholeText(title, "title");
  };
  return OnMol(argv[0], fn, kMolT, convert, [&](QZMolBase& mol) { return PyBool_FromLong(mol.SetTitle(title)); });
}

PyObject* QZMolBase_Clear(PyObject*, PyObject* arg) {
  return OnMol(arg, "QZMolBase_Clear", kMolT, [](QZMolBase& mol) {
    mol.Clear();
    Py_RETURN_NONE;
  });
}

PyObject* QZGetMolecularFormula(PyObject*, PyObject* arg) {
  return OnMol(arg, "QZGetMolecularFormula", "QZChem::QZMolBase const &", [](QZMolBase& mol) {
    std::string formula;
    QZChem::QZGetMolecularFormula(formula, mol, false);
    return FromString(formula);
  });
}

// A property of the atom at position i of the molecule's atom order.
template <class Get>
PyObject* AtomProperty(PyObject* args, const char* fn, Get get) {
  PyObject* argv[2];
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  std::size_t i = 0;
  const auto convert = [&] { return Require(AsSize(argv[1], &i), fn, 2, "unsigned int"); };
  return OnMol(argv[0], fn, kMolConstT, convert, [&](QZMolBase& mol) -> PyObject* {
    if (i >= mol.NumAtoms()) {
      PyErr_SetString(PyExc_IndexError, "atom index out of range");
      return nullptr;
    }
    std::unique_ptr<QZChem::QZAtomIter> it(mol.GetAtoms());
    it->Advance(static_cast<unsigned>(i));
    if (!it->IsValid()) {
      PyErr_SetString(PyExc_IndexError, "atom index out of range");
      return nullptr;
    }
    return get(*it->Target());
  });
}

PyObject* QZMolBase_GetAtomicNum(PyObject*, PyObject* args) {
  return AtomProperty(args, "QZMolBase_GetAtomicNum",
                      [](const QZAtomBase& atom) { return PyLong_FromUnsignedLong(atom.GetAtomicNum()); });
}

PyObject* QZMolBase_GetFormalCharge(PyObject*, PyObject* args) {
  return AtomProperty(args, "QZMolBase_GetFormalCharge",
                      [](const QZAtomBase& atom) { return PyLong_FromLong(atom.GetFormalCharge()); });
}

const PyMethodDef kMolMethods[] = {
    {"new_QZGraphMol", new_QZGraphMol, METH_VARARGS, nullptr},
    {"delete_QZMolBase", delete_QZMolBase, METH_O, nullptr},
    {"QZGraphMol_swiginit", QZGraphMol_swiginit, METH_VARARGS, nullptr},
    {"QZGraphMol_swigregister", QZGraphMol_swigregister, METH_O, nullptr},
    {"QZMolBase_NumAtoms", QZMolBase_NumAtoms, METH_O, nullptr},
    {"QZMolBase_NumBonds", QZMolBase_NumBonds, METH_O, nullptr},
    {"QZMolBase_GetTitle", QZMolBase_GetTitle, METH_O, nullptr},
    {"QZMolBase_SetTitle", QZMolBase_SetTitle, METH_VARARGS, nullptr},
    {"QZMolBase_Clear", QZMolBase_Clear, METH_O, nullptr},
    {"QZMolBase_GetAtomicNum", QZMolBase_GetAtomicNum, METH_VARARGS, nullptr},
    {"QZMolBase_GetFormalCharge", QZMolBase_GetFormalCharge, METH_VARARGS, nullptr},
    {"QZGetMolecularFormula", QZGetMolecularFormula, METH_O, nullptr},
};

PyMethodDef* Methods() {
  static std::vector<PyMethodDef>* methods = [] {
    auto* m = new std::vector<PyMethodDef>(std::begin(kMolMethods), std::end(kMolMethods));
    AddMolStreamMethods(*m);
    m->push_back({nullptr, nullptr, 0, nullptr});
    return m;
  }();
  return methods->data();
}

int Exec(PyObject* module) {
  if (!RequireMainInterpreter(module)) return -1;
  // No input may end the Python process: toolkit errors are reported, not fatal.
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);
  if (!InitRuntime(QZCHEM_RUNTIME, Table()) || !SetDestroy(MolType(), module, "delete_QZMolBase") ||
      !InstallMolStreamDestroy(module)) {
    return -1;
  }
  return 0;
}

PyModuleDef_Slot slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(Exec)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, QZ_STRINGIZE(QZCHEM_MODULE), nullptr, 0, nullptr, slots, nullptr, nullptr, nullptr,
};

}  // namespace

}  // namespace QZPython::Chem

PyMODINIT_FUNC QZ_CONCAT(PyInit_, QZCHEM_MODULE)() {
  using namespace QZPython::Chem;
  module_def.m_methods = Methods();
  return PyModuleDef_Init(&module_def);
}
