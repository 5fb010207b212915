#include "chem/binary/query_records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chem/binary/payload_stream.h"
#include "chem/binary/record_functions.h"
#include "chem/search/expressions.h"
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

// Elements first to last of a set as a balanced Or of element tests.
QZExprBase* AnyElement(const std::vector<std::int32_t>& elements, std::size_t first, std::size_t last) {
  if (first == last) return new QZElementExpr(elements[first]);
  const std::size_t mid = first + (last - first) / 2;
  return new QZOrExpr(AnyElement(elements, first, mid), AnyElement(elements, mid + 1, last));
}

// The tree of kinds 1 to 29 that answers as the node does on the atoms (atom tests) or
// bonds (bond tests), for the nodes that have no record of their own or whose fields
// would not read back; null for every other node.
// An element set naming a number above 255 has no such tree (*unwritable).
Expr Expanded(const QZExprBase& node, bool& unwritable) {
  switch (node.GetKind()) {
    case Kind::Mass: {
      // An isotope m or none.
      const std::int32_t isotope = static_cast<const QZMassExpr&>(node).GetIsotope();
      if (isotope >= 0) return nullptr;
      return Or(new QZMassExpr(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(isotope))), new QZMassExpr(0));
    }
    case Kind::AllowedElements: {
      const QZSystem::QZBitVector& allowed = static_cast<const QZAllowedElementsExpr&>(node).GetAllowed();
      std::vector<std::int32_t> elements;
      for (std::uint32_t z = allowed.FirstBit(); z != QZSystem::QZBitVector::kNoBit; z = allowed.NextBit(z)) {
        if (z > 255) {
          unwritable = true;
          return nullptr;
        }
        elements.push_back(static_cast<std::int32_t>(z));
      }
      if (elements.empty()) return std::make_unique<QZNotExpr>(new QZConstExpr);
      return Expr(AnyElement(elements, 0, elements.size() - 1));
    }
    case Kind::RingElem: {
      const auto& f = static_cast<const QZRingElemExpr&>(node);
      return And(new QZElementExpr(f.GetAtomicNum()), new QZRingExpr(f.IsInRing()));
    }
    case Kind::AromRingElem: {
      const auto& f = static_cast<const QZAromRingElemExpr&>(node);
      return And(new QZAromElemExpr(f.IsAromatic(), f.GetAtomicNum()), new QZRingExpr(f.IsInRing()));
    }
    case Kind::ElemMinHCount: {
      const auto& f = static_cast<const QZElemMinHCountExpr&>(node);
      return And(new QZElementExpr(f.GetAtomicNum()), new QZMinHCountExpr(f.GetMin()));
    }
    case Kind::ElemCharge: {
      const auto& f = static_cast<const QZElemChargeExpr&>(node);
      return And(new QZElementExpr(f.GetAtomicNum()), new QZChargeExpr(f.GetCharge()));
    }
    case Kind::ElemMinDegree: {
      const auto& f = static_cast<const QZElemMinDegreeExpr&>(node);
      return And(new QZElementExpr(f.GetAtomicNum()), new QZMinDegreeExpr(f.GetMin()));
    }
    case Kind::AromElemMinDegree: {
      const auto& f = static_cast<const QZAromElemMinDegreeExpr&>(node);
      return And(new QZAromElemExpr(f.IsAromatic(), f.GetAtomicNum()), new QZMinDegreeExpr(f.GetMin()));
    }
    case Kind::RingBondOrder: {
      const auto& f = static_cast<const QZRingBondOrderExpr&>(node);
      return And(new QZBondOrderExpr(f.GetOrder()), new QZRingExpr(f.IsInRing()));
    }
    case Kind::AromBondOrder: {
      const auto& f = static_cast<const QZAromBondOrderExpr&>(node);
      return And(new QZBondOrderExpr(f.GetOrder()), new QZAromaticExpr(f.IsAromatic()));
    }
    case Kind::AromOrBondOrder: {
      const auto& f = static_cast<const QZAromOrBondOrderExpr&>(node);
      return Or(new QZBondOrderExpr(f.GetOrder()), new QZAromaticExpr(f.IsAromatic()));
    }
    case Kind::RingDefaultEdge: {
      // Any aromatic bond, or a single bond with the ring flag.
      const auto& f = static_cast<const QZRingDefaultEdgeExpr&>(node);
      return Or(new QZAromaticExpr(true), new QZAndExpr(new QZBondOrderExpr(1), new QZRingExpr(f.IsInRing())));
    }
    case Kind::AromRingBondOrder: {
      const auto& f = static_cast<const QZAromRingBondOrderExpr&>(node);
      return And(new QZAndExpr(new QZBondOrderExpr(f.GetOrder()), new QZAromaticExpr(f.IsAromatic())),
                 new QZRingExpr(f.IsInRing()));
    }
    default: return nullptr;
  }
}

