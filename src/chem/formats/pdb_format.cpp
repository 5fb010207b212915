// The PDB entry of the format handler table: the reader followed by the perception its
// input flavor asks for, and the writer after the preparation its output flavor asks for.

#include <cstdint>

#include "chem/formats/pdb_reader.h"
#include "chem/formats/pdb_writer.h"
#include "chem/io/format.h"
#include "chem/io/format_handlers.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/mol.h"
#include "chem/model/residue.h"
#include "chem/model/residue_order.h"
#include "chem/perceive/bond_orders_3d.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/implicit_hydrogens.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/secondary_structure.h"

namespace QZChem {

namespace {

// Input flavor bits carried out after the reader, in this order.
namespace ReadStep {
enum : std::uint32_t {
  FormalCharges = 0x100,
  HydrogenCounts = 0x200,
  BondOrders = 0x400,
  RingFlags = 0x800,
  Connectivity = 0x1000,
  SecondaryStructure = 0x2000,
};
}  // namespace ReadStep

// Output flavor bits of the preparation.
namespace WriteStep {
enum : std::uint32_t {
  PerceiveResidues = 0x400,
  ClearResidues = 0x800,
  OrderByResidue = 0x2000,
  Default = 0x2744,  // the default output flavor, as far as the preparation looks at it
};
}  // namespace WriteStep

bool ReadPDBRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  if (!QZReadPDBMolecule(in, mol, flavor & 0xFFu)) return false;
  if (flavor & ReadStep::Connectivity) QZDetermineConnectivity(mol, true);
  if (flavor & ReadStep::RingFlags) QZAssignRingFlags(mol);
  if (flavor & ReadStep::BondOrders) QZAssignBondOrdersFromGeometry(mol);
  if (flavor & ReadStep::HydrogenCounts) QZAssignImplicitHydrogenCounts(mol);
  if (flavor & ReadStep::FormalCharges) QZAssignFormalChargesFromValence(mol);
  if (flavor & ReadStep::SecondaryStructure) QZPerceiveSecondaryStructure(mol, true);
  return true;
}

// Residue perception is not part of the toolkit yet: a molecule without residues that
// would get them is written by the writer's own rule for atoms without residue data.
bool WritePDBRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  const bool threeD = mol.GetDimension() >= 3;
  std::uint32_t writerFlavor = 0;
  if ((flavor & 0x3FFFu) == WriteStep::Default) {
    if (QZHasResidues(mol)) QZOrderAtomsByResidue(mol);
    writerFlavor = threeD ? 0x2744u : 0x2747u;
  } else {
    if ((flavor & WriteStep::PerceiveResidues) == 0 && (flavor & WriteStep::ClearResidues) != 0) QZClearResidues(mol);
    if (flavor & WriteStep::OrderByResidue) QZOrderAtomsByResidue(mol);
    writerFlavor = (flavor & 0x3FFu) != 0 ? flavor & 0x3FFu : (threeD ? 0x144u : 0x3u);
  }
  return QZWritePDBMolecule(out, mol, writerFlavor);
}

// The entry is in place once the library is loaded.
[[maybe_unused]] const bool kRegistered = [] {
  QZSetFormatHandlers(QZFormat::PDB, {&ReadPDBRecord, &WritePDBRecord});
  return true;
}();

}  // namespace

}  // namespace QZChem
