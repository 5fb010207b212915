#include "chem/binary/query_records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/binary/payload_stream.h"
#include "chem/binary/record_functions.h"
#include "chem/search/expressions.h"
#include "platform/thread_local.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

static_assert(std::endian::native == std::endian::little, "4-byte fields are written in the machine's order");

using QZSystem::QZGlobalErrorHandler;
namespace Kind = QZExprKind;
using Expr = std::unique_ptr<QZExprBase>;

// The order flag byte before a 4-byte field.
constexpr std::uint8_t kOrderFlag = 1;

Expr And(QZExprBase* left, QZExprBase* right) { return std::make_unique<QZAndExpr>(left, right); }
Expr Or(QZExprBase* left, QZExprBase* right) { return std::make_unique<QZOrExpr>(left, right); }

// One record of an expression tree in prefix order: its kind and its one-byte fields
// (see Fields). And, Or and Not are followed by the steps of their operands.
struct Step {
  int kind;
  std::int32_t a = 0;
  std::int32_t b = 0;
};

// Elements first to last of a set as a balanced Or of element tests.
void AnyElement(const std::vector<std::int32_t>& elements, std::size_t first, std::size_t last,
                std::vector<Step>& steps) {
  if (first == last) {
    steps.push_back({Kind::Element, elements[first]});
    return;
  }
  const std::size_t mid = first + (last - first) / 2;
  steps.push_back({Kind::Or});
  AnyElement(elements, first, mid, steps);
  AnyElement(elements, mid + 1, last, steps);
}

// The tree of kinds 1 to 29 that answers as the node does on the atoms (atom tests) or
// bonds (bond tests), for the nodes that have no record of their own or whose fields
// would not read back, as steps; false, leaving steps empty, for every other node.
// An element set naming a number above 255 has no such tree (*unwritable).
bool Expanded(const QZExprBase& node, int kind, std::vector<Step>& steps, bool& unwritable) {
  const auto tree = [&](std::initializer_list<Step> list) {
    steps.assign(list);
    return true;
  };
  switch (kind) {
    case Kind::Mass: {
      // An isotope m or none.
      const std::int32_t isotope = static_cast<const QZMassExpr&>(node).GetIsotope();
      if (isotope >= 0) return false;
      return tree({{Kind::Or}, {Kind::Mass, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(isotope))},
                   {Kind::Mass, 0}});
    }
    case Kind::AllowedElements: {
      const QZSystem::QZBitVector& allowed = static_cast<const QZAllowedElementsExpr&>(node).GetAllowed();
      std::vector<std::int32_t> elements;
      for (std::uint32_t z = allowed.FirstBit(); z != QZSystem::QZBitVector::kNoBit; z = allowed.NextBit(z)) {
        if (z > 255) {
          unwritable = true;
          return false;
        }
        elements.push_back(static_cast<std::int32_t>(z));
      }
      if (elements.empty()) return tree({{Kind::Not}, {Kind::Const}});
      steps.clear();
      AnyElement(elements, 0, elements.size() - 1, steps);
      return true;
    }
    case Kind::RingElem: {
      const auto& f = static_cast<const QZRingElemExpr&>(node);
      return tree({{Kind::And}, {Kind::Element, f.GetAtomicNum()}, {Kind::Ring, f.IsInRing()}});
    }
    case Kind::AromRingElem: {
      const auto& f = static_cast<const QZAromRingElemExpr&>(node);
      return tree({{Kind::And}, {Kind::AromElem, f.GetAtomicNum(), f.IsAromatic()}, {Kind::Ring, f.IsInRing()}});
    }
    case Kind::ElemMinHCount: {
      const auto& f = static_cast<const QZElemMinHCountExpr&>(node);
      return tree({{Kind::And}, {Kind::Element, f.GetAtomicNum()}, {Kind::MinHCount, f.GetMin()}});
    }
    case Kind::ElemCharge: {
      const auto& f = static_cast<const QZElemChargeExpr&>(node);
      return tree({{Kind::And}, {Kind::Element, f.GetAtomicNum()}, {Kind::Charge, f.GetCharge()}});
    }
    case Kind::ElemMinDegree: {
      const auto& f = static_cast<const QZElemMinDegreeExpr&>(node);
      return tree({{Kind::And}, {Kind::Element, f.GetAtomicNum()}, {Kind::MinDegree, f.GetMin()}});
    }
    case Kind::AromElemMinDegree: {
      const auto& f = static_cast<const QZAromElemMinDegreeExpr&>(node);
      return tree({{Kind::And}, {Kind::AromElem, f.GetAtomicNum(), f.IsAromatic()}, {Kind::MinDegree, f.GetMin()}});
    }
    case Kind::RingBondOrder: {
      const auto& f = static_cast<const QZRingBondOrderExpr&>(node);
      return tree({{Kind::And}, {Kind::BondOrder, f.GetOrder()}, {Kind::Ring, f.IsInRing()}});
    }
    case Kind::AromBondOrder: {
      const auto& f = static_cast<const QZAromBondOrderExpr&>(node);
      return tree({{Kind::And}, {Kind::BondOrder, f.GetOrder()}, {Kind::Aromatic, f.IsAromatic()}});
    }
    case Kind::AromOrBondOrder: {
      const auto& f = static_cast<const QZAromOrBondOrderExpr&>(node);
      return tree({{Kind::Or}, {Kind::BondOrder, f.GetOrder()}, {Kind::Aromatic, f.IsAromatic()}});
    }
    case Kind::RingDefaultEdge: {
      // Any aromatic bond, or a single bond with the ring flag.
      const auto& f = static_cast<const QZRingDefaultEdgeExpr&>(node);
      return tree({{Kind::Or},
                   {Kind::Aromatic, true},
                   {Kind::And},
                   {Kind::BondOrder, 1},
                   {Kind::Ring, f.IsInRing()}});
    }
    case Kind::AromRingBondOrder: {
      const auto& f = static_cast<const QZAromRingBondOrderExpr&>(node);
      return tree({{Kind::And},
                   {Kind::And},
                   {Kind::BondOrder, f.GetOrder()},
                   {Kind::Aromatic, f.IsAromatic()},
                   {Kind::Ring, f.IsInRing()}});
    }
    default: return false;
  }
}

