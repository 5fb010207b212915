/*
 * Reads and writes XYZ text records and registers both directions as one format table entry. On
 * input, QZReadXYZ parses the text alone, and QZReadXYZRecord then runs the perception steps its
 * flavor selects. On output, WriteConstMolecule copies a multi-conformer molecule, settles the
 * precision once and sends each conformer through the registered write handler, which unpacks the
 * flavor into the plain switches of QZWriteXYZ. The descriptor near the end ties these functions
 * to their default flavors and to the bits each direction accepts.
 */
#include "chem/formats/xyz.h"

#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chem/formats/internal/mol_lists.h"
#include "chem/formats/internal/print.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
#include "chem/model/elements.h"
#include "chem/model/mc_mol.h"
#include "chem/perceive/bond_orders_3d.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/implicit_hydrogens.h"
#include "chem/perceive/rings.h"
#include "system/error_handler.h"
#include "system/string_convert.h"
#include "system/string_edit.h"
#include "system/string_split.h"

namespace QZChem {

using Formats::AtomsOf;
using Formats::Print;
using QZSystem::QZSplitString;
using QZSystem::QZStringToDouble;
using QZSystem::QZStringToUInt;

namespace {

// Output bits only: on input the same values 0x1 and 0x2 ask for formal charges and implicit
// hydrogens, so these names must not test an input flavor.
constexpr std::uint32_t kCharges = 0x1;
constexpr std::uint32_t kSymbols = 0x2;

// Tries the field as a symbol first and as a decimal number second, so "C" and "6" both give 6;
// text that is neither gives 0. The cast keeps isdigit defined for bytes above 127.
unsigned ElementOfField(const std::string& field) {
  const unsigned atomicNum = QZGetAtomicNumFromSymbol(field.c_str());
  if (atomicNum != 0 || !std::isdigit(static_cast<unsigned char>(field[0]))) return atomicNum;
  unsigned number = 0;
  return QZStringToUInt(field, number, 10) ? number : 0;
}


}  // namespace

bool QZReadXYZ(qzmolistream& in, QZMolBase& mol) {
  QZPlatform::qzistream& is = in.GetStream();
  mol.SetDimension(3);
  thread_local std::string line;  // keep their storage from record to record
  thread_local std::vector<std::string> fields;
  unsigned count = 0;
  if (!is.getline(line) || !QZStringToUInt(line, count, 10)) return false;
  if (!is.getline(line)) return false;
  mol.SetTitle(QZSystem::QZTrimSpaces(line));
  // The count alone decides how many lines are consumed, so whatever follows the last atom stays
  // in the stream. A count of 0 succeeds with a title and no atoms.
  for (unsigned i = 0; i < count; ++i) {
    if (!is.getline(line)) return false;
    QZSplitString(fields, line, " \t", true);
    if (fields.empty()) return false;
    const unsigned atomicNum = ElementOfField(fields[0]);
    QZAtomBase* atom = mol.NewAtom(0u);
    // Text that gives no element is kept as the atom's name, and the atom stays at atomic number
    // 0.
    if (atomicNum != 0)
      atom->SetAtomicNum(atomicNum);
    else
      atom->SetName(fields[0]);
    if (fields.size() < 4) return false;
    double xyz[3];
    for (int k = 0; k < 3; ++k)
      if (!QZStringToDouble(fields[static_cast<std::size_t>(k) + 1], xyz[k])) return false;
    mol.SetCoords(atom, xyz);
    double charge = 0.0;
    // A fifth field that is absent or not a number leaves the partial charge unset and the record
    // still succeeds, unlike a bad coordinate, which ends the read.
    if (fields.size() > 4 && QZStringToDouble(fields[4], charge)) atom->SetPartialCharge(charge);
  }
  return true;
}

void QZWriteXYZ(qzmolostream& out, const QZMolBase& mol, bool partialCharges, bool symbols, bool doublePrecision) {
  QZPlatform::qzostream& os = out.GetStream();
  const bool chargeColumn = partialCharges && QZHasPartialCharges(mol);
  os << mol.NumAtoms() << '\n';
  const char* title = mol.GetTitle();
  if (title != nullptr) os << title;
  os << '\n';
  std::string element;
  double xyz[3];
  for (const QZAtomBase* atom : AtomsOf(mol)) {
    const unsigned atomicNum = atom->GetAtomicNum();
    // The element column must not be empty, or a reader splitting on blanks would take x for the
    // element. An atomic number without a symbol is therefore written as digits, and 0 without one
    // as X.
    if (!symbols)
      element = std::to_string(atomicNum);
    else if (*QZGetAtomicSymbol(atomicNum) != '\0')
      element = QZGetAtomicSymbol(atomicNum);
    else
      element = atomicNum != 0 ? std::to_string(atomicNum) : "X";
    mol.GetCoords(atom, xyz);
    if (doublePrecision)
      Print(os, "%-3s %23.18f %23.18f %23.18f", element.c_str(), xyz[0], xyz[1], xyz[2]);
    else
      Print(os, "%-3s %10.5f %10.5f %10.5f", element.c_str(), xyz[0], xyz[1], xyz[2]);
    if (chargeColumn) Print(os, " %6.3f", atom->GetPartialCharge());
    os << '\n';
  }
}

bool QZReadXYZRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  if (!QZReadXYZ(in, mol)) return false;
  // The order matters, as later steps build on earlier ones: ring flags need the bonds found from
  // the coordinates, and hydrogen counts and valence charges depend on the bond orders.
  if ((flavor & QZIFlavor::XYZ::Connectivity) != 0) QZDetermineConnectivity(mol, true);
  if ((flavor & QZIFlavor::XYZ::RingFlags) != 0) QZAssignRingFlags(mol);
  if ((flavor & QZIFlavor::XYZ::BondOrders) != 0) QZAssignBondOrdersFromGeometry(mol);
  if ((flavor & QZIFlavor::XYZ::ImplicitHydrogens) != 0) QZAssignImplicitHydrogenCounts(mol);
  if ((flavor & QZIFlavor::XYZ::FormalCharges) != 0) QZAssignFormalChargesFromValence(mol);
  return true;
}

