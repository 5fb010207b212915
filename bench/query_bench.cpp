// Hot paths of query expressions and bit vectors: the atom and bond tests that the
// matcher runs for every candidate, fused nodes against the And they replace, building
// expressions from a molecule, and bit-vector counting and text.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"
#include "chem/search/expressions.h"
#include "chem/search/query_mol_tmplt.h"
#include "system/bit_vector.h"

namespace {

using namespace QZChem;
using ExprPtr = std::unique_ptr<QZExprBase>;

// The graphs of the NCI sample of rdkit-data kept for the ring tests, ring flags set.
std::vector<std::unique_ptr<QZGraphMolecule>> NciMolecules() {
  // Each line carries a record letter, one separator character and then numbers. M starts a
  // molecule, A lists atomic numbers, and B lists pairs of atom indices. Lines with any other
  // letter are passed over, and a file that cannot be opened gives an empty list.
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  std::ifstream in(QZ_SOURCE_DIR "/tests/data/nci_rings.txt");
  std::vector<QZAtomBase*> atoms;
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 2) continue;
    // The length check above keeps this substr in range: a line of exactly two characters leaves
    // no fields.
    std::istringstream fields(line.substr(2));
    if (line[0] == 'M') {
      mols.push_back(std::make_unique<QZGraphMolecule>());
      // Bond indices count from zero within the current molecule, so the list must start empty
      // here. Otherwise a B line would join atoms of an earlier molecule.
      atoms.clear();
    } else if (line[0] == 'A') {
      // An M line has to come first, because back() needs a molecule to add to.
      for (unsigned z; fields >> z;) atoms.push_back(mols.back()->NewAtom(z));
    } else if (line[0] == 'B') {
      // Numbers are taken two at a time: "0 1 1 2" makes the bonds 0-1 and 1-2, and an unpaired
      // last number is dropped. An index beyond the atoms read so far makes at() throw.
      for (unsigned a, b; fields >> a >> b;) mols.back()->NewBond(atoms.at(a), atoms.at(b), 1);
    }
  }
  for (auto& mol : mols) QZAssignRingFlags(*mol);
  return mols;
}

// The atom and bond pointers are borrowed from the molecules in mols, so they are valid only while
// mols keeps those molecules alive and unedited.
struct Targets {
  std::vector<std::unique_ptr<QZGraphMolecule>> mols;
  std::vector<const QZAtomBase*> atoms;
  std::vector<const QZBondBase*> bonds;
};

const Targets& Nci() {
  // Built on the first call and then shared. Each benchmark asks for it before its timed loop, so
  // reading the file is not measured.
  static const Targets targets = [] {
    Targets t;
    t.mols = NciMolecules();
    for (const auto& mol : t.mols) {
      std::unique_ptr<QZAtomIter> a(mol->GetAtoms());
      for (; a->IsValid(); a->Next()) t.atoms.push_back(a->Target());
      std::unique_ptr<QZBondIter> b(mol->GetBonds());
      for (; b->IsValid(); b->Next()) t.bonds.push_back(b->Target());
    }
    return t;
  }();
  return targets;
}

ExprPtr Or(ExprPtr a, ExprPtr b) { return std::make_unique<QZOrExpr>(std::move(a), std::move(b)); }
ExprPtr And(ExprPtr a, ExprPtr b) { return std::make_unique<QZAndExpr>(std::move(a), std::move(b)); }
ExprPtr Aliphatic(int z) { return std::make_unique<QZAromElemExpr>(false, z); }

// Atom expressions of desalter patterns, by hand: 0 "[Cl,Br,I]", 1 "[#7;R]" as an And,
// 2 the same as the fused node, 3 "[O;H2]".
ExprPtr AtomPattern(int which) {
  switch (which) {
    case 0:
      // An Or node joins two operands, so three elements need two nested nodes.
      return Or(Or(Aliphatic(17), Aliphatic(35)), Aliphatic(53));
    case 1:
      return And(std::make_unique<QZElementExpr>(7), std::make_unique<QZRingExpr>(true));
    case 2:
      return std::make_unique<QZRingElemExpr>(7, true);
    default:
      return And(Aliphatic(8), std::make_unique<QZHCountExpr>(2, 2));
  }
}