// A node of the kind written as itself: kinds 1 to 29 but 21, with what reads back.
bool HasOwnRecord(const QZExprBase& node, int kind) {
  if (kind < Kind::And || kind > Kind::SymClass || kind == Kind::Recurs) return false;
  if (kind == Kind::StringType) {
    const std::string& type = static_cast<const QZStringTypeExpr&>(node).GetType();
    return !type.empty() && type.find('\0') == std::string::npos;
  }
  return true;
}

// The operand records an And, Or or Not holds; 0 for the other kinds.
unsigned OperandCount(int kind) { return kind == Kind::And || kind == Kind::Or ? 2 : kind == Kind::Not ? 1 : 0; }

// The step of a node of the kind, 1 to 26, written as itself.
Step OwnStep(const QZExprBase& node, int kind) {
  switch (kind) {
    case Kind::Element: return {kind, static_cast<const QZElementExpr&>(node).GetAtomicNum()};
    case Kind::AromElem: {
      const auto& n = static_cast<const QZAromElemExpr&>(node);
      return {kind, n.GetAtomicNum(), n.IsAromatic()};
    }
    case Kind::Aromatic: return {kind, static_cast<const QZAromaticExpr&>(node).IsAromatic()};
    case Kind::Mass: return {kind, static_cast<const QZMassExpr&>(node).GetIsotope()};
    case Kind::HCount: return {kind, static_cast<const QZHCountExpr&>(node).GetMin()};
    case Kind::MinHCount: return {kind, static_cast<const QZMinHCountExpr&>(node).GetMin()};
    case Kind::Charge: return {kind, static_cast<const QZChargeExpr&>(node).GetCharge()};
    case Kind::Connect: return {kind, static_cast<const QZConnectExpr&>(node).GetCount()};
    case Kind::Degree:
      // A heavy degree shares the kind and reads back as a degree.
      if (const auto* heavy = dynamic_cast<const QZHvyDegreeExpr*>(&node)) return {kind, heavy->GetCount()};
      return {kind, static_cast<const QZDegreeExpr&>(node).GetCount()};
    case Kind::MinDegree: return {kind, static_cast<const QZMinDegreeExpr&>(node).GetMin()};
    case Kind::Implicit: return {kind, static_cast<const QZImplicitExpr&>(node).GetCount()};
    case Kind::Ring: return {kind, static_cast<const QZRingExpr&>(node).IsInRing()};
    case Kind::Size: return {kind, static_cast<const QZSizeExpr&>(node).GetSize()};
    case Kind::RingBondCount: return {kind, static_cast<const QZRingBondCountExpr&>(node).GetCount()};
    case Kind::Valence: return {kind, static_cast<const QZValenceExpr&>(node).GetValence()};
    case Kind::Hyb: return {kind, static_cast<const QZHybExpr&>(node).GetHyb()};
    case Kind::Stereo: return {kind, static_cast<const QZStereoExpr&>(node).GetStereo()};
    case Kind::BondOrder: return {kind, static_cast<const QZBondOrderExpr&>(node).GetOrder()};
    default: return {kind};  // And, Or, Not, Const, DefaultEdge, Metal, Halogen: the kind says it all
  }
}

