// The MDL formats in the table of format handlers: molfiles and SD files are read and
// written, RD files only read.

#include <cstdint>
#include <memory>

#include "chem/formats/mdl_reader.h"
#include "chem/formats/mdl_writer.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"

namespace QZChem {

namespace {

namespace In = QZIFlavor::MDL;
namespace Out = QZOFlavor::MDL;

bool ReadRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  QZMDLRecordLines lines{.first = in.NextLineNumber()};
  const bool read = QZReadMDL(in.GetStream(), mol, in.GetFormat(), flavor, &lines);
  in.LinesRead(lines.first, lines.read);
  if (lines.refused) in.RefuseRecord();
  return read;
}

bool WriteRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZWriteMDLRecord(out.GetStream(), mol, flavor);
  return true;
}

std::unique_ptr<QZTokenizerBase> SDTokenizer(std::uint32_t) { return std::make_unique<QZSDFTokenizer>(); }

// Molfiles, SD and RD files share reader, flavors and the reading of conformers.
constexpr QZFormatDescriptor MDLFormat(unsigned code, QZFormatRecord record) {
  return {
      .code = code,
      .record = record,
      .read = &ReadRecord,
      .multiRead = QZMultiRead::GatherWhenAsked,
      .keepEmptyRecords = In::KeepEmpty,
  };
}

constexpr QZFormatBitsRule kInput =
    QZFormatBitsRule::Subset(In::RepairWedges | In::NoV3000StereoGroup | In::KeepEmpty | In::V2000StereoGroup);
// What becomes of the stereo parities must be named: assigned, cleared or kept.
constexpr QZFormatBitsRule kOutput = QZFormatBitsRule::OneOf(Out::AssignParity | Out::ClearParity | Out::KeepParity);
constexpr std::uint32_t kDefaultOutput = std::uint32_t{QZGenericFlavor::PerceiveRings} | Out::ChargeLines |
                                         Out::IsotopeLines | Out::RGroupLines | Out::AssignParity | Out::Layout2D;

constexpr QZFormatDescriptor kMolfile = [] {
  QZFormatDescriptor format =
      MDLFormat(QZFormat::MDL, {"MDL Mol", {"mdl", "mol", "rxn"}, true, true, QZGenericFlavor::PerceiveRings,
                                kDefaultOutput, kInput, kOutput, false});
  format.write = &WriteRecord;
  format.multiWrite = QZMultiWrite::EachConformerWithSD;
  return format;
}();

// Each record ends with its data block and "$$$$".
constexpr QZFormatDescriptor kSD = [] {
  QZFormatDescriptor format =
      MDLFormat(QZFormat::SDF, {"MDL SDF", {"sd", "sdf"}, true, true, QZGenericFlavor::PerceiveRings, kDefaultOutput,
                                kInput, kOutput, false});
  format.write = &WriteRecord;
  format.tokenizer = &SDTokenizer;
  format.multiWrite = QZMultiWrite::EachConformerWithSD;
  format.afterRecord = &QZWriteSDDataBlock;
  return format;
}();

constexpr QZFormatDescriptor kRD =
    MDLFormat(QZFormat::RDF,
              {"MDL RDF", {"rd", "rdf"}, true, false, QZGenericFlavor::PerceiveRings, 0, kInput,
               QZFormatBitsRule::Never(), false});

const bool registered = QZRegisterFormat(kMolfile) && QZRegisterFormat(kSD) && QZRegisterFormat(kRD);

}  // namespace

}  // namespace QZChem
