#include "chem/io/flavor.h"

#include "chem/io/format.h"
#include "chem/io/internal/format_table.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

constexpr std::uint32_t UnusedBits = 0xFFF00000;

// Bit 14 free, at most one aromaticity model; bits 20-31 ignored.
bool IsValidGeneric(std::uint32_t flavor) {
  const std::uint32_t model = flavor & QZGenericFlavor::AromaticityMask;
  return (model & (model - 1)) == 0;
}

}  // namespace

std::uint32_t QZGetDefaultIFlavor(unsigned format) {
  const QZFormatRecord* record = QZFindFormatRecord(format);
  return record != nullptr ? record->defaultIFlavor : QZGenericFlavor::PerceiveRings;
}

std::uint32_t QZGetDefaultOFlavor(unsigned format) {
  const QZFormatRecord* record = QZFindFormatRecord(format);
  return record != nullptr ? record->defaultOFlavor : 0;
}

bool QZIsValidIFlavor(unsigned format, std::uint32_t flavor) {
  const QZFormatRecord* record = QZFindFormatRecord(format);
  return record != nullptr && IsValidGeneric(flavor) && record->input.Accepts(flavor & QZGenericFlavor::FormatMask);
}

bool QZIsValidOFlavor(unsigned format, std::uint32_t flavor) {
  const QZFormatRecord* record = QZFindFormatRecord(format);
  if (record == nullptr) return false;
  const bool genericValid = record->plainOutputGeneric
                                ? (flavor & (UnusedBits | QZGenericFlavor::AromaticityMask)) == 0
                                : IsValidGeneric(flavor);
  const std::uint32_t bits = flavor & QZGenericFlavor::FormatMask;
  if (!genericValid || !record->output.Accepts(bits)) return false;
  constexpr std::uint32_t BothPrecisions = QZOFlavor::XYZ::SinglePrecision | QZOFlavor::XYZ::DoublePrecision;
  if (format == QZFormat::XYZ && (bits & BothPrecisions) == BothPrecisions) {
    QZSystem::QZGlobalErrorHandler.Warning(
        "QZOFlavor::XYZ::SinglePrecision and QZOFlavor::XYZ::DoublePrecision are mutually exclusive options");
    return false;
  }
  return true;
}

void QZApplyAromaticityFlavor(QZMolBase& mol, std::uint32_t flavor, unsigned defaultModel, bool overwrite,
                              unsigned maxRingSize, bool iterate) {
  if (flavor & QZGenericFlavor::PerceiveRings) QZAssignRingFlags(mol);
  switch (flavor & QZGenericFlavor::AromaticityMask) {
    case QZGenericFlavor::MDLAromaticity:
      return QZAssignAromaticFlags(mol, AromaticityModel::MDL, overwrite, 0, false);
    case QZGenericFlavor::MMFFAromaticity:
      return QZAssignAromaticFlags(mol, AromaticityModel::MMFF, overwrite, 6, true);
    case QZGenericFlavor::TriposAromaticity:
      return QZAssignAromaticFlags(mol, AromaticityModel::Tripos, overwrite, 0, false);
    case QZGenericFlavor::KorvaneAromaticity:
      return QZAssignAromaticFlags(mol, AromaticityModel::Korvane, overwrite, 0, false);
    case QZGenericFlavor::DaylightAromaticity:
      return QZAssignAromaticFlags(mol, AromaticityModel::Daylight, overwrite, 0, false);
    default:
      return QZAssignAromaticFlags(mol, defaultModel, overwrite, maxRingSize, iterate);
  }
}

}  // namespace QZChem
