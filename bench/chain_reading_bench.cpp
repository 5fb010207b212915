// Reading an n-atom chain (a zigzag of carbons, no stereo) through the reading dispatch
// with the default flavor, from a V3000 SD record and from a CDX document, so that the
// time per size shows how reading and the readers' perception grow with n.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "chem/formats/cdx.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/model/graph_mol.h"
#include "platform/memory_stream.h"

namespace {

using namespace QZChem;

// The chain zigzags along rows of 200 atoms, back and forth, so that long chains stay
// within the coordinates a CDX document holds.
constexpr unsigned kRow = 200;
double ZigzagX(unsigned i) {
  const unsigned column = (i / kRow) % 2 == 0 ? i % kRow : kRow - 1 - i % kRow;
  return 1.299 * column;
}
double ZigzagY(unsigned i) { return 3.0 * (i / kRow) + (i % 2 == 0 ? 0.0 : 0.75); }

std::string V3000Chain(unsigned n) {
  std::string text = "chain\n  bench\n\n  0  0  0     0  0            999 V3000\n";
  text += "M  V30 BEGIN CTAB\nM  V30 COUNTS " + std::to_string(n) + " " + std::to_string(n - 1) + " 0 0 0\n";
  text += "M  V30 BEGIN ATOM\n";
  char line[128];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "M  V30 %u C %.4f %.4f 0 0\n", i + 1, ZigzagX(i), ZigzagY(i));
    text += line;
  }
  text += "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
  for (unsigned i = 1; i < n; ++i) {
    std::snprintf(line, sizeof line, "M  V30 %u 1 %u %u\n", i, i, i + 1);
    text += line;
  }
  text += "M  V30 END BOND\nM  V30 END CTAB\nM  END\n$$$$\n";
  return text;
}

std::string CdxChain(unsigned n) {
  QZGraphMolecule mol;
  QZAtomBase* previous = nullptr;
  for (unsigned i = 0; i < n; ++i) {
    QZAtomBase* atom = mol.NewAtom(6u);
    const double xyz[3] = {ZigzagX(i), ZigzagY(i), 0.0};
    mol.SetCoords(atom, xyz);
    if (previous != nullptr) mol.NewBond(previous, atom, 1);
    previous = atom;
  }
  mol.SetDimension(2);
  QZPlatform::qzosstream out;
  if (!QZWriteCDXFile(out, mol)) return {};
  return out.str();
}

void ReadChain(benchmark::State& state, unsigned format, const std::string& bytes) {
  if (bytes.empty()) {
    state.SkipWithError("cannot write the chain");
    return;
  }
  qzmolistream in;
  in.SetFormat(format);
  for (auto _ : state) {
    QZGraphMolecule mol;
    if (!in.openstring(bytes) || !in.ReadGraphMol(mol) || mol.NumAtoms() != state.range(0)) {
      state.SkipWithError("cannot read the chain");
      return;
    }
    benchmark::DoNotOptimize(mol.NumBonds());
  }
}

void BM_ReadV3000Chain(benchmark::State& state) {
  ReadChain(state, QZFormat::SDF, V3000Chain(static_cast<unsigned>(state.range(0))));
}
BENCHMARK(BM_ReadV3000Chain)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

void BM_ReadCdxChain(benchmark::State& state) {
  ReadChain(state, QZFormat::CDX, CdxChain(static_cast<unsigned>(state.range(0))));
}
BENCHMARK(BM_ReadCdxChain)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

}  // namespace
