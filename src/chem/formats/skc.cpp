/*
 * Reads one drawing from a binary stream into a molecule and registers that reader for its format.
 * SKCReader walks a run of tagged records in which the latest object record decides what the
 * following ones apply to, so their order matters. Bonds to atoms not yet seen, hydrogen counts,
 * stereo and the reaction arrow wait for Finish, which runs once the input is used up. Until then
 * the integer types of atoms and bonds carry raw valence, radical and stereo codes. Two free
 * functions near the end do the stereo and reaction steps on the molecule.
 */
#include "chem/formats/skc.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chem/formats/internal/mol_lists.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/comment_data.h"
#include "chem/model/elements.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_valence.h"
#include "chem/model/mol.h"
#include "chem/perceive/mdl_stereo.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/stereo_3d.h"
#include "system/error_handler.h"

namespace QZChem {

using Formats::AtomsOf;
using Formats::BondsOf;
using QZPlatform::qzistream;

namespace {

// Object types of the drawing.
namespace Type {
enum : int {
  // The state before the first object record; title and comment records are accepted only here.
  None = -1,
  Arrow = 4,
  Base = 12,
  ReactionArrow = 14,
  Bond = 32,
  Atom = 33,
};
}  // namespace Type

// Record codes.
namespace Code {
enum : unsigned {
  Object = 3,
  ArrowPoints = 13,
  GroupBegin = 19,
  GroupEnd = 20,
  Position = 22,
  Element = 23,
  AtomComment = 25,
  Charge = 27,
  Radical = 28,
  Isotope = 29,
  Valence = 30,
  BondAtoms = 39,
  BondOrder = 40,
  BondStereo = 41,
  ArrowDirection = 56,
  ArrowHead = 57,
  Title = 64,
  Comment = 65,
  BaseDimension = 92,
  MapIndex = 96,
  Position3D = 223,
  AtomName = 232,
};
}  // namespace Code

constexpr std::uint16_t kRGroupMarker = 275;
constexpr unsigned kMaxElement = 103;
// A valence byte of 15 means that Finish adds no hydrogens.
constexpr int kNoValence = 15;
constexpr int kChargeZero = 16;
constexpr int kIsotopeZero = 19;

// Bond stereo codes of the sketch, kept as bond integer types.
constexpr int kStereoWedge = 1;
constexpr int kStereoEither = 3;
constexpr int kStereoHash = 6;

// File units to Angstrom, in single precision.
float ToX(float x) { return x / 240.0f - 6.0f; }
// The y axis is flipped: file y 720 gives 1 and 960 gives 0, while file x 1680 gives 1.
float ToY(float y) { return 4.0f - y / 240.0f; }

// A bond made before both of its atoms were known. The indices already include base_, because
// base_ may have moved on by the time Finish looks them up.
struct PendingBond {
  QZBondBase* bond;
  long begin;  // object index of a missing end, -1 when the end was found
  long end;
};

// Invalid is sticky within one object: points that arrive after an unsuitable direction or head do
// not make the arrow usable again.
enum class Points { Unknown, Known, Invalid };
// Only One leads to a reaction; Ambiguous is final, so a drawing with competing arrows stays a
// plain molecule.
enum class Accepted { None, One, Ambiguous };

class SKCReader {
 public:
  SKCReader(qzistream& in, QZMolBase& mol) : in_(in), mol_(mol) {}

  // False at the first malformed record, with mol keeping whatever was stored up to then. Running
  // out of input between records is the normal end and leads to Finish.
  bool Read() {
    unsigned char header[4];
    if (in_.read(header, 4) != 4 || header[0] != 1) return false;
    // Bytes 1 and 2 hold the number 3 in the file's own byte order, which settles how U16 and
    // Float read everything after them.
    if (header[1] == 3 && header[2] == 0)
      little_ = true;
    else if (header[1] == 0 && header[2] == 3)
      little_ = false;
    else
      return false;
    mol_.SetDimension(2);
    for (;;) {
      unsigned char byte = 0;
      // A single last byte with nothing behind it also ends the loop, since no record fits in it.
      if (in_.read(&byte, 1) != 1 || in_.peek() < 0) break;
      unsigned code = byte;
      if (code == 0xFF) {
        if (in_.read(&byte, 1) != 1) return false;
        // Codes from 255 up take a second byte: 0xFF followed by 5 is code 260.
        code = 255 + byte;
      }
      std::uint16_t length = 0;
      // The length counts its own two bytes but not the code, so a one-byte payload has length 3
      // and two floats have length 10.
      if (!U16(length) || length < 2) return false;
      // Inside a nested group only the group records are acted on, to keep the depth right;
      // everything else is skipped. Records in a group of depth 1 are still handled by Record.
      if (depth_ > 1) {
        if (code == Code::GroupEnd) --depth_;
        if (code == Code::GroupBegin) ++depth_;
        if (!in_.skip(length - 2)) return false;
        continue;
      }
      if (!Record(code, length)) return false;
    }
    return Finish();
  }

