/*
 * Reads and writes the parts of a graph molecule as separate tagged records: title, dimension,
 * energy, per-atom and per-bond arrays, and generic data of single atoms and bonds. Array records
 * carry no indices: the n-th value belongs to the n-th atom or bond in iteration order, so the
 * connection table has to be read before them. Writers return true without output when there is
 * nothing worth storing, and readers check sizes before they store numeric values.
 * QZMakeMolWriteChain fixes the order in which the records are written, and the base record's
 * reader loops over the records nested in its payload.
 */
#include "chem/binary/mol_records.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "chem/binary/generic_data.h"
#include "chem/binary/internal/atom_data_kinds.h"
#include "chem/binary/internal/element_at.h"
#include "chem/binary/mol_ct.h"
#include "chem/binary/mol_data_records.h"
#include "chem/binary/payload_stream.h"
#include "chem/binary/record_functions.h"
#include "chem/binary/rotor_record.h"
#include "chem/binary/screen_records.h"
#include "chem/binary/style_record.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/predicates.h"
#include "system/error_handler.h"

namespace QZChem {

static_assert(std::endian::native == std::endian::little, "array values are written in the machine's order");

// A graph molecule held as generic data is written and read as a graph molecule record.
template <>
struct QZBValueTraits<QZGraphMol> {
  static QZGraphMol MakeEmpty() { return QZGraphMol(); }
  static bool Write(QZPlatform::qzostream& out, const QZGraphMol& value, const QZBinaryIOHandler& handler) {
    return QZWriteBinaryObjectByType(out, *value, handler);
  }
  static QZBReturn Read(QZPlatform::qzistream& in, QZGraphMol& value, const QZBinaryIOHandler& handler) {
    return QZReadBinaryMolecule(in, *value, handler);
  }
};

namespace {

using QZSystem::QZGlobalErrorHandler;
using Kind = QZMolRecord;

// The molecule comes in as const, yet the atoms handed to f can be changed, which ReadAtomValues
// relies on to collect pointers it later writes through. Writers and readers share this walk, and
// that is what makes positions in a record agree.
template <class F>
void ForEachAtom(const QZMolBase& mol, F&& f) {
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) f(*it->Target());
}

template <class F>
void ForEachBond(const QZMolBase& mol, F&& f) {
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next()) f(*it->Target());
}

bool IsMultiConformer(const QZMolBase& mol) { return mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>); }

// Appends the value's bytes as they lie in memory. Callers pass 4-byte types only, the size
// TakeValue expects back.
template <class T>
void AppendValue(QZBScratchStream& out, T value) {
  out.Append(&value, sizeof value);
}

// Reads one 4-byte value of the payload, swapping its bytes when told.
template <class T>
T TakeValue(QZBPayloadStream& p, bool swap) {
  static_assert(sizeof(T) == 4);
  unsigned char bytes[4];
  // There is no check of the bytes left, so callers must have checked the record's length first,
  // as ReadValues and the energy reader do.
  std::memcpy(bytes, p.Data(), 4);
  p.Consume(4);
  if (swap) QZBSwapUnits(bytes, 4, 4);
  T value;
  // Goes through a byte array because the values start one byte into the payload, after the order
  // byte, and need not be aligned for T.
  std::memcpy(&value, bytes, 4);
  return value;
}

// The built-in tag code of a record kind, or 0.
std::uint8_t TagCode(Kind kind) {
  // The table is built on the first call and indexed by the enumerator's value. It ends at
  // BondPOD, so a kind with a higher value would index past its end unless the size is changed
  // with it.
  static const auto codes = [] {
    std::array<std::uint8_t, static_cast<std::size_t>(Kind::BondPOD) + 1> table{};
    for (std::size_t k = 0; k < table.size(); ++k) table[k] = QZBTagCodeFromName(QZMolRecordTag(static_cast<Kind>(k)));
    return table;
  }();
  return codes[static_cast<std::size_t>(kind)];
}

