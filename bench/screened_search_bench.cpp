// Screened substructure search over the molecules of first_5K.smi (rdkit-data): the loop
// a caller writes once the screens of a file are built and stored. Each query is screened
// once by every creator that accepts it; each molecule whose stored screen of that type
// lacks a query bit is dropped; the matcher decides the rest. The molecules are read,
// prepared and screened (the Molecule screen as the primary screen, the MDL and SMARTS
// screens as generic data) before timing, and their stored screens gathered into one
// table per type, as a search over a file read back does.
// scripts/bench_screened_search_rdkit.py times RDKit's SubstructLibrary with a
// PatternHolder on the same molecules and queries; scripts/bench_screened_search.sh runs
// both.
//
// Queries: rdkit-data's FunctionalGroups.txt and RLewis_smarts.txt (467).
// BM_ScreenedSearch/First: queries per second, testing the screen of the first creator
//   that accepts the query; BM_ScreenedSearch/All: testing the screens of every accepting
//   creator; BM_ScreenedSearch/None: the matcher on every molecule.
// BM_ScreenedSearch/First_4threads and All_4threads: the same on four threads (wall time):
//   each query is screened once, by one of them, then its screens and its matcher are
//   shared by the four, each searching every fourth molecule. The threads live for the
//   whole run, as the matcher keeps its work space per thread.
// BM_BuildScreens: preparing every molecule and making its three screens, molecules per
//   second; the counter seconds is the time for the whole file.
// Counters: thread_cpu_ms (the largest processor time of one thread: on a loaded machine
// the ratio of the one- and four-thread figures shows the scaling that wall time hides),
// queries, hits, screened_out (the share of molecule-query pairs the screens
// drop), screen_bytes (bytes of the three screens per molecule in a binary file, records
// and item names included), screen_words (the bytes of their bits alone).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_molecules.h"
#include "chem/io/format.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/screen/screen_registry.h"
#include "chem/search/query_mol.h"
#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search.h"
#include "chem/search/sub_search_screen.h"
#include "system/error_handler.h"
#include "system/iterator.h"

