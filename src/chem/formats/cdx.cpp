/*
 * Reads and writes molecules in a binary drawing format of nested objects and properties, each
 * opened by a 16-bit tag. QZReadCDXDocument walks the items with CDXDocumentReader, which pulls
 * bytes through CDXReader, creates atoms and bonds under the document's ids and leaves default
 * hydrogens, y direction and stereo to Finish after the last item. QZWriteCDXFile goes the other
 * way through CDXWriter, nodes before bonds, because bonds name their atoms by the ids given to
 * the nodes. QZCDXReadRecord and QZCDXGetTitle step through the same tags without building a
 * molecule.
 */
#include "chem/formats/cdx.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "chem/formats/internal/mol_lists.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_valence.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/cip.h"
#include "chem/perceive/kekule.h"
#include "chem/perceive/mdl_stereo.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/stereo_3d.h"
#include "system/error_handler.h"

namespace QZChem {

using Formats::AtomsOf;
using Formats::BondsOf;
using QZPlatform::qzistream;
using QZPlatform::qzostream;
using QZSystem::QZGlobalErrorHandler;

namespace {

// ---------------------------------------------------------------- the format

constexpr std::size_t kHeaderSize = 28;
constexpr char kMagic[] = "VjCD";
constexpr char kVersion[] = "0100";
constexpr std::uint16_t kLongLength = 0xFFFF;
// Splits the tags in two. With the bit set, as in 0x8004, an id and nested items follow up to a
// zero tag; without it, as in 0x0402, a length and that many bytes follow.
constexpr std::uint16_t kObjectBit = 0x8000;
// Bounds the recursion through ReadGroup, ReadFragment and ReadNode, whose depth the document
// decides. CDXReader::SkipObject counts its depth in a variable instead and does not use this
// limit.
constexpr unsigned kMaxDepth = 64;

namespace Obj {
enum : std::uint16_t {
  Document = 0x8000,
  Page = 0x8001,
  Group = 0x8002,
  Fragment = 0x8003,
  Node = 0x8004,
  Bond = 0x8005,
  Text = 0x8006,
};
}  // namespace Obj

namespace Prop {
enum : std::uint16_t {
  CreationProgram = 0x0003,
  Name = 0x0008,
  BondLength = 0x0805,
  Position2D = 0x0200,
  Position3D = 0x0201,
  NodeType = 0x0400,
  Element = 0x0402,
  ElementList = 0x0403,
  Isotope = 0x0420,
  Charge = 0x0421,
  NumHydrogens = 0x042B,
  HDot = 0x042E,
  HDash = 0x042F,
  Geometry = 0x0430,
  CIPStereo = 0x0437,
  AtomNumber = 0x0439,
  AtomShowQuery = 0x043A,
  AtomShowStereo = 0x043B,
  AtomShowAtomNumber = 0x043C,
  BondOrder = 0x0600,
  BondDisplay = 0x0601,
  BondBegin = 0x0604,
  BondEnd = 0x0605,
  BondShowQuery = 0x060C,
  BondShowStereo = 0x060D,
};
}  // namespace Prop

constexpr std::uint16_t kNodeElement = 1;
constexpr std::uint16_t kNodeExternalConnection = 12;

// 2D positions are in points of 16.16 fixed point; a bond of 1.54 A is drawn 30 points long.
constexpr double kPointsToAngstrom = static_cast<double>(1.54f) / 30.0 / 65536.0;
// Goes straight to fixed-point units, the factor 65536 included: 1.54 A becomes about 1966080,
// which is 30 * 65536.
constexpr double kAngstromToPoints = 1276675.3562995454;
constexpr double kFixed = 65536.0;

// Generic data the reader keeps and the writer emits again.
constexpr char kAtomNumberTag[] = "CDX Atom Number";
constexpr char kNumHydrogensTag[] = "CDXAtomNumHydrogens";
constexpr char kShowQueryTag[] = "CDX Show Query";
constexpr char kShowStereoTag[] = "CDX Show Stereo";
constexpr char kShowAtomNumberTag[] = "CDX Show Atom Number";
constexpr char kCIPTag[] = "CDX_CIP_Stereo";

std::uint16_t Little16(const unsigned char* b) { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }
std::uint32_t Little32(const unsigned char* b) {
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

bool TrueFlag(const QZSystem::QZBase& item, const char* tag) {
  return item.HasData(tag) && item.GetData<bool>(tag);
}

// ---------------------------------------------------------------- reading primitives

// The items of a document: tags, lengths and values, each checked against the bytes that
// arrive. Failures report "ReadData" with the position.
class CDXReader {
 public:
  explicit CDXReader(qzistream& in) : in_(in) {}

  // The result is false in every case, so that a caller can report and fail in one statement.
  bool Fail() {
    QZGlobalErrorHandler.Warning("Error: %s failed at position: %d", "ReadData", static_cast<int>(in_.tell()));
    return false;
  }
  std::int64_t Tell() { return in_.tell(); }
  bool Bytes(void* destination, std::size_t n) { return in_.read(destination, n) == n; }
  bool U16(std::uint16_t& value) {
    unsigned char b[2];
    if (!Bytes(b, 2)) return false;
    value = Little16(b);
    return true;
  }
  bool U32(std::uint32_t& value) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    value = Little32(b);
    return true;
  }
  bool Skip(std::uint64_t n) { return in_.skip(static_cast<std::int64_t>(n)); }
  bool Length(std::uint32_t& length) {
    std::uint16_t shortLength = 0;
    if (!U16(shortLength)) return false;
    // A length of 300 is stored directly in two bytes; 70000 is stored as 0xFFFF followed by four
    // bytes. A length of exactly 65535 needs the long form too, because its short form is the
    // marker.
    if (shortLength != kLongLength) {
      length = shortLength;
      return true;
    }
    return U32(length);
  }
  // The first min(length, size) bytes of a property into `value` (zero-filled), the rest
  // of the property skipped.
  bool Fixed(std::uint32_t length, unsigned char* value, std::size_t size) {
    std::memset(value, 0, size);
    // A four-byte property read into two bytes yields its low half and skips the other two. A
    // one-byte property read into two bytes gets 0 as its high byte. Either way the stream ends up
    // at the next tag.
    const std::size_t n = std::min<std::size_t>(length, size);
    return Bytes(value, n) && Skip(length - n);
  }
  // Appends n bytes to the text as they arrive, so a length alone allocates nothing.
  bool Append(std::string& text, std::uint64_t n) {
    char chunk[4096];
    while (n > 0) {
      const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof chunk));
      if (!Bytes(chunk, k)) return false;
      text.append(chunk, k);
      n -= k;
    }
    return true;
  }
  // A string property: its style runs skipped, the rest the text. Runs that claim more
  // than the property holds give an empty text and the property is skipped.
  bool String(std::uint32_t length, std::string& text) {
    text.clear();
    if (length < 2) return Skip(length);
    std::uint16_t runs = 0;
    if (!U16(runs)) return false;
    // Each run takes 12 bytes after the two-byte count. A length of 20 with one run leaves 20 - 2
    // - 12 = 6 bytes of text; with two runs 26 exceeds 20, and the remaining 18 bytes are skipped.
    const std::uint64_t styles = 12ull * runs;
    if (2 + styles >= length) return Skip(length - 2);
    return Skip(styles) && Append(text, length - 2 - styles);
  }
  // An object after its tag: its id and everything nested in it.
  bool SkipObject() {
    std::uint32_t id = 0;
    if (!U32(id)) return false;
    // Depth starts at 1 for the object itself, rises with each nested object and falls with each
    // zero tag, so the loop stops right after the object's own end. Counting here instead of
    // recursing keeps deep nesting off the call stack.
    for (std::uint64_t depth = 1; depth > 0;) {
      std::uint16_t tag = 0;
      if (!U16(tag)) return false;
      if (tag == 0) {
        --depth;
      } else if (tag & kObjectBit) {
        if (!U32(id)) return false;
        ++depth;
      } else {
        std::uint32_t length = 0;
        if (!Length(length) || !Skip(length)) return false;
      }
    }
    return true;
  }

