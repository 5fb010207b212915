// What a process pays before and while reading its first molecules: the first SMILES
// read and write in a fresh process, the heap an empty graph molecule keeps, the heap
// per heavy atom with many molecules held, and heap allocations per atom on reading.
//
// The fresh-process case starts this executable again with QZ_FIRST_READ_CHILD set: the
// child reads one SMILES through the per-thread string streams and writes it back
// before main runs, prints the time the first read and write took (in nanoseconds),
// and exits. The benchmark reports the median over its runs of that time and of the
// child's whole run (start to exit, as seen from here). The first read is also given in
// the child's CPU time, which a busy machine disturbs less than the wall clock, and in
// the page faults it took (memory touched for the first time).

#include <benchmark/benchmark.h>

#include "heap_counter.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_molecules.h"
#include "chem/io/format.h"
#include "chem/io/mol_string.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/perceive/chirality.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

extern char** environ;

namespace {

using namespace QZChem;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildVariable = "QZ_FIRST_READ_CHILD";
constexpr const char* kSmiles = "CC(=O)Oc1ccccc1C(=O)O aspirin";
constexpr std::uint32_t kInFlavor = 0x4000;  // the SMILES default input flavor
constexpr std::uint32_t kOutFlavor = 0x7D;   // canonical isomeric SMILES

long long ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// In the child: the first read and write, timed, then exit before main.
const bool g_child = [] {
  if (std::getenv(kChildVariable) == nullptr) return false;
  // Each clock read once before the count starts, so that the pages its first read
  // touches (the vDSO's data, the call's code) are not counted as the read's.
  MinorFaults();
  ThreadCpuNs();
  Clock::now();
  const long faultsStart = MinorFaults();
  const long long cpuStart = ThreadCpuNs();
  const Clock::time_point start = Clock::now();
  QZMol mol;
  std::string text;
  const bool ok = QZReadMoleculeFromString(*mol, QZFormat::SMI, kInFlavor, false, kSmiles) &&
                  QZWriteMoleculeToString(text, QZFormat::SMI, kOutFlavor, false, *mol);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  const long long cpuNs = ThreadCpuNs() - cpuStart;
  const long faults = MinorFaults() - faultsStart;
  std::printf("%lld %lld %ld %s\n", ok ? static_cast<long long>(ns) : -1LL, cpuNs, faults, text.c_str());
  std::fflush(stdout);
  std::_Exit(ok ? 0 : 1);
}();

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Runs the child once; its reported first-read time (ns), or a negative value on failure.
double RunChild(double& wallNs, double& cpuNs, double& faults) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> env{std::string(kChildVariable) + "=1"};
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  wallNs = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
  char* rest = nullptr;
  const double ns = std::strtod(out.c_str(), &rest);
  cpuNs = std::strtod(rest, &rest);
  faults = std::strtod(rest, nullptr);
  return ns;
}

void BM_FirstReadFreshProcess(benchmark::State& state) {
  std::vector<double> firstRead, firstReadCpu, firstReadFaults, wall;
  for (auto _ : state) {
    double wallNs = 0;
    double cpuNs = 0;
    double faults = 0;
    const double ns = RunChild(wallNs, cpuNs, faults);
    if (ns < 0) {
      state.SkipWithError("the child process failed");
      return;
    }
    firstRead.push_back(ns);
    firstReadCpu.push_back(cpuNs);
    firstReadFaults.push_back(faults);
    wall.push_back(wallNs);
  }
  state.counters["first_read_us"] = Median(firstRead) / 1000;
  state.counters["first_read_cpu_us"] = Median(firstReadCpu) / 1000;
  state.counters["first_read_page_faults"] = Median(firstReadFaults);
  state.counters["process_ms"] = Median(wall) / 1e6;
}

// The heap an empty graph molecule keeps, as the handle most code makes it.
void BM_EmptyMoleculeHeap(benchmark::State& state) {
  double bytes = 0;
  for (auto _ : state) bytes = QZBench::HeapBytesPerObject(20000, [](std::size_t) { return QZGraphMol(); });
  state.counters["bytes_per_mol"] = bytes;
}

