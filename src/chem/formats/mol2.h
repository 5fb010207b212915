#pragma once
// The Tripos MOL2 format, codes 4 ("Tripos MOL2") and 7 ("MOL2 with H"). The reader
// rebuilds elements, bond orders, formal charges and hydrogen counts from the Tripos
// types; the writer writes the types, names and residues the molecule carries (the
// registered writer types the molecule first as its flavor asks).
//
// Reading and writing go through the dispatch (read_molecule.h, write_molecule.h); the
// functions here are its handlers and the pieces they share.

#include <cstdint>

namespace QZChem {

class QZMolBase;
class QZResidue;
class qzmolistream;
class qzmolostream;

namespace QZIFlavor::MOL2 {
inline constexpr std::uint32_t ExplicitHydrogens = 0x1;  // hydrogens are all explicit
inline constexpr std::uint32_t Substructures = 0x2;      // residues from substructures, types as written
}  // namespace QZIFlavor::MOL2

namespace QZOFlavor::MOL2 {
inline constexpr std::uint32_t AtomTypes = 0x1;
inline constexpr std::uint32_t BondTypes = 0x2;
inline constexpr std::uint32_t AtomNames = 0x4;
inline constexpr std::uint32_t OrderByResidue = 0x8;
inline constexpr std::uint32_t Hydrogens = 0x10;           // implicit hydrogens always as atom lines
inline constexpr std::uint32_t Substructures = 0x20;       // a SUBSTRUCTURE section also for one residue
inline constexpr std::uint32_t FiveDecimalCharges = 0x40;  // read from the format 4 word
inline constexpr std::uint32_t Forcefield = 0x80;          // read from the format 4 word
}  // namespace QZOFlavor::MOL2

// Reads one record. On false the molecule has been cleared.
bool QZReadMOL2(qzmolistream& in, QZMolBase& mol, bool explicitHydrogens, bool substructures);

struct QZMOL2WriteOptions {
  bool alwaysHydrogens = false;
  bool alwaysSubstructures = false;
  bool fiveDecimalCharges = false;
  bool forcefield = false;
};
// Writes one record as the molecule stands (types, names and residues as they are).
// False, with a warning per atom, when the forcefield option finds an atom without a
// type or a name; nothing is written then.
bool QZWriteMOL2(qzmolostream& out, const QZMolBase& mol, const QZMOL2WriteOptions& options);

// Substructures: runs of consecutive atoms of one residue (atoms without residue data
// share the default residue). 0 for a molecule without atoms.
unsigned QZCountResidueRuns(const QZMolBase& mol);
// The standard name MOL2 writes for a residue ("ALA" ... "VAL", "CYS" and "HIS" for
// their variants, "HOH"), or null.
const char* QZGetStandardResidueName(const QZResidue& residue);

// The dispatch handlers of codes 4 and 7 (registered when the library loads).
bool QZReadMOL2Record(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);
bool QZWriteMOL2Record(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

}  // namespace QZChem