  // 0: no header bytes at all; -1: a bad header; 1: a header.
  int Header(bool report) {
    char header[kHeaderSize];
    const std::size_t n = in_.read(header, kHeaderSize);
    if (n != kHeaderSize) {
      if (n != 0 && report) QZGlobalErrorHandler.Warning("CDX file header truncated!");
      return n == 0 ? 0 : -1;
    }
    if (std::memcmp(header, kMagic, 4) != 0) {
      if (report) QZGlobalErrorHandler.Warning("Incorrect CDX file magic number");
      return -1;
    }
    // Another version is still read: the mismatch gives a warning and the result stays 1.
    if (report && std::memcmp(header + 4, kVersion, 4) != 0)
      QZGlobalErrorHandler.Warning("Unrecognized CDX file version number\n");
    return 1;
  }

 private:
  qzistream& in_;
};

// ---------------------------------------------------------------- reading a document

class CDXDocumentReader {
 public:
  CDXDocumentReader(qzistream& in, QZMolBase& mol, std::uint32_t flavor) : in_(in), mol_(mol), flavor_(flavor) {}

  bool Read() {
    const int header = in_.Header(true);
    if (header <= 0) return false;
    for (;;) {
      std::uint16_t tag = 0;
      // Input that ends where a top-level tag is due is reported, but what was read is kept and
      // finished. A failure inside an item returns false instead, and then Finish does not run.
      if (!in_.U16(tag)) {
        in_.Fail();
        break;
      }
      if (tag == 0) break;
      // This test must precede the one for the object bit, which a document tag also carries. Only
      // the id is taken, so the document's contents are read by this same loop and its zero tag
      // ends it.
      if (tag == Obj::Document) {
        std::uint32_t id = 0;
        if (!in_.U32(id)) return in_.Fail();
      } else if (tag & kObjectBit) {
        if (!ReadGroup(0)) return false;
      } else if (tag == Prop::Name) {
        std::uint32_t length = 0;
        std::string title;
        if (!in_.Length(length) || !in_.String(length, title)) return ReportFailure();
        mol_.SetTitle(title);
      } else {
        std::uint32_t length = 0;
        if (!in_.Length(length) || !in_.Skip(length)) return ReportFailure();
      }
    }
    Finish();
    return true;
  }

 private:
  bool ReportFailure() {
    QZGlobalErrorHandler.Warning("Error: ReadCDX failed at position: %d", static_cast<int>(in_.Tell()));
    return false;
  }

  static bool Enter(unsigned depth) { return depth < kMaxDepth; }

  // The items of an object whose id was read, up to its end tag: nested objects go to
  // `onObject` (tag), properties to `onProperty` (tag, length), which must consume them.
  template <class OnObject, class OnProperty>
  bool ReadItems(OnObject onObject, OnProperty onProperty) {
    for (;;) {
      std::uint16_t tag = 0;
      if (!in_.U16(tag)) return in_.Fail();
      if (tag == 0) return true;
      if (tag & kObjectBit) {
        // Nested readers have already reported their failure, so it is passed on without a second
        // warning. Property handlers leave the reporting to this loop.
        if (!onObject(tag)) return false;
        continue;
      }
      std::uint32_t length = 0;
      // A handler has to consume exactly `length` bytes; otherwise the next tag would be read from
      // the middle of a value.
      if (!in_.Length(length) || !onProperty(tag, length)) return in_.Fail();
    }
  }

