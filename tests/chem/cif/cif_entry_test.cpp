// The CIF entry of the molecule streams: blocks cut from the stream, the quoted tag
// lines, the choice of reader and writer (recording stand-ins in their place), the
// perception steps after a read, and the models of one block gathered into conformers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chem/cif/cif_entry.h"
#include "chem/cif/internal/cif_entry_parts.h"
#include "chem/io/dispatch_test_util.h"
#include "chem/io/io_test_util.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/write_molecule.h"
#include "chem/model/atom.h"
#include "chem/model/cif_block.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_factory.h"
#include "chem/model/residue.h"
#include "system/error_capture.h"
#include "system/iterator.h"
#include "platform/stream.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using Testing::ScopedHandlers;
using Testing::Texts;

// Texts are compared whole, so this has to match the reader's message letter for letter.
constexpr const char* kSkippedText = "Skipping text before the first CIF data block";

// One block as the reader returns it. The defaulted comparison lets a test check names, texts and
// their order with one EXPECT_EQ over the vectors.
struct Block {
  std::string name;
  std::string text;
  bool operator==(const Block&) const = default;
};

// Reads until the reader answers false. One Block is reused for the calls, so the reader has to
// replace name and text, not add to them.
std::vector<Block> Blocks(qzmolistream& in) {
  std::vector<Block> blocks;
  Block block;
  while (QZReadCIFBlockText(in, block.name, block.text)) blocks.push_back(block);
  return blocks;
}

std::vector<Block> Blocks(const std::string& text, std::vector<std::string>* warnings = nullptr) {
  qzmolistream in;
  in.SetFormat(QZFormat::CIF);
  in.openstring(text);
  QZErrorCapture capture;
  std::vector<Block> blocks = Blocks(in);
  if (warnings != nullptr) *warnings = Texts(capture);
  return blocks;
}

