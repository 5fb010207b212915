// Torsion-compressed conformers: the rotor-only conformer sets of
// tests/data/nci_rotor_confs.txt (RDKit conformers that differ from one reference only
// by turns about rotatable bonds), as multi-conformer molecule records and as bare
// coordinate records.
//
//   BM_TorsionRecordBytes/<kind>     the coordinate record alone, each kind forced (a
//                                    compressed kind that is not smaller counts the
//                                    plain record of its precision, as the chain does)
//   BM_WriteTorsionMolecules/<set>   whole molecule records as the write chain makes them
//   BM_ReadTorsionMolecules/<set>    whole records read into fresh molecules
//   BM_DecodeTorsionRecord/<kind>    the coordinate record alone read into a molecule
//
// Counters: bytes_per_conformer; items are conformers. scripts/bench_torsion_qzb.py runs
// this beside RDKit's Chem.Mol.ToBinary() and Chem.Mol(bytes) of the same conformers.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/chem/binary/rotor_fixture.h"
#include "chem/binary/conf_coord_records.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/record_framing.h"
#include "chem/binary/torsion_records.h"
#include "chem/model/mol_handle.h"
#include "platform/memory_stream.h"

using namespace QZChem;

namespace {

// Runs every benchmark here on one shared list of rotor sets, parsed on the first call and kept
// for the life of the process. Molecules are built from these sets and passed with a handler to a
// writer, whose bytes are measured or become the input of a read benchmark. Fixtures are prepared
// before the loop over the benchmark state, so file parsing and molecule building stay out of the
// timings, except for the fresh molecules of the whole-record read. Registration happens during
// static initialisation and touches none of this data.
const std::vector<Testing::RotorSet>& Sets() {
  static const std::vector<Testing::RotorSet> sets =
      Testing::ReadRotorSets(QZ_SOURCE_DIR "/tests/data/nci_rotor_confs.txt");
  return sets;
}

std::int64_t Conformers() {
  std::int64_t n = 0;
  // The sum is the divisor of bytes_per_conformer, so sets of 10 and 5 conformers give 15 even
  // though they make only two molecules.
  for (const auto& set : Sets()) n += static_cast<std::int64_t>(set.confs.size());
  return n;
}

// The standard setup; floatCompressed lets the float compressed torsion writer take part.
std::unique_ptr<QZBinaryIOHandler> Handler(bool floatCompressed) {
  auto handler = std::make_unique<QZBinaryIOHandler>();
  QZBinaryIOHandler::SetupChemHandlersFromFeatures(*handler, "0000F87E", floatCompressed ? "0001F87E" : "0000F87E");
  return handler;
}

// Molecules of a precision with torsion data, or plain conformers only.
std::vector<QZMol> Molecules(unsigned kind, bool torsions) {
  std::vector<QZMol> mols;
  for (const auto& set : Sets()) {
    mols.push_back(Testing::BuildRotorSet(set, kind, true));
    // Both variants come from the same build and differ only by this call, so plain and torsion
    // results describe the same sets.
    if (!torsions) QZStripRotorOffsetData(*mols.back());
  }
  return mols;
}

template <class Write>
std::string Written(Write&& write) {
  // A new stream for each call means an empty result says that the writer put out nothing;
  // RecordBytes and DecodeRecord both rely on that.
  auto out = std::make_unique<QZPlatform::qzosstream>();
  write(*out);
  return out->str();
}

// ---------------------------------------------------------------- coordinate records

template <class W, class Plain>
void RecordBytes(benchmark::State& state, unsigned kind) {
  const std::vector<QZMol> mols = Molecules(kind, true);
  const auto handler = Handler(true);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Reset on each pass so that the counter describes one pass, while the item count is
    // multiplied by the iterations. With 6000 bytes for 100 conformers it reports 60, however long
    // the benchmark runs.
    bytes = 0;
    for (const QZMol& mol : mols) {
      std::string record = Written([&](QZPlatform::qzostream& out) { W().Write(out, *mol, *handler); });
      // The fallback runs inside the timed loop, so a molecule that needs it is charged for both
      // attempts.
      if (record.empty()) record = Written([&](QZPlatform::qzostream& out) { Plain().Write(out, *mol, *handler); });
      bytes += record.size();
    }
  }
  state.SetItemsProcessed(state.iterations() * Conformers());
  state.counters["bytes_per_conformer"] = static_cast<double>(bytes) / static_cast<double>(Conformers());
}

