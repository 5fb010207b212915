#pragma once
// The records of what molecules carry beside atoms, bonds and coordinates: SD data, PDB
// header data and the stored CIF header (entry lists), residues (one entry per atom, in
// three versions), groups with their generic data, and reaction roles with atom maps.
//
// Each kind is read and written at two levels under the same scheme. For a graph
// molecule the record sits in its "QZMolBase" record and describes the molecule; for a
// multi-conformer molecule the data-block, group and reaction records sit in its
// multi-conformer record, one per conformer that has something to say, and their
// payload is the conformer's position (a length code) followed by the graph-level
// payload over that conformer. Residues belong to atoms and exist at graph level only.
//
// Records name atoms, bonds, groups and conformers by their position in iteration
// order. Counts and lengths read from a record are checked against the bytes left and
// the objects present before anything is allocated or looked up.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "chem/binary/io_handler.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"

namespace QZChem {

enum class QZMolDataRecord {
  SDData,        // "QZMolSDData" / "QZConfSDData": SD pairs
  PDBData,       // "QZMolPDBData" / "QZConfPDBData": PDB header pairs
  CIFBlock,      // "QZMolCIFBlock" / "QZConfCIFBlock": the stored CIF header
  Residue,       // "QZMolResidue": read only
  ResidueV2,     // "QZMolResidueV2"
  ResidueV3,     // "QZMolResidueV3"
  Group,         // "QZGroup"
  GroupPOD,      // "QZGroupPOD"
  RxnComponent,  // "QZMolRxnComponent"
};

// The record tag of a kind at graph level, or at conformer level when conformer is set.
const char* QZMolDataRecordTag(QZMolDataRecord kind, bool conformer);

// Reads one record of the kind into a graph molecule, or into the conformer its payload
// names (1 when none has that position). Writes the kind's record of a graph molecule
// (nothing for a multi-conformer molecule's groups and reaction roles, which are its
// conformers'), or one record per conformer with data of the kind.
QZBReturn QZBReadMolData(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                         const QZBinaryIOHandler& handler, QZMolDataRecord kind);
QZBReturn QZBReadMolData(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                         const QZBinaryIOHandler& handler, QZMolDataRecord kind);
bool QZBWriteMolData(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler& handler,
                     QZMolDataRecord kind);
bool QZBWriteMolData(QZPlatform::qzostream& out, const QZMCMolBase& mol, const QZBinaryIOHandler& handler,
                     QZMolDataRecord kind);

// T is QZMolBase (graph level) or QZMCMolBase (conformer level).
template <class T, QZMolDataRecord Kind>
class QZMolDataReadFxn final : public QZReadFxn<T> {
 public:
  const char* GetTag() const override { return QZMolDataRecordTag(Kind, kConformer); }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZMolDataReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, T& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override {
    return QZBReadMolData(in, mol, length, handler, Kind);
  }

 private:
  static constexpr bool kConformer = std::is_same_v<T, QZMCMolBase>;
};

template <class T, QZMolDataRecord Kind>
class QZMolDataWriteFxn final : public QZWriteFxn<T> {
 public:
  const char* GetTag() const override { return QZMolDataRecordTag(Kind, kConformer); }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZMolDataWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const T& mol, const QZBinaryIOHandler& handler) const override {
    return QZBWriteMolData(out, mol, handler, Kind);
  }

 private:
  static constexpr bool kConformer = std::is_same_v<T, QZMCMolBase>;
};