  bool SkipObject() { return in_.SkipObject() || in_.Fail(); }
  bool Skip(std::uint16_t, std::uint32_t length) { return in_.Skip(length); }

  // A container (page, group, document or unknown object): fragments inside are read.
  bool ReadGroup(unsigned depth) {
    std::uint32_t id = 0;
    // The depth is checked before anything of the object is read, and exceeding it fails the whole
    // document rather than leaving out a part.
    if (!Enter(depth) || !in_.U32(id)) return in_.Fail();
    return ReadItems(
        [&](std::uint16_t tag) {
          if (tag == Obj::Document || tag == Obj::Page || tag == Obj::Group) return ReadGroup(depth + 1);
          if (tag == Obj::Fragment) return ReadFragment(depth + 1);
          return SkipObject();
        },
        [&](std::uint16_t tag, std::uint32_t length) { return Skip(tag, length); });
  }

  bool ReadFragment(unsigned depth) {
    std::uint32_t id = 0;
    if (!Enter(depth) || !in_.U32(id)) return in_.Fail();
    return ReadItems(
        [&](std::uint16_t tag) {
          if (tag == Obj::Node) return ReadNode(depth + 1);
          if (tag == Obj::Bond) return ReadBond();
          return SkipObject();
        },
        [&](std::uint16_t tag, std::uint32_t length) { return Skip(tag, length); });
  }

  QZAtomBase* NodeAtom(std::uint32_t id) {
    const auto found = nodes_.find(id);
    if (found != nodes_.end()) return found->second;
    // A bond may name a node that comes later, so the first mention creates the atom and the node
    // itself then finds it by id. Carbon is the starting element, which fits the writer leaving
    // the element out for carbon.
    QZAtomBase* atom = mol_.NewAtom(6u);
    nodes_.emplace(id, atom);
    return atom;
  }

  bool ReadNode(unsigned depth) {
    std::uint32_t id = 0;
    if (!Enter(depth) || !in_.U32(id)) return in_.Fail();
    QZAtomBase* atom = nullptr;
    if (const auto found = nodes_.find(id); found != nodes_.end()) {
      atom = found->second;
    } else {
      atom = NodeAtom(id);
      // -1 means that no hydrogen count was given. A NumHydrogens property replaces it, and Finish
      // fills in the default count for atoms still at -1.
      atom->SetIntType(-1);
      // A node inside an abbreviation starts at the place of the enclosing node, so it has a
      // sensible position even if it brings none of its own.
      if (!enclosing_.empty()) {
        double xyz[3];
        mol_.GetCoords(enclosing_.back(), xyz);
        mol_.SetCoords(atom, xyz);
      }
    }
    bool positioned = false;
    return ReadItems(
        [&](std::uint16_t tag) {
          // The nested fragment spells out what this node abbreviates. The node stays on the stack
          // while the fragment is read, so that a connection point inside can be tied to it, and
          // it comes off again on failure as well.
          if (tag == Obj::Fragment && (flavor_ & QZIFlavor::CDX::Default) != 0) {
            enclosing_.push_back(atom);
            const bool ok = ReadFragment(depth + 1);
            enclosing_.pop_back();
            return ok;
          }
          // Without the flavour bit nested fragments are read with no enclosing node, so no
          // connection point is recorded for them. Text objects take the same route, which skips
          // their properties.
          if (tag == Obj::Fragment || tag == Obj::Text) return ReadFragment(depth + 1);
          return SkipObject();
        },
        [&](std::uint16_t tag, std::uint32_t length) { return ReadNodeProperty(*atom, tag, length, positioned); });
  }