// The tag every expression record begins with, in its long form.
constexpr char kExprTag[] = "\0\x8AQZExprBase";
constexpr std::size_t kExprTagSize = sizeof kExprTag - 1;

// What a thread's expression writing keeps between calls.
struct WriterBuffers {
  struct Pending {
    std::size_t at;     // where the record's length goes
    unsigned operands;  // the operand records still to come
  };
  std::string bytes;
  std::vector<Step> steps;
  std::vector<Pending> pending;
  bool busy = false;
};

// A thread's buffers for the scope's life, emptied; fresh ones when they are in use.
class BuffersLease {
 public:
  BuffersLease() : buffers_(&QZPlatform::QZThreadValue<WriterBuffers>::Get()) {
    if (buffers_->busy) {
      own_ = std::make_unique<WriterBuffers>();
      buffers_ = own_.get();
    }
    buffers_->busy = true;
    buffers_->bytes.clear();
  }
  BuffersLease(const BuffersLease&) = delete;
  BuffersLease& operator=(const BuffersLease&) = delete;
  ~BuffersLease() {
    // A buffer that held an unusually large tree gives its memory back.
    if (buffers_->bytes.capacity() > (std::size_t{1} << 20)) std::string().swap(buffers_->bytes);
    buffers_->busy = false;
  }
  WriterBuffers& operator*() const noexcept { return *buffers_; }

 private:
  WriterBuffers* buffers_;
  std::unique_ptr<WriterBuffers> own_;
};

// Appends expression records to one buffer. A record's tag goes first with one byte
// kept for its length, which is put in place when the payload is complete (payloads of
// 128 bytes or more move up to make room for a longer length code), so nested records
// cost neither a stream of their own nor a move of what follows them.
class TreeWriter {
 public:
  explicit TreeWriter(WriterBuffers& buffers) : out_(buffers.bytes), steps_(buffers.steps), pending_(buffers.pending) {}

