// QZQMolBase::BuildExpressions: a query from the properties of a molecule copied into a
// query molecule. Each atom and bond gets an And-chain of one term per selected
// option, in a fixed order; the element term can be widened to classes of elements.

#include <memory>
#include <utility>
#include <vector>

#include "chem/search/expr_walk.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol.h"
#include "system/tags.h"

namespace QZChem {

namespace {

using ExprPtr = std::unique_ptr<QZExprBase>;
namespace Opt = QZExprOpts;

ExprPtr Element(int atomicNum) { return std::make_unique<QZElementExpr>(atomicNum); }
// Takes ownership of both children. Nested calls fix the tree's shape: Either(Either(8, 7), 16)
// gives OR(OR(8, 7), 16), with the atom's own element leftmost.
ExprPtr Either(ExprPtr left, ExprPtr right) { return std::make_unique<QZOrExpr>(std::move(left), std::move(right)); }

// The chain c of terms so far; each further term t makes it AND(c, t).
class AndChain {
 public:
  // A null term is skipped, which lets the term helpers return null to mean "no constraint"
  // without any check by the caller.
  void Add(ExprPtr term) {
    if (term == nullptr) return;
    // The first term stands bare, and the old chain becomes the left child of each new And: terms
    // a, b, c give AND(AND(a, b), c).
    chain_ = chain_ == nullptr ? std::move(term) : std::make_unique<QZAndExpr>(std::move(chain_), std::move(term));
  }
  // Builds the node in place. Expr cannot be deduced from an argument, so the inner call can only
  // resolve to the overload above.
  template <class Expr, class... Args>
  void Add(Args&&... args) {
    Add(std::make_unique<Expr>(std::forward<Args>(args)...));
  }
  // The chain, or the constant expression when nothing was added.
  ExprPtr Finish() { return chain_ != nullptr ? std::move(chain_) : std::make_unique<QZConstExpr>(); }