  bool ReadNodeProperty(QZAtomBase& atom, std::uint16_t tag, std::uint32_t length, bool& positioned) {
    unsigned char v[12];
    switch (tag) {
      case Prop::Position2D:
      case Prop::Position3D: {
        // The first position of a node wins, whether 2D or 3D; a later one is skipped.
        if (positioned) return in_.Skip(length);
        positioned = true;
        const bool twoD = tag == Prop::Position2D;
        if (!in_.Fixed(length, v, twoD ? 8 : 12)) return false;
        double xyz[3] = {0.0, 0.0, 0.0};
        if (twoD) {
          // The 2D form stores y before x. A stored value of 1966080, or 30 points, becomes 1.54
          // A.
          xyz[1] = static_cast<std::int32_t>(Little32(v)) * kPointsToAngstrom;
          xyz[0] = static_cast<std::int32_t>(Little32(v + 4)) * kPointsToAngstrom;
          // A 2D position sets the dimension only while it is unknown, whereas a 3D position sets
          // it to 3 outright. One 3D position read thus makes the whole molecule 3D, whatever the
          // order of the nodes.
          if (dimension_ == 0) dimension_ = 2;
        } else {
          for (int k = 0; k < 3; ++k) xyz[k] = static_cast<std::int32_t>(Little32(v + 4 * k)) / kFixed;
          dimension_ = 3;
        }
        mol_.SetCoords(&atom, xyz);
        return true;
      }
      case Prop::NodeType: {
        if (!in_.Fixed(length, v, 2)) return false;
        const std::uint16_t type = Little16(v);
        // Links the innermost enclosing node to its connection point. BondEndAtom uses the link to
        // redirect bonds, and Finish deletes both atoms.
        if (type == kNodeExternalConnection && !enclosing_.empty()) connections_[enclosing_.back()] = &atom;
        // The atom stops being a carbon here, but an Element property that follows can still give
        // it an atomic number.
        if (type != kNodeElement) atom.SetAtomicNum(0);
        return true;
      }
      case Prop::Element: {
        if (!in_.Fixed(length, v, 2)) return false;
        const auto element = static_cast<std::int16_t>(Little16(v));
        if (element >= 0) atom.SetAtomicNum(static_cast<unsigned>(element));
        return true;
      }
      case Prop::ElementList: {
        if (!in_.Fixed(length, v, 2)) return false;
        if (Little16(v) == 0) {
          QZGlobalErrorHandler.Warning("Error: ReadData failed due to 0 valued parameter");
          return false;
        }
        return in_.Skip(length - std::min<std::uint32_t>(length, 2));
      }
      case Prop::Isotope: {
        if (!in_.Fixed(length, v, 2)) return false;
        const auto isotope = static_cast<std::int16_t>(Little16(v));
        // Negative values are ignored and leave the isotope as it was.
        if (isotope >= 0) atom.SetIsotope(static_cast<unsigned>(isotope));
        return true;
      }
      case Prop::Charge:
        if (!in_.Fixed(length, v, 1)) return false;
        // The byte is signed, so 0xFF is a charge of -1.
        atom.SetFormalCharge(static_cast<std::int8_t>(v[0]));
        return true;
      case Prop::NumHydrogens: {
        if (!in_.Fixed(length, v, 2)) return false;
        const std::uint16_t count = Little16(v);
        if (count != 0) {
          atom.SetImplicitHCount(count);
          atom.SetData<unsigned short>(kNumHydrogensTag, count);
        }
        // Set for a count of 0 too: an explicit zero must replace -1, or Finish would add the
        // default hydrogens. The data item above is kept for non-zero counts only.
        atom.SetIntType(count);
        return true;
      }
      case Prop::HDot:
      case Prop::HDash: {
        // The presence of the property is what counts, its value is skipped. The hydrogen becomes
        // a real atom, and the bond begins at this atom because a wedge or hash mark is read from
        // the begin atom.
        QZAtomBase* hydrogen = mol_.NewAtom(1u);
        QZBondBase* bond = mol_.NewBond(&atom, hydrogen, 1);
        bond->SetIntType(1);
        QZSetMDLBondStereoMark(*bond, tag == Prop::HDot ? QZMDLBondMark::Wedge : QZMDLBondMark::Hash);
        return in_.Skip(length);
      }
      case Prop::CIPStereo:
        if (!in_.Fixed(length, v, 1)) return false;
        // The numbering differs between the property and the molecule: 2 stays 2, but 3 becomes 1.
        // Other values leave no label. The label waits as generic data until Finish, when all
        // atoms and bonds exist.
        if (v[0] == 2) atom.SetData<unsigned>(kCIPTag, 2u);
        if (v[0] == 3) atom.SetData<unsigned>(kCIPTag, 1u);
        return true;
      case Prop::AtomNumber: {
        std::string text;
        if (!in_.String(length, text)) return false;
        atom.SetData<std::string>(kAtomNumberTag, text);
        return true;
      }
      case Prop::AtomShowQuery:
      case Prop::AtomShowStereo:
      case Prop::AtomShowAtomNumber: {
        if (!in_.Fixed(length, v, 1)) return false;
        const char* name = tag == Prop::AtomShowQuery    ? kShowQueryTag
                           : tag == Prop::AtomShowStereo ? kShowStereoTag
                                                         : kShowAtomNumberTag;
        atom.SetData<bool>(name, v[0] != 0);
        return true;
      }
      default:
        return in_.Skip(length);
    }
  }

  // The atom a bond end names: a node seen or to come, or for an abbreviation node the
  // atom its connection point is bonded to (none when it has no bond).
  QZAtomBase* BondEndAtom(std::uint32_t id) {
    QZAtomBase* atom = NodeAtom(id);
    // Suppose node A abbreviates a group whose oxygen is bonded to connection point X. A bond from
    // B to A is then made from B to the oxygen, the first neighbour of X. This works once A's
    // nested fragment has been read, so the bond has to come after it in the document.
    const auto connection = connections_.find(atom);
    if (connection == connections_.end()) return atom;
    std::unique_ptr<QZAtomIter> nbrs(connection->second->GetAtoms());
    return nbrs->IsValid() ? nbrs->Target() : nullptr;
  }

  // A bond to the atom itself, or a second bond between two atoms, is not made: the end
  // stays unset and the bond goes when the document ends.
  static void SetEnd(QZBondBase& bond, QZAtomBase* atom, bool begin, bool& set) {
    if (atom == nullptr) return;
    QZAtomBase* other = begin ? bond.GetEndAtom() : bond.GetBeginAtom();
    // The check needs the other end, so it takes effect when the second end is set. `set` then
    // stays false, which also keeps MarkFromDisplay from running on the bond.
    if (other == atom || (other != nullptr && atom->GetBond(other) != nullptr)) return;
    set = begin ? bond.SetBeginAtom(atom) : bond.SetEndAtom(atom);
  }

