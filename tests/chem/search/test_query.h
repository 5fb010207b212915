#pragma once
// Hand-built query molecules and prepared targets for the matcher tests.
//
// Query(text) reads a small SMARTS-like language into a query molecule:
//   atoms    B C N O P S F Cl Br I (aliphatic), b c n o p s (aromatic), '*' (any);
//            bracket atoms whose primitives are joined by '&' (or nothing), ',' and ';'
//            (from tightest to loosest), each optionally negated by '!':
//              #n element, symbol (Cl, Na, c ...), Hn total hydrogen count, +, ++, +n,
//              -, -n charge, @ (stereo 3) and @@ (stereo 2), R ring atom, R0 chain atom,
//              a aromatic, A aliphatic, ^n hybridisation, * any, $(...) recursive
//   bonds    - single, = double, # triple (each also not aromatic), : aromatic, ~ any,
//            @ ring bond; none: single or aromatic
//   structure branches ( ), ring closures 1-9 and %nn, '.' between components
// Aliphatic and aromatic symbols become one element-and-aromaticity test; query atoms
// get the atomic number of their symbol, or 0.
//
// Target(text) reads the compact SMILES of the perception tests and perceives ring
// flags; bonds written aromatic (':' or between aromatic atoms) and their atoms get the
// aromatic flag.
//
// Malformed text is a test bug: it throws std::invalid_argument.

#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/test_mol.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol_tmplt.h"
#include "chem/search/recursive_expr.h"
#include "chem/search/sub_search.h"

namespace QZChem::Testing {

namespace TestQueryDetail {

using ExprPtr = std::unique_ptr<QZExprBase>;

inline ExprPtr And(ExprPtr a, ExprPtr b) { return std::make_unique<QZAndExpr>(std::move(a), std::move(b)); }
inline ExprPtr Or(ExprPtr a, ExprPtr b) { return std::make_unique<QZOrExpr>(std::move(a), std::move(b)); }

class QueryParser {
 public:
  explicit QueryParser(std::string_view text) : text_(text), mol_(std::make_unique<QZQueryMolecule>()) {}

  std::unique_ptr<QZQueryMolecule> Run() {
    while (pos_ < text_.size()) Step();
    if (!branches_.empty() || !rings_.empty()) Fail("unclosed branch or ring");
    return std::move(mol_);
  }

 private:
  [[noreturn]] void Fail(const char* why) const {
    throw std::invalid_argument(std::string(why) + " at " + std::to_string(pos_) + " in " + std::string(text_));
  }

  // An explicit order, as SMARTS reads it: that order and not aromatic.
  static ExprPtr Order(int order) {
    return And(std::make_unique<QZBondOrderExpr>(order), std::make_unique<QZAromaticExpr>(false));
  }

  bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  void Step() {
    const char ch = text_[pos_];
    switch (ch) {
      case '(':
        if (prev_ == nullptr) Fail("branch without atom");
        branches_.push_back(prev_);
        ++pos_;
        return;
      case ')':
        if (branches_.empty()) Fail("unbalanced ')'");
        prev_ = branches_.back();
        branches_.pop_back();
        ++pos_;
        return;
      case '.':
        prev_ = nullptr;
        ++pos_;
        return;
      case '-': SetBond(Order(1), 1); return;
      case '=': SetBond(Order(2), 2); return;
      case '#': SetBond(Order(3), 3); return;
      case ':': SetBond(std::make_unique<QZAromaticExpr>(true), 1); return;
      case '~': SetBond(std::make_unique<QZConstExpr>(), 1); return;
      case '@': SetBond(std::make_unique<QZRingExpr>(true), 1); return;
      case '%': {
        if (pos_ + 2 >= text_.size()) Fail("bad %nn");
        const int n = (text_[pos_ + 1] - '0') * 10 + (text_[pos_ + 2] - '0');
        pos_ += 3;
        RingClosure(n);
        return;
      }
      case '[': {
        ++pos_;
        unsigned element = 0;
        ExprPtr expr = ParseOr(element, ';');
        if (!Peek(']')) Fail("expected ']'");
        ++pos_;
        AddAtom(std::move(expr), element);
        return;
      }
      case '*':
        ++pos_;
        AddAtom(std::make_unique<QZConstExpr>(), 0);
        return;
      default:
        break;
    }
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      ++pos_;
      RingClosure(ch - '0');
      return;
    }
    unsigned element = 0;
    bool aromatic = false;
    if (!Organic(element, aromatic)) Fail("unexpected character");
    AddAtom(std::make_unique<QZAromElemExpr>(aromatic, static_cast<int>(element)), element);
  }

