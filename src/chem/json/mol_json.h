#pragma once
// Molecule documents: one JSON object {"type":"mol","version":"0.91",...} per molecule,
// the form in which molecules reach web tools, the data-flow records and JSON files.
//
// Layout, members in this order, each only when it has something to say: "version",
// "title", "smiles", "rxn", "perceived" {"flags":[...],"aromodel"}, "atomdefaults",
// "residues", "atoms", "bonddefaults", "bonds", "conformers" (each with "active",
// "title", "dimension", "coords", "groups", its generic data and "sddata"), "sddata",
// the molecule's generic data and "styles". Atoms and bonds carry only the members that
// differ from the document's "atomdefaults" and "bonddefaults"; atoms are written in
// index order, and "atoms" of bonds and groups are positions in the "atoms" array.
// Coordinates are written to five decimals.
//
// The reader is strict about value kinds: a member of the wrong kind, a missing
// required member, a name outside its table or a malformed array fails the whole
// document (false, with a warning); out-of-range numbers are clamped with a warning;
// members that are not the object's own become generic data of that object.

#include <cstdint>
#include <string>

#include <rapidjson/fwd.h>

#include "chem/json/json_writer.h"

namespace QZChem {

class QZMCMolBase;
class QZMolBase;

// Document flags.
namespace QZMolJSONFlag {
enum : unsigned {
  Atoms = 0x1,           // "perceived", "atomdefaults", "atoms", "bonddefaults", "bonds", groups
  Coords = 0x2,          // with Atoms: each conformer's "dimension" and "coords"
  Residues = 0x4,        // "residues" and the atoms' residue members
  PartialCharges = 0x8,  // the atoms' "partialcharge"
  AtomNames = 0x10,      // the atoms' "name"
  Styles = 0x20,         // "styles"
  RGroups = 0x80,        // an atom of atomic number 0 writes its map index as "rgroup"
  SDData = 0x100,        // "sddata" of the molecule and of each conformer
  GenericData = 0x200,   // the generic data of the molecule, atoms, bonds and conformers
  Smiles = 0x400,        // "smiles"
  EscapeAngles = QZJSONFlagEscapeAngles,  // "<" and ">" in written text as "&lt;" "&gt;"
  Reaction = 0x4000,     // "rxn" and the atoms' "rxnrole"
  Default = 0x4397,      // the flags of format 23 and of the molecule JSON handlers
  DataFlow = 0x57FF,     // the flags of the data-flow molecule fields
};
}  // namespace QZMolJSONFlag

// The per-document atom defaults ("atomdefaults"): the base values, or those computed
// from a molecule (the most common hydrogen count 0 to 9, ties to the smaller; chiral
// when the chiral atoms are at least as many as the others).
struct QZJSONAtomDefaults {
  unsigned atno = 6;
  bool chiral = false;
  unsigned isotope = 0;
  int formalcharge = 0;
  double partialcharge = 0.0;
  unsigned imphcount = 0;
  int stereo = 0;
  bool readError = false;

  static QZJSONAtomDefaults FromMolecule(const QZMolBase& mol);
  // Writes "atomdefaults" unless every field has its base value.
  void Write(QZMolJSONWriter& writer) const;
  // Reads "atomdefaults" of the document object; readError tells a failure.
  static QZJSONAtomDefaults Read(const rapidjson::Value& object);
};

// The per-document bond defaults ("bonddefaults"): the most common order 0 to 4 (ties
// to the smaller); ring, aromatic and chiral when at least half the bonds are.
struct QZJSONBondDefaults {
  int order = 1;
  bool ring = false;
  bool aromatic = false;
  bool chiral = false;
  int stereo = 0;
  bool readError = false;

  static QZJSONBondDefaults FromMolecule(const QZMolBase& mol);
  void Write(QZMolJSONWriter& writer) const;
  static QZJSONBondDefaults Read(const rapidjson::Value& object);
};

// The member names of each object kind, sorted in byte order; generic data under one of
// these names is written with a leading "_" and read back under its own name.
QZJSONReservedKeys QZJSONMolReservedKeys();
QZJSONReservedKeys QZJSONConfReservedKeys();
QZJSONReservedKeys QZJSONAtomReservedKeys();
QZJSONReservedKeys QZJSONBondReservedKeys();

// The document text; the molecule is not changed.
std::string QZWriteMCMolJSONString(const QZMCMolBase& mol, unsigned flags = QZMolJSONFlag::Default);
std::string QZWriteGraphMolJSONString(const QZMolBase& mol, unsigned flags = QZMolJSONFlag::Default);
// Perceives aromaticity (model 2), chirality and stereo from 3D coordinates on the
// molecule itself, then writes it.
std::string QZMolToJSON(QZMCMolBase& mol, unsigned flags = QZMolJSONFlag::DataFlow);

// Parse one document (NUL-terminated) and read it into the molecule, which is reset
// first. A failed read leaves what was read so far.
bool QZReadMCMolJSON(QZMCMolBase& mol, const char* text);
bool QZReadGraphMolJSON(QZMolBase& mol, const char* text);
// Read an already parsed "mol" object (its "type" is not looked at).
bool QZReadMCMolJSONObject(QZMCMolBase& mol, const rapidjson::Value& object, bool readGenericData);
bool QZReadGraphMolJSONObject(QZMolBase& mol, const rapidjson::Value& object, bool readGenericData);
// Clears the molecule and reads the document; on success perceives rings, aromaticity
// (model 2) and chirality.
bool QZMolFromJSON(QZMCMolBase& mol, const std::string& text);
bool QZMolFromJSON(QZMCMolBase& mol, const char* text);

}  // namespace QZChem