// The payload of a written record.
std::string Payload(const std::string& record) {
  auto in = std::make_unique<QZPlatform::qzisstream>();
  in->open(record.data(), record.size(), false);
  std::string tag;
  std::uint8_t code = 0;
  std::uint64_t length = 0;
  QZBReadRecordHead(*in, tag, code, length);
  // The payload is taken as the tail of the record, which holds only while nothing follows it: a
  // record of 120 bytes with a length of 112 is cut at offset 8.
  return record.substr(record.size() - length);
}

template <class W, class R>
void DecodeRecord(benchmark::State& state, unsigned kind) {
  std::vector<QZMol> mols;
  std::vector<std::string> payloads;
  const auto handler = Handler(true);
  for (const auto& set : Sets()) {
    const QZMol mol = Testing::BuildRotorSet(set, kind, true);
    const std::string record = Written([&](QZPlatform::qzostream& out) { W().Write(out, *mol, *handler); });
    // Skipping before either push keeps payloads and mols parallel, since the timed loop pairs
    // them by index.
    if (record.empty()) continue;
    payloads.push_back(Payload(record));
    // The target is built with the last argument false, unlike the source above. It is made once
    // and read into again on every pass.
    mols.push_back(Testing::BuildRotorSet(set, kind, false));
  }
  std::int64_t conformers = 0;
  auto in = std::make_unique<QZPlatform::qzisstream>();
  for (auto _ : state) {
    for (std::size_t i = 0; i < mols.size(); ++i) {
      in->open(payloads[i].data(), payloads[i].size(), false);
      // The reader starts after the record head, so the length it would have given is passed in.
      // SkipWithError does not leave the inner loop; the remaining molecules of this pass are
      // still read.
      if (R().Read(*in, *mols[i], payloads[i].size(), *handler) != QZBSuccess) state.SkipWithError("read failed");
      conformers += mols[i]->NumConfs();
    }
  }
  // Counted while reading instead of taken from Conformers(), because sets without a record were
  // left out; the molecules counter shows how many took part.
  state.SetItemsProcessed(conformers);
  state.counters["molecules"] = static_cast<double>(mols.size());
}

// ---------------------------------------------------------------- whole molecules

struct MoleculeSet {
  // The registrations pair 1 with float, 2 with double and 4 with half precision.
  unsigned kind;
  bool torsions;
  bool floatCompressed;
};

void BM_WriteTorsionMolecules(benchmark::State& state, MoleculeSet set) {
  const std::vector<QZMol> mols = Molecules(set.kind, set.torsions);
  const auto handler = Handler(set.floatCompressed);
  auto out = std::make_unique<QZPlatform::qzosstream>();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const QZMol& mol : mols) {
      // The stream is reused, and the whole of str() is added below, so it must start empty for
      // each molecule or earlier records would be counted again.
      out->clear();
      if (!QZBinaryWriteObject<QZMCMolBase>(*out, *mol, *handler)) state.SkipWithError("write failed");
      bytes += out->str().size();
    }
  }
  state.SetItemsProcessed(state.iterations() * Conformers());
  state.counters["bytes_per_conformer"] = static_cast<double>(bytes) / static_cast<double>(Conformers());
}