// A node written as itself: kinds 1 to 29 but 21, with what reads back.
bool HasOwnRecord(const QZExprBase& node) {
  const int kind = node.GetKind();
  if (kind < Kind::And || kind > Kind::SymClass || kind == Kind::Recurs) return false;
  if (kind == Kind::StringType) {
    const std::string& type = static_cast<const QZStringTypeExpr&>(node).GetType();
    return !type.empty() && type.find('\0') == std::string::npos;
  }
  return true;
}

// The tag every expression record begins with, in its long form.
constexpr char kExprTag[] = "\0\x8AQZExprBase";
constexpr std::size_t kExprTagSize = sizeof kExprTag - 1;

// Appends expression records to one buffer: each record's payload is appended first
// and its tag and length put before it, so nested records cost no stream of their own.
class TreeWriter {
 public:
  explicit TreeWriter(std::string& out) : out_(out) {}

  // Appends the node's record. False, leaving the buffer in an unspecified state, at a
  // node without a stored form or one more than depthLeft records deep.
  bool Append(const QZExprBase& node, unsigned depthLeft) {
    if (depthLeft == 0) {
      tooDeep_ = true;
      return false;
    }
    bool unwritable = false;
    if (const Expr expanded = Expanded(node, unwritable)) return Append(*expanded, depthLeft);
    const int kind = node.GetKind();
    if (unwritable || !HasOwnRecord(node)) return Refuse(kind);
    const std::size_t start = out_.size();
    Byte(kind);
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
      case Kind::Element: Byte(static_cast<const QZElementExpr&>(node).GetAtomicNum()); break;
      case Kind::AromElem: {
        const auto& n = static_cast<const QZAromElemExpr&>(node);
        Byte(n.GetAtomicNum());
        Byte(n.IsAromatic() ? 1 : 0);
        break;
      }
      case Kind::Aromatic: Byte(static_cast<const QZAromaticExpr&>(node).IsAromatic() ? 1 : 0); break;
      case Kind::Mass: Byte(static_cast<const QZMassExpr&>(node).GetIsotope()); break;
      case Kind::HCount: Byte(static_cast<const QZHCountExpr&>(node).GetMin()); break;
      case Kind::MinHCount: Byte(static_cast<const QZMinHCountExpr&>(node).GetMin()); break;
      case Kind::Charge: Byte(static_cast<const QZChargeExpr&>(node).GetCharge()); break;
      case Kind::Connect: Byte(static_cast<const QZConnectExpr&>(node).GetCount()); break;
      case Kind::Degree:
        if (const auto* heavy = dynamic_cast<const QZHvyDegreeExpr*>(&node))
          Byte(heavy->GetCount());
        else
          Byte(static_cast<const QZDegreeExpr&>(node).GetCount());
        break;
      case Kind::MinDegree: Byte(static_cast<const QZMinDegreeExpr&>(node).GetMin()); break;
      case Kind::Implicit: Byte(static_cast<const QZImplicitExpr&>(node).GetCount()); break;
      case Kind::Ring: Byte(static_cast<const QZRingExpr&>(node).IsInRing() ? 1 : 0); break;
      case Kind::Size: Byte(static_cast<const QZSizeExpr&>(node).GetSize()); break;
      case Kind::RingBondCount: Byte(static_cast<const QZRingBondCountExpr&>(node).GetCount()); break;
      case Kind::Valence: Byte(static_cast<const QZValenceExpr&>(node).GetValence()); break;
      case Kind::Hyb: Byte(static_cast<const QZHybExpr&>(node).GetHyb()); break;
      case Kind::Stereo: Byte(static_cast<const QZStereoExpr&>(node).GetStereo()); break;
      case Kind::BondOrder: Byte(static_cast<const QZBondOrderExpr&>(node).GetOrder()); break;
      case Kind::IntType: Word(static_cast<const QZIntTypeExpr&>(node).GetType()); break;
      case Kind::StringType: {
        const std::string& type = static_cast<const QZStringTypeExpr&>(node).GetType();
        Length(type.size());
        out_.append(type);
        break;
      }
      case Kind::SymClass: Word(static_cast<const QZSymClassExpr&>(node).GetSymmetryClass()); break;
      default: break;  // Const, DefaultEdge, Metal, Halogen: the kind says it all
    }
    // The tag and the payload's length go before the payload.
    char head[kExprTagSize + 10];
    std::memcpy(head, kExprTag, kExprTagSize);
    std::uint8_t code[10];
    const std::size_t codeSize = QZBEncodeDataLength(out_.size() - start, code);
    std::memcpy(head + kExprTagSize, code, codeSize);
    out_.insert(start, head, kExprTagSize + codeSize);
    return true;
  }

  // The kind of the node that has no stored form, or 0.
  int BadKind() const noexcept { return badKind_; }
  bool TooDeep() const noexcept { return tooDeep_; }

 private:
  bool Operands(int kind, const QZExprBase* left, const QZExprBase* right, unsigned depthLeft) {
    if (left == nullptr || right == nullptr) return Refuse(kind);
    return Append(*left, depthLeft - 1) && Append(*right, depthLeft - 1);
  }
  bool Refuse(int kind) {
    badKind_ = kind;
    return false;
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
  int badKind_ = 0;
  bool tooDeep_ = false;
};