 private:
  bool U16(std::uint16_t& value) {
    unsigned char b[2];
    if (in_.read(b, 2) != 2) return false;
    value = little_ ? static_cast<std::uint16_t>(b[0] | (b[1] << 8)) : static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    return true;
  }
  bool Float(float& value) {
    unsigned char b[4];
    if (in_.read(b, 4) != 4) return false;
    // The bytes are brought into little-endian order and then copied as they are, which suits a
    // host that stores floats that way.
    if (!little_) {
      std::swap(b[0], b[3]);
      std::swap(b[1], b[2]);
    }
    std::memcpy(&value, b, 4);
    return true;
  }
  bool Byte(unsigned char& value) { return in_.read(&value, 1) == 1; }
  bool Skip(std::uint16_t length) { return in_.skip(length - 2); }
  // A counted string whose record length is its count plus 3.
  bool Counted(std::uint16_t length, std::string& text) {
    unsigned char n = 0;
    if (length < 3 || !Byte(n) || n + 3u != length) return false;
    text.resize(n);
    return in_.read(text.data(), n) == n;
  }

  bool InAtom() const { return type_ == Type::Atom && atom_ != nullptr; }
  bool InArrow() const { return type_ == Type::Arrow || type_ == Type::ReactionArrow; }

  // Handles one record whose code and length have been read, and must consume exactly the payload,
  // or the next code is read from the wrong place. Records with a wrong length or under the wrong
  // kind of object fail the whole read, while unknown codes are skipped.
  bool Record(unsigned code, std::uint16_t length) {
    unsigned char b = 0;
    std::string text;
    switch (code) {
      case Code::Object:
        if (length != 3 || !Byte(b)) return false;
        StartObject(b);
        return true;
      case Code::ArrowPoints:
        // Outside an arrow, this code and the two other arrow codes are skipped rather than
        // treated as errors.
        if (!InArrow()) return Skip(length);
        if (length != 10) return false;
        for (std::uint16_t& p : points_)
          if (!U16(p)) return false;
        if (pointsState_ != Points::Invalid) pointsState_ = Points::Known;
        return true;
      case Code::GroupBegin:
        ++depth_;
        return true;
      case Code::GroupEnd:
        --depth_;
        return true;
      case Code::Position: {
        float x = 0, y = 0;
        if (!InAtom() || length != 10 || !Float(x) || !Float(y)) return false;
        // Only this flat position is converted from file units; Position3D values are stored as
        // read. If an atom has both, the later record wins.
        const float xyz[3] = {ToX(x), ToY(y), 0.0f};
        mol_.SetCoords(atom_, xyz);
        return true;
      }
      case Code::Element: {
        if (!InAtom()) return false;
        std::uint16_t element = 0;
        if (length == 4) {
          if (!U16(element)) return false;
          // Numbers above 103 are not elements here and become atomic number 0.
          atom_->SetAtomicNum(element > kMaxElement ? 0u : element);
          return true;
        }
        std::uint16_t one = 0, map = 0;
        // The long form stands for an R group: the marker 275, a 1, and the group number, which is
        // kept as the map index of an atom with number 0.
        if (length != 8 || !U16(element) || !U16(one) || !U16(map) || element != kRGroupMarker || one != 1)
          return false;
        atom_->SetAtomicNum(0);
        atom_->SetMapIdx(map);
        return true;
      }
      case Code::AtomComment:
        if (!InAtom() || !Counted(length, text)) return false;
        QZSetAtomCommentData(atom_, text);
        return true;
      case Code::Charge:
        if (!InAtom() || length != 3 || !Byte(b)) return false;
        // The byte is offset by 16: 17 gives +1 and 15 gives -1.
        if (b != kChargeZero) atom_->SetFormalCharge(static_cast<int>(b) - kChargeZero);
        return true;
      case Code::Radical:
        if (!InAtom() || length != 3 || !Byte(b)) return false;
        // Negative integer types are hydrogens to take away in Finish: two for codes 1 and 3, one
        // for code 2. A valence record uses the same field, so the later of the two wins.
        if (b == 1 || b == 3) atom_->SetIntType(-2);
        if (b == 2) atom_->SetIntType(-1);
        return true;
      case Code::Isotope: {
        if (!InAtom() || length != 3 || !Byte(b)) return false;
        // The byte is a mass difference offset by 19: for carbon, 12 + 20 - 19 gives 13. It builds
        // on the atom's current element, so the element record has to come first.
        const int mass = static_cast<int>(QZGetMostAbundantMass(atom_->GetAtomicNum())) + b - kIsotopeZero;
        if (mass > 0) atom_->SetIsotope(static_cast<unsigned>(mass));
        return true;
      }
      case Code::Valence:
        if (!InAtom() || length != 3 || !Byte(b)) return false;
        atom_->SetIntType(b);
        return true;
      case Code::BondAtoms:
        return BondAtoms(length);
      case Code::BondOrder:
        // The atoms record must come before order and stereo. For a dropped duplicate bond these
        // records are still read, but have no effect.
        if (type_ != Type::Bond || (bond_ == nullptr && !bondDropped_) || length != 3 || !Byte(b)) return false;
        // Other order codes leave the bond at the order 1 it was created with.
        if (bond_ != nullptr && (b == 2 || b == 3)) bond_->SetOrder(b);
        return true;
      case Code::BondStereo:
        if (type_ != Type::Bond || (bond_ == nullptr && !bondDropped_) || length != 3 || !Byte(b)) return false;
        if (bond_ != nullptr) bond_->SetIntType(b);
        return true;
      case Code::ArrowDirection:
        if (!InArrow()) return Skip(length);
        if (length != 3 || !Byte(b)) return false;
        direction_ = b;
        // Directions other than 1 and 2 rule the arrow out, as do head kinds other than 4 below.
        if (b != 1 && b != 2) pointsState_ = Points::Invalid;
        return true;
      case Code::ArrowHead:
        if (!InArrow()) return Skip(length);
        if (length != 3 || !Byte(b)) return false;
        if (b != 4) pointsState_ = Points::Invalid;
        headSeen_ = true;
        return true;
      case Code::Title:
        if (type_ != Type::None || !Counted(length, text)) return false;
        mol_.SetTitle(text);
        return true;
      case Code::Comment:
        if (type_ != Type::None || !Counted(length, text)) return false;
        QZSetCommentData(mol_, text);
        return true;
      case Code::BaseDimension:
        if (type_ != Type::Base || length != 3 || !Byte(b)) return false;
        if (b != 0) mol_.SetDimension(3);
        return true;
      case Code::MapIndex: {
        std::uint16_t map = 0;
        if (!InAtom() || length != 4 || !U16(map)) return false;
        atom_->SetMapIdx(map);
        return true;
      }
      case Code::Position3D: {
        float xyz[3];
        if (!InAtom() || length != 14 || !Float(xyz[0]) || !Float(xyz[1]) || !Float(xyz[2])) return false;
        mol_.SetCoords(atom_, xyz);
        mol_.SetDimension(3);
        return true;
      }
      case Code::AtomName:
        if (!InAtom() || !Counted(length, text)) return false;
        // A new atom starts as carbon, so a name that comes before the element record is not kept.
        if (atom_->GetAtomicNum() == 0) atom_->SetName(text);
        return true;
      default:
        return Skip(length);
    }
  }

