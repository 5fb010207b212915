/*
 * Flattens a molecule into arrays that searches read instead of iterating over its atoms and
 * bonds. A scope builds one listing and links it at the head of a per-thread chain, where
 * QZFindSearchTarget looks it up by the molecule's address. QZSearchAtomIsInRingOfSize uses the
 * same listing to remember ring-size answers per atom, filling those tables at the first question.
 */
#include "chem/search/search_target.h"

#include <algorithm>
#include <memory>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/perceive/rings.h"
#include "chem/search/internal/search_target.h"

namespace QZChem {

namespace {

// The innermost live scope of the thread. Trivially destructible: no thread-exit work.
thread_local const QZSearchTargetData* tlsInnermost = nullptr;

// Packs order, aromaticity and ring membership into one byte. An order above kOrderMask is stored
// as kOrderMask itself rather than cut to its low bits.
std::uint8_t BondFlags(const QZBondBase& bond) {
  const unsigned order = bond.GetOrder();
  return static_cast<std::uint8_t>((order < QZTargetFlag::kOrderMask ? order : QZTargetFlag::kOrderMask) |
                                   (bond.IsAromatic() ? QZTargetFlag::kBondAromatic : 0) |
                                   (bond.IsInRing() ? QZTargetFlag::kBondRing : 0));
}

// Fills a fresh listing: entries are appended and counters incremented, so data must start out
// empty. Arrays looked up by atom index are sized by GetMaxAtomIdx rather than by the number of
// atoms, as indices can have gaps.
void List(QZSearchTargetData& data, const QZMolBase& mol) {
  using QZTargetClass::kElements;
  data.mol = &mol;
  data.numAtoms = mol.NumAtoms();
  data.numBonds = mol.NumBonds();
  const std::size_t bound = mol.GetMaxAtomIdx();
  data.first.assign(bound, 0);
  data.count.assign(bound, 0);
  std::array<std::uint32_t, kElements + 1> perElement{};
  // The atoms with their flags first: the neighbour records copy them.
  data.position.assign(bound, QZSearchTargetData::kUnlisted);
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* atom = atoms->Target();
    const std::uint32_t idx = atom->GetIdx();
    const std::uint32_t element = atom->GetAtomicNum();
    auto& counts = data.classCounts;
    ++counts[QZTargetClass::kAtoms];
    const bool ring = atom->IsInRing();
    if (ring) ++counts[QZTargetClass::kRing];
    const bool aromatic = atom->IsAromatic();
    if (aromatic) ++counts[QZTargetClass::kAromatic];
    // Atoms with element 0, or one past the table, are still listed and counted in kAtoms, but
    // they belong to no element group.
    if (element > 0 && element < kElements) {
      ++perElement[element];
      ++counts[element];
      if (aromatic) ++counts[QZTargetClass::kAromaticElements + element];
    }
    const auto flags =
        static_cast<std::uint8_t>((aromatic ? QZTargetFlag::kAromatic : 0) | (ring ? QZTargetFlag::kRing : 0));
    // The degree is kept in one byte, so 300 neighbours would read as 255.
    const auto degree = static_cast<std::uint8_t>(std::min(atom->GetExplicitDegree(), 255u));
    data.atoms.push_back({atom, idx, element, flags, degree});
  }
  for (std::size_t i = 0; i < data.atoms.size(); ++i)
    if (data.atoms[i].idx < bound) data.position[data.atoms[i].idx] = static_cast<std::uint32_t>(i);
  for (const QZSearchTargetData::TargetAtom& ta : data.atoms) {
    const std::uint32_t idx = ta.idx;
    if (idx >= bound) continue;  // cannot happen in a sound molecule
    // An atom's neighbours fill one unbroken run: first 4 and count 3 mean entries 4 to 6. The
    // count is taken after the loop, so bonds skipped for lack of a neighbour are left out.
    data.first[idx] = static_cast<std::uint32_t>(data.neighbours.size());
    const std::unique_ptr<QZBondIter> bonds(ta.atom->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      QZBondBase* bond = bonds->Target();
      QZAtomBase* nbr = bond->GetNbr(ta.atom);
      if (nbr == nullptr) continue;
      const std::uint32_t nbrIdx = nbr->GetIdx();
      const QZSearchTargetData::TargetAtom* listed = data.Listed(nbrIdx);
      data.neighbours.push_back({bond, nbr, nbrIdx, nbr->GetAtomicNum(), listed != nullptr ? listed->atomFlags : std::uint8_t{0},
                                 listed != nullptr ? listed->degree : std::uint8_t{0}, BondFlags(*bond)});
    }
    data.count[idx] = static_cast<std::uint32_t>(data.neighbours.size()) - data.first[idx];
  }
  // Group by element, keeping target order within each group.
  std::uint32_t at = 0;
  // Running totals turn counts into group starts. With two atoms of element 1 and three of element
  // 6, elementFirst is 0 at 1, 2 at 2 to 6, and 5 at 7, so group z ends where z + 1 begins.
  for (std::size_t z = 0; z < kElements; ++z) {
    data.elementFirst[z] = at;
    at += perElement[z];
  }
  data.elementFirst[kElements] = at;
  data.byElement.resize(at);
  // The next free slot of each group, kept apart so that elementFirst still holds the starts after
  // filling.
  std::array<std::uint32_t, kElements> next{};
  for (std::size_t z = 0; z < kElements; ++z) next[z] = data.elementFirst[z];
  for (const QZSearchTargetData::TargetAtom& atom : data.atoms)
    if (atom.element > 0 && atom.element < kElements) data.byElement[next[atom.element]++] = atom;
}

// Every simple ring lies in one ring system (ring atoms joined by ring bonds).
void CountRingSystemAtoms(const QZSearchTargetData& data) {
  const std::size_t bound = data.first.size();
  std::vector<unsigned> systems(bound, 0);
  const unsigned count = QZDetermineRingSystems(*data.mol, systems.data());
  // System 0 gathers the atoms outside any ring system, hence the extra slot; their entries in
  // ringSystemAtoms stay 0.
  std::vector<std::uint32_t> atoms(count + 1, 0);
  for (const unsigned system : systems) ++atoms[system];
  data.ringSystemAtoms.assign(bound, 0);
  for (std::size_t i = 0; i < bound; ++i)
    if (systems[i] != 0) data.ringSystemAtoms[i] = atoms[systems[i]];
}

}  // namespace

