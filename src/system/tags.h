#pragma once
// Generic-data tags: names interned to process-wide ids, and the fixed ids below 1024
// that the model and the formats use by number.

#include <string>

namespace QZSystem {

// The id of a tag name; a name never seen before is registered (ids from 1024 upwards).
// A null name gives 0, as does the empty name. Thread-safe; lookups of known names
// take no lock.
unsigned QZGetTagId(const char* name);
// The same for the string's C text (up to a first NUL), so every id's name reads back
// through QZGetTagName.
unsigned QZGetTagIdFromString(const std::string& name);

// The name of an id; "" for an id never issued. The text lives as long as the process.
const char* QZGetTagName(unsigned id);

// Fixed tags: the registry never issues these ids.
inline constexpr unsigned QZTagInRing = 2;            // bool, atom/bond
inline constexpr unsigned QZTagChiral = 8;            // bool, atom/bond
inline constexpr unsigned QZTagDeleted = 13;          // bool, atom/bond/group: two-phase deletion
inline constexpr unsigned QZTagHybridization = 28;    // int, compact atom
inline constexpr unsigned QZTagResidue = 35;          // QZResidue, atom
inline constexpr unsigned QZTagAtomTypeText = 40;     // std::string, atom
inline constexpr unsigned QZTagBondTypeText = 41;     // std::string, bond
inline constexpr unsigned QZTagIsotope = 42;          // int, compact atom
inline constexpr unsigned QZTagPartialCharge = 43;    // float, atom
inline constexpr unsigned QZTagIntAtomType = 44;      // int, atom
inline constexpr unsigned QZTagAtomName = 45;         // std::string, atom
inline constexpr unsigned QZTagSearchOrder = 49;      // int, query atom/bond
inline constexpr unsigned QZTagRxn = 51;              // bool, molecule
inline constexpr unsigned QZTagRxnRole = 52;          // int, atom
inline constexpr unsigned QZTagBondStereoMark = 55;   // int, bond: MDL wedge/hash; named "QZBondStereo"
inline constexpr unsigned QZTagComponentGroup = 56;   // int, query atom
inline constexpr unsigned QZTagAtomStereo = 57;       // int, atom
inline constexpr unsigned QZTagAromaticModel = 58;    // int, molecule
inline constexpr unsigned QZTagMapIdx = 62;           // int, compact atom
inline constexpr unsigned QZTagSymmetryClass = 63;    // int, compact atom
inline constexpr unsigned QZTagBondStereo = 64;       // int, bond
inline constexpr unsigned QZTagRadius = 66;           // double, atom
inline constexpr unsigned QZTagAnisou = 67;           // array of six int, atom
inline constexpr unsigned QZTagMolDatabaseIdx = 68;   // unsigned int, molecule

// The id of "MDLQueryBondStereoCare" (int on a query bond, 1 = stereo care set),
// looked up once per process, and its name.
unsigned QZGetMDLQueryBondStereoCareTag();
const char* QZGetMDLQueryBondStereoCareTagName();

}  // namespace QZSystem