TEST(CIFEntryTest, BlocksAndTheirNames) {
  const std::string n40(40, 'n');
  // The expected text is not a plain copy of the input. The header is written anew from the kept
  // name, so "data_1ABC x y" comes back as "data_1ABC", and a name of 40 letters is cut to 32 in
  // both name and text. "\r\n", "\r" and a missing last line end all become "\n". "data_comp_list"
  // is skipped only before the first block.
  const struct {
    const char* what;
    std::string input;
    std::vector<Block> blocks;
    std::vector<std::string> warnings;
  } cases[] = {
      {"two blocks", "data_a\n_x 1\ndata_b\n_y 2\n", {{"a", "data_a\n_x 1\n"}, {"b", "data_b\n_y 2\n"}}, {}},
      {"words after the name are dropped", "data_1ABC x y\n_z 1\n", {{"1ABC", "data_1ABC\n_z 1\n"}}, {}},
      {"a long name keeps 32 characters", "data_" + n40 + "\n", {{n40.substr(0, 32), "data_" + n40.substr(0, 32) + "\n"}},
       {}},
      {"an empty name", "data_\n_x 1\n", {{"", "data_\n_x 1\n"}}, {}},
      {"a leading component list is skipped whole",
       "data_comp_list\nloop_\n_chem_comp.id\nALA\ndata_comp_ALA\n_chem_comp.id ALA\n",
       {{"comp_ALA", "data_comp_ALA\n_chem_comp.id ALA\n"}},
       {}},
      {"a component list after a block belongs to it", "data_a\ndata_comp_list\n_x 1\n",
       {{"a", "data_a\ndata_comp_list\n_x 1\n"}}, {}},
      {"data_ inside a text field starts no block", "data_a\n_t\n;\ndata_x\n;\ndata_b\n",
       {{"a", "data_a\n_t\n;\ndata_x\n;\n"}, {"b", "data_b\n"}}, {}},
      {"comments and blank lines before the first block", "# c\n\n  \ndata_a\n", {{"a", "data_a\n"}}, {}},
      {"other text before the first block is warned about once", "hello\nworld\ndata_a\n", {{"a", "data_a\n"}},
       {kSkippedText}},
      {"line ends of every kind", "data_a\r\n_x 1\rdata_b", {{"a", "data_a\n_x 1\n"}, {"b", "data_b\n"}}, {}},
      {"no block at all", "loop_\n_x\n1\n", {}, {kSkippedText}},
      {"quoted values", "data_a\n_symmetry_space_group_name_Hall  -P 2ybc  junk\n_cell_length_a 5\n",
       {{"a", "data_a\n_symmetry_space_group_name_Hall '-P 2ybc'\n_cell_length_a 5\n"}}, {}},
      {"a value on the next line", "data_a\n_symmetry_space_group_name_H-M\n'P 21/c'\n",
       {{"a", "data_a\n_symmetry_space_group_name_H-M\n'P 21/c'\n"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> warnings;
    EXPECT_EQ(Blocks(c.input, &warnings), c.blocks);
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST(CIFEntryTest, TheNextReadStartsAtTheNextHeader) {
  const std::string text = "data_a\n_x 1\ndata_b\n_y 2\n";
  qzmolistream in;
  in.SetFormat(QZFormat::CIF);
  in.openstring(text);
  std::string name, block;
  ASSERT_TRUE(QZReadCIFBlockText(in, name, block));
  // The reader must see "data_b" to know that the first block has ended, so it has to give that
  // line back. With line ends, the header takes 7 characters and "_x 1" takes 5, hence position
  // 12.
  EXPECT_EQ(in.tell(), static_cast<std::int64_t>(text.find("data_b")));
  EXPECT_TRUE(in.HasMoreInput());
}

// A file of many blocks, larger than the stream's window, through a pipe-like stream
// that cannot seek and through gzip: every block arrives once, in order.
TEST(CIFEntryTest, NoBlockIsLostAcrossTheWindow) {
  std::string text;
  std::vector<Block> expected;
  // Bodies grow from 0 to 96 letters and start over, so the block boundaries fall at shifting
  // places against the window's edge.
  for (int i = 0; i < 4000; ++i) {
    const std::string name = "b" + std::to_string(i);
    const std::string body = "_x " + std::string(static_cast<std::size_t>(i % 97), 'v') + "\n";
    text += "data_" + name + "\n" + body;
    expected.push_back({name, "data_" + name + "\n" + body});
  }
  ASSERT_GT(text.size(), 3 * QZPlatform::qzstream::WindowSize);
  {
    SCOPED_TRACE("gzip");
    qzmolistream in;
    in.SetFormat(QZFormat::CIF);
    in.SetGzip(true);
    in.openstring(Testing::ZlibGzip(text));
    EXPECT_EQ(Blocks(in), expected);
  }
  {
    SCOPED_TRACE("a source that cannot seek");
    // The stream gets only a raw pointer; pipe is declared before in and so is destroyed after it.
    const auto pipe = std::make_unique<Testing::PipeLikeStream>(text);
    qzmolistream in;
    in.SetFormat(QZFormat::CIF);
    ASSERT_TRUE(in.SetGzip(false, pipe.get(), false));
    EXPECT_EQ(Blocks(in), expected);
  }
}

TEST(CIFEntryTest, QuotingTagLines) {
  const std::string hm = "_symmetry_space_group_name_H-M";
  const std::string hall = "_space_group_name_Hall";
  // An unquoted value is wrapped in single quotes after one blank. A value that already starts
  // with a quote is returned unchanged, spacing and comment included; a quote further on, as in P
  // 1 "x, is part of the value. A # ends the value only after a blank, so "P 21/c # origin 1"
  // gives 'P 21/c' while "P 21/c#1" is kept whole. In the Hall row two blanks end the value and
  // drop "junk". A tag with nothing behind it, or one inside another quoted value, leaves the line
  // as it is.
  const struct {
    std::string line, tag, expected;
  } cases[] = {
      {hm + "   P 21/c", hm, hm + " 'P 21/c'"},
      {hm + "   'P 21/c'", hm, hm + "   'P 21/c'"},
      {hm + " \"P 21/c\"", hm, hm + " \"P 21/c\""},
      {hm, hm, hm},
      {hm + " 'F d -3 m' # origin choice 2", hm, hm + " 'F d -3 m' # origin choice 2"},
      {hm + "  P 21/c # origin 1", hm, hm + " 'P 21/c'"},
      {hm + " P 21/c#1", hm, hm + " 'P 21/c#1'"},
      {"_x '" + hm + " a b'", hm, "_x '" + hm + " a b'"},
      {hall + "  -P 2ybc  junk", hall, hall + " '-P 2ybc'"},
      {hall + " P 1 ", hall, hall + " 'P 1'"},
      {hall + " P 1 \"x", hall, hall + " 'P 1 \"x'"},
      {"_cell_length_a 5 6", hall, "_cell_length_a 5 6"},
      {"", hall, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(QZQuoteCIFTagLine(c.line, c.tag), c.expected);
  }
}

// ---------------------------------------------------------------- dispatch

struct Calls {
  std::vector<std::string> log;
};
Calls* gCalls = nullptr;

void Record(const std::string& what) { gCalls->log.push_back(what); }

bool Crystal(qzmolistream&, QZMolBase&, const std::string& name, const std::string&, std::uint32_t flavor) {
  Record("crystal " + name + " " + std::to_string(flavor));
  return true;
}
bool MMCIF(qzmolistream&, QZMolBase&, const std::string& name, const std::string&, unsigned flavor) {
  Record("mmcif " + name + " " + std::to_string(flavor));
  return true;
}
// Answers false where the other two answer true, so a test can see that a reader's answer is
// passed on. It gets no flavor, so its log entry has none.
bool ChemComp(qzmolistream&, QZMolBase&, const std::string& name, const std::string&) {
  Record("chemcomp " + name);
  return false;
}
constexpr QZCIFBlockReaders kStubReaders{&Crystal, &MMCIF, &ChemComp};

void Conn(QZMolBase&) { Record("conn"); }
void Rings(QZMolBase&) { Record("rings"); }
void Orders(QZMolBase&) { Record("orders"); }
void Hydrogens(QZMolBase&) { Record("hydrogens"); }
void Charges(QZMolBase&) { Record("charges"); }
void Secondary(QZMolBase&) { Record("secondary"); }
void ClearMarks(QZMolBase&) { Record("clear"); }
void Purge(QZMolBase&) { Record("purge"); }
constexpr QZCIFReadSteps kStubSteps{&Conn, &Rings, &Orders, &Hydrogens, &Charges, &Secondary, &ClearMarks, &Purge};

bool StubRead(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  return QZReadCIFRecord(in, mol, flavor, kStubReaders, kStubSteps);
}

// Logs the atom names in the order of iteration and whether residues exist, which makes reordering
// and residue perception before the call visible in the log.
bool MMCIFWriter(qzmolostream&, const QZMolBase& mol, std::uint32_t flavor) {
  std::string names;
  for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) names += atom->GetName();
  Record("mmcif-writer " + std::to_string(flavor) + (QZHasResidues(mol) ? " residues " : " none ") + names);
  return true;
}
bool CrystalWriter(qzmolostream&, QZMolBase&, std::uint32_t flavor) {
  Record("crystal-writer " + std::to_string(flavor));
  return false;
}
constexpr QZCIFBlockWriters kStubWriters{&MMCIFWriter, &CrystalWriter};

class CIFDispatchTest : public ::testing::Test {
 protected:
  CIFDispatchTest() { gCalls = &calls_; }
  ~CIFDispatchTest() override { gCalls = nullptr; }

  // Empties the log as it returns it, so each check sees only the calls made since the last one.
  std::vector<std::string> TakeLog() { return std::exchange(calls_.log, {}); }

  Calls calls_;
};

// A conformer test that asks for matching and accepts whatever pair it is given, so a failed read
// cannot be put down to molecules that differ.
class MatchingTest final : public QZConfTestBase {
 public:
  bool MatchesMolecule(const QZMolBase&, const QZMolBase&) const override { return true; }
  bool UsesMatching() const override { return true; }
  bool MergeRecord(QZMCMolBase&, QZMolBase&) const override { return false; }
  MatchingTest* CreateCopy() const override { return new MatchingTest; }
};

TEST_F(CIFDispatchTest, ChoosesTheReader) {
  const ScopedHandlers cif(QZFormat::CIF, {&StubRead, nullptr});
  // Needed although the stream starts as CIF: the component block switches it to MMCIF, and the
  // later calls go through this handler.
  const ScopedHandlers mmcif(QZFormat::MMCIF, {&StubRead, nullptr});
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::CIF));
  // The two flavors differ so that the log shows which format's flavor a call used: 0x41FF is
  // 16895 and 0x4007 is 16391.
  ASSERT_TRUE(in.SetFlavor(QZFormat::CIF, 0x4000 | 0x1FF));
  ASSERT_TRUE(in.SetFlavor(QZFormat::MMCIF, 0x4000 | 0x7));
  // The same cell item stands before and after the component block. "x" goes to the crystal
  // reader, but "y", read as MMCIF, goes to the component reader because it has no atom sites.
  // Only "m" with its _atom_site.id reaches the mmCIF reader.
  in.openstring(
      "data_x\n_cell_length_a 5\n"
      "data_c\n_chem_comp.id ALA\n"
      "data_y\n_cell_length_a 5\n"
      "data_m\n_atom_site.id 1\n");
  QZGraphMol mol;
  EXPECT_TRUE(in.ReadByFormat(*mol));
  EXPECT_EQ(in.GetFormat(), QZFormat::CIF);
  EXPECT_FALSE(in.ReadByFormat(*mol));  // the component reader's answer
  EXPECT_EQ(in.GetFormat(), QZFormat::MMCIF);
  EXPECT_FALSE(in.ReadByFormat(*mol));  // no crystal reader any more: a block without atom sites
  EXPECT_TRUE(in.ReadByFormat(*mol));
  EXPECT_FALSE(in.ReadByFormat(*mol));
  // The steps follow each read with the flavor of the call: 0x41FF for the first two
  // (the switch to 26 happens inside the second), 0x4007 afterwards; the last call finds
  // no block and still runs them.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "crystal x 16895", "rings", "orders", "hydrogens", "charges",                  //
                           "chemcomp c", "conn", "rings", "orders", "hydrogens", "charges", "secondary",  //
                           "clear", "purge",                                                              //
                           "chemcomp y", "orders", "hydrogens", "charges", "clear", "purge",              //
                           "mmcif m 16391", "orders", "hydrogens", "charges", "clear", "purge",           //
                           "orders", "hydrogens", "charges", "clear", "purge"}));
}

