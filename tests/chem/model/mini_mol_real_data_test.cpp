// Real molecules through the compact molecule: every molecule of the NCI sample of
// rdkit-data, read by the SMILES reader into a graph molecule, converted to a compact one,
// compressed, uncompressed, copied, and edited by deletions and a purge, must keep the
// graph molecule's atoms, bonds, stereo and coordinates. The compact bonds are chains of
// 16-bit indices, where a slip corrupts a molecule silently; the graph molecule is the
// reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mini_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/read_smiles.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::Drain;
using Testing::Images;
using Testing::OtherNeighbour;

template <class T>
std::vector<unsigned> SortedIndices(const std::vector<T*>& elements) {
  std::vector<unsigned> out = Testing::Indices(elements);
  std::sort(out.begin(), out.end());
  return out;
}

// The first way the compact molecule differs from the reference, or "" when it does not.
std::string Difference(const QZMolBase& reference, const QZMolBase& mini) {
  std::ostringstream why;
  const auto ra = Atoms(reference);
  const auto ma = Atoms(mini);
  if (ra.size() != ma.size() || mini.NumAtoms() != ra.size()) return "atom count";
  for (std::size_t i = 0; i < ra.size(); ++i) {
    const QZAtomBase& r = *ra[i];
    const QZAtomBase& m = *ma[i];
    why << "atom " << i << ": ";
    if (r.GetIdx() != i || m.GetIdx() != i) return why.str() + "index";
    if (m.GetParent() != &mini) return why.str() + "parent";
    if (r.GetAtomicNum() != m.GetAtomicNum() || r.GetFormalCharge() != m.GetFormalCharge() ||
        r.GetImplicitHCount() != m.GetImplicitHCount() || r.GetIsotope() != m.GetIsotope())
      return why.str() + "element, charge, hydrogens or isotope";
    if (r.IsAromatic() != m.IsAromatic() || r.IsInRing() != m.IsInRing()) return why.str() + "flags";
    if (r.GetExplicitDegree() != m.GetExplicitDegree()) return why.str() + "degree";
    const auto bonds = Drain(m.GetBonds());
    if (bonds.size() != m.GetExplicitDegree()) return why.str() + "chain length";
    if (SortedIndices(Drain(r.GetBonds())) != SortedIndices(bonds)) return why.str() + "bonds";
    if (SortedIndices(Drain(r.GetAtoms())) != SortedIndices(Drain(m.GetAtoms()))) return why.str() + "neighbours";
    // Stereo asked with the reference's neighbours, in its order.
    if (r.HasStereoSpecified(StereoKind::Either) != m.HasStereoSpecified(StereoKind::Either))
      return why.str() + "stereo specified";
    const auto nbrs = Drain(r.GetAtoms());
    if (r.GetStereo(nbrs, StereoKind::Atom) != m.GetStereo(Images(nbrs, ma), StereoKind::Atom))
      return why.str() + "atom stereo";
    why.str("");
  }
  const auto rb = Bonds(reference);
  const auto mb = Bonds(mini);
  if (rb.size() != mb.size() || mini.NumBonds() != rb.size()) return "bond count";
  for (std::size_t i = 0; i < rb.size(); ++i) {
    const QZBondBase& r = *rb[i];
    const QZBondBase& m = *mb[i];
    why << "bond " << i << ": ";
    if (r.GetIdx() != i || m.GetIdx() != i) return why.str() + "index";
    if (r.GetBeginIdx() != m.GetBeginIdx() || r.GetEndIdx() != m.GetEndIdx()) return why.str() + "ends";
    if (r.GetOrder() != m.GetOrder() || r.IsAromatic() != m.IsAromatic() || r.IsInRing() != m.IsInRing())
      return why.str() + "order or flags";
    if (r.HasStereoSpecified(StereoKind::Either) != m.HasStereoSpecified(StereoKind::Either))
      return why.str() + "stereo specified";
    QZAtomBase* atBegin = OtherNeighbour(r.GetBeginAtom(), r.GetEndAtom());
    QZAtomBase* atEnd = OtherNeighbour(r.GetEndAtom(), r.GetBeginAtom());
    if (atBegin != nullptr && atEnd != nullptr &&
        r.GetStereo({atBegin, atEnd}, StereoKind::Bond) != m.GetStereo(Images({atBegin, atEnd}, ma), StereoKind::Bond))
      return why.str() + "bond stereo";
    why.str("");
  }
  const std::size_t count = std::size_t{3} * reference.GetMaxAtomIdx();
  std::vector<float> rxyz(count), mxyz(count);
  reference.GetCoords(rxyz.data());
  mini.GetCoords(mxyz.data());
  if (mini.GetMaxAtomIdx() != reference.GetMaxAtomIdx() || rxyz != mxyz) return "coordinates";
  if (std::string(reference.GetTitle()) != mini.GetTitle()) return "title";
  return "";
}

