/*
 * Answers which flavor bits a format starts with and accepts, and applies the generic bits to a
 * molecule. Defaults and format-specific rules come from the format table, while the generic bits
 * are checked here. An output flavor passes the table's rules first and the format's own refusal
 * last.
 */
#include "chem/io/flavor.h"

#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/rings.h"

namespace QZChem {

namespace {

constexpr std::uint32_t UnusedBits = 0xFFF00000;

// Bit 14 free, at most one aromaticity model; bits 20-31 ignored.
bool IsValidGeneric(std::uint32_t flavor) {
  // Clearing the lowest set bit leaves 0 when at most one model is named. For 0x8000, 0x8000 &
  // 0x7FFF is 0; for 0x18000, 0x18000 & 0x17FFF is 0x10000, so two models are rejected. No model
  // at all also passes.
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
  const QZFormatDescriptor* descriptor = QZFindFormat(format);
  if (descriptor == nullptr) return false;
  const QZFormatRecord* record = &descriptor->record;
  // A plainOutputGeneric format accepts no aromaticity bit and nothing in bits 20-31, which other
  // formats ignore; bit 14 is still allowed.
  const bool genericValid = record->plainOutputGeneric
                                ? (flavor & (UnusedBits | QZGenericFlavor::AromaticityMask)) == 0
                                : IsValidGeneric(flavor);
  const std::uint32_t bits = flavor & QZGenericFlavor::FormatMask;
  if (!genericValid || !record->output.Accepts(bits)) return false;
  // The format's refusal may print a warning, so it is asked only after the silent checks have
  // passed.
  return descriptor->refusesOFlavor == nullptr || !descriptor->refusesOFlavor(bits);
}

void QZApplyAromaticityFlavor(QZMolBase& mol, std::uint32_t flavor, unsigned defaultModel, bool overwrite,
                              unsigned maxRingSize, bool iterate) {
  if (flavor & QZGenericFlavor::PerceiveRings) QZAssignRingFlags(mol);
  // Each case matches one whole bit, so a value such as 0x18000 reaches the default branch.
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
