// Built-in ring templates: the generated table, the keys of the normalisation, applying a
// template, and ring systems drawn from their templates.

#include "chem/depict/ring_templates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chem/depict/internal/ring_template_table.h"
#include "chem/depict/layout_2d.h"
#include "chem/depict/layout_ring_systems.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/stereo_depiction.h"
#include "chem/smiles/write_smiles.h"
#include "layout_fixture.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using Testing::FromSmiles;

struct XY {
  double x, y;
};

std::vector<XY> Positions(const QZMolBase& mol) {
  std::vector<XY> out;
  for (QZAtomBase* atom : Testing::Atoms(mol)) {
    double p[3];
    mol.GetCoords(atom, p);
    out.push_back({p[0], p[1]});
  }
  return out;
}

// Bonds as pairs of positions in the molecule's atom order.
std::vector<std::pair<unsigned, unsigned>> BondPositions(const QZMolBase& mol) {
  std::map<const QZAtomBase*, unsigned> position;
  for (QZAtomBase* atom : Testing::Atoms(mol)) position.emplace(atom, static_cast<unsigned>(position.size()));
  std::vector<std::pair<unsigned, unsigned>> bonds;
  for (std::unique_ptr<QZBondIter> it(mol.GetBonds()); it->IsValid(); it->Next())
    bonds.emplace_back(position[it->Target()->GetBeginAtom()], position[it->Target()->GetEndAtom()]);
  return bonds;
}

