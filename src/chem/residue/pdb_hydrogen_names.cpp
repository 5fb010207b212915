/*
 * Names hydrogens after the heavy atom that carries them, and builds names from element and number
 * where there is nothing to derive one from. The per-atom and the per-molecule entry points settle
 * how many hydrogens an atom has and hand over to the same naming routine. It needs that count
 * before the first name, because a single hydrogen gets no digit, a pair may start at 2 and larger
 * sets start at 1. Names are built in a buffer of four characters plus a NUL, and the hydrogen's
 * residue is replaced in the same pass.
 */
#include "chem/residue/pdb_hydrogen_names.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "chem/model/atom.h"
#include "chem/model/elements.h"
#include "chem/model/mol.h"
#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "system/error_handler.h"
#include "system/stack_array.h"

namespace QZChem {

namespace {

// Residue indices the naming rules single out.
unsigned ResidueIndexOf(const char* name) {
  return QZGetResidueIndex(name);
}

}  // namespace

void QZSetPDBHydrogenNames(QZAtomBase& atom) {
  if (atom.GetAtomicNum() == 1) return;
  const unsigned count = atom.GetTotalHCount();
  if (count != 0) QZNamePDBHydrogens(atom, count);
}

void QZSetPDBHydrogenNamesForMolecule(QZMolBase& mol) {
  const unsigned bound = mol.GetMaxAtomIdx();
  if (bound == 0) return;
  QZSystem::QZStackArray<unsigned> counts(bound);
  // The counters are incremented below and so must start at zero. Counting is a pass of its own
  // because the naming needs an atom's total before its first hydrogen is named.
  std::memset(counts.data(), 0, bound * sizeof(unsigned));
  bool any = false;
  {
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      const QZAtomBase* atom = atoms->Target();
      if (atom->GetAtomicNum() != 1) continue;
      std::unique_ptr<QZAtomIter> nbrs(atom->GetAtoms());
      if (!nbrs->IsValid()) continue;
      const QZAtomBase* heavy = nbrs->Target();
      if (heavy->GetAtomicNum() == 1 || heavy->GetIdx() >= bound) continue;
      ++counts[heavy->GetIdx()];
      any = true;
    }
  }
  if (!any) return;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    if (atom->GetIdx() < bound && counts[atom->GetIdx()] != 0) QZNamePDBHydrogens(*atom, counts[atom->GetIdx()]);
  }
}