 private:
  // Null until the first term arrives, and null again once Finish has moved the chain out.
  ExprPtr chain_;
};

struct NeighbourCounts {
  unsigned carbons = 0;
  unsigned terminalOxygens = 0;  // oxygens of degree 1, implicit hydrogens counted
  unsigned acidOxygens = 0;      // oxygens of heavy degree 1
};

// One pass over the direct neighbours. The two oxygen counts overlap: in a carboxylic acid the =O
// has degree 1 and counts in both, while the OH has degree 2 but heavy degree 1 and counts only as
// an acid oxygen, giving 1 terminal and 2 acid oxygens.
NeighbourCounts CountNeighbours(const QZAtomBase& atom) {
  NeighbourCounts counts;
  const std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) {
    const QZAtomBase* nbr = nbrs->Target();
    if (nbr->GetAtomicNum() == 6) ++counts.carbons;
    if (nbr->GetAtomicNum() != 8) continue;
    if (nbr->GetDegree() == 1) ++counts.terminalOxygens;
    if (nbr->GetHvyDegree() == 1) ++counts.acidOxygens;
  }
  return counts;
}

// A carbon with two, or a phosphorus or sulfur with three, oxygens of heavy degree 1.
bool IsAcidRoot(unsigned atomicNum, const NeighbourCounts& counts) {
  // Any element other than carbon needs three, so a sulfone sulfur with two oxygens does not
  // qualify but a sulfonic acid sulfur does.
  return atomicNum == 6 ? counts.acidOxygens >= 2 : counts.acidOxygens >= 3;
}

// The element term; null for none.
ExprPtr ElementTerm(const QZAtomBase& atom, unsigned opts) {
  const bool aromatic = atom.IsAromatic();
  // The aromaticity options come first and override all the widening below: the atom gets no
  // element term, and only the other selected terms constrain it.
  if (aromatic && (opts & Opt::EqAromatic) != 0) return nullptr;
  if (!aromatic && (opts & Opt::EqNotAromatic) != 0) return nullptr;
  if ((opts & Opt::EqHalogen) != 0 && atom.IsHalogen()) return std::make_unique<QZHalogenExpr>();
  if ((opts & Opt::EqMetal) != 0 && atom.IsMetal()) return std::make_unique<QZMetalExpr>();

  const unsigned z = atom.GetAtomicNum();
  const bool ketoneSulfone = (opts & Opt::EqKetoneSulfoneRoot) != 0;
  const bool acidRoots = (opts & Opt::EqCPSAcidRoot) != 0;
  const bool ons = (opts & Opt::EqONS) != 0;
  const bool on = (opts & Opt::EqON) != 0;
  switch (z) {
    case 6: {
      const NeighbourCounts counts = CountNeighbours(atom);
      // For carbon the first matching class wins and classes are not merged. Acetone's central
      // carbon has 2 carbons and 1 terminal oxygen, so it becomes OR(6, 16) even when the acid or
      // aliphatic options are set too.
      if (ketoneSulfone && counts.carbons == 2 && counts.terminalOxygens == 1) return Either(Element(6), Element(16));
      if (acidRoots && IsAcidRoot(z, counts)) return Either(Either(Element(6), Element(15)), Element(16));
      if ((opts & Opt::EqCAliphaticONS) != 0 && !aromatic)
        return Either(Either(Either(Element(6), Element(8)), Element(7)), Element(16));
      if ((opts & Opt::EqCHalogen) != 0) return Either(Element(6), std::make_unique<QZHalogenExpr>());
      return Element(6);
    }
    case 8:
      // The wider O/N/S class is tested first, so it takes precedence when both options are set.
      if (ons) return Either(Either(Element(8), Element(7)), Element(16));
      if (on) return Either(Element(8), Element(7));
      return Element(8);
    case 7:
      if (ons) return Either(Either(Element(7), Element(8)), Element(16));
      if (on) return Either(Element(7), Element(8));
      return Element(7);
    case 16: {
      const NeighbourCounts counts = CountNeighbours(atom);
      ExprPtr term;
      // The acid class already contains phosphorus, so the P/S pair is only considered when the
      // acid test fails.
      if (acidRoots && IsAcidRoot(z, counts))
        term = Either(Either(Element(16), Element(6)), Element(15));
      else if ((opts & Opt::EqPS) != 0)
        term = Either(Element(16), Element(15));
      else
        term = Element(16);
      // Unlike carbon, sulfur accumulates classes. A dimethyl sulfone sulfur with the
      // ketone/sulfone and O/N/S options set grows from 16 to OR(16, 6) and then to OR(OR(OR(16,
      // 6), 7), 8).
      if (ketoneSulfone && counts.carbons == 2 && counts.terminalOxygens == 2)
        term = Either(std::move(term), Element(6));
      if (ons) term = Either(Either(std::move(term), Element(7)), Element(8));
      return term;
    }
    case 15:
      if (acidRoots && IsAcidRoot(z, CountNeighbours(atom)))
        return Either(Element(15), Either(Element(6), Element(16)));
      if ((opts & Opt::EqPS) != 0) return Either(Element(15), Element(16));
      return Element(15);
    // Atomic number 0 yields a constant node, not null, so it still takes a place in the chain.
    case 0:
      return std::make_unique<QZConstExpr>();
    default:
      return Element(static_cast<int>(z));
  }
}

// The atom's stereo value relative to all its neighbours, in its own neighbour order.
ExprPtr AtomStereoTerm(const QZAtomBase& atom) {
  if (!atom.HasStereoSpecified(QZSystem::QZTagAtomStereo)) return nullptr;
  std::vector<QZAtomBase*> nbrs;
  const std::unique_ptr<QZAtomIter> it(atom.GetAtoms());
  for (; it->IsValid(); it->Next()) nbrs.push_back(it->Target());
  // The value has meaning only relative to the order of nbrs, so the neighbours must be passed in
  // the order the iterator gave them.
  const unsigned value = atom.GetStereo(nbrs, QZSystem::QZTagAtomStereo);
  if (value == 0) return nullptr;
  return std::make_unique<QZStereoExpr>(static_cast<int>(value));
}

// The first neighbour of end that is neither other nor a hydrogen.
QZAtomBase* Reference(const QZAtomBase* end, const QZAtomBase* other) {
  if (end == nullptr) return nullptr;
  const std::unique_ptr<QZAtomIter> it(end->GetAtoms());
  for (; it->IsValid(); it->Next()) {
    QZAtomBase* nbr = it->Target();
    // The bond partner must be excluded, or the reference would lie on the bond itself.
    if (nbr != other && nbr->GetAtomicNum() != 1) return nbr;
  }
  return nullptr;
}

// The bond's stereo value relative to one heavy neighbour at each end.
ExprPtr BondStereoTerm(const QZBondBase& bond) {
  if (!bond.HasStereoSpecified(QZSystem::QZTagBondStereo)) return nullptr;
  QZAtomBase* first = Reference(bond.GetBeginAtom(), bond.GetEndAtom());
  QZAtomBase* second = Reference(bond.GetEndAtom(), bond.GetBeginAtom());
  // An end without a heavy substituent, such as a terminal =CH2, offers no reference atom, so the
  // stereo term is dropped.
  if (first == nullptr || second == nullptr) return nullptr;
  const unsigned value = bond.GetStereo({first, second}, QZSystem::QZTagBondStereo);
  if (value == 0) return nullptr;
  return std::make_unique<QZStereoExpr>(static_cast<int>(value));
}

ExprPtr AtomExpression(const QZAtomBase& atom, unsigned opts) {
  AndChain chain;
  if ((opts & Opt::AtomicNumber) != 0) chain.Add(ElementTerm(atom, opts));
  if ((opts & Opt::Aromaticity) != 0) chain.Add<QZAromaticExpr>(atom.IsAromatic());
  // An atom with no isotope set adds no mass term and leaves the mass unconstrained.
  if ((opts & Opt::Mass) != 0 && atom.GetIsotope() != 0) chain.Add<QZMassExpr>(static_cast<int>(atom.GetIsotope()));
  if ((opts & Opt::HCount) != 0) {
    const int h = static_cast<int>(atom.GetTotalHCount());
    chain.Add<QZHCountExpr>(h, h);
  }
  if ((opts & Opt::ImplicitHCount) != 0) chain.Add<QZImplicitExpr>(static_cast<int>(atom.GetImplicitHCount()));
  // A neutral atom adds nothing here, whereas the strict option below also demands charge 0. With
  // both options set, a +1 atom gets the charge term twice.
  if ((opts & Opt::FormalCharge) != 0 && atom.GetFormalCharge() != 0) chain.Add<QZChargeExpr>(atom.GetFormalCharge());
  if ((opts & Opt::StrictFormalCharge) != 0) chain.Add<QZChargeExpr>(atom.GetFormalCharge());
  if ((opts & Opt::Degree) != 0) chain.Add<QZConnectExpr>(static_cast<int>(atom.GetDegree()));
  if ((opts & Opt::ExplicitDegree) != 0) chain.Add<QZDegreeExpr>(static_cast<int>(atom.GetExplicitDegree()));
  if ((opts & Opt::HvyDegree) != 0) chain.Add<QZHvyDegreeExpr>(static_cast<int>(atom.GetHvyDegree()));
  if ((opts & Opt::RingMember) != 0) chain.Add<QZRingExpr>(atom.IsInRing());
  if ((opts & Opt::Valence) != 0) chain.Add<QZValenceExpr>(static_cast<int>(atom.GetValence()));
  if ((opts & Opt::Hybridization) != 0 && atom.GetHyb() != 0) chain.Add<QZHybExpr>(static_cast<int>(atom.GetHyb()));
  if ((opts & Opt::IntType) != 0) chain.Add<QZIntTypeExpr>(atom.GetIntType());
  if ((opts & Opt::SymmetryClass) != 0) chain.Add<QZSymClassExpr>(static_cast<int>(atom.GetSymmetryClass()));
  if ((opts & Opt::StringType) != 0) chain.Add<QZStringTypeExpr>(atom.GetType());
  if ((opts & Opt::Chiral) != 0) chain.Add(AtomStereoTerm(atom));
  return chain.Finish();
}

// The order term; null for none.
ExprPtr BondOrderTerm(const QZBondBase& bond, unsigned opts) {
  // The aromatic term added by BondExpression already covers such a bond, so its stored order is
  // not required as well.
  if ((opts & Opt::Aromaticity) != 0 && bond.IsAromatic()) return nullptr;
  const unsigned order = bond.GetOrder();
  // Tested before the double/triple class, so with both options set a double bond becomes OR(1, 2)
  // and does not admit order 3.
  if ((opts & Opt::EqSingleDouble) != 0 && (order == 1 || order == 2))
    return Either(std::make_unique<QZBondOrderExpr>(1), std::make_unique<QZBondOrderExpr>(2));
  if ((opts & Opt::EqDoubleTriple) != 0 && (order == 2 || order == 3))
    return Either(std::make_unique<QZBondOrderExpr>(2), std::make_unique<QZBondOrderExpr>(3));
  // Reached only when no order class applied: a triple bond with just this option loses its order
  // term, while a single bond under EqSingleDouble has already returned OR(1, 2).
  if ((opts & Opt::EqNotAromatic) != 0) return nullptr;
  return std::make_unique<QZBondOrderExpr>(static_cast<int>(order));
}

ExprPtr BondExpression(const QZBondBase& bond, unsigned opts) {
  AndChain chain;
  if ((opts & Opt::Aromaticity) != 0) chain.Add<QZAromaticExpr>(bond.IsAromatic());
  if ((opts & Opt::RingMember) != 0) {
    // A chain bond is written as NOT(ring), whereas AtomExpression passes false to the ring node
    // instead.
    if (bond.IsInRing())
      chain.Add<QZRingExpr>(true);
    else
      chain.Add<QZNotExpr>(std::make_unique<QZRingExpr>(true));
  }
  if ((opts & Opt::BondOrder) != 0) chain.Add(BondOrderTerm(bond, opts));
  if ((opts & Opt::IntType) != 0) chain.Add<QZIntTypeExpr>(bond.GetIntType());
  if ((opts & Opt::StringType) != 0) chain.Add<QZStringTypeExpr>(bond.GetType());
  if ((opts & Opt::Chiral) != 0) chain.Add(BondStereoTerm(bond));
  return chain.Finish();
}

}  // namespace

// Works from the properties already on this molecule, so they must be set before the call. With
// both masks 0, every atom and bond gets just the constant expression.
bool QZQMolBase::BuildExpressions(unsigned atomOptions, unsigned bondOptions) {
  SetData<unsigned>(QZGetQuerySourceTagName(), 1u);
  {
    const std::unique_ptr<QZQAtomIter> atoms(GetQAtoms());
    for (; atoms->IsValid(); atoms->Next()) {
      QZQAtomBase* atom = atoms->Target();
      // The tree is complete before SetExpr is called, and the temporary that owns it is destroyed
      // at the end of this statement.
      atom->SetExpr(*AtomExpression(*atom, atomOptions));
    }
  }
  const std::unique_ptr<QZQBondIter> bonds(GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    QZQBondBase* bond = bonds->Target();
    bond->SetExpr(*BondExpression(*bond, bondOptions));
  }
  return true;
}

}  // namespace QZChem