TEST_F(CIFDispatchTest, PendingMoleculesAndConformerTests) {
  const ScopedHandlers cif(QZFormat::CIF, {&StubRead, nullptr});
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::CIF));
  ASSERT_TRUE(in.SetFlavor(QZFormat::CIF, 0x41FF));
  in.openstring("data_x\n_cell_length_a 5\n");
  QZGraphMol waiting;
  waiting->SetTitle("waiting");
  std::unique_ptr<QZMolBase> pending(QZNewMol(1));
  pending->Assign(*waiting);
  in.PushPendingMol(std::move(pending), 0);
  QZGraphMol mol;
  EXPECT_TRUE(in.ReadByFormat(*mol));
  EXPECT_STREQ(mol->GetTitle(), "waiting");
  // Position 0 shows that the queued molecule was given out without reading data_x, which stays in
  // the stream for a later call.
  EXPECT_EQ(in.tell(), 0);
  // No reader was called; the steps run whatever the entry answered.
  const std::vector<std::string> steps = {"rings", "orders", "hydrogens", "charges"};
  EXPECT_EQ(TakeLog(), steps);

  // From here on each read is refused before any input is taken: the position stays 0 and one
  // message comes per call. The steps still run both times, hence the doubled list.
  in.SetConfTest(std::make_unique<MatchingTest>());
  QZErrorCapture capture;
  EXPECT_FALSE(in.ReadByFormat(*mol));
  EXPECT_FALSE(in.ReadByFormat(*mol));
  EXPECT_EQ(Texts(capture), (std::vector<std::string>(2, "Unable to use ConfTest comparison with CIF and MMCIF formats")));
  EXPECT_EQ(in.tell(), 0);
  std::vector<std::string> twice = steps;
  twice.insert(twice.end(), steps.begin(), steps.end());
  EXPECT_EQ(TakeLog(), twice);
}

