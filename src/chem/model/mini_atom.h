#pragma once
// QZMiniAtom and QZMiniBond: the atom and bond of the compact molecule (mini_mol.h).
//
// Small records: the properties that perception and search read on every element sit in
// packed fields of 8 and 16 bits; everything else is generic data under the fixed tags
// (hybridisation, isotope, map index, symmetry class, partial charge, integer type, type
// text and name of an atom; the type text of a bond).
//
// An atom keeps no bond list. It holds the index of its first bond, and each bond holds,
// for each of its two atoms, the index of that atom's next bond, so the bonds of an atom
// form a chain through the molecule's bond list (-1 ends it). Linking a bond puts it at
// the front of the chain: an atom lists its bonds in the reverse order of linking. Only
// SetBeginAtom and SetEndAtom and the molecule's deletion change the chains; AddBond and
// RemoveBond report an error and answer false.
//
// The packed fields hold: atomic number and implicit hydrogen count 0 to 255, formal
// charge -31 to 31, at most 255 bonds per atom, bond order and bond integer type 0 to
// 127, atom index 0 to 65535. A setter given a value its field cannot hold answers false
// and changes nothing.
//
// The same records serve both storage modes of the molecule, as pooled objects listed by
// pointer (uncompressed) and as values in its arrays (compressed). Pointers to atoms and
// bonds are valid until the molecule changes its storage mode (Compress, UnCompress) or
// purges (PurgeDeleted), and no longer after.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "system/mem_pool.h"
#include "system/type_id.h"

namespace QZChem {

class QZMiniMol;
class QZMiniBond;
template <class B>
class QZMiniAtomBondIter;

class QZMiniAtom final : public QZAtomBase, public QZSystem::QZPoolAllocated<QZMiniAtom> {
 public:
  static constexpr unsigned kMaxAtomicNum = 255;
  static constexpr unsigned kMaxImplicitHCount = 255;
  static constexpr int kMaxCharge = 31;
  static constexpr unsigned kMaxBonds = 255;
  static constexpr unsigned kMaxIdx = 65535;

  // No molecule, index 0, no bonds, every packed field 0.
  QZMiniAtom() noexcept = default;
  // The generic data and packed fields of the other atom (parent, index and degree
  // included), heading no chain.
  QZMiniAtom(const QZMiniAtom& other);
  QZMiniAtom& operator=(const QZMiniAtom&) = delete;
  ~QZMiniAtom() override = default;

  static std::uint64_t TypeId();
  // Why the atom's packed properties do not fit a compact atom, or null when they do.
  static const char* Misfit(const QZAtomBase& atom);

  // Deletes the generic data and zeroes the packed fields and the chain; parent and
  // index stay.
  void Clear() override;
  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override;
  QZMiniAtom* CreateCopy() const override { return new QZMiniAtom(*this); }

  // Generic data, element, hydrogen count, charge and flags; from an atom of another
  // class also its other properties that are set. Parent, index and chain stay. False,
  // and nothing changed, when the source's values do not fit (Misfit).
  bool CopyFrom(const QZAtomBase& source) override;
  bool PurgeDeletedBonds() override { return true; }
  bool AddBond(QZBondBase* bond) override;
  bool RemoveBond(QZBondBase* bond) override;
  // An atom without molecule: deleted (see QZMiniMol::IsDeleted for compressed ones).
  bool IsDeleted() const override { return parent_ == nullptr; }

  bool SetHyb(unsigned hyb) override;
  // Clears the molecule's aromaticity flag when an element was set before.
  bool SetAtomicNum(unsigned atomicNum) override;
  bool SetIsotope(unsigned massNumber) override;
  bool SetFormalCharge(int charge) override;
  bool SetPartialCharge(double charge) override;
  bool SetPartialCharge(float charge) override;
  bool SetIntType(int type) override;
  bool SetType(const char* type) override;
  bool SetType(const std::string& type) override;
  bool SetName(const char* name) override;
  bool SetName(const std::string& name) override;
  // Clears the molecule's aromaticity flag.
  bool SetImplicitHCount(unsigned count) override;
  bool SetIdx(unsigned idx) override;
  bool SetMapIdx(unsigned idx) override;
  bool SetSymmetryClass(unsigned symmetryClass) override;
  bool SetAromatic(bool aromatic) override;
  bool SetInRing(bool inRing) override;