double Dist(const XY& a, const XY& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double Orient(const XY& a, const XY& b, const XY& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool Cross(const XY& p, const XY& q, const XY& r, const XY& s) {
  const double d1 = Orient(r, s, p), d2 = Orient(r, s, q), d3 = Orient(p, q, r), d4 = Orient(p, q, s);
  const double e = 1e-9;
  return ((d1 > e && d2 < -e) || (d1 < -e && d2 > e)) && ((d3 > e && d4 < -e) || (d3 < -e && d4 > e));
}

// Closest non-bonded pair and number of crossing bonds of a drawing.
struct Quality {
  double closest = 1e9;
  int crossings = 0;
};

Quality Measure(const std::vector<XY>& xy, const std::vector<std::pair<unsigned, unsigned>>& bonds) {
  Quality q;
  std::set<std::pair<unsigned, unsigned>> bonded;
  for (auto [a, b] : bonds) bonded.insert({a, b}), bonded.insert({b, a});
  for (unsigned i = 0; i < xy.size(); ++i)
    for (unsigned j = i + 1; j < xy.size(); ++j)
      if (!bonded.count({i, j})) q.closest = std::min(q.closest, Dist(xy[i], xy[j]));
  for (std::size_t a = 0; a < bonds.size(); ++a)
    for (std::size_t b = a + 1; b < bonds.size(); ++b) {
      const auto [i, j] = bonds[a];
      const auto [k, l] = bonds[b];
      if (i == k || i == l || j == k || j == l) continue;
      if (Cross(xy[i], xy[j], xy[k], xy[l])) ++q.crossings;
    }
  return q;
}

// Keys allowed close pairs or crossings (cages), as the generator lists them.
std::set<std::string> ExceptionKeys() {
  std::set<std::string> keys;
  std::ifstream in(std::string(QZ_TEST_DATA_DIR) + "/ring_template_exceptions.txt");
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') keys.insert(line.substr(0, line.find(' ')));
  return keys;
}

// The normalised ring system of a key in canonical order, as the look-up leaves it.
std::unique_ptr<QZGraphMolecule> KeyedSystem(const std::string& key, int& index, std::string& found) {
  auto mol = FromSmiles(key);
  index = QZFindRingTemplate(*mol, found);
  return mol;
}

// The ring system's atoms of the molecule, copied out as the layout copies them.
struct SystemCopy {
  std::unique_ptr<QZGraphMolecule> mol;
  QZGraphMolecule copy;
  std::vector<const QZAtomBase*> sources;
};

std::unique_ptr<SystemCopy> CopyRingSystem(const std::string& smiles) {
  auto out = std::make_unique<SystemCopy>();
  out->mol = FromSmiles(smiles);
  QZAssignRingFlags(*out->mol);
  const unsigned bound = out->mol->GetMaxAtomIdx();
  out->sources.assign(bound, nullptr);
  std::map<const QZAtomBase*, QZAtomBase*> copied;
  for (QZAtomBase* atom : Testing::Atoms(*out->mol)) {
    out->sources[atom->GetIdx()] = atom;
    if (!atom->IsInRing()) continue;
    QZAtomBase* c = out->copy.NewAtom(atom->GetAtomicNum());
    c->SetImplicitHCount(atom->GetImplicitHCount());
    c->SetMapIdx(atom->GetIdx());
    copied[atom] = c;
  }
  for (std::unique_ptr<QZBondIter> it(out->mol->GetBonds()); it->IsValid(); it->Next()) {
    const QZBondBase* b = it->Target();
    if (copied.count(b->GetBeginAtom()) && copied.count(b->GetEndAtom()))
      out->copy.NewBond(copied[b->GetBeginAtom()], copied[b->GetEndAtom()], b->GetOrder());
  }
  return out;
}

TEST(RingTemplateTableTests, KeysAreSortedAndUnique) {
  const auto entries = QZRingTemplateEntries();
  ASSERT_FALSE(entries.empty());
  for (std::size_t i = 1; i < entries.size(); ++i)
    EXPECT_LT(std::strcmp(entries[i - 1].smiles, entries[i].smiles), 0) << entries[i].smiles;
}

TEST(RingTemplateTableTests, EveryEntryIsItsOwnNormalisedKeyWithCleanGeometry) {
  const auto entries = QZRingTemplateEntries();
  const auto coords = QZRingTemplateCoords();
  const auto flags = QZRingTemplateFlags();
  const std::set<std::string> exceptions = ExceptionKeys();
  std::map<std::int32_t, std::size_t> runs;       // coordinate start -> atom count
  std::map<std::int32_t, std::size_t> flagRuns;  // flag start -> atom count
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string key = entries[i].smiles;
    SCOPED_TRACE(key);
    int index = -1;
    std::string found;
    auto mol = KeyedSystem(key, index, found);
    // A change of the canonical writer or of the normalisation fails here: regenerate
    // the table (scripts/make_ring_templates.py).
    EXPECT_EQ(found, key);
    EXPECT_EQ(index, static_cast<int>(i));
    const std::size_t n = mol->NumAtoms();
    ASSERT_GE(entries[i].coordStart, 0);
    ASSERT_LE(static_cast<std::size_t>(entries[i].coordStart) + 2 * n, coords.size());
    const auto [run, fresh] = runs.emplace(entries[i].coordStart, n);
    EXPECT_TRUE(fresh || run->second == n);
    // Flags, where present: one byte per atom, some weight or inside bit set.
    if (entries[i].flagStart >= 0) {
      ASSERT_LE(static_cast<std::size_t>(entries[i].flagStart) + n, flags.size());
      const auto [flagRun, freshFlags] = flagRuns.emplace(entries[i].flagStart, n);
      EXPECT_TRUE(freshFlags || flagRun->second == n);
      bool any = false;
      for (std::size_t k = 0; k < n; ++k) any = any || flags[entries[i].flagStart + k] != 0;
      EXPECT_TRUE(any);
    }

    QZApplyRingTemplate(*mol, static_cast<int>(i), nullptr);
    const std::vector<XY> xy = Positions(*mol);
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_FLOAT_EQ(static_cast<float>(xy[k].x), coords[entries[i].coordStart + 2 * k]);
      EXPECT_FLOAT_EQ(static_cast<float>(xy[k].y), coords[entries[i].coordStart + 2 * k + 1]);
    }
    // A stereo key keeps its cis/trans ring double bonds: the drawing must show them.
    if (key.find_first_of("/\\") != std::string::npos) {
      mol->SetDimension(2);
      EXPECT_TRUE(QZHasCorrectBondStereoDepiction(*mol));
    }
    const auto bonds = BondPositions(*mol);
    double shortest = 1e9, longest = 0.0;
    for (auto [a, b] : bonds) {
      shortest = std::min(shortest, Dist(xy[a], xy[b]));
      longest = std::max(longest, Dist(xy[a], xy[b]));
    }
    const Quality q = Measure(xy, bonds);
    // Unit bonds (within 1%) and, unless the key is a listed cage, no close pair or
    // crossing; a clean drawing that unit bonds cannot give has bonds from 0.6 to 1.6.
    const bool unit = shortest >= 0.99 && longest <= 1.01;
    if (exceptions.count(key)) {
      EXPECT_TRUE(unit) << key;
      EXPECT_GE(q.closest, 0.3);
    } else {
      EXPECT_TRUE(unit || (shortest >= 0.6 && longest <= 1.6)) << key << " " << shortest << " " << longest;
      EXPECT_GE(q.closest, 0.5);
      EXPECT_EQ(q.crossings, 0);
    }
  }
  // Every run holds one pair per atom: the runs tile the coordinate table.
  std::size_t next = 0;
  for (const auto& [start, n] : runs) {
    EXPECT_EQ(static_cast<std::size_t>(start), next);
    next = static_cast<std::size_t>(start) + 2 * n;
  }
  EXPECT_EQ(next, coords.size());
  next = 0;
  for (const auto& [start, n] : flagRuns) {
    EXPECT_EQ(static_cast<std::size_t>(start), next);
    next = static_cast<std::size_t>(start) + n;
  }
  EXPECT_EQ(next, flags.size());
}

