/*
 * Tests the two block readers, one for a chemical component and one for a whole structure, on CIF
 * text put together in memory. Component and AtomSites write the text, a reader fills the molecule
 * it is given, and Atoms lists the result in iteration order for the checks. A structure's later
 * models wait on the stream and are taken with PopPendingMol. Messages pass through the global
 * error handler, so QZErrorCapture and DebugLevel must be alive before the read whose messages a
 * test looks at.
 */
#include "chem/cif/mmcif_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/io/mol_istream.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/cif_block.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"
#include "system/error_capture.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

// Writes a component of C1, N1 and O1 with the bonds C1-N1 and C1 to bondAtom. _chem_comp.id stays
// ATP whatever the block name. The bond loop comes last and is left open, so a caller may append
// another bond row, a new item or a second block.
std::string Component(const std::string& blockName, const std::string& bondOrder2 = "DOUB",
                      const std::string& bondAtom = "O1", bool coordinates = true) {
  std::string text = "data_" + blockName + "\n_chem_comp.id ATP\n_chem_comp.name 'test component'\n";
  text += "loop_\n_chem_comp_atom.comp_id\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n"
          "_chem_comp_atom.charge\n";
  if (coordinates)
    text += "_chem_comp_atom.model_Cartn_x\n_chem_comp_atom.model_Cartn_y\n_chem_comp_atom.model_Cartn_z\n"
            "_chem_comp_atom.pdbx_model_Cartn_x_ideal\n_chem_comp_atom.pdbx_model_Cartn_y_ideal\n"
            "_chem_comp_atom.pdbx_model_Cartn_z_ideal\n";
  const char* rows[][2] = {{"C1", "C"}, {"N1", "N"}, {"O1", "O"}};
  int charge = 0;
  for (const auto& row : rows) {
    text += std::string("ATP ") + row[0] + " " + row[1] + " " + std::to_string(charge++);
    // Values for the model x, y, z and then the ideal x, y, z; they differ, so a test sees which
    // set was read.
    if (coordinates) text += " 1.5 ? 2.5 7 7 7";
    text += "\n";
  }
  text += "loop_\n_chem_comp_bond.comp_id\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n"
          "_chem_comp_bond.value_order\n_chem_comp_bond.pdbx_aromatic_flag\n";
  text += "ATP C1 N1 SING N\nATP C1 " + bondAtom + " " + bondOrder2 + " N\n";
  return text;
}

// Collects the atoms in iteration order, which the tests index by the order of rows in the text.
// The vector holds plain pointers into the molecule and must not be used after the molecule is
// gone.
std::vector<QZAtomBase*> Atoms(const QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  return atoms;
}

TEST(ChemCompReaderTest, ReadsOneComponentWithItsHeader) {
  for (const char* blockName : {"ATP", "comp_ATP"}) {
    SCOPED_TRACE(blockName);
    qzmolistream stream;
    QZGraphMol mol;
    ASSERT_TRUE(QZReadChemCompBlock(stream, *mol, blockName, Component(blockName)));
    EXPECT_STREQ(mol->GetTitle(), "ATP");
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_STREQ(atoms[1]->GetName(), " N1 ");
    EXPECT_EQ(atoms[1]->GetAtomicNum(), 7u);
    EXPECT_EQ(atoms[1]->GetFormalCharge(), 1);
    // The one charge column fills the formal and the partial charge alike.
    EXPECT_DOUBLE_EQ(atoms[1]->GetPartialCharge(), 1.0);
    double xyz[3];
    mol->GetCoords(atoms[2], xyz);
    EXPECT_DOUBLE_EQ(xyz[0], 1.5);
    EXPECT_DOUBLE_EQ(xyz[1], 0.0);  // "?" reads as 0
    EXPECT_DOUBLE_EQ(xyz[2], 2.5);
    ASSERT_EQ(mol->NumBonds(), 2u);
    EXPECT_EQ(mol->GetBond(atoms[0], atoms[1])->GetOrder(), 1u);
    EXPECT_EQ(mol->GetBond(atoms[0], atoms[2])->GetOrder(), 2u);
    const std::string header = QZGetCIFBlock(*mol);
    // The header keeps items such as the name, but not the atom and bond tables, whose content now
    // lives in the molecule.
    EXPECT_NE(header.find("_chem_comp.name"), std::string::npos) << header;
    EXPECT_EQ(header.find("_chem_comp_atom"), std::string::npos) << header;
    EXPECT_EQ(header.find("_chem_comp_bond"), std::string::npos) << header;
  }
}

