// The mmCIF writer: block names, the two document forms, components, connections, stored
// headers, and round trips through the mmCIF and component readers.

#include "chem/cif/mmcif_write.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/mmcif_names.h"
#include "chem/cif/mmcif_read.h"
#include "chem/formats/format_test_util.h"
#include "chem/io/io_test_util.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/cif_block.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "system/base_data.h"
#include "system/error_capture.h"
#include "system/iterator.h"
#include "system/string_edit.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using QZSystem::QZTrimSpaces;

struct Site {
  unsigned element;
  const char* name;  // as stored, padded
  const char* residue;
  int number;
  const char* chain;
  double x, y, z;
};

// A molecule of the sites, each residue of them with its own record (entity "1").
void AddSites(QZMolBase& mol, const std::vector<Site>& sites) {
  mol.SetDimension(3);
  int serial = static_cast<int>(mol.NumAtoms());
  for (const Site& s : sites) {
    QZAtomBase* atom = mol.NewAtom(s.element);
    atom->SetName(s.name);
    const double xyz[3] = {s.x, s.y, s.z};
    mol.SetCoords(atom, xyz);
    QZResidue residue;
    residue.SetName(s.residue);
    residue.SetResidueNumber(s.number);
    residue.SetChainID(s.chain);
    residue.SetSerialNumber(++serial);
    residue.SetEntityID("1");
    residue.SetSubChainID(s.chain);
    QZAtomSetResidue(*atom, residue);
  }
}

// Two alanines joined by a peptide bond.
void AddDipeptide(QZMolBase& mol) {
  AddSites(mol, {{7, " N  ", "ALA", 1, "A", 0.0, 0.0, 0.0},
                 {6, " CA ", "ALA", 1, "A", 1.46, 0.0, 0.0},
                 {6, " C  ", "ALA", 1, "A", 2.0, 1.42, 0.0},
                 {8, " O  ", "ALA", 1, "A", 1.25, 2.4, 0.0},
                 {7, " N  ", "ALA", 2, "A", 3.33, 1.5, 0.0},
                 {6, " CA ", "ALA", 2, "A", 3.9, 2.85, 0.0},
                 {6, " C  ", "ALA", 2, "A", 5.4, 2.8, 0.0},
                 {8, " O  ", "ALA", 2, "A", 6.0, 1.7, 0.0}});
  const std::vector<QZAtomBase*> a = Testing::Atoms(mol);
  for (auto [i, j, order] : {std::tuple{0, 1, 1}, {1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 2}})
    mol.NewBond(a[i], a[j], order);
}

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(MMCIFWriterTest, BlockNameFromTitle) {
  const struct {
    const char* title;
    const char* name;
  } cases[] = {{"A > B (x)", "A__DU__B_x"}, {"1abc", "1abc"}, {"a b", "ab"}, {"", ""}};
  for (const auto& c : cases) {
    QZGraphMol mol;
    mol->SetTitle(c.title);
    EXPECT_EQ(QZMMCIFBlockName(*mol), c.name) << c.title;
  }
  QZGraphMol mol;
  AddDipeptide(*mol);
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  EXPECT_EQ(text.rfind("data_molecule\n", 0), 0u) << text.substr(0, 40);
}

TEST(MMCIFWriterTest, ProteinWithoutHeaderGetsEveryMissingGroupAndReadsBack) {
  QZGraphMol mol;
  mol->SetTitle("dipeptide");
  AddDipeptide(*mol);
  std::string text;
  std::size_t length = 0;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, length, QZCIFOptions()));
  EXPECT_EQ(length, text.size());
  for (const char* piece : {"data_dipeptide\n", "_entry.id dipeptide", "_entity.", "_entity_poly.",
                            "_chem_comp.", "_chem_comp_atom.", "_chem_comp_bond.", "_cell.", "_symmetry.",
                            "_struct_asym.", "_atom_site.", "\n#\n", "L-peptide linking"})
    EXPECT_TRUE(Contains(text, piece)) << piece << "\n" << text;
  EXPECT_FALSE(Contains(text, "model_Cartn_x")) << text;
  EXPECT_FALSE(Contains(text, "_struct_conn.")) << text;  // the only bond between residues is a peptide bond
  EXPECT_FALSE(Contains(text, "_chem_comp_angle")) << text;
  EXPECT_TRUE(Contains(text, "ALA ' CA ' C")) << text;  // component ids keep their padding, quoted
  EXPECT_TRUE(Contains(text, "ATOM 2 C CA . ALA")) << text;  // atom site names are trimmed

  qzmolistream stream;
  QZGraphMol back;
  ASSERT_TRUE(QZReadMMCIFBlock(stream, *back, "dipeptide", text, 0)) << text;
  const std::vector<QZAtomBase*> before = Testing::Atoms(*mol);
  const std::vector<QZAtomBase*> after = Testing::Atoms(*back);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_STREQ(after[i]->GetName(), before[i]->GetName());
    const QZResidue& r = QZAtomGetResidue(*after[i]);
    EXPECT_EQ(QZTrimSpaces(r.GetName()), "ALA");
    EXPECT_EQ(r.GetResidueNumber(), QZAtomGetResidue(*before[i]).GetResidueNumber());
    EXPECT_EQ(r.GetChainID(), "A");
    double p[3], q[3];
    mol->GetCoords(before[i], p);
    back->GetCoords(after[i], q);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-3);
  }
  // The component table gives every bond of a residue with its order; the amide bond comes back.
  EXPECT_EQ(back->NumBonds(), mol->NumBonds());
  EXPECT_EQ(back->GetBond(after[2], after[3])->GetOrder(), 2u);
  EXPECT_NE(back->GetBond(after[2], after[4]), nullptr);
}

