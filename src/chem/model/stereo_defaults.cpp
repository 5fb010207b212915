// The stereo operations of atoms and bonds, shared by every atom and bond class.
//
// Tetrahedral atom stereo and cis/trans bond stereo (stereo_kinds.h) are stored under
// the tags of their kinds relative to a reference order of neighbours the element
// computes for itself; callers pass neighbours in any order and give or receive values
// relative to theirs. The kind Either asks for the element's own kind.
//
// Atom reference order: the neighbours in bond-list order, heavy atoms first, then
// hydrogens. Bond reference neighbour of an end E (other end O): the first neighbour of
// E, in E's bond order, that is neither O nor a hydrogen; else the first that is not O.

#include <array>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/stereo_kinds.h"

namespace QZChem {

namespace {

constexpr unsigned kAtomKind = StereoKind::Atom;
constexpr unsigned kBondKind = StereoKind::Bond;

enum class Parity { Even, Odd, NoMatch };

bool ClearStereo(QZSystem::QZBase& element, unsigned kind, unsigned ownKind) {
  if (kind == ownKind)
    element.DeleteData(ownKind);
  else
    element.SetData<int>(kind, 0);
  return true;
}

bool HasStereo(const QZSystem::QZBase& element, unsigned kind, unsigned ownKind) {
  const unsigned tag = kind == StereoKind::Either ? ownKind : kind;
  // Absent reads as 0; a value of another type warns and reads as 0.
  return element.GetData<int>(tag) != 0;
}

// The atom's neighbours, heavy first, then hydrogens, each group in bond-list order.
// Atoms with more than four neighbours have no tetrahedral reference: the caller only
// needs to know there are too many.
struct ReferenceOrder {
  std::array<const QZAtomBase*, 4> atoms{};
  unsigned size = 0;
  bool tooMany = false;
};

ReferenceOrder BuildReference(const QZAtomBase& atom) {
  ReferenceOrder ref;
  std::array<const QZAtomBase*, 4> hydrogens{};
  unsigned numH = 0;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) {
    const QZAtomBase* nbr = nbrs->Target();
    if (ref.size + numH == 4) {
      ref.tooMany = true;
      return ref;
    }
    if (nbr->GetAtomicNum() == 1)
      hydrogens[numH++] = nbr;
    else
      ref.atoms[ref.size++] = nbr;
  }
  for (unsigned i = 0; i < numH; ++i) ref.atoms[ref.size++] = hydrogens[i];
  return ref;
}

// Parity of the first three given atoms against the reference; a fourth given atom is
// never compared. With four reference atoms the given three are completed with the
// missing one.
Parity ParityOf(const std::vector<QZAtomBase*>& given, const ReferenceOrder& ref) {
  if (ref.tooMany || ref.size < 3 || given.size() < 3) return Parity::NoMatch;
  std::array<unsigned, 4> perm{};
  bool used[4] = {false, false, false, false};
  for (unsigned i = 0; i < 3; ++i) {
    unsigned pos = 0;
    while (pos < ref.size && ref.atoms[pos] != given[i]) ++pos;
    if (pos == ref.size || given[i] == nullptr || used[pos]) return Parity::NoMatch;
    used[pos] = true;
    perm[i] = pos;
  }
  const unsigned n = ref.size;
  if (n == 4)
    for (unsigned pos = 0; pos < 4; ++pos)
      if (!used[pos]) perm[3] = pos;
  unsigned inversions = 0;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = i + 1; j < n; ++j)
      if (perm[i] > perm[j]) ++inversions;
  return inversions % 2 == 0 ? Parity::Even : Parity::Odd;
}

unsigned OtherHandedness(unsigned value) {
  return value == StereoValue::Anticlockwise ? StereoValue::Clockwise : StereoValue::Anticlockwise;
}
unsigned OtherCisTrans(unsigned value) { return value == StereoValue::Cis ? StereoValue::Trans : StereoValue::Cis; }

// The reference neighbour of the end atom, or null.
const QZAtomBase* ReferenceNeighbour(const QZAtomBase& end, const QZAtomBase* other) {
  const QZAtomBase* fallback = nullptr;
  std::unique_ptr<QZAtomIter> nbrs(end.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) {
    const QZAtomBase* nbr = nbrs->Target();
    if (nbr == other) continue;
    if (nbr->GetAtomicNum() != 1) return nbr;
    if (fallback == nullptr) fallback = nbr;
  }
  return fallback;
}