// Writes the tag and the length of a record of the kind whose payload has size bytes.
bool WriteHead(QZPlatform::qzostream& out, Kind kind, std::uint64_t size) {
  const char* tag = QZMolRecordTag(kind);
  // Tested before the first byte goes out, so a payload that is too large leaves the stream
  // untouched.
  if (!QZBPayloadFits(size, tag)) return false;
  const std::uint8_t code = TagCode(kind);
  // A kind without a built-in code has its tag written by name instead of as one byte.
  if (code == 0) return QZBWriteTag(out, tag) && QZBWriteDataLength(out, size);
  // Eleven bytes hold the one-byte code and up to ten bytes of encoded length, so that the head
  // goes out in a single write.
  std::uint8_t head[11] = {code};
  std::uint8_t length[10];
  const std::size_t n = QZBEncodeDataLength(size, length);
  std::memcpy(head + 1, length, n);
  return QZBWriteBytes(out, head, 1 + n);
}

// Writes the payload as a record of the kind; nothing for an empty payload.
bool WriteRecord(QZPlatform::qzostream& out, Kind kind, QZBScratchStream& payload) {
  return payload.Empty() || (WriteHead(out, kind, payload.Size()) && payload.WriteTo(out));
}

// ---------------------------------------------------------------- string arrays

// held: whether some atom holds the kind's data item at all.
template <class Get>
bool WriteStrings(QZPlatform::qzostream& out, const QZMolBase& mol, Kind kind, bool held, Get get) {
  // Makes two walks: the first looks for a non-empty string, the second appends the string of each
  // atom with its terminating zero, empty ones included, to keep the places. Names "CA", "" and
  // "N" give 3 + 1 + 2 = 6 bytes. get must not return null, as its result is dereferenced and
  // measured.
  if (!held || !mol.HasAtoms()) return true;
  bool any = false;
  ForEachAtom(mol, [&](const QZAtomBase& atom) { any = any || *get(atom) != '\0'; });
  if (!any) return true;
  QZBScratch payload;
  ForEachAtom(mol, [&](const QZAtomBase& atom) {
    const char* text = get(atom);
    payload->Append(text, std::strlen(text) + 1);
  });
  return WriteRecord(out, kind, *payload);
}

// Hands out strings until either the atoms or the bytes run out; neither case is an error. With
// two strings for three atoms the third atom keeps what it had, and bytes beyond the last atom are
// ignored. An empty string is still passed to set.
template <class Set>
QZBReturn ReadStrings(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length, const QZBinaryIOHandler& handler,
                      Set set) {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid() && p.Remaining() != 0; it->Next()) {
      const char* start = p.Data();
      const void* nul = std::memchr(start, '\0', p.Remaining());
      // A last string without a terminating zero takes all the bytes that remain.
      const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : p.Remaining();
      set(*it->Target(), std::string(start, n));
      // Steps over the terminator too, when there is one, so the next string starts right after
      // it.
      p.Consume(nul != nullptr ? n + 1 : n);
    }
    return QZBSuccess;
  });
}

// ---------------------------------------------------------------- numeric arrays

// Writes the order byte and one 4-byte value per element, when some element has a value
// worth writing.
template <class Each, class Value, class Worth>
bool WriteValues(QZPlatform::qzostream& out, const QZMolBase& mol, Kind kind, std::uint8_t order, Each each,
                 Value value, Worth worth) {
  // One value worth writing brings in the values of all elements, because the reader finds them by
  // position. Three atoms with charges 0, -0.5 and 0 give 1 + 3 * 4 = 13 bytes, while three zeros
  // give no record. The value function runs in both walks and so must return the same result each
  // time.
  if (!mol.HasAtoms()) return true;
  bool any = false;
  each(mol, [&](const auto& element) { any = any || worth(value(element)); });
  if (!any) return true;
  QZBScratch payload;
  payload->AppendByte(order);
  each(mol, [&](const auto& element) { AppendValue(*payload, value(element)); });
  return WriteRecord(out, kind, *payload);
}

// Function templates cannot be passed as arguments without fixing their types, so these lambdas
// wrap the two walks for WriteValues and WriteElementData.
constexpr auto kAtoms = [](const QZMolBase& mol, auto f) { ForEachAtom(mol, f); };
constexpr auto kBonds = [](const QZMolBase& mol, auto f) { ForEachBond(mol, f); };

