/*
 * Writes molecules as InChI or InChIKey text through the InChI library and builds molecules from
 * InChI lines. Writing perceives aromaticity and stereo on the molecule, then fills the library's
 * atom and stereo arrays from a working copy whose atoms are numbered by position. Reading splits
 * auxiliary data and title off the line, lets the library produce a structure, checks its numbers
 * and builds atoms, bonds and stereo from it. The library calls that generate an InChI or parse
 * one share a single mutex. Two descriptors registered at start-up connect these paths to the
 * format table.
 */
#include "chem/formats/inchi.h"

#include <inchi_api.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/group.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/perceive/mdl_stereo.h"
#include "system/error_handler.h"
#include "system/iterator.h"
#include "system/string_printf.h"

namespace QZChem {

using QZSystem::QZDrainIter;
using QZSystem::QZGlobalErrorHandler;

namespace {

// Also keeps every atom position within the library's short atom numbers.
constexpr unsigned kMaxAtoms = 1023;
constexpr unsigned kMaxNeighbours = MAXVAL;  // 20
// Lies above the bits 0x01 to 0x40 that QZInChIOptionsFromFlavor reads, so the title choice does
// not change the InChI itself.
constexpr std::uint32_t kTitleBit = 0x80;
// Generic bits applied before writing: aromaticity model 2 from the flavor's own bits.
constexpr std::uint32_t kWriteAromaticityFlavor = 0x4082;

// The narrowing checks of values copied into the library's smaller fields.
struct NarrowCheck {
  const char* source;
  const char* target;
  long long minimum;
  long long maximum;
};
constexpr NarrowCheck kSignedToByte{"int", "signed char", -128, 127};
constexpr NarrowCheck kUnsignedToByte{"unsigned int", "signed char", 0, 127};
constexpr NarrowCheck kUnsignedToShort{"unsigned int", "short", 0, 32767};
constexpr NarrowCheck kCountToShort{"unsigned __int64", "short", 0, 32767};

// Stores the value in the field when it fits; otherwise warns with the field's label.
template <typename Field>
bool Narrow(long long value, const NarrowCheck& check, const char* label, Field& field) {
  // Compared as long long before the cast, so an unsigned 4294967295 is refused and does not turn
  // into -1. A formal charge of 130 fails the limit of 127. On failure the field is left as it
  // was.
  if (value >= check.minimum && value <= check.maximum) {
    field = static_cast<Field>(value);
    return true;
  }
  const std::string range = QZSystem::QZInChIRangeText(check.source, value, check.target, check.minimum, check.maximum);
  QZGlobalErrorHandler.Warning("Unable to create InChI because of invalid %s: %s", label, range.c_str());
  return false;
}

// The order matters to the stereo code: a parity holds only for the neighbour order in which it
// was asked for.
std::vector<QZAtomBase*> NeighboursOf(const QZAtomBase& atom) {
  std::vector<QZAtomBase*> out;
  for (const QZNbrLink link : QZAtomNbrs(atom)) {
    if (link.nbr != nullptr) out.push_back(link.nbr);
  }
  return out;
}

// Null when the atom has no other neighbour, as for the oxygen of C=O. A double bond with such an
// end has no reference atom for cis/trans stereo.
QZAtomBase* FirstNeighbourOtherThan(const QZAtomBase& atom, const QZAtomBase* other) {
  for (const QZNbrLink link : QZAtomNbrs(atom)) {
    if (link.nbr != nullptr && link.nbr != other) return link.nbr;
  }
  return nullptr;
}

// The working copy's atoms by position, and each atom's position by index.
struct AtomNumbers {
  std::vector<QZAtomBase*> atoms;
  std::vector<unsigned> position;  // by GetIdx

