/*
 * Finds which kinds of data a molecule's atoms carry, remembering the latest answer per thread.
 * Within one nonzero collect span, repeated calls for the same molecule reuse the scan, so data
 * added meanwhile goes unnoticed.
 */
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
  // Clears the flags first, as the scan only ever sets them.
  kinds = QZBAtomDataKinds{};
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next())
    for (const QZSystem::QZBaseData* item : it->Target()->GetDataItems()) switch (item->GetTag()) {
        case QZSystem::QZTagAtomName: kinds.names = true; break;
        case QZSystem::QZTagAtomTypeText: kinds.types = true; break;
        case QZSystem::QZTagIntAtomType: kinds.intTypes = true; break;
        case QZSystem::QZTagPartialCharge: kinds.partialCharges = true; break;
        case QZSystem::QZTagRadius: kinds.radii = true; break;
        case QZSystem::QZTagResidue: kinds.residues = true; break;
        default: break;
      }
}

}  // namespace

const QZBAtomDataKinds& QZBAtomDataKindsOf(const QZMolBase& mol) {
  thread_local Kept kept;
  const std::uint64_t span = QZBCurrentCollectSpan();
  if (span == 0 || kept.span != span || kept.mol != &mol) {
    Collect(mol, kept.kinds);
    // Span 0 stores no molecule, so the next call scans again. The returned reference is to this
    // thread's storage, which a later scan overwrites.
    kept.mol = span == 0 ? nullptr : &mol;
    kept.span = span;
  }
  return kept.kinds;
}

}  // namespace QZChem
