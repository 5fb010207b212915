#pragma once
// Protein backbones for the secondary-structure tests: ideal chains built from backbone
// torsions, and backbones whose hydrogen bonds are placed one by one.

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"

namespace QZChem::Testing {

using Xyz = std::array<double, 3>;

inline Xyz Sub(const Xyz& a, const Xyz& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Xyz Add(const Xyz& a, const Xyz& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Xyz Scale(const Xyz& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double Dot(const Xyz& a, const Xyz& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Xyz Cross(const Xyz& a, const Xyz& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Xyz Unit(const Xyz& a) { return Scale(a, 1.0 / std::sqrt(Dot(a, a))); }
inline double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The point d with |cd| = length, angle b-c-d and torsion a-b-c-d (degrees).
inline Xyz PlaceAtom(const Xyz& a, const Xyz& b, const Xyz& c, double length, double angle, double torsion) {
  const Xyz bc = Unit(Sub(c, b));
  const Xyz n = Unit(Cross(Sub(b, a), bc));
  const Xyz m = Cross(n, bc);
  const double t = Radians(angle), p = Radians(torsion);
  const Xyz local = {-length * std::cos(t), length * std::sin(t) * std::cos(p), length * std::sin(t) * std::sin(p)};
  return Add(c, Add(Scale(bc, local[0]), Add(Scale(m, local[1]), Scale(n, local[2]))));
}

// One residue's backbone atoms (H may be absent).
struct BuiltResidue {
  QZAtomBase* n = nullptr;
  QZAtomBase* ca = nullptr;
  QZAtomBase* c = nullptr;
  QZAtomBase* o = nullptr;
  QZAtomBase* h = nullptr;
};

class BackboneMol {
 public:
  BackboneMol() : mol(std::make_unique<QZGraphMolecule>()) { mol->SetDimension(3); }

  QZAtomBase* AddNamed(unsigned element, const char* name, const Xyz& xyz, int residueNumber) {
    QZAtomBase* atom = mol->NewAtom(element);
    mol->SetCoords(atom, xyz.data());
    atom->SetName(name);
    QZResidue residue;
    residue.SetName("ALA");
    residue.SetChainID("A");
    residue.SetResidueNumber(residueNumber);
    QZAtomSetResidue(*atom, residue);
    return atom;
  }

  // N, CA, C and O of a residue with bonds N-CA, CA-C and C=O.
  BuiltResidue AddResidue(const Xyz& n, const Xyz& ca, const Xyz& c, const Xyz& o) {
    const int number = static_cast<int>(residues.size()) + 1;
    BuiltResidue r;
    r.n = AddNamed(7, " N  ", n, number);
    r.ca = AddNamed(6, " CA ", ca, number);
    r.c = AddNamed(6, " C  ", c, number);
    r.o = AddNamed(8, " O  ", o, number);
    mol->NewBond(r.n, r.ca, 1);
    mol->NewBond(r.ca, r.c, 1);
    mol->NewBond(r.c, r.o, 2);
    residues.push_back(r);
    return r;
  }

  void AddHydrogen(BuiltResidue& r, const Xyz& h) {
    r.h = AddNamed(1, " H  ", h, static_cast<int>(&r - residues.data()) + 1);
    mol->NewBond(r.n, r.h, 1);
  }

  std::unique_ptr<QZGraphMolecule> mol;
  std::vector<BuiltResidue> residues;
};

// An ideal chain from (phi, psi) per residue (degrees; omega 180), without hydrogens on
// N: each N carries one implicit hydrogen (two on the first), CA one.
inline BackboneMol BuildChain(const std::vector<std::pair<double, double>>& torsions) {
  constexpr double kNCa = 1.458, kCaC = 1.525, kCN = 1.329, kCO = 1.231;
  constexpr double kNCaC = 111.2, kCaCN = 116.2, kCNCa = 121.7, kCaCO = 120.5;
  BackboneMol out;
  Xyz n = {0, 0, 0};
  Xyz ca = {kNCa, 0, 0};
  Xyz c = Add(ca, {-kCaC * std::cos(Radians(kNCaC)), kCaC * std::sin(Radians(kNCaC)), 0});
  for (std::size_t i = 0; i < torsions.size(); ++i) {
    const Xyz nextN = PlaceAtom(n, ca, c, kCN, kCaCN, torsions[i].second);
    const Xyz o = PlaceAtom(nextN, ca, c, kCO, kCaCO, 180.0);
    BuiltResidue r = out.AddResidue(n, ca, c, o);
    r.n->SetImplicitHCount(i == 0 ? 2 : 1);
    r.ca->SetImplicitHCount(1);
    if (i > 0) out.mol->NewBond(out.residues[i - 1].c, r.n, 1);
    if (i + 1 == torsions.size()) break;
    const Xyz nextCa = PlaceAtom(ca, c, nextN, kNCa, kCNCa, 180.0);
    const Xyz nextC = PlaceAtom(c, nextN, nextCa, kCaC, kNCaC, torsions[i + 1].first);
    n = nextN;
    ca = nextCa;
    c = nextC;
  }
  return out;
}

inline BackboneMol BuildChain(std::size_t residues, double phi, double psi) {
  return BuildChain(std::vector<std::pair<double, double>>(residues, {phi, psi}));
}

// Backbone hydrogen bonds: acceptor j's C=O takes donor k's N-H.
struct HBondPair {
  unsigned acceptor;
  unsigned donor;
};

// Residues whose alpha carbons lie on an ideal helix (left-handed on request) and whose
// N-H and C=O groups sit far from everything but at the given hydrogen bonds, where a
// donor's N-H points straight at the acceptor's O (energy about -2.9). Each N-H and
// each C=O takes part in one bond at most.
inline BackboneMol BuildBondedResidues(unsigned count, const std::vector<HBondPair>& bonds, bool leftHanded = false) {
  BackboneMol out;
  std::vector<Xyz> donorAt(count), acceptorAt(count);
  for (unsigned r = 0; r < count; ++r) {
    donorAt[r] = {-1000.0 - 50.0 * r, 0, 0};
    acceptorAt[r] = {-1000.0 - 50.0 * r, 500, 0};
  }
  std::vector<bool> donorUsed(count), acceptorUsed(count);
  for (std::size_t s = 0; s < bonds.size(); ++s) {
    const HBondPair& b = bonds[s];
    if (b.acceptor >= count || b.donor >= count || donorUsed[b.donor] || acceptorUsed[b.acceptor])
      throw std::invalid_argument("a group in two hydrogen bonds");
    donorUsed[b.donor] = acceptorUsed[b.acceptor] = true;
    donorAt[b.donor] = {1000.0 + 50.0 * s, 0, 0};
    acceptorAt[b.acceptor] = {1000.0 + 50.0 * s + 4.13, 0, 0};  // C; O 1.23 towards the donor
  }
  for (unsigned r = 0; r < count; ++r) {
    const double turn = Radians(100.0 * r);
    const Xyz ca = {2.3 * std::cos(turn), (leftHanded ? -2.3 : 2.3) * std::sin(turn), 1.5 * r};
    const Xyz& n = donorAt[r];
    const Xyz& c = acceptorAt[r];
    out.AddResidue(n, ca, c, Add(c, {-1.23, 0, 0}));
    out.AddHydrogen(out.residues.back(), Add(n, {1.0, 0, 0}));
  }
  return out;
}

}  // namespace QZChem::Testing