TEST_F(CIFDispatchTest, ReadStepsOverFlavors) {
  // Together with the 0x4007 calls above, the rows fix which bit starts which step: 0x1 charges,
  // 0x2 hydrogens, 0x4 orders, 0x8 rings, 0x10 conn, 0x20 secondary. Conn and secondary also need
  // a macromolecule, so 0x30 without one runs nothing. Clear and purge follow for a macromolecule
  // even with flavor 0. The order of steps is not that of the bits: 0x14 runs conn before orders.
  const struct {
    std::uint32_t flavor;
    bool macromolecular;
    std::vector<std::string> steps;
  } cases[] = {
      {0x3F, true, {"conn", "rings", "orders", "hydrogens", "charges", "secondary", "clear", "purge"}},
      {0x403F, false, {"rings", "orders", "hydrogens", "charges"}},
      {0x41FF, false, {"rings", "orders", "hydrogens", "charges"}},
      {0, true, {"clear", "purge"}},
      {0x30, false, {}},
      {0x21, true, {"charges", "secondary", "clear", "purge"}},
      {0x14, true, {"conn", "orders", "clear", "purge"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flavor);
    QZGraphMol mol;
    QZRunCIFReadSteps(*mol, c.macromolecular, c.flavor, kStubSteps);
    EXPECT_EQ(TakeLog(), c.steps);
  }
}

TEST_F(CIFDispatchTest, ChoosesTheWriter) {
  QZGraphMol plain;
  plain->NewAtom(6)->SetName("C1");
  // Adding an atom below must not reach plain, so this has to be a real copy; the lone "C1" logged
  // for plain with code 26 shows that it is.
  QZGraphMol protein = plain;
  // Residue records in the reverse of their atoms' order.
  QZAtomBase* second = protein->NewAtom(7);
  second->SetName("N1");
  QZResidue later, earlier;
  later.SetName("GLY");
  later.SetResidueNumber(2);
  earlier.SetName("GLY");
  earlier.SetResidueNumber(1);
  // C1 comes first in the molecule but gets residue 2, and N1 gets residue 1, so ordering by
  // residue has to swap them: C1N1 becomes N1C1.
  QZAtomSetResidue(**QZSystem::QZDrainIter(protein->GetAtoms()).begin(), later);
  QZAtomSetResidue(*second, earlier);

  qzmolostream out;
  // Set for MMCIF only. The CIF row with residues logs 1, so the choice of writer fetches this
  // flavor in place of the one handed in; the crystal row logs 16384, which is what the stream
  // gives for CIF.
  ASSERT_TRUE(out.SetFlavor(QZFormat::MMCIF, 0x1));
  const struct {
    const char* what;
    unsigned format;
    QZGraphMol mol;
    std::string call;
  } cases[] = {
      {"crystal", QZFormat::CIF, plain, "crystal-writer 16384"},
      {"residues on code 24 take the mmCIF flavor", QZFormat::CIF, protein, "mmcif-writer 1 residues C1N1"},
      {"code 26 perceives residues", QZFormat::MMCIF, plain, "mmcif-writer 1 residues C1"},
      {"code 26 orders atoms by residue", QZFormat::MMCIF, protein, "mmcif-writer 1 residues N1C1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(out.SetFormat(c.format));
    QZGraphMol mol = c.mol;
    const bool written = c.format == QZFormat::CIF
                             ? QZWriteCIFRecord(out, *mol, out.GetFormatFlavor(c.format), kStubWriters)
                             : QZWriteMMCIFRecord(out, *mol, out.GetFormatFlavor(c.format), kStubWriters);
    EXPECT_EQ(written, c.call.starts_with("mmcif"));  // the writers' answers pass on
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{c.call}));
  }
}

