// Groups, their generic data and reaction roles. Groups are stored when they are not
// empty, not deleted and of a type with a name; they name their live atoms and bonds by
// position, and the group-data record names stored groups by position.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/generic_data.h"
#include "chem/binary/internal/mol_data_detail.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/group.h"
#include "system/error_handler.h"

namespace QZChem::MolDataDetail {
namespace {

// Marks an index without a live element; AppendMembers leaves out members that map to it.
constexpr std::uint32_t kNoPosition = std::numeric_limits<std::uint32_t>::max();

// BuildGroups and BuildGroupData both choose groups by this test, which keeps the positions in
// their two records in step.
bool IsStored(const QZGroupBase& group) {
  return !group.IsEmpty() && !group.IsDeleted() && *QZGetGroupTypeName(group.GetGroupType()) != '\0';
}

// The molecule's stored groups in group order; none for a molecule without atoms.
std::vector<const QZGroupBase*> StoredGroups(const QZMolBase& mol) {
  std::vector<const QZGroupBase*> stored;
  if (!mol.HasAtoms() || mol.NumGroups() == 0) return stored;
  // Skipped groups take no position: with a first, a deleted second and a third group, the third
  // is stored at position 1.
  for (const QZGroupBase* group : QZSystem::QZDrainIter(mol.GetGroups()))
    if (IsStored(*group)) stored.push_back(group);
  return stored;
}

// The position of each atom (bond) index, kNoPosition for none.
template <class Element>
std::vector<std::uint32_t> Positions(const std::vector<Element*>& elements, unsigned maxIdx) {
  // Inverts the element list: elements with indices 0, 2 and 5 and a maxIdx of 6 give 0, none, 1,
  // none, none, 2. Indices can have gaps, positions cannot.
  std::vector<std::uint32_t> positions(maxIdx, kNoPosition);
  for (std::uint32_t i = 0; i < elements.size(); ++i)
    if (elements[i]->GetIdx() < maxIdx) positions[elements[i]->GetIdx()] = i;
  return positions;
}

// Takes ownership of the iterator and frees it on return. Members are filtered into a list first,
// because their count is written ahead of them and must cover only those kept.
template <class Iter>
void AppendMembers(QZBScratchStream& out, Iter* members, const std::vector<std::uint32_t>& positions) {
  std::unique_ptr<Iter> it(members);
  std::vector<std::uint32_t> listed;
  for (; it->IsValid(); it->Next()) {
    const unsigned idx = it->Target()->GetIdx();
    if (idx < positions.size() && positions[idx] != kNoPosition) listed.push_back(positions[idx]);
  }
  QZBWriteDataLength(out, static_cast<std::uint32_t>(listed.size()));
  // Raw words in the machine's order; the byte-order flag BuildGroups wrote earlier tells the
  // reader whether to swap them.
  out.Append(listed.data(), listed.size() * 4);
}

// Reads a member count (at most maxCount) and that many positions, each naming one of
// the elements.
template <class Element>
bool TakeMembers(QZBPayloadStream& p, const std::vector<Element*>& elements, unsigned maxCount, bool swap,
                 std::vector<Element*>& members) {
  std::uint64_t count = 0;
  std::vector<std::uint32_t> positions;
  // The count is held to maxCount before the array is read, so a damaged count cannot ask for an
  // arbitrary amount of memory.
  if (!p.ParseLength(count) || count > maxCount || !Take4Array(p, count, positions, swap)) return false;
  members.clear();
  for (const std::uint32_t position : positions) {
    // On failure members may already hold some elements; the caller gives up on the record then
    // and does not use them.
    if (position >= elements.size()) return false;
    members.push_back(elements[position]);
  }
  return true;
}

// A 64-bit byte count and one 4-byte value per atom, or the count 0 when every value is 0.
template <class Value>
void AppendAtomValues(QZBScratchStream& out, const std::vector<QZAtomBase*>& atoms, Value value) {
  // A single nonzero value makes the whole array go out, zeros included, so that values match
  // atoms by position.
  bool any = false;
  for (const QZAtomBase* atom : atoms) any = any || value(*atom) != 0;
  if (!any) {
    QZBWriteDataLength(out, std::uint64_t{0});
    return;
  }
  // This count is in bytes, unlike the member counts of groups: 3 atoms give 12.
  QZBWriteDataLength(out, std::uint64_t{4} * atoms.size());
  for (const QZAtomBase* atom : atoms) Append4(out, static_cast<std::int32_t>(value(*atom)));
}

template <class Set>
QZBReturn TakeAtomValues(QZBPayloadStream& p, const std::vector<QZAtomBase*>& atoms, bool swap, const char* message,
                         Set set) {
  std::uint64_t bytes = 0;
  if (!p.ParseLength(bytes)) return QZBIncorrectSize;
  // No array was stored because the values were all 0; the atoms keep what they have.
  if (bytes == 0) return QZBSuccess;
  // One value for each atom is required: with 3 atoms a byte count of 8 or 16 is refused with the
  // caller's message.
  if (bytes != std::uint64_t{4} * atoms.size()) {
    QZSystem::QZGlobalErrorHandler.Warning("%s", message);
    return QZBIncorrectSize;
  }
  std::vector<std::int32_t> values;
  if (!Take4Array(p, atoms.size(), values, swap)) return QZBIncorrectSize;
  // The values were stored as signed words; the cast back to unsigned restores the same 32 bits.
  for (std::size_t i = 0; i < atoms.size(); ++i) set(*atoms[i], static_cast<unsigned>(values[i]));
  return QZBSuccess;
}

// The byte-order flag after a count; a missing flag counts as another order.
bool TakeSwap(QZBPayloadStream& p) {
  std::uint8_t flag = 0;
  return !p.TakeByte(flag) || QZBNeedsByteSwapFlag(flag);
}

}  // namespace

bool BuildGroups(const QZMolBase& mol, QZBScratchStream& payload) {
  const std::vector<const QZGroupBase*> groups = StoredGroups(mol);
  // Leaving the payload empty is a success, not a failure, and the same holds for the other two
  // builders.
  if (groups.empty()) return true;
  const std::vector<std::uint32_t> atomPositions = Positions(AtomsOf(mol), mol.GetMaxAtomIdx());
  const std::vector<std::uint32_t> bondPositions = Positions(BondsOf(mol), mol.GetMaxBondIdx());
  QZBWriteDataLength(payload, static_cast<std::uint32_t>(groups.size()));
  payload.AppendByte(QZBNativeByteOrderFlag());
  for (const QZGroupBase* group : groups) {
    // The type travels as its name, which ParseGroups maps back to a type; the name's length comes
    // first because no terminator is written.
    const std::string name = QZGetGroupTypeName(group->GetGroupType());
    QZBWriteDataLength(payload, static_cast<std::uint32_t>(name.size()));
    payload.Append(name.data(), name.size());
    AppendMembers(payload, group->GetAtoms(), atomPositions);
    AppendMembers(payload, group->GetBonds(), bondPositions);
  }
  return true;
}

// Members are positions in the molecule's atom and bond lists, so atoms and bonds must be in place
// before this runs. Groups made before a bad entry stay in the molecule.
QZBReturn ParseGroups(QZBPayloadStream& p, QZMolBase& mol) {
  std::uint64_t count = 0;
  if (!p.ParseLength(count)) return QZBIncorrectSize;
  // Taken before the count is tested, so the flag byte is consumed even when there are no groups.
  const bool swap = TakeSwap(p);
  if (count == 0) return QZBSuccess;
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  const std::vector<QZBondBase*> bonds = BondsOf(mol);
  std::vector<QZAtomBase*> groupAtoms;
  std::vector<QZBondBase*> groupBonds;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t nameLength = 0;
    // Each round needs bytes left, which ends the loop early when the count claims more groups
    // than the payload holds. The name's length is checked before the string is built from it.
    if (p.Remaining() == 0 || !p.ParseLength(nameLength) || nameLength > p.Remaining()) return QZBIncorrectSize;
    const unsigned type = QZGetGroupTypeFromName(std::string(p.Data(), static_cast<std::size_t>(nameLength)));
    p.Consume(static_cast<std::size_t>(nameLength));
    if (type == QZGroupType::None) return QZBIncorrectSize;
    // Atoms before bonds, the order in which BuildGroups appends them.
    if (!TakeMembers(p, atoms, mol.GetMaxAtomIdx(), swap, groupAtoms) ||
        !TakeMembers(p, bonds, mol.GetMaxBondIdx(), swap, groupBonds))
      return QZBIncorrectSize;
    if (groupAtoms.empty() && groupBonds.empty()) continue;
    if (mol.NewGroup(type, groupAtoms, groupBonds) == nullptr) return QZBIncorrectSize;
  }
  return QZBSuccess;
}

