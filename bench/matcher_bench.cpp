// The substructure matcher over real molecules: the graphs of the first NCI molecules
// (tests/data/nci_matches.txt) against patterns of the kind the desalter runs.
//
// Counters: attempts/s is matcher calls per second (one pattern on one molecule);
// allocs/attempt counts heap allocations per call (global operator new), which for
// SingleMatch should be 0 once the matcher's buffers have grown.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol_tmplt.h"
#include "chem/search/recursive_expr.h"
#include "chem/search/sub_search.h"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

// Counting replacements of the global allocation functions (not under the sanitizers,
// which bring their own).
#if !defined(__SANITIZE_ADDRESS__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using namespace QZChem;
using ExprPtr = std::unique_ptr<QZExprBase>;

// The molecule graphs of the fixture, with ring flags.
const std::vector<std::unique_ptr<QZGraphMolecule>>& Molecules() {
  static const std::vector<std::unique_ptr<QZGraphMolecule>> mols = [] {
    std::vector<std::unique_ptr<QZGraphMolecule>> out;
    std::ifstream in(std::string(QZ_SOURCE_DIR) + "/tests/data/nci_matches.txt");
    std::string line;
    std::vector<QZAtomBase*> atoms;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      std::istringstream fields(line.size() > 2 ? line.substr(2) : std::string());
      if (line[0] == 'M') {
        out.push_back(std::make_unique<QZGraphMolecule>());
        atoms.clear();
      } else if (line[0] == 'A') {
        int z, charge, hydrogens, aromatic;
        while (fields >> z >> charge >> hydrogens >> aromatic) {
          QZAtomBase* atom = out.back()->NewAtom(static_cast<unsigned>(z));
          atom->SetFormalCharge(charge);
          atom->SetImplicitHCount(static_cast<unsigned>(hydrogens));
          atom->SetAromatic(aromatic != 0);
          atoms.push_back(atom);
        }
      } else if (line[0] == 'B') {
        unsigned begin, end, order, aromatic;
        while (fields >> begin >> end >> order >> aromatic)
          out.back()->NewBond(atoms.at(begin), atoms.at(end), order)->SetAromatic(aromatic != 0);
        QZAssignRingFlags(*out.back());
      }
    }
    return out;
  }();
  return mols;
}

// A query built atom by atom.
class QueryBuilder {
 public:
  unsigned Atom(unsigned element, ExprPtr expr) {
    QZAtomBase* atom = query_.NewAtom(element);
    static_cast<QZQAtomBase*>(atom)->SetExpr(*expr);
    atoms_.push_back(atom);
    return static_cast<unsigned>(atoms_.size() - 1);
  }
  void Bond(unsigned a, unsigned b, ExprPtr expr) {
    static_cast<QZQBondBase*>(query_.NewBond(atoms_[a], atoms_[b], 1))->SetExpr(*expr);
  }
  std::unique_ptr<QZSubSearch> Build() const { return std::make_unique<QZSubSearch>(query_); }

 private:
  QZQueryMolecule query_;
  std::vector<QZAtomBase*> atoms_;
};

ExprPtr Elem(int z) { return std::make_unique<QZElementExpr>(z); }
ExprPtr Aliphatic(int z) { return std::make_unique<QZAromElemExpr>(false, z); }
ExprPtr Aromatic(int z) { return std::make_unique<QZAromElemExpr>(true, z); }
ExprPtr Any() { return std::make_unique<QZConstExpr>(); }
ExprPtr Default() { return std::make_unique<QZDefaultEdgeExpr>(); }
ExprPtr Order(int n) {
  return std::make_unique<QZAndExpr>(std::make_unique<QZBondOrderExpr>(n), std::make_unique<QZAromaticExpr>(false));
}
ExprPtr AnyOf(std::initializer_list<int> elements) {
  ExprPtr expr;
  for (int z : elements) expr = expr ? std::make_unique<QZOrExpr>(std::move(expr), Elem(z)) : Elem(z);
  return expr;
}
ExprPtr NotRing(ExprPtr expr) {
  return std::make_unique<QZAndExpr>(std::move(expr), std::make_unique<QZNotExpr>(std::make_unique<QZRingExpr>(true)));
}

