/*
 * Parses a line-based text file into RotorSet values, builds molecules from them and gives a
 * conformer's coordinates back as doubles. BuildRotorSet makes the atoms and bonds first, then
 * tags the rotor bonds and adds the reference array, and fills in conformers last. Atoms and bonds
 * are named by their position in the set's lists, so the order of the file must be kept.
 */
#pragma once
// Rotor-only conformer sets from RDKit (tests/data/nci_rotor_confs.txt, written by
// tests/data/make_rotor_fixture.py) as multi-conformer molecules with rotor tags,
// reference coordinates and torsion data; for tests and benchmarks.

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/binary/rotor_offset.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/coord_convert.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"

namespace QZChem::Testing {

// bond is a position in RotorSet::bonds. fixed and turned are atom positions and must be the two
// ends of that bond, or QZGetRotorAxes rejects the tag.
struct RotorBond {
  unsigned bond, fixed, turned;
};

// changes has one value per rotor of the set, in the order of its rotors; xyz is the flat list of
// coordinates.
struct RotorConf {
  std::vector<double> changes;
  std::vector<double> xyz;
};

struct RotorSet {
  std::string name;
  std::vector<unsigned> elements;
  std::vector<std::pair<unsigned, unsigned>> bonds;
  std::vector<RotorBond> rotors;
  std::vector<double> reference;
  std::vector<RotorConf> confs;
};

// Each line goes to the set opened last, so an "M" line must come before the others. Lines with
// another key are skipped, and a file that cannot be opened gives an empty list.
inline std::vector<RotorSet> ReadRotorSets(const std::string& path) {
  std::ifstream in(path);
  std::vector<RotorSet> sets;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "M") {
      sets.emplace_back();
      fields >> sets.back().name;
    } else if (key == "A") {
      // Extraction fails at the end of the line or at a field that is no number, and that ends the
      // list.
      for (unsigned z; fields >> z;) sets.back().elements.push_back(z);
    } else if (key == "B") {
      for (unsigned b, e; fields >> b >> e;) sets.back().bonds.emplace_back(b, e);
    } else if (key == "R") {
      for (RotorBond r; fields >> r.bond >> r.fixed >> r.turned;) sets.back().rotors.push_back(r);
    } else if (key == "X") {
      for (double v; fields >> v;) sets.back().reference.push_back(v);
    } else if (key == "C") {
      RotorConf conf;
      // Nothing on the line separates torsions from coordinates; the rotor count does, so "R" must
      // come before "C". With two rotors the first two numbers are changes and the rest xyz.
      conf.changes.resize(sets.back().rotors.size());
      for (double& t : conf.changes) fields >> t;
      for (double v; fields >> v;) conf.xyz.push_back(v);
      sets.back().confs.push_back(std::move(conf));
    }
  }
  return sets;
}

// The graph with rotor tags (the turned side second) and the reference coordinates in
// the kind's precision; with torsions, one conformer per RDKit conformer carrying its
// torsion data.
inline QZMol BuildRotorSet(const RotorSet& set, unsigned kind, bool torsions) {
  QZMol mol(kind);
  std::vector<QZAtomBase*> atoms;
  for (unsigned z : set.elements) atoms.push_back(mol->NewAtom(z));
  std::vector<QZBondBase*> bonds;
  for (const auto& [b, e] : set.bonds) bonds.push_back(mol->NewBond(atoms[b], atoms[e], 1));
  for (const RotorBond& r : set.rotors) bonds[r.bond]->SetData(QZGetRotorTagId(), QZRotorPair(r.fixed, r.turned));
  const unsigned tag = QZGetMCMolRotorCartTagId();
  // Counts single values, three to an atom.
  const auto count = static_cast<std::uint32_t>(set.reference.size());
  // Only kinds 4 and 1 narrow the values; any other kind keeps the doubles.
  if (kind == 4) {
    std::vector<QZPlatform::QZHalfFloat> halves(count);
    QZConvertCoords(halves.data(), set.reference.data(), count);
    mol->AddBaseData(std::make_unique<QZSystem::QZBaseDataTPtr<QZPlatform::QZHalfFloat*>>(tag, halves.data(), count));
  } else if (kind == 1) {
    std::vector<float> floats(count);
    QZConvertCoords(floats.data(), set.reference.data(), count);
    mol->AddBaseData(std::make_unique<QZSystem::QZBaseDataTPtr<float*>>(tag, floats.data(), count));
  } else {
    mol->AddBaseData(std::make_unique<QZSystem::QZBaseDataTPtr<double*>>(tag, set.reference.data(), count));
  }
  if (torsions) {
    // Clears the conformers first, so that the molecule ends up with those of the set alone.
    mol->DeleteConfs();
    for (const RotorConf& c : set.confs) {
      QZConfBase* conf = mol->NewConf(c.xyz.data());
      QZConfTorsion torsion;
      torsion.index = 0;
      torsion.offsets = c.changes;
      QZSetConfTorsion(*conf, torsion);
    }
  }
  return mol;
}

// A conformer's coordinates as doubles, whatever its precision.
inline std::vector<double> ConfCoords(const QZConfBase& conf) {
  const void* xyz = nullptr;
  const unsigned code = conf.GetCoordStorage(xyz);
  // Sized by the highest atom index, since coordinates are found by index. The widening to size_t
  // comes before the multiplication.
  const std::size_t n = 3 * std::size_t{conf.GetMCMol()->GetMaxAtomIdx()};
  std::vector<double> out(n);
  // The storage code tells what the untyped pointer points to. A code outside 1 to 4 would leave
  // the zeros the vector starts with.
  if (code == 1) QZConvertCoords(out.data(), static_cast<const float*>(xyz), n);
  if (code == 2 || code == 3) QZConvertCoords(out.data(), static_cast<const double*>(xyz), n);
  if (code == 4) QZConvertCoords(out.data(), static_cast<const QZPlatform::QZHalfFloat*>(xyz), n);
  return out;
}

}  // namespace QZChem::Testing
