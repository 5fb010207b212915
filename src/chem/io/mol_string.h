#pragma once
// Molecules to and from strings, through one molecule input and one molecule output
// stream per thread, made on the thread's first call and freed when the thread ends.
// Each call sets the format, its flavor and gzip again, so calls do not depend on
// earlier ones; threads convert at the same time without sharing anything. A reader or
// writer must not convert a string of the same direction from inside a conversion.

#include <cstdint>
#include <string>

namespace QZChem {

class QZMCMolBase;

// Reads the first molecule of the bytes (gunzipped with gzip) in the format and input
// flavor into mol. False, with the warnings of the step that refused, for a format or
// flavor that cannot be read, for bytes that hold no readable molecule, and (without a
// message) for empty bytes.
bool QZReadMoleculeFromString(QZMCMolBase& mol, unsigned format, std::uint32_t flavor, bool gzip,
                              const std::string& bytes);

// Replaces out with the molecule written in the format and output flavor (as one
// complete gzip member with gzip). The molecule is not changed. False, with out empty,
// when the format or flavor cannot be written or writing gave a code other than 0.
bool QZWriteMoleculeToString(std::string& out, unsigned format, std::uint32_t flavor, bool gzip,
                             const QZMCMolBase& mol);

}  // namespace QZChem
