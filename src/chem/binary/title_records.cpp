/*
 * Gets the title out of a serialized molecule without building its coordinates or other data. A
 * dedicated handler reads the record into a multi-conformer molecule: title readers keep what they
 * find, skipping readers pass over the rest, and coordinate or torsion records are reduced to a
 * number of empty conformers. Those records also note the active position on the molecule, and the
 * conformer data reader compares against it, so they have to come before the conformer data for a
 * position other than 0 to count.
 */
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

// Without a note the answer is 0, so conformer data that arrives before any conformer count is
// matched against the first position.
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
  // Only the pointer is kept, and clones share it, so the tag text must outlive them all; the
  // callers here pass string literals.
  explicit SkipReadFxn(const char* tag) : tag_(tag) {}
  const char* GetTag() const override { return tag_; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<SkipReadFxn>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, T&, std::uint64_t length, const QZBinaryIOHandler&) const override {
    // The payload is skipped in the stream itself, not collected first; a skip that fails is
    // reported as a wrong size.
    return in.skip(static_cast<std::int64_t>(length)) ? QZBSuccess : QZBIncorrectSize;
  }

 private:
  const char* tag_;
};

// Replaces the molecule's conformers by count empty ones and notes the active position.
void MakeEmptyConfs(QZMCMolBase& mol, std::uint64_t count, std::uint64_t active) {
  mol.DeleteConfs();
  const QZBKeepOneConf keep(mol);
  for (std::uint64_t n = 0; n < count; ++n) mol.NewConf();
  // An active position outside the range falls back to the first conformer: count 3 with active 5
  // gives 0.
  const std::uint64_t position = active < count ? active : 0;
  if (QZConfBase* conf = QZBConfAt(mol, position)) mol.SetActive(conf);
  mol.SetData<unsigned>(ActiveTag(), static_cast<unsigned>(position));
}

// Records of this many conformers or more do not fit in the largest record the handler
// takes: each conformer a torsion record makes costs at least this much.
constexpr std::uint64_t kTorsionConfFloor = 256;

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
      // Data of another conformer is consumed unparsed and counts as success, so reading goes on
      // to the next record.
      if (position != NotedActive(mol)) {
        payload.Consume(payload.Remaining());
        return QZBSuccess;
      }
      // The items land in a temporary container, so nothing but the title reaches the conformer.
      QZSystem::QZContainer data;
      const QZBReturn read = QZBReadGenericDataOwnHandler(payload, data, payload.Remaining());
      if (read != QZBSuccess) return read;
      const unsigned titleTag = QZGetConfTitleTag();
      if (!data.HasData(titleTag)) return QZBSuccess;
      // When no conformer stands at the position, the title goes to the first one there is, or to
      // a new one, and is not lost.
      QZConfBase* conf = QZBConfAt(mol, position);
      (conf != nullptr ? *conf : OnlyConformer(mol)).SetTitle(data.GetData<std::string>(titleTag).c_str());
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
// A Cartesian record tag with the width in bytes of one coordinate value, from which the reader
// works out the size of an atom.
struct CartesianKind {
  const char* tag;
  unsigned valueBytes;
};
constexpr CartesianKind kCartesian[] = {
    {"QZMCMolCartConf", 4}, {"QZMCMolCartConfHalfFloat", 2}, {"QZMCMolCartConfDouble", 8}};
constexpr const char* kTorsion[] = {"QZConfTorsion", "QZConfTorsionHalfFloat", "QZConfTorsionDouble"};
constexpr const char* kCompressedTorsion[] = {"QZConfTorsionCompressed", "QZConfTorsionHalfFloatCompressed",
                                              "QZConfTorsionDoubleCompressed"};

// Readers are registered per object type as well as per tag, which is why "QZStyleList2" and
// "QZGroup" are in both skip lists and "QZBasePOD" is added for two types.
void Fill(QZBinaryIOHandler& handler) {
  handler.AddReader(QZMolBaseReadFxn());
  handler.AddReader(QZMolTitleReadFxn());
  for (const char* tag : kGraphSkipped) handler.AddReader(SkipReadFxn<QZMolBase>(tag));
  handler.AddReader(SkipReadFxn<QZSystem::QZBase>("QZBasePOD"));
  for (const CartesianKind& kind : kCartesian)
    handler.AddReader(QZMCMolCartConfNumConfsReadFxn(kind.tag, kind.valueBytes));
  for (const char* tag : kTorsion) handler.AddReader(QZMCMolConfTorsionsNumConfsReadFxn(tag, false));
  for (const char* tag : kCompressedTorsion) handler.AddReader(QZMCMolConfTorsionsNumConfsReadFxn(tag, true));
  handler.AddReader(QZMCMolBaseReadFxn("QZMCMolBase"));
  handler.AddReader(QZMCMolBaseReadFxn("zQZMCMolBase"));
  handler.AddReader(QZMCMolBaseReadFxn("zstdQZMCMolBase"));
  handler.AddReader(ConfTitleReadFxn());
  for (const char* tag : kConformerSkipped) handler.AddReader(SkipReadFxn<QZMCMolBase>(tag));
  handler.AddReader(QZMCMolBaseGroupReadFxn());
}

}  // namespace