  bool Organic(unsigned& element, bool& aromatic) {
    static const std::pair<const char*, unsigned> kOrganic[] = {
        {"Cl", 17}, {"Br", 35}, {"B", 5}, {"C", 6}, {"N", 7}, {"O", 8}, {"P", 15}, {"S", 16}, {"F", 9},
        {"I", 53}, {"b", 5},  {"c", 6},  {"n", 7}, {"o", 8}, {"p", 15}, {"s", 16}};
    for (const auto& [symbol, z] : kOrganic) {
      const std::string_view s(symbol);
      if (text_.substr(pos_, s.size()) == s) {
        pos_ += s.size();
        element = z;
        aromatic = std::islower(static_cast<unsigned char>(s[0])) != 0;
        return true;
      }
    }
    return false;
  }

  void SetBond(ExprPtr expr, unsigned order) {
    bond_ = std::move(expr);
    order_ = order;
    ++pos_;
  }

  void Connect(QZAtomBase* a, QZAtomBase* b) {
    QZBondBase* bond = mol_->NewBond(a, b, order_ != 0 ? order_ : 1);
    static_cast<QZQBondBase*>(bond)->SetExpr(bond_ ? *bond_ : static_cast<const QZExprBase&>(QZDefaultEdgeExpr()));
    bond_.reset();
    order_ = 0;
  }

  void AddAtom(ExprPtr expr, unsigned element) {
    QZAtomBase* atom = mol_->NewAtom(element);
    static_cast<QZQAtomBase*>(atom)->SetExpr(*expr);
    if (prev_ != nullptr) Connect(prev_, atom);
    bond_.reset();
    order_ = 0;
    prev_ = atom;
  }

  void RingClosure(int n) {
    if (prev_ == nullptr) Fail("ring closure without atom");
    const auto it = rings_.find(n);
    if (it == rings_.end()) {
      rings_.emplace(n, Open{prev_, std::move(bond_), order_});
      bond_.reset();
      order_ = 0;
      return;
    }
    if (!bond_ && it->second.bond) {
      bond_ = std::move(it->second.bond);
      order_ = it->second.order;
    }
    Connect(it->second.atom, prev_);
    rings_.erase(it);
  }

  // Bracket expressions: ';' loosest, then ',', then '&' and juxtaposition, then '!'.
  ExprPtr ParseOr(unsigned& element, char op) {
    ExprPtr left = op == ';' ? ParseOr(element, ',') : ParseAnd(element);
    while (Peek(op)) {
      ++pos_;
      ExprPtr right = op == ';' ? ParseOr(element, ',') : ParseAnd(element);
      left = op == ';' ? And(std::move(left), std::move(right)) : Or(std::move(left), std::move(right));
    }
    return left;
  }

  ExprPtr ParseAnd(unsigned& element) {
    ExprPtr left = ParseNot(element);
    while (pos_ < text_.size() && text_[pos_] != ']' && text_[pos_] != ',' && text_[pos_] != ';' &&
           text_[pos_] != ')') {
      if (Peek('&')) ++pos_;
      left = And(std::move(left), ParseNot(element));
    }
    return left;
  }

  ExprPtr ParseNot(unsigned& element) {
    if (Peek('!')) {
      ++pos_;
      unsigned ignored = 0;
      return std::make_unique<QZNotExpr>(ParseNot(ignored));
    }
    return ParsePrimitive(element);
  }