// Deletes every seventh atom and every fifth remaining bond, then purges. Stereo is
// stored relative to the neighbours, so the atoms that lose one, and the bonds at them,
// lose theirs first.
void DeleteAndPurge(QZMolBase& mol) {
  auto forget = [](QZAtomBase* atom) {
    atom->DeleteData(StereoKind::Atom);
    for (QZBondBase* bond : Drain(atom->GetBonds())) bond->DeleteData(StereoKind::Bond);
  };
  const auto atoms = Atoms(mol);
  for (std::size_t i = 3; i < atoms.size(); i += 7) {
    for (QZAtomBase* nbr : Drain(atoms[i]->GetAtoms())) forget(nbr);
    mol.DeleteAtom(atoms[i]);
  }
  const auto bonds = Bonds(mol);
  for (std::size_t i = 0; i < bonds.size(); i += 5) {
    forget(bonds[i]->GetBeginAtom());
    forget(bonds[i]->GetEndAtom());
    mol.DeleteBond(bonds[i]);
  }
  mol.PurgeDeleted();
}

struct Tally {
  unsigned molecules = 0;
  unsigned failures = 0;
  unsigned stereoAtoms = 0;
  unsigned stereoBonds = 0;
};

// Reads each SMILES and takes it through every mode of the compact molecule, checking it
// against the graph molecule at each step.
Tally CheckEveryMode(const std::vector<std::string>& smiles) {
  Tally tally;
  // The reader's warnings about the samples are not what this test is about.
  const unsigned level = QZSystem::QZGlobalErrorHandler.GetLevel();
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  for (std::size_t number = 0; number < smiles.size(); ++number) {
    QZGraphMolecule graph;
    if (!QZReadSmiles(graph, smiles[number])) continue;
    graph.SetTitle("molecule " + std::to_string(number + 1));
    // Every other molecule gets coordinates; the others stay at the origin.
    if (number % 2 == 1) {
      std::vector<float> xyz(std::size_t{3} * graph.GetMaxAtomIdx());
      for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = static_cast<float>(i % 17) - 4.5f;
      graph.SetCoords(xyz.data());
    }
    ++tally.molecules;
    for (const QZAtomBase* atom : Atoms(graph)) tally.stereoAtoms += atom->HasStereoSpecified(StereoKind::Either);
    for (const QZBondBase* bond : Bonds(graph)) tally.stereoBonds += bond->HasStereoSpecified(StereoKind::Either);
    auto check = [&](const QZMolBase& reference, const QZMolBase& mini, const char* stage) {
      const std::string difference = Difference(reference, mini);
      if (difference.empty()) return;
      if (++tally.failures <= 10)
        ADD_FAILURE() << graph.GetTitle() << " " << smiles[number] << " after " << stage << ": " << difference;
    };

    std::unique_ptr<QZMolBase> mini(QZNewMolCopy(graph, 3));
    if (mini->GetTypeId() != QZMiniMol::TypeId()) {
      ADD_FAILURE() << smiles[number] << " not converted";
      ++tally.failures;
      continue;
    }
    check(graph, *mini, "conversion");
    mini->Compress();
    check(graph, *mini, "Compress");
    {
      QZGraphMol copy(*mini);
      EXPECT_TRUE(copy->IsPerceived(QZMiniMol::kCompressedFlag));
      check(graph, *copy, "compressed copy");
    }
    mini->UnCompress();
    check(graph, *mini, "UnCompress");
    {
      QZGraphMol copy(*mini);
      check(graph, *copy, "copy");
    }
    DeleteAndPurge(graph);
    DeleteAndPurge(*mini);
    check(graph, *mini, "deletions and purge");
    mini->Compress();
    check(graph, *mini, "deletions, purge and Compress");
  }
  QZSystem::QZGlobalErrorHandler.SetLevel(level);
  return tally;
}

// The given tab- or space-separated column of each line that is not a comment.
std::vector<std::string> Column(const char* path, std::size_t column, char separator) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string field;
    for (std::size_t i = 0; i <= column && std::getline(fields, field, separator);) {
      if (field.empty()) continue;  // runs of separators
      if (i++ == column) out.push_back(field);
    }
  }
  return out;
}

// The NCI sample has no stereo; everything else it has.
TEST(MiniMolRealDataTest, NciSampleSurvivesEveryMode) {
  const char* path = "/usr/share/RDKit/Data/NCI/first_5K.smi";
  const auto smiles = Column(path, 0, ' ');
  if (smiles.empty()) GTEST_SKIP() << "rdkit-data is not installed: " << path;
  const Tally tally = CheckEveryMode(smiles);
  EXPECT_GT(tally.molecules, 4900u);
  EXPECT_EQ(tally.failures, 0u);
}

// Drug-like molecules with atom and bond stereo: the example molecules of the PAINS test
// set (ChEMBL, ZINC and PubChem entries).
TEST(MiniMolRealDataTest, StereoMoleculesSurviveEveryMode) {
  const char* path = "/usr/share/RDKit/Data/Pains/test_data/test_set3.txt";
  const auto smiles = Column(path, 2, '\t');
  if (smiles.empty()) GTEST_SKIP() << "rdkit-data is not installed: " << path;
  const Tally tally = CheckEveryMode(smiles);
  EXPECT_GT(tally.molecules, 400u);
  EXPECT_GT(tally.stereoAtoms, 50u);
  EXPECT_GT(tally.stereoBonds, 50u);
  EXPECT_EQ(tally.failures, 0u);
}

}  // namespace
}  // namespace QZChem
