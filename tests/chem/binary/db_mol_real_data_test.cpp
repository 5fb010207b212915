// Database molecules on real data: the NCI molecules of rdkit-data as graph kind 2 and
// the conformer sets of tests/data/nci_conformers.txt.gz as multi-conformer kind 5 go
// through ten Compress/UnCompress cycles with an edit between some of them. Afterwards
// each must equal a graph or multi-conformer molecule that received the same edits:
// canonical SMILES with stereo, coordinates, titles, energies, SD data, generic data and
// groups, each present once.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/group.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/read_smiles.h"
#include "conformer_fixture.h"
#include "mc_mol_test_util.h"
#include "mol_data_compare.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"
#include "system/error_handler.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::Canonical;
using Testing::GroupSummary;
using Testing::Items;
using Testing::SDPairs;

constexpr unsigned kCycles = 10;

// The edits made between cycles; cycles without one compress a molecule whose image is
// current.
enum class Edit { None, Title, Energy, Coords, SDItem, Data, Group, Atom };

Edit EditAfter(unsigned cycle) {
  static constexpr Edit kOrder[kCycles] = {Edit::Title, Edit::None,  Edit::Energy, Edit::Coords, Edit::SDItem,
                                           Edit::None,  Edit::Group, Edit::Data,   Edit::Atom,   Edit::Title};
  return kOrder[cycle];
}

const unsigned kCountTag = QZSystem::QZGetTagIdFromString("DBCycleCount");
const unsigned kNoteTag = QZSystem::QZGetTagIdFromString("DBCycleNote");
const unsigned kWeightTag = QZSystem::QZGetTagIdFromString("DBCycleWeight");

// Coordinates that differ per atom and per cycle, for the atoms up to the next index.
std::vector<float> CycleCoords(const QZMolBase& mol, unsigned cycle) {
  std::vector<float> xyz(3 * std::size_t{mol.GetMaxAtomIdx()});
  for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = 0.125f * static_cast<float>(i % 97) - 0.5f * cycle;
  return xyz;
}

// An atom that can take one more bond: the first one carrying hydrogens and no stereo.
QZAtomBase* AtomToExtend(const QZMolBase& mol) {
  for (QZAtomBase* atom : Testing::AtomList(mol))
    if (atom->GetImplicitHCount() > 0 && !atom->HasStereoSpecified(StereoKind::Atom)) return atom;
  return nullptr;
}

// The edit, made the same way on a database molecule and on its plain counterpart.
void ApplyEdit(QZMolBase& mol, Edit edit, unsigned cycle) {
  const std::string label = "cycle " + std::to_string(cycle);
  switch (edit) {
    case Edit::None:
      break;
    case Edit::Title:
      mol.SetTitle(std::string(mol.GetTitle()) + " " + label);
      break;
    case Edit::Energy:
      mol.SetEnergy(-1.5 * (cycle + 1));
      break;
    case Edit::Coords:
      mol.SetCoords(CycleCoords(mol, cycle).data());
      break;
    case Edit::SDItem:
      QZAddSDData(mol, "edit", label);
      break;
    case Edit::Data:
      mol.SetData<int>(kCountTag, static_cast<int>(cycle));
      mol.SetData<std::string>(kNoteTag, label);
      break;
    case Edit::Group: {
      std::vector<QZAtomBase*> atoms = Testing::AtomList(mol);
      atoms.resize(std::min<std::size_t>(atoms.size(), 3));
      mol.NewGroup(QZGroupType::User, atoms);
      break;
    }
    case Edit::Atom: {
      QZAtomBase* target = AtomToExtend(mol);
      QZAtomBase* added = mol.NewAtom(8);
      if (target != nullptr) {
        target->SetImplicitHCount(target->GetImplicitHCount() - 1);
        mol.NewBond(target, added, 1);
      }
      added->SetImplicitHCount(1);
      const float xyz[3] = {1.5f, -2.25f, 0.75f};
      mol.SetCoords(added, xyz);
      break;
    }
  }
}

// Data that every molecule starts with: an SD item, generic items of three types.
void AddStartingData(QZMolBase& mol, const std::string& name) {
  QZAddSDData(mol, "NSC", name);
  mol.SetData<int>(kCountTag, -1);
  mol.SetData<std::string>(kNoteTag, "start");
  mol.SetData<double>(kWeightTag, 0.1 * static_cast<double>(name.size()));
}

// The number of items under each named tag. Items under unnamed tags (such as the
// aromaticity model a reader records) have no binary form and do not live in an image.
std::map<unsigned, unsigned> TagCounts(const QZSystem::QZBase& object) {
  std::map<unsigned, unsigned> counts;
  for (const QZSystem::QZBaseData* item : Items(object))
    if (*QZSystem::QZGetTagName(item->GetTag()) != '\0') ++counts[item->GetTag()];
  return counts;
}

std::vector<float> Coords(const QZMolBase& mol) {
  std::vector<float> xyz(3 * std::size_t{mol.GetMaxAtomIdx()});
  mol.GetCoords(xyz.data());
  return xyz;
}

// The first way the molecule's contents differ from the expected molecule's, or "".
std::string GraphDifference(const QZMolBase& expected, const QZMolBase& mol) {
  if (mol.NumAtoms() != expected.NumAtoms() || mol.NumBonds() != expected.NumBonds()) return "atom or bond count";
  if (Canonical(mol) != Canonical(expected)) return "canonical SMILES " + Canonical(mol);
  if (std::strcmp(mol.GetTitle(), expected.GetTitle()) != 0) return std::string("title ") + mol.GetTitle();
  if (static_cast<float>(mol.GetEnergy()) != static_cast<float>(expected.GetEnergy())) return "energy";
  if (Coords(mol) != Coords(expected)) return "coordinates";
  return "";
}

