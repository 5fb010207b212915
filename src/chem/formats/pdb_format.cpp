// The PDB format (code 3): the reader followed by the perception its
// input flavor asks for, and the writer after the preparation its output flavor asks for.

#include <cstdint>
#include <memory>

#include "chem/formats/pdb_reader.h"
#include "chem/formats/pdb_writer.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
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
#include "system/error_handler.h"

namespace QZChem {

namespace {

namespace In = QZIFlavor::PDB;
namespace Out = QZOFlavor::PDB;

using Rule = QZFormatBitsRule;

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
  if ((flavor & QZGenericFlavor::FormatMask) == Out::DefaultBits) {
    if (QZHasResidues(mol)) {
      QZOrderAtomsByResidue(mol);
    } else {
      QZPerceiveResidues(mol, QZPerceiveResiduesKeep::All);
    }
    writerFlavor = threeD ? Out::DefaultBits : Out::DefaultBits | Out::DefaultFlatWriterBits;
  } else {
    if (flavor & Out::PerceiveResidues) {
      if (!QZHasResidues(mol)) QZPerceiveResidues(mol, QZPerceiveResiduesKeep::All);
    } else if (flavor & Out::ClearResidues) {
      QZClearResidues(mol);
    }
    if (flavor & Out::OrderByResidue) QZOrderAtomsByResidue(mol);
    writerFlavor = (flavor & Out::WriterBits) != 0 ? flavor & Out::WriterBits
                                                   : (threeD ? Out::Default3DWriterBits : Out::DefaultFlatWriterBits);
  }
  return QZWritePDBMolecule(out, mol, writerFlavor);
}

// The atom count field holds fewer than 100000 atoms: a larger molecule is written
// nonetheless, with a warning.
constexpr unsigned kMaxAtoms = 100000;

unsigned PDBAtomLimit(const QZMolBase& mol) {
  const unsigned atoms = mol.NumAtoms();
  if (atoms < kMaxAtoms) return QZWriteCode::Written;
  QZSystem::QZGlobalErrorHandler.Warning("Molecule \"%s\" has too many atoms (%d) for PDB format.", mol.GetTitle(),
                                         static_cast<int>(atoms));
  return QZWriteCode::TooManyPDBAtoms;
}

std::unique_ptr<QZTokenizerBase> PDBTokenizer(std::uint32_t flags) { return std::make_unique<QZPDBTokenizer>(flags); }

constexpr QZFormatDescriptor kPDB{
    .code = QZFormat::PDB,
    .record = {"PDB", {"ent", "pdb"}, true, true,
               std::uint32_t{QZGenericFlavor::PerceiveRings} | In::StopAtEnd | In::StopAtEndModel | In::KeepRecords |
                   In::FormalCharges | In::HydrogenCounts | In::BondOrders | In::RingFlags | In::Connectivity |
                   In::SecondaryStructure,
               std::uint32_t{QZGenericFlavor::PerceiveRings} | Out::DefaultBits,
               Rule::AnyBits(), Rule::AnyBits(), true, "pdb"},
    .read = &ReadPDBRecord,
    .write = &WritePDBRecord,
    .tokenizer = &PDBTokenizer,
    .multiRead = QZMultiRead::GatherWhenAsked,
    .multiWrite = QZMultiWrite::EachConformer,
    .atomLimit = &PDBAtomLimit,
};

// The entry is in place once the library is loaded.
[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kPDB);

}  // namespace

}  // namespace QZChem
