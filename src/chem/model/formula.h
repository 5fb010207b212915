#pragma once
// Molecular formula and molecular weight.

#include <array>
#include <span>
#include <string>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// Atom counts by atomic number, row 0 holding atoms without an element or beyond the
// element table.
using QZElementCounts = std::array<unsigned, 119>;
// Hydrogen isotope counts: deuterium, tritium.
using QZHydrogenIsotopeCounts = std::array<unsigned, 2>;

// Counts the molecule's atoms by element, implicit hydrogens included, and answers the
// sum of the formal charges. With isotope counts, hydrogen atoms of mass 2 and 3 are
// also counted as deuterium and tritium (they stay in the hydrogen count).
int QZCountElements(QZElementCounts& counts, QZHydrogenIsotopeCounts* isotopeCounts, const QZMolBase& mol);
// The same for the listed atoms (of a part of a molecule, say).
int QZCountElements(QZElementCounts& counts, QZHydrogenIsotopeCounts* isotopeCounts,
                    std::span<const QZAtomBase* const> atoms);

// Appends the symbol and, above 1, the count.
void QZAppendElementCount(std::string& text, const char* symbol, unsigned count);

// Replaces the text with the formula in Hill order (carbon, then hydrogen, then the rest
// by symbol; without carbon every element by symbol), "X" standing for row 0, followed
// by the net charge ("+", "+2", "-", "-2"). With isotope counts, deuterium and tritium
// are written as D and T after the remaining hydrogens.
void QZFormatMolecularFormula(std::string& text, const QZElementCounts& counts,
                              const QZHydrogenIsotopeCounts* isotopeCounts, int netCharge);

// Replaces the text with the molecule's formula; with isotopes, D and T are written apart.
void QZGetMolecularFormula(std::string& text, const QZMolBase& mol, bool isotopes);
void QZGetMolecularFormula(std::string& text, std::span<const QZAtomBase* const> atoms, bool isotopes);

// The sum of the atoms' average weights and their implicit hydrogens. With isotopes, an
// atom whose isotope is known counts with that isotope's exact mass (implicit hydrogens
// always count with hydrogen's average weight).
double QZGetMolecularWeight(const QZMolBase& mol, bool isotopes);
// The same for the listed atoms, added in their order.
double QZGetMolecularWeight(std::span<const QZAtomBase* const> atoms, bool isotopes);

}  // namespace QZChem