// Reads the order byte and count 4-byte values; a payload of another size gives 4 after
// the message. store(i, value) takes them in order.
template <class T, class Store>
QZBReturn ReadValues(QZPlatform::qzistream& in, std::uint64_t length, const QZBinaryIOHandler& handler,
                     std::uint64_t count, bool floatOrder, const char* message, Store store) {
  // An empty record counts as no data. Returning here also keeps length - 1 below from wrapping
  // around.
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    std::uint8_t order = 0;
    p.TakeByte(order);
    // Runs before the first store, so a record of the wrong size changes nothing. For ten values
    // only a length of 41 passes.
    if (length - 1 != 4 * count) {
      QZGlobalErrorHandler.Warning("%s", message);
      return QZBIncorrectSize;
    }
    // Float and integer arrays mark their byte order with different codes, so floatOrder must
    // match what the writer used: QZBNativeByteOrderMarker for floats, QZBNativeByteOrderFlag for
    // integers.
    const bool swap = floatOrder ? QZBNeedsByteSwap(order) : QZBNeedsByteSwapFlag(order);
    for (std::uint64_t i = 0; i < count; ++i) store(i, TakeValue<T>(p, swap));
    return QZBSuccess;
  });
}

template <class T, class Set>
QZBReturn ReadAtomValues(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                         const QZBinaryIOHandler& handler, bool floatOrder, const char* message, Set set) {
  // Collects the atoms first, both to know how many values the payload must hold and to reach the
  // i-th atom directly. An empty record needs neither and skips the walk.
  std::vector<QZAtomBase*> atoms;
  if (length != 0) ForEachAtom(mol, [&](QZAtomBase& atom) { atoms.push_back(&atom); });
  return ReadValues<T>(in, length, handler, atoms.size(), floatOrder, message,
                       [&](std::uint64_t i, T value) { set(*atoms[i], value); });
}

// NaN compares unequal to 0.0 and would pass the first test alone, so it is excluded by name.
// Negative zero counts as zero.
bool NonZero(double value) { return value != 0.0 && !std::isnan(value); }

// ---------------------------------------------------------------- per-element data

template <class Element, class Each>
bool WriteElementData(QZBScratchStream& out, const QZMolBase& mol, Kind kind, Each each,
                      const QZBinaryIOHandler& handler) {
  const char* tag = QZMolRecordTag(kind);
  const std::uint8_t code = TagCode(kind);
  const QZBBlockWriter blocks(handler);
  std::uint32_t position = 0;
  bool ok = true;
  each(mol, [&](const Element& element) {
    // The position leads the element's block; an element without data writes no record.
    if (ok) {
      // Each element with data gets a record of its own, made of its position and then its generic
      // data. A new record is started for every element and finished only once data has followed
      // the position.
      QZBRecordWriter record(out, tag, code);
      std::uint8_t lead[10];
      out.Append(lead, QZBEncodeDataLength(position, lead));
      // Measured after the position is appended, so that the position itself is not taken for
      // data.
      const std::uint64_t blockAt = out.Size();
      if (blocks.Append(out, element) && out.Size() != blockAt) ok = record.Finish();
    }
    // Counts elements without data as well, since the reader looks up the position among all atoms
    // or bonds. If only the third atom has data, its record carries position 2. After a failed
    // Finish the walk goes on but does no more than count.
    ++position;
  });
  return ok;
}

// The records go in place into a scratch stream, else through one.
template <class Element, class Each>
bool WriteElementData(QZPlatform::qzostream& out, const QZMolBase& mol, Kind kind, Each each,
                      const QZBinaryIOHandler& handler) {
  // Compares the exact dynamic type, which is what makes the static_cast valid; a stream of any
  // other type, even a derived one, takes the longer way.
  if (typeid(out) == typeid(QZBScratchStream))
    return WriteElementData<Element>(static_cast<QZBScratchStream&>(out), mol, kind, each, handler);
  QZBScratch records;
  const bool ok = WriteElementData<Element>(*records, mol, kind, each, handler);
  // WriteTo comes first in the expression, so records finished before a failure still reach the
  // stream although the result is false.
  return records->WriteTo(out) && ok;
}

// Undoes one record of WriteElementData: takes the position, lets find turn it into an element,
// and reads the rest as that element's generic data.
template <class Element, class Find>
QZBReturn ReadElementData(QZPlatform::qzistream& in, std::uint64_t length, const QZBinaryIOHandler& handler, Find find) {
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    std::uint64_t position = 0;
    if (!p.ParseLength(position)) return QZBIncorrectSize;
    QZBReturn result = QZBSuccess;
    Element* element = find(position, result);
    // find chooses the code for a position that has no element: QZBIncorrectSize for atoms,
    // QZBNoParentClass for bonds.
    if (element == nullptr) return result;
    return QZBReadGenericDataOwnHandler(p, *element, p.Remaining());
  });
}

