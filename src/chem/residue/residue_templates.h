#pragma once
// The common hetero groups that residue perception recognises by the SMILES of their
// heavy-atom skeleton. (The side-chain and base templates are matched from inside the
// perception, internal/residue_work.h.)

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

struct QZHeteroGroup {
  const char* residue;  // three characters
  const char* smiles;   // the skeleton's SMILES (QZSkeletonSmiles)
  const char* names;    // four characters per atom, in the skeleton's canonical atom order
};

// The table, in search order.
std::span<const QZHeteroGroup> QZGetHeteroGroups();

// The first row whose skeleton SMILES is the text, compared character for character;
// null when none.
const QZHeteroGroup* QZFindHeteroGroup(std::string_view smiles);

// The skeleton of the given atoms of one molecule: appended to out (a new, empty
// molecule), one atom per given atom in the given order carrying only its element, and
// a single bond for every bond between two given atoms.
void QZBuildSkeleton(const std::vector<QZAtomBase*>& atoms, QZMolBase& out);

// The skeleton's SMILES as the table holds it: ring flags assigned, then written in
// canonical order without anything else (SMILES flavor 0x40).
std::string QZSkeletonSmiles(QZMolBase& skeleton);

}  // namespace QZChem