  int GetFormalCharge() const override { return static_cast<std::int8_t>(bits_) >> 2; }
  double GetPartialCharge() const override;
  unsigned GetIdx() const override { return idx_; }
  unsigned GetMapIdx() const override;
  unsigned GetAtomicNum() const override { return atomicNum_; }
  unsigned GetIsotope() const override;
  unsigned GetHyb() const override;
  unsigned GetImplicitHCount() const override { return implicitH_; }
  unsigned GetSymmetryClass() const override;
  int GetIntType() const override;
  const char* GetType() const override;
  QZMolBase* GetParent() const override;
  const char* GetName() const override;
  unsigned GetExplicitValence() const override;
  unsigned GetExplicitDegree() const override { return degree_; }
  QZBondBase* GetBond(const QZAtomBase* neighbour) const override;

  bool IsAromatic() const override { return (bits_ & kAromaticBit) != 0; }
  bool IsInRing() const override { return (bits_ & kInRingBit) != 0; }
  bool IsConnected(const QZAtomBase* atom) const override { return GetBond(atom) != nullptr; }

  // The chain order is fixed by linking: nothing to do, false.
  bool ReorderBonds(const std::vector<QZBondBase*>& first) override;
  // Neighbours (bonds) in chain order.
  QZAtomIter* GetAtoms(const QZAtomPred& pred) const override;
  QZAtomIter* GetAtoms() const override;
  QZBondIter* GetBonds(const QZBondPred& pred) const override;
  QZBondIter* GetBonds() const override;

 private:
  friend class QZMiniBond;
  friend class QZMiniMol;
  template <class B>
  friend class QZMiniAtomBondIter;

  static constexpr std::uint8_t kAromaticBit = 1;
  static constexpr std::uint8_t kInRingBit = 2;
  static constexpr std::uint8_t kFlagBits = kAromaticBit | kInRingBit;

  // Calls visit(bond) for each bond of the chain until visit answers false.
  template <class Visit>
  void ForEachBond(Visit visit) const;

  QZMiniMol* parent_ = nullptr;
  std::uint16_t idx_ = 0;
  std::int16_t firstBond_ = -1;
  std::uint8_t atomicNum_ = 0;
  std::uint8_t implicitH_ = 0;
  std::uint8_t degree_ = 0;
  // Bit 0 aromatic, bit 1 in ring, bits 2 to 7 the formal charge (signed).
  std::uint8_t bits_ = 0;
};

class QZMiniBond final : public QZBondBase, public QZSystem::QZPoolAllocated<QZMiniBond> {
 public:
  static constexpr unsigned kMaxOrder = 127;
  static constexpr int kMaxIntType = 127;

  // No ends, index 0, order, type and flags 0, unlinked.
  QZMiniBond() noexcept = default;
  // The generic data, index, order, type and flags of the other bond, without ends and
  // unlinked.
  QZMiniBond(const QZMiniBond& other);
  QZMiniBond& operator=(const QZMiniBond&) = delete;
  ~QZMiniBond() override = default;

  static std::uint64_t TypeId();
  // Why the bond's packed properties do not fit a compact bond, or null when they do.
  static const char* Misfit(const QZBondBase& bond);

  // Deletes the generic data; index, order, type and flags 0, no ends. The links stay.
  void Clear() override;
  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override;
  QZMiniBond* CreateCopy() const override { return new QZMiniBond(*this); }