// ---------------------------------------------------------------- gathering

std::string TwoModels() {
  // Each atom row below has 21 values in the order of these 21 tags; a tag added or moved here
  // needs the same change in both rows.
  std::string text =
      "data_TWO\n_entry.id TWO\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
      "_atom_site.label_atom_id\n_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.label_asym_id\n"
      "_atom_site.label_entity_id\n_atom_site.label_seq_id\n_atom_site.pdbx_PDB_ins_code\n_atom_site.Cartn_x\n"
      "_atom_site.Cartn_y\n_atom_site.Cartn_z\n_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n"
      "_atom_site.pdbx_formal_charge\n_atom_site.auth_seq_id\n_atom_site.auth_comp_id\n_atom_site.auth_asym_id\n"
      "_atom_site.auth_atom_id\n_atom_site.pdbx_PDB_model_num\n";
  for (int model = 1; model <= 2; ++model) {
    const std::string m = std::to_string(model);
    // The model number comes first in the atom id and last in the row: model 2 has the ids 21 and
    // 22.
    text += "ATOM " + m + "1 N N . GLY A 1 1 ? 0.0 0.0 0.0 1 10 ? 1 GLY A N " + m + "\n";
    text += "ATOM " + m + "2 C CA . GLY A 1 1 ? 1.45 0.0 0.0 1 10 ? 1 GLY A CA " + m + "\n";
  }
  return text;
}

