#include "chem/formats/macromodel.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chem/formats/internal/mol_lists.h"
#include "chem/formats/internal/pdb_columns.h"
#include "chem/formats/internal/print.h"
#include "chem/formats/range_error.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/macromodel_header.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "chem/model/residue_order.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/macromodel_types.h"
#include "chem/residue/perceive_residues.h"
#include "system/error_handler.h"
#include "system/string_edit.h"

namespace QZChem {

using Formats::AtomsOf;
using Formats::Print;
using QZPDBColumns::Column;
using QZPDBColumns::Columns;
using QZSystem::QZGlobalErrorHandler;

namespace {

// Only this much of a line counts; the rest is ignored.
constexpr std::size_t kHeaderWidth = 80;
constexpr std::size_t kAtomLineWidth = 132;
constexpr unsigned kBondFields = 6;
constexpr int kLastType = 102;  // the highest type with an element

// What an atom type says of its atom; 0 for "not set" (no type sets 0 hydrogens or a
// zero charge).
struct TypeInfo {
  unsigned element;
  unsigned hydrogens;
  int charge;
};

// The element, implicit hydrogens and formal charge of a MacroModel atom type; element 0
// for a type without an element.
TypeInfo TypeInfoOf(int type) {
  if (type >= 73 && type <= 78) return {25, 0, type - 71};  // Mn(II) to Mn(VII)
  if (type >= 88 && type <= 91) return {42, 0, type - 85};  // Mo(III) to Mo(VI)
  switch (type) {
    case 1: case 2: case 3: case 12: case 14: return {6, 0, 0};
    case 4: case 7: case 9: return {6, 1, 0};
    case 5: case 8: return {6, 2, 0};
    case 6: return {6, 3, 0};
    case 10: return {6, 0, -1};
    case 11: return {6, 0, 1};
    case 15: case 16: case 23: return {8, 0, 0};
    case 17: return {8, 1, 0};
    case 18: return {8, 0, -1};
    case 19: return {8, 2, 0};
    case 20: case 21: return {8, 0, 1};
    case 24: case 25: case 26: case 40: return {7, 0, 0};
    case 27: case 29: return {7, 1, 0};
    case 28: case 30: return {7, 2, 0};
    case 31: case 32: return {7, 0, 1};
    case 33: case 36: return {7, 1, 1};
    case 34: case 37: return {7, 2, 1};
    case 35: return {7, 3, 1};
    case 38: case 39: return {7, 0, -1};
    case 41: case 42: case 43: case 44: case 45: case 48: return {1, 0, 0};
    case 49: case 101: return {16, 0, 0};
    case 50: return {16, 1, 0};
    case 51: return {16, 0, -1};
    case 100: return {16, 0, 1};
    case 53: return {15, 0, 0};
    case 54: case 55: return {5, 0, 0};
    case 56: return {9, 0, 0};
    case 57: return {17, 0, 0};
    case 102: return {17, 0, -1};
    case 58: return {35, 0, 0};
    case 59: return {53, 0, 0};
    case 60: return {14, 0, 0};
    case 65: return {3, 0, 1};
    case 66: return {11, 0, 1};
    case 67: return {19, 0, 1};
    case 68: return {37, 0, 1};
    case 69: return {55, 0, 1};
    case 70: return {20, 0, 2};
    case 71: return {56, 0, 2};
    case 72: return {12, 0, 2};
    case 79: return {26, 0, 2};
    case 80: return {26, 0, 3};
    case 81: return {27, 0, 2};
    case 82: return {27, 0, 3};
    case 83: return {28, 0, 2};
    case 84: return {28, 0, 3};
    case 85: return {29, 0, 1};
    case 86: return {29, 0, 2};
    case 87: return {30, 0, 2};
    default: return {0, 0, 0};
  }
}

// The type of the table above for an atom that the MacroModel typing leaves without one
// (ions and metals among them): of the types of its element, the one whose charge is
// nearest to the atom's (the lower type number on a tie); 0 when the element has none.
int TableTypeOf(unsigned element, int charge) {
  int best = 0;
  int bestDistance = 0;
  for (int type = 1; type <= kLastType; ++type) {
    const TypeInfo info = TypeInfoOf(type);
    if (info.element != element) continue;
    const int distance = info.charge > charge ? info.charge - charge : charge - info.charge;
    if (best == 0 || distance < bestDistance) {
      best = type;
      bestDistance = distance;
    }
  }
  return best;
}

// The residue code letter of column 95: the one-letter code of the twenty standard
// amino acids, MacroModel's own letters for the rest.
char ResidueCode(const QZResidue& residue) {
  const unsigned index = QZGetResidueIndex(residue);
  if (index >= 1 && index <= 20) return QZGetAminoAcidOneLetterCode(index);
  switch (index) {
    case 22: return 'B';
    case 23: return 'Z';
    case 25: case 26: return 'C';
    case 29: case 30: case 31: return 'H';
    case 35: return 'a';
    case 36: return 'b';
    case 37: return 'c';
    case 39: return 'p';
    case 40: return 'd';
    case 50: return 'e';
    case 51: return 'h';
    case 52: return 'f';
    case 53: return 'l';
    case 54: return 'j';
    case 55: return 'm';
    case 56: return 'i';
    case 57: return 'g';
    case 58: return 'k';
    case 59: return 'n';
    case 60: return 'o';
    case 71: return '8';
    case 75: return '9';
    case 76: return 'J';
    case 77: return 'O';
    case 78: return 'U';
    case 84: return '1';
    case 85: return '7';
    case 87: return '2';
    case 89: return '3';
    case 113: return '0';
    default: return 'X';
  }
}

// Amino acids and the five standard nucleotides are not hetero groups.
bool IsStandardResidue(unsigned index) {
  if (QZGetAminoAcidOneLetterCode(index) != '\0') return true;
  return index == 35 || index == 36 || index == 37 || index == 39 || index == 40;
}

// A bond field of the line of atom `from` (0-based) naming a later atom.
struct BondRecord {
  unsigned from;
  unsigned to;
  unsigned order;
};

// The atom's residue from the line's residue fields, when its name is not blank.
void ReadResidue(std::string_view line, QZAtomBase& atom) {
  std::string name(Columns(line, 120, 4));
  if (name.size() == 4 && name[3] == ' ') name.pop_back();
  if (name.find_first_not_of(' ') >= 3) return;
  QZResidue residue;
  residue.SetName(name);
  residue.SetChainID(std::string(1, Column(line, 96)));
  residue.SetResidueNumber(QZParseFixedInt(Columns(line, 90, 5), 5));
  residue.SetHetero(!IsStandardResidue(QZGetResidueIndex(name)));
  QZAtomSetResidue(atom, residue);
}

// Reads the rest of an atom line: coordinates, and on full lines the partial charge,
// residue and atom name.
void ReadAtomFields(std::string_view line, QZMolBase& mol, QZAtomBase& atom) {
  using QZPDBColumns::Float;
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  if (line.size() >= 64) xyz[0] = Float(Columns(line, 54, 11));
  if (line.size() >= 76) xyz[1] = Float(Columns(line, 66, 11));
  if (line.size() >= 88) xyz[2] = Float(Columns(line, 78, 11));
  mol.SetCoords(&atom, xyz);
  if (line.size() < 88) return;
  if (line.size() >= 109) atom.SetPartialCharge(Float(Columns(line, 101, 9)));
  if (line.size() >= 123) ReadResidue(line, atom);
  if (line.size() >= 128) atom.SetName(std::string(Columns(line, 125, 4)));
}

// Gives each atom with a residue the serial number of its place in PDB order, found on a
// copy in which every atom has a residue (the default one where it has none).
void NumberResidueAtoms(QZMolBase& mol) {
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  QZGraphMol copy(mol);
  int serial = 0;
  for (QZAtomBase* atom : AtomsOf(*copy)) {
    QZResidue residue = QZAtomGetResidue(*atom);
    residue.SetSerialNumber(++serial);
    QZAtomSetResidue(*atom, residue);
  }
  QZOrderAtomsByResidue(*copy);
  std::vector<int> place(atoms.size() + 1, 0);  // by 1-based position in the molecule read
  int position = 0;
  for (const QZAtomBase* atom : AtomsOf(*copy)) {
    const int original = QZAtomGetResidue(*atom).GetSerialNumber();
    if (original >= 1 && static_cast<std::size_t>(original) < place.size()) place[original] = ++position;
  }
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (!QZHasResidue(*atoms[i])) continue;
    QZResidue residue = QZAtomGetResidue(*atoms[i]);
    residue.SetSerialNumber(place[i + 1]);
    QZAtomSetResidue(*atoms[i], residue);
  }
}

// The printable form of an order character for a warning.
std::string CharacterText(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}

// The atom name written for an atom without a residue: " C  ", "CL  ", or " UNK".
std::string ElementAtomName(unsigned atomicNum) {
  const char* symbol = QZGetAtomicSymbol(atomicNum);
  if (symbol[0] == '\0') return " UNK";
  if (symbol[1] == '\0') return std::string(" ") + symbol + "  ";
  return std::string(1, symbol[0]) + static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[1]))) + "  ";
}

