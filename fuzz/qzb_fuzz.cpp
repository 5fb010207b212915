// libFuzzer target for the QZB record readers: any bytes must be read or refused, never
// crash, hang, leak, nest without bound or allocate what a length claims.
//
// The first byte picks the kind of object the rest is read into (kKinds below); what
// was read is written, the written bytes are read into a fresh object and written
// again, and both writes must be equal. Record kinds added to the handler's setup add a
// row to kKinds.
//
//   ASAN_OPTIONS=quarantine_size_mb=64 build/fuzz/bin/qzb_fuzz -rss_limit_mb=256 \
//       -max_len=8192 -dict=fuzz/qzb.dict CORPUS fuzz/corpus/qzb
//
// (The sanitizer keeps up to 256 MB of freed memory by default, which counts against the
// memory limit; the target itself holds a few MB.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <array>

#include "fuzz_support.h"
#include "chem/binary/annotation.h"
#include "chem/binary/generic_data.h"
#include "chem/binary/grid_records.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/query_records.h"
#include "chem/binary/screen_records.h"
#include "chem/depict/ring_dictionary.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/search/sub_search_screen.h"
#include "platform/memory_stream.h"
#include "system/container.h"
#include "system/error_handler.h"
#include "system/grid.h"

using namespace QZChem;

namespace {

// Runs write(qzostream&) and answers the bytes written.
template <class Write>
std::string Written(Write&& write) {
  static const auto out = std::make_unique<QZPlatform::qzosstream>();
  out->clear();
  Check(write(*out));
  return out->str();
}

// Reads every record of the input into one object of kind T.
template <class T, class Object>
bool ReadRecords(const void* data, std::size_t size, Object& object, const QZBinaryIOHandler& handler) {
  QZPlatform::qzisstream& in = Input(data, size);
  while (!in.eof())
    if (QZBinaryReadObject<T>(in, object, handler) != QZBSuccess) return false;
  return true;
}

// The handler for reading back what was written. The written form of an object may nest
// deeper than the form it was read from (a value read from a bare "QZBasePOD" record is
// written in a record of its own kind), so it reads with room for more levels.
const QZBinaryIOHandler& Rereading(const QZBinaryIOHandler& handler) {
  static const QZBinaryIOHandler& roomy = [&]() -> const QZBinaryIOHandler& {
    static const std::unique_ptr<QZBinaryIOHandler> copy(handler.CreateCopy());
    copy->SetMaxDepth(4 * handler.GetMaxDepth());
    return *copy;
  }();
  return roomy;
}

// Records read into an object of kind T (held in an Object).
template <class T, class Object = T>
void Records(const std::uint8_t* data, std::size_t size, const QZBinaryIOHandler& handler) {
  Object object;
  ReadRecords<T>(data, size, object, handler);
  const std::string first = Written([&](auto& out) { return QZBinaryWriteObject<T>(out, object, handler); });
  Object again;
  Check(ReadRecords<T>(first.data(), first.size(), again, Rereading(handler)));
  Check(Written([&](auto& out) { return QZBinaryWriteObject<T>(out, again, handler); }) == first);
}

// A bare generic-data block, read with the handler or with one that has no readers.
template <bool kOwnHandler>
void Block(const std::uint8_t* data, std::size_t size, const QZBinaryIOHandler& handler) {
  static const QZBinaryIOHandler readerless;
  const QZBinaryIOHandler& used = kOwnHandler ? readerless : handler;
  auto read = [&](const void* bytes, std::size_t length, QZSystem::QZBase& object, const QZBinaryIOHandler& with) {
    QZPlatform::qzisstream& in = Input(bytes, length);
    return kOwnHandler ? QZBReadGenericDataOwnHandler(in, object, length)
                       : QZBReadGenericData(in, object, length, with);
  };
  QZSystem::QZContainer object;
  read(data, size, object, handler);
  const std::string first = Written([&](auto& out) { return QZBWriteGenericData(out, object, nullptr, used); });
  if (first.empty()) return;
  QZSystem::QZContainer again;
  Check(read(first.data(), first.size(), again, Rereading(handler)) == QZBSuccess);
  Check(Written([&](auto& out) { return QZBWriteGenericData(out, again, nullptr, used); }) == first);
}

// Records read into a graph molecule. A molecule that writes nothing is left alone: an
// empty record is never written, so a fresh molecule keeps its own dimension.
void Molecule(const std::uint8_t* data, std::size_t size, const QZBinaryIOHandler& handler) {
  auto read = [&](const void* bytes, std::size_t length, QZMolBase& mol, const QZBinaryIOHandler& with) {
    QZPlatform::qzisstream& in = Input(bytes, length);
    while (!in.eof())
      if (QZReadBinaryMolecule(in, mol, with) != QZBSuccess) return false;
    return true;
  };
  QZGraphMolecule mol;
  read(data, size, mol, handler);
  const std::string first = Written([&](auto& out) { return QZWriteBinaryObjectByType(out, mol, handler); });
  if (first.empty()) return;
  QZGraphMolecule again;
  Check(read(first.data(), first.size(), again, Rereading(handler)));
  Check(Written([&](auto& out) { return QZWriteBinaryObjectByType(out, again, handler); }) == first);
}

// Records read into a multi-conformer molecule (tags 11, 34 and 55 all read), written
// plain, with gzip or with zstd by the writing handler. Decompressed payloads are capped
// at 1 MB, so a small compressed payload cannot ask for a large buffer.
template <int Compression>
void MultiConformer(const std::uint8_t* data, std::size_t size, const QZBinaryIOHandler& handler) {
  // The reading handlers: as filled, and with room for more levels for reading back.
  static const auto capped = [&] {
    std::unique_ptr<QZBinaryIOHandler> copies[2] = {std::unique_ptr<QZBinaryIOHandler>(handler.CreateCopy()),
                                                    std::unique_ptr<QZBinaryIOHandler>(handler.CreateCopy())};
    for (auto& copy : copies) copy->SetMaxRecordSize(std::uint64_t{1} << 20);
    copies[1]->SetMaxDepth(4 * handler.GetMaxDepth());
    return std::to_array(std::move(copies));
  }();
  static const QZBinaryIOHandler& writing = []() -> const QZBinaryIOHandler& {
    static QZBinaryIOHandler filled;
    QZBinaryIOHandler::SetupChemHandlers(filled, Compression != 0, Compression == 2);
    QZRunBinaryDefaultInitializers(filled);
    return filled;
  }();
  auto read = [&](const void* bytes, std::size_t length, QZMCMolBase& mol, const QZBinaryIOHandler& with) {
    QZPlatform::qzisstream& in = Input(bytes, length);
    while (!in.eof())
      if (QZReadBinaryMCMolecule(in, mol, with) != QZBSuccess) return false;
    return true;
  };
  QZMol mol;
  read(data, size, *mol, *capped[0]);
  Check(mol->NumConfs() != 0);
  const std::string first = Written([&](auto& out) { return QZWriteBinaryMCMolecule(out, *mol, writing); });
  if (first.empty()) return;
  QZMol again;
  Check(read(first.data(), first.size(), *again, *capped[1]));
  Check(again->NumConfs() != 0);
  // Compressed bytes may differ in the gzip header alone: compare plain writes. A
  // molecule without atoms has no coordinate record, so its conformer comes back as a
  // fresh one (dimension 0): from then on the writes must agree.
  const std::string plain = Written([&](auto& out) { return QZWriteBinaryMCMolecule(out, *again, handler); });
  if (mol->NumAtoms() != 0)
    Check(Written([&](auto& out) { return QZWriteBinaryMCMolecule(out, *mol, handler); }) == plain);
  QZMol third;
  Check(read(plain.data(), plain.size(), *third, *capped[1]));
  Check(Written([&](auto& out) { return QZWriteBinaryMCMolecule(out, *third, handler); }) == plain);
}

// Records read into one expression. A record that builds none has nothing to write.
void Expression(const std::uint8_t* data, std::size_t size, const QZBinaryIOHandler& handler) {
  QZExprHandle expr;
  if (QZBinaryReadObject(Input(data, size), expr, handler) != QZBSuccess || !expr) return;
  const std::string first = Written([&](auto& out) { return QZBinaryWriteObject<QZExprBase>(out, *expr, handler); });
  QZExprHandle again;
  Check(QZBinaryReadObject(Input(first.data(), first.size()), again, Rereading(handler)) == QZBSuccess && again);
  Check(Written([&](auto& out) { return QZBinaryWriteObject<QZExprBase>(out, *again, handler); }) == first);
}

// Records read into a query molecule. A query left with atoms or bonds without an
// expression cannot be written, and is left alone; so is one without atoms, which may
// write no molecule part (as for graph molecules, a fresh query keeps its own
// dimension).
void Query(const std::uint8_t* data, std::size_t size, const QZBinaryIOHandler& handler) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  ReadRecords<QZQMolBase>(data, size, *query, handler);
  static const auto out = std::make_unique<QZPlatform::qzosstream>();
  out->clear();
  if (!QZBinaryWriteObject<QZQMolBase>(*out, *query, handler)) return;
  const std::string first = out->str();
  if (!query->HasAtoms()) return;
  std::unique_ptr<QZQMolBase> again;
  QZQMolBase::New(again);
  Check(ReadRecords<QZQMolBase>(first.data(), first.size(), *again, Rereading(handler)));
  Check(Written([&](auto& out) { return QZBinaryWriteObject<QZQMolBase>(out, *again, handler); }) == first);
}