namespace {

using namespace QZChem;

constexpr const char* kFunctionalGroups = "/usr/share/RDKit/Data/FunctionalGroups.txt";
constexpr const char* kRLewis = "/usr/share/RDKit/Data/SmartsLib/RLewis_smarts.txt";

const QZScreenCreators& Creators() { return QZGetSubSearchScreenRegistry().GetCreators(); }

// The SMARTS of FunctionalGroups.txt (the second tab-separated field of each line that is
// not a comment) and of RLewis_smarts.txt (the first word of each line that is not a
// comment), trimmed.
std::vector<std::string> Queries() {
  std::vector<std::string> smarts;
  const auto trimmed = [](std::string text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos) return std::string();
    return text.substr(start, text.find_last_not_of(" \t\r") + 1 - start);
  };
  std::ifstream groups(kFunctionalGroups);
  for (std::string line; std::getline(groups, line);) {
    const std::size_t tab = line.find('\t');
    if (line.rfind("//", 0) == 0 || tab == std::string::npos) continue;
    std::string field = trimmed(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
    if (!field.empty()) smarts.push_back(field);
  }
  std::ifstream lewis(kRLewis);
  for (std::string line; std::getline(lewis, line);) {
    line = trimmed(line);
    if (!line.empty() && line[0] != '#') smarts.push_back(line.substr(0, line.find_first_of(" \t")));
  }
  return smarts;
}

// The molecules with their stored screens, and per type id the stored screens of every
// molecule in one table: the screen of molecule i at words[id][i * width[id]].
struct Library {
  std::vector<QZGraphMol> mols;
  std::vector<std::uint32_t> words[4];
  std::size_t width[4] = {};
  double screenBytes = 0;  // per molecule, in a binary file
  double screenWords = 0;  // per molecule, the bits alone
};

// A molecule's stored screen of the type; null when it keeps none of that type and bit count.
const QZSubSearchScreen* StoredScreen(const QZMolBase& mol, const QZSubSearchScreenType& type) {
  const std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> items(mol.GetDataIter());
  for (; items->IsValid(); items->Next()) {
    const QZSystem::QZBaseData* item = items->Target();
    const QZSubSearchScreen* screen = nullptr;
    if (item->GetTypeId() == QZSystem::QZTypeId<QZPrimarySubSearchScreen>)
      screen = &static_cast<const QZSystem::QZBaseDataT<QZPrimarySubSearchScreen>*>(item)->GetValue();
    else if (item->GetTypeId() == QZSystem::QZTypeId<QZSubSearchScreen>)
      screen = &static_cast<const QZSystem::QZBaseDataT<QZSubSearchScreen>*>(item)->GetValue();
    if (screen != nullptr && screen->GetScreenType() == &type &&
        screen->GetSize() == static_cast<std::uint64_t>(type.GetNumBits()))
      return screen;
  }
  return nullptr;
}

std::size_t FileBytes(const std::vector<QZGraphMol>& mols) {
  qzmolostream out;
  out.SetFormat(QZFormat::QZB);
  out.openstring();
  for (const QZGraphMol& mol : mols) out.WriteByFormat(*mol);
  return out.GetString().size();
}

// Every molecule prepared and given its three screens.
void Screen(std::vector<QZGraphMol>& mols) {
  for (QZGraphMol& mol : mols) {
    Creators().front()->PrepareMolecule(*mol);
    for (const auto& creator : Creators()) {
      QZSubSearchScreen screen;
      creator->ScreenMolecule(screen, *mol);
      if (creator->GetScreenType().GetTypeId() == 1)
        mol->SetData(QZGetPrimaryScreenTagId(), QZPrimarySubSearchScreen(screen));
      else
        mol->SetData(creator->GetScreenType().GetName().c_str(), screen);
    }
  }
}

std::vector<QZGraphMol> NciMolecules() {
  std::vector<QZGraphMol> mols;
  for (const auto& mol : QZBench::ReadMolecules(QZBench::kNci)) mols.emplace_back(*mol);
  return mols;
}

const Library& Nci() {
  static const Library library = [] {
    Library lib;
    lib.mols = NciMolecules();
    Screen(lib.mols);
    // A file's bytes with and without the screens.
    std::vector<QZGraphMol> bare;
    for (const QZGraphMol& mol : lib.mols) {
      bare.emplace_back(*mol);
      bare.back()->DeleteData(QZGetPrimaryScreenTagId());
      for (const auto& creator : Creators()) bare.back()->DeleteData(creator->GetScreenType().GetName().c_str());
    }
    lib.screenBytes = static_cast<double>(FileBytes(lib.mols) - FileBytes(bare)) / static_cast<double>(lib.mols.size());
    for (const auto& creator : Creators()) {
      const QZSubSearchScreenType& type = creator->GetScreenType();
      const std::int32_t id = type.GetTypeId();
      lib.width[id] = (static_cast<std::size_t>(type.GetNumBits()) + 31) / 32;
      lib.screenWords += static_cast<double>(4 * lib.width[id]);
      for (const QZGraphMol& mol : lib.mols) {
        const QZSubSearchScreen* screen = StoredScreen(*mol, type);
        lib.words[id].insert(lib.words[id].end(), screen->GetWords(), screen->GetWords() + lib.width[id]);
      }
    }
    return lib;
  }();
  return library;
}

enum class Use { None, First, All };

// The query's screen by the creator; none when the creator refuses the query.
std::optional<QZSubSearchScreen> QueryScreen(const QZSubSearchScreenCreatorBase& creator, const std::string& smarts) {
  std::unique_ptr<QZQMolBase> query;
  QZQMolBase::New(query);
  if (!QZParseSmarts(*query, smarts.c_str(), 0) || !creator.CanScreenQuery(*query, nullptr)) return std::nullopt;
  creator.PrepareQuery(*query);
  QZSubSearchScreen screen;
  if (!creator.ScreenQuery(screen, *query)) return std::nullopt;
  return screen;
}

// A query as the search uses it: its matcher and the screens it is tested with, those of
// the creators that accept it in registry order; with Use::First only the first of them
// (the creators after it are not asked).
struct Query {
  Query(const std::string& smarts, Use use) : matcher(smarts.c_str()) {
    if (use == Use::None) return;
    for (const auto& creator : Creators()) {
      std::optional<QZSubSearchScreen> screen = QueryScreen(*creator, smarts);
      if (screen) screens.push_back(std::move(*screen));
      if (use == Use::First && !screens.empty()) break;
    }
  }
  QZSubSearch matcher;
  std::vector<QZSubSearchScreen> screens;
};

std::unique_ptr<const Query> MakeQuery(const std::string& smarts, Use use) {
  return std::make_unique<const Query>(smarts, use);
}

struct Tally {
  std::size_t hits = 0;
  std::size_t screenedOut = 0;
};

// The molecules first, first + step, ... that the query's screens pass and the matcher finds.
Tally Search(const Library& lib, const Query& query, Use use, std::size_t first, std::size_t step) {
  std::size_t used = use == Use::None ? 0 : query.screens.size();
  if (use == Use::First) used = std::min<std::size_t>(used, 1);
  Tally tally;
  for (std::size_t i = first; i < lib.mols.size(); i += step) {
    bool passed = true;
    for (std::size_t s = 0; s < used && passed; ++s) {
      const QZSubSearchScreen& screen = query.screens[s];
      const std::int32_t id = screen.GetScreenType()->GetTypeId();
      const std::uint32_t* stored = &lib.words[id][i * lib.width[id]];
      const std::uint32_t* bits = screen.GetWords();
      for (std::size_t w = 0; w < lib.width[id]; ++w)
        if ((bits[w] & ~stored[w]) != 0) {
          passed = false;
          break;
        }
    }
    if (!passed)
      ++tally.screenedOut;
    else if (query.matcher.SingleMatch(*lib.mols[i]))
      ++tally.hits;
  }
  return tally;
}

void Add(Tally& total, const Tally& part) {
  total.hits += part.hits;
  total.screenedOut += part.screenedOut;
}

// The processor time of the calling thread, in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Every query over the library on `threads` threads. Each query is screened once, by one
// thread (the threads take every threads-th query), and then shared: each thread searches
// its share of the molecules (every threads-th) with every query. slowest: the largest
// processor time of a thread, which a shared machine does not stretch as it does the
// wall time.
Tally SearchAll(const Library& lib, const std::vector<std::string>& queries, Use use, std::size_t threads,
                double& slowest) {
  std::vector<std::unique_ptr<const Query>> screened(queries.size());
  std::vector<Tally> parts(threads);
  std::vector<double> seconds(threads);
  std::optional<std::barrier<>> sync;
  sync.emplace(static_cast<std::ptrdiff_t>(threads));
  const auto work = [&](std::size_t t) {
    const double start = ThreadSeconds();
    if (threads == 1) {
      for (const std::string& smarts : queries) Add(parts[0], Search(lib, *MakeQuery(smarts, use), use, 0, 1));
    } else {
      for (std::size_t q = t; q < queries.size(); q += threads) screened[q] = MakeQuery(queries[q], use);
      sync->arrive_and_wait();
      for (const auto& query : screened) Add(parts[t], Search(lib, *query, use, t, threads));
    }
    seconds[t] = ThreadSeconds() - start;
  };
  {
    std::vector<std::jthread> workers;
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work, t);
    work(0);
  }
  Tally total;
  for (const Tally& part : parts) Add(total, part);
  slowest = *std::max_element(seconds.begin(), seconds.end());
  return total;
}

