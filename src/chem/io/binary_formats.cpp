/*
 * Reads and writes single molecules as tagged binary records. Both directions share one handler
 * table, built on first use. Reading takes the record head first, uses its tag to find a reader
 * and passes that reader the body length; failures become a warning and false. Writing picks the
 * record by the object's type.
 */
#include "chem/io/internal/binary_formats.h"

#include <new>
#include <string>

#include "chem/binary/io_handler.h"
#include "chem/binary/mol_records.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;

// Filled once, then only read.
const QZBinaryIOHandler& Handler() {
  // Initialization of a function-local static runs once even when threads race here, and both
  // statics last until the program ends, so the returned reference stays valid.
  static const QZBinaryIOHandler& handler = []() -> const QZBinaryIOHandler& {
    static QZBinaryIOHandler filled;
    QZRunBinaryDefaultInitializers(filled);
    return filled;
  }();
  return handler;
}

void ReportFailure(QZBReturn code) {
  QZGlobalErrorHandler.Warning("Error reading from QZBinary v2, return value was \"%s\"", QZBReturnToString(code));
}

}  // namespace

bool QZReadBinaryGraphMol(qzmolistream& in, QZMolBase& mol, std::uint32_t) {
  QZPlatform::qzistream& stream = in.GetStream();
  const QZBinaryIOHandler& handler = Handler();
  try {
    std::string tag;
    std::uint8_t code = 0;
    std::uint64_t length = 0;
    QZBReturn result = QZBReadRecordHead(stream, tag, code, length);
    if (result != QZBSuccess) {
      // A head that cannot be read at the end of the stream returns false without a warning, so a
      // loop reading until false ends quietly.
      if (!stream.eof()) ReportFailure(result);
      return false;
    }
    const auto* reader =
        dynamic_cast<const QZReadFxn<QZMolBase>*>(handler.FindReader(tag, QZSystem::QZTypeId<QZMolBase>));
    // The cast gives null when no reader of this exact kind is found. The body is still consumed
    // by its length, which leaves the stream at the next record.
    if (tag != "QZMolBase" || reader == nullptr) {
      // Multi-conformer records are not read here yet: skip the record.
      handler.GetDefaultReader().Read(stream, length);
      ReportFailure(QZBIncorrectHandlerType);
      return false;
    }
    result = reader->Read(stream, mol, length, handler);
    if (result != QZBSuccess) {
      ReportFailure(result);
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    QZGlobalErrorHandler.Warning("Reading QZB file failed due to insufficient memory");
    return false;
  }
}

bool QZWriteBinaryGraphMol(qzmolostream& out, QZMolBase& mol, std::uint32_t) {
  // Until multi-conformer records are written, a multi-conformer molecule is written as a
  // graph molecule holding its active conformer's coordinates.
  if (mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)) {
    const QZGraphMolecule copy(mol);
    return QZWriteBinaryObjectByType(out.GetStream(), copy, Handler());
  }
  return QZWriteBinaryObjectByType(out.GetStream(), mol, Handler());
}

}  // namespace QZChem
