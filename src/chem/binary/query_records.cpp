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

// The kind of the first node of the tree that cannot be written (0 when every node
// can), and the depth of the records the tree is written as.
struct TreeCheck {
  int badKind = 0;
  unsigned depth = 0;
};

TreeCheck CheckTree(const QZExprBase& root) {
  TreeCheck check;
  std::vector<Expr> expansions;
  std::vector<std::pair<const QZExprBase*, unsigned>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    bool unwritable = false;
    if (Expr expanded = Expanded(*node, unwritable)) {
      stack.emplace_back(expanded.get(), depth);
      expansions.push_back(std::move(expanded));
      continue;
    }
    if (unwritable || !HasOwnRecord(*node)) {
      check.badKind = node->GetKind();
      return check;
    }
    check.depth = std::max(check.depth, depth);
    const QZExprBase* children[2] = {nullptr, nullptr};
    switch (node->GetKind()) {
      case Kind::And: {
        const auto& n = static_cast<const QZAndExpr&>(*node);
        children[0] = n.GetLeft();
        children[1] = n.GetRight();
        break;
      }
      case Kind::Or: {
        const auto& n = static_cast<const QZOrExpr&>(*node);
        children[0] = n.GetLeft();
        children[1] = n.GetRight();
        break;
      }
      case Kind::Not: children[0] = static_cast<const QZNotExpr&>(*node).GetOperand(); break;
      default: continue;
    }
    for (int i = 0; i < (node->GetKind() == Kind::Not ? 1 : 2); ++i) {
      if (children[i] == nullptr) {
        check.badKind = node->GetKind();
        return check;
      }
      stack.emplace_back(children[i], depth + 1);
    }
  }
  return check;
}

// Whether the tree can be written at most maxDepth levels deep; the warning says why
// not, for the record named by what.
bool CanWrite(const QZExprBase& expr, unsigned maxDepth, const char* what) {
  const TreeCheck check = CheckTree(expr);
  if (check.badKind != 0) {
    QZGlobalErrorHandler.Warning("unable to write %s -- expression kind %d has no stored form", what, check.badKind);
    return false;
  }
  if (check.depth > maxDepth) {
    QZGlobalErrorHandler.Warning("unable to write %s -- expression nested deeper than %u levels", what, maxDepth);
    return false;
  }
  return true;
}

void AppendByte(QZBScratchStream& out, std::int64_t value) { out.AppendByte(static_cast<std::uint8_t>(value)); }

void AppendWord(QZBScratchStream& out, std::int32_t value) {
  out.AppendByte(kOrderFlag);
  out.Append(&value, sizeof value);
}

