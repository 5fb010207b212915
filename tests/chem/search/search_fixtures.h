#pragma once
// Molecules and hand-built expressions for the search tests. The helpers build the
// trees a SMARTS parser would build for the texts they are named after.

#include <memory>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/rings.h"
#include "chem/search/expressions.h"

namespace QZChem::Testing {

using ExprPtr = std::unique_ptr<QZExprBase>;

template <class Expr, class... Args>
ExprPtr Make(Args&&... args) {
  return std::make_unique<Expr>(std::forward<Args>(args)...);
}
inline ExprPtr And(ExprPtr a, ExprPtr b) { return Make<QZAndExpr>(std::move(a), std::move(b)); }
inline ExprPtr Or(ExprPtr a, ExprPtr b) { return Make<QZOrExpr>(std::move(a), std::move(b)); }
inline ExprPtr Not(ExprPtr a) { return Make<QZNotExpr>(std::move(a)); }
inline ExprPtr Elem(int z) { return Make<QZElementExpr>(z); }
// "C", "N": an aliphatic element; "c": an aromatic one.
inline ExprPtr Aliphatic(int z) { return Make<QZAromElemExpr>(false, z); }
inline ExprPtr Aromatic(int z) { return Make<QZAromElemExpr>(true, z); }
inline ExprPtr Ring() { return Make<QZRingExpr>(true); }
inline ExprPtr Order(int order) { return Make<QZBondOrderExpr>(order); }
// "=": order 2 and not aromatic; "-": order 1 and not aromatic.
inline ExprPtr DoubleBond() { return And(Order(2), Not(Make<QZAromaticExpr>(true))); }
inline ExprPtr SingleBond() { return And(Order(1), Not(Make<QZAromaticExpr>(true))); }

// A varied molecule (ring flags assigned):
//   0-5  aromatic carbon ring (Kekule orders, aromatic flags), one implicit H on 1
//   6    CH2 on 0;  7  N+ H3 on 6
//   8    18O H on 2;  9  Cl on 3
//   10   CH on 4, double-bonded to 11 O
//   12   explicit H on 5;  13  a lone Na
struct Sample {
  std::unique_ptr<QZGraphMolecule> mol;
  std::vector<QZAtomBase*> atoms;
  std::vector<QZBondBase*> bonds;
};

inline Sample MakeSample() {
  Sample s;
  s.mol = BuildMol({6, 6, 6, 6, 6, 6, 6, 7, 8, 17, 6, 8, 1, 11},
                   {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1},
                    {0, 6, 1}, {6, 7, 1}, {2, 8, 1}, {3, 9, 1}, {4, 10, 1}, {10, 11, 2}, {5, 12, 1}});
  s.atoms = Atoms(*s.mol);
  s.bonds = Bonds(*s.mol);
  for (int i = 0; i < 6; ++i) {
    s.atoms[i]->SetAromatic(true);
    s.bonds[i]->SetAromatic(true);
  }
  s.atoms[1]->SetImplicitHCount(1);
  s.atoms[6]->SetImplicitHCount(2);
  s.atoms[7]->SetImplicitHCount(3);
  s.atoms[7]->SetFormalCharge(1);
  s.atoms[8]->SetImplicitHCount(1);
  s.atoms[8]->SetIsotope(18);
  s.atoms[10]->SetImplicitHCount(1);
  s.atoms[7]->SetHyb(3);
  s.atoms[9]->SetIntType(17);
  s.atoms[9]->SetType("Cl");
  s.bonds[9]->SetIntType(4);
  s.bonds[9]->SetType("single");
  s.atoms[10]->SetSymmetryClass(5);
  QZAssignRingFlags(*s.mol);
  return s;
}

}  // namespace QZChem::Testing