TEST(MMCIFWriterTest, LigandIsWrittenAsComponentAndReadsBack) {
  QZGraphMol mol;
  mol->SetTitle("ACT");
  AddSites(*mol, {{6, " C1 ", "ACT", 1, "A", 0.5, 0.25, 0.0},
                  {6, " C2 ", "ACT", 1, "A", 2.0, 0.25, 0.0},
                  {8, " O1 ", "ACT", 1, "A", 2.6, 1.3, 0.0},
                  {8, " O2 ", "ACT", 1, "A", 2.6, -0.8, 0.0}});
  const std::vector<QZAtomBase*> a = Testing::Atoms(*mol);
  a[3]->SetFormalCharge(-1);
  mol->NewBond(a[0], a[1], 1);
  mol->NewBond(a[1], a[2], 2);
  mol->NewBond(a[1], a[3], 1);
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  for (const char* piece : {"_chem_comp.", "_chem_comp_atom.model_Cartn_x", "_chem_comp_bond.", "non-polymer"})
    EXPECT_TRUE(Contains(text, piece)) << piece << "\n" << text;
  for (const char* piece : {"_atom_site.", "_chem_comp_angle", "_chem_comp_tor", "_chem_comp_plane"})
    EXPECT_FALSE(Contains(text, piece)) << piece << "\n" << text;
  EXPECT_EQ(text.rfind("data_ACT\n#\n_entry.id ACT\n", 0), 0u) << text;

  qzmolistream stream;
  QZGraphMol back;
  ASSERT_TRUE(QZReadChemCompBlock(stream, *back, "ACT", text)) << text;
  const std::vector<QZAtomBase*> b = Testing::Atoms(*back);
  ASSERT_EQ(b.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_STREQ(b[i]->GetName(), a[i]->GetName());
    EXPECT_EQ(b[i]->GetFormalCharge(), a[i]->GetFormalCharge());
    double p[3], q[3];
    mol->GetCoords(a[i], p);
    back->GetCoords(b[i], q);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-6);
  }
  ASSERT_EQ(back->NumBonds(), 3u);
  EXPECT_EQ(back->GetBond(b[1], b[2])->GetOrder(), 2u);
  EXPECT_EQ(back->GetBond(b[1], b[3])->GetOrder(), 1u);
}

// A component file (ATP made by RDKit, tests/data/make_chem_comp_atp_fixture.py) read,
// written and read again: the same atoms, charges, bond orders and ideal coordinates.
TEST(MMCIFWriterTest, ComponentFileRoundTrip) {
  const std::string text = Testing::Slurp(QZ_TEST_DATA_DIR "/chem_comp_atp.cif");
  qzmolistream stream;
  QZGraphMol mol;
  ASSERT_TRUE(QZReadChemCompBlock(stream, *mol, "ATP", text));
  std::string written;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, written, QZCIFOptions()));
  for (const char* piece : {"_chem_comp.type non-polymer", "_chem_comp.formula 'C10 H16 N5 O13 P3'",
                            "_chem_comp.mon_nstd_flag ?", "_chem_comp_atom.model_Cartn_z"})
    EXPECT_TRUE(Contains(written, piece)) << piece << "\n" << written;
  QZGraphMol back;
  ASSERT_TRUE(QZReadChemCompBlock(stream, *back, "ATP", written)) << written;
  const std::vector<QZAtomBase*> a = Testing::Atoms(*mol);
  const std::vector<QZAtomBase*> b = Testing::Atoms(*back);
  ASSERT_EQ(a.size(), 47u);
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_STREQ(b[i]->GetName(), a[i]->GetName());
    EXPECT_EQ(b[i]->GetAtomicNum(), a[i]->GetAtomicNum());
    EXPECT_EQ(b[i]->GetFormalCharge(), a[i]->GetFormalCharge());
    double p[3], q[3];
    mol->GetCoords(a[i], p);
    back->GetCoords(b[i], q);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 5e-4);
  }
  ASSERT_EQ(back->NumBonds(), mol->NumBonds());
  for (const QZBondBase* bond : Testing::Bonds(*mol)) {
    const QZBondBase* twin = back->GetBond(b[bond->GetBeginAtom()->GetIdx()], b[bond->GetEndAtom()->GetIdx()]);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetOrder(), bond->GetOrder());
    EXPECT_EQ(twin->IsAromatic(), bond->IsAromatic());
  }
}

