#pragma once
// The names that JSON molecule documents use for stereo codes, aromaticity models and
// reaction roles, in both directions; the stereo values written for atoms and bonds and
// the neighbour orders they are taken against.
//
// Names are compared whole, byte for byte and case-sensitively. Codes and names outside
// a table give a warning; writers then emit "error", the stereo readers 65 (never a
// valid stereo code) and the other readers 0.

#include <cstddef>
#include <string>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

// What both stereo readers return for a name outside their tables.
inline constexpr int QZJSONInvalidStereo = 65;

// Bonds: 0 "Undefined", 1 "Hash", 2 "Wedge", 3 "Cis", 4 "Trans", 5 "Wavy",
// 6 "DoubleEither", 64 "CisTrans".
const char* GetBondStereoName(unsigned code);
int GetBondStereoFromName(const std::string& name);
// Atoms: 0 "Undefined", 2 "Right", 3 "Left", 57 "Tetra".
std::string QZGetAtomStereoName(unsigned code);
int QZGetAtomStereoFromName(const std::string& name);
// Aromaticity models: 0 "Undefined", 1 "Daylight", 2 "Korvane", 3 "Tripos", 4 "MMFF",
// 5 "MDL".
const char* encodeAromodel(unsigned code);
unsigned decodeAroModel(const std::string& name);
// Reaction roles: 1 "reac", 2 "agent", 3 "prod", 4 "catalyst". Code 0 has no member
// (null); the reader takes "none" for 0 without a message.
const char* encodeRxnRole(unsigned code);
unsigned decodeRxnRole(const std::string& name);

// Orders atoms by index.
bool QZAtomIdxLess(const QZAtomBase* a, const QZAtomBase* b);
// Puts a heavy atom before a hydrogen, else orders by index.
bool QZHeavyFirstIdxLess(const QZAtomBase* a, const QZAtomBase* b);

// The atom's tetrahedral stereo relative to its neighbours in ascending index; 0 when it
// has none set.
int QZJSONAtomStereoValue(const QZAtomBase& atom);
// The bond's depiction mark (the int under the bond-stereo-mark tag) when it has one;
// else its cis/trans stereo relative to the first neighbour of each end (heavy atoms
// first, then by index); else 0.
int QZJSONBondStereoValue(const QZBondBase& bond);

// Stereo from 3D coordinates, for a molecule whose stored dimension is 3: bond stereo,
// then atom stereo, each failure with the warning "JSON: QZ3DToBondStereo problem for:
// '%s'" ("JSON: QZ3DToAtomStereo problem for: '%s'") and the title. Other dimensions are
// left alone.
void QZJSON3DToStereo(QZMolBase& mol);

// The inverses, for a document's codes by atom (bond) index (0: nothing to set):
// every atom that is not hydrogen gets its tetrahedral stereo relative to its
// neighbours in ascending index, or the warning "JSON: %s[%d] incorrect stereo applied
// to %s"; a bond's codes 1, 2, 5 and 6 become its depiction mark, 3, 4 and 64 its
// cis/trans stereo relative to the first neighbour of each end (heavy atoms first, then
// by index), or the warning "JSON: %s[%d].%s has incorrect stereo". Always true.
bool QZJSONApplyAtomStereo(QZMolBase& mol, const std::vector<int>& codes);
bool QZJSONApplyBondStereo(QZMolBase& mol, const std::vector<int>& codes);

}  // namespace QZChem
