#include "chem/io/mol_string.h"

#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mc_mol.h"
#include "platform/thread_local.h"

namespace QZChem {

namespace {

// The thread's streams; types of their own so that nothing else shares the values.
struct StringInput {
  qzmolistream stream;
};
// Writing its string from the start: a new stream writes standard output, which the
// threads converting molecules must never touch (not even to flush it).
struct StringOutput {
  StringOutput() { stream.openstring(); }
  qzmolostream stream;
};

}  // namespace

bool QZReadMoleculeFromString(QZMCMolBase& mol, unsigned format, std::uint32_t flavor, bool gzip,
                              const std::string& bytes) {
  qzmolistream& in = QZPlatform::QZThreadValue<StringInput>::Get().stream;
  in.UpdateBinaryIOHandler();
  in.close();
  if (!in.SetFormat(format) || !in.SetFlavor(format, flavor) || !in.SetGzip(gzip) || !in.openstring(bytes)) {
    mol.Clear();
    return false;
  }
  const bool read = QZReadMolecule(in, mol);  // clears mol first
  in.close();  // frees the pending molecules and leaves nothing of the bytes to read
  return read;
}

bool QZWriteMoleculeToString(std::string& out, unsigned format, std::uint32_t flavor, bool gzip,
                             const QZMCMolBase& mol) {
  out.clear();
  qzmolostream& os = QZPlatform::QZThreadValue<StringOutput>::Get().stream;
  os.UpdateBinaryIOHandler();
  os.close();
  if (!os.SetFormat(format) || !os.SetFlavor(format, flavor) || !os.openstring(gzip)) return false;
  if (QZWriteConstMolecule(os, mol) != QZWriteCode::Written) return false;
  os.GetStream().flush();
  out = os.GetString();
  return true;
}

}  // namespace QZChem