// Chains, entities and component descriptions and tables made from the residues.
TEST(MMCIFWriterTest, StructureFieldsAndComponentDescriptions) {
  QZGraphMol mol;
  AddSites(*mol, {{6, " C  ", "ACE", 1, " ", 0, 0, 0},
                  {8, " O  ", "ACE", 1, " ", 1.2, 0, 0},
                  {7, " N  ", "NME", 2, " ", 0, 3, 0},
                  {7, " N1 ", "NH4", 3, " ", 0, 6, 0},
                  {26, "FE  ", "HEM", 4, " ", 10, 0, 0},
                  {7, " NA ", "HEM", 4, " ", 12, 0, 0},
                  {26, "FE  ", "HEM", 5, " ", 20, 0, 0},
                  {7, " NA ", "HEM", 5, " ", 22, 0, 0},
                  {7, " NB ", "HEM", 5, " ", 22, 2, 0}});
  Testing::Atoms(*mol)[3]->SetFormalCharge(1);
  // No entity ids: fragment number 3 gives the entity.
  for (QZAtomBase* atom : Testing::Atoms(*mol)) {
    QZResidue residue = QZAtomGetResidue(*atom);
    residue.SetEntityID("");
    residue.SetFragmentNumber(3);
    QZAtomSetResidue(*atom, residue);
  }
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  // The atoms carry no hydrogens; NH4's formula N+ loses its charge; the larger HEM gives
  // the component; blank chains are written "?".
  for (const char* piece : {"ACE non-polymer ? ACETYL ? 'C O'", "NME non-polymer ? N-Methyl ? N 14",
                            "NH4 non-polymer ? NH4 ? N 14", "_entity.id 3", "HEM ' NB ' N", "5 HEM '?' NB 1\n"})
    EXPECT_TRUE(Contains(text, piece)) << piece << "\n" << text;
  EXPECT_FALSE(Contains(text, "N+")) << text;
}

TEST(MMCIFWriterTest, ConnectionsAreNamedByType) {
  QZGraphMol mol;
  AddSites(*mol, {{16, " SG ", "CYS", 1, "A", 0, 0, 0},
                  {16, " SG ", "CYS", 5, "A", 2.05, 0, 0},
                  {16, " SG ", "CYS", 9, "A", 10, 0, 0},
                  {16, " SG ", "CYS", 14, "A", 12.05, 0, 0},
                  {30, "ZN  ", "ZN", 20, "A", 20, 0, 0},
                  {7, " NE2", "HIS", 21, "A", 22.1, 0, 0},
                  {6, " C1 ", "LIG", 30, "A", 30, 0, 0},
                  {7, " NZ ", "LYS", 31, "A", 31.5, 0, 0}});
  const std::vector<QZAtomBase*> a = Testing::Atoms(*mol);
  for (auto [i, j] : {std::pair{0, 1}, {2, 3}, {4, 5}, {6, 7}}) mol->NewBond(a[i], a[j], 1);
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  for (const char* piece : {"disulf1 disulf", "disulf2 disulf", "metalc1 metalc", "covale1 covale"})
    EXPECT_TRUE(Contains(text, piece)) << piece << "\n" << text;
  EXPECT_FALSE(Contains(text, "covale2")) << text;
}

// A connection's nearest image is looked for only where that is defined (UBSan stops on
// the old code): not under a cell of a zero length, which is no cell, nor for an atom
// beyond a million cells, which is measured as it stands.
TEST(MMCIFWriterTest, ConnectionsWhereNoImageIsDefined) {
  const struct {
    const char* label;
    const char* cell;  // a CRYST1 record after its name
    double x;          // of the lysine's NZ
  } cases[] = {
      {"zero length", "    0.000   10.000   10.000  90.00  90.00  90.00 P 1           1", 31.5},
      {"atom far away", "   10.000   10.000   10.000  90.00  90.00  90.00 P 1           1", 1e30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QZGraphMol mol;
    AddSites(*mol, {{6, " C1 ", "LIG", 30, "A", 30, 0, 0}, {7, " NZ ", "LYS", 31, "A", c.x, 0, 0}});
    const std::vector<QZAtomBase*> a = Testing::Atoms(*mol);
    mol->NewBond(a[0], a[1], 1);
    QZAddPDBData(*mol, "CRYST1", c.cell);
    std::string text;
    ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
    EXPECT_TRUE(Contains(text, "\n_struct_conn.conn_type_id covale\n")) << text;
    EXPECT_TRUE(Contains(text, "\n_struct_conn.ptnr2_symmetry 1_555\n")) << text;
  }
}

TEST(MMCIFWriterTest, FlavorBitOneRegeneratesWhatTheHeaderHolds) {
  QZGraphMol mol;
  mol->SetTitle("pep");
  AddDipeptide(*mol);
  QZSetCIFBlock(*mol, "data_pep\n_entity.id 9\n_entity.type polymer\n_cell.length_a 10\n");
  for (const auto& [flavor, kept] : {std::pair{0u, true}, {1u, false}}) {
    qzmolostream out;
    ASSERT_TRUE(out.openstring());
    ASSERT_TRUE(QZWriteMMCIFMolecule(out, *mol, flavor));
    const std::string text = out.GetString();
    EXPECT_EQ(Contains(text, "_cell.length_a 10\n"), kept) << text;
    EXPECT_EQ(Contains(text, "_entity.id 9\n"), kept) << text;
  }
}

// The writer keeps the headers it parsed for the next write; what it writes follows every
// change of the stored text, also one of the same length made through the data item, and
// threads writing one molecule at once all write the same text.
TEST(MMCIFWriterTest, WrittenHeaderFollowsTheStoredOne) {
  QZGraphMol mol;
  mol->SetTitle("pep");
  AddDipeptide(*mol);
  QZSetCIFBlock(*mol, "data_pep\n_cell.length_a 10\n");
  std::string first;
  std::string again;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, first, QZCIFOptions()));
  ASSERT_TRUE(QZWriteMMCIFText(*mol, again, QZCIFOptions()));
  EXPECT_TRUE(Contains(first, "_cell.length_a 10\n")) << first;
  EXPECT_EQ(again, first);

  QZSetCIFBlock(*mol, "data_pep\n_cell.length_a 20\n");
  ASSERT_TRUE(QZWriteMMCIFText(*mol, again, QZCIFOptions()));
  EXPECT_TRUE(Contains(again, "_cell.length_a 20\n")) << again;

  {
    std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> items(QZGetCIFBlockDataIter(*mol));
    ASSERT_TRUE(items->IsValid());
    std::string& stored = static_cast<QZSystem::QZBaseDataT<std::string>*>(items->Target())->GetValue();
    stored[stored.find("20")] = '3';
  }
  ASSERT_TRUE(QZWriteMMCIFText(*mol, again, QZCIFOptions()));
  EXPECT_TRUE(Contains(again, "_cell.length_a 30\n")) << again;

  QZGraphMol other;
  other->SetTitle("pep");
  AddDipeptide(*other);
  QZSetCIFBlock(*other, "data_pep\n_cell.length_a 10\n");
  ASSERT_TRUE(QZWriteMMCIFText(*other, again, QZCIFOptions()));
  EXPECT_EQ(again, first);

  QZDeleteCIFBlock(*mol);
  ASSERT_TRUE(QZWriteMMCIFText(*mol, again, QZCIFOptions()));
  EXPECT_FALSE(Contains(again, "_cell.length_a 30\n")) << again;

  std::vector<std::string> texts(4);
  std::vector<std::thread> threads;
  for (std::string& text : texts)
    threads.emplace_back([&other, &text] { QZWriteMMCIFText(*other, text, QZCIFOptions()); });
  for (std::thread& thread : threads) thread.join();
  for (const std::string& text : texts) EXPECT_EQ(text, first);
}

