#pragma once
// The real molecules the benchmarks time: the NCI sample of rdkit-data and the WEHI set,
// read once before timing as a SMILES file reader reads them.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

namespace QZBench {

inline constexpr const char* kNci = "/usr/share/RDKit/Data/NCI/first_5K.smi";
inline constexpr const char* kWehi = "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv";
// egfr.sdf of rdkit-data, and the file of it repeated 20 times (7300 records) that the
// SD and binary file benchmarks and their RDKit scripts read.
inline constexpr const char* kEgfr = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf";
inline constexpr const char* kEgfr20 = "/tmp/qz_mdl_bench_egfr20.sdf";
inline constexpr int kEgfrRepeats = 20;

inline std::string Slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes kEgfr20 unless it is there already; answers egfr.sdf's bytes (empty when it is
// not installed).
inline std::string MakeEgfr20() {
  std::string one = Slurp(kEgfr);
  if (!one.empty() && Slurp(kEgfr20).size() != one.size() * kEgfrRepeats) {
    std::ofstream out(kEgfr20, std::ios::binary);
    for (int i = 0; i < kEgfrRepeats; ++i) out << one;
  }
  return one;
}

// The molecules of a file that read: the first field of a line, or a CSV line's first
// quoted field. Problems of odd input are not printed.
inline std::vector<std::unique_ptr<QZChem::QZGraphMolecule>> ReadMolecules(const std::string& path) {
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  std::vector<std::unique_ptr<QZChem::QZGraphMolecule>> mols;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string smiles;
    if (!line.empty() && line[0] == '"') {
      const std::size_t close = line.find('"', 1);
      if (close == std::string::npos) continue;
      smiles = line.substr(1, close - 1);
    } else {
      smiles = line.substr(0, line.find_first_of(" \t"));
    }
    if (smiles.empty() || smiles == "smiles" || smiles == "SMILES") continue;
    auto mol = std::make_unique<QZChem::QZGraphMolecule>();
    if (QZChem::QZReadSmiles(*mol, smiles)) mols.push_back(std::move(mol));
  }
  return mols;
}

}  // namespace QZBench
