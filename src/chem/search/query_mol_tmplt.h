#pragma once
// The query molecule of this system: the molecule store of the graph molecule built
// over query atoms and query bonds. Everything but the expressions, the source links
// and the copies behaves as in the graph molecule, except that the cells come in
// blocks of 8: a query of up to 8 atoms and 8 bonds (most patterns) keeps its cells
// inside the molecule, and a matcher, which holds its own copy of the query, stays small.
//
//   QZQAtomTmplt<QZAtomBaseImpl>  the query atom: the graph atom's record, an owned
//                                 expression and the source atom
//   QZQBondTmplt<QZBondBaseImpl>  the query bond: likewise with the source bond
//   QZQueryMolecule               QZQMolTmplt over the store of those two

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "chem/model/atom_record.h"
#include "chem/model/bond_record.h"
#include "chem/model/mol_store.h"
#include "chem/model/mol_store_ops.h"
#include "chem/search/query_mol.h"
#include "system/type_id.h"

namespace QZChem {

template <class Record>
class QZQAtomTmplt final : public QZAtomRecordT<QZQAtomBase, Record> {
  using Base = QZAtomRecordT<QZQAtomBase, Record>;

 public:
  // A new atom of the molecule: index given, no expression, no source.
  QZQAtomTmplt(QZMolBase* parent, unsigned idx) : Base(parent, idx) {}
  // A copy of the source's properties, generic data and index with the given parent, an
  // empty bond list and no expression; the source becomes the source atom.
  QZQAtomTmplt(const QZAtomBase& source, QZMolBase* parent)
      : Base(source, parent), source_(const_cast<QZAtomBase*>(&source)) {
    if (source.GetTypeId() != TypeId()) this->CopyForeignProperties(source);
  }

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZQAtomTmplt>; }

  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZQAtomBase::IsOfType(id); }
  // A detached copy with a clone of the expression; its source atom is this atom.
  QZQAtomTmplt* CreateCopy() const override {
    auto copy = std::make_unique<QZQAtomTmplt>(*this, this->GetParent());
    if (expr_ != nullptr) copy->expr_.reset(expr_->CreateCopy());
    return copy.release();
  }
  // The source becomes the source atom; the expression stays.
  bool CopyFrom(const QZAtomBase& source) override {
    source_ = const_cast<QZAtomBase*>(&source);
    return Base::CopyFrom(source);
  }

  bool SetExpr(const QZExprBase& expr) override {
    expr_.reset(expr.CreateCopy());
    return true;
  }
  bool SetExpr(const QZExprBase* expr) override {
    expr_.reset(expr != nullptr ? expr->CreateCopy() : nullptr);
    return expr_ != nullptr;
  }
  bool AdoptExpr(std::unique_ptr<QZExprBase> expr) override {
    expr_ = std::move(expr);
    return expr_ != nullptr;
  }
  const QZExprBase* GetExpr() const override { return expr_.get(); }
  QZExprBase* GetExpr() override { return expr_.get(); }
  QZAtomBase* GetSourceAtom() const override { return source_; }

 private:
  std::unique_ptr<QZExprBase> expr_;
  QZAtomBase* source_ = nullptr;
};

template <class Record>
class QZQBondTmplt final : public QZBondRecordT<QZQBondBase, Record> {
  using Base = QZBondRecordT<QZQBondBase, Record>;

 public:
  // A new bond of the molecule: no expression, no source.
  QZQBondTmplt(QZMolBase* parent, QZAtomBase* begin, QZAtomBase* end, unsigned idx)
      : Base(parent, begin, end, idx) {}

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZQBondTmplt>; }

  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZQBondBase::IsOfType(id); }
  // A detached copy of the record (parent, ends, index, order, flags), the generic data
  // and a clone of the expression. The source link is copied: it names this bond's
  // source, not this bond.
  QZQBondTmplt* CreateCopy() const override { return new QZQBondTmplt(*this); }
  // The source becomes the source bond; the expression stays.
  bool CopyFrom(const QZBondBase& source) override {
    source_ = const_cast<QZBondBase*>(&source);
    return Base::CopyFrom(source);
  }

  bool SetExpr(const QZExprBase& expr) override {
    expr_.reset(expr.CreateCopy());
    return true;
  }
  bool SetExpr(const QZExprBase* expr) override {
    expr_.reset(expr != nullptr ? expr->CreateCopy() : nullptr);
    return expr_ != nullptr;
  }
  bool AdoptExpr(std::unique_ptr<QZExprBase> expr) override {
    expr_ = std::move(expr);
    return expr_ != nullptr;
  }
  const QZExprBase* GetExpr() const override { return expr_.get(); }
  QZExprBase* GetExpr() override { return expr_.get(); }
  QZBondBase* GetSourceBond() const override { return source_; }

 private:
  QZQBondTmplt(const QZQBondTmplt& other)
      : Base(other), expr_(other.expr_ != nullptr ? other.expr_->CreateCopy() : nullptr), source_(other.source_) {}

  std::unique_ptr<QZExprBase> expr_;
  QZBondBase* source_ = nullptr;
};