  // Appends the node's record. False, leaving the buffer in an unspecified state, at a
  // node without a stored form or one more than depthLeft records deep.
  bool Append(const QZExprBase& node, unsigned depthLeft) {
    if (depthLeft == 0) return TooDeep();
    const int kind = node.GetKind();
    bool unwritable = false;
    // Only masses and the kinds beyond 29 may need another form.
    if ((kind == Kind::Mass || kind > Kind::SymClass) && Expanded(node, kind, steps_, unwritable))
      return AppendSteps(depthLeft);
    if (unwritable || !HasOwnRecord(node, kind)) return Refuse(kind);
    const std::size_t at = Open(kind);
    switch (kind) {
      case Kind::And: {
        const auto& n = static_cast<const QZAndExpr&>(node);
        if (!Operands(kind, n.GetLeft(), n.GetRight(), depthLeft)) return false;
        break;
      }
      case Kind::Or: {
        const auto& n = static_cast<const QZOrExpr&>(node);
        if (!Operands(kind, n.GetLeft(), n.GetRight(), depthLeft)) return false;
        break;
      }
      case Kind::Not: {
        const QZExprBase* operand = static_cast<const QZNotExpr&>(node).GetOperand();
        if (operand == nullptr) return Refuse(kind);
        if (!Append(*operand, depthLeft - 1)) return false;
        break;
      }
      case Kind::IntType: Word(static_cast<const QZIntTypeExpr&>(node).GetType()); break;
      case Kind::StringType: {
        const std::string& type = static_cast<const QZStringTypeExpr&>(node).GetType();
        Length(type.size());
        out_.append(type);
        break;
      }
      case Kind::SymClass: Word(static_cast<const QZSymClassExpr&>(node).GetSymmetryClass()); break;
      default: Fields(OwnStep(node, kind)); break;
    }
    Close(at);
    return true;
  }

  // The kind of the node that has no stored form, or 0.
  int BadKind() const noexcept { return badKind_; }
  bool IsTooDeep() const noexcept { return tooDeep_; }

 private:
  // Appends the records of steps_, the first depthLeft records deep.
  bool AppendSteps(unsigned depthLeft) {
    pending_.clear();
    for (const Step& step : steps_) {
      if (pending_.size() >= depthLeft) return TooDeep();
      const std::size_t at = Open(step.kind);
      Fields(step);
      if (const unsigned operands = OperandCount(step.kind); operands != 0) {
        pending_.push_back({at, operands});
        continue;
      }
      Close(at);
      // A finished record may finish the records that wait for it.
      while (!pending_.empty() && --pending_.back().operands == 0) {
        Close(pending_.back().at);
        pending_.pop_back();
      }
    }
    return true;
  }
  bool Operands(int kind, const QZExprBase* left, const QZExprBase* right, unsigned depthLeft) {
    if (left == nullptr || right == nullptr) return Refuse(kind);
    return Append(*left, depthLeft - 1) && Append(*right, depthLeft - 1);
  }
  bool Refuse(int kind) {
    badKind_ = kind;
    return false;
  }
  bool TooDeep() {
    tooDeep_ = true;
    return false;
  }
  // Starts a record with its tag, the byte kept for its length and the kind byte;
  // answers where the length goes.
  std::size_t Open(int kind) {
    out_.append(kExprTag, kExprTagSize + 1);  // the tag and the string's NUL as the kept byte
    Byte(kind);
    return out_.size() - 2;
  }
  // Puts the length of the record begun at at in place.
  void Close(std::size_t at) {
    const std::size_t size = out_.size() - at - 1;
    if (size < 0x80) {
      out_[at] = static_cast<char>(size | 0x80);
      return;
    }
    std::uint8_t code[10];
    const std::size_t codeSize = QZBEncodeDataLength(size, code);
    if (codeSize > 1) out_.insert(at + 1, codeSize - 1, '\0');
    std::memcpy(out_.data() + at, code, codeSize);
  }
  // The one-byte fields of a step: two for AromElem (atomic number, aromatic flag),
  // none for And, Or, Not, Const, DefaultEdge, Metal and Halogen, one for every other.
  void Fields(const Step& step) {
    switch (step.kind) {
      case Kind::And:
      case Kind::Or:
      case Kind::Not:
      case Kind::Const:
      case Kind::DefaultEdge:
      case Kind::Metal:
      case Kind::Halogen: break;
      case Kind::AromElem:
        Byte(step.a);
        Byte(step.b);
        break;
      default: Byte(step.a); break;
    }
  }
  void Byte(std::int64_t value) { out_.push_back(static_cast<char>(static_cast<std::uint8_t>(value))); }
  void Word(std::int32_t value) {
    Byte(kOrderFlag);
    out_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Length(std::uint64_t length) {
    std::uint8_t code[10];
    out_.append(reinterpret_cast<const char*>(code), QZBEncodeDataLength(length, code));
  }

  std::string& out_;
  std::vector<Step>& steps_;
  std::vector<WriterBuffers::Pending>& pending_;
  int badKind_ = 0;
  bool tooDeep_ = false;
};

// Appends the expression's records, at most maxDepth records deep; false after the
// warning that says why not, for the record named by what.
bool AppendTree(TreeWriter& writer, const QZExprBase& expr, unsigned maxDepth, const char* what) {
  if (writer.Append(expr, maxDepth)) return true;
  if (writer.IsTooDeep())
    QZGlobalErrorHandler.Warning("unable to write %s -- expression nested deeper than %u levels", what, maxDepth);
  else
    QZGlobalErrorHandler.Warning("unable to write %s -- expression kind %d has no stored form", what, writer.BadKind());
  return false;
}

// The fields of an expression payload.
class Fields {
 public:
  explicit Fields(QZBPayloadStream& in) : in_(in) {}
  // A byte as 0 to 255, or -1 when the payload has ended.
  std::int32_t Unsigned() {
    std::uint8_t byte;
    return in_.TakeByte(byte) ? byte : -1;
  }
  // A byte as -128 to 127, or -1 when the payload has ended.
  std::int32_t Signed() {
    std::uint8_t byte;
    return in_.TakeByte(byte) ? static_cast<std::int8_t>(byte) : -1;
  }
  bool Flag() { return Unsigned() != 0; }
  // The order flag and a 4-byte value; false when the payload ends first.
  bool Word(std::int32_t& value) {
    const std::int32_t flag = Unsigned();
    if (in_.Remaining() < 4) return false;
    std::uint32_t word;
    std::memcpy(&word, in_.Data(), 4);
    in_.Consume(4);
    if (flag != kOrderFlag) QZBSwapUnits(&word, 4, 4);
    value = static_cast<std::int32_t>(word);
    return true;
  }
  // A length code and that many bytes, cut at the first NUL; false when cut short.
  bool Text(std::string& text) {
    std::uint64_t length = 0;
    if (!in_.ParseLength(length, QZBMaxDataLength) || length > in_.Remaining()) return false;
    text.assign(in_.Data(), static_cast<std::size_t>(length));
    in_.Consume(static_cast<std::size_t>(length));
    text.resize(std::strlen(text.c_str()));
    return true;
  }