bool BuildGroupData(const QZMolBase& mol, QZBScratchStream& payload, const QZBinaryIOHandler& handler) {
  const std::vector<const QZGroupBase*> groups = StoredGroups(mol);
  if (groups.empty()) return true;
  QZBScratch entries;
  std::uint32_t count = 0;
  for (std::uint32_t position = 0; position < groups.size(); ++position) {
    QZBScratch block;
    if (!QZBWriteGenericData(*block, *groups[position], nullptr, handler)) return false;
    // Groups without data get no entry, which is why an entry carries its position. If only the
    // third of three stored groups has data, the record is the count 1, position 2, the block's
    // length and the block.
    if (block->Empty()) continue;
    QZBWriteDataLength(*entries, position);
    QZBWriteDataLength(*entries, block->Size());
    if (!block->WriteTo(*entries)) return false;
    ++count;
  }
  // The count is known only after the loop, so the entries wait in their own buffer. Stored groups
  // that have no data at all still give a count of 0.
  QZBWriteDataLength(payload, count);
  return entries->WriteTo(payload);
}

QZBReturn ParseGroupData(QZBPayloadStream& p, QZMolBase& mol) {
  std::uint64_t count = 0;
  if (!p.ParseLength(count)) return QZBIncorrectSize;
  if (count == 0) return QZBSuccess;
  // Positions are looked up among the groups the molecule has now, so the group record must have
  // been read before this one.
  const std::vector<QZGroupBase*> groups = QZSystem::QZDrainIter(mol.GetGroups());
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t position = 0, length = 0;
    if (p.Remaining() == 0 || !p.ParseLength(position) || position >= groups.size()) return QZBIncorrectSize;
    QZGroupBase& group = *groups[static_cast<std::size_t>(position)];
    // A position out of range is a size error, but a group whose type has no name gets its own
    // code.
    if (*QZGetGroupTypeName(group.GetGroupType()) == '\0') return QZBNoParentClass;
    if (!p.ParseLength(length) || length > p.Remaining()) return QZBIncorrectSize;
    // The first failure ends the reading; data already given to earlier groups stays.
    if (const QZBReturn result = QZBReadGenericDataOwnHandler(p, group, length); result != QZBSuccess) return result;
  }
  return QZBSuccess;
}