TEST(RingTemplateTableTests, LookupFindsEveryKeyAndMissesShorterOnes) {
  const auto entries = QZRingTemplateEntries();
  std::set<std::string> keys;
  for (const auto& e : entries) keys.insert(e.smiles);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string key = entries[i].smiles;
    EXPECT_EQ(QZLookupRingTemplate(key), static_cast<int>(i)) << key;
    const std::string shorter = key.substr(0, key.size() - 1);
    if (!keys.count(shorter)) EXPECT_EQ(QZLookupRingTemplate(shorter), -1) << shorter;
  }
  EXPECT_EQ(QZLookupRingTemplate(entries.front().smiles), 0);
  EXPECT_EQ(QZLookupRingTemplate(entries.back().smiles), static_cast<int>(entries.size()) - 1);
  EXPECT_EQ(QZLookupRingTemplate(""), -1);
  EXPECT_EQ(QZLookupRingTemplate("~"), -1);
}

// The key a ring system gets before any look-up: bonds and element classes normalised.
std::string ClassKey(const std::string& smiles, std::uint32_t flavor) {
  auto mol = FromSmiles(smiles);
  QZNormalizeRingSystemBonds(*mol);
  QZNormalizeRingSystemAtoms(*mol);
  std::string key;
  QZWriteSmiles(key, *mol, flavor);
  return key;
}

