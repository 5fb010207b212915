// Chirality perception and stereo from coordinates on real molecules of rdkit-data,
// against RDKit (tests/data/make_stereo_fixture.py): the configurations read from the 3D
// SD files of geometry_sd.txt must be RDKit's wherever both toolkits see a stereo
// element, and the centres and double bonds perceived on real SMILES must be RDKit's
// potential stereo elements except for differences of reading or of model, each with its
// reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/sd_fixture.h"
#include "chem/perceive/stereo_3d.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_test_util.h"
#include "system/error_capture.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using Testing::SplitFields;

// Splits text at the separator and reads each item as an unsigned number, so "3-7" split at '-'
// gives {3, 7}. std::stoul throws on an item that does not start with a number, which ends the
// test that reads the fixture.
std::vector<unsigned> Numbers(const std::string& text, char separator) {
  std::vector<unsigned> out;
  for (const std::string& item : SplitFields(text, separator)) out.push_back(static_cast<unsigned>(std::stoul(item)));
  return out;
}

// One stereo element of RDKit's answer: an atom or a bond (two atoms) with R/S or E/Z
// and the neighbours the label refers to.
struct Labelled {
  // One index for an atom, two for the ends of a bond.
  std::vector<unsigned> at;
  char label;
  // The order counts: the label is compared with GetStereo for exactly this sequence, and swapping
  // two neighbours of a centre turns its handedness round.
  std::vector<unsigned> nbrs;
};

// "at=L/n1,n2,..." items joined by ";", the at part split at '-'.
std::vector<Labelled> ParseLabelled(const std::string& field) {
  std::vector<Labelled> out;
  // A lone "-" stands for no elements.
  if (field == "-") return out;
  for (const std::string& item : SplitFields(field, ';')) {
    // For "4=R/1,2,3" eq is 1 and slash is 3: at becomes {4}, the label is the single character
    // after '=', and nbrs becomes {1, 2, 3}.
    const std::size_t eq = item.find('='), slash = item.find('/');
    out.push_back({Numbers(item.substr(0, eq), '-'), item[eq + 1], Numbers(item.substr(slash + 1), ',')});
  }
  return out;
}