// SD data, groups and generic data: the same items under each tag, each once.
std::string DataDifference(const QZMolBase& expected, const QZMolBase& mol) {
  if (SDPairs(mol) != SDPairs(expected)) return "SD data";
  if (GroupSummary(mol) != GroupSummary(expected)) return "groups";
  if (TagCounts(mol) != TagCounts(expected)) return "generic data counts";
  if (mol.GetData<int>(kCountTag) != expected.GetData<int>(kCountTag) ||
      mol.GetData<std::string>(kNoteTag) != expected.GetData<std::string>(kNoteTag) ||
      mol.GetData<double>(kWeightTag) != expected.GetData<double>(kWeightTag))
    return "generic data values";
  return "";
}

// ---------------------------------------------------------------- graph kind 2

std::vector<std::pair<std::string, std::string>> NciMolecules() {
  std::vector<std::pair<std::string, std::string>> out;  // SMILES, name
  std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
  for (std::string smiles, name; in >> smiles >> name;) out.emplace_back(smiles, name);
  return out;
}

// Runs the cycles on a database copy of the molecule and the same edits on a graph copy;
// answers the first difference after the cycles, or "".
std::string GraphCycles(const QZMolBase& source) {
  QZGraphMol expected(source);
  const std::unique_ptr<QZMolBase> db(QZNewMolCopy(source, 2));
  for (unsigned cycle = 0; cycle < kCycles; ++cycle) {
    if (!db->Compress()) return "Compress failed in cycle " + std::to_string(cycle);
    if (db->HasAtoms()) return "atoms while compressed";
    if (!db->UnCompress()) return "UnCompress failed in cycle " + std::to_string(cycle);
    ApplyEdit(*db, EditAfter(cycle), cycle);
    ApplyEdit(*expected, EditAfter(cycle), cycle);
  }
  if (!db->Compress() || !db->UnCompress()) return "last cycle failed";
  std::string why = GraphDifference(*expected, *db);
  if (why.empty()) why = DataDifference(*expected, *db);
  return why;
}

TEST(DBMolRealDataTest, NciMoleculesAsGraphKind2) {
  const auto molecules = NciMolecules();
  if (molecules.empty()) GTEST_SKIP() << "rdkit-data is not installed";
  const auto level = QZSystem::QZGlobalErrorHandler.GetLevel();
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  unsigned checked = 0, failures = 0;
  for (const auto& [smiles, name] : molecules) {
    QZGraphMol mol;
    if (!QZReadSmiles(*mol, smiles)) continue;
    mol->SetTitle(name);
    AddStartingData(*mol, name);
    ++checked;
    const std::string why = GraphCycles(*mol);
    if (!why.empty()) {
      ADD_FAILURE() << name << " " << smiles << ": " << why;
      if (++failures > 10) break;
    }
  }
  QZSystem::QZGlobalErrorHandler.SetLevel(level);
  EXPECT_GT(checked, 4900u);
}

// ---------------------------------------------------------------- multi-conformer kind 5

// The multi-conformer edits: those of a molecule act on the active conformer; besides,
// an SD item on a conformer that is not active and a change of the active conformer.
void ApplyConfEdit(QZMCMolBase& mol, Edit edit, unsigned cycle) {
  ApplyEdit(mol, edit, cycle);
  const std::vector<QZConfBase*> confs = Testing::ConfList(mol);
  if (edit == Edit::SDItem && confs.size() > 1) QZAddSDData(*confs[1], "conf edit", std::to_string(cycle));
  if (edit == Edit::Energy && !confs.empty()) mol.SetActive(confs[cycle % confs.size()]);
}

// Per conformer: SD data and groups.
std::string ConfDataDifference(const QZMCMolBase& expected, const QZMCMolBase& mol) {
  const std::vector<QZConfBase*> a = Testing::ConfList(expected);
  const std::vector<QZConfBase*> b = Testing::ConfList(mol);
  if (a.size() != b.size()) return "conformer count";
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (SDPairs(*b[i]) != SDPairs(*a[i])) return "SD data of conformer " + std::to_string(i);
    if (GroupSummary(*b[i]) != GroupSummary(*a[i])) return "groups of conformer " + std::to_string(i);
  }
  return "";
}

TEST(DBMolRealDataTest, ConformerSetsAsMultiConformerKind5) {
  const std::vector<Testing::FixtureMolecule> molecules =
      Testing::ReadConformerFixture(QZ_TEST_DATA_DIR "/nci_conformers.txt.gz");
  ASSERT_GE(molecules.size(), 200u);
  for (const Testing::FixtureMolecule& m : molecules) {
    SCOPED_TRACE(m.name);
    QZMol expected = Testing::BuildFixtureMolecule(m, 1);
    QZMol db = Testing::BuildFixtureMolecule(m, 5);
    for (QZMCMolBase* mol : {expected.Get(), db.Get()}) AddStartingData(*mol, m.name);
    for (unsigned cycle = 0; cycle < kCycles; ++cycle) {
      ASSERT_TRUE(db->Compress()) << cycle;
      ASSERT_FALSE(db->HasAtoms());
      ASSERT_TRUE(db->UnCompress()) << cycle;
      ASSERT_NE(db->GetActive(), nullptr);
      ApplyConfEdit(*db, EditAfter(cycle), cycle);
      ApplyConfEdit(*expected, EditAfter(cycle), cycle);
    }
    ASSERT_TRUE(db->Compress());
    ASSERT_TRUE(db->UnCompress());
    Testing::ExpectSameConformers(*expected, *db);
    EXPECT_EQ(DataDifference(*expected, *db), "");
    EXPECT_EQ(ConfDataDifference(*expected, *db), "");
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace QZChem
