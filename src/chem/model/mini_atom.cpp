/*
 * Packs atoms and bonds into small records and threads the bonds of each atom into a singly linked
 * chain of positions in the molecule's bond list. Setters of numeric packed fields check the range
 * first; the other properties go into the generic data under fixed tags. Linking runs from SetEnd
 * through CanJoin to LinkBegin or LinkEnd, which update the bond's link, the atom's degree and the
 * head of its chain together. Valence, bond search and the iterators start at firstBond_ and
 * follow NextFor until -1. A bond needs its final index before it is linked, because the chain
 * stores that index.
 */
#include "chem/model/mini_atom.h"

#include <type_traits>
#include <utility>
#include <vector>

#include "chem/model/mini_mol.h"
#include "chem/model/perceived.h"
#include "system/error_handler.h"
#include "system/filter_iterators.h"
#include "system/iterator.h"
#include "system/mapping_iterators.h"
#include "system/predicate.h"
#include "system/tags.h"

namespace QZChem {

// Walks the chain of one atom through the molecule's bond list: the array of a
// compressed molecule (B = QZMiniBond) or the pointer list of an uncompressed one
// (B = QZMiniBond*). The current position is -1 once the walk left the chain.
template <class B>
class QZMiniAtomBondIter final : public QZSystem::QZIterBase<QZBondBase>,
                                 public QZSystem::QZPoolAllocated<QZMiniAtomBondIter<B>> {
 public:
  using List = std::vector<B>;
  using QZSystem::QZIterBase<QZBondBase>::Advance;
  using QZSystem::QZIterBase<QZBondBase>::Retreat;

  // Starts at the head of the chain, which is -1 for an atom without bonds, so such an iterator is
  // invalid from the start.
  QZMiniAtomBondIter(const QZMiniAtom* atom, List* list) : atom_(atom), list_(list), current_(atom->firstBond_) {}

  QZMiniAtomBondIter* CreateCopy() const override { return new QZMiniAtomBondIter(*this); }

  QZSystem::QZIterBase<QZBondBase>& Next() override {
    // A bond lies in the chains of both its ends, and NextFor picks the link that belongs to
    // atom_. Off the chain the position stays as it is.
    if (IsValid()) current_ = At(current_)->NextFor(atom_);
    return *this;
  }
  // The bond before the current one: none from the first, the last from beyond the end.
  QZSystem::QZIterBase<QZBondBase>& Prev() override {
    // The chain has no backward links, so the bond before is found by walking from the head until
    // a link names the current position. With the chain 7, 4, 2, going back from 4 stops at 7,
    // whose next is 4; going back from -1 stops at 2, whose next is -1.
    const std::int16_t target = current_;
    std::int16_t pos = atom_->firstBond_;
    current_ = -1;
    // At the first bond, or with an empty chain, nothing comes before, and the position stays -1.
    if (pos == target) return *this;
    while (InList(pos)) {
      const std::int16_t next = At(pos)->NextFor(atom_);
      if (next == target) {
        current_ = pos;
        break;
      }
      pos = next;
    }
    return *this;
  }
  QZSystem::QZIterBase<QZBondBase>& Advance(unsigned n) override {
    for (; n != 0 && IsValid(); --n) Next();
    return *this;
  }
  QZSystem::QZIterBase<QZBondBase>& Retreat(unsigned n) override {
    // The test after each step ends the loop at the front. Without it, one more Prev from -1 would
    // start again at the last bond.
    while (n-- != 0 && Prev().IsValid()) {
    }
    return *this;
  }
  QZSystem::QZIterBase<QZBondBase>& ToFirst() override {
    current_ = atom_->firstBond_;
    return *this;
  }
  QZSystem::QZIterBase<QZBondBase>& ToLast() override {
    // From -1, Prev finds the bond whose next is -1, which is the last one. An empty chain leaves
    // the iterator invalid.
    current_ = -1;
    Prev();
    return *this;
  }

  // To be called only while IsValid holds, since At indexes the list without a check.
  QZBondBase* Target() const override { return At(current_); }
  bool IsValid() const override { return InList(current_); }

 private:
  // Both the end mark -1 and a position past the list end the walk.
  bool InList(std::int16_t pos) const { return pos >= 0 && static_cast<std::size_t>(pos) < list_->size(); }
  QZMiniBond* At(std::int16_t pos) const {
    // A list of pointers yields the pointer itself. For an array the address of the stored bond is
    // given out, which holds only while the array keeps its elements in place.
    if constexpr (std::is_pointer_v<B>)
      return (*list_)[pos];
    else
      return &(*list_)[pos];
  }

  const QZMiniAtom* atom_;
  List* list_;
  std::int16_t current_;
};

namespace {

using QZSystem::QZGlobalErrorHandler;

// The other end of a bond, seen from one atom: the neighbour iterator of a compact atom
// maps its bond iterator through it.
class GetMiniAtomNbr final : public QZSystem::QZUnaryFunction<QZBondBase*, QZAtomBase*> {
 public:
  explicit GetMiniAtomNbr(const QZAtomBase* atom) : atom_(atom) {}
  // A bond with only one end set gives null here.
  QZAtomBase* operator()(QZBondBase* const& bond) const override { return bond->GetNbr(atom_); }
  GetMiniAtomNbr* CreateCopy() const override { return new GetMiniAtomNbr(atom_); }