// Writes a tree that CheckTree accepted.
bool WriteTree(QZPlatform::qzostream& out, const QZExprBase& node) {
  bool unused = false;
  if (const Expr expanded = Expanded(node, unused)) return WriteTree(out, *expanded);
  QZBScratch payload;
  QZBScratchStream& p = *payload;
  const int kind = node.GetKind();
  AppendByte(p, kind);
  bool written = true;
  switch (kind) {
    case Kind::And: {
      const auto& n = static_cast<const QZAndExpr&>(node);
      written = WriteTree(p, *n.GetLeft()) && WriteTree(p, *n.GetRight());
      break;
    }
    case Kind::Or: {
      const auto& n = static_cast<const QZOrExpr&>(node);
      written = WriteTree(p, *n.GetLeft()) && WriteTree(p, *n.GetRight());
      break;
    }
    case Kind::Not: written = WriteTree(p, *static_cast<const QZNotExpr&>(node).GetOperand()); break;
    case Kind::Element: AppendByte(p, static_cast<const QZElementExpr&>(node).GetAtomicNum()); break;
    case Kind::AromElem: {
      const auto& n = static_cast<const QZAromElemExpr&>(node);
      AppendByte(p, n.GetAtomicNum());
      AppendByte(p, n.IsAromatic() ? 1 : 0);
      break;
    }
    case Kind::Aromatic: AppendByte(p, static_cast<const QZAromaticExpr&>(node).IsAromatic() ? 1 : 0); break;
    case Kind::Mass: AppendByte(p, static_cast<const QZMassExpr&>(node).GetIsotope()); break;
    case Kind::HCount: AppendByte(p, static_cast<const QZHCountExpr&>(node).GetMin()); break;
    case Kind::MinHCount: AppendByte(p, static_cast<const QZMinHCountExpr&>(node).GetMin()); break;
    case Kind::Charge: AppendByte(p, static_cast<const QZChargeExpr&>(node).GetCharge()); break;
    case Kind::Connect: AppendByte(p, static_cast<const QZConnectExpr&>(node).GetCount()); break;
    case Kind::Degree:
      if (const auto* heavy = dynamic_cast<const QZHvyDegreeExpr*>(&node))
        AppendByte(p, heavy->GetCount());
      else
        AppendByte(p, static_cast<const QZDegreeExpr&>(node).GetCount());
      break;
    case Kind::MinDegree: AppendByte(p, static_cast<const QZMinDegreeExpr&>(node).GetMin()); break;
    case Kind::Implicit: AppendByte(p, static_cast<const QZImplicitExpr&>(node).GetCount()); break;
    case Kind::Ring: AppendByte(p, static_cast<const QZRingExpr&>(node).IsInRing() ? 1 : 0); break;
    case Kind::Size: AppendByte(p, static_cast<const QZSizeExpr&>(node).GetSize()); break;
    case Kind::RingBondCount: AppendByte(p, static_cast<const QZRingBondCountExpr&>(node).GetCount()); break;
    case Kind::Valence: AppendByte(p, static_cast<const QZValenceExpr&>(node).GetValence()); break;
    case Kind::Hyb: AppendByte(p, static_cast<const QZHybExpr&>(node).GetHyb()); break;
    case Kind::Stereo: AppendByte(p, static_cast<const QZStereoExpr&>(node).GetStereo()); break;
    case Kind::BondOrder: AppendByte(p, static_cast<const QZBondOrderExpr&>(node).GetOrder()); break;
    case Kind::IntType: AppendWord(p, static_cast<const QZIntTypeExpr&>(node).GetType()); break;
    case Kind::StringType: {
      const std::string& type = static_cast<const QZStringTypeExpr&>(node).GetType();
      written = QZBWriteDataLength(p, static_cast<std::uint64_t>(type.size()));
      p.Append(type.data(), type.size());
      break;
    }
    case Kind::SymClass: AppendWord(p, static_cast<const QZSymClassExpr&>(node).GetSymmetryClass()); break;
    default: break;  // Const, DefaultEdge, Metal, Halogen: the kind says it all
  }
  return written && QZBWriteTag(out, "QZExprBase") && QZBWritePayloadLength(out, p.Size(), "QZExprBase") &&
         p.WriteTo(out);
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
        QZBinaryReadObject(payload, left, handler);
        QZBinaryReadObject(payload, right, handler);
        if (left && right)
          built = kind == Kind::And ? And(left.release(), right.release()) : Or(left.release(), right.release());
        break;
      }
      case Kind::Not: {
        QZExprHandle operand;
        QZBinaryReadObject(payload, operand, handler);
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
  return CanWrite(expr, handler.GetMaxDepth(), "QZExprBase") && WriteTree(out, expr);
}

// ---------------------------------------------------------------- a query's expressions

QZBReturn QZQMolExprReadFxn::Read(QZPlatform::qzistream& in, QZQMolBase& query, std::uint64_t length,
                                  const QZBinaryIOHandler& handler) const {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    QZBReturn result = QZBSuccess;
    ForEachHolder(query, [&](QZQBase& holder, bool) {
      if (payload.Remaining() == 0) {
        result = QZBIncorrectSize;
        return false;
      }
      QZExprHandle expr;
      result = QZBinaryReadObject(payload, expr, handler);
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
  std::vector<const QZExprBase*> exprs;
  bool writable = true;
  ForEachHolder(query, [&](QZQBase& holder, bool atom) {
    const QZExprBase* expr = holder.GetExpr();
    if (expr == nullptr) {
      QZGlobalErrorHandler.Warning(atom ? "unable to write QZQMolBase -- missing atom expression"
                                        : "unable to write QZQMolBase -- mising bond expression");
      writable = false;
    } else {
      writable = CanWrite(*expr, maxDepth, "QZQMolBase");
      exprs.push_back(expr);
    }
    return writable;
  });
  if (!writable) return false;
  if (exprs.empty()) return true;
  QZBScratch payload;
  for (const QZExprBase* expr : exprs)
    if (!WriteTree(*payload, *expr)) return false;
  return QZBWriteTag(out, GetTag()) && QZBWritePayloadLength(out, payload->Size(), GetTag()) && payload->WriteTo(out);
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