void Benzene(QueryBuilder& q, unsigned first, bool withSubstituent) {
  unsigned ring[6];
  for (unsigned& a : ring) a = q.Atom(6, Aromatic(6));
  for (int i = 0; i < 6; ++i) q.Bond(ring[i], ring[(i + 1) % 6], Default());
  if (withSubstituent) q.Bond(first, ring[0], Default());
}

// Patterns of the kind the bundled salt and solvent sets hold.
std::vector<std::unique_ptr<QZSubSearch>> Patterns() {
  std::vector<std::unique_ptr<QZSubSearch>> out;
  {  // [F,Cl,Br,I]
    QueryBuilder q;
    q.Atom(0, AnyOf({9, 17, 35, 53}));
    out.push_back(q.Build());
  }
  {  // [Li,Na,K,Rb,Cs]
    QueryBuilder q;
    q.Atom(0, AnyOf({3, 11, 19, 37, 55}));
    out.push_back(q.Build());
  }
  {  // [N](~O)(~O)~O
    QueryBuilder q;
    const unsigned n = q.Atom(7, Aliphatic(7));
    for (int i = 0; i < 3; ++i) q.Bond(n, q.Atom(8, Aliphatic(8)), Any());
    out.push_back(q.Build());
  }
  {  // [S](~O)(~O)(~O)~O
    QueryBuilder q;
    const unsigned s = q.Atom(16, Aliphatic(16));
    for (int i = 0; i < 4; ++i) q.Bond(s, q.Atom(8, Aliphatic(8)), Any());
    out.push_back(q.Build());
  }
  {  // C[S](=O)(=O)O
    QueryBuilder q;
    const unsigned c = q.Atom(6, Aliphatic(6));
    const unsigned s = q.Atom(16, Aliphatic(16));
    q.Bond(c, s, Default());
    q.Bond(s, q.Atom(8, Aliphatic(8)), Order(2));
    q.Bond(s, q.Atom(8, Aliphatic(8)), Order(2));
    q.Bond(s, q.Atom(8, Aliphatic(8)), Default());
    out.push_back(q.Build());
  }
  {  // O[S!R](=O)(=O)c1ccccc1
    QueryBuilder q;
    const unsigned o = q.Atom(8, Aliphatic(8));
    const unsigned s = q.Atom(16, NotRing(Aliphatic(16)));
    q.Bond(o, s, Default());
    q.Bond(s, q.Atom(8, Aliphatic(8)), Order(2));
    q.Bond(s, q.Atom(8, Aliphatic(8)), Order(2));
    Benzene(q, s, true);
    out.push_back(q.Build());
  }
  {  // CC(=O)O
    QueryBuilder q;
    const unsigned c1 = q.Atom(6, NotRing(Aliphatic(6)));
    const unsigned c2 = q.Atom(6, NotRing(Aliphatic(6)));
    q.Bond(c1, c2, Default());
    q.Bond(c2, q.Atom(8, Aliphatic(8)), Order(2));
    q.Bond(c2, q.Atom(8, Aliphatic(8)), Default());
    out.push_back(q.Build());
  }
  {  // OCC(O)CO: a chain solvent
    QueryBuilder q;
    const unsigned o1 = q.Atom(8, Aliphatic(8));
    const unsigned c1 = q.Atom(6, NotRing(Aliphatic(6)));
    const unsigned c2 = q.Atom(6, NotRing(Aliphatic(6)));
    const unsigned c3 = q.Atom(6, NotRing(Aliphatic(6)));
    q.Bond(o1, c1, Default());
    q.Bond(c1, c2, Default());
    q.Bond(c2, q.Atom(8, Aliphatic(8)), Default());
    q.Bond(c2, c3, Default());
    q.Bond(c3, q.Atom(8, Aliphatic(8)), Default());
    out.push_back(q.Build());
  }
  {  // c1ccccc1
    QueryBuilder q;
    Benzene(q, 0, false);
    out.push_back(q.Build());
  }
  return out;
}

