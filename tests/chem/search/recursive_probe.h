#pragma once
// A stand-in for the recursive SMARTS node: it holds a sub-pattern query and answers
// False, enough for the walks and analyses that look into sub-patterns.

#include <memory>

#include "chem/search/expr_recursive.h"
#include "chem/search/query_mol_tmplt.h"

namespace QZChem::Testing {

class RecursProbe final : public QZRecursExprBase {
 public:
  explicit RecursProbe(std::unique_ptr<QZQueryMolecule> query) : query_(std::move(query)) {}
  const QZTriState& IsEquivalent(const QZBondBase*) const override { return QZTriState::False; }
  const QZTriState& IsEquivalent(const QZAtomBase*) const override { return QZTriState::False; }
  QZExprBase* CreateCopy() const override {
    return new RecursProbe(query_ != nullptr ? std::unique_ptr<QZQueryMolecule>(query_->CreateCopy()) : nullptr);
  }
  const QZQMolBase* GetQueryMol() const override { return query_.get(); }

 private:
  std::unique_ptr<QZQueryMolecule> query_;
};

// A query of the given atom expressions joined in a chain by the given bond expression.
inline std::unique_ptr<QZQueryMolecule> ChainQuery(std::vector<std::unique_ptr<QZExprBase>> atoms,
                                                   const QZExprBase* bond) {
  auto q = std::make_unique<QZQueryMolecule>();
  QZAtomBase* prev = nullptr;
  for (const auto& expr : atoms) {
    auto* atom = static_cast<QZQAtomBase*>(q->NewAtom(0u));
    atom->SetExpr(expr.get());
    if (prev != nullptr) static_cast<QZQBondBase*>(q->NewBond(prev, atom, 1))->SetExpr(bond);
    prev = atom;
  }
  return q;
}

}  // namespace QZChem::Testing
