// Molecules held as generic data, as "mol" documents: multi-conformer molecules (and
// vectors of them) under the type name "mol"; graph molecules are written the same way
// under "unused_mol", so that every "mol" object reads back as a multi-conformer
// molecule.

#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "chem/json/json_handler.h"
#include "chem/json/json_writer.h"
#include "chem/json/mol_json.h"
#include "chem/model/mol_handle.h"
#include "system/base_data.h"
#include "system/error_handler.h"
#include "system/tags.h"
#include "system/type_id.h"

namespace QZChem {

namespace {

using QZSystem::QZBase;
using QZSystem::QZBaseData;
using QZSystem::QZBaseDataT;
using QZSystem::QZGlobalErrorHandler;
using QZSystem::QZTypeId;

// A document opens at most six levels: conformers, a conformer, its groups, a group
// and the group's atoms below the document object.
constexpr unsigned kMolDocumentDepth = 6;

// The cast is unchecked: T must be the exact type the item holds. The handlers below meet this
// because they are looked up for writing by the type id of that same T.
template <class T>
const T& ValueOf(const QZBaseData& item) {
  return static_cast<const QZBaseDataT<T>&>(item).GetValue();
}

// Reads and writes multi-conformer molecules. It is found by "mol" when reading and by the type
// ids of QZMol and its vector when writing, so all three getters must stay in step with the types
// used in Read, VRead, Write and VWrite.
class QZMCMolJSONHandler final : public QZJSONHandlerBase {
 public:
  bool Read(QZBase& target, const std::string& key, const rapidjson::Value& object) const override {
    QZMol mol;
    // The molecule is local until it has been read completely, so a failed read leaves the target
    // as it was.
    if (!QZReadMCMolJSONObject(*mol, object, true)) return false;
    return target.SetData<QZMol>(key, mol);
  }

  bool VRead(QZBase& target, const std::string& key, const rapidjson::Value& array, bool separate) const override {
    // Resolved once, so that the loop does not look up the key's text for each element.
    const unsigned tag = QZSystem::QZGetTagIdFromString(key);
    std::vector<QZMol> mols;
    if (!separate) mols.reserve(array.Size());
    bool first = true;
    for (const rapidjson::Value& element : array.GetArray()) {
      QZMol mol;
      // With separate set, elements already stored stay on the target when a later one fails: if
      // the third of three is bad, two items remain and the result is false. Without it nothing
      // has been stored yet.
      if (!QZReadMCMolJSONObject(*mol, element, true)) return false;
      if (!separate) {
        mols.push_back(std::move(mol));
        continue;
      }
      // The first element uses SetData and later ones AddData, which lets several items share the
      // tag. With SetData throughout they would not add up to one item per element.
      if (!(first ? target.SetData<QZMol>(tag, mol) : target.AddData<QZMol>(tag, mol))) return false;
      first = false;
    }
    // An empty array stores an empty vector here, but with separate it stores nothing and still
    // succeeds.
    return separate || target.SetData<std::vector<QZMol>>(tag, mols);
  }

  void Write(const QZBaseData& item, QZMolJSONWriter& writer, unsigned flags) const override {
    writer.WriteMCMolDocument(*ValueOf<QZMol>(item), flags);
  }

  void VWrite(const QZBaseData& item, QZMolJSONWriter& writer, unsigned flags) const override {
    writer.StartArray();
    for (const QZMol& mol : ValueOf<std::vector<QZMol>>(item)) writer.WriteMCMolDocument(*mol, flags);
    writer.EndArray();
  }

  std::string GetTypeName() const override { return "mol"; }
  std::uint64_t GetItemTypeId() const override { return QZTypeId<QZMol>; }
  std::uint64_t GetVectorTypeId() const override { return QZTypeId<std::vector<QZMol>>; }
  std::uint32_t GetDefaultFlags() const override { return QZMolJSONFlag::Default; }
  unsigned GetValueDepth() const override { return kMolDocumentDepth; }
};

// Serves writing only. Its documents say "mol", so a lookup by that name reaches
// QZMCMolJSONHandler, and this one is found through its type ids. The two read methods must exist
// for the interface; they warn and fail if something asks for "unused_mol" by name.
class QZGraphMolJSONHandler final : public QZJSONHandlerBase {
 public:
  bool Read(QZBase&, const std::string&, const rapidjson::Value&) const override {
    QZGlobalErrorHandler.Warning("JSON: Internal error, graphmol Read handler called");
    return false;
  }

  bool VRead(QZBase&, const std::string&, const rapidjson::Value&, bool) const override {
    QZGlobalErrorHandler.Warning("JSON: Internal error, graphmol VRead handler called");
    return false;
  }

  void Write(const QZBaseData& item, QZMolJSONWriter& writer, unsigned flags) const override {
    writer.WriteGraphMolDocument(*ValueOf<QZGraphMol>(item), flags);
  }

  void VWrite(const QZBaseData& item, QZMolJSONWriter& writer, unsigned flags) const override {
    writer.StartArray();
    for (const QZGraphMol& mol : ValueOf<std::vector<QZGraphMol>>(item)) writer.WriteGraphMolDocument(*mol, flags);
    writer.EndArray();
  }

  std::string GetTypeName() const override { return "unused_mol"; }
  std::uint64_t GetItemTypeId() const override { return QZTypeId<QZGraphMol>; }
  std::uint64_t GetVectorTypeId() const override { return QZTypeId<std::vector<QZGraphMol>>; }
  std::uint32_t GetDefaultFlags() const override { return QZMolJSONFlag::Default; }
  unsigned GetValueDepth() const override { return kMolDocumentDepth; }
};

// Initializing this constant is what registers both handlers while the library loads.
// QZRegisterJSONHandler always returns true, so the && does not skip the second one.
[[maybe_unused]] const bool kMolHandlersRegistered =
    QZRegisterJSONHandler(std::make_unique<QZMCMolJSONHandler>()) &&
    QZRegisterJSONHandler(std::make_unique<QZGraphMolJSONHandler>());

}  // namespace

}  // namespace QZChem