 private:
  QZBPayloadStream& in_;
};

template <class F>
void ForEachHolder(const QZQMolBase& query, F&& f) {
  std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (!f(static_cast<QZQBase&>(*atoms->Target()), true)) return;
  std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (!f(static_cast<QZQBase&>(*bonds->Target()), false)) return;
}

}  // namespace

// ---------------------------------------------------------------- one expression

// Reached through QZBinaryReadObject, which chose this reader as the handler's first of
// its tag: operand records of that tag come back to it without a look-up.
QZBReturn QZExprReadFxn::Read(QZPlatform::qzistream& in, QZExprHandle& expr, std::uint64_t length,
                              const QZBinaryIOHandler& handler) const {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(),
                        [&](QZBPayloadStream& payload) { return ReadPayload(payload, expr, handler); });
}

QZBReturn QZExprReadFxn::ReadNext(QZBPayloadStream& in, QZExprHandle& expr, const QZBinaryIOHandler& handler) const {
  // Records of this reader's tag in its long form are framed here; the rest take the
  // handler's way.
  if (in.Remaining() <= kExprTagSize || std::memcmp(in.Data(), kExprTag, kExprTagSize) != 0)
    return QZBinaryReadObject(in, expr, handler, *this);
  in.Consume(kExprTagSize);
  std::uint64_t length;
  if (!in.ParseLength(length) || length == 0) return in.eof() ? QZBEndOfFile : QZBReadLengthFailed;
  const QZBNestingLevel level(handler.GetMaxDepth());
  if (level.Exceeded()) return QZBCheckFailed;
  if (length > in.Remaining()) return QZBIncorrectSize;
  const QZBPayloadWindow window(in, static_cast<std::size_t>(length));
  return ReadPayload(in, expr, handler);
}

