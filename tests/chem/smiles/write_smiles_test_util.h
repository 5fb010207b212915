#pragma once
// Helpers of the SMILES writer tests: reading as the SMILES readers do, writing, and
// comparing a molecule with what its written text reads back as.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/group.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/chirality.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"

namespace QZChem::Testing {

// The molecule a SMILES reader gives (extension blocks read), or null.
inline std::unique_ptr<QZGraphMolecule> ReadQuiet(const std::string& smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  const QZSmilesParseOptions options{false, false, true, true};
  if (!QZReadSmiles(*mol, smiles, &options)) return nullptr;
  return mol;
}

inline std::string Write(const QZMolBase& mol, std::uint32_t flavor = QZOFlavor::SMI::Default) {
  std::string out;
  QZWriteSmiles(out, mol, flavor);
  return out;
}

// The heavy atoms (atomic number other than 1) in the order given.
inline std::vector<const QZAtomBase*> HeavyOf(const std::vector<const QZAtomBase*>& atoms) {
  std::vector<const QZAtomBase*> out;
  for (const QZAtomBase* a : atoms)
    if (a->GetAtomicNum() != 1) out.push_back(a);
  return out;
}

// The first three heavy neighbours of an atom (its tetrahedral stereo can be read for
// them whether its hydrogens are atoms or counts); fewer when it has fewer.
inline std::vector<QZAtomBase*> HeavyNeighbours(const QZAtomBase& atom, const QZAtomBase* except = nullptr) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> it(atom.GetAtoms());
  for (; it->IsValid(); it->Next())
    if (it->Target()->GetAtomicNum() != 1 && it->Target() != except) out.push_back(it->Target());
  return out;
}