// Each line holds a molecule name, its atom count, implicit hydrogen counts, labelled centres and
// labelled bonds. The stereo is worked out from the coordinates alone, then asked for in the
// neighbour order of each label.
TEST(StereoRdkitTest, ConfigurationsFromCoordinatesAreRdkits) {
  std::map<std::string, Testing::SdMolecule> molecules;
  for (Testing::SdMolecule& m : Testing::ReadSdFixture()) molecules.emplace(m.name, std::move(m));
  const std::vector<std::vector<std::string>> lines = Testing::ReadFixture("stereo_3d_rdkit.txt", 5);
  // Pins the size of the fixture, so that a truncated one fails instead of passing with fewer
  // comparisons.
  ASSERT_EQ(lines.size(), 575u);
  // The rdkit counters take every label; centres and bonds take only those also marked chiral
  // here. Their equality at the end therefore shows that no label was skipped.
  unsigned centres = 0, bonds = 0, rdkitCentres = 0, rdkitBonds = 0, oursOnlyCentres = 0, oursOnlyBonds = 0, flat = 0;
  // Mismatches are collected rather than reported one by one, so a single run lists all of them.
  std::vector<std::string> wrong;
  for (const std::vector<std::string>& f : lines) {
    const auto found = molecules.find(f[0]);
    ASSERT_NE(found, molecules.end()) << f[0];
    const Testing::SdMolecule& file = found->second;
    // The other fields refer to atoms by index, which means nothing if the two atom lists differ
    // in length.
    ASSERT_EQ(file.elements.size(), std::stoul(f[1])) << f[0];
    auto mol = file.Build();
    mol->SetTitle(f[0]);
    const std::vector<QZAtomBase*> atoms = Testing::Atoms(*mol);
    if (f[2] != "-")
      for (const std::string& item : SplitFields(f[2], ',')) {
        // An item "5:1" gives atom 5 one implicit hydrogen. This has to come before the stereo
        // calls below, since an implicit hydrogen can take the fourth place of a centre.
        const std::vector<unsigned> pair = Numbers(item, ':');
        atoms.at(pair[0])->SetImplicitHCount(pair[1]);
      }
    {
      QZSystem::QZErrorCapture capture;  // flat centres are counted, not printed
      EXPECT_TRUE(QZ3DToBondStereo(*mol));
      // A false answer adds one per molecule, however many of its centres are flat.
      flat += !QZ3DToAtomStereo(*mol);
    }
    std::set<unsigned> labelledAtoms;
    std::set<std::pair<unsigned, unsigned>> labelledBonds;
    auto nbrsOf = [&](const Labelled& l) {
      std::vector<QZAtomBase*> out;
      for (unsigned n : l.nbrs) out.push_back(atoms.at(n));
      return out;
    };
    for (const Labelled& c : ParseLabelled(f[3])) {
      ++rdkitCentres;
      labelledAtoms.insert(c.at[0]);
      const QZAtomBase* atom = atoms.at(c.at[0]);
      // An atom that is no centre here is not compared, but it leaves centres behind rdkitCentres
      // and so fails the check after the loop.
      if (!atom->IsChiral()) continue;
      ++centres;
      const unsigned expected = c.label == 'R' ? StereoValue::Clockwise : StereoValue::Anticlockwise;
      if (atom->GetStereo(nbrsOf(c), StereoKind::Atom) != expected)
        wrong.push_back(f[0] + " atom " + std::to_string(c.at[0]) + " " + c.label);
    }
    for (const Labelled& b : ParseLabelled(f[4])) {
      ++rdkitBonds;
      // The smaller index goes first, so a bond written "7-3" is stored as (3, 7) and is found
      // below whichever end the molecule calls its begin.
      labelledBonds.emplace(std::minmax(b.at[0], b.at[1]));
      const QZBondBase* bond = mol->GetBond(atoms.at(b.at[0]), atoms.at(b.at[1]));
      ASSERT_NE(bond, nullptr) << f[0];
      if (!bond->IsChiral()) continue;
      ++bonds;
      // Z and E hold for the two neighbours named in the label, one at each end, and not for just
      // any pair of substituents.
      const unsigned expected = b.label == 'Z' ? StereoValue::Cis : StereoValue::Trans;
      if (bond->GetStereo(nbrsOf(b), StereoKind::Bond) != expected)
        wrong.push_back(f[0] + " bond " + std::to_string(b.at[0]) + "-" + std::to_string(b.at[1]) + " " + b.label);
    }
    // Stereo found here without an RDKit label is only counted and printed; no expectation rests
    // on it.
    for (const QZAtomBase* atom : atoms)
      oursOnlyCentres += atom->HasStereoSpecified(StereoKind::Atom) && labelledAtoms.count(atom->GetIdx()) == 0;
    for (const QZBondBase* bond : Testing::Bonds(*mol))
      oursOnlyBonds += bond->HasStereoSpecified(StereoKind::Bond) &&
                       labelledBonds.count(std::minmax(bond->GetBeginIdx(), bond->GetEndIdx())) == 0;
  }
  std::cout << centres << " of RDKit's " << rdkitCentres << " centres and " << bonds << " of its " << rdkitBonds
            << " double bonds compared; stereo only here: " << oursOnlyCentres << " centres (tertiary amines), "
            << oursOnlyBonds << " double bonds; " << flat << " molecules with a flat centre\n";
  // Every stereo element RDKit labels is one here too.
  EXPECT_EQ(centres, rdkitCentres);
  EXPECT_EQ(bonds, rdkitBonds);
  // Equal counts would also hold for a fixture without labels; this floor rules that out.
  EXPECT_GT(rdkitCentres, 570u);
  std::string list;
  for (const std::string& w : wrong) list += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " configurations differ:" << list;
}

struct Potential : Testing::RdkitSmilesLine {
  using RdkitSmilesLine::RdkitSmilesLine;
  std::set<unsigned> tetrahedral;  // heavy positions
  std::set<unsigned> other;        // other atom stereo (square planar ...)
  std::set<std::pair<unsigned, unsigned>> bonds;
};

std::vector<Potential> ReadPotential() {
  std::vector<Potential> out;
  // Fields 3, 4 and 5 hold the tetrahedral centres, the other stereo atoms and the double bonds,
  // each with "-" for none.
  for (const std::vector<std::string>& f : Testing::ReadFixture("stereo_rdkit.txt", 9)) {
    Potential p(f);
    if (f[3] != "-")
      for (unsigned a : Numbers(f[3], ',')) p.tetrahedral.insert(a);
    if (f[4] != "-")
      for (unsigned a : Numbers(f[4], ',')) p.other.insert(a);
    if (f[5] != "-")
      for (const std::string& pair : SplitFields(f[5], ',')) {
        const std::vector<unsigned> ends = Numbers(pair, '-');
        // The pair is stored as the fixture gives it, while the test looks it up with the smaller
        // position first; a pair written the other way round would not be found.
        p.bonds.emplace(ends[0], ends[1]);
      }
    out.push_back(std::move(p));
  }
  return out;
}