QZBReturn QZExprReadFxn::ReadPayload(QZBPayloadStream& payload, QZExprHandle& expr,
                                     const QZBinaryIOHandler& handler) const {
  std::uint8_t kind;
  if (!payload.TakeByte(kind)) return QZBNoParentClass;
  Fields field(payload);
  Expr built;
  switch (kind) {
    case Kind::And:
    case Kind::Or: {
      QZExprHandle left;
      QZExprHandle right;
      ReadNext(payload, left, handler);
      ReadNext(payload, right, handler);
      if (left && right)
        built = kind == Kind::And ? And(left.release(), right.release()) : Or(left.release(), right.release());
      break;
    }
    case Kind::Not: {
      QZExprHandle operand;
      ReadNext(payload, operand, handler);
      if (operand) built = std::make_unique<QZNotExpr>(std::move(operand));
      break;
    }
    case Kind::Const: built = std::make_unique<QZConstExpr>(); break;
    case Kind::Element: built = std::make_unique<QZElementExpr>(field.Unsigned()); break;
    case Kind::AromElem: {
      const std::int32_t atomicNum = field.Unsigned();
      built = std::make_unique<QZAromElemExpr>(field.Flag(), atomicNum);
      break;
    }
    case Kind::Aromatic: built = std::make_unique<QZAromaticExpr>(field.Flag()); break;
    case Kind::Mass: built = std::make_unique<QZMassExpr>(field.Unsigned()); break;
    case Kind::HCount: {
      const std::int32_t count = field.Signed();
      built = std::make_unique<QZHCountExpr>(count, count);
      break;
    }
    case Kind::MinHCount: built = std::make_unique<QZMinHCountExpr>(field.Unsigned()); break;
    case Kind::Charge: built = std::make_unique<QZChargeExpr>(field.Signed()); break;
    case Kind::Connect: built = std::make_unique<QZConnectExpr>(field.Unsigned()); break;
    case Kind::Degree: built = std::make_unique<QZDegreeExpr>(field.Unsigned()); break;
    case Kind::MinDegree: built = std::make_unique<QZMinDegreeExpr>(field.Unsigned()); break;
    case Kind::Implicit: built = std::make_unique<QZImplicitExpr>(field.Unsigned()); break;
    case Kind::Ring: built = std::make_unique<QZRingExpr>(field.Flag()); break;
    case Kind::Size: built = std::make_unique<QZSizeExpr>(field.Signed(), true); break;
    case Kind::RingBondCount: built = std::make_unique<QZRingBondCountExpr>(field.Unsigned()); break;
    case Kind::Valence: built = std::make_unique<QZValenceExpr>(field.Unsigned()); break;
    case Kind::Hyb: built = std::make_unique<QZHybExpr>(field.Unsigned()); break;
    case Kind::Recurs:
      // Recursive SMARTS has no stored form; at error level this would end the process.
      QZGlobalErrorHandler.Warning("Recurs not implemented yet, dammit!");
      break;
    case Kind::Stereo: built = std::make_unique<QZStereoExpr>(field.Signed()); break;
    case Kind::DefaultEdge: built = std::make_unique<QZDefaultEdgeExpr>(); break;
    case Kind::BondOrder: built = std::make_unique<QZBondOrderExpr>(field.Unsigned()); break;
    case Kind::Metal: built = std::make_unique<QZMetalExpr>(); break;
    case Kind::Halogen: built = std::make_unique<QZHalogenExpr>(); break;
    case Kind::IntType:
    case Kind::SymClass: {
      std::int32_t value = 0;
      if (!field.Word(value)) return QZBIncorrectSize;
      if (kind == Kind::IntType)
        built = std::make_unique<QZIntTypeExpr>(value);
      else
        built = std::make_unique<QZSymClassExpr>(value);
      break;
    }
    case Kind::StringType: {
      std::string type;
      if (!field.Text(type)) return QZBIncorrectSize;
      if (!type.empty()) built = std::make_unique<QZStringTypeExpr>(std::move(type));
      break;
    }
    default: break;
  }
  expr = std::move(built);
  return expr ? QZBSuccess : QZBNoParentClass;
}