// Copies the payload by its length and not up to a zero byte, so embedded zeros are kept.
QZBReturn ReadBytes(QZPlatform::qzistream& in, std::uint64_t length, const QZBinaryIOHandler& handler,
                    std::string& bytes) {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    bytes.assign(p.Data(), p.Remaining());
    p.Consume(p.Remaining());
    return QZBSuccess;
  });
}

}  // namespace

// These names identify the records in stored data, and TagCode derives the one-byte codes from
// them, so changing one changes how the record is written in either form.
const char* QZMolRecordTag(QZMolRecord kind) {
  switch (kind) {
    case Kind::Base: return "QZMolBase";
    case Kind::Title: return "QZMolTitle";
    case Kind::Dimension: return "QZMolDimension";
    case Kind::Energy: return "QZMolEnergy";
    case Kind::AtomNames: return "QZMolAtomNames";
    case Kind::AtomTypes: return "QZMolAtomTypes";
    case Kind::AtomIntType: return "QZMolAtomIntType";
    case Kind::BondIntType: return "QZMolBondIntType";
    case Kind::FloatCoord: return "QZMolFloatCoord";
    case Kind::PartialCharge: return "QZMolPartialCharge";
    case Kind::Radii: return "QZMolRadii";
    case Kind::AtomPOD: return "QZAtomPOD";
    case Kind::BondPOD: return "QZBondPOD";
  }
  return "";
}

// ---------------------------------------------------------------- readers

template <>
QZBReturn QZMolBaseReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                 const QZBinaryIOHandler& handler) const {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    // The dimension writer leaves out the value 3, so 3 has to be in place before the nested
    // records are read; a dimension record among them then replaces it.
    mol.SetDimension(3);
    // Nested records are read into the same molecule until the payload ends or one fails. What the
    // earlier ones set stays after a failure.
    QZBReturn result = QZBSuccess;
    while (result == QZBSuccess && !p.eof()) result = QZReadBinaryMolecule(p, mol, handler);
    return result;
  });
}

template <>
QZBReturn QZMolTitleReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                  const QZBinaryIOHandler& handler) const {
  // An empty record leaves the present title alone instead of clearing it.
  if (length == 0) return QZBSuccess;
  std::string title;
  const QZBReturn result = ReadBytes(in, length, handler, title);
  if (result == QZBSuccess) mol.SetTitle(title);
  return result;
}

template <>
QZBReturn QZMolDimensionReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                      const QZBinaryIOHandler& handler) const {
  if (length != 1) return QZBIncorrectSize;
  std::string byte;
  const QZBReturn result = ReadBytes(in, length, handler, byte);
  // Converted through unsigned char, since a plain char may be signed and would turn a stored 200
  // into -56.
  if (result == QZBSuccess) mol.SetDimension(static_cast<unsigned char>(byte[0]));
  return result;
}

template <>
QZBReturn QZMolEnergyReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                   const QZBinaryIOHandler& handler) const {
  // One byte for the order and four for the float; TakeValue depends on this check.
  if (length != 5) return QZBIncorrectSize;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    std::uint8_t marker = 0;
    p.TakeByte(marker);
    mol.SetEnergy(TakeValue<float>(p, QZBNeedsByteSwap(marker)));
    return QZBSuccess;
  });
}

template <>
QZBReturn QZMolAtomNamesReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                      const QZBinaryIOHandler& handler) const {
  return ReadStrings(in, mol, length, handler, [](QZAtomBase& atom, const std::string& s) { atom.SetName(s); });
}

template <>
QZBReturn QZMolAtomTypesReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                      const QZBinaryIOHandler& handler) const {
  return ReadStrings(in, mol, length, handler, [](QZAtomBase& atom, const std::string& s) { atom.SetType(s); });
}

constexpr const char* kIntTypeMessage = "size of integer type array appears to be corrupt";

template <>
QZBReturn QZMolAtomIntTypeReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                        const QZBinaryIOHandler& handler) const {
  return ReadAtomValues<int>(in, mol, length, handler, false, kIntTypeMessage,
                        [](QZAtomBase& atom, int value) { atom.SetIntType(value); });
}