// Whether two of the atom's neighbours (other than `except`) share a symmetry class.
bool HasTwinNeighbours(const QZAtomBase& atom, const QZAtomBase* except = nullptr) {
  // Sorting brings equal classes together, so {4, 7, 4} becomes {4, 4, 7} and the adjacent search
  // finds the twins. Only neighbours that are atoms of the molecule count, not implicit hydrogens.
  // Chirality must have been perceived before, as the classes are still 0 until then and any two
  // neighbours would look alike.
  std::vector<unsigned> classes;
  for (const QZAtomBase* nbr : Testing::Drain(atom.GetAtoms()))
    if (nbr != except) classes.push_back(nbr->GetSymmetryClass());
  std::sort(classes.begin(), classes.end());
  return std::adjacent_find(classes.begin(), classes.end()) != classes.end();
}

// Counts bonds, not bond orders: a triple bond adds one, just as a double bond does.
unsigned MultipleBonds(const QZAtomBase& atom) {
  unsigned count = 0;
  for (const QZBondBase* bond : Testing::Drain(atom.GetBonds())) count += bond->GetOrder() != 1;
  return count;
}

// Why a centre is one here and not in RDKit's answer, or the other way round, when the
// two models differ; "" when nothing explains it. `rdkitElements` counts the stereo
// elements RDKit finds in the molecule (RDKit's possible stereo includes elements that
// only other stereo elements make stereogenic: ring and pseudo-asymmetric stereo).
std::string CentreDifference(const QZAtomBase& atom, bool ours, bool squarePlanar, bool ringStereo,
                             std::size_t rdkitElements) {
  // The first rule that fits gives the reason, so the order matters: a sulfur that RDKit lists as
  // other stereo is reported as square planar even if the sulfur rule further down fits too.
  const unsigned z = atom.GetAtomicNum();
  if (ours) {
    if (squarePlanar)
      return "RDKit 2022.09 takes four-connected P or S with a double bond or a charge for square planar";
    if (ringStereo) return "ring stereo that RDKit 2022.09 does not find (CF2 ring atoms between the centres)";
    if (z == 6 && atom.GetFormalCharge() < 0) return "carbanions are pyramidal centres here";
    if (z == 16 && (atom.GetTotalHCount() != 0 || (MultipleBonds(atom) == 0 && atom.GetFormalCharge() == 0)))
      return "RDKit takes no sulfur with a hydrogen or with three single bonds and no charge";
    return "";
  }
  // In this branch the centre itself is among rdkitElements, so more than 1 means there is at
  // least one other element that could tell the twins apart.
  if (HasTwinNeighbours(atom) && rdkitElements > 1)
    return "RDKit: neighbours of one class that other stereo elements may tell apart";
  if (z == 15 && MultipleBonds(atom) != 0 && atom.GetDegree() <= 3)
    return "RDKit takes phosphorus of two or three connections with a multiple bond, no sp3 atom here";
  return "";
}

// The same for a double bond.
std::string BondDifference(const QZBondBase& bond, bool ours, std::size_t rdkitElements) {
  const QZAtomBase* ends[] = {bond.GetBeginAtom(), bond.GetEndAtom()};
  if (ours) {
    // A heavy degree of 1 means that the other end of the double bond is the only heavy neighbour.
    for (const QZAtomBase* end : ends)
      if (end->GetHvyDegree() == 1) return "RDKit takes no end whose other neighbour is a hydrogen (=NH, =OH+)";
    return "";
  }
  // The double bond itself counts as one, so more than one means a second multiple bond at the
  // same end.
  for (const QZAtomBase* end : ends)
    if (MultipleBonds(*end) > 1) return "RDKit takes cumulated double bonds (N=C=O, N=N=N, allenes)";
  // The loop does not run when this bond is RDKit's only element. The opposite end is left out of
  // the search because it is the double bond partner and not a substituent.
  for (int i = 0; i < 2 && rdkitElements > 1; ++i)
    if (HasTwinNeighbours(*ends[i], ends[1 - i]))
      return "RDKit: twin neighbours that other stereo elements may tell apart";
  return "";
}

// Centres compared: nitrogen is left out, since tertiary amines are centres here and never
// in RDKit.
bool Compared(const QZAtomBase& atom) {
  const unsigned z = atom.GetAtomicNum();
  // Every other element is left out as well, whatever the two models say about it.
  return z == 6 || z == 15 || z == 16;
}

