#include <string>

#include "chem/binary/annotation.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/record_functions.h"
#include "system/bit_vector.h"
#include "system/container.h"

namespace QZChem {
namespace {

using QZSystem::QZBase;
using QZSystem::QZContainer;
using QZSystem::QZHeader;

// The feature sets of the standard setup.
constexpr const char* kStandardFeatures = "0000F87E";

// Feature bits (see SetupChemHandlersFromFeatures).
enum Feature : unsigned {
  kReadChemistry = 1,
  kWriteChemistry = 2,
  kWriteBaseRecord = 3,
  kWriteAtomIntTypes = 9,
  kWriteBondIntTypes = 10,
  kGzipConformers = 7,
  kFloatCompressedTorsions = 16,
  kZstdConformers = 17,
};

class Features {
 public:
  explicit Features(const std::string& text) { bits_.FromHex(text); }
  // A bit beyond the end of the set is clear.
  bool Has(unsigned bit) const { return bits_.IsBitOn(bit); }

 private:
  QZSystem::QZBitVector bits_;
};

bool StandardInitializer(QZBinaryIOHandler& handler) {
  return QZBinaryIOHandler::SetupChemHandlers(handler, false, false);
}

// The chemistry setup is the first default initialiser.
[[maybe_unused]] const bool kRegistered = [] {
  QZRegisterBinaryDefaultInitializer(&StandardInitializer);
  return true;
}();

}  // namespace

bool QZBinaryIOHandler::SetupChemHandlers(QZBinaryIOHandler& handler, bool compress, bool zstd) {
  QZSystem::QZBitVector features;
  features.FromHex(kStandardFeatures);
  features.Resize(32);
  features.SetBitOff(kGzipConformers);
  features.SetBitOff(kZstdConformers);
  if (compress) features.SetBitOn(zstd ? kZstdConformers : kGzipConformers);
  std::string text;
  features.ToHex(text);
  return SetupChemHandlersFromFeatures(handler, text, text);
}

bool QZBinaryIOHandler::SetupChemHandlersFromFeatures(QZBinaryIOHandler& handler, const std::string& readerFeatures,
                                                      const std::string& writerFeatures) {
  const Features reader(readerFeatures);
  const Features writer(writerFeatures);

  // The readers of molecules, groups and queries, and of plain QZBase records.
  if (reader.Has(kReadChemistry)) {
    handler.AddReader(QZBasePODReadFxn<QZBase>());
    handler.AddReader(QZGroupReadFxn<QZContainer, QZBase>("QZBase"));
    handler.AddReader(QZGroupReadFxn<QZBase, QZBase>("QZBase"));
  }
  // Objects written as QZBase get a "QZBase" record.
  if (writer.Has(kWriteChemistry) && writer.Has(kWriteBaseRecord)) {
    QZCollectWriteFxn<QZBase> base("QZBase");
    base.AddChild(QZBasePODWriteFxn());
    handler.AddWriter(base);
  }
  // Graph molecules, and generic-data items that hold one.
  QZBAddGraphMolFunctions(handler, reader.Has(kReadChemistry), writer.Has(kWriteChemistry),
                          writer.Has(kWriteBaseRecord), writer.Has(kWriteAtomIntTypes),
                          writer.Has(kWriteBondIntTypes));
  // Multi-conformer molecules, and generic-data items that hold one.
  QZBAddMCMolFunctions(handler, reader.Has(kReadChemistry), writer.Has(kWriteChemistry),
                       writer.Has(kGzipConformers), writer.Has(kZstdConformers),
                       writer.Has(kFloatCompressedTorsions));
  // Containers, then headers, each with the items that hold one.
  QZBAddDataObjectFunctions<QZContainer>(handler, "QZContainer");
  AddDataFunctions<QZContainer>(handler, "QZBaseQZContainer");
  QZBAddDataObjectFunctions<QZHeader>(handler, "QZHeader");
  AddDataFunctions<QZHeader>(handler, "QZBaseQZHeader");

  return AddAnnotationFunctions(handler);
}

}  // namespace QZChem
