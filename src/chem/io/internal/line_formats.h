#pragma once
// The built-in entries of the format table: the SMILES line formats (codes 1, 5, 6, 9),
// extended SMILES (27) and the molecular formula (10, written only).

#include <cstdint>

namespace QZChem {

class QZMolBase;
class qzmolistream;
class qzmolostream;

// One line of SMILES (the rest of the line is the title). An empty line, one that begins
// with '#', a blank or a tab, and the end of the input give false. Flavor bits: 0x1
// strict, 0x2 keep the written bond orders.
bool QZReadSmilesLine(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);
// The same with the extension block of enhanced stereo groups after the SMILES.
bool QZReadCXSmilesLine(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);

// The molecule's SMILES under the flavor (its generic bits perceived first, stereo taken
// from 3D coordinates when the flavor writes stereo) and its title after a blank, as one
// line. A molecule whose text is empty writes nothing and gives false.
bool QZWriteSmilesLine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

// The molecular formula as one line, with bit 0x1 followed by a blank and the title.
bool QZWriteFormulaLine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

}  // namespace QZChem