// A disagreement does not fail the test by itself. Each one is filed under a reason, and only
// those left without a reason, or molecules with certain reading problems, fail it at the end.
TEST(StereoRdkitTest, PotentialStereoIsRdkits) {
  const std::vector<Potential> refs = ReadPotential();
  ASSERT_GT(refs.size(), 17000u);
  // The handler is global, so the level is set back after the loop. Leaving the test in between
  // would keep this level for the tests that follow.
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  std::map<std::string, std::vector<std::string>> differences;  // reason -> molecules
  unsigned compared = 0, sameCentres = 0, sameBonds = 0;
  for (const Potential& ref : refs) {
    std::vector<QZAtomBase*> heavy;
    std::string problem;
    const auto mol = ref.ReadComparable(heavy, problem);
    // The problem text becomes a key of differences; the last two expectations look for two such
    // texts by name.
    if (mol == nullptr) {
      differences[problem].push_back(ref.name);
      continue;
    }
    ++compared;
    QZPerceiveChirality(*mol);
    // Atom indices and heavy positions drift apart once a hydrogen is an atom: with atoms F0, C1,
    // H2, Cl3, Br4 the chlorine has index 3 but heavy position 2.
    std::map<unsigned, unsigned> position;  // atom index -> heavy position
    for (unsigned p = 0; p < heavy.size(); ++p) position[heavy[p]->GetIdx()] = p;
    // Ring stereo atoms need not be marked chiral themselves, so they are asked for separately and
    // count as centres below.
    std::set<unsigned> ringStereo;
    for (const QZAtomBase* atom : Testing::Drain(QZGetRingStereoAtoms(*mol)))
      ringStereo.insert(position.at(atom->GetIdx()));

    const std::string reading = ref.reading.Difference(heavy);
    const std::size_t rdkitElements = ref.tetrahedral.size() + ref.other.size() + ref.bonds.size();
    // A molecule that was read differently puts all its differences under that reading, ahead of
    // any reason from the models.
    auto note = [&](const std::string& reason, const std::string& what) {
      const std::string why = !reading.empty() ? "read differently: " + reading
                              : reason.empty() ? "unexplained"
                                               : reason;
      differences[why].push_back(ref.name + " " + what + " " + ref.smiles);
    };
    for (unsigned p = 0; p < heavy.size(); ++p) {
      const QZAtomBase& atom = *heavy[p];
      if (!Compared(atom)) continue;
      const bool ours = atom.IsChiral() || ringStereo.count(p) != 0;
      const bool theirs = ref.tetrahedral.count(p) != 0;
      if (ours == theirs) {
        // Adds one only when both sides see a centre; agreement that there is none is not counted.
        sameCentres += ours;
        continue;
      }
      note(CentreDifference(atom, ours, ref.other.count(p) != 0, ringStereo.count(p) != 0, rdkitElements),
           std::string(ours ? "centre only here" : "centre only in RDKit") + ", atom " + std::to_string(p));
    }
    for (const QZBondBase* bond : Testing::Bonds(*mol)) {
      const auto b = position.find(bond->GetBeginIdx()), e = position.find(bond->GetEndIdx());
      // A bond to a hydrogen atom has an end without a heavy position and cannot be looked up in
      // the reference.
      if (b == position.end() || e == position.end()) continue;
      const std::pair<unsigned, unsigned> ends = std::minmax(b->second, e->second);
      const bool ours = bond->IsChiral(), theirs = ref.bonds.count(ends) != 0;
      if (ours == theirs) {
        sameBonds += ours;
        continue;
      }
      note(BondDifference(*bond, ours, rdkitElements), std::string(ours ? "bond only here" : "bond only in RDKit") +
                                                           ", bond " + std::to_string(ends.first) + "-" +
                                                           std::to_string(ends.second));
    }
  }
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Info);
  for (const auto& [reason, names] : differences) {
    std::string list;
    // At most ten examples are printed for each reason, while the number in front is the full
    // count.
    for (std::size_t i = 0; i < names.size() && i < 10; ++i) list += "\n  " + names[i];
    std::cout << names.size() << " differ, " << reason << ":" << list << "\n";
  }
  std::cout << compared << " compared; " << sameCentres << " centres and " << sameBonds << " double bonds alike\n";
  // These floors keep the test from passing when most molecules drop out or few elements are found
  // at all.
  EXPECT_GT(compared, 17000u);
  EXPECT_GT(sameCentres, 11000u);
  EXPECT_GT(sameBonds, 3500u);
  EXPECT_EQ(differences.count("unexplained"), 0u);
  EXPECT_EQ(differences.count("heavy atoms"), 0u);
  EXPECT_EQ(differences.count("not read"), 0u);
}

}  // namespace
}  // namespace QZChem