// The listing joins the chain only once it is complete, so an exception while listing leaves the
// chain as it was.
QZSearchTargetScope::QZSearchTargetScope(const QZMolBase& mol) : data_(std::make_unique<QZSearchTargetData>()) {
  List(*data_, mol);
  data_->outer = tlsInnermost;
  tlsInnermost = data_.get();
}

// The chain is reset before data_ is freed, because members are destroyed after the destructor
// body.
QZSearchTargetScope::~QZSearchTargetScope() { tlsInnermost = data_->outer; }

const QZSearchTargetData* QZFindSearchTarget(const QZMolBase& mol) noexcept {
  for (const QZSearchTargetData* data = tlsInnermost; data != nullptr; data = data->outer) {
    if (data->mol != &mol) continue;
    // A listing whose counts no longer agree ends the lookup; an outer scope on the same molecule
    // is not tried.
    if (data->numAtoms != mol.NumAtoms() || data->numBonds != mol.NumBonds()) return nullptr;
    return data;
  }
  return nullptr;
}

bool QZSearchAtomIsInRingOfSize(const QZAtomBase& atom, unsigned size) {
  // Sizes index the bits of a 32-bit word, so 31 is the largest that can be remembered. Other
  // sizes go straight to the direct test.
  if (size < 3 || size > 31 || !atom.IsInRing()) return QZAtomIsInRingOfSize(atom, size);
  const QZMolBase* mol = atom.GetParent();
  const QZSearchTargetData* data = mol != nullptr ? QZFindSearchTarget(*mol) : nullptr;
  const std::uint32_t idx = atom.GetIdx();
  if (data == nullptr || idx >= data->first.size()) return QZAtomIsInRingOfSize(atom, size);
  if (data->ringSizesAsked.empty()) {
    data->ringSizesAsked.assign(data->first.size(), 0);
    data->ringSizesFound.assign(data->first.size(), 0);
    CountRingSystemAtoms(*data);
  }
  const std::uint32_t bit = 1u << size;
  // One word records which sizes were asked and another which were found, so a negative answer is
  // remembered too. Size 6 uses bit 64 in both.
  if ((data->ringSizesAsked[idx] & bit) == 0) {
    data->ringSizesAsked[idx] |= bit;
    // A ring cannot have more atoms than its ring system: in a lone six-membered ring, size 7 is
    // answered no without a search.
    if (size <= data->ringSystemAtoms[idx] && QZAtomIsInRingOfSize(atom, size)) data->ringSizesFound[idx] |= bit;
  }
  return (data->ringSizesFound[idx] & bit) != 0;
}

}  // namespace QZChem