// Appends the expression's records to out, at most maxDepth records deep; false after
// the warning that says why not, for the record named by what.
bool AppendTree(std::string& out, const QZExprBase& expr, unsigned maxDepth, const char* what) {
  TreeWriter writer(out);
  if (writer.Append(expr, maxDepth)) return true;
  if (writer.TooDeep())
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
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    std::uint8_t kind;
    if (!payload.TakeByte(kind)) return QZBNoParentClass;
    Fields field(payload);
    Expr built;
    switch (kind) {
      case Kind::And:
      case Kind::Or: {
        QZExprHandle left;
        QZExprHandle right;
        QZBinaryReadObject(payload, left, handler, *this);
        QZBinaryReadObject(payload, right, handler, *this);
        if (left && right)
          built = kind == Kind::And ? And(left.release(), right.release()) : Or(left.release(), right.release());
        break;
      }
      case Kind::Not: {
        QZExprHandle operand;
        QZBinaryReadObject(payload, operand, handler, *this);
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
  });
}

bool QZExprWriteFxn::Write(QZPlatform::qzostream& out, const QZExprBase& expr, const QZBinaryIOHandler& handler) const {
  std::string bytes;
  return AppendTree(bytes, expr, handler.GetMaxDepth(), "QZExprBase") && QZBWriteBytes(out, bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- a query's expressions

QZBReturn QZQMolExprReadFxn::Read(QZPlatform::qzistream& in, QZQMolBase& query, std::uint64_t length,
                                  const QZBinaryIOHandler& handler) const {
  const QZReadFxnBase* reader = handler.FindReader("QZExprBase", QZSystem::QZTypeId<QZExprHandle>);
  const auto* typed = dynamic_cast<const QZReadFxn<QZExprHandle>*>(reader);
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    QZBReturn result = QZBSuccess;
    ForEachHolder(query, [&](QZQBase& holder, bool) {
      if (payload.Remaining() == 0) {
        result = QZBIncorrectSize;
        return false;
      }
      QZExprHandle expr;
      result = typed != nullptr ? QZBinaryReadObject(payload, expr, handler, *typed)
                                : QZBinaryReadObject(payload, expr, handler, reader);
      if (result != QZBSuccess) return false;
      holder.SetExpr(expr.get());
      return true;
    });
    return result;
  });
}

bool QZQMolExprWriteFxn::Write(QZPlatform::qzostream& out, const QZQMolBase& query,
                               const QZBinaryIOHandler& handler) const {
  // The query record and this one enclose the expressions.
  const unsigned maxDepth = handler.GetMaxDepth() > 2 ? handler.GetMaxDepth() - 2 : 0;
  std::string payload;
  bool writable = true;
  ForEachHolder(query, [&](QZQBase& holder, bool atom) {
    const QZExprBase* expr = holder.GetExpr();
    if (expr == nullptr) {
      QZGlobalErrorHandler.Warning(atom ? "unable to write QZQMolBase -- missing atom expression"
                                        : "unable to write QZQMolBase -- mising bond expression");
      writable = false;
    } else {
      writable = AppendTree(payload, *expr, maxDepth, "QZQMolBase");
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
