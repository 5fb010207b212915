/*
 * Routes each record kind to the builder or parser of its payload and picks the tag it is stored
 * under. A read passes a callback around Parse to ReadMolRecord or ReadConfRecord, which supply
 * the payload and the molecule or conformer to fill. A write first returns true without output
 * when the molecule has nothing of that kind, then passes a callback around Build to
 * WriteMolRecord or WriteConfRecords. Entry lists of a graph molecule take a shorter way, straight
 * to QZWriteEntryList.
 */
#include "chem/binary/mol_data_records.h"

#include "chem/binary/internal/atom_data_kinds.h"
#include "chem/binary/internal/mol_data_detail.h"
#include "system/numeric.h"

namespace QZChem {

using Kind = QZMolDataRecord;

namespace {

using namespace MolDataDetail;

// Fills the payload of one record; only GroupPOD needs the handler. The entry list kinds arrive
// here from the conformer-level writer alone, since the graph-level one returns before it gets to
// Build.
bool Build(Kind kind, const QZMolBase& mol, QZBScratchStream& payload, const QZBinaryIOHandler& handler) {
  switch (kind) {
    case Kind::SDData:
    case Kind::PDBData:
    case Kind::CIFBlock: return BuildEntries(mol, payload, kind);
    case Kind::Residue: return true;  // never written
    case Kind::ResidueV2: return BuildResidues(mol, payload, 2);
    case Kind::ResidueV3: return BuildResidues(mol, payload, 3);
    case Kind::Group: return BuildGroups(mol, payload);
    case Kind::GroupPOD: return BuildGroupData(mol, payload, handler);
    case Kind::RxnComponent: return BuildRxnComponents(mol, payload);
  }
  return true;
}

// Unlike Build, this still takes the first residue version, so the three residue tags differ here
// only in the version number handed to ParseResidues.
QZBReturn Parse(Kind kind, QZBPayloadStream& p, QZMolBase& mol) {
  switch (kind) {
    case Kind::SDData:
    case Kind::PDBData:
    case Kind::CIFBlock: return ParseEntries(p, mol, kind);
    case Kind::Residue: return ParseResidues(p, mol, 1);
    case Kind::ResidueV2: return ParseResidues(p, mol, 2);
    case Kind::ResidueV3: return ParseResidues(p, mol, 3);
    case Kind::Group: return ParseGroups(p, mol);
    case Kind::GroupPOD: return ParseGroupData(p, mol);
    case Kind::RxnComponent: return ParseRxnComponents(p, mol);
  }
  return QZBSuccess;
}

bool IsGroupKind(Kind kind) { return kind == Kind::Group || kind == Kind::GroupPOD; }

// Tests the run-time type, because a multi-conformer molecule passed as a QZMolBase reference
// selects the graph-level overload.
bool IsMultiConformer(const QZMolBase& mol) { return mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>); }

}  // namespace

// The conformer flag changes only the three data-block tags. Group and reaction records have the
// same tag at both levels, so the tag alone does not tell whether a payload starts with a
// conformer position.
const char* QZMolDataRecordTag(QZMolDataRecord kind, bool conformer) {
  switch (kind) {
    case Kind::SDData: return conformer ? "QZConfSDData" : "QZMolSDData";
    case Kind::PDBData: return conformer ? "QZConfPDBData" : "QZMolPDBData";
    case Kind::CIFBlock: return conformer ? "QZConfCIFBlock" : "QZMolCIFBlock";
    case Kind::Residue: return "QZMolResidue";
    case Kind::ResidueV2: return "QZMolResidueV2";
    case Kind::ResidueV3: return "QZMolResidueV3";
    case Kind::Group: return "QZGroup";
    case Kind::GroupPOD: return "QZGroupPOD";
    case Kind::RxnComponent: return "QZMolRxnComponent";
  }
  return "";
}

QZBReturn QZBReadMolData(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                         const QZBinaryIOHandler& handler, QZMolDataRecord kind) {
  return ReadMolRecord(in, mol, length, handler,
                       [&](QZBPayloadStream& p, QZMolBase& target) { return Parse(kind, p, target); });
}

QZBReturn QZBReadMolData(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                         const QZBinaryIOHandler& handler, QZMolDataRecord kind) {
  return ReadConfRecord(in, mol, length, handler,
                        [&](QZBPayloadStream& p, QZMolBase& conf) { return Parse(kind, p, conf); });
}

bool QZBWriteMolData(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler& handler,
                     QZMolDataRecord kind) {
  // A multi-conformer molecule's groups and roles are written with its conformers.
  if ((IsGroupKind(kind) || kind == Kind::RxnComponent) && IsMultiConformer(mol)) return true;
  // What has nothing to write needs no payload.
  switch (kind) {
    case Kind::SDData:
    case Kind::PDBData:
    case Kind::CIFBlock: return QZWriteEntryList(out, mol, kind, QZMolDataRecordTag(kind, false));
    case Kind::Residue: return true;
    case Kind::ResidueV2:
    case Kind::ResidueV3:
      // Asks whether residues are present before any payload is built, for either version.
      if (!QZBAtomDataKindsOf(mol).residues) return true;
      break;
    case Kind::Group:
    case Kind::GroupPOD:
      if (mol.NumGroups() == 0) return true;
      break;
    case Kind::RxnComponent:
      if (!mol.IsRxn()) return true;
      break;
  }
  return WriteMolRecord(out, mol, QZMolDataRecordTag(kind, false),
                        [&](const QZMolBase& m, QZBScratchStream& payload) { return Build(kind, m, payload, handler); });
}

bool QZBWriteMolData(QZPlatform::qzostream& out, const QZMCMolBase& mol, const QZBinaryIOHandler& handler,
                     QZMolDataRecord kind) {
  if (mol.NumConfs() == 0) return true;
  if (IsGroupKind(kind)) {
    const QZConfBase* active = mol.GetActive();
    if (active == nullptr || active->NumGroups() == 0) return true;
  }
  return WriteConfRecords(out, mol, QZMolDataRecordTag(kind, true), [&](const QZMolBase& conf, QZBScratchStream& payload) {
    // The group record's position tables are sized by the molecule.
    if (kind == Kind::Group &&
        (conf.GetMaxAtomIdx() > mol.GetMaxAtomIdx() || conf.GetMaxBondIdx() > mol.GetMaxBondIdx()))
      return false;
    return Build(kind, conf, payload, handler);
  });
}

// The message is set only on failure. 127 and -128 pass and leave it as it was, 128 takes the
// first branch and -129 the second.
bool QZBCheckSignedByteRange(int value, std::string& message) {
  if (value > 127) {
    message = QZSystem::QZRangeCheckGreaterText(127, value);
    return false;
  }
  if (value < -128) {
    message = QZSystem::QZRangeCheckLessText(-128, value);
    return false;
  }
  return true;
}

}  // namespace QZChem