TEST(ChemCompReaderTest, CoordinatesFromIdealColumnsOrNone) {
  std::string ideal = Component("ATP");
  for (const char* axis : {"x", "y", "z"}) {
    // Renames the model columns rather than removing them, so the number of columns still fits the
    // rows and only the ideal coordinates are left to find.
    const std::string tag = std::string("_chem_comp_atom.model_Cartn_") + axis + "\n";
    ideal.replace(ideal.find(tag), tag.size(), std::string("_chem_comp_atom.other_") + axis + "\n");
  }
  const struct {
    std::string text;
    double x;
  } cases[] = {{ideal, 7.0}, {Component("ATP", "DOUB", "O1", false), 0.0}};
  for (const auto& c : cases) {
    qzmolistream stream;
    QZGraphMol mol;
    ASSERT_TRUE(QZReadChemCompBlock(stream, *mol, "ATP", c.text));
    // Starts at -1 so that the 0.0 expected without coordinate columns has to be written by
    // GetCoords and isn't left over.
    double xyz[3] = {-1, -1, -1};
    mol->GetCoords(Atoms(*mol)[0], xyz);
    EXPECT_DOUBLE_EQ(xyz[0], c.x);
  }
}

TEST(ChemCompReaderTest, RefusesOtherForms) {
  const std::string form = "Content does not follow the expected form for a chemical component CIF file.";
  // An empty warning stands for a refusal without any message, as for the bond type AROM. Text
  // that isn't CIF has an empty entry too, but is told apart by its label below, so renaming that
  // label changes the check.
  const struct {
    const char* what;
    std::string text;
    std::string warning;
  } cases[] = {
      {"two blocks", Component("ATP") + Component("ADP"), form},
      {"atom sites", Component("ATP") + "_atom_site.id 1\n", form},
      {"a cell", Component("ATP") + "_cell.length_a 10\n", form},
      {"no atom table", "data_X\n_chem_comp.id X\n", form},
      {"no block", "# nothing\n", form},
      {"unknown atom", Component("ATP", "DOUB", "O9"), "Bond between C1 and O9 is incorrect."},
      {"aromatic bond", Component("ATP", "AROM"), ""},
      {"not CIF", "data_X\nloop_\n_a.b\n'open", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qzmolistream stream;
    QZGraphMol mol;
    QZErrorCapture capture;
    EXPECT_FALSE(QZReadChemCompBlock(stream, *mol, "ATP", c.text));
    EXPECT_TRUE(QZGetCIFBlock(*mol).empty());
    if (std::string(c.what) == "not CIF") {
      ASSERT_EQ(capture.Messages().size(), 1u);
      EXPECT_EQ(capture.Messages()[0].text.rfind(
                    "Failed to parse Chem Comp file, header data is potentially incomplete or corrupted: ", 0),
                0u);
    } else if (c.warning.empty()) {
      EXPECT_TRUE(capture.Messages().empty());
    } else {
      ASSERT_EQ(capture.Messages().size(), 1u);
      EXPECT_EQ(capture.Messages()[0].text, c.warning);
    }
  }
}

TEST(ChemCompReaderTest, UnknownBondTypeReadsAsUnspecified) {
  qzmolistream stream;
  QZGraphMol mol;
  std::string text = Component("ATP", "QUAD");
  // Five values continue the open bond loop. QUAD and pi are two types besides SING and DOUB; one
  // message is expected for the pair, and both bonds are still made, the QUAD one with order 0.
  text += "ATP N1 O1 pi N\n";
  QZErrorCapture capture;
  ASSERT_TRUE(QZReadChemCompBlock(stream, *mol, "ATP", text));
  EXPECT_EQ(capture.Messages().size(), 1u);
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_EQ(mol->NumBonds(), 3u);
  EXPECT_EQ(mol->GetBond(atoms[0], atoms[2])->GetOrder(), 0u);
}

// Debug messages pass while it lives.
class DebugLevel {
 public:
  DebugLevel() { QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Debug); }
  ~DebugLevel() { QZSystem::QZGlobalErrorHandler.SetLevel(level_); }

 private:
  // Initialised before the constructor body runs, so it holds the level from before SetLevel and
  // the destructor can put it back. Reading it after SetLevel in the body would save Debug
  // instead.
  std::uint32_t level_ = QZSystem::QZGlobalErrorHandler.GetLevel();
};

