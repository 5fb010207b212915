#include "chem/io/read_molecule.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/format_handlers.h"
#include "chem/io/mol_istream.h"
#include "chem/model/cif_block.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/sd_data.h"
#include "chem/perceive/aromaticity.h"
#include "system/error_handler.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

namespace {

// The registered descriptor of the code, or one that reads nothing.
const QZFormatDescriptor& DescriptorOf(unsigned format) {
  static const QZFormatDescriptor none{};
  const QZFormatDescriptor* descriptor = QZFindFormat(format);
  return descriptor != nullptr ? *descriptor : none;
}

// Whether the next queued molecule joins mol as a further conformer, as the format
// decides.
bool NextQueuedJoins(const qzmolistream& in, const QZMCMolBase& mol) {
  const QZMolBase* next = in.PeekPendingMol();
  if (next == nullptr) return false;
  const auto joins = DescriptorOf(in.GetFormat()).joinsQueued;
  return joins == nullptr || joins(mol, *next);
}

// Reads records while the conformer test finds them to be conformers of mol; the first
// one that is not stays pending for the next call. With queuedOnly, the record is
// gathered with the molecules its reader queued that join it (or the queue is gathered
// so), the others staying queued for the next calls, and no further record is read.
bool GatherConformers(qzmolistream& in, QZMCMolBase& mol, bool queuedOnly = false) {
  const unsigned format = in.GetFormat();
  if (!QZIsReadableFormat(format)) {
    QZGlobalErrorHandler.Warning("Format %s was not readable.", QZGetFormatString(format));
    return false;
  }
  const QZConfTestBase& test = in.GetConfTest();
  const std::unique_ptr<QZMolBase> record(QZNewMol(1));
  const bool fresh = mol.NumConfs() == 1 && !mol.HasAtoms();
  if (!fresh) QZGlobalErrorHandler.Warning("Unexpected conformer already in molecule at check cache");

  if (fresh && in.NumPendingMols() != 0) {
    std::unique_ptr<QZMolBase> first = in.PopPendingMol();
    test.MatchesMolecule(*first, *first);  // a test that remembers sees the first record alone
    test.MergeRecord(mol, *first);
    while (queuedOnly ? NextQueuedJoins(in, mol)
                      : in.PeekPendingMol() != nullptr && test.MatchesMolecule(mol, *in.PeekPendingMol())) {
      std::unique_ptr<QZMolBase> next = in.PopPendingMol();
      test.MergeRecord(mol, *next);
    }
    // With queuedOnly the queue held the rest of one record: the next record is the
    // next call's, so that its own queued molecules follow it in order.
    if (in.NumPendingMols() != 0 || queuedOnly) {
      QZMergeConfTagDataIntoMol(mol);
      return true;
    }
  } else {
    if (!in.ReadGraphMol(*record)) {
      mol.Clear();
      return false;
    }
    if (queuedOnly) {
      test.MergeRecord(mol, *record);
      while (NextQueuedJoins(in, mol)) test.MergeRecord(mol, *in.PopPendingMol());
      QZMergeConfTagDataIntoMol(mol);
      return mol.HasAtoms();
    }
    test.MatchesMolecule(*record, *record);
    test.MergeRecord(mol, *record);
    record->Clear();
  }

  for (;;) {
    const std::int64_t offset = in.tell();
    if (!in.ReadGraphMol(*record)) break;
    if (!test.MatchesMolecule(mol, *record)) {
      std::unique_ptr<QZMolBase> next(QZNewMol(1));
      next->Assign(*record);
      in.PushPendingMol(std::move(next), offset);
      break;
    }
    test.MergeRecord(mol, *record);
    record->Clear();
  }
  QZMergeConfTagDataIntoMol(mol);
  return true;
}

// One record per call, or the conformers gathered when the conformer test matches them.
bool ReadOrGatherConformers(qzmolistream& in, QZMCMolBase& mol) {
  return in.GetConfTest().UsesMatching() ? GatherConformers(in, mol) : in.ReadSingleConfMol(mol);
}

}  // namespace

bool qzmolistream::ReadByFormat(QZMolBase& mol) {
  if (format_ == QZFormat::UNDEFINED) {
    QZGlobalErrorHandler.Warning("Input molecule format not correctly defined.");
    return false;
  }
  const QZMolReaderFn read = QZGetFormatHandlers(format_).read;
  if (read == nullptr) {
    QZGlobalErrorHandler.Warning("File format not supported for reading.");
    return false;
  }
  return read(*this, mol, GetFormatFlavor(format_));
}