  explicit AtomNumbers(const QZMolBase& mol) : atoms(QZDrainIter(mol.GetAtoms())) {
    // Atom indices may have gaps, so the table is sized by the highest one: indices 0, 1 and 4
    // give positions 0, 1 and 2 in a table of five. Unused entries hold 0, which is also a real
    // position, so only atoms of this molecule may be looked up.
    unsigned maxIdx = 0;
    for (const QZAtomBase* a : atoms) maxIdx = std::max(maxIdx, a->GetIdx());
    position.assign(static_cast<std::size_t>(maxIdx) + 1, 0);
    for (unsigned i = 0; i < atoms.size(); ++i) position[atoms[i]->GetIdx()] = i;
  }
  unsigned operator()(const QZAtomBase* atom) const { return position[atom->GetIdx()]; }
};

int WedgeCode(const QZBondBase& bond, const QZAtomBase& atom) {
  const int mark = QZGetMDLBondStereoMark(bond);
  int code = 0;
  if (bond.GetOrder() == 1) {
    switch (mark) {
      case QZMDLBondMark::Hash: code = INCHI_BOND_STEREO_SINGLE_1DOWN; break;
      case QZMDLBondMark::Wedge: code = INCHI_BOND_STEREO_SINGLE_1UP; break;
      case QZMDLBondMark::Wavy: code = INCHI_BOND_STEREO_SINGLE_1EITHER; break;
      default: return 0;
    }
    // Both atoms list the bond, and the sign tells the library at which end the wedge starts: the
    // begin atom gets the code, the end atom its negative.
    return bond.GetBeginAtom() == &atom ? code : -code;
  }
  // An "either" double bond has no direction, so both atoms get the same code.
  if (bond.GetOrder() == 2 && mark == QZMDLBondMark::DoubleEither) return INCHI_BOND_STEREO_DOUBLE_EITHER;
  return 0;
}

bool FillAtom(const QZMolBase& copy, const QZAtomBase& atom, const AtomNumbers& numbers, bool wildcards,
              inchi_Atom& out) {
  const unsigned element = atom.GetAtomicNum();
  if (element == 0 && !wildcards) {
    QZGlobalErrorHandler.Warning(
        "Unable to create InChI from molecule '%s' with wild card atoms: QZAtomBase::GetAtomicNum() == 0.",
        copy.GetTitle());
    return false;
  }
  const unsigned degree = atom.GetExplicitDegree();
  if (degree > kMaxNeighbours) {
    QZGlobalErrorHandler.Warning("Unable to create InChI from molecule '%s' with >%d atom neighbors (%s)",
                                 copy.GetTitle(), static_cast<int>(kMaxNeighbours), QZGetAtomicSymbol(element));
    return false;
  }
  // Copies at most one byte less than the field holds. The caller passes a zeroed inchi_Atom, so
  // the name stays terminated.
  std::strncpy(out.elname, element == 0 ? "*" : QZGetAtomicSymbol(element), ATOM_EL_LEN - 1);
  // The mass number goes in as it is, 13 for carbon-13 and 0 for none. Slot 0 of num_iso_H takes
  // the implicit hydrogens without an isotope label; slots for labelled ones stay 0, as labelled
  // hydrogens are atoms of their own here.
  if (!Narrow(atom.GetIsotope(), kUnsignedToShort, "isotope", out.isotopic_mass) ||
      !Narrow(atom.GetFormalCharge(), kSignedToByte, "formal charge", out.charge) ||
      !Narrow(atom.GetImplicitHCount(), kUnsignedToByte, "implicit H count", out.num_iso_H[0]) ||
      !Narrow(degree, kUnsignedToShort, "explicit degree", out.num_bonds)) {
    return false;
  }
  out.radical = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  copy.GetCoords(&atom, xyz);
  out.x = xyz[0];
  out.y = xyz[1];
  out.z = xyz[2];
  unsigned i = 0;
  for (const QZNbrLink link : QZAtomNbrs(atom)) {
    // `i` counts stored neighbours only, so skipped links leave no hole, and the limit keeps the
    // writes inside the library's fixed arrays.
    if (link.nbr == nullptr || i >= kMaxNeighbours) continue;
    if (!Narrow(numbers(link.nbr), kUnsignedToShort, "neighbor", out.neighbor[i]) ||
        !Narrow(link.bond->GetOrder(), kUnsignedToByte, "bond order", out.bond_type[i])) {
      return false;
    }
    // Without a mark the field keeps the zero it was created with.
    const int wedge = WedgeCode(*link.bond, atom);
    if (wedge != 0 && !Narrow(wedge, kSignedToByte, "bond stereo", out.bond_stereo[i])) return false;
    ++i;
  }
  return true;
}

bool AddTetrahedralStereo(const QZAtomBase& atom, const AtomNumbers& numbers, std::vector<inchi_Stereo0D>& out) {
  inchi_Stereo0D element{};
  if (!Narrow(numbers(&atom), kUnsignedToShort, "atom stereo index", element.central_atom)) return false;
  element.type = INCHI_StereoType_Tetrahedral;
  const std::vector<QZAtomBase*> nbrs = NeighboursOf(atom);
  // QZCreateInChI has made the hydrogens of stereo atoms explicit by now, so a CH centre normally
  // arrives with four neighbours.
  if (nbrs.size() != 3 && nbrs.size() != 4) {
    QZGlobalErrorHandler.Warning("InChI library can only handle Tetrahedral atom stereo with 3 or 4 neighbors");
    return false;
  }
  // Three neighbours: the library reads the centre in the first slot as the lone pair or
  // implicit hydrogen; the parity then counts from the other side.
  const bool flipped = nbrs.size() == 3;
  // Three neighbours a, b, c fill the slots as centre, a, b, c; four fill them as a, b, c, d.
  const unsigned first = flipped ? 1 : 0;
  if (flipped && !Narrow(numbers(&atom), kUnsignedToShort, "flipped atom stereo index", element.neighbor[0])) {
    return false;
  }
  for (unsigned i = 0; i < nbrs.size(); ++i) {
    if (!Narrow(numbers(nbrs[i]), kUnsignedToShort, "atom stereo neighbor", element.neighbor[first + i])) return false;
  }
  // Asked with the same neighbour list that filled the slots, so the answer fits their order.
  const unsigned value = atom.GetStereo(nbrs, StereoKind::Atom);
  if (value == StereoValue::Clockwise) {
    // Clockwise is even for four neighbours. Putting the centre in front of three neighbours,
    // where it would otherwise stand behind them, takes three exchanges, an odd number, so even
    // and odd trade places.
    element.parity = flipped ? INCHI_PARITY_ODD : INCHI_PARITY_EVEN;
  } else if (value == StereoValue::Anticlockwise) {
    element.parity = flipped ? INCHI_PARITY_EVEN : INCHI_PARITY_ODD;
  } else {
    element.parity = INCHI_PARITY_NONE;
  }
  out.push_back(element);
  return true;
}

bool AddDoubleBondStereo(const QZBondBase& bond, const AtomNumbers& numbers, std::vector<inchi_Stereo0D>& out) {
  QZAtomBase* begin = bond.GetBeginAtom();
  QZAtomBase* end = bond.GetEndAtom();
  QZAtomBase* beginRef = FirstNeighbourOtherThan(*begin, end);
  QZAtomBase* endRef = FirstNeighbourOtherThan(*end, begin);
  // Without a reference atom at both ends there is nothing to say about cis or trans. The bond is
  // left out, but this is no failure and the InChI is still made.
  if (beginRef == nullptr || endRef == nullptr) return true;
  inchi_Stereo0D element{};
  const unsigned value = bond.GetStereo({beginRef, endRef}, StereoKind::Bond);
  // The parity describes the two reference atoms: same side is odd, opposite sides even. For
  // F/C=C/F the slots are F, C, C, F and the parity is even.
  element.parity = value == StereoValue::Cis     ? INCHI_PARITY_ODD
                   : value == StereoValue::Trans ? INCHI_PARITY_EVEN
                                                 : INCHI_PARITY_UNKNOWN;
  element.central_atom = NO_ATOM;
  element.type = INCHI_StereoType_DoubleBond;
  // The element is appended only after all four numbers fit; the comma expression then makes the
  // result true.
  return Narrow(numbers(beginRef), kUnsignedToShort, "stereo neighbor 1", element.neighbor[0]) &&
         Narrow(numbers(begin), kUnsignedToShort, "stereo neighbor 2", element.neighbor[1]) &&
         Narrow(numbers(end), kUnsignedToShort, "stereo neighbor 3", element.neighbor[2]) &&
         Narrow(numbers(endRef), kUnsignedToShort, "stereo neighbor 4", element.neighbor[3]) &&
         (out.push_back(element), true);
}

// The library's output, released when it goes out of scope. Releasing frees only the
// output's own strings and arrays, so it runs outside the library mutex.
struct InChIOutput : inchi_Output {
  InChIOutput() : inchi_Output{} {}
  // Runs on every way out of the caller, early returns included. Copying is disabled because two
  // objects would release the same memory.
  ~InChIOutput() { FreeINCHI(this); }
  InChIOutput(const InChIOutput&) = delete;
  InChIOutput& operator=(const InChIOutput&) = delete;
};

struct StructOutput : inchi_OutputStruct {
  StructOutput() : inchi_OutputStruct{} {}
  // Structures read from an InChI have their own release function; FreeINCHI is for generated text
  // only.
  ~StructOutput() { FreeStructFromINCHI(this); }
  StructOutput(const StructOutput&) = delete;
  StructOutput& operator=(const StructOutput&) = delete;
};

bool HasText(const char* text) { return text != nullptr && *text != '\0'; }

// The InChI (or InChIKey) of the molecule after the perception the flavor asks for,
// without the title; empty on failure, which has been warned about.
std::string MakeBareText(QZMolBase& mol, std::uint32_t flavor, const char* caller, bool key) {
  // These steps work on the caller's molecule, not on a copy, and must precede QZCreateInChI,
  // which only translates the stereo it finds. The aromaticity bits are fixed and do not depend on
  // `flavor`.
  QZApplyAromaticityFlavor(mol, kWriteAromaticityFlavor, AromaticityModel::Korvane, true, 0, false);
  QZInChIOptions options = QZInChIOptionsFromFlavor(flavor);
  options.MakeKey = key;
  if (options.PerceiveChirality) QZPerceiveChirality(mol);
  if (options.Stereo && mol.GetDimension() == 3) QZ3DToStereoForWriting(mol, false, caller);
  return QZCreateInChI(mol, options);
}

void AppendTitle(std::string& text, const QZMolBase& mol, std::uint32_t flavor) {
  if ((flavor & kTitleBit) != 0 && HasText(mol.GetTitle())) {
    text += ' ';
    text += mol.GetTitle();
  }
}

std::string MakeText(QZMolBase& mol, std::uint32_t flavor, const char* caller, bool key) {
  std::string text = MakeBareText(mol, flavor, caller, key);
  AppendTitle(text, mol, flavor);
  return text;
}

// The library's rounded average masses, the reference of its isotopic shifts; by atomic
// number, 0 for none.
constexpr std::array<unsigned short, 119> kInChIAverageMass = {
    0,   1,   4,   7,   9,   11,  12,  14,  16,  19,  20,  23,  24,  27,  28,  31,  32,  35,  40,  39,
    40,  45,  48,  51,  52,  55,  56,  59,  59,  64,  65,  70,  73,  75,  79,  80,  84,  85,  88,  89,
    91,  93,  96,  98,  101, 103, 106, 108, 112, 115, 119, 122, 128, 127, 131, 133, 137, 139, 140, 141,
    144, 145, 150, 152, 157, 159, 163, 165, 167, 169, 173, 175, 178, 181, 184, 186, 190, 192, 195, 197,
    201, 204, 207, 209, 209, 210, 222, 223, 226, 227, 232, 231, 238, 237, 244, 243, 247, 247, 251, 252,
    257, 258, 259, 260, 261, 270, 269, 270, 270, 278, 281, 281, 285, 278, 289, 289, 293, 297, 294};

unsigned IsotopeOf(const inchi_Atom& atom, unsigned element, const std::string& name) {
  const int mass = atom.isotopic_mass;
  if (mass == 0) return 0;
  // The library gives a mass either as a mass number or as a shift added to ISOTOPIC_SHIFT_FLAG.
  // Values more than 100 away from the flag are taken as mass numbers; 13 stays 13.
  if (mass < ISOTOPIC_SHIFT_FLAG - 100 || mass > ISOTOPIC_SHIFT_FLAG + 100) return mass > 0 ? mass : 0;
  int base = 0;
  // The names D and T carry their own base mass; the table entry for hydrogen is 1.
  if (element == 1 && name == "D") {
    base = 2;
  } else if (element == 1 && name == "T") {
    base = 3;
  } else if (element > 0 && element < kInChIAverageMass.size()) {
    base = kInChIAverageMass[element];
  }
  // For carbon a shift of +1 gives 12 + 1 = 13. A result of zero or less means no isotope.
  const int isotope = base + mass - ISOTOPIC_SHIFT_FLAG;
  return isotope > 0 ? static_cast<unsigned>(isotope) : 0;
}

// The library's structure checked before use: counts and atom numbers in range.
bool IsSaneStructure(const inchi_OutputStruct& out) {
  // A structure without atoms is refused too, so an empty InChI counts as a failed parse.
  if (out.num_atoms <= 0 || out.atom == nullptr || out.num_stereo0D < 0) return false;
  if (out.num_stereo0D > 0 && out.stereo0D == nullptr) return false;
  const int count = out.num_atoms;
  for (int i = 0; i < count; ++i) {
    const inchi_Atom& a = out.atom[i];
    if (a.num_bonds < 0 || a.num_bonds > MAXVAL) return false;
    for (int j = 0; j < a.num_bonds; ++j) {
      // BuildStructure uses these numbers as vector subscripts without testing them again, so a
      // check dropped here would allow access out of bounds.
      if (a.neighbor[j] < 0 || a.neighbor[j] >= count) return false;
    }
  }
  for (int i = 0; i < out.num_stereo0D; ++i) {
    const inchi_Stereo0D& s = out.stereo0D[i];
    for (const AT_NUM n : s.neighbor) {
      if (n < 0 || n >= count) return false;
    }
    // Only the upper end is tested because NO_ATOM, which double bonds carry here, is negative.
    // BuildStructure skips tetrahedral elements with a negative centre itself.
    if (s.central_atom >= count) return false;
  }
  return true;
}

// The first double bond of the atom without cis/trans stereo.
QZBondBase* FirstUnmarkedDoubleBond(const QZAtomBase& atom) {
  for (const QZNbrLink link : QZAtomNbrs(atom)) {
    if (link.bond->GetOrder() == 2 && !link.bond->HasStereoSpecified(StereoKind::Bond)) return link.bond;
  }
  return nullptr;
}

// The structure of a well-formed InChI added to the molecule; false when unsupported
// stereo was dropped.
bool BuildStructure(QZMolBase& mol, const inchi_OutputStruct& out, bool relative, bool racemic) {
  // Holds the atoms in the library's numbering. The labelled hydrogens added below are left out of
  // it, otherwise neighbour and stereo numbers would point to the wrong atoms.
  std::vector<QZAtomBase*> atoms;
  atoms.reserve(static_cast<std::size_t>(out.num_atoms));
  for (int i = 0; i < out.num_atoms; ++i) {
    const inchi_Atom& in = out.atom[i];
    // The length is bounded because a name that fills the field need not end in a zero.
    const std::string name(in.elname, strnlen(in.elname, ATOM_EL_LEN));
    const unsigned element = QZGetAtomicNumFromSymbol(name.c_str());
    QZAtomBase* atom = mol.NewAtom(element);
    const unsigned isotope = IsotopeOf(in, element, name);
    if (isotope != 0) atom->SetIsotope(isotope);
    atom->SetFormalCharge(in.charge);
    atom->SetImplicitHCount(in.num_iso_H[0] > 0 ? static_cast<unsigned>(in.num_iso_H[0]) : 0);
    // Slots 1 to 3 count hydrogens by mass number. An implicit hydrogen count cannot carry a
    // label, so each becomes an atom: a count of 2 in slot 2 adds two deuterium atoms.
    for (unsigned k = 1; k <= NUM_H_ISOTOPES; ++k) {
      for (int n = 0; n < in.num_iso_H[k]; ++n) {
        QZAtomBase* hydrogen = mol.NewAtom(1);
        hydrogen->SetIsotope(k);
        mol.NewBond(atom, hydrogen, 1);
      }
    }
    atoms.push_back(atom);
  }
  // A bond may be listed at either atom or at both. The key puts the lower number first, so 1-3
  // and 3-1 are one entry and the first order seen stays. The map also makes bonds come out in
  // ascending order of atom pairs.
  std::map<std::pair<int, int>, unsigned> bonds;
  for (int i = 0; i < out.num_atoms; ++i) {
    const inchi_Atom& in = out.atom[i];
    for (int j = 0; j < in.num_bonds; ++j) {
      const int other = in.neighbor[j];
      bonds.emplace(std::minmax(i, other), in.bond_type[j] > 0 ? static_cast<unsigned>(in.bond_type[j]) : 1);
    }
  }
  for (const auto& [pair, order] : bonds) {
    // An atom listed as its own neighbour gets no bond.
    if (pair.first != pair.second) mol.NewBond(atoms[pair.first], atoms[pair.second], order);
  }

  bool unsupported = false;
  std::vector<QZAtomBase*> stereoAtoms;
  for (int i = 0; i < out.num_stereo0D; ++i) {
    const inchi_Stereo0D& s = out.stereo0D[i];
    if (s.type == INCHI_StereoType_DoubleBond) {
      // A stereo element names atoms, not a bond, so the bond is searched from the second slot,
      // the first of the two double-bonded atoms.
      QZBondBase* bond = FirstUnmarkedDoubleBond(*atoms[s.neighbor[1]]);
      if (bond == nullptr) continue;
      if (s.parity == INCHI_PARITY_UNDEFINED) {
        QZSetBondStereoByFirstNeighbours(*bond, StereoKind::Bond, StereoValue::None);
      } else if (s.parity == INCHI_PARITY_EVEN || s.parity == INCHI_PARITY_ODD) {
        // Stereo is set against the first neighbours in the molecule, which need not be the
        // library's reference atoms; exchanging one reference for the other substituent turns
        // trans into cis. Even parity with two heavy references gives trans, even parity with
        // exactly one hydrogen reference gives cis.
        const bool swap = atoms[s.neighbor[0]]->IsHydrogen() != atoms[s.neighbor[3]]->IsHydrogen();
        const bool trans = (s.parity == INCHI_PARITY_EVEN) != swap;
        QZSetBondStereoByFirstNeighbours(*bond, StereoKind::Bond, trans ? StereoValue::Trans : StereoValue::Cis);
      }
    } else if (s.type == INCHI_StereoType_Tetrahedral) {
      // Only a definite parity is used; an unknown or undefined centre is left without stereo.
      if (s.central_atom < 0 || (s.parity != INCHI_PARITY_EVEN && s.parity != INCHI_PARITY_ODD)) continue;
      QZAtomBase* centre = atoms[s.central_atom];
      const std::vector<QZAtomBase*> nbrs = NeighboursOf(*centre);
      bool differs = false;
      // Compares at most four neighbours, the size of the library's list. For a centre with three
      // neighbours the library's first slot holds the centre itself, so the lists differ at once,
      // the counterpart of the flip in AddTetrahedralStereo.
      for (std::size_t k = 0; k < std::min<std::size_t>(nbrs.size(), 4); ++k) {
        if (nbrs[k] != atoms[s.neighbor[k]]) differs = true;
      }
      // Even parity with equal lists gives 1 and with differing lists 2; odd parity gives the
      // reverse.
      const unsigned parity = (s.parity == INCHI_PARITY_EVEN) != differs ? 1 : 2;
      QZMDLSetAtomParity(centre, parity);
      stereoAtoms.push_back(centre);
    } else if (s.parity != INCHI_PARITY_UNDEFINED) {
      // Only noted here, so that one warning covers all such elements. The rest of the structure
      // is still built, and the molecule is complete apart from this stereo although the result is
      // false.
      unsupported = true;
    }
  }
  if (unsupported) QZGlobalErrorHandler.Warning("Ignoring unsupported allene and cumulene stereochemistry");

  // The two flags exclude each other. With both set no group is made, and the centres keep their
  // plain parities.
  if (relative && racemic) {
    QZGlobalErrorHandler.Warning("Ambiguous rel/rac stereochemistry detected");
  } else if ((relative || racemic) && !stereoAtoms.empty()) {
    // Relative stereo puts all centres in one "or" group, racemic stereo in one "and" group.
    if (mol.NewGroup(relative ? QZGroupType::MDLOr : QZGroupType::MDLAnd, stereoAtoms) == nullptr) {
      QZGlobalErrorHandler.Warning("Unable to create stereogroup");
    }
  }
  QZMakeHydrogensImplicit(mol, false, false, true);
  // The loop above only stored parities on the atoms; this step turns them into stereo.
  QZMDLAtomStereoFromParity(mol);
  return !unsupported;
}

// Reading and writing for the dispatch table.
bool ReadInChILine(qzmolistream& in, QZMolBase& mol, std::uint32_t) {
  // The buffer is kept per thread, so its memory is reused from line to line without sharing
  // between threads.
  thread_local std::string line;  // whole lines: a cut line could read as another structure
  for (;;) {
    if (!in.GetStream().getline(line)) return false;
    // Empty lines, lines that start with a blank or tab, and "#" lines are passed over, so they do
    // not end the reading.
    if (line.empty() || line[0] == '\0' || line[0] == '\t' || line[0] == ' ' || line[0] == '#') continue;
    // The line is consumed even when it does not parse, so a later call goes on with the next one.
    return QZParseInChI(mol, line);
  }
}

// One line of the InChI or InChIKey and the title. A molecule that has none (more than
// 1023 atoms, wild-card atoms, ...: QZCreateInChI has warned why) writes nothing, not
// even the title, and answers false: a line without an InChI is no record any reader
// reads.
bool WriteLine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor, bool key) {
  std::string text = MakeBareText(mol, flavor, "QZWriteMolecule", key);
  // Tested before the title is added, since a title would make an empty text look like a result.
  if (text.empty()) return false;
  AppendTitle(text, mol, flavor);
  QZPlatform::qzostream& os = out.GetStream();
  os.write(text);
  os << '\n';
  return true;
}

bool WriteInChILine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  return WriteLine(out, mol, flavor, false);
}