void BM_AtomExpressionOverNciAtoms(benchmark::State& state) {
  const Targets& nci = Nci();
  const ExprPtr expr = AtomPattern(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    unsigned accepted = 0;
    // The result is not a plain bool: everything except a definite false is counted as accepted.
    for (const QZAtomBase* atom : nci.atoms) accepted += !expr->IsEquivalent(atom).IsFalse();
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nci.atoms.size()));
}
// Both ends are included, so this runs patterns 0 to 3. A new case in AtomPattern needs a wider
// range here.
BENCHMARK(BM_AtomExpressionOverNciAtoms)->ArgName("pattern")->DenseRange(0, 3);

// "-" (order 1 and not aromatic) against the default bond.
void BM_BondExpressionOverNciBonds(benchmark::State& state) {
  const Targets& nci = Nci();
  // Argument 0 builds the explicit "-" as an And over a Not, and any other argument builds the
  // single default-bond node.
  const ExprPtr expr = state.range(0) == 0 ? And(std::make_unique<QZBondOrderExpr>(1),
                                                 std::make_unique<QZNotExpr>(std::make_unique<QZAromaticExpr>(true)))
                                           : ExprPtr(std::make_unique<QZDefaultEdgeExpr>());
  for (auto _ : state) {
    unsigned accepted = 0;
    for (const QZBondBase* bond : nci.bonds) accepted += !expr->IsEquivalent(bond).IsFalse();
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nci.bonds.size()));
}
BENCHMARK(BM_BondExpressionOverNciBonds)->ArgName("default")->Arg(0)->Arg(1);

void BM_QueryFromMoleculeWithDefaultOptions(benchmark::State& state) {
  const Targets& nci = Nci();
  for (auto _ : state) {
    for (const auto& mol : nci.mols) {
      // The query is new for each molecule, so its creation and release are timed along with the
      // building of expressions.
      std::unique_ptr<QZQMolBase> query;
      QZNewQMol(query, *mol);
      query->BuildExpressions(QZExprOpts::DefaultAtoms, QZExprOpts::DefaultBonds);
      benchmark::DoNotOptimize(query->NumAtoms());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nci.mols.size()));
}
BENCHMARK(BM_QueryFromMoleculeWithDefaultOptions);

void BM_BitVectorCountAndWalk(benchmark::State& state) {
  QZSystem::QZBitVector bits(static_cast<std::uint64_t>(state.range(0)));
  // Every seventh bit is set. With 32 bits these are 0, 7, 14, 21 and 28, so the loop below starts
  // from a count of 5 and ends with a sum of 75.
  for (std::uint64_t b = 0; b < bits.GetSize(); b += 7) bits.SetBitOn(b);
  for (auto _ : state) {
    std::uint64_t sum = bits.CountBits();
    // Adding the positions to the count makes the result depend on both the counting and the walk,
    // so neither can be optimized away.
    for (std::uint32_t b = bits.FirstBit(); b != QZSystem::QZBitVector::kNoBit; b = bits.NextBit(b)) sum += b;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BitVectorCountAndWalk)->Arg(32)->Arg(896)->Arg(4096);

void BM_BitVectorHexRoundTrip(benchmark::State& state) {
  // Setting every fifth of 896 bits turns on 180, the last being bit 895.
  QZSystem::QZBitVector bits(896);
  for (std::uint64_t b = 0; b < bits.GetSize(); b += 5) bits.SetBitOn(b);
  std::string text;
  QZSystem::QZBitVector back;
  for (auto _ : state) {
    bits.ToHex(text);
    back.FromHex(text);
    benchmark::DoNotOptimize(back.GetSize());
  }
}
BENCHMARK(BM_BitVectorHexRoundTrip);

}  // namespace