using QZMolSDDataReadFxn = QZMolDataReadFxn<QZMolBase, QZMolDataRecord::SDData>;
using QZMolSDDataWriteFxn = QZMolDataWriteFxn<QZMolBase, QZMolDataRecord::SDData>;
using QZMolPDBDataReadFxn = QZMolDataReadFxn<QZMolBase, QZMolDataRecord::PDBData>;
using QZMolPDBDataWriteFxn = QZMolDataWriteFxn<QZMolBase, QZMolDataRecord::PDBData>;
using QZMolCIFBlockReadFxn = QZMolDataReadFxn<QZMolBase, QZMolDataRecord::CIFBlock>;
using QZMolCIFBlockWriteFxn = QZMolDataWriteFxn<QZMolBase, QZMolDataRecord::CIFBlock>;
using QZMCMolConfSDDataReadFxn = QZMolDataReadFxn<QZMCMolBase, QZMolDataRecord::SDData>;
using QZMCMolConfSDDataWriteFxn = QZMolDataWriteFxn<QZMCMolBase, QZMolDataRecord::SDData>;
using QZMCMolConfPDBDataReadFxn = QZMolDataReadFxn<QZMCMolBase, QZMolDataRecord::PDBData>;
using QZMCMolConfPDBDataWriteFxn = QZMolDataWriteFxn<QZMCMolBase, QZMolDataRecord::PDBData>;
using QZMCMolConfCIFBlockReadFxn = QZMolDataReadFxn<QZMCMolBase, QZMolDataRecord::CIFBlock>;
using QZMCMolConfCIFBlockWriteFxn = QZMolDataWriteFxn<QZMCMolBase, QZMolDataRecord::CIFBlock>;

using QZMolResidueReadFxn = QZMolDataReadFxn<QZMolBase, QZMolDataRecord::Residue>;
using QZMolResidueReadFxnV2 = QZMolDataReadFxn<QZMolBase, QZMolDataRecord::ResidueV2>;
using QZMolResidueWriteFxnV2 = QZMolDataWriteFxn<QZMolBase, QZMolDataRecord::ResidueV2>;
using QZMolResidueReadFxnV3 = QZMolDataReadFxn<QZMolBase, QZMolDataRecord::ResidueV3>;
using QZMolResidueWriteFxnV3 = QZMolDataWriteFxn<QZMolBase, QZMolDataRecord::ResidueV3>;

using QZMolQZGroupBaseReadFxn = QZMolDataReadFxn<QZMolBase, QZMolDataRecord::Group>;
using QZMolQZGroupBaseWriteFxn = QZMolDataWriteFxn<QZMolBase, QZMolDataRecord::Group>;
using QZMolQZGroupPODReadFxn = QZMolDataReadFxn<QZMolBase, QZMolDataRecord::GroupPOD>;
using QZMolQZGroupPODWriteFxn = QZMolDataWriteFxn<QZMolBase, QZMolDataRecord::GroupPOD>;
using QZMolRxnComponentReadFxn = QZMolDataReadFxn<QZMolBase, QZMolDataRecord::RxnComponent>;
using QZMolRxnComponentWriteFxn = QZMolDataWriteFxn<QZMolBase, QZMolDataRecord::RxnComponent>;
using QZMCMolQZGroupBaseReadFxn = QZMolDataReadFxn<QZMCMolBase, QZMolDataRecord::Group>;
using QZMCMolQZGroupBaseWriteFxn = QZMolDataWriteFxn<QZMCMolBase, QZMolDataRecord::Group>;
using QZMCMolQZGroupPODReadFxn = QZMolDataReadFxn<QZMCMolBase, QZMolDataRecord::GroupPOD>;
using QZMCMolQZGroupPODWriteFxn = QZMolDataWriteFxn<QZMCMolBase, QZMolDataRecord::GroupPOD>;
using QZMCMolRxnComponentReadFxn = QZMolDataReadFxn<QZMCMolBase, QZMolDataRecord::RxnComponent>;
using QZMCMolRxnComponentWriteFxn = QZMolDataWriteFxn<QZMCMolBase, QZMolDataRecord::RxnComponent>;

// Entry lists, the payload of the data-block records: for each SD pair, PDB pair or CIF
// header item in order its tag, its value's length and its bytes. A pair whose name
// cannot be a tag is left out. With a tag the list is written as a whole record;
// nothing is written for an object without such data.
bool QZWriteEntryList(QZPlatform::qzostream& out, const QZSystem::QZBase& object, QZMolDataRecord kind,
                      const char* tag);

// True when the value lies in -128..127; otherwise the message gets the range text
// ("(int)200 is greater than the maximum (char)127").
bool QZBCheckSignedByteRange(int value, std::string& message);

}  // namespace QZChem