// One coordinate field: " %11.6f", or a fixed text when the value does not fit.
void WriteCoordinate(QZPlatform::qzostream& os, float value) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, " %11.6f", static_cast<double>(value));
  if (length > 12 || length < 0)
    os << (value > 0.0f ? " 9999.999999" : " -999.999999");
  else
    os.write(text, static_cast<std::size_t>(length));
}

// The count field holds five digits: a molecule with more atoms is refused with a warning.
bool FitsCountField(const QZMolBase& mol) {
  const unsigned atoms = mol.NumAtoms();
  if (atoms <= QZMacroModelMaxAtoms) return true;
  const int value = atoms > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(atoms);
  QZGlobalErrorHandler.Warning("Unable to write MacroModel file because of %s ",
                               QZFormatRangeError(value, static_cast<int>(QZMacroModelMaxAtoms)).c_str());
  return false;
}

// Atoms that the MacroModel typing left at type 0 get the table's type of their element
// (an ion type: the charge read back is the type's, with a warning when that is not the
// atom's); an element the table lacks stays at 0, which reads back as element 0, with a
// warning. Atoms are numbered as the writer numbers them.
void TypeAtomsFromTable(QZMolBase& mol) {
  unsigned number = 0;
  for (QZAtomBase* atom : AtomsOf(mol)) {
    ++number;
    const unsigned element = atom->GetAtomicNum();
    if (atom->GetIntType() != 0 || element == 0) continue;
    const int charge = atom->GetFormalCharge();
    const int type = TableTypeOf(element, charge);
    if (type == 0) {
      QZGlobalErrorHandler.Warning(
          "MacroModel atom %u: no atom type for %s, written as type 0 (read back as element 0)", number,
          QZGetAtomicSymbol(element));
      continue;
    }
    atom->SetIntType(type);
    const int typeCharge = TypeInfoOf(type).charge;
    if (typeCharge != charge)
      QZGlobalErrorHandler.Warning(
          "MacroModel atom %u: %s of charge %d written as atom type %d, read back with charge %d", number,
          QZGetAtomicSymbol(element), charge, type, typeCharge);
  }
}

