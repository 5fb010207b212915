/*
 * Writes an expression tree as one line of text by walking it recursively: And, Or and Not nodes
 * print their children inside brackets, and leaves print a short tag with their value. The kind of
 * a node selects the class it is cast to without a check, so kind and class must agree. Left and
 * right are kept as stored, hence Or(E7,E8) and Or(E8,E7) are different texts.
 */
#pragma once
// A compact text of an expression tree for the tests: "And(E6,Ar1)", "Or(E8,E7)",
// "Not(R1)", "*"...

#include <string>

#include "chem/search/expressions.h"

namespace QZChem::Testing {

// A null at any depth prints as null instead of being followed, so a missing child shows up in the
// text.
inline std::string Describe(const QZExprBase* e) {
  if (e == nullptr) return "null";
  // Takes an int, so flags print as 0 or 1: Ar0 is a test for non-aromatic, not a missing test.
  auto num = [](int v) { return std::to_string(v); };
  switch (e->GetKind()) {
    case QZExprKind::And: {
      const auto& n = static_cast<const QZAndExpr&>(*e);
      return "And(" + Describe(n.GetLeft()) + "," + Describe(n.GetRight()) + ")";
    }
    case QZExprKind::Or: {
      const auto& n = static_cast<const QZOrExpr&>(*e);
      return "Or(" + Describe(n.GetLeft()) + "," + Describe(n.GetRight()) + ")";
    }
    case QZExprKind::Not:
      return "Not(" + Describe(static_cast<const QZNotExpr&>(*e).GetOperand()) + ")";
    case QZExprKind::Const:
      return "*";
    case QZExprKind::Element:
      return "E" + num(static_cast<const QZElementExpr&>(*e).GetAtomicNum());
    case QZExprKind::Aromatic:
      return "Ar" + num(static_cast<const QZAromaticExpr&>(*e).IsAromatic());
    case QZExprKind::Mass:
      return "Iso" + num(static_cast<const QZMassExpr&>(*e).GetIsotope());
    case QZExprKind::HCount: {
      const auto& n = static_cast<const QZHCountExpr&>(*e);
      return "H" + num(n.GetMin()) + "-" + num(n.GetMax());
    }
    case QZExprKind::Charge:
      return "Chg" + num(static_cast<const QZChargeExpr&>(*e).GetCharge());
    case QZExprKind::Connect:
      return "X" + num(static_cast<const QZConnectExpr&>(*e).GetCount());
    case QZExprKind::Degree:
      // Two classes share this kind, so only here the class is checked at run time; the cast below
      // holds as long as no third class reports it.
      if (const auto* d = dynamic_cast<const QZDegreeExpr*>(e)) return "D" + num(d->GetCount());
      return "HvyD" + num(static_cast<const QZHvyDegreeExpr&>(*e).GetCount());
    case QZExprKind::Implicit:
      return "h" + num(static_cast<const QZImplicitExpr&>(*e).GetCount());
    case QZExprKind::Ring:
      return "R" + num(static_cast<const QZRingExpr&>(*e).IsInRing());
    case QZExprKind::Valence:
      return "v" + num(static_cast<const QZValenceExpr&>(*e).GetValence());
    case QZExprKind::Hyb:
      return "Hyb" + num(static_cast<const QZHybExpr&>(*e).GetHyb());
    case QZExprKind::Stereo:
      return "St" + num(static_cast<const QZStereoExpr&>(*e).GetStereo());
    case QZExprKind::BondOrder:
      return "O" + num(static_cast<const QZBondOrderExpr&>(*e).GetOrder());
    case QZExprKind::Metal:
      return "Metal";
    case QZExprKind::Halogen:
      return "Hal";
    case QZExprKind::IntType:
      return "IT" + num(static_cast<const QZIntTypeExpr&>(*e).GetType());
    case QZExprKind::StringType:
      return "ST'" + static_cast<const QZStringTypeExpr&>(*e).GetType() + "'";
    case QZExprKind::SymClass:
      return "Sym" + num(static_cast<const QZSymClassExpr&>(*e).GetSymmetryClass());
    // Kinds without a case above print their number, which keeps them distinct from one another
    // but hides their values.
    default:
      return "K" + num(e->GetKind());
  }
}

}  // namespace QZChem::Testing
