/*
 * Carries a molecule's display styles to and from records as one JSON text. Two local functions do
 * the work for graph and multi-conformer molecules alike, and the class methods only forward to
 * them, except that the graph writer first turns multi-conformer molecules away.
 */
#include "chem/binary/style_record.h"

#include <string>
#include <string_view>

#include "chem/binary/payload_stream.h"
#include "chem/binary/record_framing.h"
#include "chem/model/mol_style.h"
#include "chem/model/style_data.h"
#include "system/type_id.h"

namespace QZChem {

namespace {

QZBReturn ReadStyles(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                     const QZBinaryIOHandler& handler) {
  // An empty record succeeds without reaching the parser, so the styles already present stay.
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) {
    // The view has to be taken before Consume, since Remaining() gives the text's length only
    // until then.
    const std::string_view text(payload.Data(), payload.Remaining());
    payload.Consume(payload.Remaining());
    return QZParseStylesJSON(mol, text, false) ? QZBSuccess : QZBCheckFailed;
  });
}

bool WriteStyles(QZPlatform::qzostream& out, const QZMolBase& mol, const char* tag) {
  if (!QZHasStyles(mol) || QZGetStyleList(mol).empty()) return true;
  const std::string text = QZStylesJSONString(mol);
  if (text.empty()) return true;
  return QZBWriteTag(out, tag) && QZBWritePayloadLength(out, text.size(), tag) &&
         QZBWriteBytes(out, text.data(), text.size());
}

}  // namespace

template <class T>
QZBReturn QZStyleReadFxn<T>::Read(QZPlatform::qzistream& in, T& mol, std::uint64_t length,
                                  const QZBinaryIOHandler& handler) const {
  return ReadStyles(in, mol, length, handler);
}

template <>
bool QZMolStyleWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  // A multi-conformer molecule's styles name its conformers: its own writer has them.
  if (mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)) return true;
  return WriteStyles(out, mol, GetTag());
}

template <>
bool QZMCMolStyleWriteFxn::Write(QZPlatform::qzostream& out, const QZMCMolBase& mol, const QZBinaryIOHandler&) const {
  return WriteStyles(out, mol, GetTag());
}

// The reader's template body is visible only here, so these instantiations provide it to users of
// the header; another molecule type would need its own line.
template class QZStyleReadFxn<QZMolBase>;
template class QZStyleReadFxn<QZMCMolBase>;

}  // namespace QZChem