  int Number(int fallback) {
    if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) return fallback;
    int n = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) n = n * 10 + (text_[pos_++] - '0');
    return n;
  }

  ExprPtr ParsePrimitive(unsigned& element) {
    if (pos_ >= text_.size()) Fail("unexpected end");
    const char ch = text_[pos_];
    if (ch == '$') {
      if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '(') Fail("expected '$('");
      const std::size_t start = pos_ + 2;
      int depth = 1;
      std::size_t end = start;
      for (; end < text_.size() && depth > 0; ++end) {
        if (text_[end] == '(') ++depth;
        if (text_[end] == ')') --depth;
      }
      if (depth != 0) Fail("unclosed '$('");
      const std::unique_ptr<QZQueryMolecule> inner = QueryParser(text_.substr(start, end - 1 - start)).Run();
      pos_ = end;
      return std::make_unique<QZRecursExpr>(std::make_unique<QZSubSearch>(*inner));
    }
    if (ch == '#') {
      ++pos_;
      const int n = Number(-1);
      if (n < 0) Fail("expected a number after '#'");
      element = static_cast<unsigned>(n);
      return std::make_unique<QZElementExpr>(n);
    }
    if (ch == '*') {
      ++pos_;
      return std::make_unique<QZConstExpr>();
    }
    if (ch == '@') {
      ++pos_;
      if (Peek('@')) {
        ++pos_;
        return std::make_unique<QZStereoExpr>(2);
      }
      return std::make_unique<QZStereoExpr>(3);
    }
    if (ch == '+' || ch == '-') {
      int charge = 0;
      while (Peek(ch)) {
        ++pos_;
        charge += 1;
      }
      if (charge == 1) charge = Number(1);
      return std::make_unique<QZChargeExpr>(ch == '+' ? charge : -charge);
    }
    if (ch == 'H') {
      ++pos_;
      const int n = Number(1);
      return std::make_unique<QZHCountExpr>(n, n);
    }
    if (ch == 'R') {
      ++pos_;
      return std::make_unique<QZRingExpr>(Number(1) != 0);
    }
    if (ch == 'a' || ch == 'A') {
      ++pos_;
      return std::make_unique<QZAromaticExpr>(ch == 'a');
    }
    if (ch == '^') {
      ++pos_;
      return std::make_unique<QZHybExpr>(Number(0));
    }
    // Element symbols: two letters when they name an element.
    static const std::pair<const char*, unsigned> kSymbols[] = {
        {"Cl", 17}, {"Br", 35}, {"Na", 11}, {"Li", 3}, {"Mg", 12}, {"Ca", 20}, {"Fe", 26}, {"Zn", 30},
        {"Si", 14}, {"Se", 34}, {"Pt", 78}, {"B", 5},   {"C", 6},   {"N", 7},   {"O", 8},   {"P", 15},
        {"S", 16},  {"F", 9},   {"I", 53},  {"K", 19},  {"b", 5},   {"c", 6},   {"n", 7},   {"o", 8},
        {"p", 15},  {"s", 16}};
    for (const auto& [symbol, z] : kSymbols) {
      const std::string_view s(symbol);
      if (text_.substr(pos_, s.size()) != s) continue;
      pos_ += s.size();
      element = z;
      const bool aromatic = std::islower(static_cast<unsigned char>(s[0])) != 0;
      if (aromatic || z == 5 || z == 6 || z == 7 || z == 8 || z == 15 || z == 16)
        return std::make_unique<QZAromElemExpr>(aromatic, static_cast<int>(z));
      return std::make_unique<QZElementExpr>(static_cast<int>(z));
    }
    Fail("unknown primitive");
  }

  struct Open {
    QZAtomBase* atom;
    ExprPtr bond;
    unsigned order;
  };

  std::string_view text_;
  std::size_t pos_ = 0;
  std::unique_ptr<QZQueryMolecule> mol_;
  std::vector<QZAtomBase*> branches_;
  std::map<int, Open> rings_;
  QZAtomBase* prev_ = nullptr;
  ExprPtr bond_;
  unsigned order_ = 0;
};

}  // namespace TestQueryDetail

inline std::unique_ptr<QZQueryMolecule> Query(std::string_view text) {
  return TestQueryDetail::QueryParser(text).Run();
}

// A matcher over Query(text).
inline std::unique_ptr<QZSubSearch> Matcher(std::string_view text) {
  return std::make_unique<QZSubSearch>(*Query(text));
}

inline std::unique_ptr<QZGraphMolecule> Target(std::string_view text) {
  std::unique_ptr<QZGraphMolecule> mol = Mol(text);
  QZAssignRingFlags(*mol);
  std::unique_ptr<QZBondIter> it(mol->GetBonds());
  for (; it->IsValid(); it->Next()) {
    QZBondBase* bond = it->Target();
    if (bond->GetIntType() != 5) continue;
    bond->SetAromatic(true);
    bond->GetBeginAtom()->SetAromatic(true);
    bond->GetEndAtom()->SetAromatic(true);
  }
  return mol;
}

// A hypercube of carbons with ring flags: 2^dimension atoms, each bonded to those whose
// index differs in one bit. Every cycle has an even number of atoms, and there are many:
// proving an odd ring absent takes a search through all of them.
inline std::unique_ptr<QZGraphMolecule> Hypercube(unsigned dimension) {
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < (1u << dimension); ++i) atoms.push_back(mol->NewAtom(6u));
  for (unsigned i = 0; i < atoms.size(); ++i)
    for (unsigned b = 0; b < dimension; ++b)
      if ((i ^ (1u << b)) > i) mol->NewBond(atoms[i], atoms[i ^ (1u << b)], 1);
  QZAssignRingFlags(*mol);
  return mol;
}

// The number of matches of the iterator (which it deletes).
inline unsigned CountMatches(QZSystem::QZIterBase<QZMatchBase>* matches) {
  const std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>> owned(matches);
  unsigned n = 0;
  for (; owned->IsValid(); owned->Next()) ++n;
  return n;
}

}  // namespace QZChem::Testing
