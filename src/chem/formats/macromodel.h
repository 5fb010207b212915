#pragma once
// MacroModel files, code 15: fixed-column text records of 3D molecules. A header line
// holds the atom count (columns 2-6) and the title (from column 9); each atom line holds
// the MacroModel atom type, up to six bonds (partner number and order), x, y, z, the
// residue number, chain, partial charge, residue name and atom name.
//
// The atom type carries the element, and for united-atom and ionic types the implicit
// hydrogen count and the formal charge; the type itself becomes the atom's integer type.
// A bond is read from the line of its lower-numbered atom. Atoms with a residue name get
// a residue record whose serial number is the atom's place in PDB order.
//
// Input bit 0x80 assigns formal charges from valence after a read. Output bit 0x1 stores
// the MacroModel atom types as integer types before writing (the default 0x4001);
// without it the integer types are written as they are. With it, an atom the typing
// leaves at type 0 (ions, metals) gets the reading table's type of its element, the one
// of the nearest charge (Na+ 66, Ca2+ 70, Mg 72, Zn 87; a warning when the charge read
// back differs), or stays at 0 with a warning when the table has no type for its element
// (Se). Molecules without residues get them from residue perception before writing.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "chem/io/macromodel_header.h"  // QZParseFixedInt, the count line
#include "platform/stream.h"

namespace QZChem {

class QZAtomBase;
class QZMolBase;
class qzmolistream;
class qzmolostream;

namespace QZIFlavor::MacroModel {
inline constexpr std::uint32_t FormalCharges = 0x80;
}  // namespace QZIFlavor::MacroModel

namespace QZOFlavor::MacroModel {
inline constexpr std::uint32_t AtomTypes = 0x1;
}  // namespace QZOFlavor::MacroModel

// Reads one record into the molecule, which becomes 3D. False when the header line is
// missing or shorter than 6 characters, and when fewer atom lines follow than it counts
// (the atoms read so far stay, without bonds).
bool QZReadMacroModel(QZPlatform::qzistream& in, QZMolBase& mol);
// The atom lines of a record: `count` of them, or with count 0 every line up to one
// shorter than 4 characters (consumed) or the end of input. The atoms made are appended
// to `atoms`; bonds are made after the last line. An order character '0' means no bond;
// any other outside '1' to '9' drops that bond with a warning.
bool QZReadMacroModelBody(QZPlatform::qzistream& in, QZMolBase& mol, std::vector<QZAtomBase*>& atoms,
                          unsigned count);

// Writes one record: the atom's integer type, its first six bonds, coordinates (a value
// too wide for its field as 9999.999999 or -999.999999) and residue data; atoms without
// a residue are written as residue 1 "MOL", chain A, named after their element. A molecule
// of more than QZMacroModelMaxAtoms (99999) atoms, which the count field cannot hold, is
// not written: a warning ("Unable to write MacroModel file because of (int)100001 is
// greater than the maximum (int)99999 ") and false.
bool QZWriteMacroModel(QZPlatform::qzostream& out, const QZMolBase& mol);

// The dispatch handlers of code 15 (registered when the library loads).
bool QZReadMacroModelRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);
bool QZWriteMacroModelRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

}  // namespace QZChem
