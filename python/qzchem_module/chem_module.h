#pragma once
// What the parts of the chemistry module share: its wrapped types, the checks of text
// arguments, and the method tables of the parts.

#include <cstddef>
#include <string>
#include <vector>

#include "runtime/python.h"
#include "runtime/type_table.h"

namespace QZPython::Chem {

// The wrapped types of the module, in the order of Table().
enum TypeIndex : std::size_t { kMolBase, kMolIStream, kMolOStream, kChar };

ModuleTypeTable& Table();
inline TypeInfo* Type(TypeIndex i) { return Table().Get(i); }

inline constexpr const char* kMolT = "QZChem::QZMolBase *";
inline constexpr const char* kMolConstT = "QZChem::QZMolBase const *";

// A text argument that the toolkit would read only up to its first NUL: raises
// ValueError "embedded null character in <what>" and gives false instead of using part
// of it.
bool WholeText(const std::string& text, const char* what);

// The molecule streams: reading files and texts, writing files and texts.
void AddMolStreamMethods(std::vector<PyMethodDef>& out);
// Gives the stream types the module's delete_ functions; false with a Python error set.
bool InstallMolStreamDestroy(PyObject* module);

}  // namespace QZPython::Chem
