#pragma once
// The atom sites of a crystal block as read: numbers with standard uncertainties,
// elements from type symbols or labels, and the checks that no two sites coincide under
// the periodicity of the lattice. Distances are minimum-image distances in angstrom
// (crystal_geometry.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chem/cif/crystal_records.h"

namespace QZChem {

// A CIF number: the text before a '(' (a standard uncertainty, "1.2345(6)") as a decimal
// number followed at most by blanks. False for empty text, "?", ".", quoted numbers, and
// what CIF does not write ("nan", "inf", hexadecimal).
bool ParseCifNumber(std::string_view text, double& value);

// The element of the letters that begin the text: a two-letter symbol of its first two
// letters ("Cl1", "Na0"), a one-letter symbol when only one letter begins it ("C12A");
// 0 for none, for three letters or more ("CLA") and for two letters that name no
// element ("Ow").
std::uint32_t ElementFromLetters(std::string_view text);

// The element of a type symbol, as its atomic number and formal charge: a whole symbol
// ("Fe", "D"), else the element of its letters (ElementFromLetters: "Si+4", "Bi0"),
// charged when a digit and a sign, a sign and a digit or a sign alone follow them ("O2-",
// "O-2", "Na+"). Atomic number 0 and charge 0 when no element is found.
std::uint32_t AtomicNumFromTypeSymbol(const std::string& typeSymbol, int& formalCharge);

// The element text of a label without a type symbol: its first two characters when both
// are letters and the third is not, its first when that alone is a letter ("Cl1" -> "Cl",
// "C12A" -> "C"). False for three leading letters or none.
bool ElementTextFromLabel(const std::string& label, std::string& element);

// Occupancy 0 for every site whose label holds '?'.
void ZeroOccupancyOfQueriedSites(VecOfCifFileAtomSites& sites);

// Looks the site up among the candidates, in their order: one closer than 0.1 of the
// same element is a match (the first is answered, every match is recorded); one closer
// than 0.3 but not 0.1 is a near collision (flag set, recorded, the search ends), one
// closer than 0.1 of another element an element mismatch (flag set, not recorded, the
// search ends). Answers candidates.size() when nothing matched or the search ended.
std::size_t FindCifFileAtomSiteInVecOfCifFileAtomSites(const CifFileAtomSite& site,
                                                       const VecOfCifFileAtomSites& candidates,
                                                       const std::vector<double>& cellMatrix, bool& nearCollision,
                                                       bool& elementMismatch, std::vector<std::size_t>& recorded);

// Splits the sites into the first of each set of coinciding sites and the others, in
// order. False, with a warning, on a near collision, an element mismatch or a site that
// matches more than one unique site.
bool RemoveDuplicateCifFileAtomSites(VecOfCifFileAtomSites& unique, VecOfCifFileAtomSites& duplicates,
                                     const VecOfCifFileAtomSites& sites, const std::vector<double>& cellMatrix);

// True when no two sites coincide; else a warning ("atom site has a pbc image!" for a
// site that matches an earlier one) and false.
bool CheckCifFileAtomSitesForPeriodicImages(const VecOfCifFileAtomSites& sites, const std::vector<double>& cellMatrix);

}  // namespace QZChem