bool WriteInChIKeyLine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  return WriteLine(out, mol, flavor, true);
}

std::unique_ptr<QZTokenizerBase> InChITokenizer(std::uint32_t) { return std::make_unique<QZINCHITokenizer>(); }

constexpr std::uint32_t kDefaultOutput =
    QZGenericFlavor::PerceiveRings | QZOFlavor::InChI::Stereo | QZOFlavor::InChI::Title;

constexpr QZFormatDescriptor kInChI{
    .code = QZFormat::INCHI,
    .record = {"IUPAC InChI", {"inchi"}, true, true, QZGenericFlavor::PerceiveRings, kDefaultOutput,
               QZFormatBitsRule::Subset(0), QZFormatBitsRule::Subset(QZOFlavor::InChI::All), false},
    .read = &ReadInChILine,
    .write = &WriteInChILine,
    .tokenizer = &InChITokenizer,
    .multiRead = QZMultiRead::Single,
    .multiWrite = QZMultiWrite::ActiveConformer,
};

// Has neither reader nor tokenizer: a key is a hash, and no structure can be computed from it.
constexpr QZFormatDescriptor kInChIKey{
    .code = QZFormat::INCHIKEY,
    .record = {"IUPAC InChI Key", {"inchikey"}, false, true, QZGenericFlavor::PerceiveRings, kDefaultOutput,
               QZFormatBitsRule::Never(), QZFormatBitsRule::Subset(QZOFlavor::InChI::All), false},
    .write = &WriteInChIKeyLine,
    .multiWrite = QZMultiWrite::ActiveConformer,
};