template <>
QZBReturn QZMolBondIntTypeReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                        const QZBinaryIOHandler& handler) const {
  // The counterpart of ReadAtomValues for bonds, with the bond count setting the expected size.
  std::vector<QZBondBase*> bonds;
  if (length != 0) ForEachBond(mol, [&](QZBondBase& bond) { bonds.push_back(&bond); });
  return ReadValues<int>(in, length, handler, bonds.size(), false, kIntTypeMessage,
                         [&](std::uint64_t i, int value) { bonds[i]->SetIntType(value); });
}

template <>
QZBReturn QZMolFloatCoordReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                       const QZBinaryIOHandler& handler) const {
  if (length == 0) return QZBSuccess;
  // The payload goes by iteration position but SetCoords takes an array laid out by atom index,
  // and the two differ once indices have gaps. This table maps the one to the other.
  std::vector<unsigned> indices;
  ForEachAtom(mol, [&](const QZAtomBase& atom) { indices.push_back(atom.GetIdx()); });
  // Sized by GetMaxAtomIdx and not by the number of atoms, so that each index has its place.
  // Indices without an atom keep zeros.
  std::vector<float> xyz(std::size_t{3} * mol.GetMaxAtomIdx(), 0.0f);
  const QZBReturn result =
      ReadValues<float>(in, length, handler, std::uint64_t{3} * indices.size(), true,
                        "size of coordinate array appears to be corrupt", [&](std::uint64_t i, float value) {
                          // Value i belongs to atom i / 3 and axis i % 3. With atoms at indices 0,
                          // 1 and 3, value 7 is the y of the third atom and goes to 3 * 3 + 1 =
                          // 10.
                          xyz[std::size_t{3} * indices[i / 3] + i % 3] = value;
                        });
  if (result != QZBSuccess) return result;
  // Reached only when all values were read, so a record of the wrong size leaves both coordinates
  // and dimension as they were.
  mol.SetCoords(xyz.data());
  mol.SetDimension(3);
  return QZBSuccess;
}

template <>
QZBReturn QZMolPartialChargeReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                          const QZBinaryIOHandler& handler) const {
  return ReadAtomValues<float>(in, mol, length, handler, true, "size of partial charge array appears to be corrupt",
                        [](QZAtomBase& atom, float value) { atom.SetPartialCharge(value); });
}

template <>
QZBReturn QZMolRadiiReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                  const QZBinaryIOHandler& handler) const {
  return ReadAtomValues<float>(in, mol, length, handler, true, "size of radii array appears to be corrupt",
                        [](QZAtomBase& atom, float value) { atom.SetRadius(value); });
}

template <>
QZBReturn QZMolAtomPODReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                    const QZBinaryIOHandler& handler) const {
  return ReadElementData<QZAtomBase>(in, length, handler, [&](std::uint64_t position, QZBReturn& result) {
    return QZBElementAt<QZAtomBase>(&QZMolBase::GetAtoms, &QZMolBase::GetAtom, mol, mol.NumAtoms(), position,
                                             QZBIncorrectSize, result);
  });
}

template <>
QZBReturn QZMolBondPODReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                    const QZBinaryIOHandler& handler) const {
  return ReadElementData<QZBondBase>(in, length, handler, [&](std::uint64_t position, QZBReturn& result) {
    return QZBElementAt<QZBondBase>(&QZMolBase::GetBonds, &QZMolBase::GetBond, mol, mol.NumBonds(), position,
                                             QZBNoParentClass, result);
  });
}

// ---------------------------------------------------------------- writers

template <>
bool QZMolTitleWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  const char* title = mol.GetTitle();
  if (title == nullptr || *title == '\0') return true;
  // A title equal to the one the active conformer holds itself is not written at this level.
  if (IsMultiConformer(mol)) {
    const QZConfBase* active = static_cast<const QZMCMolBase&>(mol).GetActive();
    if (active != nullptr && active->HasTitle() && std::strcmp(active->GetTitle(), title) == 0) return true;
  }
  QZBRecordWriter record(out, QZMolRecordTag(Kind::Title), TagCode(Kind::Title));
  // Stored without a terminating zero, as the record's length already gives its end.
  record.Payload().Append(title, std::strlen(title));
  return record.Finish();
}

template <>
bool QZMolDimensionWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  if (mol.GetDimension() == 3) return true;
  QZBRecordWriter record(out, QZMolRecordTag(Kind::Dimension), TagCode(Kind::Dimension));
  record.Payload().AppendByte(static_cast<std::uint8_t>(mol.GetDimension()));
  return record.Finish();
}