TEST(CIFGatherTest, ModelsOfOneBlockAreConformers) {
  const std::string text = TwoModels() + TwoModels();
  qzmolistream in;
  in.SetFormat(QZFormat::MMCIF);
  in.openstring(text);
  QZMol mol;
  for (int block = 0; block < 2; ++block) {
    SCOPED_TRACE(block);
    ASSERT_TRUE(QZReadMolecule(in, *mol));
    EXPECT_EQ(mol->NumConfs(), 2u);
    EXPECT_EQ(mol->NumAtoms(), 2u);
    // The block text belongs to the molecule as a whole; the conformers must not carry copies of
    // it.
    EXPECT_NE(QZGetCIFBlock(*mol).find("_entry.id TWO"), std::string::npos);
    for (const QZConfBase* conf : QZSystem::QZDrainIter(mol->GetConfs())) EXPECT_FALSE(QZHasCIFBlock(*conf));
  }
  EXPECT_FALSE(QZReadMolecule(in, *mol));

  in.openstring(text);
  QZGraphMol graph;
  int molecules = 0;
  while (in.ReadGraphMol(*graph)) ++molecules;
  EXPECT_EQ(molecules, 4);

  // A graph read leaves the second model queued: the next molecule is that model alone,
  // the one after it the next block whole.
  in.openstring(text);
  ASSERT_TRUE(in.ReadGraphMol(*graph));
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  // One conformer, not three: gathering stops at the end of the block, although the next block's
  // models have the same atoms.
  EXPECT_EQ(mol->NumConfs(), 1u);
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  EXPECT_EQ(mol->NumConfs(), 2u);
  EXPECT_FALSE(QZReadMolecule(in, *mol));
}

// ---------------------------------------------------------------- through the streams

const std::string kCrystalBody =
    "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
    "_cell_angle_gamma 90\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\nNa1 Na 0.1 0.1 0.1\n";

// Space-group names as files give them, read and written again: the line the crystal
// writer writes for each.
TEST(CIFStreamTest, SpaceGroupNamesReadAndWritten) {
  // The rows show what survives a round trip: the comment after # is dropped, an unquoted name
  // gains quotes, and the older Hall tag comes back as _space_group_name_Hall.
  const struct {
    const char* what;
    std::string items;
    std::string line;
  } cases[] = {
      {"H-M on the next line", "_symmetry_space_group_name_H-M\n'P 21/c'\n",
       "_symmetry_space_group_name_H-M    'P 21/c'\n"},
      {"H-M before a comment", "_symmetry_space_group_name_H-M 'F d -3 m' # origin choice 2\n",
       "_symmetry_space_group_name_H-M    'F d -3 m'\n"},
      {"H-M unquoted before a comment", "_symmetry_space_group_name_H-M P 21/c # origin choice 2\n",
       "_symmetry_space_group_name_H-M    'P 21/c'\n"},
      {"the older Hall tag", "_symmetry_space_group_name_Hall -P 2ybc\n", "_space_group_name_Hall   '-P 2ybc'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::CIF));
    in.openstring("data_x\n" + c.items + kCrystalBody);
    QZGraphMol mol;
    QZErrorCapture capture;
    ASSERT_TRUE(in.ReadGraphMol(*mol)) << capture.Text();
    EXPECT_EQ(capture.Text(), "");
    qzmolostream out;
    ASSERT_TRUE(out.SetFormat(QZFormat::CIF));
    out.openstring();
    out.WriteByFormat(*mol);
    const std::string written = out.GetString();
    EXPECT_NE(written.find(c.line), std::string::npos) << written;
  }
}

// A crystal written as mmCIF keeps its cell and space group, read back as they were.
TEST(CIFStreamTest, CrystalDataWrittenAsMMCIF) {
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::CIF));
  // The length 10.1234567 checks that all its digits are kept, and 11 that a whole number is
  // written without a decimal point.
  in.openstring(
      "data_x\n_symmetry_space_group_name_H-M 'P 21/c'\n_space_group_name_Hall '-P 2ybc'\n"
      "_symmetry_Int_Tables_number 14\n_cell_length_a 10.1234567\n_cell_length_b 11\n_cell_length_c 12\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 93.021\n_cell_angle_gamma 90\nloop_\n_atom_site_label\n"
      "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Na1 Na+ 0.1 0.1 0.1\nCl1 Cl- 0.6 0.6 0.6\n");
  QZMol mol;
  ASSERT_TRUE(QZReadMolecule(in, *mol));
  qzmolostream out;
  ASSERT_TRUE(out.SetFormat(QZFormat::MMCIF));
  out.openstring();
  ASSERT_EQ(QZWriteMolecule(out, *mol), QZWriteCode::Written);
  const std::string text = out.GetString();
  // The newline at both ends ties each text to a whole line, so a longer number, such as 110 in
  // place of 11, would not pass.
  for (const char* line : {"\n_cell.length_a 10.1234567\n", "\n_cell.length_b 11\n", "\n_cell.length_c 12\n",
                           "\n_cell.angle_alpha 90\n", "\n_cell.angle_beta 93.021\n", "\n_cell.angle_gamma 90\n",
                           "\n_symmetry.space_group_name_H-M 'P 21/c'\n", "\n_symmetry.Int_Tables_number 14\n",
                           "\n_symmetry.space_group_name_Hall '-P 2ybc'\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

// Block names of the data blocks of a text, in order.
std::vector<std::string> BlockNamesOf(const std::string& text) {
  std::vector<std::string> names;
  // Takes data_ only at the start of the text or of a line. For "data_x\n" at 0 the newline is at
  // 6, and 6 - 0 - 5 leaves one letter, "x". Without a newline the count is huge and substr takes
  // the rest of the text.
  for (std::size_t at = 0; (at = text.find("data_", at)) != std::string::npos; at += 5)
    if (at == 0 || text[at - 1] == '\n') names.push_back(text.substr(at + 5, text.find('\n', at) - at - 5));
  return names;
}

// Molecules of one title written to one stream get blocks of distinct names (compared
// without letter case, as CIF compares them), and keep their titles; a stream opened
// again starts afresh.
TEST(CIFStreamTest, BlockNamesOfOneStreamDiffer) {
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::CIF));
  in.openstring("data_x\n" + kCrystalBody);
  QZGraphMol mol;
  ASSERT_TRUE(in.ReadGraphMol(*mol));
  for (const unsigned format : {QZFormat::CIF, QZFormat::MMCIF}) {
    SCOPED_TRACE(format);
    qzmolostream out;
    ASSERT_TRUE(out.SetFormat(format));
    out.openstring();
    // The names already given decide the next one. The second "x" becomes x_2; "X" clashes with x,
    // and X_2 would clash with x_2, so it gets X_3; "x_2" is taken and becomes x_2_2; an empty
    // title gives "molecule".
    for (const char* title : {"x", "x", "X", "x_2", ""}) {
      QZGraphMol copy = mol;
      copy->SetTitle(title);
      out.WriteByFormat(*copy);
      EXPECT_STREQ(copy->GetTitle(), title);
    }
    EXPECT_EQ(BlockNamesOf(out.GetString()),
              (std::vector<std::string>{"x", "x_2", "X_3", "x_2_2", "molecule"}));
    out.openstring();
    out.WriteByFormat(*mol);
    EXPECT_EQ(BlockNamesOf(out.GetString()), (std::vector<std::string>{"x"}));
  }
}