TEST(MMCIFWriterTest, UnparsableStoredHeaderWritesNothing) {
  QZGraphMol mol;
  mol->SetTitle("pep");
  AddDipeptide(*mol);
  QZSetCIFBlock(*mol, "data_pep\nloop_\n_a.b\n'unterminated\n");
  qzmolostream out;
  ASSERT_TRUE(out.openstring());
  QZErrorCapture capture;
  EXPECT_FALSE(QZWriteMMCIFMolecule(out, *mol, 0));
  EXPECT_TRUE(out.GetString().empty());
  ASSERT_EQ(capture.Messages().size(), 2u) << capture.Text();
  EXPECT_EQ(capture.Messages()[0].text.rfind(
                "Failed to read stored MMCIF data for pep, header data is potentially incomplete or corrupted: ", 0),
            0u)
      << capture.Text();
  EXPECT_EQ(capture.Messages()[1].text.rfind("Unable to write pep to a ", 0), 0u) << capture.Text();
}

TEST(MMCIFWriterTest, OneResidueKeepsTheStoredAtomSites) {
  const std::string header =
      "data_X\nloop_\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n1 C C1\n2 O O1\n";
  QZGraphMol mol;
  mol->SetTitle("X");
  AddSites(*mol, {{6, " C1 ", "ACT", 1, "A", 0, 0, 0}, {8, " O1 ", "ACT", 1, "A", 1.2, 0, 0}});
  QZSetCIFBlock(*mol, header);
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  EXPECT_TRUE(Contains(text, "loop_\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n1 C C1\n2 O O1\n"))
      << text;
}

// A macromolecule's stored atom sites are rebuilt from the molecule in the loop's place,
// whatever the old rows hold (a text field, quoted names); the anisotropic loop goes when
// no atom has ANISOU data; the items around keep their text. A header fault past the
// loop is reported with its place in the header as stored.
TEST(MMCIFWriterTest, MacromoleculeRebuildsTheStoredAtomSitesInTheirPlace) {
  const std::string sites =
      "loop_\n_atom_site.id\n_atom_site.label_atom_id\n_atom_site.note\n"
      "1 N ;x\n2 \"C A'\" 'loop_ _y'\n3 C\n;text\n_entity.id 7\n;\n";
  const std::string aniso = "loop_\n_atom_site_anisotrop.id\n_atom_site_anisotrop.U[1][1]\n1 0.5\n";
  QZGraphMol mol;
  mol->SetTitle("pep");
  AddDipeptide(*mol);
  QZSetCIFBlock(*mol, "data_pep\n_cell.length_a 10\n#\n" + sites + aniso + "_exptl.method 'X-RAY DIFFRACTION'\n");
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  const std::size_t cell = text.find("_cell.length_a 10\n");
  const std::size_t atoms = text.find("loop_\n_atom_site.group_PDB\n");
  const std::size_t exptl = text.find("_exptl.method 'X-RAY DIFFRACTION'\n");
  ASSERT_NE(atoms, std::string::npos) << text;
  EXPECT_LT(cell, atoms) << text;
  EXPECT_LT(atoms, exptl) << text;
  EXPECT_NE(exptl, std::string::npos) << text;
  for (const char* gone : {"_atom_site.note", "_atom_site_anisotrop", "_entity.id 7", "loop_ _y"})
    EXPECT_FALSE(Contains(text, gone)) << gone << "\n" << text;
  EXPECT_TRUE(Contains(text, "\nATOM 8 O O . ALA A 1")) << text;

  QZSetCIFBlock(*mol, "data_pep\n" + sites + "_exptl.method A\n_exptl.method B\n");
  QZErrorCapture capture;
  EXPECT_FALSE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  ASSERT_EQ(capture.Messages().size(), 1u) << capture.Text();
  EXPECT_TRUE(Contains(capture.Messages()[0].text, "string:13 in data_pep: duplicate tag _exptl.method"))
      << capture.Text();
}