TEST(RingTemplateKeyTests, NormalisedKeysOfTheWriter) {
  const struct {
    const char* smiles;
    std::uint32_t flavor;
    const char* key;
  } cases[] = {
      {"c1ccccc1", 64, "C1CCCCC1"},
      {"c1ccncc1", 64, "C1CCNCC1"},
      {"C1CCSCC1", 64, "C1CCOCC1"},
      {"C1CC[SiH2]CC1", 64, "C1CC[Fe]CC1"},
      {"[nH+]1ccccc1", 64, "C1CCNCC1"},
      {"C/1/C=C\\C/C=C\\C/C=C1", 80, "C/1/C=C\\C/C=C\\C/C=C1"},
      {"C1CCC2C(C1)CCC3C2CCC4C3CCC4", 64, "C1CCC2C(C1)CCC3C2CCC4C3CCC4"},
      {"C1CC2CC3CCCC45C3CCCC4CC(C52)C1", 64, "C1CC2CC3CCCC45C3CCCC4CC(C52)C1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassKey(c.smiles, c.flavor), c.key) << c.smiles;
}

TEST(RingTemplateKeyTests, LookupFallsBackToAllCarbon) {
  const struct {
    const char* smiles;
    const char* key;
  } cases[] = {
      {"c1ccncc1", "C1CCCCC1"},        // nitrogen to carbon
      {"C1CCSCC1", "C1CCCCC1"},        // every atom to carbon
      {"O=C1CCCCC1", "C1CCCCC1"},      // exocyclic atoms are not part of the system
      {"C1CCCC1", "C1CCCC1"},          // no template: the most general key tried
  };
  for (const auto& c : cases) {
    auto sys = CopyRingSystem(c.smiles);
    std::string key;
    const int index = QZFindRingTemplate(sys->copy, key);
    EXPECT_EQ(key, c.key) << c.smiles;
    EXPECT_EQ(index, QZLookupRingTemplate(c.key)) << c.smiles;
  }
}

TEST(RingTemplateKeyTests, StereoKeyKeepsTheThreadLevel) {
  auto& handler = QZSystem::QZGlobalErrorHandler;
  const std::uint32_t level = handler.GetLevel();
  handler.SetLevel(QZSystem::QZErrorLevel::Verbose);
  auto mol = FromSmiles("C/1/C=C\\C/C=C\\C/C=C1");
  std::string key;
  QZFindRingTemplate(*mol, key);
  EXPECT_EQ(handler.GetLevel(), QZSystem::QZErrorLevel::Verbose);
  handler.SetLevel(level);
}

// The exocyclic pairs of the two special skeletons must be bonded in our canonical
// order, or they would do nothing.
TEST(RingTemplateKeyTests, SkeletonPairsAreBonded) {
  for (const char* key : {"C1CCC2C(C1)CCC3C2CCC4C3CCC4", "C1CC2CC3CCCC45C3CCCC4CC(C52)C1"}) {
    int index = -1;
    std::string found;
    auto mol = KeyedSystem(key, index, found);
    QZCanonicalizeAtomOrder(*mol);
    const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
    const auto pairs = QZ2DSkeletonExoPairs(key);
    ASSERT_FALSE(pairs.empty()) << key;
    for (const QZ2DExoPair& p : pairs) {
      ASSERT_LT(std::max(p.a, p.b), atoms.size());
      EXPECT_NE(atoms[p.a]->GetBond(atoms[p.b]), nullptr) << key << " " << p.a << "," << p.b;
    }
  }
}

TEST(RingTemplateApplyTests, BenzeneIsTheUnitHexagonFromItsFirstAtom) {
  const int index = QZLookupRingTemplate("C1CCCCC1");
  ASSERT_GE(index, 0);
  const auto entry = QZRingTemplateEntries()[static_cast<std::size_t>(index)];
  const auto coords = QZRingTemplateCoords().subspan(static_cast<std::size_t>(entry.coordStart), 12);
  std::vector<XY> hexagon;
  for (int k = 0; k < 6; ++k) hexagon.push_back({coords[2 * k], coords[2 * k + 1]});
  int top = 0, bottom = 0;
  for (const XY& p : hexagon) {
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-4);
    if (std::fabs(p.x) < 1e-4 && p.y > 0.99) ++top;
    if (std::fabs(p.x) < 1e-4 && p.y < -0.99) ++bottom;
  }
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 1);

  // Drawn: the copy's first atom is the root at (0, 0); the rest is the template moved
  // along with it.
  auto mol = FromSmiles("c1ccccc1");
  ASSERT_TRUE(QZGenerate2DCoords(*mol, false));
  for (const XY& p : Positions(*mol)) {
    bool matched = false;
    for (const XY& h : hexagon)
      if (Dist(p, {h.x - hexagon[0].x, h.y - hexagon[0].y}) < 1e-4) matched = true;
    EXPECT_TRUE(matched) << p.x << "," << p.y;
  }
}

