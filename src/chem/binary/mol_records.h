#pragma once
// The graph molecule's record, "QZMolBase", and its simple children: title, dimension,
// energy, atom names and type names, atom and bond integer types, float coordinates,
// partial charges, radii, and the generic data of single atoms and bonds. The connection
// table is mol_ct.h.
//
// A "QZMolBase" payload is a run of child records; the reader sets the dimension to 3
// and reads them in any order into the same molecule (records no reader claims are kept
// on it). Per-atom records list the atoms in iteration order; records after the
// connection table refer to its atoms by position (a read molecule's positions are its
// indices). Writers write one whole record or nothing; each writes only what differs
// from a fresh molecule.

#include <cstdint>
#include <memory>

#include "chem/binary/io_handler.h"
#include "chem/binary/record_functions.h"
#include "chem/model/mol.h"

namespace QZChem {

// The child records of this file.
enum class QZMolRecord {
  Base,
  Title,
  Dimension,
  Energy,
  AtomNames,
  AtomTypes,
  AtomIntType,
  BondIntType,
  FloatCoord,
  PartialCharge,
  Radii,
  AtomPOD,
  BondPOD,
};

// The record's tag ("QZMolTitle", "QZAtomPOD", ...).
const char* QZMolRecordTag(QZMolRecord kind);

template <QZMolRecord Kind>
class QZMolRecordReadFxn final : public QZReadFxn<QZMolBase> {
 public:
  const char* GetTag() const override { return QZMolRecordTag(Kind); }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZMolRecordReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

template <QZMolRecord Kind>
class QZMolRecordWriteFxn final : public QZWriteFxn<QZMolBase> {
 public:
  const char* GetTag() const override { return QZMolRecordTag(Kind); }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZMolRecordWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler& handler) const override;
};

using QZMolBaseReadFxn = QZMolRecordReadFxn<QZMolRecord::Base>;
using QZMolTitleReadFxn = QZMolRecordReadFxn<QZMolRecord::Title>;
using QZMolTitleWriteFxn = QZMolRecordWriteFxn<QZMolRecord::Title>;
using QZMolDimensionReadFxn = QZMolRecordReadFxn<QZMolRecord::Dimension>;
using QZMolDimensionWriteFxn = QZMolRecordWriteFxn<QZMolRecord::Dimension>;
using QZMolEnergyReadFxn = QZMolRecordReadFxn<QZMolRecord::Energy>;
using QZMolEnergyWriteFxn = QZMolRecordWriteFxn<QZMolRecord::Energy>;
using QZMolAtomNamesReadFxn = QZMolRecordReadFxn<QZMolRecord::AtomNames>;
using QZMolAtomNamesWriteFxn = QZMolRecordWriteFxn<QZMolRecord::AtomNames>;
using QZMolAtomTypesReadFxn = QZMolRecordReadFxn<QZMolRecord::AtomTypes>;
using QZMolAtomTypesWriteFxn = QZMolRecordWriteFxn<QZMolRecord::AtomTypes>;
using QZMolAtomIntTypeReadFxn = QZMolRecordReadFxn<QZMolRecord::AtomIntType>;
using QZMolAtomIntTypeWriteFxn = QZMolRecordWriteFxn<QZMolRecord::AtomIntType>;
using QZMolBondIntTypeReadFxn = QZMolRecordReadFxn<QZMolRecord::BondIntType>;
using QZMolBondIntTypeWriteFxn = QZMolRecordWriteFxn<QZMolRecord::BondIntType>;
using QZMolFloatCoordReadFxn = QZMolRecordReadFxn<QZMolRecord::FloatCoord>;
using QZMolFloatCoordWriteFxn = QZMolRecordWriteFxn<QZMolRecord::FloatCoord>;
using QZMolPartialChargeReadFxn = QZMolRecordReadFxn<QZMolRecord::PartialCharge>;
using QZMolPartialChargeWriteFxn = QZMolRecordWriteFxn<QZMolRecord::PartialCharge>;
using QZMolRadiiReadFxn = QZMolRecordReadFxn<QZMolRecord::Radii>;
using QZMolRadiiWriteFxn = QZMolRecordWriteFxn<QZMolRecord::Radii>;
using QZMolAtomPODReadFxn = QZMolRecordReadFxn<QZMolRecord::AtomPOD>;
using QZMolAtomPODWriteFxn = QZMolRecordWriteFxn<QZMolRecord::AtomPOD>;
using QZMolBondPODReadFxn = QZMolRecordReadFxn<QZMolRecord::BondPOD>;
using QZMolBondPODWriteFxn = QZMolRecordWriteFxn<QZMolRecord::BondPOD>;

// Reads one record into a graph molecule: 6 when no tag can be read, 8 when the input
// ends before the length, 9 for an empty or unreadable length; else the code of the
// first reader of the record's tag for graph molecules, or 0 when no reader claims it
// and it is kept on the molecule (9 when its payload cannot be read whole).
QZBReturn QZReadBinaryMolecule(QZPlatform::qzistream& in, QZMolBase& mol, const QZBinaryIOHandler& handler);

// Writes a graph molecule with the handler's first writer of graph molecules, else its
// default writer; that writer's result.
bool QZWriteBinaryObjectByType(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler& handler);

// Registers the pair that reads and writes generic-data items holding a graph molecule
// ("QZBaseQZGraphMol"), where the value's record functions are known.
bool QZBAddGraphMolDataFunctions(QZBinaryIOHandler& handler);

// The collecting writer of graph molecules, its children in the order of the child
// records in a "QZMolBase" record: baseRecord adds the "QZBase" record of the
// molecule's plain data first, atomIntTypes and bondIntTypes the integer-type records.
std::unique_ptr<QZCollectWriteFxn<QZMolBase>> QZMakeMolWriteChain(bool baseRecord, bool atomIntTypes,
                                                                 bool bondIntTypes);

}  // namespace QZChem
