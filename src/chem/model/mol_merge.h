#pragma once
// Moving atoms and bonds between molecules of any kind through the molecule interface:
// appending a whole molecule to another (merge), and replacing a molecule's content by
// the part of another that an atom predicate selects (subset copy). Both keep the atoms'
// neighbour order, coordinates, generic data, groups and display styles; the subset copy
// re-expresses atom and bond stereo on the copied neighbours.
//
// Atom and bond maps: arrays indexed by source atom (bond) index, GetMaxAtomIdx
// (GetMaxBondIdx) entries of the source. A caller that passes them receives the
// destination element made from each source element, null for those not copied; a
// null map means the caller does not want it.
//
// Source and destination must be different molecules: given the same molecule, both
// functions report a warning, change nothing and answer false. Otherwise they answer
// true.

#include <memory>
#include <span>

#include "chem/model/atom.h"

namespace QZChem {

class QZMolBase;

// Appends the source to the destination. The destination keeps what it holds; its title
// becomes "destination title_source title" when either is set; energies add up; the
// perceived flags that remain are those both molecules had; a destination without a
// dimension takes the source's. The source's generic data is appended to the
// destination's (except its groups and styles, which are merged as groups and styles).
bool QZAppendMolecule(QZMolBase& destination, const QZMolBase& source, QZAtomBase** atomMap = nullptr,
                      QZBondBase** bondMap = nullptr);
// The same with another title separator; a null separator leaves the title unchanged.
bool QZAppendMoleculeSep(QZMolBase& destination, const QZMolBase& source, const char* separator,
                         QZAtomBase** atomMap, QZBondBase** bondMap);

// Makes the destination a copy of the source's header (generic data, title, reaction
// flag, dimension) and of the atoms the predicate accepts, with the bonds between them.
// Bonds to atoms left out are cut; with adjustHydrogens each kept end gains implicit
// hydrogens for the cut bond's order, otherwise with makeRAtoms each kept end gets an R
// atom (atomic number 0, map indices 1, 2, ... in the source's bond order) across a bond
// of the cut bond's order. The destination's perceived flags are cleared.
bool QZCopyMoleculeSubset(QZMolBase& destination, const QZMolBase& source, const QZAtomPred& pred,
                          bool adjustHydrogens, bool makeRAtoms, QZAtomBase** atomMap = nullptr,
                          QZBondBase** bondMap = nullptr);
// The same; the reverse map, when given, receives the source index of each destination
// atom by destination index.
bool QZCopyMoleculeSubset(QZMolBase& destination, const QZMolBase& source, const QZAtomPred& pred,
                          bool adjustHydrogens, bool makeRAtoms, QZAtomBase** atomMap, QZBondBase** bondMap,
                          unsigned* reverseMap);
// The same for the atoms and bonds that the iterators yield (source atoms and bonds; a
// bond is copied when both its ends are). The function owns and deletes both iterators.
bool QZCopyMoleculeSubset(QZMolBase& destination, const QZMolBase& source, QZAtomIter* atoms, QZBondIter* bonds,
                          bool adjustHydrogens, bool makeRAtoms, QZAtomBase** atomMap, QZBondBase** bondMap,
                          unsigned* reverseMap);

// Makes the molecule, in place, what the iterator form of QZCopyMoleculeSubset copies
// out of it for the listed atoms and bonds without maps or cut-bond treatment, where
// that copy keeps the molecule's order: a graph molecule without groups, display styles
// or atoms and bonds marked deleted, whose listed atoms and bonds stand in its own order
// and are all its bonds that touch a listed atom. The other atoms and bonds go, the
// stereo of the kept ones is re-expressed on their neighbours as the copy does, the
// kept ones are renumbered from 0, the energy and the perceived flags are cleared, and
// the title is kept as SetTitle keeps it. False, with nothing changed, when the molecule
// does not meet that condition; an allocation failure may leave it part way.
bool QZKeepMoleculeSubset(QZMolBase& mol, std::span<const QZAtomBase* const> atoms,
                          std::span<const QZBondBase* const> bonds);

// What each copy of a QZSubsetCopier takes of the source's header: all of it, or all
// but the source's own generic data and groups (title, reaction flag and dimension
// only), for scratch copies whose users read only the atoms and bonds.
enum class QZSubsetHeader { Whole, WithoutData };

// Copies subsets of one source in turn, each as the iterator form of QZCopyMoleculeSubset
// copies it without maps and without treatment of cut bonds. The work arrays sized to the
// source are made once, so that each copy costs in proportion to the atoms and bonds it
// copies (and, with the whole header, to the source's own data and groups): the desalter
// copies every component of an input out this way, the 2D layout every component of a
// molecule without the header's data. The source must outlive the copier and keep its
// atoms and bonds while it is used.
class QZSubsetCopier {
 public:
  explicit QZSubsetCopier(const QZMolBase& source, QZSubsetHeader header = QZSubsetHeader::Whole);
  ~QZSubsetCopier();
  QZSubsetCopier(const QZSubsetCopier&) = delete;
  QZSubsetCopier& operator=(const QZSubsetCopier&) = delete;

  // Replaces the destination's content by the source's header and the listed atoms and
  // bonds, in the order listed (a bond is copied when both its ends are). Null elements,
  // elements of other molecules and elements beyond the source's index ranges are passed
  // over. The source itself as destination is refused as by QZCopyMoleculeSubset.
  bool Copy(QZMolBase& destination, std::span<const QZAtomBase* const> atoms,
            std::span<const QZBondBase* const> bonds);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace QZChem