// The atom sites as gemmi writes them: names that need quotes quoted, and an anisotropic
// table of one row as pairs after the `_atom_site` loop.
TEST(MMCIFWriterTest, AtomSitesAreWrittenInGemmisForm) {
  QZGraphMol mol;
  mol->SetTitle("na");
  AddSites(*mol, {{15, " P  ", "G", 1, "A", 0.0, 0.0, 0.0},
                  {8, " O5'", "G", 1, "A", 1.5, 0.0, 0.0},
                  {15, " P  ", "C", 2, "A", 6.0, 0.0, 0.0}});
  ASSERT_TRUE(QZSetANISOU(*Testing::Atoms(*mol)[1], 100, 200, 300, -10, 0, 5));
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  EXPECT_TRUE(Contains(text, "\nATOM 2 O \"O5'\" . G A 1 1 ? 1.5 0 0 ")) << text;
  EXPECT_TRUE(Contains(text, "\nATOM 3 P P . C A 1 2 ? 6 0 0 ")) << text;
  EXPECT_TRUE(Contains(text, " 2 C A P 1\n#\n_atom_site_anisotrop.id 2\n_atom_site_anisotrop.type_symbol O\n"
                             "_atom_site_anisotrop.U[1][1] 0.01\n_atom_site_anisotrop.U[2][2] 0.02\n"
                             "_atom_site_anisotrop.U[3][3] 0.03\n_atom_site_anisotrop.U[1][2] -0.001\n"
                             "_atom_site_anisotrop.U[1][3] 0\n_atom_site_anisotrop.U[2][3] 0.0005\n#\n"))
      << text;
}

// A real entry read, written with default options and read again: the same atoms,
// residues and bonds, and the header's experiment categories unchanged.
TEST(MMCIFWriterTest, RealEntryRoundTrip) {
  std::string text;
  ASSERT_TRUE(
      Testing::ZlibGunzip(Testing::Slurp("/usr/share/doc/python-biopython-doc/Tests/PDB/1A8O.cif.gz"), text));
  qzmolistream stream;
  QZGraphMol first;
  ASSERT_TRUE(QZReadMMCIFBlock(stream, *first, "1A8O", text, 0));
  std::string written;
  ASSERT_TRUE(QZWriteMMCIFText(*first, written, QZCIFOptions()));
  QZGraphMol second;
  ASSERT_TRUE(QZReadMMCIFBlock(stream, *second, "1A8O", written, 0)) << written.substr(0, 2000);
  const std::vector<QZAtomBase*> a = Testing::Atoms(*first);
  const std::vector<QZAtomBase*> b = Testing::Atoms(*second);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const QZResidue& r = QZAtomGetResidue(*a[i]);
    const QZResidue& s = QZAtomGetResidue(*b[i]);
    ASSERT_STREQ(a[i]->GetName(), b[i]->GetName()) << i;
    EXPECT_EQ(a[i]->GetAtomicNum(), b[i]->GetAtomicNum());
    EXPECT_EQ(r.GetName(), s.GetName());
    EXPECT_EQ(r.GetResidueNumber(), s.GetResidueNumber());
    EXPECT_EQ(r.GetChainID(), s.GetChainID());
    EXPECT_EQ(r.GetSubChainID(), s.GetSubChainID());
    EXPECT_EQ(r.GetEntityID(), s.GetEntityID());
    EXPECT_EQ(r.GetSeqIndex(), s.GetSeqIndex());
    EXPECT_EQ(r.IsHetero(), s.IsHetero());
    EXPECT_FLOAT_EQ(r.GetOccupancy(), s.GetOccupancy());
    EXPECT_FLOAT_EQ(r.GetBFactor(), s.GetBFactor());
    double p[3], q[3];
    first->GetCoords(a[i], p);
    second->GetCoords(b[i], q);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 5e-4);
  }
  EXPECT_EQ(first->NumBonds(), second->NumBonds());
  const QZCIFMetadata before(text);
  const QZCIFMetadata after(written);
  for (const char* category : {"_exptl.", "_refine.", "_software."}) {
    ASSERT_TRUE(before.HasCategory(category)) << category;
    ASSERT_TRUE(after.HasCategory(category)) << category;
    EXPECT_TRUE(before.GetCategories().at(category) == after.GetCategories().at(category)) << category;
  }
}

// The text between the header line of a category's loop (or first pair) and the next "#".
std::string Category(const std::string& text, const std::string& category) {
  std::size_t at = text.find("\n" + category);
  if (at == std::string::npos) return "";
  const std::size_t loop = text.rfind("loop_\n", at);
  if (loop != std::string::npos && text.find("#", loop) > at) at = loop;
  return text.substr(at, text.find("\n#", at + 1) - at);
}

// The author columns stand beside the label ones, with the same names.
TEST(MMCIFWriterTest, AtomSitesHaveTheAuthorColumns) {
  QZGraphMol mol;
  AddDipeptide(*mol);
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  EXPECT_TRUE(Contains(text, "_atom_site.auth_seq_id\n_atom_site.auth_comp_id\n_atom_site.auth_asym_id\n"
                             "_atom_site.auth_atom_id\n_atom_site.pdbx_PDB_model_num\n"))
      << text;
  EXPECT_TRUE(Contains(text, "\nATOM 2 C CA . ALA A 1 1 ? ")) << text;
  EXPECT_TRUE(Contains(text, " 0 1 ALA A CA 1\nATOM 3 C C . ALA ")) << text;
}

