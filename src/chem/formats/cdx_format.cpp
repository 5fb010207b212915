// The ChemDraw CDX entry of the format handler table: one document per record, and the
// writer after the preparation its output flavor asks for; and the record cutting that
// the CDX tokenizer uses.

#include <cstdint>
#include <memory>

#include "chem/formats/cdx.h"
#include "chem/formats/mdl_writer.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/model/mol.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/chirality.h"

namespace QZChem {

namespace {

bool ReadCDXRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  // At the end of the input peek gives a negative value, so a finished stream ends quietly here;
  // the document reader would report a bad header instead.
  if (in.GetStream().peek() < 0) return false;
  return QZReadCDXDocument(in.GetStream(), mol, flavor);
}

// Works on the caller's molecule itself: aromaticity, any new layout and chirality stay on it
// after the write.
bool WriteCDXRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZApplyAromaticityFlavor(mol, flavor, AromaticityModel::Korvane, true, 0, false);
  // The clearing bit acts only together with the layout bit: flavor 0x2 skips this block, while
  // 0x3 lays out a 3D molecule and clears.
  if ((flavor & QZOFlavor::CDX::Layout2D) != 0 && mol.GetDimension() != 2) {
    // Must come before the layout, which gives the molecule new coordinates.
    if (mol.GetDimension() != 3) QZWarnIfUndimensionedWithCoords(mol);
    QZGenerate2DForWriting(mol, (flavor & QZOFlavor::CDX::ClearMisleadingStereo) != 0, false);
  }
  // Follows the layout, so that chirality is perceived on the molecule as it will be written.
  QZPerceiveChirality(mol, false);
  return QZWriteCDXFile(out.GetStream(), mol);
}

std::unique_ptr<QZTokenizerBase> CDXTokenizer(std::uint32_t) { return std::make_unique<QZCDXTokenizer>(); }

constexpr QZFormatDescriptor kCDX{
    .code = QZFormat::CDX,
    .record = {"ChemDraw CDX", {"cdx"}, true, true, QZGenericFlavor::PerceiveRings | QZIFlavor::CDX::Default,
               QZGenericFlavor::PerceiveRings | QZOFlavor::CDX::Layout2D, QZFormatBitsRule::Only(QZIFlavor::CDX::Default),
               QZFormatBitsRule::Subset(QZOFlavor::CDX::Layout2D), true},
    .read = &ReadCDXRecord,
    .write = &WriteCDXRecord,
    .tokenizer = &CDXTokenizer,
    .multiRead = QZMultiRead::Single,
    .multiWrite = QZMultiWrite::EachConformer,
};

// The value is unused; initializing it does the registering during static initialization.
[[maybe_unused]] const bool kRegistered = [] {
  QZRegisterFormat(kCDX);
  QZSetCDXRecordFunctions({&QZCDXReadRecord, &QZCDXGetTitle});
  return true;
}();

}  // namespace

}  // namespace QZChem