// Runs during static initialisation. The key format is registered only if registering InChI
// returned true.
const bool kRegistered = QZRegisterFormat(kInChI) && QZRegisterFormat(kInChIKey);

}  // namespace

std::mutex& QZGetInChILibraryMutex() {
  // A local static is constructed on first use, also when that happens during static
  // initialisation. Other code that calls the library should take this same mutex.
  static std::mutex mutex;
  return mutex;
}

QZInChIOptions QZInChIOptionsFromFlavor(std::uint32_t flavor) {
  // Options without a bit here, such as MakeKey and WildcardAtoms, keep their defaults;
  // MakeBareText sets MakeKey afterwards. A flavor of 0x03 turns on AddHydrogens and Stereo.
  QZInChIOptions options;
  options.AddHydrogens = (flavor & 0x01) != 0;
  options.Stereo = (flavor & 0x02) != 0;
  options.PerceiveChirality = (flavor & 0x04) != 0;
  options.FixedHydrogens = (flavor & 0x08) != 0;
  options.ReconnectMetals = (flavor & 0x10) != 0;
  options.RelativeStereo = (flavor & 0x20) != 0;
  options.RacemicStereo = (flavor & 0x40) != 0;
  options.TimeoutSeconds = 60;
  return options;
}

std::string QZInChIOptionString(const QZInChIOptions& options) {
  std::string text;
  const auto word = [&text](const char* w) {
    text += " -";
    text += w;
  };
  // Hydrogens are added by the library unless told otherwise, so the word is written when the
  // option is off. With Stereo on, a timeout of 60 and nothing else set, the text is " -DoNotAddH
  // -W60".
  if (!options.AddHydrogens) word("DoNotAddH");
  // At most one of the three stereo words is written. Relative goes before racemic, and either of
  // them overrides Stereo being off.
  if (options.RelativeStereo) {
    word("SRel");
  } else if (options.RacemicStereo) {
    word("SRac");
  } else if (!options.Stereo) {
    word("SNon");
  }
  if (options.UnknownStereoAlways) word("SUU");
  if (options.DistinctUnknownStereo) word("SLUUD");
  if (options.FixedHydrogens) word("FixedH");
  if (options.ReconnectMetals) word("RecMet");
  if (options.WildcardAtoms) word("NPZz");
  if (options.TimeoutSeconds != 0) {
    word("W");
    text += std::to_string(options.TimeoutSeconds);
  }
  return text;
}

