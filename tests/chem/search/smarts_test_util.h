/*
 * Turns a SMARTS string into values a test can compare literally. Parse runs the parser once and
 * returns a Parsed that owns the resulting query, the parser's verdict and its standard error
 * text. The accessors of Parsed walk that query and hand an atom's or bond's expression to Show,
 * which recurses through the tree and writes it as one line. SyntaxReport builds the expected
 * counterpart of the captured messages for input that fails to parse.
 */
#pragma once
// Helpers of the SMARTS tests: parsing into a fresh query with the warnings captured,
// and a full text of expression trees ("And(AromElem(0,6),Ring(1))") to compare with.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/search/expressions.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"

namespace QZChem::SmartsTesting {

// The first cast that succeeds decides the text, so a class derived from another one listed here
// has to be tested before its base. A null pointer prints as "null" at any depth, which keeps a
// tree with an absent child printable.
inline std::string Show(const QZExprBase* e) {
  if (e == nullptr) return "null";
  // The cast to long long brings flags, enums and integers to one to_string overload, so a true
  // flag prints as 1 and a negative charge keeps its sign.
  auto n = [](auto v) { return std::to_string(static_cast<long long>(v)); };
  if (const auto* x = dynamic_cast<const QZAndExpr*>(e)) return "And(" + Show(x->GetLeft()) + "," + Show(x->GetRight()) + ")";
  if (const auto* x = dynamic_cast<const QZOrExpr*>(e)) return "Or(" + Show(x->GetLeft()) + "," + Show(x->GetRight()) + ")";
  if (const auto* x = dynamic_cast<const QZNotExpr*>(e)) return "Not(" + Show(x->GetOperand()) + ")";
  if (dynamic_cast<const QZConstExpr*>(e)) return "Const";
  if (const auto* x = dynamic_cast<const QZElementExpr*>(e)) return "Elem(" + n(x->GetAtomicNum()) + ")";
  // The aromatic flag comes first here, while AromRingElem and AromElemMinDegree start with the
  // atomic number. Expected strings depend on this order.
  if (const auto* x = dynamic_cast<const QZAromElemExpr*>(e))
    return "AromElem(" + n(x->IsAromatic()) + "," + n(x->GetAtomicNum()) + ")";
  if (const auto* x = dynamic_cast<const QZAromaticExpr*>(e)) return "Arom(" + n(x->IsAromatic()) + ")";
  if (const auto* x = dynamic_cast<const QZMassExpr*>(e)) return "Mass(" + n(x->GetIsotope()) + ")";
  if (const auto* x = dynamic_cast<const QZHCountExpr*>(e)) return "HCount(" + n(x->GetMin()) + "," + n(x->GetMax()) + ")";
  if (const auto* x = dynamic_cast<const QZMinHCountExpr*>(e)) return "MinH(" + n(x->GetMin()) + ")";
  if (const auto* x = dynamic_cast<const QZChargeExpr*>(e)) return "Charge(" + n(x->GetCharge()) + ")";
  if (const auto* x = dynamic_cast<const QZConnectExpr*>(e)) return "Connect(" + n(x->GetCount()) + ")";
  if (const auto* x = dynamic_cast<const QZDegreeExpr*>(e)) return "Degree(" + n(x->GetCount()) + ")";
  if (const auto* x = dynamic_cast<const QZMinDegreeExpr*>(e)) return "MinDegree(" + n(x->GetMin()) + ")";
  if (const auto* x = dynamic_cast<const QZImplicitExpr*>(e)) return "Implicit(" + n(x->GetCount()) + ")";
  if (const auto* x = dynamic_cast<const QZRingExpr*>(e)) return "Ring(" + n(x->IsInRing()) + ")";
  if (const auto* x = dynamic_cast<const QZSizeExpr*>(e)) return "Size(" + n(x->GetSize()) + "," + n(x->IsSmallestRing()) + ")";
  if (const auto* x = dynamic_cast<const QZRingBondCountExpr*>(e)) return "RingBonds(" + n(x->GetCount()) + ")";
  if (const auto* x = dynamic_cast<const QZValenceExpr*>(e)) return "Valence(" + n(x->GetValence()) + ")";
  if (const auto* x = dynamic_cast<const QZHybExpr*>(e)) return "Hyb(" + n(x->GetHyb()) + ")";
  if (const auto* x = dynamic_cast<const QZStereoExpr*>(e)) return "Stereo(" + n(x->GetStereo()) + ")";
  if (dynamic_cast<const QZDefaultEdgeExpr*>(e)) return "DefaultEdge";
  if (const auto* x = dynamic_cast<const QZBondOrderExpr*>(e)) return "Order(" + n(x->GetOrder()) + ")";
  if (const auto* x = dynamic_cast<const QZRingElemExpr*>(e)) return "RingElem(" + n(x->GetAtomicNum()) + "," + n(x->IsInRing()) + ")";
  if (const auto* x = dynamic_cast<const QZAromRingElemExpr*>(e))
    return "AromRingElem(" + n(x->GetAtomicNum()) + "," + n(x->IsAromatic()) + "," + n(x->IsInRing()) + ")";
  if (const auto* x = dynamic_cast<const QZElemMinHCountExpr*>(e))
    return "ElemMinH(" + n(x->GetAtomicNum()) + "," + n(x->GetMin()) + ")";
  if (const auto* x = dynamic_cast<const QZElemChargeExpr*>(e))
    return "ElemCharge(" + n(x->GetAtomicNum()) + "," + n(x->GetCharge()) + ")";
  if (const auto* x = dynamic_cast<const QZElemMinDegreeExpr*>(e))
    return "ElemMinDegree(" + n(x->GetAtomicNum()) + "," + n(x->GetMin()) + ")";
  if (const auto* x = dynamic_cast<const QZAromElemMinDegreeExpr*>(e))
    return "AromElemMinDegree(" + n(x->GetAtomicNum()) + "," + n(x->IsAromatic()) + "," + n(x->GetMin()) + ")";
  if (const auto* x = dynamic_cast<const QZRingBondOrderExpr*>(e))
    return "RingOrder(" + n(x->GetOrder()) + "," + n(x->IsInRing()) + ")";
  if (const auto* x = dynamic_cast<const QZAromBondOrderExpr*>(e))
    return "AromOrder(" + n(x->GetOrder()) + "," + n(x->IsAromatic()) + ")";
  if (const auto* x = dynamic_cast<const QZRingDefaultEdgeExpr*>(e)) return "RingDefaultEdge(" + n(x->IsInRing()) + ")";
  if (const auto* x = dynamic_cast<const QZAromRingBondOrderExpr*>(e))
    return "AromRingOrder(" + n(x->GetOrder()) + "," + n(x->IsAromatic()) + "," + n(x->IsInRing()) + ")";
  if (const auto* x = dynamic_cast<const QZHCountChangeExpr*>(e))
    return "HChange(" + n(x->GetBaseCount()) + "," + n(x->GetChange()) + ")";
  if (const auto* x = dynamic_cast<const QZFormalChargeChangeExpr*>(e)) return "ChargeChange(" + n(x->GetChange()) + ")";
  if (const auto* x = dynamic_cast<const QZAtomParityChangeExpr*>(e)) return "ParityChange(" + n(x->GetChange()) + ")";
  // Only the size of the nested query is written, so two different recursive patterns of two atoms
  // both read Recurs(2). A test that cares about the inner atoms has to look at the nested query
  // itself.
  if (const auto* x = dynamic_cast<const QZRecursExprBase*>(e)) {
    const QZQMolBase* sub = x->GetQueryMol();
    return "Recurs(" + (sub != nullptr ? n(sub->NumAtoms()) : std::string("-")) + ")";
  }
  // An expression class without a case above still gives a readable text, built from its kind
  // number.
  return "Kind" + n(e->GetKind());
}

// One parse into a fresh query, with what it printed on standard error.
struct Parsed {
  // Owns the atoms and bonds that the accessors below return as plain pointers, so those are valid
  // only while this query lives.
  std::unique_ptr<QZQMolBase> query;
  bool ok = false;
  std::string messages;

