#pragma once
// Titles of molecule records without reading the molecules.
//
// The title handler reads from a graph or multi-conformer molecule record only what its
// title needs: the molecule's title, the number of conformers and the title of the
// conformer that the coordinate record names as active. The Cartesian records state it
// before their data; for the torsion records, which state it after their data, it is the
// first conformer. Every other record of both molecule chains is skipped unread. Records
// of no chain are kept as usual.

#include <cstdint>
#include <memory>
#include <string>

#include "chem/binary/io_handler.h"
#include "chem/model/mc_mol.h"

namespace QZChem {

// Conformer counts of the coordinate records without their coordinates: the molecule's
// conformers are replaced by as many empty ones as the record holds, the active one as
// the record names it (Cartesian) or the first (torsions). Success, or QZBIncorrectSize
// for a count that cannot be read, is 0 or is more than the rest of the payload can hold
// (its conformers are not made).
//
// The Cartesian records: count, active position and byte-order byte, then the values of
// each conformer, valueBytes (4 float, 8 double, 2 half float) each.
class QZMCMolCartConfNumConfsReadFxn final : public QZReadFxn<QZMCMolBase> {
 public:
  explicit QZMCMolCartConfNumConfsReadFxn(const char* tag = "QZMCMolCartConf", unsigned valueBytes = 4)
      : tag_(tag), valueBytes_(valueBytes) {}
  const char* GetTag() const override { return tag_; }
  std::unique_ptr<QZReadFxnBase> Clone() const override;
  QZBReturn Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;

 private:
  const char* tag_;
  unsigned valueBytes_;
};

// The torsion records: a plain record has a marker byte before its count and at least one
// byte per conformer; a compressed one starts with its count and codes each conformer in
// at least one bit.
class QZMCMolConfTorsionsNumConfsReadFxn final : public QZReadFxn<QZMCMolBase> {
 public:
  explicit QZMCMolConfTorsionsNumConfsReadFxn(const char* tag = "QZConfTorsion", bool compressed = false)
      : tag_(tag), compressed_(compressed) {}
  const char* GetTag() const override { return tag_; }
  std::unique_ptr<QZReadFxnBase> Clone() const override;
  QZBReturn Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;

 private:
  const char* tag_;
  bool compressed_;
};

// Built once on first use, then only read, by any number of threads.
const QZBinaryIOHandler& QZBTitleHandler();

// The title of one whole record (tag, length and payload) as GetTitle of the molecule read
// from it gives it: the molecule's own title, else its active conformer's. Empty when
// the record cannot be read.
std::string QZBRecordTitle(const std::string& record);

}  // namespace QZChem