  bool ReadBond() {
    std::uint32_t id = 0;
    if (!in_.U32(id)) return in_.Fail();
    QZBondBase* bond = nullptr;
    if (const auto found = bonds_.find(id); found != bonds_.end()) {
      bond = found->second;
    } else {
      // The bond starts without ends, since they arrive as properties in either order. Its integer
      // type of 1 holds when no order is given.
      bond = mol_.NewBond(nullptr, nullptr, 1);
      bond->SetIntType(1);
      bonds_.emplace(id, bond);
    }
    // Held back until all properties are read, because the mark may swap the ends and may depend
    // on the bond's kind, and either can come after the display property.
    int display = 0;
    bool beginSet = false, endSet = false;
    const bool read = ReadItems([&](std::uint16_t) { return SkipObject(); },
                                [&](std::uint16_t tag, std::uint32_t length) {
                                  unsigned char v[4];
                                  switch (tag) {
                                    case Prop::BondOrder:
                                      if (!in_.Fixed(length, v, 2)) return false;
                                      bond->SetIntType(BondTypeOfOrderBits(Little16(v)));
                                      return true;
                                    case Prop::BondDisplay:
                                      if (!in_.Fixed(length, v, 2)) return false;
                                      display = static_cast<std::int16_t>(Little16(v));
                                      return true;
                                    case Prop::BondBegin:
                                    case Prop::BondEnd: {
                                      if (!in_.Fixed(length, v, 4)) return false;
                                      const bool begin = tag == Prop::BondBegin;
                                      SetEnd(*bond, BondEndAtom(Little32(v)), begin, begin ? beginSet : endSet);
                                      return true;
                                    }
                                    case Prop::BondShowQuery:
                                    case Prop::BondShowStereo:
                                      if (!in_.Fixed(length, v, 1)) return false;
                                      bond->SetData<bool>(tag == Prop::BondShowQuery ? kShowQueryTag : kShowStereoTag,
                                                          v[0] != 0);
                                      return true;
                                    default:
                                      return in_.Skip(length);
                                  }
                                });
    if (!read) return false;
    if (beginSet && endSet) MarkFromDisplay(*bond, display);
    return true;
  }

  static int BondTypeOfOrderBits(std::uint16_t bits) {
    // The value is a set of bits and the highest kind tested wins: 6 has the bits for 2 and 4 and
    // gives 3. The mask 0x180 covers 0x80 and 0x100, which the writer uses for aromatic bonds of
    // order 1 and 2.
    if (bits & 0x180) return QZAromaticBondIntType;
    if (bits & 8) return 4;
    if (bits & 4) return 3;
    if (bits & 2) return 2;
    return 1;
  }

  static void MarkFromDisplay(QZBondBase& bond, int display) {
    switch (display) {
      case 4:
        // This value draws the same mark from the other end. Swapping the ends first puts the
        // narrow end at the begin atom, so the mark set below means the same for every value in
        // the group. The wedge group further down works likewise.
        bond.SwapEnds();
        [[fallthrough]];
      case 2:
      case 3:
        QZSetMDLBondStereoMark(bond, QZMDLBondMark::Hash);
        break;
      case 7:
      case 10:
      case 12:
        bond.SwapEnds();
        [[fallthrough]];
      case 6:
      case 9:
      case 11:
        QZSetMDLBondStereoMark(bond, QZMDLBondMark::Wedge);
        break;
      case 8:
        // The value is taken up only for double and aromatic bonds; on a bond of another kind it
        // leaves no mark.
        if (bond.GetIntType() == 2 || bond.GetIntType() == QZAromaticBondIntType)
          QZSetMDLBondStereoMark(bond, QZMDLBondMark::DoubleEither);
        break;
      default:
        break;
    }
  }

  void Finish() {
    // Removes bonds that never got both ends, among them those SetEnd refused, before the steps
    // below look at neighbours.
    for (QZBondBase* bond : BondsOf(mol_))
      if (bond->GetBeginAtom() == nullptr || bond->GetEndAtom() == nullptr) mol_.DeleteBond(bond);
    for (const auto& [node, connection] : connections_) {
      // With nested abbreviations one atom can be the connection point of one entry and the node
      // of another, so each is checked before it is deleted.
      if (!mol_.IsDeleted(node)) mol_.DeleteAtom(node);
      if (!mol_.IsDeleted(connection)) mol_.DeleteAtom(connection);
    }
    // The id maps and connections_ may still point at atoms removed here, so the steps below go
    // through the molecule alone.
    mol_.PurgeDeleted();
    // Bond orders must be settled before the default hydrogen counts are worked out, since those
    // follow from the valence the bonds use up.
    QZKekulize(mol_);
    for (QZAtomBase* atom : AtomsOf(mol_)) {
      if (atom->GetIntType() != -1) continue;
      const unsigned count = QZMDLDefaultHCount(*atom);
      if (count > 0) atom->SetImplicitHCount(count);
    }
    mol_.SetDimension(dimension_);
    QZAssignRingFlags(mol_);
    // The dimension has to be set already, as the mirroring acts on 2D molecules only. It must
    // also come before the wedges are read: mirroring a drawing reverses the handedness that its
    // wedges express.
    QZCDXMirrorY(mol_);
    QZMDLAtomStereoFromWedges(mol_, false);
    // The mask passed to QZ3DToBondStereo holds 1 for a bond, or 0 if the bond was drawn as
    // DoubleEither.
    std::vector<std::uint8_t> mask(mol_.GetMaxBondIdx(), 1);
    for (QZBondBase* bond : BondsOf(mol_))
      if (QZGetMDLBondStereoMark(*bond) == QZMDLBondMark::DoubleEither && bond->GetIdx() < mask.size())
        mask[bond->GetIdx()] = 0;
    bool labelled = false;
    for (QZAtomBase* atom : AtomsOf(mol_)) {
      if (!atom->HasData(kCIPTag)) continue;
      const unsigned code = atom->GetData<unsigned>(kCIPTag);
      if (code != 0) {
        labelled = true;
        // A single non-zero label is enough to skip the call to QZ3DToBondStereo at the end; the
        // stored labels then take its place.
        QZSetCIPStereo(*atom, code);
      }
      // The tag only carried the label from ReadNodeProperty to here, so it is removed even when
      // the code is 0.
      atom->DeleteData(kCIPTag);
    }
    if (!labelled) QZ3DToBondStereo(mol_, &mask);
  }