// Without a stored sequence the polymer's sequence is its residues': one item per
// residue number (residues of one number, a micro-heterogeneity, share it), and residues
// without label numbers get the numbers of the sequence. Residues numbered otherwise
// give no sequence, which is left out rather than guessed.
TEST(MMCIFWriterTest, PolymerSequenceFromTheResidues) {
  struct Residue {
    const char* name;
    int number;
    const char* chain;
    int labelSeq;  // 0: none
  };
  const struct {
    const char* label;
    std::vector<Residue> residues;
    const char* sequence;  // the `_entity_poly_seq` rows, "" for none
    std::vector<const char*> sites;
  } cases[] = {
      {"unnumbered", {{"ALA", 5, "A", 0}, {"GLY", 6, "A", 0}, {"SER", 9, "A", 0}},
       "1 1 ALA\n1 2 GLY\n1 3 SER", {"ALA A 1 1 ? ", "GLY A 1 2 ? ", "SER A 1 3 ? "}},
      {"numbered", {{"ALA", 5, "A", 1}, {"GLY", 6, "A", 2}}, "1 1 ALA\n1 2 GLY", {"GLY A 1 2 ? "}},
      {"micro-heterogeneity", {{"ALA", 1, "A", 0}, {"GLY", 2, "A", 0}, {"SER", 2, "A", 0}, {"ALA", 3, "A", 0}},
       "1 1 ALA\n1 2 GLY\n1 2 SER\n1 3 ALA", {"GLY A 1 2 ? ", "SER A 1 2 ? ", "ALA A 1 3 ? "}},
      {"two chains", {{"ALA", 1, "A", 0}, {"GLY", 2, "A", 0}, {"ALA", 1, "B", 0}, {"GLY", 2, "B", 0}},
       "1 1 ALA\n1 2 GLY", {"GLY A 1 2 ? ", "GLY B 1 2 ? "}},
      {"numbers with a gap", {{"ALA", 1, "A", 3}, {"GLY", 2, "A", 4}}, "", {"GLY A 1 4 ? "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QZGraphMol mol;
    for (const Residue& r : c.residues) {
      AddSites(*mol, {{7, " N  ", r.name, r.number, r.chain, 0, 0, 3.8 * r.number},
                      {6, " CA ", r.name, r.number, r.chain, 1.46, 0, 3.8 * r.number},
                      {6, " C  ", r.name, r.number, r.chain, 2.0, 1.42, 3.8 * r.number},
                      {8, " O  ", r.name, r.number, r.chain, 1.25, 2.4, 3.8 * r.number}});
      if (r.labelSeq == 0) continue;
      for (QZAtomBase* atom : Testing::Atoms(*mol)) {
        QZResidue residue = QZAtomGetResidue(*atom);
        if (residue.GetResidueNumber() != r.number) continue;
        residue.SetSeqIndex(r.labelSeq);
        QZAtomSetResidue(*atom, residue);
      }
    }
    std::string text;
    ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
    const std::string rows = Category(text, "_entity_poly_seq.");
    if (*c.sequence == '\0')
      EXPECT_EQ(rows, "") << text;
    else
      EXPECT_TRUE(Contains(rows, std::string("_entity_poly_seq.mon_id\n") + c.sequence)) << text;
    for (const char* site : c.sites) EXPECT_TRUE(Contains(text, std::string(" CA . ") + site)) << site << "\n" << text;
  }
}

// A chain that holds more waters than residues of its polymer (a PDB chain with its
// waters) still holds a polymer, typed by its residues.
TEST(MMCIFWriterTest, ChainWithManyWatersHoldsItsPolymer) {
  QZGraphMol mol;
  AddDipeptide(*mol);
  for (int water = 3; water <= 7; ++water) AddSites(*mol, {{8, " O  ", "HOH", water, "A", 9.0 * water, 9, 9}});
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*mol, text, QZCIFOptions()));
  EXPECT_TRUE(Contains(text, "\n_entity.type polymer\n")) << text;
  EXPECT_TRUE(Contains(text, "\n_entity_poly.type polypeptide(L)\n")) << text;
  EXPECT_TRUE(Contains(Category(text, "_entity_poly_seq."), "mon_id\n1 1 ALA\n1 2 ALA")) << text;
}

// A stored sequence (here with a residue the model lacks) is the one written.
TEST(MMCIFWriterTest, StoredSequenceWinsOverTheResidues) {
  QZGraphMol mol;
  mol->SetTitle("pep");
  AddDipeptide(*mol);
  QZSetCIFBlock(*mol, "data_pep\n_entity.id 1\n_entity.type polymer\nloop_\n_entity_poly_seq.entity_id\n"
                      "_entity_poly_seq.num\n_entity_poly_seq.mon_id\n1 1 MET\n1 2 ALA\n1 3 ALA\n");
  for (const unsigned flavor : {0u, 1u}) {
    qzmolostream out;
    ASSERT_TRUE(out.openstring());
    ASSERT_TRUE(QZWriteMMCIFMolecule(out, *mol, flavor));
    EXPECT_TRUE(Contains(Category(out.GetString(), "_entity_poly_seq."), "mon_id\n1 1 MET\n1 2 ALA\n1 3 ALA"))
        << flavor << "\n" << out.GetString();
  }
}

