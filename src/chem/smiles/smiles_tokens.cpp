/*
 * Appends the SMILES text of one atom or one bond to the caller's string. The atom writer settles
 * isotope, map number, symbol and chirality mark first, then asks the valence table whether the
 * bare symbol is enough; if not, it writes the parts in the fixed bracket order. The bond writer
 * leaves out every symbol that the flavor and the two end atoms make unnecessary. No state is kept
 * between calls.
 */
#include "chem/smiles/smiles_tokens.h"

#include <cctype>
#include <cstdlib>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/smiles_flavor.h"

namespace QZChem {

namespace {

namespace SMI = QZOFlavor::SMI;

// Lowers only the first letter, so an aromatic "Se" becomes "se".
void AppendSymbol(std::string& out, const std::string& symbol, bool aromatic) {
  if (symbol.empty()) return;
  out += aromatic ? static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[0]))) : symbol[0];
  out.append(symbol, 1, std::string::npos);
}

}  // namespace

// A bare symbol leaves its hydrogens to be inferred by filling up to the next normal valence, so
// it is allowed only where that gives back h. Sulfur with v 4 and h 1 has bonds summing to 3 and
// fills to 4; with h 2 the bonds sum to 2, which already is a normal valence, and the hydrogens
// would be lost.
bool QZSmilesBareAtomAllowed(unsigned atomicNum, unsigned v, unsigned h, bool aromatic) {
  switch (atomicNum) {
    case 0:
      return h == 0;
    case 5:
      return v == 3 || (v > 3 && h == 0);
    case 6:
      return v == 4 || (v > 4 && h == 0);
    case 7:
    case 15:
      // An aromatic nitrogen with a hydrogen needs brackets, as in [nH].
      return (v == 3 && !(aromatic && h > 0)) || (v == 5 && h <= 1) || (v > 5 && h == 0);
    case 8:
      return v == 2 || (v > 2 && h == 0);
    case 9:
    case 17:
    case 35:
    case 53:
      return v == 1 || (v > 1 && h == 0);
    case 16:
      return v == 2 || ((v == 4 || v == 6) && h <= 1) || (v > 6 && h == 0);
    default:
      return false;
  }
}

void QZWriteSmilesAtom(std::string& out, const QZAtomBase& atom, unsigned hydrogens, std::int32_t mark,
                       std::uint32_t flavor) {
  const unsigned atomicNum = atom.GetAtomicNum();
  if (atomicNum == 0) {
    if ((flavor & SMI::RGroups) != 0 && atom.GetMapIdx() != 0) {
      out += "[R";
      out += std::to_string(atom.GetMapIdx());
      out += ']';
      return;
    }
    const char* name = atom.GetName();
    if ((flavor & SMI::DummyAtomNames) != 0 && name != nullptr && *name != '\0') {
      out += '[';
      out += name;
      out += ']';
      return;
    }
  }
  // A value the flavor turns off counts as zero, so it cannot force brackets either.
  const unsigned isotope = (flavor & SMI::Isotopes) != 0 ? atom.GetIsotope() : 0;
  const unsigned map = (flavor & SMI::AtomMaps) != 0 ? atom.GetMapIdx() : 0;
  std::string symbol = QZGetAtomicSymbol(atomicNum);
  bool aromatic = false;
  if (symbol.empty())
    symbol = atomicNum == 0 ? std::string(1, '*') : std::string(1, '#').append(std::to_string(atomicNum));
  else
    aromatic = atom.IsAromatic() && (flavor & SMI::Kekule) == 0;
  const bool marked = hydrogens <= 1 && (mark == StereoValue::Clockwise || mark == StereoValue::Anticlockwise);
  const int charge = atom.GetFormalCharge();

  bool brackets = isotope != 0 || charge != 0 || marked || map != 0 ||
                  !QZSmilesBareAtomAllowed(atomicNum, atom.GetValence(), hydrogens, aromatic) ||
                  ((flavor & SMI::BracketHydrogens) != 0 && hydrogens > 0);
  if (!brackets) {
    AppendSymbol(out, symbol, aromatic);
    return;
  }
  out += '[';
  if (isotope != 0) out += std::to_string(isotope);
  AppendSymbol(out, symbol, aromatic);
  if (marked) out += mark == StereoValue::Clockwise ? "@@" : "@";
  if (hydrogens > 0) {
    out += 'H';
    if (hydrogens > 1) out += std::to_string(hydrogens);
  }
  if (charge != 0) {
    out += charge > 0 ? '+' : '-';
    // Widened before negation, since the lowest int has no positive counterpart.
    const long long magnitude = std::llabs(static_cast<long long>(charge));
    if (magnitude > 1) out += std::to_string(magnitude);
  }
  if (map != 0) {
    out += ':';
    out += std::to_string(map);
  }
  out += ']';
}

void QZWriteSmilesBond(std::string& out, const QZBondBase& bond, int direction, std::uint32_t flavor) {
  // A direction replaces the bond's own symbol, whatever its order or flavor.
  if (direction == 1) {
    out += '\\';
    return;
  }
  if (direction == 2) {
    out += '/';
    return;
  }
  const bool kekule = (flavor & SMI::Kekule) != 0;
  const bool explicitBonds = (flavor & SMI::ExplicitBonds) != 0;
  if (bond.IsAromatic() && !kekule) {
    if (explicitBonds) out += ':';
    return;
  }
  switch (bond.GetOrder()) {
    case 1:
      break;
    case 2:
      out += '=';
      return;
    case 3:
      out += '#';
      return;
    case 4:
      out += '$';
      return;
    default:
      return;
  }
  if (explicitBonds) {
    out += '-';
    return;
  }
  if (kekule) return;
  const QZAtomBase* a = bond.GetBeginAtom();
  const QZAtomBase* b = bond.GetEndAtom();
  if (a == nullptr || b == nullptr || !a->IsAromatic() || !b->IsAromatic()) return;
  // Between two lowercase atoms an unwritten ring bond would read as aromatic, so a single one is
  // spelled out; a link joining two separate rings gets no dash.
  if (bond.IsInRing() || (!a->IsInRing() && !b->IsInRing())) out += '-';
}

}  // namespace QZChem
