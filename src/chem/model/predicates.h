#pragma once
// Chemistry predicates: small function objects that select atoms and bonds by a test
// of their interface. Every holder keeps its own copy made with CreateCopy; those with
// arrays or sets copy them deeply.

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "system/predicate.h"

namespace QZChem {

// Elements not marked deleted; the stores put it first in every filtered iterator.
template <class T>
class NotDeleted final : public QZSystem::QZUnaryPredicate<T> {
 public:
  bool operator()(const T& x) const override { return !x.IsDeleted(); }
  NotDeleted* CreateCopy() const override { return new NotDeleted; }
};

// The same test, the name the group operations use.
template <class T>
class QZNotDeleted final : public QZSystem::QZUnaryPredicate<T> {
 public:
  bool operator()(const T& x) const override { return !x.IsDeleted(); }
  QZNotDeleted* CreateCopy() const override { return new QZNotDeleted; }
};

// Elements whose entry in a part-number array (indexed by element index, as written by
// QZDetermineComponents or QZDetermineRingSystems) equals the part number. The array is
// copied, so the caller's may go away; the part number may be changed between uses.
// Part number 0 selects the elements left unnumbered. An index beyond the array is rejected.
template <class T>
class QZPartPredT final : public QZSystem::QZUnaryPredicate<T> {
 public:
  QZPartPredT(const int* parts, unsigned count, int part = 0)
      : parts_(Copy(parts, count)), part_(part), count_(parts != nullptr ? count : 0) {}
  QZPartPredT(const QZPartPredT& other)
      : QZSystem::QZUnaryPredicate<T>(other), parts_(Copy(other.parts_.get(), other.count_)),
        part_(other.part_), count_(other.count_) {}
  QZPartPredT& operator=(const QZPartPredT&) = delete;

  bool operator()(const T& x) const override {
    const unsigned idx = x.GetIdx();
    return idx < count_ && parts_[idx] == part_;
  }
  QZPartPredT* CreateCopy() const override { return new QZPartPredT(*this); }

  void SetPart(int part) { part_ = part; }
  int GetPart() const { return part_; }
  unsigned GetCount() const { return count_; }

 private:
  static std::unique_ptr<int[]> Copy(const int* parts, unsigned count) {
    if (parts == nullptr || count == 0) return nullptr;
    std::unique_ptr<int[]> copy(new int[count]);
    for (unsigned i = 0; i < count; ++i) copy[i] = parts[i];
    return copy;
  }

  std::unique_ptr<int[]> parts_;
  int part_;
  unsigned count_;
};

// Two atoms in the same numbered part: the first atom's entry is not 0 and the second's
// equals it. The answer is that test compared with the flag (so with the flag false it
// tells atoms apart that are not in one part). An index beyond the array reads as 0.
class QZInSamePart final : public QZSystem::QZBinaryPredicate<QZAtomBase, QZAtomBase> {
 public:
  QZInSamePart(const int* parts, unsigned count, bool same);
  QZInSamePart(const QZInSamePart& other);
  QZInSamePart& operator=(const QZInSamePart&) = delete;

  bool operator()(const QZAtomBase& first, const QZAtomBase& second) const override;
  QZInSamePart* CreateCopy() const override { return new QZInSamePart(*this); }

 private:
  int Entry(const QZAtomBase& atom) const;

  std::unique_ptr<int[]> parts_;
  unsigned count_;
  bool same_;
};

// Atomic number above 1: hydrogen and wildcard, dummy and R atoms (0) are not heavy.
class QZIsHeavy final : public QZSystem::QZUnaryPredicate<QZAtomBase> {
 public:
  bool operator()(const QZAtomBase& atom) const override { return atom.GetAtomicNum() > 1; }
  QZIsHeavy* CreateCopy() const override { return new QZIsHeavy; }
};

// The element with the given index (atoms, bonds, conformers).
template <class T>
class QZHasIdx final : public QZSystem::QZUnaryPredicate<T> {
 public:
  explicit QZHasIdx(int idx) : idx_(idx) {}
  bool operator()(const T& x) const override { return x.GetIdx() == static_cast<unsigned>(idx_); }
  QZHasIdx* CreateCopy() const override { return new QZHasIdx(*this); }

 private:
  int idx_;
};

namespace PredicateDetail {

// Compares what Get answers for the element with a held value.
template <class T, class V, V (*Get)(const T&)>
class HasValue final : public QZSystem::QZUnaryPredicate<T> {
 public:
  explicit HasValue(V value) : value_(value) {}
  bool operator()(const T& x) const override { return Get(x) == value_; }
  HasValue* CreateCopy() const override { return new HasValue(*this); }

