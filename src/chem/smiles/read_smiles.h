#pragma once
// Reading one SMILES record the way the molecule readers of the SMILES formats do.
//
// The parse (QZParseSmiles) gives atoms, bonds, Kekulé bond orders and the title; a
// reader then drops cis/trans marks that a ring of up to six atoms fixes anyway and
// perceives ring membership and aromaticity. Code that reads SMILES outside a molecule
// stream (tests, benchmarks, the Python layer) calls this so that its molecules match
// what a SMILES file gives.

#include <string>

#include "chem/perceive/aromaticity.h"
#include "chem/smiles/parse_smiles.h"

namespace QZChem {

class QZMolBase;

// Parses text into mol (appending, as QZParseSmiles does) with the options (null: the
// defaults); on success clears the stereo of double bonds in rings of fewer than seven
// atoms, assigns ring flags and perceives aromaticity under aromaticityModel. A failed
// parse runs no perception: the molecule keeps what the parser built. Returns whether
// the parse succeeded; problems are reported as the parser reports them.
bool QZReadSmiles(QZMolBase& mol, const std::string& text, const QZSmilesParseOptions* options = nullptr,
                  unsigned aromaticityModel = AromaticityModel::Korvane);

}  // namespace QZChem
