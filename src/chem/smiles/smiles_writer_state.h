#pragma once
// The state of one SMILES writing call and the writer's decisions about atoms that do
// not depend on how it walks the molecule: attachment-point labels, the tetrahedral
// marks for the order in which neighbours appear, the enhanced-stereo text.
//
// The writer keeps everything in the ranking state's records (canon_rank.h): per atom
// the writer state (CanonAtomState), the hydrogen count its token carries, the writer
// mark (2 "@@", 3 "@", 8 stereo that depends on ties) and the visit number; per bond
// the visit number, the kind (CanonBondKind, or once crossed the index of the atom it
// was crossed from) and the direction code (1 "\", 2 "/" from the begin atom).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "chem/perceive/canon_rank.h"

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

// One written atom: (the atom it was reached from, or null for the first atom of a
// component; the atom).
using QZSmilesOrderPair = std::pair<const QZAtomBase*, const QZAtomBase*>;

// Per atom index, the atom's neighbours in the order of its own bond list. Memory grows
// with the number of bonds, not with the square of the number of atoms.
class QZSmilesAdjacency {
 public:
  // (Re)builds the lists for the molecule's atoms.
  void Build(const QZMolBase& mol);
  // Entries: one per atom index of the molecule the lists were built for.
  std::size_t size() const { return start_.empty() ? 0 : start_.size() - 1; }
  // The neighbours of the atom with this index (empty for an index without an entry).
  std::span<QZAtomBase* const> Of(std::uint32_t atomIdx) const;
  // Whether the atom with index nbrIdx is a neighbour of the atom with index atomIdx.
  bool Contains(std::uint32_t atomIdx, std::uint32_t nbrIdx) const;

 private:
  std::vector<std::uint32_t> start_;  // per atom index, and one past the last
  std::vector<QZAtomBase*> nbrs_;
};

struct QZSmilesWriter {
  // Records for the molecule, the flavor in the ranking state, every ring-closure digit
  // free.
  QZSmilesWriter(const QZMolBase& mol, std::uint32_t flavor);

  QZCanonRanking ranking;
  // Per ring-closure digit (1 to 99) the index of the bond that keeps it open; -1 free.
  std::array<std::int32_t, 100> ringClosures;
  // The highest digit handed out in the component being written.
  std::int32_t highestDigit = 0;
  std::string text;
  // The flavor asks for the kind of stereo and some atom (bond) has it.
  bool hasAtomStereo = false;
  bool hasBondStereo = false;
  // Per atom index, its neighbours (built by the writer's search).
  QZSmilesAdjacency adjacency;

  // (Re)builds the adjacency lists from the molecule.
  void BuildAdjacency() { adjacency.Build(ranking.Mol()); }
  // Atoms of atomic number 0 with a map index from 1 to 99 and one bond, whose neighbour
  // is not such an atom itself, become attachment points: writer state AttachmentPoint,
  // their bond kind AttachmentPoint. Their neighbour writes them as labels. (A label
  // holds two digits at most: a dummy with a greater map index stays an atom.)
  void MarkAttachmentAtoms();
  // After hydrogens are folded and attachment points marked, with atom stereo asked for:
  // the ranking's stereo flag (QZCanonAtomRecord::stereo) stays only on atoms whose mark
  // the text can carry (WritesAtomStereo), and hasAtomStereo tells whether any does.
  // Ranking, the order search and the marks all go by that flag, so an atom whose stereo
  // is not written ranks as the same atom read back from the text.
  void KeepWrittenAtomStereo();
  // Whether the atom gets a tetrahedral mark: stereo stored, at most one hydrogen in its
  // token or written as a plain "[H]" atom, and a stereo value for the neighbours the
  // text shows (those across written bonds and one folded hydrogen).
  bool WritesAtomStereo(const QZAtomBase& atom) const;
  // After the traversal has numbered atoms and bonds: every atom with the ranking's
  // stereo flag gets, as its writer mark, its stereo value (2 or 3) for its neighbours in
  // the order they appear in the text (a folded hydrogen where the token puts it); 0 when
  // the value cannot be given.
  void SetChiralityMarks();
  // The bond's direction code seen from the atom: -1 none, 1 or 2.
  int BondDirection(const QZAtomBase& atom, const QZBondBase& bond) const;

  // For canonical order when stereo depends on how ties are broken: for every component,
  // traversals from each of its lowest-ranked atoms that try the orders of equivalent
  // branches, the preferred one kept (QZSmilesOrderComparison); the components ordered by
  // the same comparison. True when that fixed the whole order (every class one atom,
  // marks 8 cleared); false, with the ranking untouched, when some component found no
  // complete order: the writer then breaks ties by refinement.
  bool ChooseStereoTraversal();
};

// The label of an enhanced-stereo group: "a" for type 1, "o<n>" for type 2, "&<n>" for
// type 3, counting each kind from 1 (the counters are advanced); empty for other types.
std::string QZStereoGroupLabel(unsigned type, unsigned& andCount, unsigned& orCount);

// The enhanced-stereo text for the molecule written in the given order (pairs up to the
// first with a null atom): each MDL stereo group with atoms of tetrahedral stereo that
// were written, by type and then smallest position, as its label, ":" and the 0-based
// written positions of those atoms, joined by ","; empty when there is none.
// With a writer's ranking state, only atoms whose stereo the text shows (the ranking's
// stereo flag) count.
std::string QZSmilesStereoGroupText(const QZMolBase& mol, std::span<const QZSmilesOrderPair> order,
                                    const QZCanonRanking* written = nullptr);

}  // namespace QZChem
