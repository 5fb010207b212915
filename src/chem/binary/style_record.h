#pragma once
// The style record of a molecule, "QZStyleList2": its display styles as the text of
// the styles object (QZStylesJSONString, chem/model/style_data.h), the whole payload.
//
// A graph molecule carries it in its "QZMolBase" record; a multi-conformer molecule in
// its multi-conformer record, after the conformer records (the text names conformers),
// so its graph record leaves it out. A molecule whose style list is empty writes no
// record: the reader refuses a styles object without styles.

#include <cstdint>
#include <memory>

#include "chem/binary/io_handler.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"

namespace QZChem {

// Parses the text into the molecule's styles, which are not cleared first: 0; 4 for a
// cut payload; 2 for text that is not JSON (after the warning "JSON parse error offset
// %d: %s"; the styles stay as they were) or that is not a styles object (after the
// style reader's warning; the styles are removed). T is QZMolBase or QZMCMolBase.
template <class T>
class QZStyleReadFxn final : public QZReadFxn<T> {
 public:
  const char* GetTag() const override { return "QZStyleList2"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<QZStyleReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, T& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override;
};

// Writes the record of a molecule with styles; the graph-molecule writer passes over
// multi-conformer molecules.
template <class T>
class QZStyleWriteFxn final : public QZWriteFxn<T> {
 public:
  const char* GetTag() const override { return "QZStyleList2"; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<QZStyleWriteFxn>(*this); }
  bool Write(QZPlatform::qzostream& out, const T& mol, const QZBinaryIOHandler& handler) const override;
};

using QZMolStyleReadFxn = QZStyleReadFxn<QZMolBase>;
using QZMolStyleWriteFxn = QZStyleWriteFxn<QZMolBase>;
using QZMCMolStyleReadFxn = QZStyleReadFxn<QZMCMolBase>;
using QZMCMolStyleWriteFxn = QZStyleWriteFxn<QZMCMolBase>;

}  // namespace QZChem