  // Positions in the result follow the iterator's order. The iterator is handed over by the call
  // and must be deleted, hence the unique_ptr.
  std::vector<QZQAtomBase*> Atoms() const {
    std::vector<QZQAtomBase*> atoms;
    std::unique_ptr<QZQAtomIter> it(query->GetQAtoms());
    for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
    return atoms;
  }
  std::vector<QZQBondBase*> Bonds() const {
    std::vector<QZQBondBase*> bonds;
    std::unique_ptr<QZQBondIter> it(query->GetQBonds());
    for (; it->IsValid(); it->Next()) bonds.push_back(it->Target());
    return bonds;
  }
  // The list is rebuilt on each call, and at() throws for a position past the last atom instead of
  // reading beyond the vector.
  std::string AtomExpr(std::size_t i) const { return Show(Atoms().at(i)->GetExpr()); }
  std::string BondExpr(std::size_t i) const { return Show(Bonds().at(i)->GetExpr()); }
};

inline Parsed Parse(const char* text, int flags = 0) {
  Parsed parsed;
  QZQMolBase::New(parsed.query);
  // Googletest allows one standard error capture at a time, so a caller must not have its own
  // capture open around Parse.
  testing::internal::CaptureStderr();
  parsed.ok = QZParseSmarts(*parsed.query, text, flags);
  parsed.messages = testing::internal::GetCapturedStderr();
  return parsed;
}

// The report of a syntax error: the heading, the reason, the text and the caret under
// position pos.
inline std::string SyntaxReport(const std::string& text, std::size_t pos, const std::string& reason) {
  // Text and caret lines share the same "Warning: " prefix, so pos counts from zero within the
  // text: for "CC(" and 2 the caret follows two spaces and stands under the parenthesis. A pos
  // equal to the length points just past the end.
  return "Warning: Unable to parse SMARTS\nWarning: " + reason + "\nWarning: " + text + "\nWarning: " +
         std::string(pos, ' ') + "^\n";
}

}  // namespace QZChem::SmartsTesting