TEST(RingTemplateApplyTests, FlagsPutSubstituentsOnPositiveWeights) {
  // Canonical cyclohexane: positions 0 and 5 lie opposite each other (1,4).
  const int index = QZLookupRingTemplate("C1CCCCC1");
  ASSERT_GE(index, 0);
  const auto entry = QZRingTemplateEntries()[static_cast<std::size_t>(index)];
  const auto xy = QZRingTemplateCoords().subspan(static_cast<std::size_t>(entry.coordStart), 12);
  const std::int8_t flags[6] = {3, 0, 0, 0, -2, 2};  // 0: weight 2 and inside bit; 5: weight 2
  auto sys = CopyRingSystem("CC1CCC(C)CC1");
  std::string key;
  ASSERT_GE(QZFindRingTemplate(sys->copy, key), 0);
  QZPlaceRingTemplateGeometry(sys->copy, xy, flags, sys->sources.data());
  std::set<int> substituted;
  for (QZAtomBase* atom : Testing::Atoms(sys->copy)) {
    double p[3];
    sys->copy.GetCoords(atom, p);
    int position = -1;
    for (int k = 0; k < 6; ++k)
      if (std::hypot(p[0] - xy[2 * k], p[1] - xy[2 * k + 1]) < 1e-5) position = k;
    ASSERT_GE(position, 0);
    const bool hasSubstituent = sys->sources[atom->GetMapIdx()]->GetExplicitDegree() > 2;
    if (hasSubstituent) substituted.insert(position);
    EXPECT_EQ(atom->GetIntType(), position == 0 ? 1 : 0);
  }
  EXPECT_EQ(substituted, (std::set<int>{0, 5}));
}

TEST(RingTemplateApplyTests, EqualScoresKeepTheFirstMatchAndNoSubstituentsKeepCanonicalOrder) {
  const int index = QZLookupRingTemplate("C1CCCCC1");
  const auto entry = QZRingTemplateEntries()[static_cast<std::size_t>(index)];
  const auto xy = QZRingTemplateCoords().subspan(static_cast<std::size_t>(entry.coordStart), 12);
  const std::int8_t zero[6] = {0, 0, 0, 0, 0, 0};
  for (const char* smiles : {"CC1CCCCC1", "C1CCCCC1"}) {
    auto sys = CopyRingSystem(smiles);
    std::string key;
    ASSERT_GE(QZFindRingTemplate(sys->copy, key), 0);
    QZPlaceRingTemplateGeometry(sys->copy, xy, zero, sys->sources.data());
    // The first automorphism found is the identity: canonical order as without flags.
    const std::vector<XY> got = Positions(sys->copy);
    for (int k = 0; k < 6; ++k) {
      EXPECT_FLOAT_EQ(static_cast<float>(got[k].x), xy[2 * k]) << smiles;
      EXPECT_FLOAT_EQ(static_cast<float>(got[k].y), xy[2 * k + 1]) << smiles;
    }
  }
}

TEST(RingSystemSourceTests, RootComesFromTheBestRingSystem) {
  const struct {
    const char* smiles;
    unsigned systemAtoms;  // ring atoms of the system that must hold the root
    bool nitrogen;
  } cases[] = {
      {"C1CCCCC1CCc1ccncc1", 6, true},        // a non-carbon atom wins
      {"C1CCCCC1Cc1ccc2ccccc2c1", 10, false},  // two rings beat one
  };
  for (const auto& c : cases) {
    auto mol = FromSmiles(c.smiles);
    QZAssignRingFlags(*mol);
    QZ2DLayout layout(*mol);
    unsigned root = layout.Atoms().front()->GetIdx();
    float dx = 1.0f, dy = 0.0f;
    ASSERT_TRUE(QZLayout2DRingSystems(layout, root, dx, dy, {}, false));
    std::vector<int> systems(mol->GetMaxAtomIdx(), 0);
    QZDetermineRingSystems(*mol, systems.data());
    unsigned size = 0;
    bool nitrogen = false;
    for (QZAtomBase* atom : Testing::Atoms(*mol))
      if (systems[atom->GetIdx()] == systems[root]) {
        ++size;
        nitrogen = nitrogen || atom->GetAtomicNum() == 7;
      }
    EXPECT_NE(systems[root], 0) << c.smiles;
    EXPECT_EQ(size, c.systemAtoms) << c.smiles;
    EXPECT_EQ(nitrogen, c.nitrogen) << c.smiles;
    EXPECT_NEAR(std::hypot(dx, dy), 1.0, 1e-5);
  }
}

