// The FASTA entry of the format handler table: a record per sequence, and the writer
// after residue perception for molecules without residues.

#include <cstdint>

#include "chem/formats/fasta.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/mol.h"
#include "chem/model/residue.h"
#include "chem/residue/perceive_residues.h"

namespace QZChem {

namespace {

namespace In = QZIFlavor::FASTA;

bool ReadFASTARecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  return QZReadFASTA(in.GetStream(), mol, (flavor & In::CustomResidues) != 0, (flavor & In::SmilesResidues) != 0);
}

// A molecule without residues gets them from residue perception first.
bool WriteFASTARecord(qzmolostream& out, QZMolBase& mol, std::uint32_t) {
  if (!QZHasResidues(mol)) QZPerceiveResidues(mol, 0);
  QZWriteFASTA(out.GetStream(), mol, "Id");
  return true;
}

constexpr QZFormatDescriptor kFASTA{
    .code = QZFormat::FASTA,
    .record = {"FASTA", {"fasta", "seq"}, true, true, QZGenericFlavor::PerceiveRings, QZGenericFlavor::PerceiveRings,
               QZFormatBitsRule::Subset(In::CustomResidues | In::SmilesResidues), QZFormatBitsRule::Subset(0), true},
    .read = &ReadFASTARecord,
    .write = &WriteFASTARecord,
    .multiRead = QZMultiRead::Single,
    .multiWrite = QZMultiWrite::ActiveConformer,
};

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kFASTA);

}  // namespace

}  // namespace QZChem
