// Pooled objects (compact molecules, their atoms and bonds, iterators, matches, generic
// data) cross threads: made on one thread and used, copied or deleted on another, also
// after the making thread has ended. Built into a test executable of its own, which the
// ThreadSanitizer build runs as well.

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <barrier>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/match.h"
#include "chem/model/mini_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_factory.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::Drain;

// The kinds of molecule whose parts come from the pools.
enum class Kind { Graph, Compact, Compressed, MultiConformer };
constexpr Kind kKinds[] = {Kind::Graph, Kind::Compact, Kind::Compressed, Kind::MultiConformer};

const char* Name(Kind kind) {
  switch (kind) {
    case Kind::Graph: return "graph";
    case Kind::Compact: return "compact";
    case Kind::Compressed: return "compressed";
    case Kind::MultiConformer: return "multi-conformer";
  }
  return "?";
}

// A chain of n atoms (elements cycling through C, N, O, S) closed into a ring when n > 2,
// with a title and an integer on each atom, all telling which seed made it.
std::unique_ptr<QZMolBase> Make(Kind kind, unsigned seed) {
  const unsigned n = 3 + seed % 17;
  QZGraphMolecule graph;
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < n; ++i) {
    static constexpr unsigned kElements[] = {6, 7, 8, 16};
    atoms.push_back(graph.NewAtom(kElements[(seed + i) % 4]));
    atoms.back()->SetData<int>("seed", static_cast<int>(seed * 100 + i));
  }
  for (unsigned i = 0; i < n; ++i) graph.NewBond(atoms[i], atoms[(i + 1) % n], 1 + (seed + i) % 2);
  graph.SetTitle("mol " + std::to_string(seed));
  switch (kind) {
    case Kind::Graph: return std::unique_ptr<QZMolBase>(QZNewMolCopy(graph, 1));
    case Kind::Compact: return QZMiniMol::FromMolecule(graph);
    case Kind::Compressed: {
      auto mol = QZMiniMol::FromMolecule(graph);
      mol->Compress();
      return mol;
    }
    case Kind::MultiConformer: {
      std::unique_ptr<QZMCMolBase> mol(QZNewMCMolCopy(graph, 1));
      mol->NewConf(mol->GetActive());
      return mol;
    }
  }
  return nullptr;
}

// Everything the test reads back from a molecule: title, each atom's element, data and
// neighbours (through the pooled iterators), each bond's ends and order.
std::string Describe(const QZMolBase& mol) {
  std::string out = mol.GetTitle();
  for (QZAtomBase* atom : Atoms(mol)) {
    const int seed = atom->GetData<int>("seed");
    out += " " + std::to_string(atom->GetAtomicNum()) + ":" + std::to_string(seed) + "[";
    for (QZAtomBase* nbr : Drain(atom->GetAtoms())) out += std::to_string(nbr->GetIdx()) + ",";
    out += "]";
  }
  for (QZBondBase* bond : Bonds(mol))
    out += " " + std::to_string(bond->GetBeginIdx()) + "-" + std::to_string(bond->GetEndIdx()) + "=" +
           std::to_string(bond->GetOrder());
  return out;
}

// What a molecule of the kind made on this thread reads back (the compact molecule lists
// neighbours in an order of its own).
std::string Expected(Kind kind, unsigned seed) { return Describe(*Make(kind, seed)); }

// A match pairing each atom and bond of a molecule with itself.
std::unique_ptr<QZMatch> SelfMatch(const QZMolBase& mol) {
  auto atoms = std::make_unique<QZMatch::AtomPairs>();
  for (QZAtomBase* atom : Atoms(mol)) atoms->push_back({atom, atom});
  auto bonds = std::make_unique<QZMatch::BondPairs>();
  for (QZBondBase* bond : Bonds(mol)) bonds->push_back({bond, bond});
  return std::make_unique<QZMatch>(std::move(atoms), std::move(bonds));
}

// Enough molecules that the pools take more than their first block of each size.
constexpr unsigned kMolecules = 300;

