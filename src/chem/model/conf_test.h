#pragma once
// Conformer tests: whether a record read by a molecule input stream is another
// conformer of the multi-conformer molecule being filled, and how a record is merged
// into that molecule. Every input stream owns one; it starts with QZDefaultConfTest.

#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"

namespace QZChem {

class QZConfTestBase {
 public:
  virtual ~QZConfTestBase() = default;

  // True when the record is another conformer of the molecule read so far.
  virtual bool MatchesMolecule(const QZMolBase& current, const QZMolBase& record) const = 0;
  // True when a stream gathers records into conformers by asking MatchesMolecule.
  virtual bool UsesMatching() const;
  // Puts the record into the molecule; false when nothing was merged.
  virtual bool MergeRecord(QZMCMolBase& mol, QZMolBase& record) const = 0;
  virtual QZConfTestBase* CreateCopy() const = 0;

 protected:
  QZConfTestBase() = default;
  QZConfTestBase(const QZConfTestBase&) = default;
  QZConfTestBase& operator=(const QZConfTestBase&) = default;
};

// Never gathers: each record is a molecule of its own. MergeRecord refuses a record
// without atoms; adds the record as a new conformer to a molecule with atoms; otherwise
// makes the molecule a copy of the record (Assign) whose title and generic data stay
// with the conformer: the molecule's own title is emptied and of its own generic data
// only the last "MDLParity" and the last "QZGroup" item remain.
class QZDefaultConfTest final : public QZConfTestBase {
 public:
  QZDefaultConfTest() = default;

  bool MatchesMolecule(const QZMolBase& current, const QZMolBase& record) const override;
  bool UsesMatching() const override;
  bool MergeRecord(QZMCMolBase& mol, QZMolBase& record) const override;
  QZDefaultConfTest* CreateCopy() const override { return new QZDefaultConfTest; }
};

}  // namespace QZChem
