/*
 * Converts rotor tags between atom pairs on bonds and payload entries of a position and an end
 * byte. Reading turns each position into a bond through a table built once, then rebuilds the pair
 * from that bond's own begin and end atoms. Writing passes over the bonds twice, because the count
 * of tagged bonds stands before the entries.
 */
#include "chem/binary/rotor_record.h"

#include <vector>

#include "chem/binary/payload_stream.h"
#include "chem/binary/record_functions.h"
#include "chem/binary/rotor_offset.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "system/error_handler.h"

namespace QZChem {

QZBReturn QZMolRotorReadFxn::Read(QZPlatform::qzistream& in, QZMolBase& mol, std::uint64_t length,
                                  const QZBinaryIOHandler& handler) const {
  if (length == 0) return QZBSuccess;
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
    std::uint64_t count = 0;
    if (!p.ParseLength(count)) return QZBIncorrectSize;
    if (count == 0) return QZBSuccess;
    // Bonds by index, found once.
    std::vector<QZBondBase*> byIdx(mol.GetMaxBondIdx(), nullptr);
    {
      std::unique_ptr<QZBondIter> it(mol.GetBonds());
      for (; it->IsValid(); it->Next()) {
        QZBondBase* bond = it->Target();
        if (const unsigned idx = bond->GetIdx(); idx < byIdx.size()) byIdx[idx] = bond;
      }
    }
    const unsigned tag = QZGetRotorTagId();
    std::uint64_t handled = 0;
    while (p.Remaining() != 0) {
      std::uint64_t position = 0;
      // At least one byte must follow the position, so the end byte taken next is known to be
      // there.
      if (!p.ParseLength(position) || p.Remaining() == 0) return QZBIncorrectSize;
      std::uint8_t end = 0;
      p.TakeByte(end);
      if (end != 'b' && end != 'e') return QZBCheckFailed;
      QZBondBase* bond = position < byIdx.size() ? byIdx[position] : nullptr;
      if (bond == nullptr) {
        QZSystem::QZGlobalErrorHandler.Warning("rotor bond not found");
      } else {
        const unsigned begin = bond->GetBeginIdx();
        const unsigned last = bond->GetEndIdx();
        // The fixed atom goes first: for a bond from atom 3 to atom 7, "b" stores (3, 7) and "e"
        // stores (7, 3).
        bond->SetData(tag, end == 'b' ? QZRotorPair(begin, last) : QZRotorPair(last, begin));
      }
      // An entry whose bond was not found counts as handled too; otherwise the loop would run past
      // the last entry.
      if (++handled == count) return QZBSuccess;
    }
    return QZBIncorrectSize;
  });
}

bool QZMolRotorWriteFxn::Write(QZPlatform::qzostream& out, const QZMolBase& mol, const QZBinaryIOHandler&) const {
  const unsigned tag = QZGetRotorTagId();
  std::uint32_t count = 0;
  {
    std::unique_ptr<QZBondIter> it(mol.GetBonds());
    for (; it->IsValid(); it->Next()) count += it->Target()->HasData(tag) ? 1 : 0;
  }
  if (count == 0) return true;
  QZBScratch payload;
  QZBWriteDataLength(*payload, count);
  std::uint32_t position = 0;
  std::unique_ptr<QZBondIter> it(mol.GetBonds());
  // The position advances over untagged bonds as well: with only the second and fourth bonds
  // tagged, 1 and 3 are written.
  for (; it->IsValid(); it->Next(), ++position) {
    const QZBondBase& bond = *it->Target();
    if (!bond.HasData(tag)) continue;
    const QZRotorPair& pair = bond.GetData<QZRotorPair>(tag);
    std::uint8_t end;
    if (pair.first == bond.GetBeginIdx()) {
      end = 'b';
    } else if (pair.first == bond.GetEndIdx()) {
      end = 'e';
    } else {
      QZSystem::QZGlobalErrorHandler.Warning("Corrupted rotor data");
      return false;
    }
    QZBWriteDataLength(*payload, position);
    payload->AppendByte(end);
  }
  return QZBWriteCollected(out, GetTag(), *payload, nullptr);
}

}  // namespace QZChem
