#pragma once
// Test molecules from a compact SMILES-like text, for the perception tests only.
//
//   atoms     B C N O P S F Cl Br I, aromatic b c n o p s, '*' (atomic number 0),
//             bracket atoms [2H] [NH4+] [O-] [se] [ga-] [Fe+2] (isotope, symbol, H count, charge)
//   bonds     - = # $ and ':' (aromatic); between two aromatic atoms the default is aromatic
//   structure branches ( ), ring closures 1-9 and %nn, '.' between components
//
// Aromatic bonds get integer type 5 and order 1 (ready for QZKekulize); other bonds get
// their order as order and integer type. Atoms outside brackets get the implicit hydrogens
// of the smallest normal valence that holds their bonds (an aromatic atom below its
// first valence keeps one unit for its share of a double bond); bracket atoms get exactly the hydrogens written.
// Aromatic flags are not set: perception sets them.
//
// Malformed text is a test bug: it throws std::invalid_argument.

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "chem/model/graph_mol.h"

namespace QZChem::Testing {

namespace TestMolDetail {

inline unsigned ElementOf(std::string_view symbol) {
  static const char* const kSymbols[] = {
      "",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
      "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga",
      "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag",
      "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu",
      "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au",
      "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn"};
  for (unsigned z = 1; z < std::size(kSymbols); ++z)
    if (symbol == kSymbols[z]) return z;
  return 0;
}

struct Pending {
  QZAtomBase* atom;
  unsigned order;  // 0: default
};

inline bool AllowedAromatic(std::string_view s) {
  return s == "b" || s == "c" || s == "n" || s == "o" || s == "p" || s == "s" || s == "se" || s == "te" ||
         s == "as" || s == "al" || s == "ga" || s == "in" || s == "tl";
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text), mol_(std::make_unique<QZGraphMolecule>()) {}

  std::unique_ptr<QZGraphMolecule> Run() {
    while (pos_ < text_.size()) Step();
    if (!branches_.empty() || !rings_.empty()) Fail("unclosed branch or ring");
    for (const Atom& a : atoms_)
      if (a.organic) a.atom->SetImplicitHCount(OrganicHydrogens(a));
    return std::move(mol_);
  }

 private:
  struct Atom {
    QZAtomBase* atom;
    bool aromatic;
    bool organic;
  };

  [[noreturn]] void Fail(const char* why) const {
    throw std::invalid_argument(std::string(why) + " at " + std::to_string(pos_) + " in " + std::string(text_));
  }

  void Step() {
    const char ch = text_[pos_];
    switch (ch) {
      case '(':
        if (prev_ < 0) Fail("branch without atom");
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
        prev_ = -1;
        ++pos_;
        return;
      case '-': bond_ = 1; ++pos_; return;
      case '=': bond_ = 2; ++pos_; return;
      case '#': bond_ = 3; ++pos_; return;
      case '$': bond_ = 4; ++pos_; return;
      case ':': bond_ = 5; ++pos_; return;
      case '%': {
        if (pos_ + 2 >= text_.size()) Fail("bad %nn");
        RingClosure((text_[pos_ + 1] - '0') * 10 + (text_[pos_ + 2] - '0'));
        pos_ += 3;
        return;
      }
      case '[': Bracket(); return;
      default: break;
    }
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      RingClosure(ch - '0');
      ++pos_;
      return;
    }
    Organic();
  }

  void Organic() {
    std::string_view rest = text_.substr(pos_);
    std::string sym;
    if (rest.substr(0, 2) == "Cl" || rest.substr(0, 2) == "Br") {
      sym = std::string(rest.substr(0, 2));
    } else {
      sym = std::string(1, rest[0]);
    }
    const bool aromatic = std::islower(static_cast<unsigned char>(sym[0])) != 0;
    unsigned z = 0;
    if (sym != "*") {
      std::string upper = sym;
      upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
      z = ElementOf(upper);
      if (z == 0 || (aromatic && !AllowedAromatic(sym))) Fail("unknown atom");
    }
    pos_ += sym.size();
    AddAtom(z, aromatic, sym != "*");
  }