// A ring system whose atoms are all masked is skipped: no geometry, no root; one with an
// atom left out of the mask is handled as without a mask.
TEST(RingSystemSourceTests, MaskSkipsRingSystemsWhoseAtomsAreAllMasked) {
  // Atoms 0-5 pyridine (wins the root without a mask), 6 the linker, 7-16 naphthalene.
  const char* smiles = "c1ccncc1Cc1ccc2ccccc2c1";
  const struct {
    std::vector<unsigned> masked;
    bool pyridineDrawn;
    bool naphthaleneDrawn;
  } cases[] = {
      {{}, true, true},
      {{0, 1, 2, 3, 4, 5}, false, true},
      {{0, 1, 2, 3, 4}, true, true},  // one pyridine atom left out of the mask
      {{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, false, false},
      {{6}, true, true},  // chain atoms do not matter
  };
  for (const auto& c : cases) {
    auto mol = FromSmiles(smiles);
    QZAssignRingFlags(*mol);
    QZ2DLayout layout(*mol);
    std::vector<std::uint8_t> mask(c.masked.empty() ? 0 : mol->GetMaxAtomIdx(), 0);
    for (unsigned idx : c.masked) mask[idx] = 1;
    const unsigned first = layout.Atoms().front()->GetIdx();
    unsigned root = first;
    float dx = 1.0f, dy = 0.0f;
    ASSERT_TRUE(QZLayout2DRingSystems(layout, root, dx, dy, mask, false));
    auto drawn = [&](unsigned from, unsigned to) {
      bool all = true, none = true;
      for (unsigned idx = from; idx <= to; ++idx) (layout.Atom(idx).placed ? none : all) = false;
      EXPECT_TRUE(all || none) << "a ring system half drawn";
      return all;
    };
    EXPECT_EQ(drawn(0, 5), c.pyridineDrawn) << c.masked.size();
    EXPECT_EQ(drawn(7, 16), c.naphthaleneDrawn) << c.masked.size();
    if (c.pyridineDrawn)
      EXPECT_LE(root, 5u);
    else if (c.naphthaleneDrawn)
      EXPECT_GE(root, 7u);
    else
      EXPECT_EQ(root, first);
  }
}

TEST(RingSystemSourceTests, SystemWithoutTemplateIsLeftToPolygons) {
  auto mol = FromSmiles("CC1CCCC1");
  ASSERT_EQ(QZLookupRingTemplate("C1CCCC1"), -1);
  QZAssignRingFlags(*mol);
  QZ2DLayout layout(*mol);
  unsigned root = layout.Atoms().front()->GetIdx();
  float dx = 1.0f, dy = 0.0f;
  ASSERT_TRUE(QZLayout2DRingSystems(layout, root, dx, dy, {}, false));
  EXPECT_EQ(root, layout.Atoms().front()->GetIdx());
  EXPECT_EQ(dx, 1.0f);
  EXPECT_EQ(dy, 0.0f);
  for (QZAtomBase* atom : layout.Atoms()) {
    const QZ2DAtomRecord& r = layout.Atom(atom->GetIdx());
    EXPECT_EQ(r.placed, 0);
    for (unsigned k = 0; k < r.count; ++k) EXPECT_EQ(r.slots[k], -1.0f);
  }
}

// Bridged and caged systems drawn from their templates: no two atoms on top of each
// other, bonds of the ring system near unit length.
TEST(RingSystemSourceTests, BridgedAndCagedMoleculesHaveNoCoincidentAtoms) {
  const char* cases[] = {
      "C12C3C4C1C5C2C3C45",                        // cubane
      "C1C2CC3CC1CC(C2)C3",                        // adamantane
      "C1CC2CC1C2",                                // norbornane
      "CC1(C)C2CCC1(C)C(=O)C2",                    // camphor
      "OC(=O)C12CC3CC(CC(C3)C1)C2",                // adamantane carboxylic acid
      "CC12CCC3C(C1CCC2O)CCC4=CC(=O)CCC34C",       // testosterone
      "C1CN2CCC1CC2",                              // quinuclidine
      "CN1C2CCC1CC(C2)OC(=O)C(CO)c1ccccc1",        // atropine
      "NC12CC3CC(CC(C3)C1)C2",                     // amantadine
      "C1CC2CCC1CC2",                              // bicyclo[2.2.2]octane
  };
  for (const char* smiles : cases) {
    auto mol = FromSmiles(smiles);
    ASSERT_TRUE(QZGenerate2DCoords(*mol, false)) << smiles;
    const std::vector<XY> xy = Positions(*mol);
    const Quality q = Measure(xy, BondPositions(*mol));
    EXPECT_GE(q.closest, 0.3) << smiles;
  }
}

// Flagged templates: a lone methyl on a position of weight -2 is moved by the look-up's
// automorphism choice to a position where it has room, so the whole drawing is clean.
TEST(RingSystemSourceTests, FlagsMoveALoneSubstituentWhereItHasRoom) {
  const auto entries = QZRingTemplateEntries();
  const auto flags = QZRingTemplateFlags();
  int tried = 0;
  for (const auto& entry : entries) {
    if (entry.flagStart < 0) continue;
    const std::string key = entry.smiles;
    auto probe = FromSmiles(key);
    const std::size_t n = probe->NumAtoms();
    for (std::size_t p = 0; p < n; ++p) {
      if (flags[static_cast<std::size_t>(entry.flagStart) + p] != -2) continue;
      ++tried;
      auto mol = FromSmiles(key);
      QZCanonicalizeAtomOrder(*mol);
      QZAtomBase* atom = Testing::Atoms(*mol)[p];
      QZAtomBase* methyl = mol->NewAtom(6);
      mol->NewBond(atom, methyl, 1);
      atom->SetImplicitHCount(atom->GetImplicitHCount() > 0 ? atom->GetImplicitHCount() - 1 : 0);
      methyl->SetImplicitHCount(3);
      ASSERT_TRUE(QZGenerate2DCoords(*mol, false)) << key;
      const Quality q = Measure(Positions(*mol), BondPositions(*mol));
      EXPECT_GE(q.closest, 0.5) << key << " position " << p;
      EXPECT_EQ(q.crossings, 0) << key << " position " << p;
    }
  }
  EXPECT_GT(tried, 0);
}

// Every stereo key of the table drawn by the whole layout: the look-up keeps the cis/trans
// ring double bonds, and the drawing shows each one as stored.
TEST(RingSystemSourceTests, CisTransRingsOfTheTableAreDrawnAsStored) {
  int stereoKeys = 0;
  for (const auto& entry : QZRingTemplateEntries()) {
    const std::string key = entry.smiles;
    if (key.find_first_of("/\\") == std::string::npos) continue;
    ++stereoKeys;
    auto mol = FromSmiles(key);
    ASSERT_TRUE(QZGenerate2DCoords(*mol, false)) << key;
    EXPECT_TRUE(QZHasCorrectBondStereoDepiction(*mol)) << key;
  }
  EXPECT_GT(stereoKeys, 0);
}

}  // namespace
}  // namespace QZChem