 private:
  V value_;
};

// Answers Test for the element.
template <class T, bool (*Test)(const T&)>
class Holds final : public QZSystem::QZUnaryPredicate<T> {
 public:
  bool operator()(const T& x) const override { return Test(x); }
  Holds* CreateCopy() const override { return new Holds; }
};

inline unsigned AtomicNum(const QZAtomBase& a) { return a.GetAtomicNum(); }
inline int FormalCharge(const QZAtomBase& a) { return a.GetFormalCharge(); }
inline unsigned HvyDegree(const QZAtomBase& a) { return a.GetHvyDegree(); }
inline unsigned Order(const QZBondBase& b) { return b.GetOrder(); }
inline bool IsHydrogen(const QZAtomBase& a) { return a.IsHydrogen(); }
inline bool IsCarbon(const QZAtomBase& a) { return a.IsCarbon(); }
inline bool IsNitrogen(const QZAtomBase& a) { return a.IsNitrogen(); }
inline bool IsOxygen(const QZAtomBase& a) { return a.IsOxygen(); }
inline bool IsHalogen(const QZAtomBase& a) { return a.IsHalogen(); }
inline bool IsMetal(const QZAtomBase& a) { return a.IsMetal(); }
inline bool IsHetero(const QZAtomBase& a) { return !a.IsCarbon() && !a.IsHydrogen(); }
inline bool IsAromaticAtom(const QZAtomBase& a) { return a.IsAromatic(); }
inline bool AtomInRing(const QZAtomBase& a) { return a.IsInRing(); }
inline bool HighDegreeRingAtom(const QZAtomBase& a) { return a.IsInRing() && a.GetHvyDegree() > 4; }
bool HasAnisou(const QZAtomBase& a);
inline bool BondInRing(const QZBondBase& b) { return b.IsInRing(); }
inline bool BondInChain(const QZBondBase& b) { return !b.IsInRing(); }
inline bool IsAromaticBond(const QZBondBase& b) { return b.IsAromatic(); }

}  // namespace PredicateDetail

using QZHasAtomicNum = PredicateDetail::HasValue<QZAtomBase, unsigned, &PredicateDetail::AtomicNum>;
using QZHasFormalCharge = PredicateDetail::HasValue<QZAtomBase, int, &PredicateDetail::FormalCharge>;
// Heavy degree: neighbours that are not hydrogen.
using QZHasHvyDegree = PredicateDetail::HasValue<QZAtomBase, unsigned, &PredicateDetail::HvyDegree>;
using QZHasOrder = PredicateDetail::HasValue<QZBondBase, unsigned, &PredicateDetail::Order>;

using QZIsHydrogen = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::IsHydrogen>;
using QZIsCarbon = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::IsCarbon>;
using QZIsNitrogen = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::IsNitrogen>;
using QZIsOxygen = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::IsOxygen>;
using QZIsHalide = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::IsHalogen>;
using QZIsMetal = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::IsMetal>;
// Neither carbon nor hydrogen.
using QZIsHetero = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::IsHetero>;
using QZIsAromaticAtom = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::IsAromaticAtom>;
using QZAtomIsInRing = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::AtomInRing>;
// A ring atom with more than four heavy neighbours.
using QZHighDegreeRingAtom = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::HighDegreeRingAtom>;
// An atom carrying ANISOU values (tag 67).
using QZHasAnisou = PredicateDetail::Holds<QZAtomBase, &PredicateDetail::HasAnisou>;
using QZBondIsInRing = PredicateDetail::Holds<QZBondBase, &PredicateDetail::BondInRing>;
using QZBondIsInChain = PredicateDetail::Holds<QZBondBase, &PredicateDetail::BondInChain>;
using QZIsAromaticBond = PredicateDetail::Holds<QZBondBase, &PredicateDetail::IsAromaticBond>;

// Atoms (bonds) with stereo specified of the given kind (57 or 64, or 65 for the
// element's own kind).
class QZHasAtomStereoSpecified final : public QZSystem::QZUnaryPredicate<QZAtomBase> {
 public:
  explicit QZHasAtomStereoSpecified(unsigned kind) : kind_(kind) {}
  bool operator()(const QZAtomBase& atom) const override { return atom.HasStereoSpecified(kind_); }
  QZHasAtomStereoSpecified* CreateCopy() const override { return new QZHasAtomStereoSpecified(*this); }

 private:
  unsigned kind_;
};

class QZHasBondStereoSpecified final : public QZSystem::QZUnaryPredicate<QZBondBase> {
 public:
  explicit QZHasBondStereoSpecified(unsigned kind) : kind_(kind) {}
  bool operator()(const QZBondBase& bond) const override { return bond.HasStereoSpecified(kind_); }
  QZHasBondStereoSpecified* CreateCopy() const override { return new QZHasBondStereoSpecified(*this); }

 private:
  unsigned kind_;
};

// Elements whose address is in a set, which the predicate owns.
template <class T>
class QZIsMemberPtr final : public QZSystem::QZUnaryPredicate<T> {
 public:
  explicit QZIsMemberPtr(std::set<const T*> members) : members_(std::move(members)) {}
  bool operator()(const T& x) const override { return members_.count(&x) != 0; }
  QZIsMemberPtr* CreateCopy() const override { return new QZIsMemberPtr(*this); }

 private:
  std::set<const T*> members_;
};

}  // namespace QZChem
