#pragma once
// The PDB writer: one molecule (or one conformer presented as a molecule) as a complete
// PDB record: header records from the molecule's PDB data pairs, ATOM and HETATM records
// with their TER, MODEL, ENDMDL and ANISOU records, CONECT records, MASTER, and END (or a
// closing TER). Atoms are written in the molecule's order; the writing dispatch orders them
// by residue first.

namespace QZPlatform {
class qzostream;
}

namespace QZChem {

class QZMolBase;
class qzmolostream;

// Output flavor bits of the format: the writer acts on bits 0-9; the writing dispatch
// prepares the molecule by bits 10, 11 and 13.
namespace QZOFlavor::PDB {
enum : unsigned {
  ConectAll = 0x1,             // CONECT entries for every bond
  ConectOrders = 0x2,          // bonds of order 2-4 listed, their neighbour repeated
  ConectBothEnds = 0x4,        // every bond on the lines of both its atoms
  ChargeColumn = 0x8,          // columns 61-67 hold the partial charge
  RadiusColumn = 0x10,         // columns 55-60 hold the radius
  EndWithTer = 0x20,           // TER and MASTER close the record, no END
  ElementColumns = 0x40,       // element symbol in columns 77-78
  FormalChargeColumns = 0x80,  // element symbol and formal charge in columns 77-80
  ConectHetero = 0x100,        // CONECT entries for bonds with a hetero atom at either end
  RenameLongNames = 0x200,     // residue names over three and chains over one character renamed
  WriterBits = 0x3FF,
  PerceiveResidues = 0x400,    // residues perceived when there are none
  ClearResidues = 0x800,       // residue data removed
  OrderByResidue = 0x2000,     // atoms put in PDB order
  // The format bits of the default output flavor (0x2744): residues perceived or put in
  // order, and for 3D the writer's bits among them; fewer dimensions add
  // DefaultFlatWriterBits.
  DefaultBits = OrderByResidue | PerceiveResidues | RenameLongNames | ConectHetero | ElementColumns | ConectBothEnds,
  // The writer's bits of an output flavor naming none: for 3D (0x144), else (0x3).
  Default3DWriterBits = ConectHetero | ElementColumns | ConectBothEnds,
  DefaultFlatWriterBits = ConectAll | ConectOrders,
};
}  // namespace QZOFlavor::PDB

// Writes the molecule. False, with a warning and nothing written, when a residue name or
// chain identifier does not fit its columns and cannot be renamed. Renaming changes the
// molecule's residue records.
bool QZWritePDBMolecule(QZPlatform::qzostream& out, QZMolBase& mol, unsigned flavor);
bool QZWritePDBMolecule(qzmolostream& out, QZMolBase& mol, unsigned flavor);

// Makes residue names and chain identifiers fit (renaming only with RenameLongNames);
// false with a warning when they cannot. After a renaming the stored mmCIF header is
// refreshed (with the refresher below).
bool QZMakePDBCompliantNames(QZMolBase& mol, unsigned flavor);

// The mmCIF header support lives above this writer (chem/cif) and offers itself when the
// library loads: the conversion of a stored mmCIF header into PDB data pairs on the
// molecule (used when the molecule has no pairs of its own; false when it fails), and the
// refresh of the stored header after renaming. Without them a stored header gives the
// Warning "Failed to extract PDB HEADER from MMCIF data" and is not refreshed.
using QZPDBHeaderFromCIF = bool (*)(QZMolBase&);
using QZCIFHeaderRefresher = bool (*)(QZMolBase&);
void QZSetPDBWriterCIFSupport(QZPDBHeaderFromCIF toPDBData, QZCIFHeaderRefresher refresh);

}  // namespace QZChem
