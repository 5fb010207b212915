#include "chem/binary/title_records.h"

#include <cstdint>
#include <memory>

#include "chem/binary/generic_data.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/payload_stream.h"
#include "chem/model/conformer.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "platform/memory_stream.h"
#include "system/container.h"
#include "system/tags.h"

namespace QZChem {
namespace {

// The position of the conformer whose title counts, noted on the molecule being read.
unsigned ActiveTag() {
  static const unsigned tag = QZSystem::QZGetTagId("!QZBTitleActiveConformer");
  return tag;
}

std::uint64_t NotedActive(const QZMCMolBase& mol) {
  return mol.HasData(ActiveTag()) ? mol.GetData<unsigned>(ActiveTag()) : 0;
}

// The molecule's one conformer, made when it has none.
QZConfBase& OnlyConformer(QZMCMolBase& mol) {
  std::unique_ptr<QZConfIter> confs(mol.GetConfs());
  if (confs->IsValid()) return *confs->Target();
  return *mol.NewConf();
}

// Skips a record of the tag read into a T.
template <class T>
class SkipReadFxn final : public QZReadFxn<T> {
 public:
  explicit SkipReadFxn(const char* tag) : tag_(tag) {}
  const char* GetTag() const override { return tag_; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<SkipReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, T&, std::uint64_t length, const QZBinaryIOHandler&) const override {
    return in.skip(static_cast<std::int64_t>(length)) ? QZBSuccess : QZBIncorrectSize;
  }

 private:
  const char* tag_;
};

// A coordinate record: notes the active conformer the record names before its data (the
// Cartesian kinds), else the first, and skips the data.
class CoordReadFxn final : public QZReadFxn<QZMCMolBase> {
 public:
  CoordReadFxn(const char* tag, bool statesActive) : tag_(tag), statesActive_(statesActive) {}
  const char* GetTag() const override { return tag_; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<CoordReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override {
    return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) -> QZBReturn {
      std::uint64_t count = 0;
      std::uint64_t active = 0;
      if (statesActive_ && (!payload.ParseLength(count) || count == 0 || !payload.ParseLength(active)))
        return QZBIncorrectSize;
      payload.Consume(payload.Remaining());
      OnlyConformer(mol);
      mol.SetData<unsigned>(ActiveTag(), active < count ? static_cast<unsigned>(active) : 0u);
      return QZBSuccess;
    });
  }

 private:
  const char* tag_;
  bool statesActive_;
};

// A conformer's generic data: the title of the noted conformer; the others are skipped.
class ConfTitleReadFxn final : public QZReadFxn<QZMCMolBase> {
 public:
  const char* GetTag() const override { return "QZConfPOD"; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<ConfTitleReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override {
    return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) -> QZBReturn {
      std::uint64_t position = 0;
      if (!payload.ParseLength(position)) return QZBIncorrectSize;
      if (position != NotedActive(mol)) {
        payload.Consume(payload.Remaining());
        return QZBSuccess;
      }
      QZSystem::QZContainer data;
      const QZBReturn read = QZBReadGenericDataOwnHandler(payload, data, payload.Remaining());
      if (read != QZBSuccess) return read;
      const unsigned titleTag = QZGetConfTitleTag();
      if (data.HasData(titleTag)) OnlyConformer(mol).SetTitle(data.GetData<std::string>(titleTag).c_str());
      return QZBSuccess;
    });
  }
};

// The records of the molecule chains that a title does not need.
constexpr const char* kGraphSkipped[] = {
    "QZMolCT",         "QZMolFloatCoord", "QZMolAtomNames", "QZMolAtomTypes",     "QZMolAtomIntType",
    "QZMolBondIntType", "QZMolResidueV3", "QZMolResidueV2", "QZMolResidue",       "QZMolPartialCharge",
    "QZMolEnergy",     "QZMolRadii",      "QZMolDimension", "QZMolRotor",         "QZBasePOD",
    "QZMolSDData",     "QZMolPDBData",    "QZMolCIFBlock",  "QZAtomPOD",          "QZBondPOD",
    "QZStyleList2",    "QZGroup",         "QZGroupPOD",     "QZMolRxnComponent",  "QZBase",
    "QZPrimarySubSearchScreen"};
constexpr const char* kConformerSkipped[] = {"QZConfSDData", "QZConfPDBData",  "QZConfCIFBlock",    "QZConfEnergy",
                                             "QZConfDimension", "QZStyleList2", "QZGroup",           "QZGroupPOD",
                                             "QZMolRxnComponent"};
constexpr const char* kCartesian[] = {"QZMCMolCartConf", "QZMCMolCartConfHalfFloat", "QZMCMolCartConfDouble"};
constexpr const char* kTorsion[] = {"QZConfTorsion",           "QZConfTorsionHalfFloat",
                                    "QZConfTorsionDouble",     "QZConfTorsionCompressed",
                                    "QZConfTorsionHalfFloatCompressed", "QZConfTorsionDoubleCompressed"};

void Fill(QZBinaryIOHandler& handler) {
  handler.AddReader(QZMolBaseReadFxn());
  handler.AddReader(QZMolTitleReadFxn());
  for (const char* tag : kGraphSkipped) handler.AddReader(SkipReadFxn<QZMolBase>(tag));
  handler.AddReader(SkipReadFxn<QZSystem::QZBase>("QZBasePOD"));
  for (const char* tag : kCartesian) handler.AddReader(CoordReadFxn(tag, true));
  for (const char* tag : kTorsion) handler.AddReader(CoordReadFxn(tag, false));
  handler.AddReader(QZMCMolBaseReadFxn("QZMCMolBase"));
  handler.AddReader(QZMCMolBaseReadFxn("zQZMCMolBase"));
  handler.AddReader(QZMCMolBaseReadFxn("zstdQZMCMolBase"));
  handler.AddReader(ConfTitleReadFxn());
  for (const char* tag : kConformerSkipped) handler.AddReader(SkipReadFxn<QZMCMolBase>(tag));
  handler.AddReader(QZMCMolBaseGroupReadFxn());
}

}  // namespace

const QZBinaryIOHandler& QZBTitleHandler() {
  static const QZBinaryIOHandler& handler = []() -> const QZBinaryIOHandler& {
    static QZBinaryIOHandler filled;
    Fill(filled);
    return filled;
  }();
  return handler;
}

std::string QZBRecordTitle(const std::string& record) {
  auto in = std::make_unique<QZPlatform::qzisstream>();
  if (!in->open(record.data(), record.size(), false)) return {};
  const std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  if (QZBinaryReadObject<QZMCMolBase>(*in, *mol, QZBTitleHandler()) != QZBSuccess) return {};
  return mol->GetTitle();
}

}  // namespace QZChem
