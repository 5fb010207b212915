// Reading the three protein FASTA files of python-biopython-doc (12 records) into
// peptides; items_per_second is records per second. scripts/bench_fasta_rdkit.py times
// RDKit's MolFromFASTA on the same records in the same run.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "chem/formats/fasta.h"
#include "chem/model/graph_mol.h"
#include "platform/memory_stream.h"

namespace {

const std::string& Text() {
  static const std::string text = [] {
    std::string all;
    for (const char* path : {"/usr/share/doc/python-biopython-doc/Doc/examples/alpha.faa",
                             "/usr/share/doc/python-biopython-doc/Doc/examples/beta.faa",
                             "/usr/share/doc/python-biopython-doc/Tests/GenBank/NC_005816.faa"}) {
      std::ifstream in(path);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      all += bytes.str();
    }
    return all;
  }();
  return text;
}

void BM_ReadFASTA(benchmark::State& state) {
  const std::string& text = Text();
  std::int64_t records = 0;
  for (auto _ : state) {
    QZPlatform::qzisstream in;
    in.open(text.data(), text.size(), false);
    for (;;) {
      QZChem::QZGraphMolecule mol;
      if (!QZChem::QZReadFASTA(in, mol, false, false)) break;
      benchmark::DoNotOptimize(mol.NumAtoms());
      ++records;
    }
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_ReadFASTA)->Unit(benchmark::kMillisecond);

}  // namespace