template <>
bool QZMolEnergyWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  // A multi-conformer molecule writes no energy here, and neither does a molecule without atoms.
  if (!mol.HasAtoms() || IsMultiConformer(mol)) return true;
  // Narrowed before the test, so a value too small for a float, such as 1e-50, becomes 0 and is
  // not written.
  const float energy = static_cast<float>(mol.GetEnergy());
  if (energy == 0.0f || std::isnan(energy)) return true;
  QZBScratch payload;
  payload->AppendByte(QZBNativeByteOrderMarker());
  AppendValue(*payload, energy);
  return WriteRecord(out, Kind::Energy, *payload);
}

template <>
bool QZMolAtomNamesWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  // The names flag lets WriteStrings return before it walks the atoms when none of them holds a
  // name.
  return WriteStrings(out, mol, Kind::AtomNames, QZBAtomDataKindsOf(mol).names, [](const QZAtomBase& atom) { return atom.GetName(); });
}

template <>
bool QZMolAtomTypesWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  return WriteStrings(out, mol, Kind::AtomTypes, QZBAtomDataKindsOf(mol).types, [](const QZAtomBase& atom) { return atom.GetType(); });
}

template <>
bool QZMolAtomIntTypeWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  if (!QZBAtomDataKindsOf(mol).intTypes) return true;
  // The braces reject a narrowing conversion at compile time, and the fixed 32-bit type keeps each
  // value at the four bytes the reader expects.
  return WriteValues(
      out, mol, Kind::AtomIntType, QZBNativeByteOrderFlag(), kAtoms,
      [](const QZAtomBase& atom) { return std::int32_t{atom.GetIntType()}; }, [](std::int32_t v) { return v != 0; });
}

template <>
bool QZMolBondIntTypeWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  // Bonds have no presence flag to ask beforehand, so the first walk in WriteValues alone decides
  // whether there is a record.
  return WriteValues(
      out, mol, Kind::BondIntType, QZBNativeByteOrderFlag(), kBonds,
      [](const QZBondBase& bond) { return std::int32_t{bond.GetIntType()}; }, [](std::int32_t v) { return v != 0; });
}

template <>
bool QZMolPartialChargeWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol,
                                       const QZBinaryIOHandler&) const {
  if (!QZBAtomDataKindsOf(mol).partialCharges) return true;
  // As with the energy, the charge is narrowed to float before it is tested, so the test sees the
  // value that would be stored.
  return WriteValues(
      out, mol, Kind::PartialCharge, QZBNativeByteOrderMarker(), kAtoms,
      [](const QZAtomBase& atom) { return static_cast<float>(atom.GetPartialCharge()); },
      [](float v) { return NonZero(v); });
}

template <>
bool QZMolRadiiWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  if (!QZBAtomDataKindsOf(mol).radii) return true;
  return WriteValues(
      out, mol, Kind::Radii, QZBNativeByteOrderMarker(), kAtoms,
      [](const QZAtomBase& atom) { return static_cast<float>(atom.GetRadius()); }, [](float v) { return NonZero(v); });
}

template <>
bool QZMolFloatCoordWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  if (!mol.HasAtoms() || IsMultiConformer(mol)) return true;
  // Gathered from the first atom with a coordinate other than +0 on; the atoms before
  // it are counted.
  std::vector<float> xyz;
  std::size_t zeroAtoms = 0;
  ForEachAtom(mol, [&](const QZAtomBase& atom) {
    float c[3] = {0.0f, 0.0f, 0.0f};
    mol.GetCoords(&atom, c);
    if (xyz.empty()) {
      // Joins the bit patterns, so only three exact +0 values count as empty. A -0 has its sign
      // bit set and counts as data, unlike in NonZero, and so does a NaN.
      if ((std::bit_cast<std::uint32_t>(c[0]) | std::bit_cast<std::uint32_t>(c[1]) |
           std::bit_cast<std::uint32_t>(c[2])) == 0) {
        ++zeroAtoms;
        return;
      }
      // Space is reserved only once a coordinate is found, so a molecule with all atoms at the
      // origin allocates nothing.
      xyz.reserve(std::size_t{3} * mol.NumAtoms());
      // Puts back the atoms that were only counted. If the first two were at zero, six zeros go in
      // and the third atom's values follow at places 6 to 8. From here on xyz is not empty, so
      // later atoms at zero are appended like the others.
      xyz.assign(3 * zeroAtoms, 0.0f);
    }
    xyz.insert(xyz.end(), c, c + 3);
  });
  // Still empty means that all atoms were at +0, and then there is no record.
  if (xyz.empty()) return true;
  QZBScratch payload;
  payload->AppendByte(QZBNativeByteOrderMarker());
  payload->Append(xyz.data(), xyz.size() * sizeof(float));
  return WriteRecord(out, Kind::FloatCoord, *payload);
}

