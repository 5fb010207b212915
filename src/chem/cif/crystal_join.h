#pragma once
// Joining the fragments of a crystal molecule that the unit cell cut apart: each cluster
// grows from a seed fragment by taking in, one at a time, the first lattice-translated
// copy of another fragment that comes within bonding distance of it, bonded by a single
// bond at every close contact. Fragments that touch nothing stay as they are.

#include <array>
#include <vector>

namespace QZChem {

class QZMolBase;

// A lattice translation (k, j, i): multiples of the cell axes a, b and c.
using QZLatticeTranslation = std::array<int, 3>;

// Replaces the molecule's atoms and bonds by its clusters, in order (atoms keep element,
// formal charge, name and coordinates; every bond is single). A molecule of one fragment
// is left alone. False for a molecule without atoms or when a translation search fails;
// the molecule is then left as it was.
bool CombineFragmentsAcrossLatticeTranslations(QZMolBase& mol, const std::vector<double>& cellMatrix);

// Every translation (ordered by i, then j, then k) that moves the fragment box [fragment
// minimum, fragment maximum] onto the central box grown by the cutoff, touching included.
// False, with a warning and an empty list, for boxes or a matrix of the wrong size, a
// matrix whose axes do not stand as a cell matrix's do, or more than 100,000 translations
// to try (a thin cell or far-flung coordinates).
bool GetAllLatticeTranslatesOfABoxWithinDistanceAboutCentralBox(std::vector<QZLatticeTranslation>& translations,
                                                                const std::vector<double>& fragmentMin,
                                                                const std::vector<double>& fragmentMax,
                                                                const std::vector<double>& centralMin,
                                                                const std::vector<double>& centralMax, double cutoff,
                                                                const std::vector<double>& cellMatrix);

}  // namespace QZChem