template <class Store>
class QZQMolTmplt final : public QZMolStoreOps<QZQMolBase, Store> {
  using Base = QZMolStoreOps<QZQMolBase, Store>;

 public:
  using Base::Assign;

  QZQMolTmplt() = default;
  // A copy of any molecule: generic data, live atoms and bonds renumbered from 0,
  // coordinates, groups; no expressions.
  explicit QZQMolTmplt(const QZMolBase& source) { this->molStore_.Copy(source, true, true, nullptr, nullptr); }
  QZQMolTmplt(const QZQMolTmplt&) = delete;
  QZQMolTmplt& operator=(const QZQMolTmplt&) = delete;

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZQMolTmplt>; }

  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZQMolBase::IsOfType(id); }
  QZQMolTmplt* CreateCopy() const override {
    auto copy = std::make_unique<QZQMolTmplt>();
    copy->Assign(static_cast<const QZQMolBase&>(*this));
    return copy.release();
  }

  bool Assign(const QZQMolBase& source) override {
    if (!this->molStore_.Copy(source, true, true, nullptr, nullptr)) return false;
    CopyExpressions(source.GetQAtoms(), this->GetQAtoms());
    CopyExpressions(source.GetQBonds(), this->GetQBonds());
    return this->HasAtoms();
  }

 private:
  // Walks both iterators side by side and gives each element a clone of its partner's
  // expression, where the partner has one.
  template <class Element>
  static void CopyExpressions(QZSystem::QZIterBase<Element>* from, QZSystem::QZIterBase<Element>* to) {
    const std::unique_ptr<QZSystem::QZIterBase<Element>> source(from);
    const std::unique_ptr<QZSystem::QZIterBase<Element>> target(to);
    for (; source->IsValid() && target->IsValid(); source->Next(), target->Next()) {
      if (const QZExprBase* expr = source->Target()->GetExpr(); expr != nullptr) target->Target()->SetExpr(expr);
    }
  }
};

using QZQueryAtom = QZQAtomTmplt<QZAtomBaseImpl>;
using QZQueryBond = QZQBondTmplt<QZBondBaseImpl>;
inline constexpr std::size_t kQueryCellsPerBlock = 8;
using QZQueryStore = QZMolBaseImpl<QZQueryAtom, QZQueryBond, kQueryCellsPerBlock>;
// The query molecule's class.
using QZQueryMolecule = QZQMolTmplt<QZQueryStore>;

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZQueryAtom, "class QZChem::QZQAtomTmplt<class QZChem::QZAtomBaseImpl>");
QZ_TYPE_NAME(QZChem::QZQueryBond, "class QZChem::QZQBondTmplt<class QZChem::QZBondBaseImpl>");
QZ_TYPE_NAME(QZChem::QZQueryMolecule,
             "class QZChem::QZQMolTmplt<class QZChem::QZMolBaseImpl<class QZChem::QZQAtomTmplt<class "
             "QZChem::QZAtomBaseImpl>,class QZChem::QZQBondTmplt<class QZChem::QZBondBaseImpl> > >");

namespace QZChem {
extern template class QZAtomRecordT<QZQAtomBase, QZAtomBaseImpl>;
extern template class QZQAtomTmplt<QZAtomBaseImpl>;
extern template class QZBondRecordT<QZQBondBase, QZBondBaseImpl>;
extern template class QZQBondTmplt<QZBondBaseImpl>;
extern template class QZMolBaseImpl<QZQueryAtom, QZQueryBond, kQueryCellsPerBlock>;
extern template class QZMolStoreOps<QZQMolBase, QZQueryStore>;
extern template class QZQMolTmplt<QZQueryStore>;
}  // namespace QZChem