void QZNamePDBHydrogens(QZAtomBase& atom, unsigned n) {
  static const unsigned kFormyl = ResidueIndexOf("FOR");
  static const unsigned kUnknownLigand = ResidueIndexOf("UNL");
  static const unsigned kWater = ResidueIndexOf("HOH");
  static const unsigned kProline = ResidueIndexOf("PRO");

  const QZResidue residue = QZAtomGetResidue(atom);
  const unsigned residueIndex = QZGetResidueIndex(residue);
  const char* name = atom.GetName();
  const std::size_t nameLength = name != nullptr ? std::strlen(name) : 0;

  // The two characters the hydrogens' names end in.
  char suffix[2] = {' ', ' '};
  if (nameLength >= 4) {
    if (std::strncmp(name, " C  ", 4) == 0 && nameLength == 4) {
      suffix[0] = residueIndex == kFormyl ? '1' : '\'';
    } else {
      // The heavy atom's name without its first two characters: " CB " leaves "B ", so a single
      // hydrogen on it becomes " HB ".
      suffix[0] = name[2];
      suffix[1] = name[3];
    }
  }
  char buffer[5] = {'\0', '\0', suffix[0], suffix[1], '\0'};
  char digit = '1';
  const bool water = residueIndex == kWater;

  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) {
    QZAtomBase* h = nbrs->Target();
    if (h->GetAtomicNum() != 1) continue;

    const QZResidue& own = QZAtomGetResidue(*h);
    // The copy is completed from the hydrogen's own residue before QZAtomSetResidue replaces that
    // one.
    QZResidue copy = residue;
    if (own.GetOccupancy() != 1.0f) copy.SetOccupancy(own.GetOccupancy());
    if (own.GetBFactor() != 0.0f) copy.SetBFactor(own.GetBFactor());
    copy.SetSerialNumber(own.GetSerialNumber());
    QZAtomSetResidue(*h, copy);

    // Hydrogens here keep a name they already have; a nameless one gets its element and its own
    // index plus one, not a name derived from the heavy atom.
    if (residueIndex == kUnknownLigand) {
      const char* hName = h->GetName();
      const std::size_t hLength = hName != nullptr ? std::strlen(hName) : 0;
      if (hLength != 0) {
        std::memcpy(buffer, hName, hLength < 4 ? hLength : 4);
        // A one-character name: the second character is a blank.
        if (hLength == 1) buffer[1] = ' ';
      } else {
        QZMakePDBAtomName(*h, buffer, 0);
      }
      h->SetName(buffer);
      continue;
    }

    buffer[0] = ' ';
    unsigned letterAt = 1;
    if (n >= 2) {
      const bool nitrogen = atom.GetAtomicNum() == 7;
      // A pair is numbered 2 and 3 instead of 1 and 2, except on water and on nitrogens outside
      // proline: " CB " with two hydrogens gives " HB2" and " HB3", with three " HB1" to " HB3".
      const unsigned offset = (n == 2 && !water && (!nitrogen || residueIndex == kProline)) ? 1 : 0;
      unsigned digitAt = water ? 2 : 3;
      // A heavy name that uses its fourth character leaves no room for a leading blank, so
      // everything shifts left: " ND2" puts D and 2 in the middle, H in front and the digit last,
      // giving "HD21" and "HD22".
      if (nameLength == 4 && name[3] != ' ') {
        buffer[1] = name[2];
        buffer[2] = name[3];
        letterAt = 0;
      }
      // A plain " N  " has no letter to carry over, so the digit follows the H directly: " H1 ".
      if (nameLength > 2 && name[1] == 'N' && name[2] == ' ') digitAt = 2;
      const int value = digit + static_cast<int>(offset);
      if (value > '9') {
        QZSystem::QZGlobalErrorHandler.Warning("Can't create PDB name when there are more than 9 hydrogens on an atom.");
        return;
      }
      buffer[digitAt] = static_cast<char>(value);
      ++digit;
    }
    const unsigned isotope = h->GetIsotope();
    buffer[letterAt] = isotope == 2 ? 'D' : isotope == 3 ? 'T' : 'H';
    h->SetName(buffer);
  }
}

void QZMakePDBAtomName(const QZAtomBase& atom, char* buffer, unsigned k) {
  if (k == 0) k = atom.GetIdx() + 1;
  const char* symbol = QZGetAtomicSymbol(atom.GetAtomicNum());
  if (symbol == nullptr || symbol[0] == '\0') {
    std::memcpy(buffer, " UNK", 5);
    return;
  }
  char digits[16];
  if (symbol[1] == '\0') {
    // Left-aligned in three places: 7 gives "7  " and so " C7 ", while 123 fills all three and
    // pushes out the leading blank, "C123". Of a longer number the first three digits are used.
    std::snprintf(digits, sizeof digits, "%-3u", k);
    if (digits[2] == ' ') {
      buffer[0] = ' ';
      buffer[1] = symbol[0];
      buffer[2] = digits[0];
      buffer[3] = digits[1];
    } else {
      buffer[0] = symbol[0];
      buffer[1] = digits[0];
      buffer[2] = digits[1];
      buffer[3] = digits[2];
    }
  } else {
    std::snprintf(digits, sizeof digits, "%-2u", k);
    buffer[0] = symbol[0];
    buffer[1] = static_cast<char>(symbol[1] >= 'a' && symbol[1] <= 'z' ? symbol[1] - 'a' + 'A' : symbol[1]);
    buffer[2] = digits[0];
    buffer[3] = digits[1];
  }
  buffer[4] = '\0';
}

}  // namespace QZChem
