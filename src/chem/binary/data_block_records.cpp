// Entry lists: the SD pairs, PDB header pairs and CIF header items of a molecule or a
// conformer, each as its tag, its value's length and its bytes.

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "chem/binary/internal/mol_data_detail.h"
#include "chem/model/cif_block.h"
#include "chem/model/sd_data.h"
#include "system/base_data.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Kind = QZMolDataRecord;
using QZSystem::QZBaseData;

QZSystem::QZIterBase<QZBaseData>* Pairs(const QZSystem::QZBase& object, Kind kind) {
  switch (kind) {
    case Kind::SDData: return QZHasSDData(object) ? QZGetSDDataPairs(object) : nullptr;
    case Kind::PDBData: return QZHasPDBData(object) ? QZGetPDBDataPairs(object) : nullptr;
    default: return QZHasCIFBlock(object) ? QZGetCIFBlockDataIter(object) : nullptr;
  }
}

bool Apply(QZSystem::QZBase& object, Kind kind, const std::string& name, const std::string& value) {
  return kind == Kind::SDData ? QZAddSDData(object, name, value) : QZAddPDBData(object, name, value);
}

}  // namespace

bool QZWriteEntryList(QZPlatform::qzostream& out, const QZSystem::QZBase& object, QZMolDataRecord kind,
                      const char* tag) {
  std::unique_ptr<QZSystem::QZIterBase<QZBaseData>> pairs(Pairs(object, kind));
  if (pairs == nullptr) return true;
  QZBScratch entries;
  for (; pairs->IsValid(); pairs->Next()) {
    const QZBaseData& pair = *pairs->Target();
    const char* name = QZSystem::QZGetTagName(pair.GetTag());
    // A name no tag can carry is left out.
    const std::size_t size = name != nullptr ? std::strlen(name) : 0;
    if (size == 0 || size > QZBMaxTagNameLength) continue;
    const std::string& value = static_cast<const QZSystem::QZBaseDataT<std::string>&>(pair).GetValue();
    if (!QZBWriteTag(*entries, name) || !QZBWriteDataLength(*entries, std::uint64_t{value.size()}))
      return false;
    entries->Append(value.data(), value.size());
  }
  if (entries->Empty()) return true;
  if (tag == nullptr || *tag == '\0') return entries->WriteTo(out);
  return QZBWriteCollected(out, tag, *entries, nullptr);
}

namespace MolDataDetail {

bool BuildEntries(const QZMolBase& mol, QZBScratchStream& payload, QZMolDataRecord kind) {
  return QZWriteEntryList(payload, mol, kind, nullptr);
}

QZBReturn ParseEntries(QZBPayloadStream& p, QZMolBase& mol, QZMolDataRecord kind) {
  // CIF values are gathered and appended once: appending each to the stored text would
  // copy it once per entry.
  std::string cif;
  bool anyCif = false;
  auto parse = [&]() -> QZBReturn {
    while (p.Remaining() != 0) {
      std::string_view name;
      std::uint8_t code = 0;
      if (p.ParseTag(name, code) != QZBTagRead::Read || name.empty()) return QZBReadTagFailed;
      const std::string tag(name);
      std::uint64_t length = 0;
      // A value length that cannot be read ends the list: what follows is out of step.
      if (!p.ParseLength(length) || length > p.Remaining()) return QZBIncorrectSize;
      const std::string_view value(p.Data(), static_cast<std::size_t>(length));
      p.Consume(static_cast<std::size_t>(length));
      if (kind == QZMolDataRecord::CIFBlock) {
        cif.append(value);
        anyCif = true;
      } else {
        Apply(mol, kind, tag, std::string(value));
      }
    }
    return QZBSuccess;
  };
  const QZBReturn result = parse();
  if (anyCif) QZAppendCIFBlock(mol, cif);
  return result;
}

}  // namespace MolDataDetail
}  // namespace QZChem
