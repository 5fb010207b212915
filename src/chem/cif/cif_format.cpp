// CIF (code 24) and mmCIF (26): records are data blocks, the conformers of a molecule
// the models of one block that hold the same atoms (the others are molecules of their
// own), and each conformer one block when written. The reader and the
// writer are the CIF entry's (chem/cif), which sets them as the codes' handlers.

#include <cstdint>
#include <memory>

#include "chem/cif/cif_entry.h"
#include "chem/cif/internal/cif_entry_parts.h"
#include "chem/cif/mmcif_read.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/tokenizer.h"

namespace QZChem {

namespace {

using Rule = QZFormatBitsRule;

bool ReadCIFRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  return QZReadCIFRecord(in, mol, flavor, QZDefaultCIFBlockReaders(), QZDefaultCIFReadSteps());
}

bool WriteCIFRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  return QZWriteCIFRecord(out, mol, flavor, QZDefaultCIFBlockWriters());
}

bool WriteMMCIFRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  return QZWriteMMCIFRecord(out, mol, flavor, QZDefaultCIFBlockWriters());
}

std::unique_ptr<QZTokenizerBase> CIFTokenizer(std::uint32_t) { return std::make_unique<QZCIFTokenizer>(); }

namespace In = QZIFlavor::CIF;
// The perception an mmCIF read may ask for.
constexpr std::uint32_t kReadSteps = In::FormalCharges | In::ImplicitHydrogens | In::BondOrders | In::RingFlags |
                                     In::Connectivity | In::SecondaryStructure;

constexpr QZFormatDescriptor kCIF{
    .code = QZFormat::CIF,
    .record = {"Crystallographic Information File (CIF)", {"cif"}, true, true,
               QZGenericFlavor::PerceiveRings | In::CrystalBits, QZGenericFlavor::PerceiveRings,
               Rule::Only(In::CrystalBits), Rule::Subset(0), false},
    .read = &ReadCIFRecord,
    .write = &WriteCIFRecord,
    .tokenizer = &CIFTokenizer,
    .multiRead = QZMultiRead::GatherQueued,
    .joinsQueued = &QZSameModelAtoms,
    .multiWrite = QZMultiWrite::EachConformer,
};

// No extension names it: it is chosen only by setting its code.
constexpr QZFormatDescriptor kMMCIF{
    .code = QZFormat::MMCIF,
    .record = {"Macromolecular CIF", {}, true, true, QZGenericFlavor::PerceiveRings | kReadSteps,
               QZGenericFlavor::PerceiveRings, Rule::Subset(kReadSteps | In::AllAltLocs),
               Rule::Subset(QZOFlavor::CIF::RegenerateGroups), false},
    .read = &ReadCIFRecord,
    .write = &WriteMMCIFRecord,
    .tokenizer = &CIFTokenizer,
    .multiRead = QZMultiRead::GatherQueued,
    .joinsQueued = &QZSameModelAtoms,
    .multiWrite = QZMultiWrite::EachConformer,
};

// The entries are in place once the library is loaded, whether anything refers to this
// file or not.
[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kCIF) && QZRegisterFormat(kMMCIF);

}  // namespace

}  // namespace QZChem
