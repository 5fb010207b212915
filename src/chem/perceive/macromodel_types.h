#pragma once
// MacroModel atom types: the numeric atom types of the MacroModel file format, decided
// per element from the formal charge, the degree (bonds plus implicit hydrogens), the
// implicit hydrogen count and the unsaturation of the atom. Type 0 means that no type
// applies (metals, noble gases, most elements outside the organic set).

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// The atom's MacroModel type, 0 when none applies.
int QZGetMacroModelAtomType(const QZAtomBase& atom);

// Stores every atom's type as its integer type (SetIntType), in atom order; true when no
// atom got type 0 (every atom is typed all the same).
bool QZAssignMacroModelTypes(QZMolBase& mol);

}  // namespace QZChem
