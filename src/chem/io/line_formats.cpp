#include "chem/io/internal/line_formats.h"

#include <string>

#include "chem/io/flavor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/write_molecule.h"
#include "chem/model/formula.h"
#include "chem/model/mol.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"

namespace QZChem {

namespace {

constexpr std::uint32_t kStrict = 0x1;
constexpr std::uint32_t kKeepBondOrders = 0x2;
// Output bits that ask for stereo: taken from 3D coordinates before writing.
constexpr std::uint32_t kWritesStereo = 0x8 | 0x10;
// Bits of the SMILES output flavor that the SMILES writer reads.
constexpr std::uint32_t kSmilesWriterBits = 0x1FFF;

bool ReadLine(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor, bool extended) {
  thread_local std::string line;  // keeps its storage from record to record
  if (!in.GetStream().getline(line)) return false;
  if (line.empty() || line[0] == '#' || line[0] == ' ' || line[0] == '\t') return false;
  QZSmilesParseOptions options;
  options.keepAromaticBondOrders = (flavor & kKeepBondOrders) != 0;
  options.strict = (flavor & kStrict) != 0;
  options.extendedTitle = extended;
  return QZReadSmiles(mol, line, &options);
}

// The text, then a blank and the title when there is one, then a line end.
void WriteTitledLine(qzmolostream& out, const std::string& text, const char* title) {
  QZPlatform::qzostream& os = out.GetStream();
  os.write(text);
  if (title != nullptr && *title != '\0') {
    os << ' ';
    os << title;
  }
  os << '\n';
}

}  // namespace

bool QZReadSmilesLine(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  return ReadLine(in, mol, flavor, false);
}

bool QZReadCXSmilesLine(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  return ReadLine(in, mol, flavor, true);
}

bool QZWriteSmilesLine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZApplyAromaticityFlavor(mol, flavor, AromaticityModel::Korvane, true, 0, false);
  if ((flavor & kWritesStereo) != 0 && mol.GetDimension() > 2) QZ3DToStereoForWriting(mol, false, "QZWriteMolecule");
  thread_local std::string text;  // keeps its storage from record to record
  QZWriteSmiles(text, mol, flavor & kSmilesWriterBits);
  if (text.empty()) return false;
  WriteTitledLine(out, text, mol.GetTitle());
  return true;
}

bool QZWriteFormulaLine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  std::string text;
  QZGetMolecularFormula(text, mol, false);
  WriteTitledLine(out, text, (flavor & 0x1) != 0 ? mol.GetTitle() : nullptr);
  return true;
}

}  // namespace QZChem
