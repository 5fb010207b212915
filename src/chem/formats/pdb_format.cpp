// The PDB entry of the format handler table: the reader followed by the perception its
// input flavor asks for, and the writer after the preparation its output flavor asks for.

#include <cstdint>

#include "chem/formats/pdb_reader.h"
#include "chem/formats/pdb_writer.h"
#include "chem/io/flavor.h"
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
#include "chem/residue/perceive_residues.h"

namespace QZChem {

namespace {

namespace In = QZIFlavor::PDB;
namespace Out = QZOFlavor::PDB;

// The default output flavor as far as the preparation looks at it.
constexpr std::uint32_t kDefaultOutput = 0x2744;

bool ReadPDBRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  if (!QZReadPDBMolecule(in, mol, flavor & In::ReaderBits)) return false;
  if (flavor & In::Connectivity) QZDetermineConnectivity(mol, true);
  if (flavor & In::RingFlags) QZAssignRingFlags(mol);
  if (flavor & In::BondOrders) QZAssignBondOrdersFromGeometry(mol);
  if (flavor & In::HydrogenCounts) QZAssignImplicitHydrogenCounts(mol);
  if (flavor & In::FormalCharges) QZAssignFormalChargesFromValence(mol);
  if (flavor & In::SecondaryStructure) QZPerceiveSecondaryStructure(mol, true);
  return true;
}

// A molecule without residues gets them from residue perception, keeping whatever residue
// fields and atom names it has.
bool WritePDBRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  const bool threeD = mol.GetDimension() >= 3;
  std::uint32_t writerFlavor = 0;
  if ((flavor & QZGenericFlavor::FormatMask) == kDefaultOutput) {
    if (QZHasResidues(mol)) {
      QZOrderAtomsByResidue(mol);
    } else {
      QZPerceiveResidues(mol, QZPerceiveResiduesKeep::All);
    }
    writerFlavor = threeD ? 0x2744u : 0x2747u;
  } else {
    if (flavor & Out::PerceiveResidues) {
      if (!QZHasResidues(mol)) QZPerceiveResidues(mol, QZPerceiveResiduesKeep::All);
    } else if (flavor & Out::ClearResidues) {
      QZClearResidues(mol);
    }
    if (flavor & Out::OrderByResidue) QZOrderAtomsByResidue(mol);
    writerFlavor = (flavor & Out::WriterBits) != 0 ? flavor & Out::WriterBits : (threeD ? 0x144u : 0x3u);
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