  void Bracket() {
    const std::size_t close = text_.find(']', pos_);
    if (close == std::string_view::npos) Fail("unclosed '['");
    std::string_view in = text_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    std::size_t i = 0;
    unsigned isotope = 0;
    while (i < in.size() && std::isdigit(static_cast<unsigned char>(in[i]))) isotope = isotope * 10 + (in[i++] - '0');
    std::string sym;
    if (i < in.size() && in[i] == '*') {
      sym = "*";
      ++i;
    } else {
      if (i >= in.size() || !std::isalpha(static_cast<unsigned char>(in[i]))) Fail("no symbol");
      sym.push_back(in[i++]);
      // A second lower-case letter belongs to the symbol when that makes an element
      // ("Cl", "se"); a lone 'H' count follows otherwise.
      if (i < in.size() && std::islower(static_cast<unsigned char>(in[i]))) {
        std::string two = sym + in[i];
        std::string upper = two;
        upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
        if (ElementOf(upper) != 0) {
          sym = two;
          ++i;
        }
      }
    }
    const bool aromatic = std::islower(static_cast<unsigned char>(sym[0])) != 0;
    unsigned z = 0;
    if (sym != "*") {
      std::string upper = sym;
      upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
      z = ElementOf(upper);
      if (z == 0 || (aromatic && !AllowedAromatic(sym))) Fail("unknown bracket atom");
    }
    unsigned hydrogens = 0;
    if (i < in.size() && in[i] == 'H') {
      ++i;
      hydrogens = 1;
      if (i < in.size() && std::isdigit(static_cast<unsigned char>(in[i]))) hydrogens = in[i++] - '0';
    }
    int charge = 0;
    while (i < in.size() && (in[i] == '+' || in[i] == '-')) {
      const int sign = in[i++] == '+' ? 1 : -1;
      if (i < in.size() && std::isdigit(static_cast<unsigned char>(in[i])))
        charge += sign * (in[i++] - '0');
      else
        charge += sign;
    }
    if (i != in.size()) Fail("bad bracket atom");
    QZAtomBase* atom = AddAtom(z, aromatic, false);
    atom->SetIsotope(isotope);
    atom->SetImplicitHCount(hydrogens);
    atom->SetFormalCharge(charge);
  }

  QZAtomBase* AddAtom(unsigned z, bool aromatic, bool organic) {
    QZAtomBase* atom = mol_->NewAtom(z);
    atoms_.push_back({atom, aromatic, organic});
    const int idx = static_cast<int>(atoms_.size()) - 1;
    if (prev_ >= 0) Connect(prev_, idx, bond_);
    bond_ = 0;
    prev_ = idx;
    return atom;
  }

  void RingClosure(int number) {
    if (prev_ < 0) Fail("ring closure without atom");
    auto it = rings_.find(number);
    if (it == rings_.end()) {
      rings_[number] = {prev_, bond_};
    } else {
      const unsigned order = bond_ != 0 ? bond_ : it->second.second;
      Connect(it->second.first, prev_, order);
      rings_.erase(it);
    }
    bond_ = 0;
  }

  void Connect(int a, int b, unsigned order) {
    if (order == 0) order = atoms_[a].aromatic && atoms_[b].aromatic ? 5 : 1;
    QZBondBase* bond = mol_->NewBond(atoms_[a].atom, atoms_[b].atom, order == 5 ? 1 : order);
    bond->SetIntType(static_cast<int>(order));
  }

  unsigned OrganicHydrogens(const Atom& a) const {
    unsigned used = 0;
    std::unique_ptr<QZBondIter> bonds(a.atom->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) used += bonds->Target()->GetOrder();
    std::vector<unsigned> valences;
    switch (a.atom->GetAtomicNum()) {
      case 5: valences = {3}; break;
      case 6: valences = {4}; break;
      case 7: case 15: valences = {3, 5}; break;
      case 8: valences = {2}; break;
      case 16: valences = {2, 4, 6}; break;
      default: valences = {1}; break;
    }
    // An aromatic atom below its first valence keeps one unit for its double bond.
    if (a.aromatic) return used + 1 < valences[0] ? valences[0] - used - 1 : 0;
    for (unsigned v : valences)
      if (used <= v) return v - used;
    return 0;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::unique_ptr<QZGraphMolecule> mol_;
  std::vector<Atom> atoms_;
  std::vector<int> branches_;
  std::map<int, std::pair<int, unsigned>> rings_;
  int prev_ = -1;
  unsigned bond_ = 0;
};

}  // namespace TestMolDetail

inline std::unique_ptr<QZGraphMolecule> Mol(std::string_view text) { return TestMolDetail::Parser(text).Run(); }

}  // namespace QZChem::Testing