  // Closes the previous object and starts the next. The arrow must be settled first, because the
  // resets below wipe the state it is judged by.
  void StartObject(int type) {
    SettleArrow();
    atom_ = nullptr;
    bond_ = nullptr;
    bondDropped_ = false;
    pointsState_ = Points::Unknown;
    headSeen_ = false;
    direction_ = 1;
    type_ = type;
    if (type == Type::Atom) {
      // Carbon unless an element record says otherwise.
      atom_ = mol_.NewAtom(6u);
      objects_.push_back(atom_);
    } else if (type == Type::Bond) {
      // Bonds take an empty slot because the indices in bond records count atoms and bonds alike.
      objects_.push_back(nullptr);
    } else if (type == Type::Base) {
      // Atom indices in the bond records that follow count from this point.
      base_ = objects_.size();
    } else {
      objects_.clear();
      // A further reaction arrow makes the choice ambiguous even if it turns out incomplete; a
      // plain arrow does so only once it is complete.
      if (type == Type::ReactionArrow && accepted_ == Accepted::One) accepted_ = Accepted::Ambiguous;
    }
  }

  // A complete arrow (points known, a head kind seen) is accepted when it is the first.
  void SettleArrow() {
    if (!InArrow() || pointsState_ != Points::Known || !headSeen_) return;
    if (accepted_ == Accepted::None) {
      accepted_ = Accepted::One;
      std::memcpy(arrow_, points_, sizeof arrow_);
      arrowDirection_ = direction_;
    } else {
      accepted_ = Accepted::Ambiguous;
    }
  }