// A block that does not read is counted and named wherever it stands, the last one of
// the file too.
TEST(CIFStreamTest, UnreadableBlocksAreCountedAndNamed) {
  const std::string good = "data_good\n" + kCrystalBody;
  std::string bad = "data_bad\n" + kCrystalBody;
  // The 19 is the length of "_cell_angle_beta 90". Only this angle changes, to 0, which makes the
  // cell unreadable; the rest of the body is the same as in good.
  bad.replace(bad.find("_cell_angle_beta 90"), 19, "_cell_angle_beta 0");
  const std::string reported = "Error reading molecule \"bad\" in Crystallographic Information File (CIF) format.";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> titles;
  } cases[] = {
      {"good, then bad", good + bad, {"good"}},
      {"bad, then good", bad + good, {"good"}},
      {"bad alone", bad, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::CIF));
    in.openstring(c.text);
    QZErrorCapture capture;
    std::vector<std::string> titles;
    QZGraphMol mol;
    while (in.ReadGraphMol(*mol)) titles.push_back(mol->GetTitle());
    // ReadGraphMol passes over the bad block by itself: in "bad, then good" the first call already
    // gives "good", and "bad alone" ends the loop at once.
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(in.GetErrorCount(), 1u);
    const std::vector<std::string> messages = Texts(capture);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), reported), 1) << capture.Text();
  }
}

// One atom of a model: residue, number, atom name, alternate location ('.' for none).
struct ModelAtom {
  const char* residue;
  int number;
  // Its first letter is also written as the element, so CA gives C and OG gives O; atoms whose
  // element symbol has two letters do not fit here.
  const char* atom;
  char altLoc = '.';
};

