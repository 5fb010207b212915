// Stereo of a parsed SMILES: tetrahedral centres from the "@" marks of bracket atoms,
// cis/trans double bonds from the "/" and "\" marks written before bonds.

#include <cstdlib>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/smiles_parser.h"

namespace QZChem {

namespace {

constexpr unsigned kAtomStereo = StereoKind::Atom;
constexpr unsigned kBondStereo = StereoKind::Bond;
constexpr unsigned kCis = StereoValue::Cis;
constexpr unsigned kTrans = StereoValue::Trans;

// One substituent of a double-bond atom: the bond to it, the atom, and the direction
// of the bond as seen from the double-bond atom outwards.
struct Substituent {
  QZBondBase* bond;
  QZAtomBase* atom;
  int direction;
};

}  // namespace

// The neighbour order of a centre is the order of its bonds: the bond to the atom
// written before it, its hydrogens, then ring closures and branches as written.
void QZSmilesParser::AssignAtomStereo() {
  std::vector<QZAtomBase*> neighbours;
  for (const auto& [atom, value] : chiralMarks_) {
    neighbours.clear();
    std::unique_ptr<QZAtomIter> nbrs(atom->GetAtoms());
    for (; nbrs->IsValid() && neighbours.size() < 5; nbrs->Next()) neighbours.push_back(nbrs->Target());
    if (neighbours.size() == 3 || neighbours.size() == 4) atom->SetStereo(neighbours, kAtomStereo, value);
  }
}

bool QZSmilesParser::IsStereoHydrogen(const QZAtomBase* atom) const {
  if (atom == nullptr || atom->GetIdx() < firstNewAtom_) return false;
  const unsigned slot = atom->GetIdx() - firstNewAtom_;
  return slot < newAtoms_.size() && newAtoms_[slot].stereoHydrogen;
}

// False when some double-bond atom has two substituents marked on the same side; the
// double bonds still get the stereo of their first marked substituents. The hydrogens
// made atoms for a stereocentre count as the implicit hydrogens they were written as.
bool QZSmilesParser::AssignCisTrans() {
  if (directions_.empty() && ampBonds_.empty()) return true;
  const unsigned bondBound = mol_->GetMaxBondIdx();
  std::vector<int> direction(bondBound, 0);
  for (const auto& [bond, d] : directions_)
    if (d != kAmpBondDirection) direction[bond->GetIdx()] = d;

  // 0 not seen in this pass, 1 seen, 2 handled by the first pass.
  std::vector<unsigned char> state(bondBound, 0);
  bool consistent = true;

  auto assign = [&](QZBondBase* doubleBond, bool firstPass) {
    QZAtomBase* ends[2] = {doubleBond->GetBeginAtom(), doubleBond->GetEndAtom()};
    Substituent subs[2][2];
    unsigned counts[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
      QZAtomBase* atom = ends[side];
      std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        QZBondBase* bond = bonds->Target();
        if (bond == doubleBond) continue;
        QZAtomBase* nbr = bond->GetNbr(atom);
        if (IsStereoHydrogen(nbr)) continue;  // as if implicit
        if (counts[side] == 2) return;        // three substituents: no cis/trans
        int d = direction[bond->GetIdx()];
        if (nbr->GetIdx() < atom->GetIdx()) d = -d;
        if (firstPass) {
          if (auto found = ampBonds_.find(bond->GetIdx()); found != ampBonds_.end()) {
            const AmpBond& amp = found->second;
            d = atom == amp.first ? amp.firstDirection : atom == amp.second ? amp.secondDirection : kNoDirection;
          }
        }
        subs[side][counts[side]++] = Substituent{bond, nbr, d};
      }
      if (counts[side] == 0) return;
    }
    for (int side = 0; side < 2; ++side) {
      if (counts[side] != 2) continue;
      const int sum = subs[side][0].direction + subs[side][1].direction;
      if (sum == 2 || sum == -2) consistent = false;
      const int first = subs[side][0].direction;
      const int second = subs[side][1].direction;
      if ((first == 0 || first == kNoDirection) && second != 0 && second != kNoDirection)
        std::swap(subs[side][0], subs[side][1]);
    }
    const int d1 = subs[0][0].direction;
    const int d2 = subs[1][0].direction;
    if (d1 != 0 && d2 != 0 && d1 != kNoDirection && d2 != kNoDirection)
      doubleBond->SetStereo({subs[0][0].atom, subs[1][0].atom}, kBondStereo, d1 == d2 ? kCis : kTrans);
    if (firstPass) state[doubleBond->GetIdx()] = 2;
  };

  // The double bonds on the atoms of `bond`, each once per pass.
  auto visit = [&](QZBondBase* bond, bool firstPass) {
    for (QZAtomBase* atom : {bond->GetBeginAtom(), bond->GetEndAtom()}) {
      if (atom == nullptr) continue;
      std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        QZBondBase* candidate = bonds->Target();
        if (candidate->GetIntType() != 2) continue;
        unsigned char& seen = state[candidate->GetIdx()];
        if (seen != 0) continue;
        seen = 1;
        assign(candidate, firstPass);
      }
    }
  };

  // First the double bonds beside "&" closures, whose directions are written per end.
  if (!ampBonds_.empty()) {
    for (const auto& [bond, d] : directions_)
      if (d == kAmpBondDirection) visit(bond, true);
    for (unsigned char& s : state)
      if (s == 1) s = 0;
  }
  for (const auto& [bond, d] : directions_)
    if (d != kAmpBondDirection && direction[bond->GetIdx()] != 0) visit(bond, false);
  return consistent;
}

}  // namespace QZChem
