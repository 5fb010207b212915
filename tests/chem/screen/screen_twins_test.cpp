// The molecule and query twins of every counted screen feature, checked against each
// other on real data: for every pair of a query Q and a molecule M in which the matcher
// finds Q, no query count may exceed the molecule count (a query bit that M lacks would
// drop M from the hits without a word).
//
// Queries: the SMARTS of rdkit-data (PAINS, functional groups, Crippen, RLewis, the NIBR
// filters), the desalter's bundled patterns, and random connected pieces of first_5K
// molecules written as SMARTS in three forms (elements, charges, hydrogens and orders
// fixed; aromaticity open; elements widened to pairs), each found in its source by
// construction. Molecules: first_5K and the WEHI set, prepared for screening.
//
// The normal run checks a fixed-seed sample; scripts/screen_twins_full.sh runs the
// whole cross product (QZ_SCREEN_TWINS=full) or a larger sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/screen_inputs.h"
#include "chem/screen/screen_query_files.h"
#include "chem/screen/screen_twins.h"
#include "chem/search/sub_search.h"
#include "desalt/bundled_patterns.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

constexpr const char* kNIBR = "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/"
                              "SubstructureFilter_HitTriaging_wPubChemExamples.csv";

// The sample of the normal run.
constexpr std::size_t kSampleQueries = 500;
constexpr std::size_t kSampleMolecules = 1000;
// Random pieces of first_5K molecules, each written in three forms.
constexpr std::size_t kPieces = 400;

using Testing::MakeTwins;
using Testing::Twin;

// ------------------------------------------------------------------ inputs

using Testing::CsvField;
using Testing::FirstWord;
using Testing::QueryText;
using Testing::ReadLines;
using Testing::Sample;
constexpr const char* kData = Testing::kRdkitData;

void AddPatternFile(std::vector<QueryText>& out, const char* source, std::string_view text) {
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#' && line[0] != ' ') out.push_back({source, FirstWord(line)});
}

std::vector<QueryText> CollectionQueries() {
  std::vector<QueryText> out;
  Testing::AddPainsQueries(out);
  Testing::AddFunctionalGroupQueries(out);
  for (const std::string& line : ReadLines(std::string(kData) + "/Crippen.txt")) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) out.push_back({"Crippen", line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1)});
  }
  Testing::AddRLewisQueries(out);
  const std::vector<std::string> nibr = ReadLines(kNIBR);
  for (std::size_t i = 1; i < nibr.size(); ++i)
    if (!nibr[i].empty()) out.push_back({"NIBR", CsvField(nibr[i], 2)});
  AddPatternFile(out, "desalt salts", QZDESALT::SaltPatternText);
  AddPatternFile(out, "desalt solvents", QZDESALT::SolventPatternText);
  return out;
}