// One row of the atom table. The pointers are not owned, so the strings must outlive the AtomSites
// call. model and entity come last with defaults, which lets a row stop after z.
struct Site {
  const char* element;
  const char* atom;
  const char* alt;
  const char* residue;
  const char* chain;  // label and author chain
  int seq;            // label and author number
  double x, y, z;
  int model = 1;
  const char* entity = "1";
};

// Writes the sites as rows in order, with serials from 1, occupancy 0.5 and B 12.5 throughout.
// Label and author fields get the same values, so these texts can't show which of the two a reader
// takes. extra follows the last row and must start with an item or a loop.
std::string AtomSites(const std::vector<Site>& sites, const std::string& extra = "") {
  std::string text =
      "data_TEST\n_entry.id TEST\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
      "_atom_site.label_atom_id\n_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.label_asym_id\n"
      "_atom_site.label_entity_id\n_atom_site.label_seq_id\n_atom_site.pdbx_PDB_ins_code\n_atom_site.Cartn_x\n"
      "_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n"
      "_atom_site.pdbx_formal_charge\n_atom_site.auth_seq_id\n_atom_site.auth_comp_id\n_atom_site.auth_asym_id\n"
      "_atom_site.auth_atom_id\n_atom_site.pdbx_PDB_model_num\n";
  int serial = 1;
  for (const Site& s : sites) {
    text += std::string("ATOM ") + std::to_string(serial++) + " " + s.element + " " + s.atom + " " + s.alt + " " +
            s.residue + " " + s.chain + " " + s.entity + " " + std::to_string(s.seq) + " ? " + std::to_string(s.x) +
            " " + std::to_string(s.y) + " " + std::to_string(s.z) + " 0.5 12.5 ? " + std::to_string(s.seq) + " " +
            s.residue + " " + s.chain + " " + s.atom + " " + std::to_string(s.model) + "\n";
  }
  return text + extra;
}