std::unique_ptr<QZTokenizerBase> MacroModelTokenizer(std::uint32_t) { return std::make_unique<QZMMODTokenizer>(); }

// A molecule the count field cannot hold was refused by the writer, which warned.
unsigned MacroModelAtomLimit(const QZMolBase& mol) {
  return mol.NumAtoms() > QZMacroModelMaxAtoms ? QZWriteCode::TooManyPDBAtoms : QZWriteCode::Written;
}

constexpr QZFormatDescriptor kMacroModel{
    .code = QZFormat::MMOD,
    .record = {"Macromodel", {"dat", "mmd", "mmod"}, true, true, QZGenericFlavor::PerceiveRings,
               QZGenericFlavor::PerceiveRings | QZOFlavor::MacroModel::AtomTypes,
               QZFormatBitsRule::Subset(QZIFlavor::MacroModel::FormalCharges),
               QZFormatBitsRule::Subset(QZOFlavor::MacroModel::AtomTypes), true},
    .read = &QZReadMacroModelRecord,
    .write = &QZWriteMacroModelRecord,
    .tokenizer = &MacroModelTokenizer,
    .multiRead = QZMultiRead::GatherWhenAsked,
    .multiWrite = QZMultiWrite::EachConformer,
    .atomLimit = &MacroModelAtomLimit,
};

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kMacroModel);

}  // namespace

bool QZReadMacroModel(QZPlatform::qzistream& in, QZMolBase& mol) {
  mol.SetDimension(3);
  thread_local std::string line;  // keeps its storage from record to record
  if (!in.getline(line)) return false;
  const std::string_view header = std::string_view(line).substr(0, kHeaderWidth);
  const std::optional<unsigned> count = QZMacroModelAtomCount(header);
  if (!count) return false;
  if (header.size() > 8) {
    const std::string title = QZSystem::QZTrimSpaces(std::string(header.substr(8)));
    if (!title.empty()) mol.SetTitle(title);
  }
  std::vector<QZAtomBase*> atoms;
  return QZReadMacroModelBody(in, mol, atoms, *count);
}