// A connected piece of the molecule (up to eight atoms grown from a random atom, with
// every bond among them) written as SMARTS in the three forms.
std::vector<std::string> PieceSmarts(const QZMolBase& mol, std::mt19937& rng) {
  std::vector<QZAtomBase*> atoms;
  {
    const std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  }
  if (atoms.empty()) return {};
  const std::size_t size = 1 + rng() % 8;
  std::vector<QZAtomBase*> piece{atoms[rng() % atoms.size()]};
  std::set<const QZAtomBase*> in{piece[0]};
  for (std::size_t tries = 0; piece.size() < size && tries < 50; ++tries) {
    QZAtomBase* from = piece[rng() % piece.size()];
    std::vector<QZAtomBase*> nbrs;
    const std::unique_ptr<QZAtomIter> it(from->GetAtoms());
    for (; it->IsValid(); it->Next())
      if (in.count(it->Target()) == 0) nbrs.push_back(it->Target());
    if (nbrs.empty()) continue;
    QZAtomBase* next = nbrs[rng() % nbrs.size()];
    piece.push_back(next);
    in.insert(next);
  }
  const auto atomText = [&](const QZAtomBase& a, int form) {
    const int z = static_cast<int>(a.GetAtomicNum());
    std::string text = "[#" + std::to_string(z);
    if (form == 0) {
      text += a.IsAromatic() ? ";a" : ";A";
      const int charge = a.GetFormalCharge();
      text += charge < 0 ? ";-" + std::to_string(-charge) : ";+" + std::to_string(charge);
      text += ";H" + std::to_string(a.GetTotalHCount());
    } else if (form == 2) {
      text += ",#" + std::to_string(z == 6 ? 7 : 6);
    }
    return text + "]";
  };
  const auto bondText = [](const QZBondBase& b, int form) -> std::string {
    const unsigned order = b.GetOrder();
    if (form == 1) return b.IsAromatic() ? "~" : order == 1 ? "-,:" : order == 2 ? "=,:" : order == 3 ? "#" : "~";
    if (b.IsAromatic()) return ":";
    return order == 1 ? "-" : order == 2 ? "=" : order == 3 ? "#" : "~";
  };
  // Spanning tree by a depth-first walk over the piece; every other bond of the piece
  // closes a ring.
  std::vector<std::string> out;
  for (int form = 0; form < 3; ++form) {
    std::set<const QZAtomBase*> seen;
    std::set<const QZBondBase*> used;
    std::map<const QZAtomBase*, std::string> closures;
    int digit = 1;
    // Ring closures first: a walk that records tree bonds, then the rest.
    std::function<void(const QZAtomBase*)> tree = [&](const QZAtomBase* a) {
      seen.insert(a);
      const std::unique_ptr<QZBondIter> it(a->GetBonds());
      for (; it->IsValid(); it->Next()) {
        const QZBondBase* b = it->Target();
        const QZAtomBase* n = b->GetNbr(a);
        if (in.count(n) == 0 || used.count(b) != 0 || seen.count(n) != 0) continue;
        used.insert(b);
        tree(n);
      }
    };
    tree(piece[0]);
    for (const QZAtomBase* a : piece) {
      const std::unique_ptr<QZBondIter> it(a->GetBonds());
      for (; it->IsValid(); it->Next()) {
        const QZBondBase* b = it->Target();
        const QZAtomBase* n = b->GetNbr(a);
        if (in.count(n) == 0 || used.count(b) != 0) continue;
        used.insert(b);
        const std::string d = digit < 10 ? std::to_string(digit) : "%" + std::to_string(digit);
        ++digit;
        closures[a] += bondText(*b, form) + d;
        closures[n] += d;
      }
    }
    // Second walk writes the text along the same tree.
    std::set<const QZAtomBase*> written;
    std::set<const QZBondBase*> treeBonds = used;
    std::string text;
    std::function<void(const QZAtomBase*)> write = [&](const QZAtomBase* a) {
      written.insert(a);
      text += atomText(*a, form) + closures[a];
      std::vector<const QZBondBase*> children;
      const std::unique_ptr<QZBondIter> it(a->GetBonds());
      for (; it->IsValid(); it->Next()) {
        const QZBondBase* b = it->Target();
        const QZAtomBase* n = b->GetNbr(a);
        if (in.count(n) == 0 || written.count(n) != 0) continue;
        children.push_back(b);
      }
      for (std::size_t i = 0; i < children.size(); ++i) {
        const QZAtomBase* n = children[i]->GetNbr(a);
        if (written.count(n) != 0) continue;  // reached through an earlier child: a closure
        const bool last = i + 1 == children.size();
        if (!last) text += "(";
        text += bondText(*children[i], form);
        write(n);
        if (!last) text += ")";
      }
    };
    write(piece[0]);
    out.push_back(text);
  }
  return out;
}

struct Inputs {
  std::vector<QueryText> queries;
  std::vector<std::string> molecules;  // SMILES; first_5K lines first
};

Inputs ReadInputs() {
  Inputs in;
  in.queries = CollectionQueries();
  std::vector<std::string> nci;
  for (const std::string& line : ReadLines(std::string(kData) + "/NCI/first_5K.smi"))
    if (!line.empty()) nci.push_back(FirstWord(line));
  in.molecules = nci;
  for (const std::string& line : ReadLines(std::string(kData) + "/Pains/test_data/wehi_mols.csv"))
    if (!line.empty()) in.molecules.push_back(CsvField(line, 0));
  std::mt19937 rng(56);
  for (std::size_t i = 0; i < kPieces && !nci.empty(); ++i) {
    const std::size_t line = rng() % nci.size();
    const auto mol = Testing::ScreenMolecule(nci[line]);
    for (const std::string& smarts : PieceSmarts(*mol, rng)) in.queries.push_back({"piece", smarts, line});
  }
  return in;
}

// Pairs that fail and why; the screen creators handle them.
const std::map<std::pair<std::string, std::string>, const char*> kKnownFailures = {};

