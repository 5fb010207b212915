#pragma once
// The CIF reading and writing entry of the molecule streams (codes 24 and 26): one data
// block per read, handed to the crystal, mmCIF or chemical-component reader; the mmCIF
// or the crystal writer per molecule written.

#include <cstdint>
#include <string>

namespace QZChem {

class QZMolBase;
class qzmolistream;
class qzmolostream;

// The perception a read of code 24 or 26 asks for; connectivity and secondary structure
// only for mmCIF data (or a molecule with residues).
namespace QZIFlavor::CIF {
inline constexpr std::uint32_t FormalCharges = 0x1;
inline constexpr std::uint32_t ImplicitHydrogens = 0x2;
inline constexpr std::uint32_t BondOrders = 0x4;
inline constexpr std::uint32_t RingFlags = 0x8;
inline constexpr std::uint32_t Connectivity = 0x10;
inline constexpr std::uint32_t SecondaryStructure = 0x20;
// mmCIF: every alternate location is read, not only none, a blank, 'A' and '!'.
inline constexpr std::uint32_t AllAltLocs = 0x40;
// Crystal CIF: sites whose label holds '?' get occupancy 0. The crystal reader also drops
// sites of occupancy at most 0.55 with Connectivity and duplicate sites with
// SecondaryStructure.
inline constexpr std::uint32_t UnoccupiedQueriedSites = 0x100;
// The one flavor a crystal read takes: every bit up to UnoccupiedQueriedSites (0x80 is
// read by nothing).
inline constexpr std::uint32_t CrystalBits = 0x1FF;
}  // namespace QZIFlavor::CIF

// The output flavor bit of code 26: the entity, component, cell, symmetry and structure
// groups are made anew.
namespace QZOFlavor::CIF {
inline constexpr std::uint32_t RegenerateGroups = 0x1;
}  // namespace QZOFlavor::CIF

// One data block of the stream into the molecule: QZReadCIFDataBlock.
bool QZReadCIFMolecule(qzmolistream& in, QZMolBase& mol, unsigned flavor);

// A molecule the reader of the previous block queued (a further model), else the next
// block: in a stream of code 24 a block that mentions neither "pdbx_" nor "_chem_comp"
// goes to the crystal reader with the flavor given; any other block turns the stream to
// code 26 for good and goes, with the stream's code-26 flavor, to the mmCIF reader when
// it holds "_atom_site", else to the chemical-component reader. False at the end of the
// input, and with the Warning "Unable to use ConfTest comparison with CIF and MMCIF
// formats" when the stream's conformer test matches records. Otherwise the reader's
// answer; a block that does not read is noted on the stream as an unreadable record
// (qzmolistream::RefuseRecord) and, when its reader left the molecule without a
// title, titled by its block name for the message.
bool QZReadCIFDataBlock(qzmolistream& in, QZMolBase& mol, unsigned flavor);

// The next data block (chem/io/cif_blocks.h) as the readers take it: the header line
// cut to "data_" and the name (up to the first blank, else at most 32 characters), and
// the space-group and deposition-number lines quoted (QZQuoteCIFTagLine). False when no
// block is left.
bool QZReadCIFBlockText(qzmolistream& in, std::string& name, std::string& text);

// The line with the value of tag put in single quotes when it stands unquoted with
// blanks in it, up to the first run of two blanks or a comment. A line without the tag,
// or with the tag alone or with one value (quoted or not) before any comment, comes back
// unchanged.
std::string QZQuoteCIFTagLine(const std::string& line, const std::string& tag);

// A molecule with residue records, or any molecule on a stream of code 26, goes to the
// mmCIF writer, any other to the crystal writer; their answer.
bool QZWriteCIFMolecule(qzmolostream& out, QZMolBase& mol, unsigned flavor);

}  // namespace QZChem