// The modified residues of MODRES records (a molecule read from PDB) or of the stored
// header (one read from mmCIF) are written when the structure groups are made, with the
// label fields of the residues written; a residue the molecule lacks keeps what was given.
TEST(MMCIFWriterTest, ModifiedResiduesFromRecordsOrHeader) {
  const auto peptide = [](QZMolBase& mol) {
    mol.SetTitle("pep");
    AddSites(mol, {{7, " N  ", "MSE", 1, "A", 0, 0, 0},
                   {6, " CA ", "MSE", 1, "A", 1.46, 0, 0},
                   {7, " N  ", "ALA", 2, "A", 3.3, 1.5, 0},
                   {6, " CA ", "ALA", 2, "A", 3.9, 2.85, 0}});
  };
  const std::string header = "_pdbx_struct_mod_residue.id\n_pdbx_struct_mod_residue.label_asym_id\n"
                             "_pdbx_struct_mod_residue.label_seq_id\n_pdbx_struct_mod_residue.label_comp_id\n"
                             "_pdbx_struct_mod_residue.auth_asym_id\n_pdbx_struct_mod_residue.auth_seq_id\n"
                             "_pdbx_struct_mod_residue.auth_comp_id\n_pdbx_struct_mod_residue.PDB_ins_code\n"
                             "_pdbx_struct_mod_residue.parent_comp_id\n_pdbx_struct_mod_residue.details\n";
  QZGraphMol fromPDB;
  peptide(*fromPDB);
  QZAddPDBData(*fromPDB, "MODRES", " 1ABC MSE A    1  MET  SELENOMETHIONINE");
  QZAddPDBData(*fromPDB, "MODRES", " 1ABC MSE A    7  MET  SELENOMETHIONINE");
  QZGraphMol fromCIF;
  peptide(*fromCIF);
  QZSetCIFBlock(*fromCIF, "data_pep\nloop_\n" + header + "1 X 9 MSE A 1 MSE ? MET 'MODIFIED RESIDUE'\n");
  const struct {
    const char* label;
    const QZMolBase* mol;
    unsigned flavor;
    const char* rows;  // null: no such category
  } cases[] = {
      {"records", fromPDB.Get(), 1,
       "1 A 1 MSE A 1 MSE ? MET SELENOMETHIONINE\n2 ? ? MSE A 7 MSE ? MET SELENOMETHIONINE"},
      {"records, structure kept", fromPDB.Get(), 0, nullptr},
      {"header", fromCIF.Get(), 1, "_pdbx_struct_mod_residue.id 1\n_pdbx_struct_mod_residue.label_asym_id A\n"
                                   "_pdbx_struct_mod_residue.label_seq_id 1\n"},
      {"header kept", fromCIF.Get(), 0, "_pdbx_struct_mod_residue.id 1\n_pdbx_struct_mod_residue.label_asym_id X\n"
                                        "_pdbx_struct_mod_residue.label_seq_id 9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    qzmolostream out;
    ASSERT_TRUE(out.openstring());
    ASSERT_TRUE(QZWriteMMCIFMolecule(out, *c.mol, c.flavor));
    const std::string text = out.GetString();
    if (c.rows == nullptr)
      EXPECT_FALSE(Contains(text, "_pdbx_struct_mod_residue")) << text;
    else
      EXPECT_TRUE(Contains(text, c.rows)) << text;
  }
  qzmolostream out;
  ASSERT_TRUE(out.openstring());
  ASSERT_TRUE(QZWriteMMCIFMolecule(out, *fromPDB, 1));
  EXPECT_TRUE(Contains(out.GetString(), "loop_\n" + header)) << out.GetString();
}

// Bytes above 127, in a kept PDB record (its name, a sequence, a title, an atom record, a
// line too long with a NUL) or in a residue name, never reach gemmi where it computes
// with them, nor does a LINK record that ends within its distance, an atom record of a
// negative residue number or a reference whose numbers exceed an int (UBSan or ASan stops
// on the old code); the residues keep their names.
TEST(MMCIFWriterTest, RecordsAndResidueNamesGemmiCannotTakeAsTheyStand) {
  QZGraphMol mol;
  mol->SetTitle("pep");
  AddDipeptide(*mol);
  AddSites(*mol, {{6, " C1 ", "\xe9" "AB", 3, "A", 9, 9, 9}, {6, " C1 ", "\xc3\xa9", 4, "A", 12, 9, 9}});
  QZAddPDBData(*mol, "\xe9XYZ  ", "anything");
  QZAddPDBData(*mol, "TITLE ", "    CAF\xc3\x89 \xff");
  QZAddPDBData(*mol, "SEQRES", "   1 B    2  ALA \xe9" "AB");
  QZAddPDBData(*mol, "HETATM", "    9  C1  \xe9" "AB B   3       9.000   9.000   9.000  1.00  0.00           C");
  QZAddPDBData(*mol, "REMARK", std::string(130, 'x') + "\xe9" + "\0XYZ" + "\xe9" + "ABC");
  QZAddPDBData(*mol, "HETATM", "    9  C1  LIG B-999       9.000   9.000   9.000  1.00  0.00           C");
  QZAddPDBData(*mol, "DBREF1", " 1ABC A    1     2  UNP                  ABC_HUMAN");
  QZAddPDBData(*mol, "DBREF2", " 1ABC A     P12345                     9999999999  9999999999");
  // 74 columns: the distance's first.
  QZAddPDBData(*mol, "LINK  ", "       C   ALA A   1                 N   ALA A   2     1555   1555  ");
  for (const unsigned flavor : {0u, 1u}) {
    qzmolostream out;
    ASSERT_TRUE(out.openstring());
    ASSERT_TRUE(QZWriteMMCIFMolecule(out, *mol, flavor)) << flavor;
    const std::string text = out.GetString();
    EXPECT_TRUE(Contains(text, "\nATOM 9 C C1 . '\xe9" "AB' A ")) << text;
    EXPECT_TRUE(Contains(text, " 0 4 '\xc3\xa9' A C1 1\n")) << text;
    EXPECT_TRUE(Contains(text, "\n'\xe9" "AB' non-polymer")) << text;
  }
}

// Names repeated within a residue are written as unique ids, in the component tables and
// the atom sites alike, so that both readers take the bonds back; the alternate locations
// of one atom keep its name and the component lists it once.
TEST(MMCIFWriterTest, RepeatedAtomNamesGetUniqueIds) {
  // A ligand whose atoms are named C (three of them, one an oxygen), C1 and nothing, as
  // MOL2 files have them.
  QZGraphMol ligand;
  ligand->SetTitle("LIG");
  AddSites(*ligand, {{6, "C", "LIG", 1, "A", 0, 0, 0},
                     {6, "C", "LIG", 1, "A", 1.5, 0, 0},
                     {6, "C1", "LIG", 1, "A", 3, 0, 0},
                     {8, "C", "LIG", 1, "A", 4.2, 0, 0},
                     {8, "", "LIG", 1, "A", 0, 1.2, 0}});
  std::vector<QZAtomBase*> a = Testing::Atoms(*ligand);
  for (auto [i, j, order] : {std::tuple{0, 1, 1}, {1, 2, 1}, {2, 3, 2}, {0, 4, 1}}) ligand->NewBond(a[i], a[j], order);
  std::string text;
  ASSERT_TRUE(QZWriteMMCIFText(*ligand, text, QZCIFOptions()));
  EXPECT_TRUE(Contains(text, "\nLIG C C . 0 0.0 0.0 0.0\nLIG C2 C . 0 1.5 0.0 0.0\nLIG C1 C . 0 3.0 0.0 0.0\n"
                             "LIG C3 O . 0 4.2 0.0 0.0\nLIG O1 O . 0 0.0 1.2 0.0\n"))
      << text;
  qzmolistream stream;
  QZGraphMol back;
  QZErrorCapture capture;
  ASSERT_TRUE(QZReadChemCompBlock(stream, *back, "LIG", text)) << capture.Text() << text;
  EXPECT_TRUE(capture.Messages().empty()) << capture.Text();
  ASSERT_EQ(back->NumAtoms(), 5u);
  EXPECT_EQ(back->NumBonds(), 4u);
  const std::vector<QZAtomBase*> b = Testing::Atoms(*back);
  EXPECT_EQ(back->GetBond(b[2], b[3])->GetOrder(), 2u);
  EXPECT_NE(back->GetBond(b[0], b[4]), nullptr);

  // A protein whose second residue repeats " C  ", and whose first holds the two
  // alternate locations of its CA.
  QZGraphMol protein;
  protein->SetTitle("pep");
  AddDipeptide(*protein);
  AddSites(*protein, {{6, " C  ", "ALA", 2, "A", 5.9, 4.2, 0}, {6, " CA ", "ALA", 1, "A", 1.5, 0.3, 0}});
  a = Testing::Atoms(*protein);
  for (const auto& [atom, altLoc] : {std::pair{a[1], 'A'}, {a[9], 'B'}}) {
    QZResidue residue = QZAtomGetResidue(*atom);
    residue.SetAltLoc(altLoc);
    residue.SetSerialNumber(residue.GetSerialNumber());
    QZAtomSetResidue(*atom, residue);
  }
  protein->NewBond(a[6], a[8], 1);
  ASSERT_TRUE(QZWriteMMCIFText(*protein, text, QZCIFOptions()));
  EXPECT_TRUE(Contains(text, "\nALA ' C1 ' C . 0\n")) << text;
  EXPECT_TRUE(Contains(text, " CA A ALA A 1 1 ? ")) << text;
  EXPECT_TRUE(Contains(text, " CA B ALA A 1 1 ? ")) << text;
  EXPECT_TRUE(Contains(text, " C1 . ALA A 1 2 ? ")) << text;
  EXPECT_EQ(Category(text, "_chem_comp_atom.").find("' CA '"), Category(text, "_chem_comp_atom.").rfind("' CA '"))
      << text;
  ASSERT_TRUE(QZReadMMCIFBlock(stream, *back, "pep", text, 0x40)) << text;
  ASSERT_EQ(back->NumAtoms(), protein->NumAtoms());
  // Residue 2's C and C1 are bonded as the component says.
  QZAtomBase* named[2] = {nullptr, nullptr};
  for (QZAtomBase* atom : Testing::Atoms(*back))
    if (QZAtomGetResidue(*atom).GetResidueNumber() == 2)
      for (int k = 0; k < 2; ++k)
        if (QZTrimSpaces(atom->GetName()) == (k == 0 ? "C" : "C1")) named[k] = atom;
  ASSERT_NE(named[0], nullptr);
  ASSERT_NE(named[1], nullptr);
  EXPECT_NE(back->GetBond(named[0], named[1]), nullptr);
}

}  // namespace
}  // namespace QZChem