// Why the molecule read back differs from the written one, or "". The heavy atoms of
// `mol` in written order (from the writer's order output) correspond one to one to the
// heavy atoms of `back` in its atom order (the order the reader made them in).
inline std::string RoundTripDifference(const QZMolBase& mol, const std::vector<const QZAtomBase*>& written,
                                       const QZMolBase& back) {
  const std::vector<const QZAtomBase*> a = HeavyOf(written);
  const std::vector<QZAtomBase*> backAtoms = Atoms(back);
  const std::vector<const QZAtomBase*> b = HeavyOf({backAtoms.begin(), backAtoms.end()});
  if (a.size() != b.size()) return "heavy atom count";
  // Stereo where chirality perception finds no stereocentre or stereo bond is left out of
  // canonical text: its absence is no difference.
  std::set<const QZAtomBase*> noCentre;
  std::set<const QZBondBase*> noStereoBond;
  {
    QZGraphMolecule perceived(mol);
    QZPerceiveChirality(perceived);
    const std::vector<QZAtomBase*> own = Atoms(mol), copied = Atoms(perceived);
    for (std::size_t i = 0; i < own.size() && i < copied.size(); ++i)
      if (!copied[i]->IsChiral()) noCentre.insert(own[i]);
    const std::vector<QZBondBase*> ownBonds = Bonds(mol), copiedBonds = Bonds(perceived);
    for (std::size_t i = 0; i < ownBonds.size() && i < copiedBonds.size(); ++i)
      if (!copiedBonds[i]->IsChiral()) noStereoBond.insert(ownBonds[i]);
  }
  std::map<const QZAtomBase*, QZAtomBase*> map;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const QZAtomBase& x = *a[i];
    const QZAtomBase& y = *b[i];
    if (x.GetAtomicNum() != y.GetAtomicNum() || x.GetFormalCharge() != y.GetFormalCharge() ||
        x.GetIsotope() != y.GetIsotope() || x.GetTotalHCount() != y.GetTotalHCount() ||
        x.IsAromatic() != y.IsAromatic() || x.GetMapIdx() != y.GetMapIdx())
      return "atom " + std::to_string(i);
    map[&x] = const_cast<QZAtomBase*>(&y);
  }
  // Bonds between heavy atoms.
  unsigned heavyBonds = 0;
  for (const QZBondBase* bond : Bonds(mol)) {
    const auto p = map.find(bond->GetBeginAtom());
    const auto q = map.find(bond->GetEndAtom());
    if (p == map.end() || q == map.end()) continue;
    ++heavyBonds;
    const QZBondBase* other = back.GetBond(p->second, q->second);
    if (other == nullptr) return "missing bond";
    if (other->IsAromatic() != bond->IsAromatic() || (!bond->IsAromatic() && other->GetOrder() != bond->GetOrder()))
      return "bond order";
    const bool stereo = bond->HasStereoSpecified(StereoKind::Bond);
    if (stereo != other->HasStereoSpecified(StereoKind::Bond)) {
      if (stereo && noStereoBond.count(bond) != 0) continue;
      return "bond stereo presence";
    }
    if (!stereo) continue;
    const std::vector<QZAtomBase*> x = HeavyNeighbours(*bond->GetBeginAtom(), bond->GetEndAtom());
    const std::vector<QZAtomBase*> y = HeavyNeighbours(*bond->GetEndAtom(), bond->GetBeginAtom());
    if (x.empty() || y.empty()) continue;
    const unsigned s = bond->GetStereo({x[0], y[0]}, StereoKind::Bond);
    const unsigned t = other->GetStereo({map[x[0]], map[y[0]]}, StereoKind::Bond);
    if (s != t) return "bond stereo";
  }
  unsigned backBonds = 0;
  for (const QZBondBase* bond : Bonds(back))
    if (bond->GetBeginAtom()->GetAtomicNum() != 1 && bond->GetEndAtom()->GetAtomicNum() != 1) ++backBonds;
  if (backBonds != heavyBonds) return "bond count";
  for (const auto& [x, y] : map) {
    const bool stereo = x->HasStereoSpecified(StereoKind::Atom);
    if (stereo != y->HasStereoSpecified(StereoKind::Atom)) {
      if (stereo && noCentre.count(x) != 0) continue;
      return "atom stereo presence";
    }
    if (!stereo) continue;
    std::vector<QZAtomBase*> nx = HeavyNeighbours(*x);
    if (nx.size() < 3) continue;
    nx.resize(3);
    std::vector<QZAtomBase*> ny;
    for (QZAtomBase* n : nx) ny.push_back(map[n]);
    if (x->GetStereo(nx, StereoKind::Atom) != y->GetStereo(ny, StereoKind::Atom)) return "atom stereo";
  }
  // Stereo groups: per type, the sets of (mapped) atoms with tetrahedral stereo.
  auto groups = [&noCentre](const QZMolBase& m, const std::map<const QZAtomBase*, QZAtomBase*>* through) {
    std::multiset<std::pair<unsigned, std::set<const QZAtomBase*>>> out;
    std::unique_ptr<QZGroupIter> it(m.GetGroups(QZIsMDLStereoGroup()));
    for (; it->IsValid(); it->Next()) {
      std::set<const QZAtomBase*> atoms;
      std::unique_ptr<QZAtomIter> members(it->Target()->GetAtoms());
      for (; members->IsValid(); members->Next()) {
        const QZAtomBase* atom = members->Target();
        if (!atom->HasStereoSpecified(StereoKind::Atom)) continue;
        if (through == nullptr) {
          atoms.insert(atom);
        } else if (const auto found = through->find(atom); found != through->end()) {
          if (noCentre.count(atom) != 0 && !found->second->HasStereoSpecified(StereoKind::Atom)) continue;
          atoms.insert(found->second);
        }
      }
      if (!atoms.empty()) out.emplace(it->Target()->GetGroupType(), std::move(atoms));
    }
    return out;
  };
  if (groups(mol, &map) != groups(back, nullptr)) return "stereo groups";
  return "";
}

// The written atoms of the molecule under the flavor, in writing order, and the text.
inline std::vector<const QZAtomBase*> WrittenOrder(const QZMolBase& mol, std::uint32_t flavor, std::string& text) {
  std::vector<QZSmilesOrderPair> order(mol.GetMaxAtomIdx());
  QZWriteSmiles(text, mol, flavor, order.data());
  std::vector<const QZAtomBase*> out;
  for (const QZSmilesOrderPair& pair : order) {
    if (pair.second == nullptr) break;
    out.push_back(pair.second);
  }
  return out;
}

}  // namespace QZChem::Testing