void Report(benchmark::State& state, long long attempts, long long allocations) {
  state.counters["attempts/s"] = benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kIsRate);
  state.counters["allocs/attempt"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(attempts > 0 ? attempts : 1));
}

// What the desalter does: every pattern's unique matches on every molecule, walked.
void BM_UniqueMatchesEveryPattern(benchmark::State& state) {
  const auto& mols = Molecules();
  const auto patterns = Patterns();
  long long attempts = 0;
  long long matches = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load(std::memory_order_relaxed);
    for (const auto& mol : mols) {
      for (const auto& pattern : patterns) {
        std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>> it(pattern->Match(*mol, true));
        for (; it->IsValid(); it->Next()) ++matches;
        ++attempts;
      }
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  benchmark::DoNotOptimize(matches);
  Report(state, attempts, allocations);
  state.counters["matches/attempt"] = static_cast<double>(matches) / static_cast<double>(attempts);
}
BENCHMARK(BM_UniqueMatchesEveryPattern)->Unit(benchmark::kMillisecond);

void BM_SingleMatchEveryPattern(benchmark::State& state) {
  const auto& mols = Molecules();
  const auto patterns = Patterns();
  long long attempts = 0;
  long long hits = 0;
  long long allocations = 0;
  // One warm-up pass grows the buffers.
  for (const auto& mol : mols)
    for (const auto& pattern : patterns) hits += pattern->SingleMatch(*mol);
  for (auto _ : state) {
    const long long before = g_allocations.load(std::memory_order_relaxed);
    for (const auto& mol : mols) {
      for (const auto& pattern : patterns) {
        hits += pattern->SingleMatch(*mol);
        ++attempts;
      }
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  benchmark::DoNotOptimize(hits);
  Report(state, attempts, allocations);
}
BENCHMARK(BM_SingleMatchEveryPattern)->Unit(benchmark::kMillisecond);

// Every mapping of an aromatic ring (12 per benzene ring).
void BM_AllBenzeneMappings(benchmark::State& state) {
  const auto& mols = Molecules();
  QueryBuilder q;
  Benzene(q, 0, false);
  const auto matcher = q.Build();
  long long attempts = 0;
  long long matches = 0;
  for (auto _ : state) {
    for (const auto& mol : mols) {
      std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>> it(matcher->Match(*mol, false));
      for (; it->IsValid(); it->Next()) ++matches;
      ++attempts;
    }
  }
  benchmark::DoNotOptimize(matches);
  state.counters["attempts/s"] = benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kIsRate);
  state.counters["matches/s"] = benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllBenzeneMappings)->Unit(benchmark::kMillisecond);

// A recursive atom test: each candidate atom runs a rooted search of the sub-pattern.
void BM_RecursiveAmideNitrogen(benchmark::State& state) {
  const auto& mols = Molecules();
  QueryBuilder inner;  // C=O
  const unsigned c = inner.Atom(6, Aliphatic(6));
  inner.Bond(c, inner.Atom(8, Aliphatic(8)), Order(2));
  QueryBuilder outer;  // [$(C=O)]N
  const unsigned r = outer.Atom(0, std::make_unique<QZRecursExpr>(inner.Build()));
  outer.Bond(r, outer.Atom(7, Aliphatic(7)), Default());
  const auto matcher = outer.Build();
  long long attempts = 0;
  long long hits = 0;
  for (auto _ : state) {
    for (const auto& mol : mols) {
      hits += matcher->SingleMatch(*mol);
      ++attempts;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["attempts/s"] = benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecursiveAmideNitrogen)->Unit(benchmark::kMillisecond);

}  // namespace
