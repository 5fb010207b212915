#pragma once
// What the mmCIF fuzz targets share: the check of the molecules read, and the writer's
// round trip of a molecule under the options of an input byte.

#include <cstddef>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "chem/cif/cif_options.h"
#include "chem/cif/mmcif_read.h"
#include "chem/cif/mmcif_write.h"
#include "chem/io/mol_istream.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"

// No bond joins an atom to itself.
inline void QZFuzzCheckBonds(const QZChem::QZMolBase& mol) {
  std::unique_ptr<QZChem::QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) Check(bonds->Target()->GetBeginAtom() != bonds->Target()->GetEndAtom());
}

// The molecule written under the options whose slots are the set bits of the byte, the
// text read again as an mmCIF block and as a component; then its stored header refreshed
// and turned into PDB header data.
inline void QZFuzzWriteAndReadBack(QZChem::QZMolBase& mol, unsigned bits) {
  QZChem::QZCIFOptions options;
  for (std::size_t slot = 0; slot < QZChem::QZCIFOptions::NumSlots; ++slot)
    if ((bits >> slot) & 1u) options.GetSwitch(static_cast<QZChem::QZCIFOptions::Slot>(slot))->SetValue(true);
  std::string text;
  if (QZChem::QZWriteMMCIFText(mol, text, options)) {
    QZChem::qzmolistream stream;
    QZChem::QZGraphMol back;
    if (QZChem::QZReadMMCIFBlock(stream, *back, "fuzz", text, 0x40)) QZFuzzCheckBonds(*back);
    QZChem::QZGraphMol component;
    if (QZChem::QZReadChemCompBlock(stream, *component, "fuzz", text)) QZFuzzCheckBonds(*component);
  }
  QZChem::QZUpdateCIFMetadata(mol, options);
  QZChem::QZMMCIFHeaderToPDBData(mol);
}
