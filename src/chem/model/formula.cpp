/*
 * Turns a molecule or a list of atoms into element counts, a formula text and a molecular weight.
 * Two ForEachAtom overloads hide the difference between the two sources, so counting and weighing
 * are each written once and the public overloads forward to them. A formula takes two steps: one
 * pass over the atoms gathers the counts and the net charge, then the text is built from those
 * numbers alone. The weight makes its own pass and does not use the counts.
 */
#include "chem/model/formula.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

#include "chem/model/elements.h"
#include "chem/model/mol.h"
#include "chem/model/isotopes.h"

namespace QZChem {

namespace {

// Tied to the size of the count array: rows 0 to 118 are valid, and kRows itself is the first
// index past the end.
constexpr unsigned kRows = std::tuple_size_v<QZElementCounts>;

// The table's text for 0 is empty, so row 0 needs a letter of its own; it also sorts by it, after
// W and before Xe.
const char* RowSymbol(unsigned row) { return row == 0 ? "X" : QZGetAtomicSymbol(row); }

// Every row once, ordered by symbol (byte order).
const std::array<unsigned, kRows>& RowsBySymbol() {
  // Sorted once, on the first call, and shared afterwards. A symbol that is a prefix of another
  // comes first, so C precedes Ca.
  static const std::array<unsigned, kRows> order = [] {
    std::array<unsigned, kRows> rows{};
    std::iota(rows.begin(), rows.end(), 0u);
    std::sort(rows.begin(), rows.end(),
              [](unsigned a, unsigned b) { return std::strcmp(RowSymbol(a), RowSymbol(b)) < 0; });
    return rows;
  }();
  return order;
}

// Calls visit with each atom of the molecule, in its order.
template <class Visit>
void ForEachAtom(const QZMolBase& mol, Visit visit) {
  // The iterator belongs to the caller of GetAtoms; the unique_ptr frees it, also when visit
  // throws.
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) visit(atoms->Target());
}

// The visitors below dereference each pointer, so the list must hold no null. An atom listed twice
// is visited and counted twice.
template <class Visit>
void ForEachAtom(std::span<const QZAtomBase* const> atoms, Visit visit) {
  for (const QZAtomBase* atom : atoms) visit(atom);
}

template <class Atoms>
int CountElements(QZElementCounts& counts, QZHydrogenIsotopeCounts* isotopeCounts, const Atoms& atoms) {
  // Callers may pass uninitialised arrays, as MolecularFormula does, so both are cleared before
  // anything is added.
  counts.fill(0);
  if (isotopeCounts != nullptr) isotopeCounts->fill(0);
  int netCharge = 0;
  ForEachAtom(atoms, [&](const QZAtomBase* atom) {
    netCharge += atom->GetFormalCharge();
    // Added whatever the atom's own element is, so hydrogens on a wildcard atom count too. A
    // carbon with four implicit hydrogens adds 4 to row 1 here and 1 to row 6 below.
    counts[1] += atom->GetImplicitHCount();
    unsigned row = atom->GetAtomicNum();
    // Must come before the increment below, which would otherwise write past the array.
    if (row >= kRows) row = 0;
    if (isotopeCounts != nullptr && row == 1) {
      if (atom->GetIsotope() == 2) ++(*isotopeCounts)[0];
      if (atom->GetIsotope() == 3) ++(*isotopeCounts)[1];
    }
    ++counts[row];
  });
  return netCharge;
}

template <class Atoms>
void MolecularFormula(std::string& text, const Atoms& atoms, bool isotopes) {
  QZElementCounts counts;
  QZHydrogenIsotopeCounts isotopeCounts;
  // The null pointer doubles as the switch: it stops both the counting and the separate writing of
  // D and T, and the unfilled array is then never read.
  QZHydrogenIsotopeCounts* hydrogenIsotopes = isotopes ? &isotopeCounts : nullptr;
  const int netCharge = CountElements(counts, hydrogenIsotopes, atoms);
  QZFormatMolecularFormula(text, counts, hydrogenIsotopes, netCharge);
}

template <class Atoms>
double MolecularWeight(const Atoms& atoms, bool isotopes) {
  double mass = 0.0;
  unsigned long long hydrogens = 0;
  ForEachAtom(atoms, [&](const QZAtomBase* atom) {
    hydrogens += atom->GetImplicitHCount();
    const unsigned z = atom->GetAtomicNum();
    const unsigned a = atom->GetIsotope();
    // An isotope of 0 or one that is not known falls back to the element's average weight.
    if (isotopes && z != 0 && a != 0 && QZIsKnownIsotope(z, a))
      mass += QZGetIsotopicWeight(z, a);
    else
      mass += QZGetAverageWeight(z);
  });
  // Implicit hydrogens are summed as an integer and weighed in one multiplication, which avoids a
  // rounding step per atom.
  return mass + static_cast<double>(hydrogens) * QZGetAverageWeight(1);
}

}  // namespace

