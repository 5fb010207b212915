#include "chem/binary/internal/atom_data_kinds.h"

#include <cstdint>
#include <memory>

#include "chem/binary/record_functions.h"
#include "chem/model/atom.h"
#include "system/tags.h"

namespace QZChem {

namespace {

struct Kept {
  const QZMolBase* mol = nullptr;
  std::uint64_t span = 0;
  QZBAtomDataKinds kinds;
};

void Collect(const QZMolBase& mol, QZBAtomDataKinds& kinds) {
  kinds = QZBAtomDataKinds{};
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) {
    const QZAtomBase& atom = *it->Target();
    kinds.names = kinds.names || atom.HasData(QZSystem::QZTagAtomName);
    kinds.types = kinds.types || atom.HasData(QZSystem::QZTagAtomTypeText);
    kinds.intTypes = kinds.intTypes || atom.HasData(QZSystem::QZTagIntAtomType);
    kinds.partialCharges = kinds.partialCharges || atom.HasData(QZSystem::QZTagPartialCharge);
    kinds.radii = kinds.radii || atom.HasData(QZSystem::QZTagRadius);
    kinds.residues = kinds.residues || atom.HasData(QZSystem::QZTagResidue);
  }
}

}  // namespace

const QZBAtomDataKinds& QZBAtomDataKindsOf(const QZMolBase& mol) {
  thread_local Kept kept;
  const std::uint64_t span = QZBCurrentCollectSpan();
  if (span == 0 || kept.span != span || kept.mol != &mol) {
    Collect(mol, kept.kinds);
    kept.mol = span == 0 ? nullptr : &mol;
    kept.span = span;
  }
  return kept.kinds;
}

}  // namespace QZChem
