/*
 * Turns a molecule's bonding, charges and aromaticity into Tripos atom types, bond types and atom
 * names, and works back from such texts to type indexes, missing hydrogens and elements. One
 * index, shared by the type table and the Type values, links the two directions: typing an atom
 * picks an index and stores its name as the atom's type, and parsing finds the index again. The
 * hydrogen count starts from that stored name, so an atom needs its type before it is asked. Bond
 * types are worked out from the graph itself and do not need typed atoms. Sorting by residue is a
 * separate step that reorders the molecule's atoms.
 */
#include "chem/formats/tripos.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "chem/formats/internal/mol_lists.h"
#include "chem/model/atom_helpers.h"
#include "chem/model/elements.h"
#include "chem/model/residue.h"

namespace QZChem {

using Formats::AtomsOf;
using Formats::BondsOf;

// An entry's position is its type index and must agree with the Type values below: entry 20 is
// N.am and Type::Nam is 20. Inserting a name in one place only would shift the meaning of the
// entries after it.
const std::array<const char*, QZTriposAtomTypeCount> QZTriposAtomTypeNames = {
    "Du", "Al", "Br", "C.1", "C.2", "C.3", "C.ar", "C.cat", "Ca", "Cl", "F",  "H",    "I",     "K",     "Li",
    "Lp", "N.1", "N.2", "N.3", "N.4", "N.am", "N.ar", "N.pl3", "Na", "O.2", "O.3", "O.co2", "P.3", "S.2", "S.3",
    "S.o", "S.o2", "Si", "Cu", "Co.oh", "Cr.oh", "Cr.th", "Fe", "Mg", "Mn", "Mo", "Se", "Sn", "Zn"};

namespace {

namespace Type {
enum : unsigned {
  Du = 0, Al = 1, Br = 2, C1 = 3, C2 = 4, C3 = 5, Car = 6, Ccat = 7, Ca = 8, Cl = 9, F = 10, H = 11, I = 12, K = 13,
  Li = 14, Lp = 15, N1 = 16, N2 = 17, N3 = 18, N4 = 19, Nam = 20, Nar = 21, Npl3 = 22, Na = 23, O2 = 24, O3 = 25,
  Oco2 = 26, P3 = 27, S2 = 28, S3 = 29, So = 30, So2 = 31, Si = 32, Cu = 33, Cooh = 34, Croh = 35, Crth = 36,
  Fe = 37, Mg = 38, Mn = 39, Mo = 40, Se = 41, Sn = 42, Zn = 43
};
}  // namespace Type

bool IsElement(const QZAtomBase* atom, unsigned atomicNum) { return atom != nullptr && atom->GetAtomicNum() == atomicNum; }

// The order of tests decides: a positive charge wins over aromaticity, and an aromatic carbon is
// C.ar even where the cationic carbon test would accept it. What is left is typed by the number of
// neighbours, not by bond orders, so the carbon of O=C=O with 2 neighbours is C.1.
unsigned CarbonType(const QZAtomBase& atom) {
  if (atom.GetFormalCharge() > 0) return Type::Ccat;
  if (atom.IsAromatic()) return Type::Car;
  if (QZTriposIsCationicCarbon(atom)) return Type::Ccat;
  // A carbanion's lone pair takes a place of its own ([CH2-]C is C.3, [c-] of a
  // thiophenide C.2): the MOL2 reader tells it from a radical ([CH]) by that place.
  const unsigned degree = atom.GetDegree() + (atom.GetFormalCharge() < 0 ? 1 : 0);
  // A carbon without neighbours is not caught here and ends as C.3, together with those of four or
  // more.
  if (degree == 1 || degree == 2) return Type::C1;
  return degree == 3 ? Type::C2 : Type::C3;
}

// True for a neighbour whose pi system can take up the nitrogen's lone pair: aromatic, double
// bonded, or a three-connected carbon charged +1 or -1.
bool MakesNitrogenPlanar(const QZAtomBase& nbr) {
  if (nbr.IsAromatic() || QZAtomHasDoubleBond(nbr)) return true;
  const int charge = nbr.GetFormalCharge();
  return nbr.GetAtomicNum() == 6 && nbr.GetDegree() == 3 && (charge == 1 || charge == -1);
}

// Chosen by neighbour count first; none, or more than three, gives N.4. With three neighbours the
// amide test must come before the planar ones, because an amide carbon has a double bond and would
// otherwise make the nitrogen N.pl3.
unsigned NitrogenType(const QZAtomBase& atom) {
  const unsigned degree = atom.GetDegree();
  if (degree == 1) return Type::N1;
  if (degree == 2) {
    if (atom.IsAromatic()) return Type::Nar;
    // Two double bonds, as on the middle nitrogen of an azide, add up to 4 and give the linear
    // N.1; an imine nitrogen has 3 and gives N.2.
    return atom.GetValence() >= 4 ? Type::N1 : Type::N2;
  }
  if (degree != 3) return Type::N4;
  // Only a +1 aromatic nitrogen, as in protonated pyridine, is N.ar here. A neutral one, as in
  // pyrrole, goes on and becomes N.pl3 through its aromatic neighbours, unless one of them makes
  // it an amide.
  if (atom.IsAromatic() && atom.GetFormalCharge() == 1) return Type::Nar;
  const std::vector<QZAtomBase*> nbrs = AtomsOf(atom);
  for (const QZAtomBase* nbr : nbrs)
    if (nbr->GetAtomicNum() == 6 && QZAtomHasDoubleBondToOxygen(*nbr)) return Type::Nam;
  if (QZAtomHasDoubleBond(atom)) return Type::Npl3;
  for (const QZAtomBase* nbr : nbrs)
    if (MakesNitrogenPlanar(*nbr)) return Type::Npl3;
  return Type::N3;
}

unsigned OxygenType(const QZAtomBase& atom) {
  if (atom.GetDegree() != 1) return Type::O3;
  // Both oxygens of a carboxylate get O.co2, whichever of them carries the charge, since the test
  // looks at the carbon and comes before the charge is read.
  for (const QZAtomBase* nbr : AtomsOf(atom))
    if (nbr->GetAtomicNum() == 6 && nbr->GetDegree() == 3 && QZAtomCountTerminalOxygens(*nbr) >= 2) return Type::Oco2;
  return atom.GetFormalCharge() == -1 ? Type::O3 : Type::O2;
}

unsigned SulfurType(const QZAtomBase& atom) {
  const unsigned doubleBondsToO = QZAtomCountDoubleBondsToOxygen(atom);
  if (doubleBondsToO >= 2) return Type::So2;
  if (doubleBondsToO == 1) return Type::So;
  return atom.GetDegree() == 1 && atom.GetFormalCharge() != -1 ? Type::S2 : Type::S3;
}

// Types that depend on the element alone (atomic numbers up to 53; 0 where the element
// has rules of its own or no type).
constexpr unsigned ElementType(unsigned atomicNum) {
  switch (atomicNum) {
    case 1: return Type::H;
    case 3: return Type::Li;
    case 9: return Type::F;
    case 11: return Type::Na;
    case 12: return Type::Mg;
    case 13: return Type::Al;
    case 14: return Type::Si;
    case 15: return Type::P3;
    case 17: return Type::Cl;
    case 19: return Type::K;
    case 20: return Type::Ca;
    case 25: return Type::Mn;
    case 26: return Type::Fe;
    case 29: return Type::Cu;
    case 30: return Type::Zn;
    case 34: return Type::Se;
    case 35: return Type::Br;
    case 42: return Type::Mo;
    case 50: return Type::Sn;
    case 53: return Type::I;
    default: return Type::Du;
  }
}

// Terminal oxygen or sulfur: 1 hydrogen unless its one neighbour has another O or S.
bool NbrHasOtherChalcogen(const QZAtomBase& atom) {
  for (const QZAtomBase* nbr : AtomsOf(atom))
    for (const QZAtomBase* next : AtomsOf(*nbr))
      if (next != &atom && (next->GetAtomicNum() == 8 || next->GetAtomicNum() == 16)) return true;
  return false;
}

// Stops at 0: the subtraction is unsigned, so a valence of 5 against 4 would otherwise wrap to a
// huge count.
unsigned Missing(unsigned full, unsigned valence) { return valence < full ? full - valence : 0; }

}  // namespace

// Besides a charged atom, accepts the amidinium and guanidinium pattern: exactly one double bond,
// to a nitrogen of charge +1, and at least one single bond to a neutral nitrogen. A double bond to
// anything else, or a second one, rules it out at once. The atom's own element is not checked
// here; CarbonType asks only for carbons.
bool QZTriposIsCationicCarbon(const QZAtomBase& atom) {
  if (atom.GetFormalCharge() >= 1) return true;
  unsigned singles = 0;
  bool doubleSeen = false;
  for (const QZBondBase* bond : BondsOf(atom)) {
    const QZAtomBase* nbr = bond->GetNbr(&atom);
    const unsigned order = bond->GetOrder();
    if (order == 1) {
      if (IsElement(nbr, 7) && nbr->GetFormalCharge() == 0) ++singles;
    } else if (order == 2) {
      if (doubleSeen || !IsElement(nbr, 7) || nbr->GetFormalCharge() != 1) return false;
      doubleSeen = true;
    }
  }
  return doubleSeen && singles >= 1;
}

unsigned QZGetTriposAtomTypeIndex(const QZAtomBase& atom) {
  const unsigned atomicNum = atom.GetAtomicNum();
  switch (atomicNum) {
    case 0: {
      const char* type = atom.GetType();
      // With no atomic number to go by, a lone pair is known only by the type it already has.
      // Typing writes Lp back, so a second run gives the same result.
      return type != nullptr && std::string_view(type) == "Lp" ? Type::Lp : Type::Du;
    }
    case 6: return CarbonType(atom);
    case 7: return NitrogenType(atom);
    case 8: return OxygenType(atom);
    case 16: return SulfurType(atom);
    case 24: {
      const unsigned degree = atom.GetDegree();
      return degree == 4 ? Type::Crth : degree == 6 ? Type::Croh : Type::Du;
    }
    case 27: return atom.GetDegree() == 6 ? Type::Cooh : Type::Du;
    default: return ElementType(atomicNum);
  }
}

// Every atom gets a type even when the result is false; false means that at least one became Du,
// which includes genuine dummy atoms.
bool QZTriposAssignAtomTypes(QZMolBase& mol) {
  bool allTyped = true;
  for (QZAtomBase* atom : AtomsOf(mol)) {
    const unsigned index = QZGetTriposAtomTypeIndex(*atom);
    if (index == Type::Du) allTyped = false;
    atom->SetType(QZTriposAtomTypeNames[index < QZTriposAtomTypeCount ? index : Type::Du]);
  }
  return allTyped;
}

void QZTriposAssignBondTypes(QZMolBase& mol) {
  for (QZBondBase* bond : BondsOf(mol)) {
    const unsigned order = bond->GetOrder();
    // Tested first, so an amide bond inside an aromatic ring is ar and not am.
    if (bond->IsAromatic()) {
      bond->SetType("ar");
      continue;
    }
    if (order == 1) {
      // Either end may be the nitrogen. If both are, the begin atom is taken, the other end fails
      // the carbon test and the bond gets its plain order.
      QZAtomBase* nitrogen = bond->GetBeginAtom();
      if (!IsElement(nitrogen, 7)) nitrogen = bond->GetEndAtom();
      if (IsElement(nitrogen, 7)) {
        const QZAtomBase* other = bond->GetNbr(nitrogen);
        if (IsElement(other, 6) && other->GetDegree() == 3 && QZAtomHasDoubleBondToOxygen(*other) &&
            nitrogen->GetDegree() == 3) {
          bond->SetType("am");
          continue;
        }
      }
    }
    if (order == 0) {
      bond->SetType("du");
    } else {
      // One decimal digit, as the format stores orders.
      const char digit[2] = {static_cast<char>('0' + order % 10), '\0'};
      bond->SetType(digit);
    }
  }
}

// Numbers run per element in atom order, so C, O, C become C1, O1, C2; existing names are
// overwritten. Atomic numbers outside the counter table share the Du series, apart from lone
// pairs.
void QZTriposNameAtoms(QZMolBase& mol) {
  std::array<unsigned, QZMaxAtomicNum + 1> counters;
  counters.fill(1);
  unsigned lonePairs = 1;
  unsigned dummies = 1;
  std::string name;
  for (QZAtomBase* atom : AtomsOf(mol)) {
    const unsigned atomicNum = atom->GetAtomicNum();
    if (atomicNum >= 1 && atomicNum <= QZMaxAtomicNum) {
      name = QZGetAtomicSymbol(atomicNum);
      name += std::to_string(counters[atomicNum]++);
    } else if (QZGetTriposAtomTypeIndex(*atom) == Type::Lp) {
      name = "Lp" + std::to_string(lonePairs++);
    } else {
      name = "Du" + std::to_string(dummies++);
    }
    atom->SetName(name);
  }
}

// Compares whole names, so "C" alone matches nothing. The search starts at 1 because Du and
// unknown text both give 0, and a caller cannot tell them apart.
unsigned QZParseTriposAtomType(std::string_view text) {
  for (unsigned index = 1; index < QZTriposAtomTypeCount; ++index) {
    const std::string_view name = QZTriposAtomTypeNames[index];
    if (name.size() != text.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      // Letters of either case match; the names are ASCII.
      const char a = name[i];
      const char b = text[i];
      const bool letter = (a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z');
      // Setting bit 0x20 folds case for letters only. Dots and digits are compared exactly, since
      // the same bit would make a control character such as 0x0E equal to a dot.
      same = letter ? (a | 0x20) == (b | 0x20) : a == b;
    }
    if (same) return index;
  }
  return Type::Du;
}

// Fills the explicit valence up to what the stored type calls for; a C.2 with one double and one
// single bond has 3 and gets 1 hydrogen. Types not listed, O.co2 among them, get none.
unsigned QZTriposImplicitHCount(const QZAtomBase& atom) {
  const char* type = atom.GetType();
  const unsigned v = atom.GetExplicitValence();
  switch (QZParseTriposAtomType(type != nullptr ? type : "")) {
    case Type::Br:
    case Type::Cl:
    case Type::F:
    case Type::I:
      // A bare halogen counts as the hydrogen halide only when its partial charge is clearly
      // positive; a chloride at -1 stays an ion.
      return v == 0 && atom.GetPartialCharge() >= 0.5 ? 1 : 0;
    case Type::C1:
    case Type::C2:
    case Type::C3:
    case Type::Car:
    case Type::N4:
    case Type::Si:
      return Missing(4, v);
    case Type::Ccat:
    case Type::N2:
    case Type::Nar:
    case Type::P3:
      return Missing(3, v);
    case Type::N3:
    case Type::Nam:
    case Type::Npl3:
      // A double bond on a three-connected type means a cationic nitrogen, with room for 4: the =N
      // of an amidinium has valence 2 and gets 2 hydrogens.
      return Missing(QZAtomHasDoubleBond(atom) ? 4 : 3, v);
    case Type::O2:
    case Type::O3:
    case Type::S2:
    case Type::S3:
      // No bonds means water or hydrogen sulfide. With valence 1, an alcohol oxygen gets its
      // hydrogen, while an oxygen on a carboxyl, phosphate or sulfonate group is left bare.
      if (v == 0) return 2;
      if (v == 1) return NbrHasOtherChalcogen(atom) ? 0 : 1;
      return 0;
    default:
      return 0;
  }
}

// Strict ordering for the sort: atoms with a residue first, then model, chain, residue number and
// insertion code. Two atoms without residues are equal.
bool QZTriposResidueLess(const QZAtomBase& a, const QZAtomBase& b) {
  const bool hasA = QZHasResidue(a);
  const bool hasB = QZHasResidue(b);
  if (hasA != hasB) return hasA;
  if (!hasA) return false;
  const QZResidue& ra = QZAtomGetResidue(a);
  const QZResidue& rb = QZAtomGetResidue(b);
  // As unsigned values, negative model numbers sort after the others.
  const auto modelA = static_cast<unsigned>(ra.GetModelNumber());
  const auto modelB = static_cast<unsigned>(rb.GetModelNumber());
  if (modelA != modelB) return modelA < modelB;
  const std::string& chainA = ra.GetChainID();
  const std::string& chainB = rb.GetChainID();
  if (chainA == chainB) {
    if (ra.GetResidueNumber() != rb.GetResidueNumber()) return ra.GetResidueNumber() < rb.GetResidueNumber();
    return static_cast<unsigned char>(ra.GetInsertCode()) < static_cast<unsigned char>(rb.GetInsertCode());
  }
  // The blank chain goes last, although a space would sort before letters as text.
  if (chainA == " ") return false;
  if (chainB == " ") return true;
  return chainA < chainB;
}

void QZTriposOrderAtomsByResidue(QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  // Must be stable: atoms of one residue, and those without any, compare equal and have to keep
  // their present order.
  std::stable_sort(atoms.begin(), atoms.end(),
                   [](const QZAtomBase* a, const QZAtomBase* b) { return QZTriposResidueLess(*a, *b); });
  mol.OrderAtoms(atoms);
}

// Atom names are ambiguous, so a second letter counts only where the first letter's list has it,
// case included: "Ca" is looked up as calcium, but "CA", an alpha carbon, as C; "CL1" is looked up
// as "CL", and "HB2" as H. First letters without a list take any second character that is not a
// digit or dot.
unsigned QZTriposElementFromAtomName(std::string_view name) {
  if (name.empty()) return 0;
  const char c1 = name[0];
  const char c2 = name.size() > 1 ? name[1] : '\0';
  const bool oneLetter = c2 == '\0' || c2 == '.' || std::isdigit(static_cast<unsigned char>(c2));
  const char* keep = nullptr;  // second letters that keep a two-letter symbol; null: all
  switch (c1) {
    case 'H': case 'h': keep = "efgos"; break;
    case 'C': keep = "Ladeflmorsu"; break;
    case 'N': keep = "abdeiop"; break;
    case 'O': keep = "s"; break;
    case 'S': keep = "bceginmr"; break;
    case 'P': keep = "abdmortu"; break;
    case 'B': keep = "Raehikr"; break;
    case 'F': keep = "Eefm"; break;
    case 'I': keep = "nr"; break;
    case 'K': keep = "r"; break;
    case 'U': keep = "u"; break;
    case 'Y': keep = "b"; break;
    default: break;
  }
  char candidate[3] = {c1, '\0', '\0'};
  if (!oneLetter && (keep == nullptr || std::string_view(keep).find(c2) != std::string_view::npos)) candidate[1] = c2;
  return QZGetAtomicNumFromSymbol(candidate);
}

}  // namespace QZChem
