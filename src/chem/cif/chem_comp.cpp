/*
 * Turns component definitions, atoms and bonds keyed by atom name, into bonds of a molecule. Bond
 * type text becomes an enum value and then a numeric order, with 0 for types that have none. One
 * path adds a component's bonds to the atoms of a residue already in a molecule, the other builds
 * a whole molecule from the component alone. Both look atoms up by trimmed name, so bond ids must
 * arrive trimmed, and both mark the bonds they create with the same flag.
 */
#include "chem/cif/internal/chem_comp.h"

#include <cctype>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "chem/cif/mmcif_names.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/perceive/connectivity.h"
#include "system/error_handler.h"
#include "system/string_edit.h"

namespace QZChem {

namespace {

// Lowers the text alone, so the prefix must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool SetFlag(QZSystem::QZBase& object, const char* name) { return object.SetData<bool>(name, true); }

}  // namespace

// Matches by four-letter prefix, so "SING" and "single" both give Single. Null values and
// "cova..." succeed as Unspecified; unknown text gives Unspecified too, but returns false so that
// the caller can warn.
bool QZParseChemCompBondType(std::string_view text, QZChemCompBondType& type) {
  type = QZChemCompBondType::Unspecified;
  if (text.empty() || text == "?" || text == ".") return true;
  if (text == "1.5") {
    type = QZChemCompBondType::Delocalized;
    return true;
  }
  if (text.size() < 3) return false;
  static constexpr std::pair<std::string_view, QZChemCompBondType> kTypes[] = {
      {"sing", QZChemCompBondType::Single},    {"doub", QZChemCompBondType::Double},
      {"trip", QZChemCompBondType::Triple},    {"arom", QZChemCompBondType::Aromatic},
      {"delo", QZChemCompBondType::Delocalized}, {"meta", QZChemCompBondType::Metal},
      {"cova", QZChemCompBondType::Unspecified},
  };
  for (const auto& [prefix, value] : kTypes) {
    if (StartsWithNoCase(text, prefix)) {
      type = value;
      return true;
    }
  }
  return false;
}

// Aromatic, Delocalized, Metal and Unspecified share 0, so callers that must tell them apart test
// the type itself.
unsigned QZChemCompBondOrder(QZChemCompBondType type) {
  switch (type) {
    case QZChemCompBondType::Single: return 1;
    case QZChemCompBondType::Double: return 2;
    case QZChemCompBondType::Triple: return 3;
    default: return 0;
  }
}

QZChemCompBondType QZChemCompBondTypeOfOrder(unsigned order) {
  switch (order) {
    case 1: return QZChemCompBondType::Single;
    case 2: return QZChemCompBondType::Double;
    case 3: return QZChemCompBondType::Triple;
    default: return QZChemCompBondType::Unspecified;
  }
}

// Each text parses back to its own type: "metal" by its prefix "meta", "." as a null value.
const char* QZChemCompBondTypeText(QZChemCompBondType type) {
  switch (type) {
    case QZChemCompBondType::Single: return "sing";
    case QZChemCompBondType::Double: return "doub";
    case QZChemCompBondType::Triple: return "trip";
    case QZChemCompBondType::Aromatic: return "arom";
    case QZChemCompBondType::Delocalized: return "delo";
    case QZChemCompBondType::Metal: return "metal";
    case QZChemCompBondType::Unspecified: break;
  }
  return ".";
}

// Atoms are expected to be those of the one residue, since they are matched by name alone.
// Components sharing the residue's name are applied in turn, so a later one overrides the orders
// set by an earlier one.
void QZApplyChemCompBonds(QZMolBase& mol, const std::vector<QZAtomBase*>& atoms,
                          const std::vector<QZChemComp>& comps, const QZResidue& residue) {
  if (atoms.empty()) return;
  // The atoms by trimmed name, one per alternate location: the first in list order.
  std::unordered_map<std::string, std::vector<QZAtomBase*>> byName;
  bool indexed = false;
  // Run on the first component that matches, so a residue without one costs no indexing.
  const auto index = [&] {
    for (QZAtomBase* atom : atoms) {
      std::vector<QZAtomBase*>& named = byName[QZSystem::QZTrimSpaces(atom->GetName())];
      const char altLoc = QZAtomGetResidue(*atom).GetAltLoc();
      bool seen = false;
      for (const QZAtomBase* other : named) seen = seen || QZAtomGetResidue(*other).GetAltLoc() == altLoc;
      if (!seen) named.push_back(atom);
    }
    indexed = true;
  };
  for (const QZChemComp& comp : comps) {
    if (comp.name != residue.GetName()) continue;
    if (!indexed) index();
    for (const QZChemCompBond& bond : comp.bonds) {
      const unsigned order = QZChemCompBondOrder(bond.type);
      // Types without an order leave the atoms' bonds untouched.
      if (order == 0) {
        QZSystem::QZGlobalErrorHandler.Warning("Incorrect bond type from input file.");
        continue;
      }
      const auto first = byName.find(bond.id1);
      const auto second = byName.find(bond.id2);
      if (first == byName.end() || second == byName.end()) continue;
      for (QZAtomBase* a1 : first->second) {
        // With CA at locations A and B and CB at one, both CA atoms are tried against CB, and each
        // compatible pair is bonded.
        for (QZAtomBase* a2 : second->second) {
          if (a1 == a2 || !QZAtomsAltLocCompatible(*a1, *a2, true)) continue;
          QZBondBase* made = mol.GetBond(a1, a2);
          // An existing bond takes the component's order but not the flag, which marks newly made
          // bonds.
          if (made != nullptr) {
            made->SetOrder(order);
          } else {
            made = mol.NewBond(a1, a2, order);
            if (made == nullptr) continue;
            made->SetData<bool>(QZGetMMCIFSpecBondFlagTag(), true);
          }
          made->SetAromatic(bond.aromatic);
          SetFlag(*a1, "__ChemComp_FLAG__");
          SetFlag(*a2, "__ChemComp_FLAG__");
        }
      }
    }
  }
}

// Clears the molecule first, so its earlier content is lost even when the result is false. False
// means that a bond could not be made or has a type refused below.
bool QZChemCompToMolecule(QZMolBase& mol, const QZChemComp& comp) {
  mol.Clear();
  mol.SetDimension(3);
  mol.SetTitle(comp.name);
  QZResidue residue;
  residue.SetName(comp.name);
  // The last atom of each trimmed name.
  std::unordered_map<std::string, QZAtomBase*> byName;
  for (const QZChemCompAtom& source : comp.atoms) {
    QZAtomBase* atom = mol.NewAtom(source.atomicNum);
    if (atom == nullptr) continue;
    QZSetPaddedAtomName(*atom, source.id);
    QZAtomSetResidue(*atom, residue);
    if (comp.hasCoordinates) {
      // Null coordinates are read as NaN and placed at 0.
      const auto finite = [](double value) { return std::isnan(value) ? 0.0 : value; };
      const double xyz[3] = {finite(source.x), finite(source.y), finite(source.z)};
      mol.SetCoords(atom, xyz);
    }
    // Every charge is kept as a partial charge: -1 is stored as both partial and formal, 0.25 as
    // partial alone. The 1000 bound keeps the cast to int in range.
    atom->SetPartialCharge(source.charge);
    // Integral charges, negative ones too, are formal charges.
    if (std::isfinite(source.charge) && std::fabs(source.charge) <= 1000.0 &&
        source.charge == std::trunc(source.charge))
      atom->SetFormalCharge(static_cast<int>(source.charge));
    byName[QZSystem::QZTrimSpaces(atom->GetName())] = atom;
  }
  bool complete = true;
  for (const QZChemCompBond& bond : comp.bonds) {
    const auto first = byName.find(bond.id1);
    const auto second = byName.find(bond.id2);
    if (first == byName.end() || second == byName.end()) {
      QZSystem::QZGlobalErrorHandler.Warning("Bond between %s and %s is incorrect.", bond.id1.c_str(),
                                             bond.id2.c_str());
      complete = false;
      continue;
    }
    // Stops at once, leaving the atoms and the bonds made so far in the molecule.
    if (bond.type == QZChemCompBondType::Aromatic || bond.type == QZChemCompBondType::Delocalized) return false;
    // A bond listed twice is made once; an atom bonded to itself is no bond.
    if (first->second == second->second) {
      QZSystem::QZGlobalErrorHandler.Warning("Bond between %s and %s is incorrect.", bond.id1.c_str(),
                                             bond.id2.c_str());
      complete = false;
      continue;
    }
    // The first listing's order stands, unlike in QZApplyChemCompBonds, where a later one replaces
    // it.
    if (mol.GetBond(first->second, second->second) != nullptr) continue;
    // Metal and Unspecified bonds are made here with order 0.
    QZBondBase* made = mol.NewBond(first->second, second->second, QZChemCompBondOrder(bond.type));
    if (made == nullptr) {
      complete = false;
      continue;
    }
    // The file's bond: perception after the read neither adds to the component's bonds
    // by distance nor changes their orders.
    made->SetData<bool>(QZGetMMCIFSpecBondFlagTag(), true);
    if (bond.aromatic) made->SetAromatic(true);
  }
  return complete;
}

}  // namespace QZChem