bool QZWriteXYZRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZWriteXYZ(out, mol, (flavor & kCharges) != 0, (flavor & kSymbols) != 0,
             (flavor & QZOFlavor::XYZ::DoublePrecision) != 0);
  return true;
}

namespace {

using Rule = QZFormatBitsRule;

constexpr std::uint32_t kBothPrecisions = QZOFlavor::XYZ::SinglePrecision | QZOFlavor::XYZ::DoublePrecision;
// The perception a read may ask for.
constexpr std::uint32_t kReadSteps = QZIFlavor::XYZ::FormalCharges | QZIFlavor::XYZ::ImplicitHydrogens |
                                     QZIFlavor::XYZ::BondOrders | QZIFlavor::XYZ::RingFlags |
                                     QZIFlavor::XYZ::Connectivity;

bool RefusesOFlavor(std::uint32_t bits) {
  if ((bits & kBothPrecisions) != kBothPrecisions) return false;
  QZSystem::QZGlobalErrorHandler.Warning(
      "QZOFlavor::XYZ::SinglePrecision and QZOFlavor::XYZ::DoublePrecision are mutually exclusive options");
  return true;
}

// Coordinates stored in double precision are written in double precision unless the
// flavor asks for single precision.
std::uint32_t WriteFlavor(std::uint32_t flavor, const QZMCMolBase& mol) {
  const QZConfBase* active = mol.GetActive();
  // Without an active conformer there is no storage to ask, so the flavor stays as given. For
  // double storage 0x2 becomes 0xA, while 0x6 already asks for single precision and is returned
  // unchanged.
  if (active == nullptr || (flavor & QZOFlavor::XYZ::SinglePrecision) != 0) return flavor;
  const void* xyz = nullptr;
  const unsigned precision = active->GetCoordStorage(xyz);
  return precision == 2 || precision == 3 ? flavor | QZOFlavor::XYZ::DoublePrecision : flavor;
}

// Every conformer as it is, without the per-conformer title and data of the other
// formats, in the precision the molecule stores.
std::optional<unsigned> WriteConstMolecule(qzmolostream& out, const QZMCMolBase& mol) {
  const QZMolWriterFn write = QZGetFormatHandlers(QZFormat::XYZ).write;
  // The write handler takes a non-const molecule, so it works on a copy. The copy must outlive the
  // conformer pointers gathered below.
  const std::unique_ptr<QZMCMolBase> copy(mol.CreateCopy());
  const std::uint32_t flavor = WriteFlavor(out.GetFormatFlavor(QZFormat::XYZ), *copy);
  std::unique_ptr<QZConfIter> confs(copy->GetConfs());
  std::vector<QZConfBase*> conformers;
  for (; confs->IsValid(); confs->Next()) conformers.push_back(confs->Target());
  for (QZConfBase* conf : conformers) {
    write(out, *conf, flavor);
    out.GetStream().flush();
  }
  return QZWriteCode::Written;
}

std::unique_ptr<QZTokenizerBase> XYZTokenizer(std::uint32_t) { return std::make_unique<QZXYZTokenizer>(); }

// The default output flavor, 0x4003, holds neither precision bit, which leaves that choice to
// WriteFlavor.
constexpr QZFormatDescriptor kXYZ{
    .code = QZFormat::XYZ,
    .record = {"XYZ", {"xyz"}, true, true, QZGenericFlavor::PerceiveRings | kReadSteps,
               QZGenericFlavor::PerceiveRings | kCharges | kSymbols, Rule::Subset(kReadSteps),
               Rule::Subset(kCharges | kSymbols | kBothPrecisions), true},
    .read = &QZReadXYZRecord,
    .write = &QZWriteXYZRecord,
    .tokenizer = &XYZTokenizer,
    .multiRead = QZMultiRead::GatherWhenAsked,
    .multiWrite = QZMultiWrite::EachConformer,
    .writeConst = &WriteConstMolecule,
    .writeFlavor = &WriteFlavor,
    .refusesOFlavor = &RefusesOFlavor,
};

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kXYZ);

}  // namespace

}  // namespace QZChem
