#pragma once
// Molecule file formats: their codes, display names and file extensions.
//
// Every molecule stream carries one format code; a file name picks it through its
// extension. Codes 1 and 6 share one display name; code 26 (mmCIF) has no extension
// and is chosen only by setting it. Flavors, the per-format option bits, are
// chem/io/flavor.h.

namespace QZChem {

namespace QZFormat {
enum : unsigned {
  UNDEFINED = 0,
  SMI = 1,       // canonical stereo SMILES
  MDL = 2,       // MDL molfile
  PDB = 3,
  MOL2 = 4,      // Tripos MOL2
  USM = 5,       // non-canonical non-stereo SMILES
  ISM = 6,       // canonical stereo SMILES
  MOL2H = 7,     // MOL2 with hydrogens
  SDF = 8,       // MDL SD file
  CAN = 9,       // canonical non-stereo SMILES
  MF = 10,       // molecular formula (write only)
  XYZ = 11,
  FASTA = 12,
  MOPAC = 13,    // write only
  QZB = 14,      // binary records
  MMOD = 15,     // MacroModel
  SLN = 16,      // write only
  RDF = 17,      // MDL RD file (read only)
  CDX = 18,      // ChemDraw
  SKC = 19,      // ISIS sketch (read only)
  INCHI = 20,
  INCHIKEY = 21,  // write only
  CSV = 22,
  JSON = 23,
  CIF = 24,
  QZZ = 25,      // binary records, multi-conformer records zstd-compressed
  MMCIF = 26,
  CXSMILES = 27,
  MAXFORMAT = 28,  // codes from here on do not exist
};
}  // namespace QZFormat

// The display name of the code; a code of 28 or more is warned about and gives "".
const char* QZGetFormatString(unsigned format);

// Codes 1-27 except 10, 13, 16 and 21.
bool QZIsReadableFormat(unsigned format);
// Codes 1-16, 18 and 20-27.
bool QZIsWritableFormat(unsigned format);

// The extension of a path (may be null): a pointer into it just after its last dot, or
// null when it has none. A dot that starts a final ".gz" (any case) does not count, and
// a '/' or '\' after the dot cancels it: "a.sdf.gz" gives "sdf.gz", "a.gz" and
// "dir.x/name" give null.
const char* QZGetFileExtension(const char* path);
// The format of an extension (may be null, giving 0), matched without regard to ASCII
// case and up to its first dot ("sdf.gz" is looked up as "sdf"); "pdb" followed only by
// digits is PDB. An unknown extension gives 0.
unsigned QZGetFileFormat(const char* extension);

// Whether the path ends in a dot followed by "gz" in any case.
bool QZIsGzipName(const char* path);
// Whether the path is nothing but a dot and its extension (".sdf", ".sdf.gz"): a
// molecule stream opened on such a name uses a standard stream in that format. False
// for null and "-" (which mean a standard stream in the stream's default format).
bool QZIsStdinName(const char* path);

}  // namespace QZChem
