#include <string>

#include "chem/binary/annotation.h"
#include "chem/binary/conf_coord_records.h"
#include "chem/binary/grid_records.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_ct.h"
#include "chem/binary/mol_data_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/query_records.h"
#include "chem/binary/record_functions.h"
#include "chem/binary/rotor_record.h"
#include "chem/binary/screen_records.h"
#include "chem/binary/style_record.h"
#include "chem/binary/torsion_records.h"
#include "chem/model/mol_handle.h"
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
  kKeepTorsionData = 8,
  kFloatCompressedTorsions = 16,
  kZstdConformers = 17,
  kIntGrids = 11,  // through 15: int multi, float, float multi, fixed float multi (writer)
};

class Features {
 public:
  explicit Features(const std::string& text) { bits_.FromHex(text); }
  // A bit beyond the end of the set is clear.
  bool Has(unsigned bit) const { return bits_.IsBitOn(bit); }
  // The grid kinds switched on, when bit switches on any.
  QZGridSwitches Grids(unsigned bit) const {
    if (!Has(bit)) return {};
    return {Has(kIntGrids), Has(kIntGrids + 1), Has(kIntGrids + 2), Has(kIntGrids + 3), Has(kIntGrids + 4)};
  }

 private:
  QZSystem::QZBitVector bits_;
};

// The readers of molecules, conformer records, groups, queries and expressions, in
// this order; torsion records keep their torsion data when keepTorsions is set.
void AddMoleculeReaders(QZBinaryIOHandler& handler, bool keepTorsions) {
  handler.AddReader(QZMolBaseReadFxn());
  handler.AddReader(QZMolTitleReadFxn());
  handler.AddReader(QZMolCTReadFxn());
  handler.AddReader(QZMolFloatCoordReadFxn());
  handler.AddReader(QZMolAtomNamesReadFxn());
  handler.AddReader(QZMolAtomTypesReadFxn());
  handler.AddReader(QZMolAtomIntTypeReadFxn());
  handler.AddReader(QZMolBondIntTypeReadFxn());
  handler.AddReader(QZMolResidueReadFxnV3());
  handler.AddReader(QZMolResidueReadFxnV2());
  handler.AddReader(QZMolResidueReadFxn());
  handler.AddReader(QZMolPartialChargeReadFxn());
  handler.AddReader(QZMolEnergyReadFxn());
  handler.AddReader(QZMolRadiiReadFxn());
  handler.AddReader(QZMolDimensionReadFxn());
  handler.AddReader(QZMolRotorReadFxn());
  handler.AddReader(QZBasePODReadFxn<QZBase>());
  handler.AddReader(QZBasePODReadFxn<QZMolBase>());
  handler.AddReader(QZMolSDDataReadFxn());
  handler.AddReader(QZMolPDBDataReadFxn());
  handler.AddReader(QZMolCIFBlockReadFxn());
  handler.AddReader(QZMolAtomPODReadFxn());
  handler.AddReader(QZMolBondPODReadFxn());
  handler.AddReader(QZMolStyleReadFxn());
  handler.AddReader(QZMolQZGroupBaseReadFxn());
  handler.AddReader(QZMolQZGroupPODReadFxn());
  handler.AddReader(QZMolRxnComponentReadFxn());
  handler.AddReader(QZGroupReadFxn<QZMolBase, QZBase>("QZBase"));
  handler.AddReader(QZPrimarySubSearchScreenReadFxn());
  handler.AddReader(QZMCMolCartConfReadFxn());
  handler.AddReader(QZMCMolCartConfHalfFloatReadFxn());
  handler.AddReader(QZMCMolCartConfDoubleReadFxn());
  handler.AddReader(QZMCMolBaseReadFxn("QZMCMolBase"));
  handler.AddReader(QZMCMolBaseReadFxn("zQZMCMolBase"));
  handler.AddReader(QZMCMolBaseReadFxn("zstdQZMCMolBase"));
  handler.AddReader(QZMCMolConfPODReadFxn());
  handler.AddReader(QZMCMolConfSDDataReadFxn());
  handler.AddReader(QZMCMolConfPDBDataReadFxn());
  handler.AddReader(QZMCMolConfCIFBlockReadFxn());
  handler.AddReader(QZMCMolConfEnergyReadFxn());
  handler.AddReader(QZMCMolConfDimensionReadFxn());
  handler.AddReader(QZMCMolStyleReadFxn());
  handler.AddReader(QZMCMolQZGroupBaseReadFxn());
  handler.AddReader(QZMCMolQZGroupPODReadFxn());
  handler.AddReader(QZMCMolRxnComponentReadFxn());
  QZBAddTorsionReaders(handler, keepTorsions);
  handler.AddReader(QZMCMolBaseGroupReadFxn());
  handler.AddReader(QZGroupReadFxn<QZContainer, QZBase>("QZBase"));
  handler.AddReader(QZGroupReadFxn<QZBase, QZBase>("QZBase"));
  // Expressions, then the records of a query: its expressions, its graph part and the
  // query record itself.
  QZBAddQueryFunctions(handler, true, false);
}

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

  if (reader.Has(kReadChemistry)) AddMoleculeReaders(handler, reader.Has(kKeepTorsionData));
  // Objects written as QZBase get a "QZBase" record.
  if (writer.Has(kWriteChemistry) && writer.Has(kWriteBaseRecord)) {
    QZCollectWriteFxn<QZBase> base("QZBase");
    base.AddChild(QZBasePODWriteFxn());
    handler.AddWriter(base);
  }
  // Containers, with the items that hold a molecule or a container.
  QZBAddDataObjectFunctions<QZContainer>(handler, "QZContainer");
  QZBAddGraphMolDataFunctions(handler);
  QZBAddMCMolDataFunctions(handler);
  AddDataFunctions<QZContainer>(handler, "QZBaseQZContainer");
  // Headers, with the items that hold one.
  QZBAddDataObjectFunctions<QZHeader>(handler, "QZHeader");
  AddDataFunctions<QZHeader>(handler, "QZBaseQZHeader");
  // The writers of molecules, queries, expressions and grids. Their child order is the
  // layout of the records.
  if (writer.Has(kWriteChemistry)) {
    handler.AddWriter(*QZMakeMolWriteChain(writer.Has(kWriteBaseRecord), writer.Has(kWriteAtomIntTypes),
                                           writer.Has(kWriteBondIntTypes)));
    handler.AddWriter(*QZMakeMCMolWriteChain(writer.Has(kGzipConformers), writer.Has(kZstdConformers),
                                             writer.Has(kFloatCompressedTorsions)));
    QZBAddQueryFunctions(handler, false, true);
  }
  QZBAddGridWriters(handler, writer.Grids(kWriteChemistry));
  QZBAddGridReaders(handler, reader.Grids(kReadChemistry));
  // Bit vectors and screens, then annotations.
  QZBAddScreenFunctions(handler);
  return AddAnnotationFunctions(handler);
}

}  // namespace QZChem
