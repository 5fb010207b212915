// The SMILES line formats (codes 1, 5, 6, 9), extended SMILES (27) and the molecular
// formula (10, written only): one line per molecule, the title after a blank.

#include <cstdint>
#include <memory>
#include <string>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
#include "chem/model/formula.h"
#include "chem/model/mol.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using Rule = QZFormatBitsRule;
namespace Out = QZOFlavor::SMI;

// Input bits of the SMILES formats.
constexpr std::uint32_t kStrict = 0x1;
constexpr std::uint32_t kKeepBondOrders = 0x2;
// Output bits that ask for stereo: taken from 3D coordinates before writing.
constexpr std::uint32_t kWritesStereo = Out::AtomStereo | Out::BondStereo;
// Bits of the SMILES output flavor that the SMILES writer reads.
constexpr std::uint32_t kSmilesWriterBits = Out::All;
// The output bit of the molecular formula: the title after it.
constexpr std::uint32_t kFormulaTitle = 0x1;
constexpr std::uint32_t kPerceiveRings = QZGenericFlavor::PerceiveRings;

bool ReadLine(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor, bool extended) {
  thread_local std::string line;  // keeps its storage from record to record
  const std::uint64_t number = in.NextLineNumber();
  std::size_t nul = std::string::npos;
  if (!in.GetStream().getline(line, nul)) return false;
  in.LinesRead(number, 1);
  // A NUL byte is no character of a SMILES or a title: the line is damaged, and reading
  // it without the byte would hand out a different molecule.
  if (nul != std::string::npos) {
    if (number != 0)
      QZSystem::QZGlobalErrorHandler.Warning("SMILES line %llu holds a NUL byte at column %zu; the record is refused",
                                             static_cast<unsigned long long>(number), nul + 1);
    else
      QZSystem::QZGlobalErrorHandler.Warning("A SMILES line holds a NUL byte at column %zu; the record is refused",
                                             nul + 1);
    in.RefuseRecord();
    return false;
  }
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

// One line of SMILES (the rest of the line is the title). An empty line, one that begins
// with '#', a blank or a tab, and the end of the input give false.
bool ReadSmilesLine(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  return ReadLine(in, mol, flavor, false);
}

// The same with the extension block of enhanced stereo groups after the SMILES.
bool ReadCXSmilesLine(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  return ReadLine(in, mol, flavor, true);
}

// The molecule's SMILES under the flavor (its generic bits perceived first, stereo taken
// from 3D coordinates when the flavor writes stereo) and its title after a blank, as one
// line. A molecule whose text is empty writes nothing and gives false.
bool WriteSmilesLine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZApplyAromaticityFlavor(mol, flavor, AromaticityModel::Korvane, true, 0, false);
  if ((flavor & kWritesStereo) != 0 && mol.GetDimension() > 2) QZ3DToStereoForWriting(mol, false, "QZWriteMolecule");
  thread_local std::string text;  // keeps its storage from record to record
  QZWriteSmiles(text, mol, flavor & kSmilesWriterBits);
  if (text.empty()) return false;
  WriteTitledLine(out, text, mol.GetTitle());
  return true;
}

// The molecular formula as one line, with kFormulaTitle followed by a blank and the title.
bool WriteFormulaLine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  std::string text;
  QZGetMolecularFormula(text, mol, false);
  WriteTitledLine(out, text, (flavor & kFormulaTitle) != 0 ? mol.GetTitle() : nullptr);
  return true;
}

std::unique_ptr<QZTokenizerBase> SmilesTokenizer(std::uint32_t) { return std::make_unique<QZSMILESTokenizer>(); }

// The SMILES codes differ in their record and default flavors only.
constexpr QZFormatDescriptor SmilesFormat(unsigned code, QZFormatRecord record, QZMolReaderFn read) {
  return {
      .code = code,
      .record = record,
      .read = read,
      .write = &WriteSmilesLine,
      .tokenizer = &SmilesTokenizer,
      .multiRead = QZMultiRead::Single,
      .multiWrite = QZMultiWrite::ActiveConformer,
  };
}

constexpr Rule kReadBits = Rule::Subset(kStrict | kKeepBondOrders);
constexpr Rule kWriteBits = Rule::Subset(Out::All);

// clang-format off
constexpr QZFormatDescriptor kSMI = SmilesFormat(QZFormat::SMI,
    {"Canonical stereo SMILES", {"smi"}, true, true, kPerceiveRings, kPerceiveRings | Out::Default, kReadBits,
     kWriteBits, false},
    &ReadSmilesLine);
constexpr QZFormatDescriptor kUSM = SmilesFormat(QZFormat::USM,
    {"Non-Canonical non-stereo SMILES", {"usm"}, true, true, kPerceiveRings, kPerceiveRings | Out::RGroups | Out::AtomMaps,
     Rule::Subset(0), kWriteBits, false},
    &ReadSmilesLine);
constexpr QZFormatDescriptor kISM = SmilesFormat(QZFormat::ISM,
    {"Canonical stereo SMILES", {"ism", "isosmi"}, true, true, kPerceiveRings, kPerceiveRings | Out::Default,
     Rule::Subset(0), kWriteBits, false},
    &ReadSmilesLine);
constexpr QZFormatDescriptor kCAN = SmilesFormat(QZFormat::CAN,
    {"Canonical non-stereo SMILES", {"can"}, true, true, kPerceiveRings,
     kPerceiveRings | Out::RGroups | Out::AtomMaps | Out::Canonical, Rule::Subset(0), kWriteBits, false},
    &ReadSmilesLine);
constexpr QZFormatDescriptor kCXSMILES = SmilesFormat(QZFormat::CXSMILES,
    {"Chemaxon Extended SMILES", {"cxsmiles"}, true, true, kPerceiveRings, kPerceiveRings | Out::Default | Out::StereoGroups,
     kReadBits, kWriteBits, false},
    &ReadCXSmilesLine);
// clang-format on

constexpr QZFormatDescriptor kMF{
    .code = QZFormat::MF,
    .record = {"Molecular Formula", {"mf"}, false, true, kPerceiveRings, kPerceiveRings | kFormulaTitle, Rule::Never(),
               Rule::Subset(kFormulaTitle), true},
    .write = &WriteFormulaLine,
    .multiWrite = QZMultiWrite::ActiveConformer,
};

[[maybe_unused]] const bool kRegistered = [] {
  for (const QZFormatDescriptor* format : {&kSMI, &kUSM, &kISM, &kCAN, &kCXSMILES, &kMF}) QZRegisterFormat(*format);
  return true;
}();

}  // namespace

}  // namespace QZChem