TEST(ScreenTwins, QueryCountsNeverExceedMoleculeCounts) {
  // QZ_SCREEN_TWINS=full: every query and molecule; QZ_SCREEN_TWINS=Q,M: samples of Q
  // queries and M molecules (0: all).
  const auto [sampleQueries, sampleMolecules] = Testing::SampleSizes("QZ_SCREEN_TWINS", kSampleQueries, kSampleMolecules);
  const bool full = sampleQueries == 0 && sampleMolecules == 0;
  const Inputs inputs = ReadInputs();
  ASSERT_GT(inputs.queries.size(), 2000u) << "rdkit-data is missing";
  ASSERT_GT(inputs.molecules.size(), 14000u) << "rdkit-data is missing";
  const std::vector<Twin> twins = MakeTwins();

  QZSystem::QZErrorCapture quiet;  // patterns naming explicit hydrogens warn at matches
  struct Query {
    const QueryText* text;
    std::unique_ptr<QZSubSearch> matcher;
    std::vector<std::uint32_t> counts;
  };
  std::vector<Query> queries;
  std::size_t unread = 0;
  for (const std::size_t i : Sample(inputs.queries.size(), sampleQueries, 1)) {
    const QueryText& text = inputs.queries[i];
    std::unique_ptr<QZQMolBase> query;
    QZQMolBase::New(query);
    if (!QZParseSmarts(*query, text.smarts.c_str(), QZSmartsFlags::RingConstraints | QZSmartsFlags::Strengthen) ||
        query->NumAtoms() == 0) {
      ++unread;
      continue;
    }
    auto matcher = std::make_unique<QZSubSearch>(*query);
    Testing::PrepareScreenQuery(*query);
    std::vector<std::uint32_t> counts;
    for (const Twin& twin : twins) counts.push_back(twin.query(*query));
    queries.push_back({&text, std::move(matcher), std::move(counts)});
  }

  std::vector<std::size_t> molecules = Sample(inputs.molecules.size(), sampleMolecules, 2);
  std::map<std::size_t, std::unique_ptr<QZGraphMolecule>> prepared;
  const auto molecule = [&](std::size_t m) -> const QZGraphMolecule& {
    auto& slot = prepared[m];
    if (!slot) slot = Testing::ScreenMolecule(inputs.molecules[m]);
    return *slot;
  };

  std::size_t pairs = 0, checked = 0, failures = 0, known = 0;
  std::map<std::string, std::size_t> failingTwins;
  const auto check = [&](const Query& q, std::size_t m) {
    const QZGraphMolecule& mol = molecule(m);
    ++pairs;
    if (!q.matcher->SingleMatch(mol)) return false;
    for (std::size_t t = 0; t < twins.size(); ++t) {
      if (q.counts[t] == 0) continue;
      ++checked;
      const std::uint32_t count = twins[t].mol(mol);
      if (q.counts[t] <= count) continue;
      if (kKnownFailures.count({twins[t].name, q.text->smarts}) != 0) {
        ++known;
        continue;
      }
      if (++failingTwins[twins[t].name] <= 3)
        ADD_FAILURE() << twins[t].name << ": query " << q.text->source << " " << q.text->smarts << " counts "
                      << q.counts[t] << ", molecule " << inputs.molecules[m] << " " << count;
      ++failures;
    }
    return true;
  };
  std::size_t matched = 0, sources = 0;
  for (const Query& q : queries) {
    if (q.text->sourceMolecule != SIZE_MAX) {
      // A piece is found in its source by construction.
      EXPECT_TRUE(check(q, q.text->sourceMolecule))
          << q.text->smarts << " in " << inputs.molecules[q.text->sourceMolecule];
      ++sources;
    }
    for (const std::size_t m : molecules) matched += check(q, m);
  }
  std::cout << queries.size() << " queries (" << unread << " not read), " << molecules.size() << " molecules, "
            << twins.size() << " twins: " << pairs << " pairs, " << matched << " matched, " << sources
            << " pieces on their sources, " << checked << " counts compared, " << failures << " failures, "
            << known << " known\n";
  for (const auto& [name, n] : failingTwins) std::cout << "failing " << name << ": " << n << "\n";
  EXPECT_GT(matched, full ? 100000u : 1000u);
}

}  // namespace
}  // namespace QZChem
