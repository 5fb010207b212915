#pragma once
// Reading one SMILES string into a molecule.
//
// The atoms and bonds are appended to the molecule (it is not cleared first). Bond
// orders come from Kekulé assignment of the written bond types unless the caller keeps
// the aromatic types. The text after the SMILES (after the first space or tab) becomes
// the molecule's title; in extended mode a block between vertical bars right after the
// SMILES may assign enhanced stereo groups ("C[C@H](F)Cl |a:1|").
//
// On failure the molecule keeps what was built (dummy atoms close open ring bonds);
// callers that want an empty molecule clear it themselves. Problems are reported as
// warnings through the global error handler.

#include <string>

namespace QZChem {

class QZMolBase;

struct QZSmilesParseOptions {
  // Skip Kekulé assignment: every bond's order becomes its written type (5 aromatic).
  bool keepAromaticBondOrders = false;
  // Reject the lenient forms (lower-case "b", "H"/"D"/"T" atoms, "&" closures, ...).
  bool strict = false;
  // No parse-error report and no Kekulé warnings.
  bool quiet = false;
  // Look for an extension block with enhanced stereo groups after the SMILES.
  bool extendedTitle = false;
};

// True when the text was read and Kekulé assignment succeeded. A null text fails at
// once; a null options pointer means the defaults (all off).
bool QZParseSmiles(QZMolBase& mol, const char* text, const QZSmilesParseOptions* options);
// The string's characters up to its first NUL.
bool QZParseSmiles(QZMolBase& mol, const std::string& text, const QZSmilesParseOptions* options);
// With the options {keepAromaticBondOrders, strict, not quiet, not extended}.
bool QZParseSmiles(QZMolBase& mol, const std::string& text, bool keepAromaticBondOrders, bool strict);

}  // namespace QZChem