struct Kind {
  const char* name;
  void (*run)(const std::uint8_t* data, std::size_t size, const QZBinaryIOHandler& handler);
};

const Kind kKinds[] = {
    {"QZBase", &Records<QZSystem::QZBase, QZSystem::QZContainer>},
    {"QZContainer", &Records<QZSystem::QZContainer>},
    {"QZHeader", &Records<QZSystem::QZHeader>},
    {"block", &Block<false>},
    {"block, own handler", &Block<true>},
    {"QZAnnotation", &Records<QZAnnotation>},
    {"QZMolBase", &Molecule},
    {"QZMCMolBase", &MultiConformer<0>},
    {"zQZMCMolBase", &MultiConformer<1>},
    {"zstdQZMCMolBase", &MultiConformer<2>},
    {"QZExprBase", &Expression},
    {"QZQMolBase", &Query},
    {"QZBitVector", &Records<QZSystem::QZBitVector>},
    {"QZSubSearchScreen", &Records<QZSubSearchScreen>},
    {"QZIntGrid", &Records<QZSystem::QZGrid<int>>},
    {"QZFloatGrid", &Records<QZSystem::QZGrid<float>>},
    {"QZIntMultiGrid", &Records<QZSystem::QZMultiGrid<int>>},
    {"QZFloatMultiGrid", &Records<QZSystem::QZMultiGrid<float>>},
    {"QZ2DRingDictionaryCreatorOptions", &Records<QZ2DRingDictionaryCreatorOptions>},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QZBinaryIOHandler& handler = [] () -> const QZBinaryIOHandler& {
    // Refusals are reported as warnings, which would drown the fuzzer's output.
    QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
    static QZBinaryIOHandler filled;
    QZRunBinaryDefaultInitializers(filled);
    return filled;
  }();
  if (size == 0) return 0;
  kKinds[data[0] % std::size(kKinds)].run(data + 1, size - 1, handler);
  return 0;
}
