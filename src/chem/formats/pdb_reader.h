#pragma once
// The PDB reader: one molecule per call, from the stream's position up to a stop record
// that the flavor selects (TER, END or ENDMDL) met after an ATOM or HETATM line, or up to
// the end of input. Atoms get coordinates, names, elements and residue records; CONECT
// records make bonds, COMPND sets the title, ANISOU values, HELIX and SHEET ranges and LINK
// bonds are applied when the molecule is finished, and other records are kept as PDB data
// pairs for writing back. Bonds from coordinates and the other perception that the flavor
// asks for are run by the reading dispatch, not here.

#include <string_view>

namespace QZPlatform {
class qzistream;
}

namespace QZChem {

class QZMolBase;
class qzmolistream;

// Input flavor bits of the format: the reader acts on bits 0-7; the reading dispatch runs
// the perception of bits 8-13 after it, in the order connectivity, ring flags, bond orders,
// hydrogen counts, charges, secondary structure.
namespace QZIFlavor::PDB {
enum : unsigned {
  StopAtTer = 0x1,
  StopAtEnd = 0x2,
  StopAtEndModel = 0x4,
  KeepAllAtoms = 0x8,          // no filtering by alternate location, pseudo-atoms, placeholders
  KeepRecords = 0x10,          // ANISOU lines read, other records kept as PDB data pairs
  ChargeColumn = 0x20,         // columns 61-67 are the partial charge
  RadiusColumn = 0x40,         // columns 55-60 are the atomic radius
  FormalChargeColumns = 0x80,  // columns 79-80 are the formal charge
  ReaderBits = 0xFF,
  FormalCharges = 0x100,
  HydrogenCounts = 0x200,
  BondOrders = 0x400,
  RingFlags = 0x800,
  Connectivity = 0x1000,
  SecondaryStructure = 0x2000,
};
}  // namespace QZIFlavor::PDB

// Reads one molecule into mol (which the caller has cleared) and sets its dimension to 3.
// True when an ATOM or HETATM line was met; false at the end of input without one.
bool QZReadPDBMolecule(QZPlatform::qzistream& in, QZMolBase& mol, unsigned flavor);
bool QZReadPDBMolecule(qzmolistream& in, QZMolBase& mol, unsigned flavor);

// The residue number of a LINK record: optional white space, an optional sign and
// digits up to the first other character. False when there are no digits or the number
// is outside the 32-bit range; why is then in *error ("invalid stoi argument" or "stoi
// argument out of range").
bool QZParseLinkResidueNumber(std::string_view text, int& number, const char** error = nullptr);

}  // namespace QZChem
