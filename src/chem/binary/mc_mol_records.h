#pragma once
// The multi-conformer molecule's record and its per-conformer children.
//
// A multi-conformer molecule is one record: "QZMCMolBase", or "zQZMCMolBase" /
// "zstdQZMCMolBase" when its payload is compressed as a whole with gzip / zstd. The
// payload is a run of nested records, written in this order and read in any order:
//   1. "QZMolBase": the graph, written by the graph-molecule chain (mol_records.h)
//   2. one coordinate record for all conformers (conf_coord_records.h)
//   3. "QZConfPOD": the generic data (the title included) of one conformer, one record
//      per conformer that has any; it opens with the conformer's position
//   4. "QZConfEnergy": the energies of all conformers, as floats
//   5. "QZConfDimension": the dimensions of all conformers, one byte each
//   6. "QZStyleList2": the display styles (style_record.h)
//   7. records kept unread from an earlier read, written back as they came
// Per-conformer records name conformers by their position in iteration order; a read
// molecule's conformers are numbered in file order, so position and index agree.
//
// A compressed payload that cannot be decompressed whole, within the handler's maximum
// record size, fails the record: nothing of it is parsed.

#include <cstdint>
#include <memory>

#include "chem/binary/io_handler.h"
#include "chem/binary/record_functions.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"

namespace QZChem {

// The child records of this file.
enum class QZMCMolRecord {
  ConfPOD,
  ConfEnergy,
  ConfDimension,
};

// The record's tag ("QZConfPOD", ...).
const char* QZMCMolRecordTag(QZMCMolRecord kind);

// Reads the outer record under the tag it was made with ("QZMCMolBase", "zQZMCMolBase"
// or "zstdQZMCMolBase"): the nested records into the molecule, which is not cleared
// first, until one fails. Its code, or 0; 4 after the warning "Missing data for
// QZMCMolBase record, %lu bytes read, expected %lu bytes" for a cut payload, or after
// "Unable to decompress QZMCMolBase record" for a compressed payload that is damaged,
// cut or larger than the handler's maximum record size once decompressed.
class QZMCMolBaseReadFxn final : public QZReadFxn<QZMCMolBase> {
 public:
  // The tag is not copied: it must live as long as the function and its clones.
  explicit QZMCMolBaseReadFxn(const char* tag) : tag_(tag) {}

  const char* GetTag() const override { return tag_; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZMCMolBaseReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;

 private:
  const char* tag_;
};

// Reads the nested "QZMolBase" record: its records into the graph part of the molecule.
// A record that leaves the molecule without conformers gets one empty conformer added
// and ends the read with 7.
class QZMCMolBaseGroupReadFxn final : public QZReadFxn<QZMCMolBase> {
 public:
  const char* GetTag() const override { return "QZMolBase"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZMCMolBaseGroupReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// Readers: "QZConfPOD" gives 1 for a position no conformer has; "QZConfEnergy" and
// "QZConfDimension" give 4 when their count differs from the number of conformers or
// their payload from what the count needs.
template <QZMCMolRecord Kind>
class QZMCMolRecordReadFxn final : public QZReadFxn<QZMCMolBase> {
 public:
  const char* GetTag() const override { return QZMCMolRecordTag(Kind); }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZMCMolRecordReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// Writers: nothing for conformers without data, for energies that are all 0 (or NaN)
// and for dimensions that are all 3.
template <QZMCMolRecord Kind>
class QZMCMolRecordWriteFxn final : public QZWriteFxn<QZMCMolBase> {
 public:
  const char* GetTag() const override { return QZMCMolRecordTag(Kind); }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZMCMolRecordWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const QZMCMolBase& mol, const QZBinaryIOHandler& handler) const override;
};

using QZMCMolConfPODReadFxn = QZMCMolRecordReadFxn<QZMCMolRecord::ConfPOD>;
using QZMCMolConfPODWriteFxn = QZMCMolRecordWriteFxn<QZMCMolRecord::ConfPOD>;
using QZMCMolConfEnergyReadFxn = QZMCMolRecordReadFxn<QZMCMolRecord::ConfEnergy>;
using QZMCMolConfEnergyWriteFxn = QZMCMolRecordWriteFxn<QZMCMolRecord::ConfEnergy>;
using QZMCMolConfDimensionReadFxn = QZMCMolRecordReadFxn<QZMCMolRecord::ConfDimension>;
using QZMCMolConfDimensionWriteFxn = QZMCMolRecordWriteFxn<QZMCMolRecord::ConfDimension>;

// The conformer at a position of the molecule's conformers, or null (constant time on
// a molecule whose conformers are numbered in order).
QZConfBase* QZBConfAt(const QZMCMolBase& mol, std::uint64_t position);

// Keeps at least one conformer on the molecule: when the scope ends, by any way, a
// molecule without conformers gets one empty conformer. Every reader that replaces the
// conformers holds one.
class QZBKeepOneConf {
 public:
  explicit QZBKeepOneConf(QZMCMolBase& mol) noexcept : mol_(mol) {}
  QZBKeepOneConf(const QZBKeepOneConf&) = delete;
  QZBKeepOneConf& operator=(const QZBKeepOneConf&) = delete;
  ~QZBKeepOneConf();

 private:
  QZMCMolBase& mol_;
};

// Registers the pair that reads and writes generic-data items holding a multi-conformer
// molecule ("QZBaseQZMol"), where the value's record functions are known.
bool QZBAddMCMolDataFunctions(QZBinaryIOHandler& handler);

// The collecting writer of multi-conformer molecules: "zstdQZMCMolBase" when zstd is
// set, else "zQZMCMolBase" when gzip is set, else "QZMCMolBase". floatTorsions lets the
// float-precision compressed torsion writer take part in the coordinate choice.
std::unique_ptr<QZCollectWriteFxn<QZMCMolBase>> QZMakeMCMolWriteChain(bool gzip, bool zstd, bool floatTorsions);

// Reads one record into a multi-conformer molecule, as QZReadBinaryMolecule does for
// graph molecules.
QZBReturn QZReadBinaryMCMolecule(QZPlatform::qzistream& in, QZMCMolBase& mol, const QZBinaryIOHandler& handler);
// Writes a multi-conformer molecule with the handler's first writer of them.
bool QZWriteBinaryMCMolecule(QZPlatform::qzostream& out, const QZMCMolBase& mol, const QZBinaryIOHandler& handler);

}  // namespace QZChem
