#pragma once
// InChI and InChIKey through the IUPAC InChI library (third_party/inchi): writing a
// molecule as either text (format codes 20 and 21) and reading a molecule back from an
// InChI line (code 20). The library's structure calls (GetINCHI, GetINCHIEx,
// GetStructFromINCHI) keep global state and hold one process-wide mutex; freeing their
// output and computing a key from a finished text touch nothing shared and run outside it.
//
// The parser first checks the text against the layer grammar and hands the library only
// text that passes.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace QZChem {

class QZBondBase;
class QZMolBase;

// What to ask of the library; made per write call from the output flavor.
struct QZInChIOptions {
  bool MakeKey = false;        // the InChIKey of the InChI instead of the InChI
  bool AppendAuxInfo = false;  // a line feed and the library's AuxInfo after the InChI
  bool AddHydrogens = false;   // false: "DoNotAddH"
  bool Stereo = false;         // false (and no stereo mode below): "SNon"
  bool RelativeStereo = false;  // "SRel"
  bool RacemicStereo = false;   // "SRac"; ignored beside RelativeStereo
  bool PerceiveChirality = false;
  bool UnknownStereoAlways = false;    // "SUU"
  bool DistinctUnknownStereo = false;  // "SLUUD"
  bool FixedHydrogens = false;         // "FixedH"
  bool ReconnectMetals = false;        // "RecMet"
  // "NPZz": atoms of atomic number 0 are sent as "*" through the library's extended call,
  // which names them "Zz" (InChI=1B/...). No flavor sets it; without it such an atom fails.
  bool WildcardAtoms = false;
  std::int32_t TimeoutSeconds = 0;  // non-zero: "W" and the value
};

// Output flavor bits of codes 20 and 21.
namespace QZOFlavor::InChI {
inline constexpr std::uint32_t AddHydrogens = 0x01;  // hydrogens added by valence
inline constexpr std::uint32_t Stereo = 0x02;
inline constexpr std::uint32_t PerceiveChirality = 0x04;
inline constexpr std::uint32_t FixedHydrogens = 0x08;   // "FixedH"
inline constexpr std::uint32_t ReconnectMetals = 0x10;  // "RecMet"
inline constexpr std::uint32_t RelativeStereo = 0x20;   // "SRel"
inline constexpr std::uint32_t RacemicStereo = 0x40;    // "SRac"
inline constexpr std::uint32_t Title = 0x80;            // the title after the text
inline constexpr std::uint32_t All = 0xFF;
}  // namespace QZOFlavor::InChI

// The options of the output flavor's bits (QZOFlavor::InChI). TimeoutSeconds is 60.
QZInChIOptions QZInChIOptionsFromFlavor(std::uint32_t flavor);
// The option words, each written " -word" (the library on Linux reads only '-').
std::string QZInChIOptionString(const QZInChIOptions& options);

// The InChI (or with MakeKey its InChIKey) of the molecule, which is not changed. Empty
// on failure, which has been reported as a warning.
std::string QZCreateInChI(const QZMolBase& mol, const QZInChIOptions& options);

// The write operations of codes 20 and 21: aromaticity and the perception the flavor
// asks for on the molecule, then the text, followed by a blank and the title with flavor
// bit 0x80 and a title (also after an empty text). The format writers of the two codes
// write the text and an end of line; where QZCreateInChI failed (it has warned why, e.g.
// more than 1023 atoms or a wild-card atom) they write nothing at all and answer false.
std::string QZMakeInChIText(QZMolBase& mol, std::uint32_t flavor, const char* caller);
std::string QZMakeInChIKeyText(QZMolBase& mol, std::uint32_t flavor, const char* caller);

// Adds the structure of an InChI line to the molecule: the InChI, optionally a blank (or
// tab) and a title, optionally a separator and an AuxInfo string (kept as the string data
// "InChIAuxInfo"). Tetrahedral stereo arrives as MDL atom parities, turned into atom
// stereo; a "/s2" or "/s3" layer puts the stereo atoms into one MDL "or" or "and" group.
// False when the text is rejected ("QZParseInChI failed on '%s'"; the molecule keeps the
// title and AuxInfo, no atoms), or when allene or cumulene stereo had to be dropped.
bool QZParseInChI(QZMolBase& mol, const std::string& text);

// Whether the InChI part (no title, no AuxInfo) follows the layer grammar closely enough
// to be handed to the library: the prefix (InChI=1S/, InChI=1/, or InChI=1B/ whose
// formula may hold the wild card "Zz"), the formula's components, and in the /c, /h, /b,
// /t and /i layers atom numbers within their component and well-formed separators. The
// fixed-H layers (/f to /o) are checked for their characters and number sizes; a
// reconnected structure (/r) as the main one.
bool QZIsWellFormedInChI(std::string_view inchi);

// Sets the bond's stereo of the kind relative to the first neighbour of its begin atom
// other than the end atom and the first neighbour of the end atom other than the begin
// atom; false when either is missing.
bool QZSetBondStereoByFirstNeighbours(QZBondBase& bond, unsigned kind, unsigned value);

// The mutex held around each structure call into the InChI library.
std::mutex& QZGetInChILibraryMutex();

}  // namespace QZChem