std::string QZCreateInChI(const QZMolBase& mol, const QZInChIOptions& options) {
  // The copy takes the explicit hydrogens added below, so the caller's molecule stays unchanged.
  const std::unique_ptr<QZMolBase> copy(QZNewMolCopy(mol, 1));
  // The atoms are drained into a list first because the loop adds atoms to the molecule it walks
  // over.
  for (QZAtomBase* atom : QZDrainIter(copy->GetAtoms())) {
    if (atom->HasStereoSpecified(StereoKind::Atom)) QZMakeAtomHydrogensExplicit(*copy, *atom);
  }
  // Must follow the step that adds hydrogens: they need positions too, and they count towards the
  // limit of 1023.
  const AtomNumbers numbers(*copy);
  const std::size_t count = numbers.atoms.size();
  if (count == 0 || count > kMaxAtoms) {
    QZGlobalErrorHandler.Warning(
        "QZCreateInChI: InChI only supports molecules with between 1 and 1023 atoms! (note: large molecule "
        "support is experimental)");
    return {};
  }
  for (const QZAtomBase* atom : numbers.atoms) {
    if (atom->IsHydrogen() && atom->GetIsotope() > 3) {
      QZGlobalErrorHandler.Warning("QZCreateInChI: InChI does not support hydrogen isotopes beyond [3H]!");
      return {};
    }
  }
  // Kept in a named, non-const string because the library takes a plain char pointer that must
  // stay valid through the call.
  std::string optionText = QZInChIOptionString(options);
  inchi_Input input{};
  if (!Narrow(static_cast<long long>(count), kUnsignedToShort, "num atoms", input.num_atoms)) return {};
  // Sized once and not resized later, so the pointer put into the input stays good. The zeroed
  // entries are what FillAtom relies on.
  std::vector<inchi_Atom> atoms(count, inchi_Atom{});
  std::vector<inchi_Stereo0D> stereo;
  for (std::size_t i = 0; i < count; ++i) {
    const QZAtomBase& atom = *numbers.atoms[i];
    if (!FillAtom(*copy, atom, numbers, options.WildcardAtoms, atoms[i])) return {};
    if (atom.HasStereoSpecified(StereoKind::Atom) && !AddTetrahedralStereo(atom, numbers, stereo)) return {};
  }
  for (const QZBondBase* bond : QZDrainIter(copy->GetBonds())) {
    if (bond->HasStereoSpecified(StereoKind::Bond) && !AddDoubleBondStereo(*bond, numbers, stereo)) return {};
  }
  if (!Narrow(static_cast<long long>(stereo.size()), kCountToShort, "num stereo", input.num_stereo0D)) return {};
  input.atom = atoms.data();
  input.stereo0D = stereo.empty() ? nullptr : stereo.data();
  input.szOptions = optionText.data();

  // Wild-card atoms go through the extended input, whose call names them "Zz" (the
  // library's pseudo-element; the option "NPZz" admits it); nothing of the polymer or
  // V3000 extensions is passed.
  const bool anyWildcard = std::any_of(numbers.atoms.begin(), numbers.atoms.end(),
                                       [](const QZAtomBase* atom) { return atom->GetAtomicNum() == 0; });
  InChIOutput output;
  int code;
  // The two calls take different input types but fill the same output. Each branch holds the mutex
  // for its call only, so messages are handled without it.
  if (anyWildcard) {
    inchi_InputEx extended{};
    extended.atom = input.atom;
    extended.stereo0D = input.stereo0D;
    extended.szOptions = input.szOptions;
    extended.num_atoms = input.num_atoms;
    extended.num_stereo0D = input.num_stereo0D;
    const std::lock_guard<std::mutex> lock(QZGetInChILibraryMutex());
    code = GetINCHIEx(&extended, &output);
  } else {
    const std::lock_guard<std::mutex> lock(QZGetInChILibraryMutex());
    code = GetINCHI(&input, &output);
  }
  if (code != inchi_Ret_OKAY && HasText(output.szMessage)) {
    // Library warnings are common for usable results and go to the debug level; other codes are
    // reported as warnings.
    if (code == inchi_Ret_WARNING) {
      QZGlobalErrorHandler.Debug("%s", output.szMessage);
    } else {
      QZGlobalErrorHandler.Warning("%s", output.szMessage);
    }
  }
  // The text, not the return code, decides about failure: a result that came with a warning is
  // still used.
  if (!HasText(output.szInChI)) {
    QZGlobalErrorHandler.Warning("QZCreateInChI: No InChI string generated!");
    return {};
  }
  std::string result = output.szInChI;
  // The key is a hash of the finished text, computed in the call's own buffers: no mutex.
  if (options.MakeKey) {
    // An InChIKey has 27 characters, so 32 bytes leave room for its terminating zero.
    char key[32] = {};
    if (GetINCHIKeyFromINCHI(result.c_str(), 0, 0, key, nullptr, nullptr) != INCHIKEY_OK) {
      QZGlobalErrorHandler.Warning("QZCreateInChI: No InChIKey generated!");
      return {};
    }
    key[sizeof key - 1] = '\0';
    result = key;
  }
  // Follows on a line of its own, after the key as well when a key was asked for.
  if (options.AppendAuxInfo && HasText(output.szAuxInfo)) {
    result += '\n';
    result += output.szAuxInfo;
  }
  return result;
}