void BM_ReadTorsionMolecules(benchmark::State& state, MoleculeSet set) {
  const auto handler = Handler(set.floatCompressed);
  std::vector<std::string> records;
  for (const QZMol& mol : Molecules(set.kind, set.torsions))
    records.push_back(Written([&](QZPlatform::qzostream& out) { QZBinaryWriteObject<QZMCMolBase>(out, *mol, *handler); }));
  auto in = std::make_unique<QZPlatform::qzisstream>();
  std::int64_t conformers = 0;
  for (auto _ : state) {
    for (const std::string& record : records) {
      // Made inside the timed loop, so constructing and destroying the molecule is part of the
      // result, unlike in DecodeRecord.
      QZMol mol(set.kind);
      in->open(record.data(), record.size(), false);
      if (QZBinaryReadObject<QZMCMolBase>(*in, *mol, *handler) != QZBSuccess) state.SkipWithError("read failed");
      conformers += mol->NumConfs();
    }
  }
  state.SetItemsProcessed(conformers);
}

template <class F, class... Args>
void Register(const std::string& name, F function, Args... args) {
  benchmark::RegisterBenchmark(name.c_str(), function, args...)->Unit(benchmark::kMillisecond);
}

// The initialiser runs before main, so the benchmarks are registered by the time the library looks
// for them. Nothing reads the value.
[[maybe_unused]] const bool kRegistered = [] {
  Register("BM_TorsionRecordBytes/cartesian_float", RecordBytes<QZMCMolCartConfWriteFxn, QZMCMolCartConfWriteFxn>, 1u);
  Register("BM_TorsionRecordBytes/float", RecordBytes<QZMCMolConfTorsionsWriteFxn, QZMCMolConfTorsionsWriteFxn>, 1u);
  // The second writer must have the precision of the first, and the kind must match both, or the
  // fallback would count a record of another precision.
  Register("BM_TorsionRecordBytes/float_compressed",
           RecordBytes<QZMCMolConfTorsionsCompressedWriteFxn, QZMCMolConfTorsionsWriteFxn>, 1u);
  Register("BM_TorsionRecordBytes/double",
           RecordBytes<QZMCMolConfTorsionsDoubleWriteFxn, QZMCMolConfTorsionsDoubleWriteFxn>, 2u);
  Register("BM_TorsionRecordBytes/double_compressed",
           RecordBytes<QZMCMolConfTorsionsDoubleCompressedWriteFxn, QZMCMolConfTorsionsDoubleWriteFxn>, 2u);
  Register("BM_TorsionRecordBytes/half",
           RecordBytes<QZMCMolConfTorsionsHalfFloatWriteFxn, QZMCMolConfTorsionsHalfFloatWriteFxn>, 4u);
  Register("BM_TorsionRecordBytes/half_compressed",
           RecordBytes<QZMCMolConfTorsionsHalfFloatCompressedWriteFxn, QZMCMolConfTorsionsHalfFloatWriteFxn>, 4u);
  Register("BM_DecodeTorsionRecord/float", DecodeRecord<QZMCMolConfTorsionsWriteFxn, QZMCMolConfTorsionsReadFxn>, 1u);
  Register("BM_DecodeTorsionRecord/float_compressed",
           DecodeRecord<QZMCMolConfTorsionsCompressedWriteFxn, QZMCMolConfTorsionsCompressedReadFxn>, 1u);
  Register("BM_DecodeTorsionRecord/half_compressed",
           DecodeRecord<QZMCMolConfTorsionsHalfFloatCompressedWriteFxn, QZMCMolConfTorsionsHalfFloatCompressedReadFxn>,
           4u);
  // Values follow the field order of MoleculeSet: {1, true, true} is float with torsion data and
  // the float compressed writer enabled.
  const std::pair<const char*, MoleculeSet> sets[] = {
      {"cartesian_float", {1, false, false}}, {"torsion_float", {1, true, false}},
      {"torsion_float_compressed", {1, true, true}}, {"torsion_double", {2, true, false}},
      {"torsion_half", {4, true, false}}};
  // Register takes set by value, so the benchmarks keep their own copies after this local array is
  // gone.
  for (const auto& [name, set] : sets) Register(std::string("BM_WriteTorsionMolecules/") + name, BM_WriteTorsionMolecules, set);
  for (const auto& [name, set] : sets) Register(std::string("BM_ReadTorsionMolecules/") + name, BM_ReadTorsionMolecules, set);
  return true;
}();

}  // namespace