std::unique_ptr<QZReadFxnBase> QZMCMolCartConfNumConfsReadFxn::Clone() const {
  return std::make_unique<QZMCMolCartConfNumConfsReadFxn>(*this);
}

QZBReturn QZMCMolCartConfNumConfsReadFxn::Read(QZPlatform::qzistream& in, QZMCMolBase& mol, std::uint64_t length,
                                               const QZBinaryIOHandler& handler) const {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) -> QZBReturn {
    std::uint64_t count = 0;
    std::uint64_t active = 0;
    std::uint8_t order = 0;
    // A zero count is refused here, before it can become a divisor below. The order byte has no
    // use for a title but must be taken, so that only coordinates remain.
    if (!payload.ParseLength(count) || count == 0 || !payload.ParseLength(active) || !payload.TakeByte(order))
      return QZBIncorrectSize;
    // Every conformer holds the same number of atoms, at least one.
    const std::uint64_t bytes = payload.Remaining();
    const std::uint64_t perAtom = std::uint64_t{3} * valueBytes_;
    // With 4-byte values an atom takes 12 bytes, so 120 bytes for 2 conformers pass as 5 atoms
    // each, while 130 leave a remainder and are refused. Comparing by division first keeps the
    // product from overflowing and also refuses a record with no coordinates.
    if (count > bytes / perAtom || bytes % (count * perAtom) != 0) return QZBIncorrectSize;
    payload.Consume(payload.Remaining());
    MakeEmptyConfs(mol, count, active);
    return QZBSuccess;
  });
}

std::unique_ptr<QZReadFxnBase> QZMCMolConfTorsionsNumConfsReadFxn::Clone() const {
  return std::make_unique<QZMCMolConfTorsionsNumConfsReadFxn>(*this);
}

QZBReturn QZMCMolConfTorsionsNumConfsReadFxn::Read(QZPlatform::qzistream& in, QZMCMolBase& mol,
                                                   std::uint64_t length, const QZBinaryIOHandler& handler) const {
  return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& payload) -> QZBReturn {
    std::uint8_t marker = 0;
    // The marker byte leads only the uncompressed form; its value is not used, but the count
    // starts after it.
    if (!compressed_ && !payload.TakeByte(marker)) return QZBIncorrectSize;
    std::uint64_t count = 0;
    if (!payload.ParseLength(count) || count == 0) return QZBIncorrectSize;
    // The count may not exceed the remaining bytes, or the remaining bits when compressed: 10
    // bytes allow 10 or 80 conformers. The second limit ties the number of conformers made to the
    // handler's maximum: a maximum of 1024 would allow 4.
    const std::uint64_t room = compressed_ ? std::uint64_t{8} * payload.Remaining() : payload.Remaining();
    if (count > room || count > handler.GetMaxRecordSize() / kTorsionConfFloor) return QZBIncorrectSize;
    payload.Consume(payload.Remaining());
    // No active position is read from a torsion record, so the first conformer is noted.
    MakeEmptyConfs(mol, count, 0);
    return QZBSuccess;
  });
}

// Filled once, on the first call, and shared read-only afterwards; the outer static is set only
// after Fill has returned, so no caller sees a partly filled handler.
const QZBinaryIOHandler& QZBTitleHandler() {
  static const QZBinaryIOHandler& handler = []() -> const QZBinaryIOHandler& {
    static QZBinaryIOHandler filled;
    Fill(filled);
    return filled;
  }();
  return handler;
}

// Gives an empty string both when the bytes cannot be opened and when reading fails, even if a
// title had been read by then. The result is a copy, so it outlives the temporary molecule.
std::string QZBRecordTitle(const std::string& record) {
  auto in = std::make_unique<QZPlatform::qzisstream>();
  if (!in->open(record.data(), record.size(), false)) return {};
  const std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  if (QZBinaryReadObject<QZMCMolBase>(*in, *mol, QZBTitleHandler()) != QZBSuccess) return {};
  return mol->GetTitle();
}

}  // namespace QZChem
