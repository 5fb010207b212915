#pragma once

#include "runtime/py_ref.h"
#include "runtime/python.h"
#include "runtime/type_table.h"

namespace QZChem {
class QZMolBase;
}

namespace QZPython::Desalt {

// A Python molecule argument, borrowed for one call. Convert finds the molecule, in
// order:
// - None is TypeError "Null reference.";
// - a wrapped pointer of this runtime whose type is "_p_QZChem__QZMolBase", or converts
//   to it by a cast of the shared table, is taken directly;
// - otherwise the object must be an instance of korvane.qzchem.QZMolBase (the class is
//   looked up on first need and cached once found) whose "this" is a wrapped-pointer
//   object of any runtime holding a pointer of that type, or of a type with a registered
//   cast to it; else TypeError "Expected QZMolBase-derived object.";
// - a null pointer is TypeError "Null reference.".
// The wrapped-pointer object stays alive while this exists, and Get reads its pointer
// again, so a molecule deleted by Python code that ran since the conversion is seen as
// gone rather than used.
class MolArg {
 public:
  // False with the error set.
  bool Convert(PyObject* obj);
  // The molecule, or null with TypeError "Null reference." set when it was deleted since.
  QZChem::QZMolBase* Get() const;

 private:
  PyRef holder_;
  const CastInfo* cast_ = nullptr;  // null: the pointer is a QZMolBase pointer as it is
};

}  // namespace QZPython::Desalt
