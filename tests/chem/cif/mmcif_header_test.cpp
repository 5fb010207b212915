// Stored mmCIF headers: their refresh from the molecule, and the PDB header records made
// of them (checked against gemmi's make_pdb_headers, tests/data/make_mmcif_pdb_header_fixture.py),
// also as the PDB writer uses them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/cif_options.h"
#include "chem/cif/mmcif_read.h"
#include "chem/cif/mmcif_write.h"
#include "chem/formats/format_test_util.h"
#include "chem/formats/pdb_writer.h"
#include "chem/io/io_test_util.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/cif_block.h"
#include "chem/model/mol_handle.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

// One entry of the expected table: the input to load, whether the conversion is to answer false,
// and the full PDB lines expected, in order. A failing entry is still compared with its lines, so
// with none listed the molecule must hold no PDB data pairs.
struct ExpectedHeader {
  std::string path;
  bool fails = false;
  std::vector<std::string> lines;
};

// Reads the table as a kind and a rest parted by a tab. A "file" line opens an entry, and "fails"
// or any other kind applies to the entry opened last, so a "file" line must come first: back() on
// an empty vector is undefined.
std::vector<ExpectedHeader> ReadTable() {
  std::vector<ExpectedHeader> entries;
  for (const std::string& line : Testing::Lines(Testing::Slurp(QZ_TEST_DATA_DIR "/mmcif_pdb_headers.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    const std::string kind = line.substr(0, tab);
    // Without a tab, find gives npos: kind is then the whole line, and tab + 1 wraps to 0, so rest
    // is the whole line too. A bare "fails" therefore still works.
    const std::string rest = line.substr(tab + 1);
    if (kind == "file")
      entries.push_back({"/" + rest, false, {}});
    else if (kind == "fails")
      entries.back().fails = true;
    else
      entries.back().lines.push_back(rest);
  }
  return entries;
}

// Returns the file's text, unpacked when the name ends in .gz. path needs at least three
// characters, since size() - 3 would otherwise wrap and compare would throw.
std::string ReadText(const std::string& path) {
  const std::string data = Testing::Slurp(path);
  if (path.compare(path.size() - 3, 3, ".gz") != 0) return data;
  std::string text;
  EXPECT_TRUE(Testing::ZlibGunzip(data, text)) << path;
  return text;
}

// Rebuilds whole PDB lines from the molecule's tag and value pairs, in iteration order: the tag is
// the record name filling columns 1 to 6, and the value carries on from column 7. The unique_ptr
// owns the iterator.
std::vector<std::string> PDBPairs(const QZMolBase& mol) {
  std::vector<std::string> lines;
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetPDBDataPairCopies(mol));
  for (; pairs->IsValid(); pairs->Next()) {
    EXPECT_EQ(pairs->Target()->tag.size(), 6u) << pairs->Target()->tag;
    lines.push_back(pairs->Target()->tag + pairs->Target()->value);
  }
  return lines;
}

TEST(MMCIFHeaderTest, PDBDataMatchGemmiHeaderRecords) {
  const std::vector<ExpectedHeader> entries = ReadTable();
  // Keeps an empty or shortened table from passing without checking anything; the PDB writer test
  // below also indexes the third entry.
  ASSERT_EQ(entries.size(), 3u);
  for (const ExpectedHeader& entry : entries) {
    SCOPED_TRACE(entry.path);
    QZGraphMol mol;
    QZSetCIFBlock(*mol, ReadText(entry.path));
    EXPECT_EQ(QZMMCIFHeaderToPDBData(*mol), !entry.fails);
    EXPECT_EQ(PDBPairs(*mol), entry.lines);
  }
  // Text that is not CIF gives nothing.
  QZGraphMol mol;
  QZSetCIFBlock(*mol, "data_x\nloop_\n_a.b\n'open\n");
  QZSystem::QZErrorCapture capture;
  EXPECT_FALSE(QZMMCIFHeaderToPDBData(*mol));
  EXPECT_FALSE(QZHasPDBData(*mol));
  EXPECT_TRUE(capture.Messages().empty()) << capture.Text();
}

// A deposition date whose month is not 01-12 gives the unknown month, never a read past
// the table of month names.
TEST(MMCIFHeaderTest, DepositionDateWithABadMonthIsWrittenAsUnknown) {
  // Months 13, 14 and 99 lie above the range, 00 below it, and x1 is no number. Day and year must
  // still come out, so 1998-13-27 gives day 27 and year 98 around the unknown month.
  const struct {
    const char* date;
    const char* header;
  } cases[] = {
      {"1998-03-27", "27-MAR-98"}, {"1998-13-27", "27-?\?\?-98"}, {"1998-14-27", "27-?\?\?-98"},
      {"1998-99-27", "27-?\?\?-98"}, {"1998-00-27", "27-?\?\?-98"}, {"1998-x1-27", "27-?\?\?-98"},
  };
  for (const auto& c : cases) {
    QZGraphMol mol;
    QZSetCIFBlock(*mol, std::string("data_1ABC\n_entry.id 1ABC\n_pdbx_database_status.recvd_initial_deposition_date ") +
                            c.date + "\n");
    ASSERT_TRUE(QZMMCIFHeaderToPDBData(*mol)) << c.date;
    const std::vector<std::string> lines = PDBPairs(*mol);
    ASSERT_FALSE(lines.empty()) << c.date;
    EXPECT_EQ(lines.front().substr(0, 6), "HEADER") << c.date;
    EXPECT_NE(lines.front().find(c.header), std::string::npos) << c.date << ": " << lines.front();
  }
}

// What gemmi's header writer cannot take is left out rather than handed to it (ASan or
// UBSan stops on the old code): the sequence of an entity with a residue name longer than
// the four columns of SEQRES, helices with a residue number below -999 or none, a cell of
// a zero length (the LINK record stays); a residue name with a byte above 127 keeps it in
// its LINK record.
TEST(MMCIFHeaderTest, RecordsGemmiCannotWriteAreLeftOut) {
  // Builds a block with one polymer chain A of two residues, ALA 1 and second. extra lands between
  // two loops, so it has to consist of complete categories and end with a newline. second is
  // pasted in as a bare CIF value, so the caller quotes it where needed, as with the byte 0xE9.
  const auto header = [](const std::string& second, const std::string& extra) {
    return "data_1ABC\n_entity.id 1\n_entity.type polymer\nloop_\n_struct_asym.id\n_struct_asym.entity_id\nA 1\n" +
           extra +
           "loop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n"
           "_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.label_asym_id\n"
           "_atom_site.label_entity_id\n_atom_site.label_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
           "_atom_site.Cartn_z\n_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n"
           "_atom_site.auth_asym_id\n_atom_site.pdbx_PDB_model_num\n"
           "ATOM 1 C CA . ALA A 1 1 0 0 0 1 0 1 A 1\nATOM 2 C C . ALA A 1 1 1.5 0 0 1 0 1 A 1\n"
           "ATOM 3 N N . " + second + " A 1 2 2.8 0 0 1 0 2 A 1\n";
  };
  const auto sequence = [](const std::string& second) {
    return "loop_\n_entity_poly_seq.entity_id\n_entity_poly_seq.num\n_entity_poly_seq.mon_id\n1 1 ALA\n1 2 " + second +
           "\n";
  };
  const auto helix = [](const std::string& begin, const std::string& end) {
    return "loop_\n_struct_conf.conf_type_id\n_struct_conf.id\n_struct_conf.beg_label_comp_id\n"
           "_struct_conf.beg_auth_asym_id\n_struct_conf.beg_auth_seq_id\n_struct_conf.end_label_comp_id\n"
           "_struct_conf.end_auth_asym_id\n_struct_conf.end_auth_seq_id\n_struct_conf.pdbx_PDB_helix_class\n"
           "HELX_P HELX_P1 ALA A " + begin + " GLY A " + end + " 1\n";
  };
  // One covalent link from C of ALA 1 to N of residue 2, the atoms that header places 1.3 apart.
  // The escape \xe9 ends before S, as S is no hex digit.
  const std::string link = "loop_\n_struct_conn.id\n_struct_conn.conn_type_id\n_struct_conn.ptnr1_auth_asym_id\n"
                           "_struct_conn.ptnr1_label_comp_id\n_struct_conn.ptnr1_auth_seq_id\n"
                           "_struct_conn.ptnr1_label_atom_id\n_struct_conn.ptnr2_auth_asym_id\n"
                           "_struct_conn.ptnr2_label_comp_id\n_struct_conn.ptnr2_auth_seq_id\n"
                           "_struct_conn.ptnr2_label_atom_id\ncovale1 covale A ALA 1 C A '\xe9SP' 2 N\n";
  const std::string longName(50, 'Q');
  const struct {
    const char* label;
    std::string header;
    // Searched for anywhere in the joined lines, so a bare record name such as SEQRES proves that
    // no such record exists when written is false.
    const char* record;  // the record looked for
    bool written;
  } cases[] = {
      {"sequence", header("GLY", sequence("GLY")), "SEQRES   1 A    2  ALA GLY", true},
      {"long residue name", header(longName, sequence(longName)), "SEQRES", false},
      {"helix", header("GLY", helix("1", "2")), "HELIX", true},
      {"helix below -999", header("GLY", helix("-2000000", "2")), "HELIX", false},
      {"helix without an end", header("GLY", helix("1", "?")), "HELIX", false},
      {"byte above 127", header("'\xe9SP'", link), "\xe9SP A   2", true},
      {"cell of a zero length",
       header("'\xe9SP'", "_cell.length_a 0\n_cell.length_b 10\n_cell.length_c 10\n_cell.angle_alpha 90\n"
                          "_cell.angle_beta 90\n_cell.angle_gamma 90\n" + link),
       "LINK", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    QZGraphMol mol;
    QZSetCIFBlock(*mol, c.header);
    // True is expected in every case: leaving a record out doesn't make the conversion fail.
    ASSERT_TRUE(QZMMCIFHeaderToPDBData(*mol));
    std::string records;
    for (const std::string& line : PDBPairs(*mol)) records += line + "\n";
    EXPECT_EQ(records.find(c.record) != std::string::npos, c.written) << records;
  }
}

// An entry read as mmCIF and written as PDB carries the header records of its block.
TEST(MMCIFHeaderTest, PDBWriterWritesTheHeaderOfAStoredBlock) {
  const std::vector<ExpectedHeader> entries = ReadTable();
  const ExpectedHeader& entry = entries[2];
  ASSERT_NE(entry.path.find("1A8O"), std::string::npos);
  const std::string text = ReadText(entry.path);
  qzmolistream in;
  QZGraphMol mol;
  ASSERT_TRUE(QZReadMMCIFBlock(in, *mol, "1A8O", text, 0));
  qzmolostream out;
  ASSERT_TRUE(out.openstring());
  // Made after the read, so it holds messages of the write only.
  QZSystem::QZErrorCapture capture;
  ASSERT_TRUE(QZWritePDBMolecule(out, *mol, 0));
  EXPECT_EQ(capture.Text().find("Failed to extract PDB HEADER"), std::string::npos) << capture.Text();
  const std::string pdb = out.GetString();
  std::string expected;
  for (const std::string& line : entry.lines) expected += line + "\n";
  // The header has to open the output, line for line in the table's order, with nothing ahead of
  // it; what follows is not checked.
  EXPECT_EQ(pdb.substr(0, expected.size()), expected);
}

// Each part gives the refresh something to change: the entry ids old and other, entities listed as
// 2 before 1, a bond table with the additional column value_dist_esd, and an _atom_site table that
// must not stay in the header.
std::string RefreshHeader() {
  return "data_old\n_entry.id old\n"
         "loop_\n_entity.id\n_entity.type\n2 water\n1 polymer\n"
         "loop_\n_exptl.entry_id\n_exptl.method\nold 'X-RAY DIFFRACTION'\nother 'NEUTRON DIFFRACTION'\n"
         "loop_\n_chem_comp_bond.comp_id\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n"
         "_chem_comp_bond.value_order\n_chem_comp_bond.value_dist_esd\nALA N CA sing 0.02\nALA CA C sing 0.02\n"
         "loop_\n_atom_site.id\n_atom_site.type_symbol\n1 N\n2 C\n";
}

TEST(MMCIFHeaderTest, RefreshDescribesTheMoleculeUnderItsTitle) {
  for (const bool chemComp : {false, true}) {
    SCOPED_TRACE(chemComp);
    QZGraphMol mol;
    mol->SetTitle("new entry");
    mol->SetDimension(3);
    // N and CA of residue 1, bonded; CA of residue 2.
    for (int i = 0; i < 3; ++i) {
      QZAtomBase* atom = mol->NewAtom(i == 0 ? 7 : 6);
      atom->SetName(i == 0 ? " N  " : " CA ");
      const double xyz[3] = {i * 1.5, 0, 0};
      mol->SetCoords(atom, xyz);
      QZResidue residue;
      residue.SetName("ALA");
      residue.SetResidueNumber(i == 2 ? 2 : 1);
      residue.SetChainID("A");
      residue.SetEntityID("1");
      QZAtomSetResidue(*atom, residue);
    }
    mol->NewBond(Testing::Atoms(*mol)[0], Testing::Atoms(*mol)[1], 1);
    QZSetCIFBlock(*mol, RefreshHeader());
    // A header record of the old entry, which the refresh must clear.
    QZAddPDBData(*mol, "HEADER", "    old");
    QZCIFOptions options;
    options.GetSwitch(QZCIFOptions::PerceiveChemComp)->SetValue(chemComp);
    ASSERT_TRUE(QZUpdateCIFMetadata(*mol, options));
    EXPECT_FALSE(QZHasPDBData(*mol));
    const std::string stored = QZGetCIFBlock(*mol);
    // rfind with position 0 can match only at the start, so this is a starts-with test. The blank
    // of the title has become an underscore, because a CIF block name can't hold white space.
    EXPECT_EQ(stored.rfind("data_new_entry\n", 0), 0u) << stored;
    const QZCIFMetadata header(stored);
    EXPECT_FALSE(header.HasCategory("_atom_site.")) << stored;
    for (const auto& [name, category] : header.GetCategories()) {
      if (!category.HasAttribute("entry_id")) continue;
      for (const std::string& id : category.GetValues("entry_id", false)) EXPECT_EQ(id, "new_entry") << name;
    }
    ASSERT_TRUE(header.HasCategory("_exptl.")) << stored;
    ASSERT_TRUE(header.HasCategory("_entity.")) << stored;
    const std::vector<std::string> ids = header.GetCategories().at("_entity.").GetValues("id", false);
    // Compared as strings, which agrees with numeric order as long as the ids have one digit.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << stored;
    ASSERT_TRUE(header.HasCategory("_chem_comp_bond.")) << stored;
    // With PerceiveChemComp on, the stored bond table must lose value_dist_esd; with it off, the
    // column is kept.
    EXPECT_EQ(header.GetCategories().at("_chem_comp_bond.").HasAttribute("value_dist_esd"), !chemComp) << stored;
  }
}

}  // namespace
}  // namespace QZChem
