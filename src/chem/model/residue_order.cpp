/*
 * Sorts a molecule's atoms into PDB order through one key per atom, so the molecule itself changes
 * only at the end. KeyLess compares two keys by residue, hetero flag, hydrogen, atom name and
 * alternate location, stopping at the first difference. For the name step, the residue's index
 * selects the atom-name table, an explicit order list, no order at all, or a plain character
 * comparison. The stable sort keeps atoms that compare equal in their previous order, and the
 * single-pair test uses the same keys.
 */
#include "chem/model/residue_order.h"

#include <array>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "system/stable_sort.h"

namespace QZChem {

namespace {

using Name4 = std::array<char, 4>;

// Names that differ only after the fourth character become equal here: HG111 and HG112 both turn
// into HG11.
Name4 PadName(std::string_view name) {
  Name4 padded = {' ', ' ', ' ', ' '};
  for (std::size_t i = 0; i < padded.size() && i < name.size(); ++i) padded[i] = name[i];
  return padded;
}

// Nucleotide backbone prefix shared by most order lists.
#define QZ_NUCLEOTIDE_BACKBONE \
  " O3P OXT P   O1P O2P O5' O5* C5' C5* C4' C4* O4' O4* C3' C3* O3' O3* C2' C2* O2' O2* "

// The standard atom order of residues whose names the atom-name table does not cover,
// by residue index: four-character entries read in list order.
struct OrderList {
  unsigned residueIndex;
  std::string_view names;
};

// An atom's rank is its position in the text. Entries are exactly four characters including the
// leading blank, so one blank too many or too few shifts every later name. The backbone prefix
// ends with the leading blank of the entry that follows it. Because of that blank, the entry for P
// matches a name stored as blank, P, but not one that starts with P.
constexpr OrderList kOrderLists[] = {
    {35, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N9  C8  N7  C5  C6  N6  N1  C2  N3  C4 "},
    {41, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N9  C8  N7  C5  C6  N6  N1  C2  N3  C4 "},
    {36, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N1  C2  O2  N3  C4  N4  C5  C6 "},
    {42, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N1  C2  O2  N3  C4  N4  C5  C6 "},
    {37, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N9  C8  N7  C5  C6  O6  N1  C2  N2  N3  C4 "},
    {43, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N9  C8  N7  C5  C6  O6  N1  C2  N2  N3  C4 "},
    {39, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N1  C2  O2  N3  C4  O4  C5  C5M C6 "},
    {45, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N1  C2  O2  N3  C4  O4  C5  C5M C6 "},
    {40, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N1  C2  O2  N3  C4  O4  C5  C6 "},
    {46, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N1  C2  O2  N3  C4  O4  C5  C6 "},
    {50, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N9  C8  N7  C5  C6  N6  N1  CM1 C1  C2  N3  C4 "},
    {51, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N9  C8  N7  C5  C6  O6  N1  C2  N2  CM2 C2A N3  C4 "},
    {52, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N1  C2  O2  N3  C4  N4  C5  C5A C6  CM5"},
    {53, " N1  C2  N3  C4  C5  C5M C6  O2  O4  C1' C1* C2' C2* O2' O2* C3' C3* C4' C4* O3' O3* "
         "O4' O4* C5' C5* O5' O5* P   OP1 OP2 OP3 OXT"},
    {54, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N9  C8  N7  C7  C5  C6  O6  N1  C2  N2  N3  C4  CM7"},
    {56, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N9  C8  N7  C5  C6  O6  N1  C2  N2  C2A C2B N3  C4  CM1 CM2"},
    {57, QZ_NUCLEOTIDE_BACKBONE "C2A C1' C1* N1  C2  O2  N3  C4  N4  C5  C6 "},
    {58, QZ_NUCLEOTIDE_BACKBONE "C2A C1' C1* N9  C8  N7  C5  C6  O6  N1  C2  N2  N3  C4 "},
    {59, " N1  C2  N3  C4  C5  C6  O2  O4  C1' C1* C2' C2* O2' O2* C3' C3* C4' C4* O3' O3* O4' O4* "
         "C5' C5* O5' O5* P   OP1 OP2 OP3 OXT"},
    {60, QZ_NUCLEOTIDE_BACKBONE "C1' C1* N9  C8  N7  C5  C6  O6  N1  C2  N2  N3  C3  C4  C10 C11 C12 "
         "C13 C14 C15 C16 O17 O18 C19 N20 C21 O22 O23 C24"},
    {84, " N   CA  CB  CG  CD  NE  C   O  "},
    {102, " PB  O1B O2B O3B PA  O1A O2A O3A O5* C5* C4* O4* C3* O3* C2* O2* C1* N9  C8  N7  C5  C6 "
          " N6  N1  C2  N3  C4 "},
    {105, " PG  O1G O2G O3G PB  O1B O2B O3B PA  O1A O2A O3A O5* C5* C4* O4* C3* O3* C2* O2* C1* N9 "
          " C8  N7  C5  C6  N6  N1  C2  N3  C4 "},
    {106, " C1  C2  O1  S2 "},
    {107, " S   O   C1  C2 "},
    {109, " C1  C2  O  "},
    {110, "AP  AO1 AO2 AO5*AC5*AC4*AO4*AC3*AO3*AC2*AO2*AC1*AN9 AC8 AN7 AC5 AC6 AN6 AN1 AC2 AN3 AC4 "
          " N1  C2  O2  N3  C4  O4  C4A N5  C5A C6  C7  C7M C8  C8M C9  C9A N10 C10 C1* C2* O2* C3* "
          "O3* C4* O4* C5* O5* P   O1P O2P O3P"},
    {112, "FE   CHA CHB CHC CHD N A C1A C2A C3A C4A CMA CAA CBA CGA O1A O2A N B C1B C2B C3B C4B CMB "
          "CAB CBB N C C1C C2C C3C C4C CMC CAC CBC N D C1D C2D C3D C4D CMD CAD CBD CGD O1D O2D"},
    {116, "AP  AO1 AO2 AO5*AC5*AC4*AO4*AC3*AO3*AC2*AO2*AC1*AN9 AC8 AN7 AC5 AC6 AN6 AN1 AC2 AN3 AC4 "
          " O3 NP  NO1 NO2 NO5*NC5*NC4*NO4*NC3*NO3*NC2*NO2*NC1*NN1 NC2 NC3 NC7 NO7 NN7 NC4 NC5 NC6 "},
    {117, " C1  C2  C3  C4  C5  C6  C7  C8  N2  O3  O4  O5  O6  O7 "},
    {124, " S   O  "},
};

#undef QZ_NUCLEOTIDE_BACKBONE

// Residues whose atoms order by the atom-name table: the amino acids, their variants and
// the modified amino acids that share their atom names.
bool OrdersByAtomTable(unsigned index) {
  // Index 21 is left out of the ranges because KeepsAtomOrder claims it.
  if ((index >= 1 && index <= 20) || (index >= 22 && index <= 33)) return true;
  switch (index) {
    case 70: case 72: case 73: case 74: case 77: case 79: case 80: case 82: case 83: case 85:
    case 86: case 88: case 90:
      return true;
    default:
      return false;
  }
}

// Residues of unknown content keep their atoms' order.
bool KeepsAtomOrder(unsigned index) { return index == 21 || index == 95 || index == 96 || index == 97; }

// Null means that the residue has no list, and the caller falls back to comparing characters.
const OrderList* FindOrderList(unsigned index) {
  for (const OrderList& list : kOrderLists)
    if (list.residueIndex == index) return &list;
  return nullptr;
}

// The entry must have at least four characters, as the indexing is unchecked; the loop in
// QZComparePDBAtomNames guarantees it.
bool SameName(std::string_view entry, const Name4& name) {
  return entry[0] == name[0] && entry[1] == name[1] && entry[2] == name[2] && entry[3] == name[3];
}

// Blank fourth character first, then the third, fourth, first and second characters.
int CompareNameCharacters(const Name4& a, const Name4& b) {
  const bool aShort = a[3] == ' ';
  const bool bShort = b[3] == ' ';
  // A blank fourth character outweighs the letters: " CG " goes before " CD1", although D comes
  // before G.
  if (aShort != bShort) return aShort ? -1 : 1;
  for (int i : {2, 3, 0, 1}) {
    // The explicit signed type gives the same order on platforms where plain char is unsigned;
    // bytes from 0x80 up go before ASCII.
    const auto ca = static_cast<signed char>(a[i]);
    const auto cb = static_cast<signed char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// A null name becomes an empty view, since a view must not be built from a null pointer. The view
// points at the atom's own text, so a key is valid only while that name stays unchanged.
std::string_view AtomName(const QZAtomBase& atom) {
  const char* name = atom.GetName();
  return name != nullptr ? std::string_view(name) : std::string_view();
}

// What the atom order reads of one atom; the residue is null for an atom without one.
struct OrderKey {
  QZAtomBase* atom;  // set where the atoms are sorted
  const QZResidue* residue;
  bool hydrogen;
  std::string_view name;
};

OrderKey KeyOf(const QZAtomBase& atom) {
  // Null keeps an atom without a record apart from one whose record equals the default residue.
  // The pointer refers to the record in place, not to a copy.
  return {nullptr, QZHasResidue(atom) ? &QZAtomGetResidue(atom) : nullptr, atom.GetAtomicNum() == 1, AtomName(atom)};
}

bool KeyLess(const OrderKey& a, const OrderKey& b) {
  if ((a.residue != nullptr) != (b.residue != nullptr)) return a.residue != nullptr;
  // Two atoms of the same sort without residues compare equal here, and the stable sort then keeps
  // their order.
  if (a.residue == nullptr) return !a.hydrogen && b.hydrogen;
  const QZResidue& ra = *a.residue;
  const QZResidue& rb = *b.residue;
  // Both directions are tested, so passing these two lines means the residue keys are equal and
  // only per-atom fields can still differ.
  if (QZResidueLess(ra, rb)) return true;
  if (QZResidueLess(rb, ra)) return false;
  if (ra.IsHetero() != rb.IsHetero()) return !ra.IsHetero();
  if (a.hydrogen != b.hydrogen) return !a.hydrogen;
  // One residue name serves both atoms, because the name is part of the residue key that has just
  // compared equal.
  const int byName = QZComparePDBAtomNames(ra.GetName(), a.name, b.name);
  if (byName != 0) return byName < 0;
  // A blank (32) goes before A (65), so atoms without an alternate location lead. This step also
  // applies where the residue defines no name order, so such atoms can still move by alternate
  // location.
  return static_cast<unsigned char>(ra.GetAltLoc()) < static_cast<unsigned char>(rb.GetAltLoc());
}

int CompareKeys(const void* a, const void* b) {
  const OrderKey& ka = *static_cast<const OrderKey*>(a);
  const OrderKey& kb = *static_cast<const OrderKey*>(b);
  // The merge takes from the right run only when the right atom goes strictly first.
  if (KeyLess(kb, ka)) return 1;
  return KeyLess(ka, kb) ? -1 : 0;
}

}  // namespace

int QZComparePDBAtomNames(std::string_view residueName, std::string_view a, std::string_view b) {
  const Name4 na = PadName(a);
  const Name4 nb = PadName(b);
  // Equal names end here, so the character comparison at the bottom always finds a difference.
  if (na == nb) return 0;
  const unsigned residue = QZGetResidueIndex(residueName);
  if (OrdersByAtomTable(residue)) {
    const unsigned ia = QZGetPDBAtomIndex(std::string_view(na.data(), na.size()));
    const unsigned ib = QZGetPDBAtomIndex(std::string_view(nb.data(), nb.size()));
    // Index 0 counts as not in the table, and known names go before unknown ones. Indices 3 and 7
    // give -4, and 0 and 7 give 1. When both are 0, control drops to the character comparison.
    if (ia != 0 || ib != 0) {
      if (ia == 0) return 1;
      if (ib == 0) return -1;
      return static_cast<int>(ia) - static_cast<int>(ib);
    }
  } else if (KeepsAtomOrder(residue)) {
    return 0;
  } else if (const OrderList* list = FindOrderList(residue)) {
    // Whichever name turns up first in the list wins, so a listed name goes before an unlisted
    // one. For residue index 106, comparing " O1 " with " C2 " meets " C2 " at offset 4 and
    // returns 1. With neither name listed, the characters decide.
    for (std::size_t i = 0; i + 4 <= list->names.size(); i += 4) {
      const std::string_view entry = list->names.substr(i, 4);
      if (SameName(entry, na)) return -1;
      if (SameName(entry, nb)) return 1;
    }
  }
  return CompareNameCharacters(na, nb);
}

bool QZAtomResidueLess(const QZAtomBase& a, const QZAtomBase& b) { return KeyLess(KeyOf(a), KeyOf(b)); }

bool QZOrderAtomsByResidue(QZMolBase& mol) {
  // Each atom's residue and name are looked up once: residue records stay in place while
  // the atoms are sorted.
  std::vector<OrderKey> keys;
  keys.reserve(mol.NumAtoms());
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) {
    keys.push_back(KeyOf(*it->Target()));
    // KeyOf takes a const atom and leaves this pointer null, so it has to be filled in before the
    // sort; the final atom list is read from it.
    keys.back().atom = it->Target();
  }
  QZSystem::QZStableSort(keys.data(), keys.size(), sizeof(OrderKey), CompareKeys);
  std::vector<QZAtomBase*> atoms;
  atoms.reserve(keys.size());
  for (const OrderKey& key : keys) atoms.push_back(key.atom);
  mol.OrderAtoms(atoms);
  return true;
}

}  // namespace QZChem