  // Null for an index past the end and for a slot held by a bond.
  QZAtomBase* ObjectAtom(std::size_t index) const { return index < objects_.size() ? objects_[index] : nullptr; }

  // Joins two objects given by index relative to base_: with base_ 5, the pair 0 and 2 means
  // objects 5 and 7. If object 7 is not there yet, the bond is made with that end empty and queued
  // with -1 and 7.
  bool BondAtoms(std::uint16_t length) {
    std::uint16_t a = 0, b = 0;
    if (type_ != Type::Bond || length != 6) return false;
    if (!U16(a) || !U16(b)) return false;
    if (a == b) {
      QZSystem::QZGlobalErrorHandler.Warning("SKC file contains a bond to the same atom index!");
      return false;
    }
    const std::size_t ia = base_ + a, ib = base_ + b;
    QZAtomBase* begin = ObjectAtom(ia);
    QZAtomBase* end = ObjectAtom(ib);
    if (begin != nullptr && end != nullptr && begin->GetBond(end) != nullptr) {
      bond_ = nullptr;  // a second bond between the same atoms is not made
      bondDropped_ = true;
      return true;
    }
    bond_ = mol_.NewBond(begin, end, 1);
    if (begin == nullptr || end == nullptr)
      pending_.push_back({bond_, begin == nullptr ? static_cast<long>(ia) : -1, end == nullptr ? static_cast<long>(ib) : -1});
    return true;
  }

  bool Finish() {
    // No further object follows the last one, so an arrow in that place is settled here.
    SettleArrow();
    for (const PendingBond& p : pending_) {
      QZAtomBase* begin = p.begin >= 0 ? ObjectAtom(static_cast<std::size_t>(p.begin)) : p.bond->GetBeginAtom();
      QZAtomBase* end = p.end >= 0 ? ObjectAtom(static_cast<std::size_t>(p.end)) : p.bond->GetEndAtom();
      // An index that still leads to no atom fails the read.
      if (begin == nullptr || end == nullptr) return false;
      // Checked before the ends are set, so that the bond is compared with other bonds and not
      // with itself.
      if (begin == end || begin->GetBond(end) != nullptr) {
        mol_.DeleteBond(p.bond);  // a bond to the atom itself or a second bond is dropped
        continue;
      }
      if (p.begin >= 0) p.bond->SetBeginAtom(begin);
      if (p.end >= 0) p.bond->SetEndAtom(end);
    }
    if (!pending_.empty()) mol_.PurgeDeleted();
    // Turns the stored codes into hydrogen counts, after the pending bonds are joined because the
    // valence depends on them. A valence of 4 with an explicit valence of 1 gives 3 hydrogens; a
    // default count of 3 with type -1 gives 2. Type 0 keeps the default, and results of zero or
    // less set nothing.
    for (QZAtomBase* atom : AtomsOf(mol_)) {
      const int type = atom->GetIntType();
      const int valence = static_cast<int>(atom->GetExplicitValence());
      int count = 0;
      if (type > 0 && type != kNoValence)
        count = type - valence;
      else if (type <= 0)
        count = static_cast<int>(QZMDLDefaultHCount(*atom)) + type;
      if (count > 0) atom->SetImplicitHCount(static_cast<unsigned>(count));
    }
    QZSKCPerceiveStereo(mol_);
    if (accepted_ == Accepted::One) {
      const float first[2] = {static_cast<float>(arrow_[0]), static_cast<float>(arrow_[1])};
      const float second[2] = {static_cast<float>(arrow_[2]), static_cast<float>(arrow_[3])};
      // Direction 1 runs from the first point to the second, and 2 the other way. The result of
      // the split is ignored, so a drawing that cannot be split is still read successfully, as a
      // plain molecule.
      if (arrowDirection_ == 1)
        QZSKCSplitReaction(mol_, first, second);
      else
        QZSKCSplitReaction(mol_, second, first);
    }
    return true;
  }

