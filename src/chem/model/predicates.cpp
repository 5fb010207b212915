/*
 * Holds the out-of-line parts of the predicates, chiefly the same-part test, whose objects each
 * own a copy of the part array and read it through Entry.
 */
#include "chem/model/predicates.h"

#include <algorithm>

#include "system/tags.h"

namespace QZChem {

namespace {

std::unique_ptr<int[]> CopyParts(const int* parts, unsigned count) {
  if (parts == nullptr || count == 0) return nullptr;
  std::unique_ptr<int[]> copy(new int[count]);
  std::copy(parts, parts + count, copy.get());
  return copy;
}

}  // namespace

bool PredicateDetail::HasAnisou(const QZAtomBase& a) { return a.HasData(QZSystem::QZTagAnisou); }

// A null array forces the count to 0, so Entry never indexes a null parts_.
QZInSamePart::QZInSamePart(const int* parts, unsigned count, bool same)
    : parts_(CopyParts(parts, count)), count_(parts != nullptr ? count : 0), same_(same) {}

QZInSamePart::QZInSamePart(const QZInSamePart& other)
    : QZSystem::QZBinaryPredicate<QZAtomBase, QZAtomBase>(other),
      parts_(CopyParts(other.parts_.get(), other.count_)),
      count_(other.count_),
      same_(other.same_) {}

int QZInSamePart::Entry(const QZAtomBase& atom) const {
  const unsigned idx = atom.GetIdx();
  return idx < count_ ? parts_[idx] : 0;
}

bool QZInSamePart::operator()(const QZAtomBase& first, const QZAtomBase& second) const {
  const int part = Entry(first);
  // Two unnumbered atoms are not in the same part: entries 0 and 0 make this false, and the
  // predicate answers true when same_ is false.
  const bool same = part != 0 && Entry(second) == part;
  return same == same_;
}

}  // namespace QZChem