TEST(PoolThreadsTest, ObjectsMadeOnAnEndedThreadAreUsedCopiedAndFreedOnAnother) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    std::vector<std::unique_ptr<QZMolBase>> mols;
    std::vector<std::unique_ptr<QZMatch>> matches;
    std::unique_ptr<QZAtomIter> openIter;  // a pooled iterator that outlives its thread
    std::thread worker([&] {
      for (unsigned seed = 0; seed < kMolecules; ++seed) {
        mols.push_back(Make(kind, seed));
        matches.push_back(SelfMatch(*mols.back()));
      }
      openIter.reset(Atoms(*mols[5]).front()->GetAtoms());
    });
    worker.join();

    std::vector<std::string> expected;
    for (unsigned seed = 0; seed <= kMolecules; ++seed) expected.push_back(Expected(kind, seed));
    std::vector<std::unique_ptr<QZMolBase>> copies;
    for (unsigned seed = 0; seed < kMolecules; ++seed) {
      ASSERT_EQ(Describe(*mols[seed]), expected[seed]) << seed;
      copies.emplace_back(mols[seed]->CreateMolCopy());
      std::unique_ptr<QZMatch> copy(matches[seed]->CreateCopy());
      EXPECT_EQ(copy->NumAtoms(), mols[seed]->NumAtoms());
    }
    ASSERT_TRUE(openIter->IsValid());
    EXPECT_EQ(openIter->Target(), Drain(Atoms(*mols[5]).front()->GetAtoms()).front());
    openIter.reset();
    matches.clear();
    mols.clear();
    // Cells freed here are reused by the molecules made next: the copies must not change.
    std::vector<std::unique_ptr<QZMolBase>> later;
    for (unsigned seed = 0; seed < kMolecules; ++seed) later.push_back(Make(kind, seed + 1));
    for (unsigned seed = 0; seed < kMolecules; ++seed) {
      ASSERT_EQ(Describe(*copies[seed]), expected[seed]) << seed;
      ASSERT_EQ(Describe(*later[seed]), expected[seed + 1]) << seed;
    }
  }
}

TEST(PoolThreadsTest, ObjectsMadeHereAreFreedOnAWorkerThatThenEnds) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    std::vector<std::unique_ptr<QZMolBase>> mols;
    std::vector<std::unique_ptr<QZMatch>> matches;
    for (unsigned seed = 0; seed < kMolecules; ++seed) {
      mols.push_back(Make(kind, seed));
      matches.push_back(SelfMatch(*mols.back()));
    }
    std::vector<std::unique_ptr<QZMolBase>> madeThere;
    std::thread worker([&] {
      matches.clear();
      mols.clear();
      // The worker's new molecules may take the cells it was just given.
      for (unsigned seed = 0; seed < kMolecules; ++seed) madeThere.push_back(Make(kind, seed));
    });
    worker.join();
    std::vector<std::unique_ptr<QZMolBase>> madeHere;
    for (unsigned seed = 0; seed < kMolecules; ++seed) madeHere.push_back(Make(kind, seed));
    for (unsigned seed = 0; seed < kMolecules; ++seed) {
      const std::string expected = Expected(kind, seed);
      ASSERT_EQ(Describe(*madeThere[seed]), expected) << seed;
      ASSERT_EQ(Describe(*madeHere[seed]), expected) << seed;
    }
  }
}

Kind KindOf(unsigned seed) { return kKinds[seed % std::size(kKinds)]; }

TEST(PoolThreadsTest, ManyThreadsPassMoleculesOnAndFreeThemWhileOthersEnd) {
  constexpr unsigned kThreads = 4;
  constexpr unsigned kRounds = 30;
  constexpr unsigned kPerRound = 20;
  // Each thread hands what it makes in a round to the next thread, which checks and
  // frees it in the following round. Threads of the first generation end half way and a
  // second generation takes over their mailboxes, so molecules outlive their makers.
  std::vector<std::vector<std::pair<unsigned, std::unique_ptr<QZMolBase>>>> mailbox(kThreads);
  std::vector<std::mutex> locks(kThreads);
  std::atomic<unsigned> wrong{0};
  auto run = [&](unsigned t, unsigned firstRound, unsigned endRound, std::barrier<>& sync) {
    for (unsigned round = firstRound; round < endRound; ++round) {
      std::vector<std::pair<unsigned, std::unique_ptr<QZMolBase>>> made;
      for (unsigned i = 0; i < kPerRound; ++i) {
        const unsigned seed = (t * kRounds + round) * kPerRound + i;
        made.emplace_back(seed, Make(KindOf(seed), seed));
      }
      sync.arrive_and_wait();
      std::vector<std::pair<unsigned, std::unique_ptr<QZMolBase>>> received;
      {
        std::lock_guard<std::mutex> guard(locks[t]);
        received.swap(mailbox[t]);
      }
      for (auto& [seed, mol] : received) {
        std::unique_ptr<QZMolBase> copy(mol->CreateMolCopy());
        if (Describe(*copy) != Expected(KindOf(seed), seed)) ++wrong;
      }
      received.clear();
      std::lock_guard<std::mutex> guard(locks[(t + 1) % kThreads]);
      for (auto& entry : made) mailbox[(t + 1) % kThreads].push_back(std::move(entry));
    }
  };
  for (auto [first, end] : {std::pair{0u, kRounds / 2}, std::pair{kRounds / 2, kRounds}}) {
    std::barrier<> sync(kThreads);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t) threads.emplace_back(run, t, first, end, std::ref(sync));
    for (std::thread& th : threads) th.join();
  }
  // What the last round passed on is checked and freed here.
  for (auto& box : mailbox)
    for (auto& [seed, mol] : box)
      if (Describe(*mol) != Expected(KindOf(seed), seed)) ++wrong;
  mailbox.clear();
  EXPECT_EQ(wrong.load(), 0u);
}

}  // namespace
}  // namespace QZChem