  // Generic data, order, integer type and flags; from a bond of another class also its
  // type text and chiral flag. Ends and links stay. False, and nothing changed, when the
  // source's values do not fit (Misfit).
  bool CopyFrom(const QZBondBase& source) override;
  bool PurgeDeleted() override { return true; }
  bool SetInRing(bool inRing) override;
  bool SetAromatic(bool aromatic) override;
  // Links the bond at the front of the atom's chain. False for a null atom, one without
  // molecule or of another class, for an end already set, or when the atom's molecule
  // does not hold this bond at its index; a warning and false when the end's link is
  // set although the end is not ("Bond already has valid begin atom"), when the atom
  // is the other end, or holds 255 bonds already.
  bool SetBeginAtom(QZAtomBase* atom) override;
  bool SetEndAtom(QZAtomBase* atom) override;
  // Clears the molecule's aromaticity flag when an order was set before.
  bool SetOrder(unsigned order) override;
  bool SetIntType(int type) override;
  bool SetType(const std::string& type) override;
  bool SetType(const char* type) override;
  bool SetIdx(unsigned idx) override;

  unsigned GetIdx() const override { return idx_; }
  QZAtomBase* GetBeginAtom() const override { return begin_; }
  QZAtomBase* GetEndAtom() const override { return end_; }
  unsigned GetOrder() const override { return orderBits_ & kValueBits; }
  int GetIntType() const override { return typeBits_ & kValueBits; }
  const char* GetType() const override;
  QZMolBase* GetParent() const override;
  QZAtomBase* GetNbr(const QZAtomBase* atom) const override {
    if (atom == begin_) return end_;
    if (atom == end_) return begin_;
    return nullptr;
  }
  // Marked by the molecule's DeleteBond: no ends and the order byte 255.
  bool IsDeleted() const override { return begin_ == nullptr && end_ == nullptr && orderBits_ == kDeletedMark; }
  bool IsInRing() const override { return (orderBits_ & kFlagBit) != 0; }
  bool IsAromatic() const override { return (typeBits_ & kFlagBit) != 0; }
  // Exchanges the ends together with their links.
  bool SwapEnds() override;

 private:
  friend class QZMiniAtom;
  friend class QZMiniMol;
  template <class B>
  friend class QZMiniAtomBondIter;

  static constexpr std::uint8_t kFlagBit = 0x80;
  static constexpr std::uint8_t kValueBits = 0x7f;
  static constexpr std::uint8_t kDeletedMark = 0xff;

  // The index of the next bond in the chain of the atom (an end of this bond).
  std::int16_t NextFor(const QZMiniAtom* atom) const { return atom == begin_ ? nextAtBegin_ : nextAtEnd_; }
  std::int16_t& NextFor(const QZMiniAtom* atom) { return atom == begin_ ? nextAtBegin_ : nextAtEnd_; }
  // Puts the bond at the front of the atom's chain as its begin (end); nothing checked.
  void LinkBegin(QZMiniAtom* atom);
  void LinkEnd(QZMiniAtom* atom);
  // Whether a bond may join the two atoms (either may be null): not an atom to itself,
  // and neither holding 255 bonds already; otherwise a warning naming the caller.
  static bool CanJoin(const QZMiniAtom* begin, const QZMiniAtom* end, const char* caller);
  bool SetEnd(bool begin, QZAtomBase* atom);

  QZMiniAtom* begin_ = nullptr;
  QZMiniAtom* end_ = nullptr;
  std::uint16_t idx_ = 0;
  // Bit 7 aromatic, bits 0 to 6 the integer type.
  std::uint8_t typeBits_ = 0;
  // Bit 7 in ring, bits 0 to 6 the order; 255 marks a deleted bond.
  std::uint8_t orderBits_ = 0;
  std::int16_t nextAtBegin_ = -1;
  std::int16_t nextAtEnd_ = -1;
};

// Each record fits the pool size class that serves it.
static_assert(sizeof(QZMiniAtom) <= 32, "a compact atom fits the 32-byte pool cells");
static_assert(sizeof(QZMiniBond) <= 40, "a compact bond fits the 40-byte pool cells");

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZMiniAtom, "class QZChem::QZMiniAtom");
QZ_TYPE_NAME(QZChem::QZMiniBond, "class QZChem::QZMiniBond");