// A block of the models, the atoms of model m at x = 10 m + their place in the model, so
// that every coordinate tells the model and the atom it belongs to.
std::string Models(const std::vector<std::vector<ModelAtom>>& models) {
  std::string text =
      "data_ENS\n_entry.id ENS\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
      "_atom_site.label_atom_id\n_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.label_asym_id\n"
      "_atom_site.label_entity_id\n_atom_site.label_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
      "_atom_site.Cartn_z\n_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n"
      "_atom_site.pdbx_PDB_model_num\n";
  int serial = 0;
  for (std::size_t m = 0; m < models.size(); ++m)
    for (std::size_t i = 0; i < models[m].size(); ++i) {
      const ModelAtom& a = models[m][i];
      const std::string number = std::to_string(a.number);
      // m counts from 0 but models from 1: the third atom of the second model has m = 1 and i = 2,
      // so x is 10 * 2 + 2 = 22. A model needs at most ten atoms, or its x values would run into
      // those of the next.
      text += "ATOM " + std::to_string(++serial) + " " + std::string(1, a.atom[0]) + " " + a.atom + " " +
              std::string(1, a.altLoc) + " " + a.residue + " A 1 " + number + " " + std::to_string(10 * (m + 1) + i) +
              " 0 0 1 10 " + number + " " + std::to_string(m + 1) + "\n";
    }
  return text;
}

// Models are one molecule's conformers only when they hold the same atoms; the others come
// as molecules of their own, in order, each with its own coordinates and no warning.
TEST(CIFGatherTest, ModelsOfOtherAtomsAreMoleculesOfTheirOwn) {
  const std::vector<ModelAtom> gly = {{"GLY", 1, "N"}, {"GLY", 1, "CA"}, {"GLY", 1, "C"}};
  const std::vector<ModelAtom> glyMissingC = {{"GLY", 1, "N"}, {"GLY", 1, "CA"}};
  const std::vector<ModelAtom> waters12 = {{"HOH", 1, "O"}, {"HOH", 2, "O"}};
  const std::vector<ModelAtom> waters13 = {{"HOH", 1, "O"}, {"HOH", 3, "O"}};
  const std::vector<ModelAtom> locationA = {{"SER", 1, "OG", 'A'}};
  const std::vector<ModelAtom> locationB = {{"SER", 1, "OG", 'B'}};
  // 0x40 keeps atoms of other alternate locations. The pair A and B is run with and without it:
  // with it, model 2 is a molecule of its own; without it, model 2 has no atoms left and gives no
  // molecule, which leaves {{1}}.
  constexpr std::uint32_t kAllLocations = 0x403F | 0x40;
  // Equal atom counts are not enough: waters 1, 2 and waters 1, 3 stay apart. Only neighbouring
  // models are gathered, so in the row with a missing atom model 3 does not rejoin model 1, though
  // both hold the same atoms.
  const struct {
    const char* what;
    std::vector<std::vector<ModelAtom>> models;
    std::vector<std::vector<int>> molecules;  // per molecule, the models of its conformers
    std::uint32_t flavor = 0x403F;
  } cases[] = {
      {"the same atoms", {gly, gly, gly}, {{1, 2, 3}}},
      {"an atom missing", {gly, glyMissingC, gly}, {{1}, {2}, {3}}},
      {"waters that come and go, equal counts", {waters12, waters13}, {{1}, {2}}},
      {"another alternate location", {locationA, locationB}, {{1}, {2}}, kAllLocations},
      {"a model left without atoms", {locationA, locationB}, {{1}}},
      {"runs of equal models", {gly, gly, glyMissingC, glyMissingC, gly}, {{1, 2}, {3, 4}, {5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Models(c.models);
    qzmolistream in;
    in.SetFormat(QZFormat::MMCIF);
    ASSERT_TRUE(in.SetFlavor(QZFormat::MMCIF, c.flavor));
    in.openstring(text);
    QZErrorCapture capture;
    QZMol mol;
    std::vector<std::vector<int>> molecules;
    while (QZReadMolecule(in, *mol)) {
      std::vector<int> confs;
      for (const QZConfBase* conf : QZSystem::QZDrainIter(mol->GetConfs())) {
        // Each conformer holds one model's coordinates in the model's atom order.
        std::vector<double> xs;
        for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol->GetAtoms())) {
          double xyz[3];
          ASSERT_TRUE(conf->GetCoords(atom, xyz));
          xs.push_back(xyz[0]);
        }
        // Integer division undoes the numbering: 20 / 10 is 2 for the first atom of model 2, and
        // the next line then expects 20, 21, 22 in atom order.
        const int model = static_cast<int>(xs.front()) / 10;
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], 10.0 * model + static_cast<double>(i));
        EXPECT_EQ(mol->NumAtoms(), c.models[model - 1].size());
        confs.push_back(model);
      }
      molecules.push_back(confs);
    }
    EXPECT_EQ(molecules, c.molecules);
    EXPECT_EQ(Texts(capture), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace QZChem
