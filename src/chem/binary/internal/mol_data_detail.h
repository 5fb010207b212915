#pragma once
// What the records of mol_data_records.h share: fixed-size fields taken from a payload
// in memory, the framing of conformer-level records, and iteration helpers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/payload_stream.h"
#include "chem/binary/record_framing.h"
#include "chem/binary/record_functions.h"
#include "chem/binary/mol_data_records.h"
#include "chem/model/conformer.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "system/iterator.h"

namespace QZChem::MolDataDetail {

// Takes n bytes; false, with nothing taken, when fewer are left.
inline bool Take(QZBPayloadStream& p, void* destination, std::size_t n) {
  if (p.Remaining() < n) return false;
  if (n != 0) std::memcpy(destination, p.Data(), n);
  p.Consume(n);
  return true;
}

// Takes one 4-byte value, swapping its bytes when told.
template <class T>
bool Take4(QZBPayloadStream& p, T& value, bool swap) {
  static_assert(sizeof(T) == 4);
  unsigned char bytes[4];
  if (!Take(p, bytes, 4)) return false;
  if (swap) QZBSwapUnits(bytes, 4, 4);
  std::memcpy(&value, bytes, 4);
  return true;
}

// Takes count 4-byte values; false before anything is allocated when fewer are left.
template <class T>
bool Take4Array(QZBPayloadStream& p, std::uint64_t count, std::vector<T>& values, bool swap) {
  if (count > p.Remaining() / 4) return false;
  values.resize(static_cast<std::size_t>(count));
  if (!Take(p, values.data(), values.size() * 4)) return false;
  if (swap) QZBSwapUnits(values.data(), values.size() * 4, 4);
  return true;
}

template <class T>
void Append4(QZBScratchStream& out, T value) {
  static_assert(sizeof(T) == 4);
  out.Append(&value, 4);
}

// The live atoms or bonds of a molecule, in order.
inline std::vector<QZAtomBase*> AtomsOf(const QZMolBase& mol) { return QZSystem::QZDrainIter(mol.GetAtoms()); }
inline std::vector<QZBondBase*> BondsOf(const QZMolBase& mol) { return QZSystem::QZDrainIter(mol.GetBonds()); }

// Writes one record of the tag for every conformer, in conformer order, for which
// build(conformer, payload) gathers a non-empty payload: the tag, the length, the
// conformer's position as a length code and the payload. False when build fails or the
// stream took fewer bytes.
template <class Build>
bool WriteConfRecords(QZPlatform::qzostream& out, const QZMCMolBase& mol, const char* tag, Build build) {
  std::unique_ptr<QZConfIter> confs(mol.GetConfs());
  std::uint32_t position = 0;
  for (; confs->IsValid(); confs->Next(), ++position) {
    QZBScratch payload;
    if (!build(static_cast<const QZMolBase&>(*confs->Target()), *payload)) return false;
    if (payload->Empty()) continue;
    if (!QZBWriteTag(out, tag) || !QZBWritePayloadLength(out, payload->Size() + QZBLengthCodeSize(position), tag) ||
        !QZBWriteDataLength(out, position) || !payload->WriteTo(out))
      return false;
  }
  return true;
}

// Reads a conformer-level payload: the position, then parse(payload, conformer) over
// the rest. 1 when no conformer has that index, 4 when the position cannot be read.
template <class Parse>
QZBReturn ReadConfRecord(QZPlatform::qzistream& in, const QZMCMolBase& mol, std::uint64_t length,
                         const QZBinaryIOHandler& handler, Parse parse) {
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    std::uint64_t position = 0;
    if (!p.ParseLength(position)) return QZBIncorrectSize;
    QZConfBase* conf = QZBConfAt(mol, position);
    if (conf == nullptr) return QZBNoParentClass;
    return parse(p, static_cast<QZMolBase&>(*conf));
  });
}

// Reads a graph-level payload: parse(payload, molecule).
template <class Parse>
QZBReturn ReadMolRecord(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                        const QZBinaryIOHandler& handler, Parse parse) {
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(),
                        [&](QZBPayloadStream& p) -> QZBReturn { return parse(p, mol); });
}

// The graph-level payloads of each family, over a molecule or a conformer: Build
// gathers nothing when there is nothing to store.
bool BuildEntries(const QZMolBase& mol, QZBScratchStream& payload, QZMolDataRecord kind);
QZBReturn ParseEntries(QZBPayloadStream& p, QZMolBase& mol, QZMolDataRecord kind);
bool BuildResidues(const QZMolBase& mol, QZBScratchStream& payload, unsigned version);
QZBReturn ParseResidues(QZBPayloadStream& p, QZMolBase& mol, unsigned version);
bool BuildGroups(const QZMolBase& mol, QZBScratchStream& payload);
QZBReturn ParseGroups(QZBPayloadStream& p, QZMolBase& mol);
bool BuildGroupData(const QZMolBase& mol, QZBScratchStream& payload, const QZBinaryIOHandler& handler);
QZBReturn ParseGroupData(QZBPayloadStream& p, QZMolBase& mol);
bool BuildRxnComponents(const QZMolBase& mol, QZBScratchStream& payload);
QZBReturn ParseRxnComponents(QZBPayloadStream& p, QZMolBase& mol);

// Writes a graph-level record of the tag when build(molecule, payload) gathers a
// non-empty payload.
template <class Build>
bool WriteMolRecord(QZPlatform::qzostream& out, const QZMolBase& mol, const char* tag, Build build) {
  QZBScratch payload;
  if (!build(mol, *payload)) return false;
  return QZBWriteCollected(out, tag, *payload, nullptr);
}

}  // namespace QZChem::MolDataDetail
