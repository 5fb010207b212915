// Residue records: one entry per atom, in atom order, after an integer order flag and a
// float order marker. Version 1 holds a one-character chain; version 2 adds the index
// and the chain and subchain strings; version 3 the entity string. Only versions 2 and
// 3 are written; the first residue record read wins.

#include <cstring>
#include <string>
#include <vector>

#include "chem/binary/internal/mol_data_detail.h"
#include "chem/model/atom.h"
#include "chem/model/residue.h"

namespace QZChem::MolDataDetail {
namespace {

void AppendString(QZBScratchStream& out, const std::string& text) {
  Append4(out, static_cast<std::uint32_t>(text.size()));
  out.Append(text.data(), text.size());
}

void AppendEntry(QZBScratchStream& out, const QZResidue& residue, unsigned version) {
  // The name ends at its NUL, as it is read.
  const char* name = residue.GetName().c_str();
  out.Append(name, std::strlen(name) + 1);
  Append4(out, residue.GetOccupancy());
  Append4(out, residue.GetBFactor());
  Append4(out, std::int32_t{residue.GetResidueNumber()});
  Append4(out, std::int32_t{residue.GetSerialNumber()});
  Append4(out, std::int32_t{residue.GetModelNumber()});
  Append4(out, std::int32_t{residue.GetFragmentNumber()});
  Append4(out, std::int32_t{residue.GetSecondaryStructure()});
  out.AppendByte(static_cast<std::uint8_t>(residue.GetAltLoc()));
  Append4(out, std::int32_t{residue.GetSeqIndex()});
  AppendString(out, residue.GetChainID());
  AppendString(out, residue.GetSubChainID());
  out.AppendByte(static_cast<std::uint8_t>(residue.GetInsertCode()));
  out.AppendByte(residue.IsHetero() ? 1 : 0);
  if (version >= 3) AppendString(out, residue.GetEntityID());
}

// A string of any length the payload holds.
bool TakeString(QZBPayloadStream& p, std::string& text, bool swap) {
  std::uint32_t length = 0;
  if (!Take4(p, length, swap) || length > p.Remaining()) return false;
  text.assign(p.Data(), length);
  p.Consume(length);
  return true;
}

bool TakeChar(QZBPayloadStream& p, char& c) { return Take(p, &c, 1); }

// One entry into the working residue, which keeps the fields the version lacks.
bool TakeEntry(QZBPayloadStream& p, QZResidue& residue, unsigned version, bool swapInts, bool swapFloats) {
  const void* nul = std::memchr(p.Data(), '\0', p.Remaining());
  if (nul == nullptr) return false;
  const std::size_t nameLength = static_cast<std::size_t>(static_cast<const char*>(nul) - p.Data());
  residue.SetName(std::string(p.Data(), nameLength));
  p.Consume(nameLength + 1);

  float occupancy = 0, bFactor = 0;
  std::int32_t numbers[5] = {};
  char altLoc = ' ', insertCode = ' ', hetero = 0;
  if (!Take4(p, occupancy, swapFloats) || !Take4(p, bFactor, swapFloats)) return false;
  for (std::int32_t& number : numbers)
    if (!Take4(p, number, swapInts)) return false;
  if (!TakeChar(p, altLoc)) return false;
  if (version == 1) {
    char chain = ' ';
    if (!TakeChar(p, chain)) return false;
    residue.SetChainID(std::string(1, chain));
  } else {
    std::int32_t index = -1;
    std::string chain, subChain;
    if (!Take4(p, index, swapInts) || !TakeString(p, chain, swapInts) || !TakeString(p, subChain, swapInts))
      return false;
    residue.SetSeqIndex(index);
    residue.SetChainID(std::move(chain));
    residue.SetSubChainID(std::move(subChain));
  }
  if (!TakeChar(p, insertCode) || !TakeChar(p, hetero)) return false;
  if (version >= 3) {
    std::string entity;
    if (!TakeString(p, entity, swapInts)) return false;
    residue.SetEntityID(std::move(entity));
  }
  residue.SetOccupancy(occupancy);
  residue.SetBFactor(bFactor);
  residue.SetResidueNumber(numbers[0]);
  residue.SetSerialNumber(numbers[1]);
  residue.SetModelNumber(numbers[2]);
  residue.SetFragmentNumber(numbers[3]);
  residue.SetSecondaryStructure(numbers[4]);
  residue.SetAltLoc(altLoc);
  residue.SetInsertCode(insertCode);
  residue.SetHetero(hetero != 0);
  return true;
}

}  // namespace

bool BuildResidues(const QZMolBase& mol, QZBScratchStream& payload, unsigned version) {
  if (!QZHasResidues(mol)) return true;
  payload.AppendByte(QZBNativeByteOrderFlag());
  payload.AppendByte(QZBNativeByteOrderMarker());
  for (const QZAtomBase* atom : AtomsOf(mol)) AppendEntry(payload, QZAtomGetResidue(*atom), version);
  return true;
}

QZBReturn ParseResidues(QZBPayloadStream& p, QZMolBase& mol, unsigned version) {
  std::uint8_t flag = 0, marker = 0;
  if (!p.TakeByte(flag) || !p.TakeByte(marker)) return QZBIncorrectSize;
  QZResidue residue;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase& atom = *atoms->Target();
    // An earlier residue record has been read.
    if (QZHasResidue(atom)) return QZBSuccess;
    if (!TakeEntry(p, residue, version, QZBNeedsByteSwapFlag(flag), QZBNeedsByteSwap(marker)))
      return QZBIncorrectSize;
    QZAtomSetResidue(atom, residue);
  }
  return QZBSuccess;
}

}  // namespace QZChem::MolDataDetail