  CDXReader in_;
  QZMolBase& mol_;
  std::uint32_t flavor_;
  // Atoms and bonds by their id in the document. An entry can exist before its object is read,
  // when a bond names a later node.
  std::map<std::uint32_t, QZAtomBase*> nodes_;
  std::map<std::uint32_t, QZBondBase*> bonds_;
  // The abbreviation nodes whose nested fragments are being read, innermost last.
  std::vector<QZAtomBase*> enclosing_;
  // Maps each abbreviation node to the connection point atom inside its fragment.
  std::map<QZAtomBase*, QZAtomBase*> connections_;
  // Stays 0 when no position is read, and then the y mirroring does nothing.
  unsigned dimension_ = 0;
};

// ---------------------------------------------------------------- writing

// Builds a whole document in memory and hands it to the stream only once it is complete,
// so that a molecule refused half-way (a coordinate out of range, an empty atom-number
// text) leaves the output as it was.
class CDXWriter {
 public:
  explicit CDXWriter(qzostream& out) : out_(out) {}

  // The position is the one the failing item would have had in the stream.
  bool Fail() {
    QZGlobalErrorHandler.Warning("Error: %s failed at position: %d", "WriteData",
                                 static_cast<int>(out_.tell() + static_cast<std::int64_t>(document_.size())));
    return false;
  }
  bool Bytes(const void* data, std::size_t n) {
    document_.append(static_cast<const char*>(data), n);
    return true;
  }
  // The finished document to the stream.
  bool Flush() {
    if (out_.write(document_) == document_.size()) return true;
    QZGlobalErrorHandler.Warning("Error: %s failed at position: %d", "WriteData", static_cast<int>(out_.tell()));
    return false;
  }
  bool U16(std::uint16_t value) {
    const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return Bytes(b, 2);
  }
  bool U32(std::uint32_t value) {
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return Bytes(b, 4);
  }
  bool Length(std::uint32_t length) {
    // The comparison is strict because 0xFFFF is the marker for the long form: 65534 takes two
    // bytes, 65535 takes six.
    if (length < kLongLength) return U16(static_cast<std::uint16_t>(length));
    return U16(kLongLength) && U32(length);
  }
  // Uses up one id per object, so a caller that needs the id must note it before the call.
  bool Begin(std::uint16_t tag, std::uint32_t& ids) { return U16(tag) && U32(ids++); }
  bool End() { return U16(0); }
  bool Property16(std::uint16_t tag, std::uint16_t value) { return U16(tag) && Length(2) && U16(value); }
  bool Property32(std::uint16_t tag, std::uint32_t value) { return U16(tag) && Length(4) && U32(value); }
  bool Property8(std::uint16_t tag, std::uint8_t value) { return U16(tag) && Length(1) && Bytes(&value, 1); }
  bool PropertyString(std::uint16_t tag, const std::string& text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max() - 2) return Fail();
    // The text is preceded by a style run count of 0, which adds two bytes to the length: a
    // three-letter text has length 5.
    if (!U16(tag) || !Length(static_cast<std::uint32_t>(text.size() + 2)) || !U16(0)) return false;
    if (text.empty()) {
      // An empty text fails the whole document. The tag already appended does no harm, since
      // nothing reaches the stream before Flush.
      QZGlobalErrorHandler.Warning("Error: WriteData failed due to 0 valued parameter");
      return false;
    }
    return Bytes(text.data(), text.size());
  }

 private:
  qzostream& out_;
  std::string document_;
};

// A coordinate scaled to the format's units, when it fits 32 bits.
bool Scaled(double value, double scale, std::int32_t& out) {
  // Cut toward zero, not rounded: -2.7 units become -2. The test is written as a negated range so
  // that a NaN, which fails both comparisons, is refused as well.
  const double scaled = std::trunc(value * scale);
  if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) return false;
  out = static_cast<std::int32_t>(scaled);
  return true;
}

unsigned OrderBits(const QZBondBase& bond) {
  switch (bond.GetOrder()) {
    case 1:
      // Aromatic bonds have separate bits for order 1 and order 2, so the order is still visible
      // in the file, although this reader treats both as aromatic.
      return bond.IsAromatic() ? 0x80 : 1;
    case 2:
      return bond.IsAromatic() ? 0x100 : 2;
    case 3:
      return 4;
    case 4:
      return 8;
    case 5:
      return 0x10;
    case 6:
      return 0x20;
    default:
      return 1;
  }
}

// The y coordinates of a 2D molecule mirrored about their mean, in single precision,
// indexed by atom index (three values per atom).
std::vector<float> MirroredCoords(const QZMolBase& mol) {
  std::vector<float> xyz(3 * static_cast<std::size_t>(mol.GetMaxAtomIdx()));
  if (xyz.empty()) return xyz;
  mol.GetCoords(xyz.data());
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  double sum = 0.0;
  for (const QZAtomBase* atom : atoms) sum += xyz[3 * static_cast<std::size_t>(atom->GetIdx()) + 1];
  // The callers have checked that there are atoms, so the division is defined. Heights 1 and 3
  // have twice the mean at 4 and become 3 and 1. The mean itself does not move, so mirroring twice
  // gives the old heights back, apart from rounding.
  const double twiceMean = 2.0 * sum / static_cast<double>(atoms.size());
  for (const QZAtomBase* atom : atoms) {
    float& y = xyz[3 * static_cast<std::size_t>(atom->GetIdx()) + 1];
    y = static_cast<float>(twiceMean - y);
  }
  return xyz;
}

