#pragma once
// The entries of the format table for JSON molecule documents (code 23): one document
// per molecule, one after another with nothing between them.

#include <cstdint>

namespace QZChem {

class QZMolBase;
class qzmolistream;
class qzmolostream;

// Reads the next document into a single molecule, then perceives ring membership,
// aromaticity (model 2) and chirality.
bool QZReadJSONGraphRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);
// Perceives aromaticity as the flavor asks (model 2 by default), chirality and stereo
// from 3D coordinates, then writes the molecule (a multi-conformer molecule with all its
// conformers) with the flavor as document flags.
bool QZWriteJSONRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

}  // namespace QZChem