bool QZExprWriteFxn::Write(QZPlatform::qzostream& out, const QZExprBase& expr, const QZBinaryIOHandler& handler) const {
  const BuffersLease buffers;
  TreeWriter writer(*buffers);
  const std::string& bytes = (*buffers).bytes;
  return AppendTree(writer, expr, handler.GetMaxDepth(), "QZExprBase") && QZBWriteBytes(out, bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- a query's expressions

QZBReturn QZQMolExprReadFxn::Read(QZPlatform::qzistream& in, QZQMolBase& query, std::uint64_t length,
                                  const QZBinaryIOHandler& handler) const {
  const QZReadFxnBase* reader = handler.FindReader("QZExprBase", QZSystem::QZTypeId<QZExprHandle>);
  const auto* typed = dynamic_cast<const QZReadFxn<QZExprHandle>*>(reader);
  const auto* own = dynamic_cast<const QZExprReadFxn*>(reader);
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    QZBReturn result = QZBSuccess;
    ForEachHolder(query, [&](QZQBase& holder, bool) {
      if (payload.Remaining() == 0) {
        result = QZBIncorrectSize;
        return false;
      }
      QZExprHandle expr;
      result = own != nullptr     ? own->ReadNext(payload, expr, handler)
               : typed != nullptr ? QZBinaryReadObject(payload, expr, handler, *typed)
                                  : QZBinaryReadObject(payload, expr, handler, reader);
      if (result != QZBSuccess) return false;
      holder.AdoptExpr(std::move(expr));
      return true;
    });
    return result;
  });
}

bool QZQMolExprWriteFxn::Write(QZPlatform::qzostream& out, const QZQMolBase& query,
                               const QZBinaryIOHandler& handler) const {
  // The query record and this one enclose the expressions.
  const unsigned maxDepth = handler.GetMaxDepth() > 2 ? handler.GetMaxDepth() - 2 : 0;
  const BuffersLease buffers;
  TreeWriter writer(*buffers);
  const std::string& payload = (*buffers).bytes;
  bool writable = true;
  ForEachHolder(query, [&](QZQBase& holder, bool atom) {
    const QZExprBase* expr = holder.GetExpr();
    if (expr == nullptr) {
      QZGlobalErrorHandler.Warning(atom ? "unable to write QZQMolBase -- missing atom expression"
                                        : "unable to write QZQMolBase -- mising bond expression");
      writable = false;
    } else {
      writable = AppendTree(writer, *expr, maxDepth, "QZQMolBase");
    }
    return writable;
  });
  if (!writable) return false;
  if (payload.empty()) return true;
  return QZBWriteTag(out, GetTag()) && QZBWritePayloadLength(out, payload.size(), GetTag()) &&
         QZBWriteBytes(out, payload.data(), payload.size());
}

QZBReturn QZQMolPartReadFxn::Read(QZPlatform::qzistream& in, QZQMolBase& query, std::uint64_t length,
                                  const QZBinaryIOHandler& handler) const {
  const auto* reader =
      dynamic_cast<const QZReadFxn<QZMolBase>*>(handler.FindReader(GetTag(), QZSystem::QZTypeId<QZMolBase>));
  if (reader == nullptr) return handler.GetDefaultReader().Read(in, length);
  return reader->Read(in, query, length, handler);
}

// ---------------------------------------------------------------- registration

void QZBAddQueryFunctions(QZBinaryIOHandler& handler, bool readers, bool writers) {
  if (readers) {
    handler.AddReader(QZExprReadFxn());
    handler.AddReader(QZQMolExprReadFxn());
    handler.AddReader(QZGroupReadFxn<QZQMolBase, QZQMolBase>("QZQMolBase"));
    handler.AddReader(QZQMolPartReadFxn());
  }
  if (writers) {
    QZCollectWriteFxn<QZQMolBase> query("QZQMolBase");
    query.AddChild(QZTransmogWriteFxn<QZQMolBase, QZMolBase>());
    query.AddChild(QZQMolExprWriteFxn());
    query.AddChild(QZUnknownDataWriteFxn<QZQMolBase>());
    handler.AddWriter(query);
    handler.AddWriter(QZExprWriteFxn());
  }
}

}  // namespace QZChem