// Perception is done on `mol` itself, so the molecule may come back with changed aromaticity and
// stereo.
std::string QZMakeInChIText(QZMolBase& mol, std::uint32_t flavor, const char* caller) {
  return MakeText(mol, flavor, caller, false);
}

std::string QZMakeInChIKeyText(QZMolBase& mol, std::uint32_t flavor, const char* caller) {
  return MakeText(mol, flavor, caller, true);
}

// Picks its reference atoms in the same way as AddDoubleBondStereo does on writing. False when
// either end has no neighbour besides the other end.
bool QZSetBondStereoByFirstNeighbours(QZBondBase& bond, unsigned kind, unsigned value) {
  QZAtomBase* begin = bond.GetBeginAtom();
  QZAtomBase* end = bond.GetEndAtom();
  if (begin == nullptr || end == nullptr) return false;
  QZAtomBase* beginRef = FirstNeighbourOtherThan(*begin, end);
  QZAtomBase* endRef = FirstNeighbourOtherThan(*end, begin);
  if (beginRef == nullptr || endRef == nullptr) return false;
  return bond.SetStereo({beginRef, endRef}, kind, value);
}

bool QZParseInChI(QZMolBase& mol, const std::string& text) {
  std::string inchi = text;
  if (text.size() >= 7) {
    const std::size_t p = text.find("AuxInfo");
    if (p != std::string::npos) {
      mol.SetData<std::string>("InChIAuxInfo", text.substr(p));
      // Also drops the one separator character in front of "AuxInfo".
      if (p > 0) inchi = text.substr(0, p - 1);
    }
  }
  // The first blank ends the InChI and the rest of the line is the title: "InChI=1S/CH4/h1H4
  // methane" gives the title "methane". Auxiliary data has been cut off by now and cannot get into
  // the title.
  const std::size_t blank = inchi.find_first_of(" \t\v");
  if (blank != std::string::npos) {
    const std::size_t start = blank + 1;
    const std::size_t stop = inchi.find_first_of("\r\n", start);
    mol.SetTitle(inchi.substr(start, stop == std::string::npos ? std::string::npos : stop - start));
    inchi.resize(blank);
  }
  // The layers "/s2" and "/s3" mark relative and racemic stereo. They are searched for after the
  // title is removed, so a title that contains such text has no effect.
  const bool relative = inchi.find("/s2") != std::string::npos;
  const bool racemic = inchi.find("/s3") != std::string::npos;
  // Stops malformed text before it reaches the library. A title or auxiliary data found above
  // stays on the molecule even so.
  if (!QZIsWellFormedInChI(inchi)) {
    QZGlobalErrorHandler.Warning("QZParseInChI failed on '%s'", inchi.c_str());
    return false;
  }
  inchi_InputINCHI input{};
  input.szInChI = inchi.data();
  input.szOptions = nullptr;
  StructOutput output;
  int code;
  {
    // The inner block releases the mutex before the structure is checked and built.
    const std::lock_guard<std::mutex> lock(QZGetInChILibraryMutex());
    code = GetStructFromINCHI(&input, &output);
  }
  // A library warning is accepted as success, but the structure must pass the range checks in
  // either case.
  if ((code != inchi_Ret_OKAY && code != inchi_Ret_WARNING) || !IsSaneStructure(output)) {
    QZGlobalErrorHandler.Warning("QZParseInChI failed on '%s'", inchi.c_str());
    if (HasText(output.szMessage)) QZGlobalErrorHandler.Warning("LibInChI: %s", output.szMessage);
    if (HasText(output.szLog)) QZGlobalErrorHandler.Warning("LibInChI: %s", output.szLog);
    return false;
  }
  return BuildStructure(mol, output, relative, racemic);
}

}  // namespace QZChem