int QZCountElements(QZElementCounts& counts, QZHydrogenIsotopeCounts* isotopeCounts, const QZMolBase& mol) {
  return CountElements(counts, isotopeCounts, mol);
}

int QZCountElements(QZElementCounts& counts, QZHydrogenIsotopeCounts* isotopeCounts,
                    std::span<const QZAtomBase* const> atoms) {
  return CountElements(counts, isotopeCounts, atoms);
}

void QZAppendElementCount(std::string& text, const char* symbol, unsigned count) {
  if (count == 0) return;
  text += symbol;
  if (count > 1) text += std::to_string(count);
}

void QZFormatMolecularFormula(std::string& text, const QZElementCounts& counts,
                              const QZHydrogenIsotopeCounts* isotopeCounts, int netCharge) {
  text.clear();
  const auto write = [&](unsigned row) {
    if (counts[row] == 0) return;
    if (row == 1 && isotopeCounts != nullptr) {
      const unsigned d = (*isotopeCounts)[0];
      const unsigned t = (*isotopeCounts)[1];
      // Isotope counts come from the same atoms as the hydrogen count, so h >= 0; guard
      // against counts that were filled by hand.
      const unsigned h = counts[1] >= d + t ? counts[1] - d - t : 0;
      QZAppendElementCount(text, "H", h);
      QZAppendElementCount(text, "D", d);
      QZAppendElementCount(text, "T", t);
      return;
    }
    QZAppendElementCount(text, RowSymbol(row), counts[row]);
  };
  // Carbon decides the order. Two C, six H and one O give C2H6O; without carbon, hydrogen takes
  // its alphabetical place, so one H and one Cl give ClH.
  const bool hill = counts[6] != 0;
  if (hill) {
    write(6);
    write(1);
  }
  for (unsigned row : RowsBySymbol())
    if (!hill || (row != 6 && row != 1)) write(row);
  if (netCharge > 0) {
    text += '+';
    if (netCharge > 1) text += std::to_string(netCharge);
  } else if (netCharge < 0) {
    // to_string already supplies the minus sign, so -2 gives "-2"; -1 is singled out to drop the
    // digit.
    text += netCharge == -1 ? std::string("-") : std::to_string(netCharge);
  }
}

void QZGetMolecularFormula(std::string& text, const QZMolBase& mol, bool isotopes) {
  MolecularFormula(text, mol, isotopes);
}

void QZGetMolecularFormula(std::string& text, std::span<const QZAtomBase* const> atoms, bool isotopes) {
  MolecularFormula(text, atoms, isotopes);
}

double QZGetMolecularWeight(const QZMolBase& mol, bool isotopes) { return MolecularWeight(mol, isotopes); }

double QZGetMolecularWeight(std::span<const QZAtomBase* const> atoms, bool isotopes) {
  return MolecularWeight(atoms, isotopes);
}

}  // namespace QZChem