std::vector<std::string> Texts(const QZErrorCapture& capture) {
  std::vector<std::string> texts;
  for (const auto& message : capture.Messages()) texts.push_back(message.text);
  return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(MMCIFReaderTest, ModelsResiduesAndAlternateLocations) {
  const std::vector<Site> sites = {
      {"C", "CA", ".", "GLY", "A", 10, 0, 0, 0},      {"O", "O", "B", "GLY", "A", 10, 5, 0, 0},
      {"D", "D1", ".", "GLY", "A", 10, 0, 5, 0},      {"P", "P", ".", "DA", "B", 1, 9, 9, 9},
      {"P", "P", ".", "A", "C", 1, 19, 9, 9},         {"C", "CA", ".", "GLY", "A", 10, 0, 0, 1, 2},
  };
  const std::string text = AtomSites(sites);
  qzmolistream stream;
  QZGraphMol mol;
  ASSERT_TRUE(QZReadMMCIFBlock(stream, *mol, "TEST", text, 0));
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_EQ(atoms.size(), 4u);  // alternate location B skipped
  // The whole text is kept as the header here, atom table included, unlike for a component.
  EXPECT_EQ(QZGetCIFBlock(*mol), text);
  EXPECT_EQ(atoms[1]->GetAtomicNum(), 1u);  // deuterium
  EXPECT_STREQ(atoms[1]->GetName(), " D1 ");
  const QZResidue& gly = QZAtomGetResidue(*atoms[0]);
  EXPECT_EQ(gly.GetName(), "GLY");
  EXPECT_EQ(gly.GetResidueNumber(), 10);
  EXPECT_EQ(gly.GetSeqIndex(), 10);
  EXPECT_EQ(gly.GetChainID(), "A");
  EXPECT_EQ(gly.GetSubChainID(), "A");
  EXPECT_EQ(gly.GetEntityID(), "1");
  EXPECT_EQ(gly.GetModelNumber(), 1);
  // Counts the chains within a model: chain B below is 2, and the second model starts again at 1.
  EXPECT_EQ(gly.GetFragmentNumber(), 1);
  EXPECT_EQ(gly.GetSerialNumber(), 1);
  EXPECT_EQ(gly.GetAltLoc(), ' ');
  EXPECT_FLOAT_EQ(gly.GetOccupancy(), 0.5f);
  EXPECT_FLOAT_EQ(gly.GetBFactor(), 12.5f);
  // Nucleotide names are set to the right in three columns: DA becomes " DA" and A becomes "  A".
  EXPECT_EQ(QZAtomGetResidue(*atoms[2]).GetName(), " DA");
  EXPECT_EQ(QZAtomGetResidue(*atoms[2]).GetFragmentNumber(), 2);
  EXPECT_EQ(QZAtomGetResidue(*atoms[3]).GetName(), "  A");

  // Ownership passes to the caller, and null means no model is left. Only the first molecule
  // carries the header.
  std::unique_ptr<QZMolBase> second = stream.PopPendingMol();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(stream.PopPendingMol(), nullptr);
  ASSERT_EQ(second->NumAtoms(), 1u);
  EXPECT_EQ(QZAtomGetResidue(*Atoms(*second)[0]).GetModelNumber(), 2);
  EXPECT_EQ(QZAtomGetResidue(*Atoms(*second)[0]).GetFragmentNumber(), 1);
  EXPECT_TRUE(QZGetCIFBlock(*second).empty());

  qzmolistream all;
  ASSERT_TRUE(QZReadMMCIFBlock(all, *mol, "TEST", text, 0x40));
  atoms = Atoms(*mol);
  // Flavor 0x40 keeps the oxygen at location B, so 4 + 1 = 5. The molecule is reused, and the
  // earlier atoms must be gone, or there would be 9.
  ASSERT_EQ(atoms.size(), 5u);
  EXPECT_EQ(QZAtomGetResidue(*atoms[1]).GetAltLoc(), 'B');

  // A later model whose atoms are all of a location not read is no molecule.
  const std::string onlyB = AtomSites({{"C", "CA", ".", "GLY", "A", 10, 0, 0, 0},
                                       {"C", "CA", "B", "GLY", "A", 10, 0, 0, 0, 2},
                                       {"C", "CA", ".", "GLY", "A", 10, 0, 0, 0, 3}});
  for (const unsigned flavor : {0u, 0x40u}) {
    qzmolistream models;
    ASSERT_TRUE(QZReadMMCIFBlock(models, *mol, "TEST", onlyB, flavor));
    // Model 1 goes into mol. With flavor 0 model 2 is left with no atoms and is dropped, so only
    // model 3 waits; with 0x40 models 2 and 3 both wait.
    EXPECT_EQ(models.NumPendingMols(), flavor == 0 ? 1u : 2u);
    while (std::unique_ptr<QZMolBase> model = models.PopPendingMol()) EXPECT_TRUE(model->HasAtoms());
  }
}

TEST(MMCIFReaderTest, ConnectionsAndAmideBonds) {
  // SG to SG is 2.05, for the disulfide record. N of residue 10 in chain A and C of residue 11 in
  // chain B are 1.33 apart and have no record, so their bond has to be found as an amide, across
  // chains.
  const std::vector<Site> sites = {
      {"S", "SG", ".", "CYS", "A", 1, 0, 0, 0},   {"S", "SG", ".", "CYS", "A", 5, 2.05, 0, 0},
      {"ZN", "ZN", ".", "ZN", "A", 9, 0, 2.2, 0}, {"N", "N", ".", "ALA", "A", 10, 10, 0, 0},
      {"C", "C", ".", "ALA", "B", 11, 11.33, 0, 0},
  };
  const std::string conn =
      "loop_\n_struct_conn.id\n_struct_conn.conn_type_id\n_struct_conn.ptnr1_label_asym_id\n"
      "_struct_conn.ptnr1_label_comp_id\n_struct_conn.ptnr1_label_seq_id\n_struct_conn.ptnr1_label_atom_id\n"
      "_struct_conn.ptnr1_auth_asym_id\n_struct_conn.ptnr1_auth_seq_id\n_struct_conn.ptnr2_label_asym_id\n"
      "_struct_conn.ptnr2_label_comp_id\n_struct_conn.ptnr2_label_seq_id\n_struct_conn.ptnr2_label_atom_id\n"
      "_struct_conn.ptnr2_auth_asym_id\n_struct_conn.ptnr2_auth_seq_id\n"
      "disulf1 disulf A CYS 1 SG A 1 A CYS 5 SG A 5\n"
      "metalc1 metalc A CYS 1 SG A 1 A ZN 9 ZN A 9\n"
      "hydrog1 hydrog A CYS 5 SG A 5 A ZN 9 ZN A 9\n"
      "covale1 covale A CYS 1 SG A 1 A ALA 10 XX A 10\n"
      "covale2 covale A CYS 1 SG A 1 A GLY 77 CA A 77\n";
  DebugLevel debug;
  qzmolistream stream;
  QZGraphMol mol;
  QZErrorCapture capture;
  ASSERT_TRUE(QZReadMMCIFBlock(stream, *mol, "TEST", AtomSites(sites, conn), 0));
  const std::vector<std::string> texts = Texts(capture);
  EXPECT_TRUE(Has(texts, "Ignoring metal bond link record"));
  EXPECT_TRUE(Has(texts, "Ignoring hydrogen bond link record"));
  EXPECT_TRUE(Has(texts, "Failed to find atoms matching LINK covale1"));
  EXPECT_FALSE(Has(texts, "Failed to find atoms matching LINK covale2"));  // no such residue
  // Of the five records only disulf1 makes a bond: the metal and hydrogen links are skipped,
  // covale1 names an atom XX that residue 10 lacks, and covale2 a residue 77 that isn't there,
  // which passes without that message.
  EXPECT_TRUE(Has(texts, "Generated 1 bonds from LINK records"));
  EXPECT_TRUE(Has(texts, "Generated 1 amide bonds"));
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_EQ(mol->NumBonds(), 2u);
  EXPECT_NE(mol->GetBond(atoms[0], atoms[1]), nullptr);
  EXPECT_NE(mol->GetBond(atoms[3], atoms[4]), nullptr);
}

// With every location read, the backbone of location A joins A and that of B joins B:
// never A of one residue to B of the next.
TEST(MMCIFReaderTest, AmideBondsKeepAlternateLocationsApart) {
  // Across locations, C and N of residues 6 and 7 are about 1.36 apart (1.33 along x, 0.3 along
  // y), nearly the 1.33 within a location, so distance hardly tells them apart and the location
  // letter has to.
  const std::vector<Site> sites = {
      {"C", "C", "A", "SER", "A", 6, 0, 0, 0},      {"C", "C", "B", "SER", "A", 6, 0, 0.3, 0},
      {"N", "N", "A", "SER", "A", 7, 1.33, 0, 0},   {"N", "N", "B", "SER", "A", 7, 1.33, 0.3, 0},
      {"C", "C", ".", "GLY", "A", 7, 5, 0, 0},      {"N", "N", "A", "GLY", "A", 8, 6.33, 0, 0},
  };
  qzmolistream stream;
  QZGraphMol mol;
  ASSERT_TRUE(QZReadMMCIFBlock(stream, *mol, "TEST", AtomSites(sites), 0x40));
  const std::vector<QZAtomBase*> a = Atoms(*mol);
  EXPECT_NE(mol->GetBond(a[0], a[2]), nullptr);
  EXPECT_NE(mol->GetBond(a[1], a[3]), nullptr);
  EXPECT_EQ(mol->GetBond(a[0], a[3]), nullptr);
  EXPECT_EQ(mol->GetBond(a[1], a[2]), nullptr);
  EXPECT_NE(mol->GetBond(a[4], a[5]), nullptr);  // a blank location joins any
  EXPECT_EQ(mol->NumBonds(), 3u);
}

// The same residue numbers in chain after chain, every atom at the origin: the N and C
// atoms of one chain bond as amides (work that grows with the atoms), those of 300 chains
// are refused with a warning rather than met pair by pair.
TEST(MMCIFReaderTest, AmideBondsOfAtomsPiledUpAreBounded) {
  // 200 residues make 199 neighbouring pairs; with all distances zero each pair counts twice, C to
  // N in either direction, hence 398. In 300 chains of two residues there are 600 N and 600 C
  // atoms, 360000 pairs at one point, and no bond is made.
  const struct {
    int chains, residues;
    unsigned bonds;
    bool warned;
  } cases[] = {{1, 200, 2 * 199, false}, {300, 2, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chains);
    std::vector<Site> sites;
    std::vector<std::string> names;  // the chain names, kept while the sites point at them
    for (int k = 0; k < c.chains; ++k) names.push_back("C" + std::to_string(k));
    // A second loop, because the sites keep c_str() pointers: adding to names while they exist
    // could reallocate the vector and leave them dangling.
    for (int k = 0; k < c.chains; ++k)
      for (int r = 1; r <= c.residues; ++r) {
        sites.push_back({"N", "N", ".", "ALA", names[k].c_str(), r, 0, 0, 0});
        sites.push_back({"C", "C", ".", "ALA", names[k].c_str(), r, 0, 0, 0});
      }
    qzmolistream stream;
    QZGraphMol mol;
    QZErrorCapture capture;
    ASSERT_TRUE(QZReadMMCIFBlock(stream, *mol, "PILE", AtomSites(sites), 0));
    EXPECT_EQ(mol->NumBonds(), c.bonds);
    const std::vector<std::string> texts = Texts(capture);
    ASSERT_EQ(texts.size(), c.warned ? 1u : 0u);
    if (c.warned) EXPECT_NE(texts[0].find("packed too densely to find amide bonds"), std::string::npos) << texts[0];
  }
}

TEST(MMCIFReaderTest, ComponentBondsOnTheFirstModelOnly) {
  // C1 and N1 are 3 apart and DN1 is farther still from N1, so the bonds expected come from the
  // component tables and not from distance. DN1 has to be matched with HN1 of the table.
  const std::vector<Site> sites = {
      {"C", "C1", ".", "LIG", "A", 1, 0, 0, 0},  {"N", "N1", ".", "LIG", "A", 1, 3, 0, 0},
      {"D", "DN1", ".", "LIG", "A", 1, 0, 3, 0}, {"C", "C1", ".", "LIG", "A", 1, 0, 0, 0, 2},
      {"N", "N1", ".", "LIG", "A", 1, 3, 0, 0, 2},
  };
  const std::string comps =
      "loop_\n_chem_comp_atom.comp_id\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n"
      "LIG C1 C\nLIG N1 N\nOTH X1 C\nLIG HN1 H\n"
      "loop_\n_chem_comp_bond.comp_id\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n"
      "_chem_comp_bond.value_order\n_chem_comp_bond.pdbx_aromatic_flag\n_chem_comp_bond.pdbx_stereo_config\n"
      "LIG C1 N1 DOUB N N\nLIG HN1 N1 SING N N\n";
  qzmolistream stream;
  QZGraphMol mol;
  ASSERT_TRUE(QZReadMMCIFBlock(stream, *mol, "TEST", AtomSites(sites, comps), 0));
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  // Both LIG components apply: the bond C1=N1 is made twice over, DN1-N1 once.
  ASSERT_EQ(mol->NumBonds(), 2u);
  EXPECT_EQ(mol->GetBond(atoms[0], atoms[1])->GetOrder(), 2u);
  EXPECT_NE(mol->GetBond(atoms[2], atoms[1]), nullptr);
  EXPECT_TRUE(mol->GetBond(atoms[0], atoms[1])->GetData<bool>("__MMCIF_SPEC_BOND_FLAG__"));
  // Model 2 holds C1 and N1 too, yet gets no bonds. The dereference relies on a pending model
  // being there.
  EXPECT_EQ(stream.PopPendingMol()->NumBonds(), 0u);

  // Without the stereo column the bond table gives nothing.
  std::string unstereo = comps;
  // 35 is the length of the replaced tag with its newline, 16 + 18 + 1. The column is renamed, not
  // removed, so that the rows still fit with their six values.
  unstereo.replace(unstereo.find("_chem_comp_bond.pdbx_stereo_config\n"), 35, "_chem_comp_bond.other_column\n");
  qzmolistream again;
  ASSERT_TRUE(QZReadMMCIFBlock(again, *mol, "TEST", AtomSites(sites, unstereo), 0));
  EXPECT_EQ(mol->NumBonds(), 0u);
}

TEST(MMCIFReaderTest, Anisou) {
  const std::string aniso =
      "loop_\n_atom_site_anisotrop.id\n_atom_site_anisotrop.U[1][1]\n_atom_site_anisotrop.U[2][2]\n"
      "_atom_site_anisotrop.U[3][3]\n_atom_site_anisotrop.U[1][2]\n_atom_site_anisotrop.U[1][3]\n"
      "_atom_site_anisotrop.U[2][3]\n1 0.1234 0.2 0.3 -0.01 0.00006 0\n2 0 0 0 0.1 0.1 0.1\n";
  qzmolistream stream;
  QZGraphMol mol;
  ASSERT_TRUE(QZReadMMCIFBlock(
      stream, *mol, "TEST",
      AtomSites({{"C", "CA", ".", "GLY", "A", 1, 0, 0, 0}, {"C", "C", ".", "GLY", "A", 1, 1.5, 0, 0}}, aniso), 0));
  int u[6];
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  ASSERT_TRUE(QZGetANISOU(*atoms[0], u[0], u[1], u[2], u[3], u[4], u[5]));
  // Values are scaled by 10000 and rounded, not cut: 0.00006 gives 0.6 and so 1. The order is U11,
  // U22, U33, U12, U13, U23.
  EXPECT_EQ(std::vector<int>(u, u + 6), (std::vector<int>{1234, 2000, 3000, -100, 1, 0}));
  // The second atom has a zero diagonal and gets no record, although its other three values are
  // 0.1.
  EXPECT_FALSE(QZGetANISOU(*atoms[1], u[0], u[1], u[2], u[3], u[4], u[5]));
}

// One glycine atom with its first `from` replaced by `to`.
std::string WithValue(const std::string& from, const std::string& to) {
  std::string text = AtomSites({{"C", "CA", ".", "GLY", "A", 8, 0, 0, 0}});
  // Searching from the row on keeps the block name and column names out of reach. For "8" the
  // first hit is label_seq_id, so auth_seq_id keeps its 8. from must occur in the row, or replace
  // throws.
  const std::size_t loop = text.find("ATOM ");
  text.replace(text.find(from, loop), from.size(), to);
  return text;
}

TEST(MMCIFReaderTest, IntegersAtTheEdgeOfTheRangeRead) {
  for (const std::string& value : {"2147483647", "-2147483648", "0000000000001", "'99999999999'"}) {
    SCOPED_TRACE(value);
    std::string text = AtomSites({{"C", "CA", ".", "GLY", "A", 8, 0, 0, 0}});
    // The value goes into a text item after the atom table, which itself stays unchanged. The
    // quoted one lies beyond the int range and must still be read.
    text += "_struct_keywords.text " + value + "\n";
    qzmolistream stream;
    QZGraphMol mol;
    EXPECT_TRUE(QZReadMMCIFBlock(stream, *mol, "TEST", text, 0));
  }
}

TEST(MMCIFReaderTest, FailuresWarnAndAnswerFalse) {
  // Only the start of the message is compared, so further detail may follow it. 2147483648 is one
  // past the largest int, and 99999999999X is refused although a letter follows its digits.
  const struct {
    const char* what;
    std::string text;
    std::string prefix;
  } cases[] = {
      {"grammar", "data_X\nloop_\n_a.b\n'open",
       "Failed to parse MMCIF file, header data is potentially incomplete or corrupted: "},
      {"no block", "# nothing\n", "Failed to parse MMCIF file, file is potentially incomplete or corrupted: "},
      {"no model", "data_X\n_atom_site.id 1\n",
       "Failed to parse MMCIF file, file is potentially incomplete or corrupted: "},
      // Integer fields past the int range: refused by name instead of overflowing.
      {"sequence number", WithValue("8", "2147483648"),
       "Failed to parse MMCIF file, file is potentially incomplete or corrupted: value 2147483648 of "
       "_atom_site.label_seq_id is outside the integer range"},
      {"serial", WithValue("ATOM 1", "ATOM -5555555555555"),
       "Failed to parse MMCIF file, file is potentially incomplete or corrupted: value -5555555555555 of "
       "_atom_site.id is outside the integer range"},
      {"model number", WithValue(" 1\n", " 99999999999X\n"),
       "Failed to parse MMCIF file, file is potentially incomplete or corrupted: value 99999999999X of "
       "_atom_site.pdbx_PDB_model_num is outside the integer range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qzmolistream stream;
    QZGraphMol mol;
    QZErrorCapture capture;
    EXPECT_FALSE(QZReadMMCIFBlock(stream, *mol, "X", c.text, 0));
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].text.rfind(c.prefix, 0), 0u) << capture.Messages()[0].text;
  }
}


}  // namespace
}  // namespace QZChem