bool qzmolistream::ReadGraphMol(QZMolBase& mol) {
  const std::uint32_t flavor = format_ < QZFormat::MAXFORMAT ? flavors_[format_] : 0;
  const QZFormatDescriptor& descriptor = DescriptorOf(format_);
  const bool emptyCounts = (flavor & descriptor.keepEmptyRecords) != 0;
  if (std::unique_ptr<QZMolBase> pending = PopPendingMol()) {
    mol.Assign(*pending);
    return true;
  }
  if (format_ == QZFormat::UNDEFINED || QZGetFormatHandlers(format_).read == nullptr) {
    mol.Clear();
    ReadByFormat(mol);  // its warning, once
    return false;
  }

  for (;;) {
    mol.Clear();
    const std::int64_t before = tell();
    recordRefused_ = false;
    const bool read = ReadByFormat(mol);
    if (RefuseDamagedRecord(mol, before)) return false;
    const bool atEnd = AtEndOfInput();
    if (read && (mol.HasAtoms() || emptyCounts)) break;
    // Retries must move on: an attempt that consumed nothing and queued nothing would
    // fail the same way for ever.
    const bool stuck = pending_.empty() && tell() == before;
    if (read) {
      if (atEnd || stuck) break;  // an empty record where nothing follows
      continue;
    }
    if (!atEnd || mol.HasAtoms() || recordRefused_) {
      QZGlobalErrorHandler.Warning("Error reading molecule \"%s\" in %s format.", mol.GetTitle(),
                                   QZGetFormatString(format_));
      CountUnreadableRecord();
    }
    if (atEnd || stuck) {
      mol.Clear();
      return false;
    }
  }

  if (descriptor.appliesAromaticityFlavor)
    QZApplyAromaticityFlavor(mol, flavor, AromaticityModel::Korvane, true, 0, false);
  return emptyCounts || mol.HasAtoms();
}

bool qzmolistream::ReadSingleConfMol(QZMCMolBase& mol) {
  if (std::unique_ptr<QZMolBase> pending = PopPendingMol()) {
    if (pending.get() != &mol) mol.Assign(*pending);
    if (QZConfBase* active = mol.GetActive()) {
      QZDeletePDBData(*active);
      QZDeleteCIFBlock(*active);
    }
    return true;
  }
  QZConfBase* active = mol.GetActive();
  if (active == nullptr) {
    QZGlobalErrorHandler.Warning("No active conformer found for QZMCMolBase passed to QZReadMolecule!");
    return false;
  }
  // The record is read into the molecule, whose active conformer takes its coordinates.
  const bool read = ReadGraphMol(mol);
  QZMergeConfTagDataIntoMol(mol);
  active = mol.GetActive();
  if (active != nullptr && active->HasTitle()) mol.SetTitle(active->GetTitle());
  return read;
}

bool QZReadMolecule(qzmolistream& in, QZMCMolBase& mol) {
  mol.Clear();
  const unsigned format = in.GetFormat();
  const QZFormatDescriptor& descriptor = DescriptorOf(format);
  switch (descriptor.multiRead) {
    case QZMultiRead::None:
      break;
    case QZMultiRead::Single:
      return in.ReadSingleConfMol(mol);
    case QZMultiRead::GatherWhenAsked:
      return ReadOrGatherConformers(in, mol);
    case QZMultiRead::Gather:
      return GatherConformers(in, mol);
    case QZMultiRead::GatherQueued:
      return GatherConformers(in, mol, true);
    case QZMultiRead::Whole: {
      if (descriptor.readWhole == nullptr) break;
      const std::int64_t start = in.tell();
      if (const std::optional<bool> read = descriptor.readWhole(in, mol))
        return !in.RefuseDamagedRecord(mol, start) && *read;
      return ReadOrGatherConformers(in, mol);
    }
  }
  QZGlobalErrorHandler.Warning("Invalid format for QZReadMolecule with an QZMCMolBase (%u): %s", format,
                               QZGetFormatString(format));
  return false;
}

void QZMergeConfTagDataIntoMol(QZMCMolBase& mol) {
  std::unique_ptr<QZConfIter> confs(mol.GetConfs());
  for (; confs->IsValid(); confs->Next()) {
    QZConfBase* conf = confs->Target();
    if (QZHasPDBData(*conf)) {
      QZCopyPDBData(mol, *conf);
      QZDeletePDBData(*conf);
    }
    if (QZHasCIFBlock(*conf)) {
      QZCopyCIFBlock(mol, *conf);
      QZDeleteCIFBlock(*conf);
    }
  }
}

}  // namespace QZChem