// Whether the given pair is in reference relation, or no answer when the two atoms are
// not one neighbour of each end.
enum class Relation { Same, Opposite, NoMatch };

Relation BondRelation(const QZBondBase& bond, const std::vector<QZAtomBase*>& given) {
  const QZAtomBase* begin = bond.GetBeginAtom();
  const QZAtomBase* end = bond.GetEndAtom();
  const QZAtomBase* a = given[0];
  const QZAtomBase* b = given[1];
  if (begin == nullptr || end == nullptr || a == nullptr || b == nullptr) return Relation::NoMatch;
  const QZAtomBase* atBegin = nullptr;
  const QZAtomBase* atEnd = nullptr;
  if (begin->IsConnected(a) && end->IsConnected(b)) {
    atBegin = a;
    atEnd = b;
  } else if (begin->IsConnected(b) && end->IsConnected(a)) {
    atBegin = b;
    atEnd = a;
  } else {
    return Relation::NoMatch;
  }
  const bool beginIsRef = atBegin == ReferenceNeighbour(*begin, end);
  const bool endIsRef = atEnd == ReferenceNeighbour(*end, begin);
  return beginIsRef == endIsRef ? Relation::Same : Relation::Opposite;
}

}  // namespace

bool QZAtomBase::SetStereo(const std::vector<QZAtomBase*>& neighbours, unsigned kind, unsigned value) {
  if (value == StereoValue::None) return ClearStereo(*this, kind, kAtomKind);
  if (kind != kAtomKind || (value != StereoValue::Clockwise && value != StereoValue::Anticlockwise)) return false;
  if (neighbours.size() != 3 && neighbours.size() != 4) return false;
  const Parity parity = ParityOf(neighbours, BuildReference(*this));
  if (parity == Parity::NoMatch) return false;
  const unsigned stored = parity == Parity::Even ? value : OtherHandedness(value);
  return SetData<int>(kAtomKind, static_cast<int>(stored));
}

unsigned QZAtomBase::GetStereo(const std::vector<QZAtomBase*>& neighbours, unsigned kind) const {
  if (kind != kAtomKind) return 0;
  const unsigned stored = static_cast<unsigned>(GetData<int>(kAtomKind));
  if (stored == 0 || (neighbours.size() != 3 && neighbours.size() != 4)) return 0;
  switch (ParityOf(neighbours, BuildReference(*this))) {
    case Parity::Even:
      return stored;
    case Parity::Odd:
      return OtherHandedness(stored);
    case Parity::NoMatch:
      break;
  }
  return 0;
}

bool QZAtomBase::HasStereoSpecified(unsigned kind) const { return HasStereo(*this, kind, kAtomKind); }

bool QZBondBase::SetStereo(const std::vector<QZAtomBase*>& neighbours, unsigned kind, unsigned value) {
  if (value == StereoValue::None) return ClearStereo(*this, kind, kBondKind);
  if (kind != kBondKind || (value != StereoValue::Cis && value != StereoValue::Trans) || neighbours.size() != 2)
    return false;
  switch (BondRelation(*this, neighbours)) {
    case Relation::Same:
      return SetData<int>(kBondKind, static_cast<int>(value));
    case Relation::Opposite:
      return SetData<int>(kBondKind, static_cast<int>(OtherCisTrans(value)));
    case Relation::NoMatch:
      break;
  }
  // Neighbours that do not belong to the ends leave the bond as it is.
  return true;
}

unsigned QZBondBase::GetStereo(const std::vector<QZAtomBase*>& neighbours, unsigned kind) const {
  if (kind != kBondKind || neighbours.size() != 2) return 0;
  const unsigned stored = static_cast<unsigned>(GetData<int>(kBondKind));
  if (stored == 0) return 0;
  switch (BondRelation(*this, neighbours)) {
    case Relation::Same:
      return stored;
    case Relation::Opposite:
      return OtherCisTrans(stored);
    case Relation::NoMatch:
      break;
  }
  return 0;
}

bool QZBondBase::HasStereoSpecified(unsigned kind) const { return HasStereo(*this, kind, kBondKind); }

}  // namespace QZChem