bool BuildRxnComponents(const QZMolBase& mol, QZBScratchStream& payload) {
  if (!mol.HasAtoms() || !mol.IsRxn()) return true;
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  // The reader takes this number as a version and refuses only 0.
  QZBWriteDataLength(payload, std::uint32_t{1});
  payload.AppendByte(QZBNativeByteOrderFlag());
  // Roles first, then map indices. The arrays carry no label, so ParseRxnComponents relies on this
  // order.
  AppendAtomValues(payload, atoms, [](const QZAtomBase& atom) { return atom.GetRxnRole(); });
  AppendAtomValues(payload, atoms, [](const QZAtomBase& atom) { return atom.GetMapIdx(); });
  return true;
}

QZBReturn ParseRxnComponents(QZBPayloadStream& p, QZMolBase& mol) {
  std::uint64_t version = 0;
  if (!p.ParseLength(version) || version == 0) return QZBIncorrectSize;
  const bool swap = TakeSwap(p);
  // Set before the arrays are read, so the molecule stays marked as a reaction even when one of
  // them is refused.
  mol.SetRxn(true);
  const std::vector<QZAtomBase*> atoms = AtomsOf(mol);
  if (const QZBReturn result =
          TakeAtomValues(p, atoms, swap, "size of atom role array appears to be corrupt",
                         [](QZAtomBase& atom, unsigned role) { atom.SetRxnRole(role); });
      result != QZBSuccess)
    return result;
  // Reached only when the roles were accepted; if the map indices then fail, the roles already set
  // remain.
  return TakeAtomValues(p, atoms, swap, "size of atom aamap array appears to be corrupt",
                        [](QZAtomBase& atom, unsigned map) { atom.SetMapIdx(map); });
}

}  // namespace QZChem::MolDataDetail
