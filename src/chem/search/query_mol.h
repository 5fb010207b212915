#pragma once
// QZQMolBase: the query molecule, the pattern side of substructure search. It is a
// molecule in every respect (atoms, bonds, generic data, coordinates, groups...) whose
// atoms and bonds are query atoms and query bonds carrying expressions.
//
// Two ways in: the SMARTS parser fills one from text, and an ordinary molecule becomes
// one by copying it (QZNewQMol) and building expressions from its properties
// (BuildExpressions with the option words of QZExprOpts).

#include <cstdint>
#include <memory>

#include "chem/model/mol.h"
#include "chem/search/query_atom.h"
#include "system/type_id.h"

namespace QZChem {

// Option bits of BuildExpressions. The atom word and the bond word share the values of
// Aromaticity, RingMember, Chiral, IntType, StringType and SymmetryClass.
namespace QZExprOpts {
// Atom word: one term per bit, chained with And in the order BuildExpressions gives.
inline constexpr unsigned Mass = 0x1;                 // isotope, when one is set
inline constexpr unsigned HCount = 0x2;               // total hydrogen count
inline constexpr unsigned ImplicitHCount = 0x4;       // implicit hydrogen count
inline constexpr unsigned FormalCharge = 0x8;         // formal charge, when not 0
inline constexpr unsigned StrictFormalCharge = 0x10;  // formal charge, also when 0
inline constexpr unsigned Degree = 0x20;              // degree with implicit hydrogens
inline constexpr unsigned ExplicitDegree = 0x40;      // number of bonds
inline constexpr unsigned Valence = 0x80;
inline constexpr unsigned Hybridization = 0x100;      // when not 0
inline constexpr unsigned AtomicNumber = 0x200;       // the element term, widened by the Eq bits
inline constexpr unsigned EqMetal = 0x400;            // a metal matches any metal
inline constexpr unsigned EqHalogen = 0x800;          // a halogen matches any halogen
inline constexpr unsigned EqON = 0x1000;              // O and N match each other
inline constexpr unsigned EqONS = 0x2000;             // O, N and S match each other
inline constexpr unsigned EqPS = 0x4000;              // P and S match each other
inline constexpr unsigned EqAromatic = 0x8000;        // no element term for aromatic atoms
inline constexpr unsigned EqCHalogen = 0x10000;       // carbon also matches any halogen
inline constexpr unsigned EqCAliphaticONS = 0x20000;  // aliphatic carbon also matches O, N, S
inline constexpr unsigned EqCPSAcidRoot = 0x40000;    // acid roots C, P, S match each other
inline constexpr unsigned EqKetoneSulfoneRoot = 0x80000;  // ketone C and sulfone S match each other
// Both words. In the atom word EqNotAromatic drops the element term of aliphatic atoms.
inline constexpr unsigned BondOrder = 0x100000;       // bond word: the bond-order term
inline constexpr unsigned EqSingleDouble = 0x200000;  // bond word: single and double match
inline constexpr unsigned EqDoubleTriple = 0x400000;  // bond word: double and triple match
inline constexpr unsigned EqNotAromatic = 0x800000;   // bond word: no other order term
inline constexpr unsigned Aromaticity = 0x1000000;
inline constexpr unsigned RingMember = 0x2000000;
inline constexpr unsigned Chiral = 0x4000000;
inline constexpr unsigned IntType = 0x8000000;
inline constexpr unsigned StringType = 0x10000000;
inline constexpr unsigned HvyDegree = 0x20000000;     // atom word only
inline constexpr unsigned SymmetryClass = 0x40000000;  // atom word only; no effect on bonds

inline constexpr unsigned DefaultAtoms = 0x1000208;   // AtomicNumber, FormalCharge, Aromaticity
inline constexpr unsigned ExactAtoms = 0x7000233;
inline constexpr unsigned AutomorphAtoms = 0x23000200;
inline constexpr unsigned DefaultBonds = 0x1100000;   // BondOrder, Aromaticity
inline constexpr unsigned ExactBonds = 0x7100000;
inline constexpr unsigned AutomorphBonds = 0x1000000;
}  // namespace QZExprOpts

class QZQMolBase : public QZMolBase {
 public:
  using QZMolBase::Assign;

  bool IsOfType(std::uint64_t id) const override;
  // A new query molecule assigned from this one (atoms, bonds and expressions), owned
  // by the caller.
  QZQMolBase* CreateCopy() const override = 0;
  // The molecule copy is an ordinary molecule: a graph molecule copied from this one
  // (molecule factory, kind 1), without expressions.
  QZMolBase* CreateMolCopy() const override;
  // Makes this molecule a copy of the source: its live atoms and bonds renumbered from
  // 0, coordinates, groups, generic data, then each atom's and bond's expression, by
  // position. True when this molecule then has atoms (false for an empty source).
  // The QZMolBase overload copies any molecule and leaves every expression empty.
  virtual bool Assign(const QZQMolBase& source) = 0;
  // Sets one expression on every live query atom and bond, built from its properties
  // under the option words (QZExprOpts); the constant expression where the options
  // select nothing. Records 1 under "__query_source". True.
  virtual bool BuildExpressions(unsigned atomOptions, unsigned bondOptions);
  // The live atoms and bonds in molecule order (as GetAtoms, GetBonds), seen as query
  // elements; new iterators owned by the caller.
  virtual QZQAtomIter* GetQAtoms(const QZAtomPred& pred) const;
  virtual QZQAtomIter* GetQAtoms() const;
  virtual QZQBondIter* GetQBonds(const QZBondPred& pred) const;
  virtual QZQBondIter* GetQBonds() const;
  // Clears the smallest-ring-only flag of the ring-size tests in every atom's expression
  // (QZResetSizeExprsInTree). Screens call it on the patterns they are built from.
  void ResetSizeExprs();

  // A new empty query molecule of the implementation type (1, the only one; any other
  // warns and gives 1) in the caller's handle.
  static void New(std::unique_ptr<QZQMolBase>& handle, unsigned type = 1);

 protected:
  QZQMolBase() = default;
  QZQMolBase(const QZQMolBase&) = default;
  QZQMolBase& operator=(const QZQMolBase&) = default;
};

// A new query molecule copied from the molecule (no expressions yet: follow with
// BuildExpressions) in the caller's handle; implementation types as QZQMolBase::New.
void QZNewQMol(std::unique_ptr<QZQMolBase>& handle, const QZMolBase& mol, unsigned type = 1);

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZQMolBase, "class QZChem::QZQMolBase");