bool WriteNode(CDXWriter& w, const QZMolBase& mol, const QZAtomBase& atom, const std::vector<float>* mirrored,
               std::uint32_t& ids, std::map<const QZAtomBase*, std::uint32_t>& nodeIds) {
  // Must come before Begin, which advances the counter. With the page as 0 and the fragment as 1,
  // the first node gets 2.
  nodeIds[&atom] = ids;
  if (!w.Begin(Obj::Node, ids)) return false;
  if (mirrored != nullptr) {
    const float* p = mirrored->data() + 3 * static_cast<std::size_t>(atom.GetIdx());
    std::int32_t x = 0, y = 0;
    if (!Scaled(p[0], kAngstromToPoints, x) || !Scaled(p[1], kAngstromToPoints, y)) {
      QZGlobalErrorHandler.Warning("QZWriteCDXFile: molecule not written because a coordinate is out of range");
      return false;
    }
    // y goes before x, the order in which ReadNodeProperty takes them.
    if (!w.U16(Prop::Position2D) || !w.Length(8) || !w.U32(static_cast<std::uint32_t>(y)) ||
        !w.U32(static_cast<std::uint32_t>(x)))
      return false;
  } else {
    double xyz[3];
    mol.GetCoords(&atom, xyz);
    std::int32_t v[3];
    // 3D coordinates stay in Angstrom and are not mirrored: 1.5 is written as 98304, which is 1.5
    // * 65536.
    for (int k = 0; k < 3; ++k)
      if (!Scaled(xyz[k], kFixed, v[k])) {
        QZGlobalErrorHandler.Warning("QZWriteCDXFile: molecule not written because a coordinate is out of range");
        return false;
      }
    if (!w.U16(Prop::Position3D) || !w.Length(12)) return false;
    for (const std::int32_t c : v)
      if (!w.U32(static_cast<std::uint32_t>(c))) return false;
  }
  const unsigned atomicNum = atom.GetAtomicNum();
  if (atomicNum != 6 && !w.Property16(Prop::Element, static_cast<std::uint16_t>(atomicNum))) return false;
  // The charge passes through a signed byte, so -1 is written as 0xFF.
  if (atom.GetFormalCharge() != 0 &&
      !w.Property8(Prop::Charge, static_cast<std::uint8_t>(static_cast<std::int8_t>(atom.GetFormalCharge()))))
    return false;
  if (atom.GetIsotope() != 0 && !w.Property16(Prop::Isotope, static_cast<std::uint16_t>(atom.GetIsotope())))
    return false;
  const unsigned h = atom.GetImplicitHCount();
  // A count kept from reading is written back as it was, whatever the atom's present count.
  // Otherwise the count is written when a reader could not derive it: when it differs from the
  // default, or when an aromatic atom other than a neutral carbon has hydrogens, such as a pyrrole
  // nitrogen.
  if (atom.HasData(kNumHydrogensTag)) {
    if (!w.Property16(Prop::NumHydrogens, atom.GetData<unsigned short>(kNumHydrogensTag))) return false;
  } else if (h != QZMDLDefaultHCount(atom) ||
             (atom.IsAromatic() && h != 0 && !(atomicNum == 6 && atom.GetFormalCharge() == 0))) {
    if (!w.Property16(Prop::NumHydrogens, static_cast<std::uint16_t>(h))) return false;
  }
  if (atom.HasData(kAtomNumberTag) && !w.PropertyString(Prop::AtomNumber, atom.GetData<std::string>(kAtomNumberTag)))
    return false;
  if (TrueFlag(atom, kShowQueryTag) && !w.Property8(Prop::AtomShowQuery, 1)) return false;
  if (TrueFlag(atom, kShowStereoTag) && !w.Property8(Prop::AtomShowStereo, 1)) return false;
  if (TrueFlag(atom, kShowAtomNumberTag) && !w.Property8(Prop::AtomShowAtomNumber, 1)) return false;
  return w.End();
}

bool WriteBond(CDXWriter& w, const QZBondBase& bond, std::uint32_t& ids,
               const std::map<const QZAtomBase*, std::uint32_t>& nodeIds) {
  if (!w.Begin(Obj::Bond, ids)) return false;
  // at() throws for an atom without an entry, so all nodes have to be written before the first
  // bond.
  if (!w.Property32(Prop::BondBegin, nodeIds.at(bond.GetBeginAtom())) ||
      !w.Property32(Prop::BondEnd, nodeIds.at(bond.GetEndAtom())) ||
      !w.Property16(Prop::BondOrder, static_cast<std::uint16_t>(OrderBits(bond))))
    return false;
  if (bond.HasData(QZSystem::QZTagBondStereoMark)) {
    const int mark = QZGetMDLBondStereoMark(bond);
    // Of the several values the reader accepts for each mark, 3 and 6 are ones that need no swap
    // of ends, so the bond's direction survives a round trip.
    const std::uint16_t display = mark == QZMDLBondMark::Hash ? 3 : mark == QZMDLBondMark::Wedge ? 6 : 0;
    if (!w.Property16(Prop::BondDisplay, display)) return false;
  } else if (bond.GetOrder() == 2 && bond.IsChiral() && !bond.HasStereoSpecified(StereoKind::Either)) {
    // A double bond that could have stereo but has none specified is written with the value that
    // MarkFromDisplay turns into DoubleEither, so that its drawn geometry is not taken for real
    // stereo on reading.
    if (!w.Property16(Prop::BondDisplay, 8)) return false;
  }
  if (TrueFlag(bond, kShowQueryTag) && !w.Property8(Prop::BondShowQuery, 1)) return false;
  if (TrueFlag(bond, kShowStereoTag) && !w.Property8(Prop::BondShowStereo, 1)) return false;
  return w.End();
}

}  // namespace