template <>
bool QZMolAtomPODWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol,
                                 const QZBinaryIOHandler& handler) const {
  return WriteElementData<QZAtomBase>(out, mol, Kind::AtomPOD, kAtoms, handler);
}

template <>
bool QZMolBondPODWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol,
                                 const QZBinaryIOHandler& handler) const {
  return WriteElementData<QZBondBase>(out, mol, Kind::BondPOD, kBonds, handler);
}

// ---------------------------------------------------------------- entry points

QZBReturn QZReadBinaryMolecule(QZPlatform::qzistream& in, QZMolBase& mol, const QZBinaryIOHandler& handler) {
  return QZBinaryReadObject<QZMolBase>(in, mol, handler);
}

bool QZWriteBinaryObjectByType(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler& handler) {
  return QZBinaryWriteObject<QZMolBase>(out, mol, handler);
}

bool QZBAddGraphMolDataFunctions(QZBinaryIOHandler& handler) {
  return QZBinaryIOHandler::AddDataFunctions<QZGraphMol>(handler, "QZBaseQZGraphMol");
}

// Builds the writers in the order their records appear. The three flags leave out the base class
// record and the integer type arrays when the chain is built, not at each write.
std::unique_ptr<QZCollectWriteFxn<QZMolBase>> QZMakeMolWriteChain(bool baseRecord, bool atomIntTypes,
                                                                 bool bondIntTypes) {
  auto chain = std::make_unique<QZCollectWriteFxn<QZMolBase>>("QZMolBase");
  if (baseRecord) chain->AddChild(QZTransmogWriteFxn<QZMolBase, QZSystem::QZBase>());
  chain->AddChild(QZMolTitleWriteFxn());
  // Must come before the array, residue, generic data and group records, which refer to atoms and
  // bonds by position and need them to exist when read.
  chain->AddChild(QZMolCTWriteFxn());
  chain->AddChild(QZMolAtomNamesWriteFxn());
  chain->AddChild(QZMolAtomTypesWriteFxn());
  if (atomIntTypes) chain->AddChild(QZMolAtomIntTypeWriteFxn());
  if (bondIntTypes) chain->AddChild(QZMolBondIntTypeWriteFxn());
  // Both newer residue versions are written, one after the other; the first version has a reader
  // but no place here.
  chain->AddChild(QZMolResidueWriteFxnV3());
  chain->AddChild(QZMolResidueWriteFxnV2());
  chain->AddChild(QZMolSDDataWriteFxn());
  chain->AddChild(QZMolPDBDataWriteFxn());
  chain->AddChild(QZMolCIFBlockWriteFxn());
  chain->AddChild(QZMolPartialChargeWriteFxn());
  chain->AddChild(QZMolEnergyWriteFxn());
  chain->AddChild(QZMolRadiiWriteFxn());
  chain->AddChild(QZMolAtomPODWriteFxn());
  chain->AddChild(QZMolBondPODWriteFxn());
  chain->AddChild(QZMolFloatCoordWriteFxn());
  // Has to follow the coordinates, because their reader sets the dimension to 3. A molecule of
  // dimension 2 with coordinates would otherwise come back as 3.
  chain->AddChild(QZMolDimensionWriteFxn());
  chain->AddChild(QZMolRotorWriteFxn());
  chain->AddChild(QZMolStyleWriteFxn());
  chain->AddChild(QZMolQZGroupBaseWriteFxn());
  chain->AddChild(QZMolQZGroupPODWriteFxn());
  chain->AddChild(QZMolRxnComponentWriteFxn());
  chain->AddChild(QZPrimarySubSearchScreenWriteFxn());
  chain->AddChild(QZUnknownDataWriteFxn<QZMolBase>());
  return chain;
}

}  // namespace QZChem