std::vector<std::string> NciLines(std::size_t count) {
  std::vector<std::string> lines;
  std::ifstream in(QZBench::kNci);
  std::string line;
  while (lines.size() < count && std::getline(in, line))
    if (!line.empty()) lines.push_back(line.substr(0, line.find_first_of(" \t")));
  return lines;
}

// The heap per heavy atom with 20,000 molecules read from SMILES held at once (the NCI
// lines, repeated).
void BM_HeldMoleculesHeap(benchmark::State& state) {
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  const std::vector<std::string> lines = NciLines(5000);
  if (lines.empty()) {
    state.SkipWithError("the NCI sample is not installed");
    return;
  }
  constexpr std::size_t kHeld = 20000;
  double perMol = 0;
  double atoms = 0;
  for (auto _ : state) {
    atoms = 0;
    perMol = QZBench::HeapBytesPerObject(kHeld, [&](std::size_t i) {
      QZGraphMol mol;
      QZReadSmiles(*mol, lines[i % lines.size()]);
      atoms += mol->NumAtoms();
      return mol;
    });
  }
  state.counters["bytes_per_mol"] = perMol;
  state.counters["bytes_per_heavy_atom"] = atoms == 0 ? 0 : perMol * kHeld / atoms;
}

// Generic data of the atoms and bonds: the stores made (objects with any item) and the
// items. Each store and its item list are two shared-pool cells, each item one more,
// which the heap counter sees only as the pool's blocks.
struct DataCount {
  long long stores = 0;
  long long items = 0;
  void Add(const QZSystem::QZBase& object) {
    const std::size_t n = object.GetDataItems().size();
    stores += n != 0 ? 1 : 0;
    items += static_cast<long long>(n);
  }
};

// Heap allocations and generic data per atom while reading the NCI lines into one
// reused molecule: arg 0 reads straight into a graph molecule, arg 1 through the
// per-thread string stream into a multi-conformer molecule, as a command-line reader does;
// arg 2 reads into a graph molecule and perceives chirality, as the MDL, JSON and CSV
// readers do.
void BM_ReadAllocationsPerAtom(benchmark::State& state) {
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  const std::vector<std::string> lines = NciLines(5000);
  const bool throughStream = state.range(0) == 1;
  const bool perceive = state.range(0) == 2;
  long long allocations = 0;
  long long atoms = 0;
  DataCount data;
  for (auto _ : state) {
    QZGraphMol graph;
    QZMol mc;
    QZMolBase& mol = throughStream ? static_cast<QZMolBase&>(*mc) : *graph;
    const long long before = QZBench::g_allocations.load();
    for (const std::string& line : lines) {
      if (throughStream) {
        QZReadMoleculeFromString(*mc, QZFormat::SMI, kInFlavor, false, line);
      } else {
        mol.Clear();
        QZReadSmiles(mol, line);
        if (perceive) QZPerceiveChirality(mol, false);
      }
      atoms += mol.NumAtoms();
      state.PauseTiming();
      std::unique_ptr<QZAtomIter> a(mol.GetAtoms());
      for (; a->IsValid(); a->Next()) data.Add(*a->Target());
      std::unique_ptr<QZBondIter> b(mol.GetBonds());
      for (; b->IsValid(); b->Next()) data.Add(*b->Target());
      state.ResumeTiming();
    }
    allocations += QZBench::g_allocations.load() - before;
  }
  const auto perAtom = [&](long long n) { return atoms == 0 ? 0.0 : static_cast<double>(n) / static_cast<double>(atoms); };
  state.counters["allocs_per_atom"] = perAtom(allocations);
  state.counters["data_stores_per_atom"] = perAtom(data.stores);
  state.counters["data_items_per_atom"] = perAtom(data.items);
}

BENCHMARK(BM_FirstReadFreshProcess)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyMoleculeHeap)->Iterations(1);
BENCHMARK(BM_HeldMoleculesHeap)->Iterations(1);
BENCHMARK(BM_ReadAllocationsPerAtom)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