  qzistream& in_;
  QZMolBase& mol_;
  bool little_ = true;
  int type_ = Type::None;
  QZAtomBase* atom_ = nullptr;
  QZBondBase* bond_ = nullptr;
  bool bondDropped_ = false;
  // Atoms by object index, with null for bonds; the atoms belong to the molecule.
  std::vector<QZAtomBase*> objects_;
  std::size_t base_ = 0;
  std::vector<PendingBond> pending_;
  // Group nesting; above 1, Read skips the contents.
  int depth_ = 0;
  std::uint16_t points_[4] = {0, 0, 0, 0};
  Points pointsState_ = Points::Unknown;
  bool headSeen_ = false;
  unsigned direction_ = 1;
  Accepted accepted_ = Accepted::None;
  // The points of the accepted arrow, copied because points_ is overwritten by later arrows.
  std::uint16_t arrow_[4] = {0, 0, 0, 0};
  unsigned arrowDirection_ = 1;
};

bool ReadSKCRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t) {
  if (in.GetStream().peek() < 0) return false;
  const bool read = QZReadSKC(in.GetStream(), mol);
  // A file holds one sketch: what a failed read left unread is not another record.
  if (!read)
    while (in.GetStream().skip(QZPlatform::qzstream::WindowSize)) {
    }
  return read;
}

constexpr QZFormatDescriptor kSKC{
    .code = QZFormat::SKC,
    .record = {"MDL ISIS Sketch File", {"skc"}, true, false, QZGenericFlavor::PerceiveRings, 0,
               QZFormatBitsRule::Subset(0), QZFormatBitsRule::Never(), false},
    .read = &ReadSKCRecord,
    .multiRead = QZMultiRead::Single,
};

// Registration happens as a side effect of initializing this constant when the library loads.
[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kSKC);

}  // namespace

bool QZReadSKC(qzistream& in, QZMolBase& mol) { return SKCReader(in, mol).Read(); }

// Expects the raw stereo codes still in the bonds' integer types. Wedge and hash marks are set
// before atom stereo is derived from them.
void QZSKCPerceiveStereo(QZMolBase& mol) {
  if (!mol.HasAtoms()) return;
  std::vector<std::uint8_t> mask(mol.GetMaxBondIdx(), 0);
  for (QZBondBase* bond : BondsOf(mol)) {
    const int code = bond->GetIntType();
    if (code == kStereoWedge) QZSetMDLBondStereoMark(*bond, QZMDLBondMark::Wedge);
    if (code == kStereoHash) QZSetMDLBondStereoMark(*bond, QZMDLBondMark::Hash);
    if (code == kStereoEither) continue;
    // Marks the double bonds handed to the coordinate-based perception; those drawn with code 3
    // were passed over above and stay 0.
    if (bond->GetOrder() == 2 && bond->GetIdx() < mask.size()) mask[bond->GetIdx()] = 1;
  }
  QZAssignRingFlags(mol);
  QZMDLAtomStereoFromWedges(mol, false);
  QZ3DToBondStereo(mol, &mask);
}

// Gives each atom the role of the nearer arrow end, 1 for reactant and 3 for product. The points
// come in file units and are converted like atom positions: (1440, 960) and (2400, 960) become (0,
// 0) and (4, 0), so an atom at (1, 0) has squared distances 1 and 9 and gets role 1.
bool QZSKCSplitReaction(QZMolBase& mol, const float reactant[2], const float product[2]) {
  const float px = ToX(reactant[0]), py = ToY(reactant[1]);
  const float qx = ToX(product[0]), qy = ToY(product[1]);
  std::vector<unsigned> side(mol.GetMaxAtomIdx(), 0);
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  for (const QZAtomBase* atom : atoms) {
    float xyz[3];
    mol.GetCoords(atom, xyz);
    const float dp = (xyz[0] - px) * (xyz[0] - px) + (xyz[1] - py) * (xyz[1] - py);
    const float dq = (xyz[0] - qx) * (xyz[0] - qx) + (xyz[1] - qy) * (xyz[1] - qy);
    // Only x and y count, and a tie goes to the reactant side.
    side[atom->GetIdx()] = dq >= dp ? 1 : 3;
  }
  for (const QZBondBase* bond : BondsOf(mol))
    if (side[bond->GetBeginAtom()->GetIdx()] != side[bond->GetEndAtom()->GetIdx()]) return false;
  // Reached only when no bond joins the two sides; until here the molecule is unchanged, so a
  // false result leaves it as it was.
  mol.SetRxn(true);
  for (QZAtomBase* atom : atoms) atom->SetRxnRole(side[atom->GetIdx()]);
  return true;
}

}  // namespace QZChem