 private:
  const QZAtomBase* atom_;
};

void ReportNotImplemented(const char* method) {
  QZGlobalErrorHandler.Error("%s method is not implemented yet!", method);
}

// Stores an unsigned property as the int item of its tag.
bool SetUnsigned(QZSystem::QZBase& element, unsigned tag, unsigned value) {
  return element.SetData<unsigned>(tag, value);
}

bool SetText(QZSystem::QZBase& element, unsigned tag, const char* text) {
  return element.SetData<std::string>(tag, std::string(text != nullptr ? text : ""));
}

}  // namespace

// ---- QZMiniAtom ----

QZMiniAtom::QZMiniAtom(const QZMiniAtom& other)
    : QZAtomBase(other),
      QZSystem::QZPoolAllocated<QZMiniAtom>(),
      parent_(other.parent_),
      idx_(other.idx_),
      atomicNum_(other.atomicNum_),
      implicitH_(other.implicitH_),
      degree_(other.degree_),
      bits_(other.bits_) {}

std::uint64_t QZMiniAtom::TypeId() { return QZSystem::QZTypeId<QZMiniAtom>; }

const char* QZMiniAtom::Misfit(const QZAtomBase& atom) {
  // The texts complete the sentence "cannot hold ..." in the molecule's warnings. Index and degree
  // are not looked at, because CopyFrom does not take them over.
  if (atom.GetAtomicNum() > kMaxAtomicNum) return "an atomic number above 255";
  if (atom.GetImplicitHCount() > kMaxImplicitHCount) return "an implicit hydrogen count above 255";
  const int charge = atom.GetFormalCharge();
  if (charge < -kMaxCharge || charge > kMaxCharge) return "a formal charge outside -31 to 31";
  return nullptr;
}

void QZMiniAtom::Clear() {
  QZSystem::QZBase::Clear();
  // Only the atom's own head and count are reset; the ends and links stored in the bonds are not
  // touched here.
  firstBond_ = -1;
  atomicNum_ = implicitH_ = degree_ = bits_ = 0;
}

bool QZMiniAtom::IsOfType(std::uint64_t id) const { return id == TypeId() || QZAtomBase::IsOfType(id); }

bool QZMiniAtom::CopyFrom(const QZAtomBase& source) {
  if (&source == this) return true;
  // Checked before the first write, so a refused source leaves the atom unchanged and the
  // narrowing casts below lose nothing.
  if (Misfit(source) != nullptr) return false;
  static_cast<QZSystem::QZBase&>(*this) = source;
  atomicNum_ = static_cast<std::uint8_t>(source.GetAtomicNum());
  implicitH_ = static_cast<std::uint8_t>(source.GetImplicitHCount());
  SetFormalCharge(source.GetFormalCharge());
  SetAromatic(source.IsAromatic());
  SetInRing(source.IsInRing());
  // A compact source keeps its remaining properties in the generic data, which the assignment
  // above has already brought over.
  if (source.GetTypeId() == TypeId()) return true;
  // Another class may keep these outside its generic data; only what is set is stored.
  if (const unsigned v = source.GetMapIdx(); v != 0) SetMapIdx(v);
  if (const unsigned v = source.GetSymmetryClass(); v != 0) SetSymmetryClass(v);
  if (const unsigned v = source.GetHyb(); v != 0) SetHyb(v);
  if (const unsigned v = source.GetIsotope(); v != 0) SetIsotope(v);
  if (const double v = source.GetPartialCharge(); v != 0.0) SetPartialCharge(v);
  if (const int v = source.GetIntType(); v != 0) SetIntType(v);
  if (const char* text = source.GetType(); text != nullptr && *text != '\0') SetType(text);
  if (const char* text = source.GetName(); text != nullptr && *text != '\0') SetName(text);
  if (source.IsChiral()) SetChiral(true);
  return true;
}

bool QZMiniAtom::AddBond(QZBondBase*) {
  ReportNotImplemented("QZMiniAtom::AddBond");
  return false;
}

bool QZMiniAtom::RemoveBond(QZBondBase*) {
  ReportNotImplemented("QZMiniAtom::RemoveBond");
  return false;
}

bool QZMiniAtom::SetHyb(unsigned hyb) { return SetUnsigned(*this, QZSystem::QZTagHybridization, hyb); }

bool QZMiniAtom::SetAtomicNum(unsigned atomicNum) {
  if (atomicNum > kMaxAtomicNum) return false;
  // Changing an element, say 6 to 7, invalidates the perceived aromaticity; giving one to an atom
  // that still has 0 does not.
  if (atomicNum_ != 0 && parent_ != nullptr) parent_->SetPerceived(PerceivedFlag::Aromaticity, false);
  atomicNum_ = static_cast<std::uint8_t>(atomicNum);
  return true;
}

bool QZMiniAtom::SetIsotope(unsigned massNumber) { return SetUnsigned(*this, QZSystem::QZTagIsotope, massNumber); }

bool QZMiniAtom::SetFormalCharge(int charge) {
  if (charge < -kMaxCharge || charge > kMaxCharge) return false;
  // The charge takes the upper six bits in two's complement, and the two flag bits are kept. With
  // both flags off, -1 shifted by two gives the byte 0xFC; GetFormalCharge reads that as the
  // signed value -4 and shifts it back to -1.
  bits_ = static_cast<std::uint8_t>((bits_ & kFlagBits) | (static_cast<unsigned>(charge) << 2));
  return true;
}

bool QZMiniAtom::SetPartialCharge(double charge) { return SetPartialCharge(static_cast<float>(charge)); }

// The double overload ends here as well, so a partial charge is kept in float precision only.
bool QZMiniAtom::SetPartialCharge(float charge) {
  SetData<float>(QZSystem::QZTagPartialCharge, charge);
  return true;
}

bool QZMiniAtom::SetIntType(int type) {
  SetData<int>(QZSystem::QZTagIntAtomType, type);
  return true;
}

bool QZMiniAtom::SetType(const char* type) {
  SetText(*this, QZSystem::QZTagAtomTypeText, type);
  return true;
}

bool QZMiniAtom::SetType(const std::string& type) { return SetType(type.c_str()); }

bool QZMiniAtom::SetName(const char* name) {
  SetText(*this, QZSystem::QZTagAtomName, name);
  return true;
}

bool QZMiniAtom::SetName(const std::string& name) { return SetName(name.c_str()); }

bool QZMiniAtom::SetImplicitHCount(unsigned count) {
  if (count > kMaxImplicitHCount) return false;
  // The flag goes even when the count equals the old one; a count refused above leaves it alone.
  if (parent_ != nullptr) parent_->SetPerceived(PerceivedFlag::Aromaticity, false);
  implicitH_ = static_cast<std::uint8_t>(count);
  return true;
}

bool QZMiniAtom::SetIdx(unsigned idx) {
  if (idx > kMaxIdx) return false;
  // Only the stored number changes, not the atom's place in the list. QZMiniMol::OwnAtom looks the
  // atom up by this number, so with a number other than its position the molecule no longer takes
  // the atom as its own.
  idx_ = static_cast<std::uint16_t>(idx);
  return true;
}

bool QZMiniAtom::SetMapIdx(unsigned idx) { return SetUnsigned(*this, QZSystem::QZTagMapIdx, idx); }

bool QZMiniAtom::SetSymmetryClass(unsigned symmetryClass) {
  return SetUnsigned(*this, QZSystem::QZTagSymmetryClass, symmetryClass);
}

bool QZMiniAtom::SetAromatic(bool aromatic) {
  // Only this one bit changes: the charge in the upper bits survives, and the molecule's
  // perception flags are not touched.
  bits_ = aromatic ? bits_ | kAromaticBit : bits_ & ~kAromaticBit;
  return true;
}

bool QZMiniAtom::SetInRing(bool inRing) {
  bits_ = inRing ? bits_ | kInRingBit : bits_ & ~kInRingBit;
  return true;
}

double QZMiniAtom::GetPartialCharge() const { return GetData<float>(QZSystem::QZTagPartialCharge); }
unsigned QZMiniAtom::GetMapIdx() const { return GetData<unsigned>(QZSystem::QZTagMapIdx); }
unsigned QZMiniAtom::GetIsotope() const { return GetData<unsigned>(QZSystem::QZTagIsotope); }
unsigned QZMiniAtom::GetHyb() const { return GetData<unsigned>(QZSystem::QZTagHybridization); }
unsigned QZMiniAtom::GetSymmetryClass() const { return GetData<unsigned>(QZSystem::QZTagSymmetryClass); }
int QZMiniAtom::GetIntType() const { return GetData<int>(QZSystem::QZTagIntAtomType); }
const char* QZMiniAtom::GetType() const { return GetData<std::string>(QZSystem::QZTagAtomTypeText).c_str(); }
const char* QZMiniAtom::GetName() const { return GetData<std::string>(QZSystem::QZTagAtomName).c_str(); }
QZMolBase* QZMiniAtom::GetParent() const { return parent_; }

template <class Visit>
void QZMiniAtom::ForEachBond(Visit visit) const {
  // Without a molecule there is no list that the chain positions could refer to.
  if (parent_ == nullptr) return;
  for (std::int16_t pos = firstBond_; pos >= 0;) {
    const QZMiniBond* bond = parent_->BondAt(pos);
    if (!visit(bond)) return;
    // The link is read after the visit, so a visitor must leave the bond linked.
    pos = bond->NextFor(this);
  }
}

unsigned QZMiniAtom::GetExplicitValence() const {
  unsigned valence = 0;
  ForEachBond([&](const QZMiniBond* bond) {
    // An aromatic bond counts with its stored order, whatever its flag says. Bonds of order 1, 2
    // and 1 give 4.
    valence += bond->GetOrder();
    return true;
  });
  return valence;
}

QZBondBase* QZMiniAtom::GetBond(const QZAtomBase* neighbour) const {
  const QZMiniBond* found = nullptr;
  ForEachBond([&](const QZMiniBond* bond) {
    if (bond->GetNbr(this) != neighbour) return true;
    // The first match ends the walk. The chain starts with the bond linked last, so of two bonds
    // to the same neighbour this gives the later linked one, while QZMiniMol::GetBond gives the
    // one with the lowest index.
    found = bond;
    return false;
  });
  return const_cast<QZMiniBond*>(found);
}

bool QZMiniAtom::ReorderBonds(const std::vector<QZBondBase*>&) { return false; }

QZBondIter* QZMiniAtom::GetBonds() const {
  if (degree_ == 0 || parent_ == nullptr) return new QZSystem::QZEmptyIter<QZBondBase>;
  // The storage mode decides which type of list the iterator reads. The iterator keeps a pointer
  // to that list, so it must not be used after a change of mode.
  if (parent_->IsCompressed()) return new QZMiniAtomBondIter<QZMiniBond>(this, parent_->BondValues());
  return new QZMiniAtomBondIter<QZMiniBond*>(this, parent_->BondPointers());
}

QZBondIter* QZMiniAtom::GetBonds(const QZBondPred& pred) const {
  return new QZSystem::QZPredIter<QZBondPred>(pred, GetBonds());
}

QZAtomIter* QZMiniAtom::GetAtoms() const {
  if (degree_ == 0 || parent_ == nullptr) return new QZSystem::QZEmptyIter<QZAtomBase>;
  // Built on the bond iterator, so neighbours come in the same order as the bonds that lead to
  // them.
  return new QZSystem::QZDerefPtrIter<GetMiniAtomNbr>(GetMiniAtomNbr(this), GetBonds());
}

QZAtomIter* QZMiniAtom::GetAtoms(const QZAtomPred& pred) const {
  return new QZSystem::QZPredIter<QZAtomPred>(pred, GetAtoms());
}

// ---- QZMiniBond ----

QZMiniBond::QZMiniBond(const QZMiniBond& other)
    : QZBondBase(other),
      QZSystem::QZPoolAllocated<QZMiniBond>(),
      idx_(other.idx_),
      typeBits_(other.typeBits_),
      orderBits_(other.orderBits_) {}

std::uint64_t QZMiniBond::TypeId() { return QZSystem::QZTypeId<QZMiniBond>; }

const char* QZMiniBond::Misfit(const QZBondBase& bond) {
  if (bond.GetOrder() > kMaxOrder) return "a bond order above 127";
  const int type = bond.GetIntType();
  if (type < 0 || type > kMaxIntType) return "a bond integer type outside 0 to 127";
  return nullptr;
}

void QZMiniBond::Clear() {
  QZSystem::QZBase::Clear();
  // The index goes back to 0 while nextAtBegin_ and nextAtEnd_ keep their values; SetEnd tests for
  // such leftover links.
  idx_ = 0;
  typeBits_ = orderBits_ = 0;
  begin_ = end_ = nullptr;
}

bool QZMiniBond::IsOfType(std::uint64_t id) const { return id == TypeId() || QZBondBase::IsOfType(id); }

bool QZMiniBond::CopyFrom(const QZBondBase& source) {
  if (&source == this) return true;
  if (Misfit(source) != nullptr) return false;
  static_cast<QZSystem::QZBase&>(*this) = source;
  // Misfit has limited type and order to 0 to 127, so neither can spill into the flag bit. An
  // aromatic bond of type 5 gives 0x80 | 5 = 0x85.
  typeBits_ = static_cast<std::uint8_t>((source.IsAromatic() ? kFlagBit : 0) | source.GetIntType());
  orderBits_ = static_cast<std::uint8_t>((source.IsInRing() ? kFlagBit : 0) | source.GetOrder());
  if (source.GetTypeId() == TypeId()) return true;
  if (const char* text = source.GetType(); text != nullptr && *text != '\0') SetType(text);
  if (source.IsChiral()) SetChiral(true);
  return true;
}

bool QZMiniBond::SetInRing(bool inRing) {
  orderBits_ = inRing ? orderBits_ | kFlagBit : orderBits_ & ~kFlagBit;
  return true;
}

bool QZMiniBond::SetAromatic(bool aromatic) {
  typeBits_ = aromatic ? typeBits_ | kFlagBit : typeBits_ & ~kFlagBit;
  return true;
}

void QZMiniBond::LinkBegin(QZMiniAtom* atom) {
  begin_ = atom;
  // The old head becomes this bond's next before the head is overwritten; the other way round the
  // rest of the chain would be lost. With the chain 4, 2 and a bond at index 7, the bond's next
  // becomes 4 and the head 7. The index must be at most 32767, the largest position a 16-bit link
  // holds.
  nextAtBegin_ = atom->firstBond_;
  ++atom->degree_;
  atom->firstBond_ = static_cast<std::int16_t>(idx_);
}

void QZMiniBond::LinkEnd(QZMiniAtom* atom) {
  end_ = atom;
  // Works as in LinkBegin but on the link of the other end, since each end belongs to a chain of
  // its own.
  nextAtEnd_ = atom->firstBond_;
  ++atom->degree_;
  atom->firstBond_ = static_cast<std::int16_t>(idx_);
}

bool QZMiniBond::CanJoin(const QZMiniAtom* begin, const QZMiniAtom* end, const char* caller) {
  // Two null ends are equal too but are allowed, so only a real atom counts as joined to itself.
  // The limit protects the 8-bit degree_: a 256th bond would wrap it to 0, and GetBonds would then
  // answer with an empty iterator.
  const char* refusal = nullptr;
  if (begin != nullptr && begin == end)
    refusal = "a bond from an atom to itself";
  else if ((begin != nullptr && begin->degree_ >= QZMiniAtom::kMaxBonds) ||
           (end != nullptr && end->degree_ >= QZMiniAtom::kMaxBonds))
    refusal = "more than 255 bonds at one atom";
  if (refusal == nullptr) return true;
  QZMiniMol::WarnCannotHold(caller, refusal);
  return false;
}

bool QZMiniBond::SetEnd(bool begin, QZAtomBase* atom) {
  QZMiniAtom* const& end = begin ? begin_ : end_;
  const std::int16_t next = begin ? nextAtBegin_ : nextAtEnd_;
  if (atom == nullptr || end != nullptr || atom->GetParent() == nullptr) return false;
  // An end that is null while its link is set can be left by Clear or by the molecule's
  // DeleteBond, which drop the ends but not the links.
  if (next != -1) {
    QZGlobalErrorHandler.Warning(begin ? "Bond already has valid begin atom" : "Bond already has valid end atom");
    return false;
  }
  // The chain links are positions in the atom's molecule: the bond must sit there.
  if (atom->GetTypeId() != QZMiniAtom::TypeId()) return false;
  auto* mini = static_cast<QZMiniAtom*>(atom);
  // The parent is not null here, because GetParent was tested above.
  if (!mini->parent_->HoldsBond(this)) return false;
  const QZMiniAtom* other = begin ? end_ : begin_;
  if (!CanJoin(mini, other, begin ? "QZMiniBond::SetBeginAtom()" : "QZMiniBond::SetEndAtom()")) return false;
  if (begin)
    LinkBegin(mini);
  else
    LinkEnd(mini);
  return true;
}

bool QZMiniBond::SetBeginAtom(QZAtomBase* atom) { return SetEnd(true, atom); }

bool QZMiniBond::SetEndAtom(QZAtomBase* atom) { return SetEnd(false, atom); }

bool QZMiniBond::SetOrder(unsigned order) {
  if (order > kMaxOrder) return false;
  // The whole byte is tested, so a ring flag alone also counts as set before. A new bond, with the
  // byte 0, gets its order without touching the molecule's flags.
  if (orderBits_ != 0)
    if (QZMolBase* parent = GetParent()) parent->SetPerceived(PerceivedFlag::Aromaticity, false);
  orderBits_ = static_cast<std::uint8_t>((orderBits_ & kFlagBit) | order);
  return true;
}

bool QZMiniBond::SetIntType(int type) {
  if (type < 0 || type > kMaxIntType) return false;
  typeBits_ = static_cast<std::uint8_t>((typeBits_ & kFlagBit) | type);
  return true;
}

bool QZMiniBond::SetType(const std::string& type) { return SetType(type.c_str()); }

bool QZMiniBond::SetType(const char* type) {
  SetText(*this, QZSystem::QZTagBondTypeText, type);
  return true;
}

bool QZMiniBond::SetIdx(unsigned idx) {
  if (idx > QZMiniAtom::kMaxIdx) return false;
  // Neither the list nor the chains follow: they keep the position the bond had when it was
  // linked.
  idx_ = static_cast<std::uint16_t>(idx);
  return true;
}

const char* QZMiniBond::GetType() const { return GetData<std::string>(QZSystem::QZTagBondTypeText).c_str(); }

QZMolBase* QZMiniBond::GetParent() const {
  // The bond stores no molecule of its own and finds it through an end, so a bond without ends has
  // no parent.
  if (begin_ != nullptr) return begin_->GetParent();
  if (end_ != nullptr) return end_->GetParent();
  return nullptr;
}

bool QZMiniBond::SwapEnds() {
  std::swap(begin_, end_);
  // Each link belongs to the atom at its end and moves with it. If the links stayed behind,
  // NextFor would continue in the other atom's chain.
  std::swap(nextAtBegin_, nextAtEnd_);
  return true;
}

}  // namespace QZChem
