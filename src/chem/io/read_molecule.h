#pragma once
// Reading molecules from a molecule input stream.
//
// QZReadMolecule fills a multi-conformer molecule from the next record; formats whose
// records may be conformers of one molecule (MDL, SD, PDB, MOL2, XYZ, MacroModel, CSV)
// gather consecutive records into one molecule when the stream's conformer test asks
// for it. Single molecules come from qzmolistream::ReadGraphMol (mol_istream.h). Both
// skip unreadable records with the warning "Error reading molecule "<title>" in <format>
// format." and count them on the stream (GetErrorCount); they give false only at the end
// of the input, for a format that cannot be read, or when a reader fails without
// consuming anything.

namespace QZChem {

class QZMCMolBase;
class qzmolistream;

// Clears mol and reads the next molecule with its conformers. Formats that cannot be
// read into a multi-conformer molecule (0, 10, 13, 16, 21) give a warning and false.
bool QZReadMolecule(qzmolistream& in, QZMCMolBase& mol);

// Moves the record data that readers leave on conformers (PDB data) to the molecule.
void QZMergeConfTagDataIntoMol(QZMCMolBase& mol);

}  // namespace QZChem