void BM_ScreenedSearch(benchmark::State& state, Use use, std::size_t threads) {
  const Library& lib = Nci();
  const std::vector<std::string> queries = Queries();
  Tally total;
  double slowest = 0;
  for (auto _ : state) total = SearchAll(lib, queries, use, threads, slowest);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * queries.size()));
  state.counters["queries"] = static_cast<double>(queries.size());
  state.counters["hits"] = static_cast<double>(total.hits);
  state.counters["screened_out"] =
      static_cast<double>(total.screenedOut) / static_cast<double>(queries.size() * lib.mols.size());
  state.counters["screen_bytes"] = lib.screenBytes;
  state.counters["screen_words"] = lib.screenWords;
  state.counters["thread_cpu_ms"] = slowest * 1e3;
}

// Screening the queries alone: the part of a search that one thread does per query.
void BM_ScreenQueries(benchmark::State& state) {
  const std::vector<std::string> queries = Queries();
  for (auto _ : state)
    for (const std::string& smarts : queries) benchmark::DoNotOptimize(MakeQuery(smarts, Use::All)->screens.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * queries.size()));
}

void BM_BuildScreens(benchmark::State& state) {
  const std::vector<QZGraphMol> read = NciMolecules();
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<QZGraphMol> mols;
    for (const QZGraphMol& mol : read) mols.emplace_back(*mol);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    Screen(mols);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * read.size()));
  state.counters["seconds"] = seconds;
}

const int kQuiet = [] {
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  return 0;
}();

BENCHMARK_CAPTURE(BM_ScreenedSearch, First, Use::First, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenedSearch, All, Use::All, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenedSearch, None, Use::None, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenedSearch, First_4threads, Use::First, 4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenedSearch, All_4threads, Use::All, 4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildScreens)->Unit(benchmark::kMillisecond);

}  // namespace