bool QZReadMacroModelBody(QZPlatform::qzistream& in, QZMolBase& mol, std::vector<QZAtomBase*>& atoms,
                          unsigned count) {
  thread_local std::string text;
  std::vector<BondRecord> bonds;
  const std::size_t first = atoms.size();
  for (unsigned i = 1; count == 0 || i <= count; ++i) {
    if (!in.getline(text) || text.size() < 4) {
      if (count != 0) return false;
      break;
    }
    const std::string_view line = std::string_view(text).substr(0, kAtomLineWidth);
    const int type = QZParseFixedInt(Columns(line, 2, 3), 3);
    const TypeInfo info = TypeInfoOf(type);
    if (info.element == 0) QZGlobalErrorHandler.Warning("unknown macromodel atomtype #%d\n", type);
    QZAtomBase* atom = mol.NewAtom(info.element);
    if (info.hydrogens != 0) atom->SetImplicitHCount(info.hydrogens);
    if (info.charge != 0) atom->SetFormalCharge(info.charge);
    atom->SetIntType(type);
    atoms.push_back(atom);

    for (unsigned j = 0; j < kBondFields && line.size() >= 12 + 8 * j; ++j) {
      const char order = line[11 + 8 * j];
      if (order == '0') continue;
      const auto partner = static_cast<unsigned>(QZParseFixedInt(Columns(line, 6 + 8 * j, 5), 5));
      if (partner <= i) continue;  // listed again on the line of the lower-numbered atom
      if (order < '1' || order > '9') {
        QZGlobalErrorHandler.Warning("MacroModel atom %u: bond to atom %u dropped, its order %s is not 1 to 9", i,
                                     partner, CharacterText(order).c_str());
        continue;
      }
      bonds.push_back({i - 1, partner - 1, static_cast<unsigned>(order - '0')});
    }
    ReadAtomFields(line, mol, *atom);
  }

  const std::size_t read = atoms.size() - first;
  for (const BondRecord& bond : bonds) {
    if (bond.to >= read) continue;
    QZAtomBase* a = atoms[first + bond.from];
    QZAtomBase* b = atoms[first + bond.to];
    if (mol.GetBond(a, b) == nullptr) mol.NewBond(a, b, bond.order);
  }
  if (QZHasResidues(mol)) NumberResidueAtoms(mol);
  return true;
}

bool QZWriteMacroModel(QZPlatform::qzostream& os, const QZMolBase& mol) {
  if (!FitsCountField(mol)) return false;
  const char* title = mol.GetTitle();
  Print(os, " %5d  %.70s\n", static_cast<int>(mol.NumAtoms()), title != nullptr ? title : "");
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  std::vector<int> number(mol.GetMaxAtomIdx(), 0);
  for (std::size_t i = 0; i < atoms.size(); ++i) number[atoms[i]->GetIdx()] = static_cast<int>(i + 1);

  for (const QZAtomBase* atom : atoms) {
    Print(os, " %3d", atom->GetIntType());
    unsigned fields = 0;
    std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
    for (; bonds->IsValid() && fields < kBondFields; bonds->Next(), ++fields) {
      const QZBondBase* bond = bonds->Target();
      Print(os, " %5d %c", number[bond->GetNbr(atom)->GetIdx()], static_cast<char>('0' + bond->GetOrder()));
    }
    for (; fields < kBondFields; ++fields) os << "     0 0";

    float xyz[3];
    mol.GetCoords(atom, xyz);
    for (const float value : xyz) WriteCoordinate(os, value);

    int residueNumber = 1;
    char code = 'X';
    char chain = 'A';
    std::string residueName = "MOL";
    std::string atomName;
    if (QZHasResidue(*atom)) {
      const QZResidue& residue = QZAtomGetResidue(*atom);
      residueNumber = residue.GetResidueNumber();
      code = ResidueCode(residue);
      chain = residue.GetChainID().empty() ? ' ' : residue.GetChainID()[0];
      residueName = residue.GetName();
      atomName = atom->GetName();
    } else {
      atomName = ElementAtomName(atom->GetAtomicNum());
    }
    // The partial charge fills columns 101-109, and its first nine characters again
    // columns 110-118.
    char charge[400];  // wide enough for any double in %9.5f
    std::snprintf(charge, sizeof charge, "%9.5f", atom->GetPartialCharge());
    Print(os, " %5d%c%c   0%s%.9s %-4.4s %-4.4s", residueNumber, code, chain, charge, charge, residueName.c_str(),
          atomName.c_str());
    os << '\n';
  }
  return true;
}

bool QZReadMacroModelRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  if (!QZReadMacroModel(in.GetStream(), mol)) return false;
  if ((flavor & QZIFlavor::MacroModel::FormalCharges) != 0) QZAssignFormalChargesFromValence(mol);
  return true;
}

// A molecule the count field cannot hold is refused before any preparation. Residues come
// from perception when the molecule has none; the atom types are assigned when the flavor
// asks for them, from the type table for the atoms the typing leaves without one.
bool QZWriteMacroModelRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  if (!FitsCountField(mol)) return false;
  if (!QZHasResidues(mol)) QZPerceiveResidues(mol, 0);
  if ((flavor & QZOFlavor::MacroModel::AtomTypes) != 0 && !QZAssignMacroModelTypes(mol)) TypeAtomsFromTable(mol);
  return QZWriteMacroModel(out.GetStream(), mol);
}

}  // namespace QZChem