bool QZReadCDXDocument(qzistream& in, QZMolBase& mol, std::uint32_t flavor) {
  return CDXDocumentReader(in, mol, flavor).Read();
}

void QZCDXMirrorY(QZMolBase& mol) {
  if (mol.GetDimension() != 2 || !mol.HasAtoms()) return;
  const std::vector<float> xyz = MirroredCoords(mol);
  mol.SetCoords(xyz.data());
}

bool QZWriteCDXFile(qzostream& out, const QZMolBase& mol) {
  if (!mol.HasAtoms()) {
    QZGlobalErrorHandler.Warning("QZWriteCDXFile: molecule not written because noatoms were found");
    return false;
  }
  // Twelve bytes are given, and the other sixteen of the header are zero by the rules of array
  // initialisation.
  unsigned char header[kHeaderSize] = {'V', 'j', 'C', 'D', '0', '1', '0', '0', 4, 3, 2, 1};
  CDXWriter w(out);
  w.Bytes(header, kHeaderSize);
  static constexpr char kProgram[] = "QZChem";
  // The length 8 is the two-byte style run count plus the six letters of the name.
  if (!w.U16(Prop::CreationProgram) || !w.Length(8) || !w.U16(0) || !w.Bytes(kProgram, 6)) return false;
  const char* title = mol.GetTitle();
  // PropertyString refuses an empty text, so a molecule without a title leaves the property out.
  if (title != nullptr && *title != '\0' && !w.PropertyString(Prop::Name, title)) return false;
  // 30 points in 16.16 fixed point, the same drawn bond length on which the coordinate scale is
  // based.
  if (!w.Property32(Prop::BondLength, 0x001E0000)) return false;

  std::uint32_t ids = 0;
  if (!w.Begin(Obj::Page, ids) || !w.Begin(Obj::Fragment, ids)) return false;
  std::vector<float> mirrored;
  const bool twoD = mol.GetDimension() == 2;
  if (twoD) mirrored = MirroredCoords(mol);
  std::map<const QZAtomBase*, std::uint32_t> nodeIds;
  // Nodes first, since writing them fills nodeIds for the bonds.
  for (const QZAtomBase* atom : AtomsOf(mol))
    if (!WriteNode(w, mol, *atom, twoD ? &mirrored : nullptr, ids, nodeIds)) return false;
  for (const QZBondBase* bond : BondsOf(mol))
    if (!WriteBond(w, *bond, ids, nodeIds)) return false;
  // The three end tags close the fragment, the page and the document, in that order. Any earlier
  // return skips Flush, so the stream gets either the whole document or nothing.
  return w.End() && w.End() && w.End() && w.Flush();
}

std::unique_ptr<std::string> QZCDXReadRecord(qzistream& in) {
  auto record = std::make_unique<std::string>();
  CDXReader r(in);
  // The header is copied by size alone; its contents are checked when the record is read as a
  // document.
  if (!r.Append(*record, kHeaderSize)) return nullptr;
  const auto appendU16 = [&](std::uint16_t& value) {
    unsigned char b[2];
    if (!r.Bytes(b, 2)) return false;
    record->append(reinterpret_cast<const char*>(b), 2);
    value = Little16(b);
    return true;
  };
  const auto appendU32 = [&](std::uint32_t& value) {
    unsigned char b[4];
    if (!r.Bytes(b, 4)) return false;
    record->append(reinterpret_cast<const char*>(b), 4);
    value = Little32(b);
    return true;
  };
  // Depth 1 is the document itself. In a file from the writer the page raises it to 2 and the
  // fragment to 3, and the last three zero tags bring it to 0, which leaves the stream right
  // behind the record.
  for (std::uint64_t depth = 1; depth > 0;) {
    std::uint16_t tag = 0;
    const std::size_t before = record->size();
    if (!appendU16(tag)) {
      // Running out of input where a top-level tag is due counts as the end of the record; inside
      // an object it makes the record incomplete and the result null.
      if (record->size() == before && depth == 1) return record;
      return nullptr;
    }
    if (tag == 0) {
      --depth;
    } else if (tag & kObjectBit) {
      std::uint32_t id = 0;
      if (!appendU32(id)) return nullptr;
      ++depth;
    } else {
      std::uint16_t shortLength = 0;
      if (!appendU16(shortLength)) return nullptr;
      std::uint32_t length = shortLength;
      // The length bytes are copied as they stand, marker included, so the record stays an exact
      // copy of the input.
      if (shortLength == kLongLength && !appendU32(length)) return nullptr;
      if (!r.Append(*record, length)) return nullptr;
    }
  }
  return record;
}

bool QZCDXGetTitle(qzistream& in, std::string& title) {
  CDXReader r(in);
  if (r.Header(false) <= 0) return false;
  for (;;) {
    std::uint16_t tag = 0;
    if (!r.U16(tag)) {
      r.Fail();
      // The title is left as the caller passed it when no name is found, and the result is still
      // true.
      return true;
    }
    if (tag == 0) return true;
    if (tag & kObjectBit) {
      // As in CDXDocumentReader::Read, only the document's id is taken, so a name inside the
      // document is found at this level. Other objects are skipped whole, so names nested in them
      // do not count.
      if (tag == Obj::Document) {
        std::uint32_t id = 0;
        if (!r.U32(id)) return r.Fail();
      } else if (!r.SkipObject()) {
        return true;
      }
      continue;
    }
    std::uint32_t length = 0;
    if (!r.Length(length)) return r.Fail();
    if (tag == Prop::Name) {
      std::string name;
      if (!r.String(length, name)) return false;
      // The loop goes on after a hit, so the last name at this level is the one returned.
      title = std::move(name);
    } else if (!r.Skip(length)) {
      return true;
    }
  }
}

}  // namespace QZChem
