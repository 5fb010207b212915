// The crystal block reader on python3-openbabel's examples/hashizume.cif (a data_global
// block, then 20 structures of two acylureas; the 4 from 368 K on hold a disordered
// chain), against what gemmi's small-structure reader and Open Babel's CIF reader make
// of each block (tests/data/crystal_hashizume.txt, written with the gzip copy of the file
// by make_crystal_cif_fixture.py), and on the example files of cif2hkl and drawxtl
// against gemmi's readings (crystal_cif_files.gz and .txt, by the same script).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "chem/cif/crystal_read.h"
#include "chem/cif/crystal_records.h"
#include "chem/cif/crystal_write.h"
#include "chem/cif/internal/crystal_document.h"
#include "chem/formats/format_test_util.h"
#include "chem/io/io_test_util.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/atom.h"
#include "chem/model/elements.h"
#include "chem/model/mol_handle.h"
#include "chem/perceive/components.h"
#include "system/error_capture.h"
#include "system/iterator.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

// One structure of the expectation file. The cell angles stay in degrees here while the reader
// gives radians, so the tests convert before they compare. openBabelMolecules keeps 0 when the
// file has no such line for the block, which the test then takes as a structure that was not read
// as one molecule.
struct Expected {
  std::string name, hm, formula;
  std::vector<double> cell;  // degrees
  VecOfCifFileAtomSites sites;
  int openBabelMolecules = 0;
};

// A "block" line opens a new record and the other keywords fill the last one opened, so it must
// come before them: back() on an empty vector is undefined. Lines with an unknown first word are
// passed over.
std::vector<Expected> ReadExpected() {
  std::vector<Expected> blocks;
  for (const std::string& line : Testing::Lines(Testing::Slurp(QZ_TEST_DATA_DIR "/crystal_hashizume.txt"))) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "block") {
      fields >> blocks.emplace_back().name;
    } else if (word == "cell") {
      // The numbers are read into existing elements, so the size is set first; a number missing
      // from the line stays 0.
      blocks.back().cell.resize(6);
      for (double& v : blocks.back().cell) fields >> v;
    } else if (word == "hm") {
      // A Hermann-Mauguin name can hold blanks, as in P 1 21/c 1, so the rest of the line is
      // taken. std::ws first drops the blank after the keyword, which getline would keep.
      std::getline(fields >> std::ws, blocks.back().hm);
    } else if (word == "site") {
      std::string label, symbol;
      double x = 0, y = 0, z = 0, occupancy = 0;
      fields >> label >> symbol >> x >> y >> z >> occupancy;
      // The symbol becomes an atomic number here, so that the tests compare elements as the reader
      // stores them.
      CifFileAtomSite& site = blocks.back().sites.emplace_back(label, QZGetAtomicNumFromSymbol(symbol.c_str()), x, y, z);
      site.occupancy = occupancy;
    } else if (word == "formula") {
      fields >> blocks.back().formula;
    } else if (word == "openbabel") {
      fields >> blocks.back().openBabelMolecules;
    }
  }
  return blocks;
}

// (name, text) of each block of the text, cut at the lines that start with "data_".
std::vector<std::pair<std::string, std::string>> BlockTexts(const std::string& text) {
  std::vector<std::size_t> starts;
  // A block at the very start of the text has no newline before it, so the search for "\ndata_"
  // below would miss it.
  if (text.compare(0, 5, "data_") == 0) starts.push_back(0);
  for (std::size_t p = text.find("\ndata_"); p != std::string::npos; p = text.find("\ndata_", p + 1))
    starts.push_back(p + 1);
  std::vector<std::pair<std::string, std::string>> blocks;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    // A block runs up to the next start, or to the end of the text for the last one. Text ahead of
    // the first start belongs to no block and is left out.
    const std::string block = text.substr(starts[k], (k + 1 < starts.size() ? starts[k + 1] : text.size()) - starts[k]);
    // The name is what follows the five characters of "data_" up to the first blank: in
    // "data_global\n" the newline is at 11, and 11 - 5 gives the 6 characters of "global". Without
    // any blank the count is npos - 5, which substr cuts to what is left.
    blocks.emplace_back(block.substr(5, block.find_first_of(" \t\r\n") - 5), block);
  }
  return blocks;
}

// Counts the atoms present in the molecule by symbol and writes carbon, then hydrogen, then the
// others in the alphabetical order of the map. The expected formulas are compared as strings, so
// they must keep this order and leave out a count of 1.
std::string HillFormula(const QZMolBase& mol) {
  std::map<std::string, int> counts;
  for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) ++counts[QZGetAtomicSymbol(atom->GetAtomicNum())];
  std::string formula;
  auto add = [&](const std::string& symbol) {
    const auto it = counts.find(symbol);
    if (it == counts.end()) return;
    formula += symbol + (it->second > 1 ? std::to_string(it->second) : "");
    // The erase makes the loop below end. It must stay the last step: that loop passes the key of
    // the very entry that goes, so symbol refers to nothing afterwards.
    counts.erase(it);
  };
  add("C");
  add("H");
  while (!counts.empty()) add(counts.begin()->first);
  return formula;
}

// Takes off one pair of single quotes. The size check keeps a lone quote character from counting
// as both the opening and the closing one.
std::string Unquoted(const std::string& text) {
  return text.size() >= 2 && text.front() == '\'' && text.back() == '\'' ? text.substr(1, text.size() - 2) : text;
}

TEST(CrystalCifRealDataTest, HashizumeBlocks) {
  const std::vector<Expected> expected = ReadExpected();
  std::string file;
  ASSERT_TRUE(Testing::ZlibGunzip(Testing::Slurp(QZ_TEST_DATA_DIR "/crystal_hashizume.cif.gz"), file));
  const std::vector<std::pair<std::string, std::string>> texts = BlockTexts(file);
  ASSERT_EQ(expected.size(), 20u);
  ASSERT_EQ(texts.size(), 21u);
  qzmolistream stream;
  {
    QZErrorCapture capture;
    QZGraphMol mol;
    EXPECT_EQ(texts[0].first, "global");
    // A block without a structure is no failure: the read succeeds, leaves the molecule empty and
    // reports nothing.
    EXPECT_TRUE(QZReadCifCrystalBlock(stream, *mol, texts[0].first, texts[0].second, 0x41FF));
    EXPECT_EQ(mol->NumAtoms(), 0u);
    EXPECT_EQ(capture.Text(), "");
  }
  int disordered = 0;
  for (std::size_t b = 0; b < expected.size(); ++b) {
    const Expected& e = expected[b];
    // The block at index 0 is the global one, which has no expectation, hence the shift by one.
    const auto& [name, text] = texts[b + 1];
    SCOPED_TRACE(name);
    ASSERT_EQ(name, e.name);
    QZErrorCapture capture;
    // What was read, against gemmi's reading.
    Cif::CrystalDocument document;
    ASSERT_TRUE(Cif::ParseCrystalDocument(text, document));
    const CifCrystalBlock block(document, name, 0x41FF);
    ASSERT_TRUE(block.valid);
    // Elements 0 to 2 are lengths, 3 to 5 angles in radians, so only the angles are multiplied by
    // 180/pi to meet the degrees of the fixture.
    const std::vector<double>& cell = block.entry.GetCell();
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_NEAR(i < 3 ? cell[i] : cell[i] * 180 / std::numbers::pi, e.cell[i], 1e-9) << i;
    // The entry can hold the name with the quotes it has in the CIF text, while the fixture has it
    // bare.
    EXPECT_EQ(Unquoted(block.entry.GetSpaceGroupNameHM()), e.hm);
    EXPECT_EQ(block.entry.GetSymmetryOperations().size(), 2u);
    // These are the sites before the minor component is dropped, so their number matches the full
    // list of the fixture even in a disordered block.
    const VecOfCifFileAtomSites& sites = block.sites.readSites;
    ASSERT_EQ(sites.size(), e.sites.size());
    bool partial = false;
    for (std::size_t i = 0; i < sites.size(); ++i) {
      EXPECT_EQ(sites[i].label, e.sites[i].label);
      EXPECT_EQ(sites[i].atomicNum, e.sites[i].atomicNum) << sites[i].label;
      for (std::size_t axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(sites[i].fracCoords[axis], e.sites[i].fracCoords[axis], 1e-12) << sites[i].label;
      EXPECT_NEAR(sites[i].occupancy, e.sites[i].occupancy, 1e-12) << sites[i].label;
      // One site with an occupancy below 1 marks the whole block as disordered; the checks on
      // dropped sites and on the other reader depend on this flag.
      partial = partial || sites[i].occupancy < 1.0;
    }
    disordered += partial ? 1 : 0;
    // The minor disorder component dropped: one molecule of the expected formula.
    EXPECT_EQ(block.sites.droppedSites.size(), partial ? 16u : 0u);
    QZGraphMol mol;
    ASSERT_TRUE(QZReadCifCrystalBlock(stream, *mol, name, text, 0x41FF));
    EXPECT_EQ(mol->GetTitle(), name);
    EXPECT_EQ(HillFormula(*mol), e.formula);
    // The component search writes through a plain pointer, so the buffer must already have one
    // element per atom. A result of 1 means that the bonds join all the atoms into one molecule.
    std::vector<int> parts(mol->NumAtoms());
    EXPECT_EQ(QZDetermineComponents(*mol, parts.data()), 1u);
    for (const QZAtomBase* atom : QZSystem::QZDrainIter(mol->GetAtoms()))
      if (atom->GetAtomicNum() == 1) EXPECT_EQ(QZSystem::QZDrainIter(atom->GetBonds()).size(), 1u) << atom->GetName();
    // The other reader gets the ordered blocks whole and breaks the disordered ones.
    EXPECT_EQ(e.openBabelMolecules == 1, !partial);
    // The capture has been open since the start of this pass, so parsing, block and molecule must
    // all have been silent.
    EXPECT_EQ(capture.Text(), "");

    // Written and read again: the same cell, names, operations and sites, up to whole
    // lattice translations of the joined atoms and the six digits of the text.
    qzmolostream out;
    // The stream has to be opened on a string before the writer runs, as GetString takes the text
    // from there.
    out.openstring();
    ASSERT_TRUE(QZWriteCifCrystalMolecule(out, *mol, 0));
    const std::string written = out.GetString();
    QZGraphMol again;
    ASSERT_TRUE(QZReadCifCrystalBlock(stream, *again, name, written, 0x41FF)) << written;
    // Both entries are made from the molecules and not from the text, so this compares the crystal
    // data that the molecules themselves carry. The tolerance on the cell is relative: a length of
    // 10 may differ by 1e-4.
    const QZCifFileEntry first(*mol), second(*again);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(first.GetCell()[i], second.GetCell()[i], 1e-5 * first.GetCell()[i]);
    EXPECT_EQ(first.GetSpaceGroupNameHM(), second.GetSpaceGroupNameHM());
    EXPECT_EQ(first.GetCrystalSystem(), second.GetCrystalSystem());
    EXPECT_EQ(first.GetSymmetryOperations(), second.GetSymmetryOperations());
    VecOfCifFileAtomSites a, c;
    // The sites are taken back from the two molecules and compared index by index, so writing and
    // reading must also keep the order of the atoms.
    ASSERT_TRUE(first.GetCifFileAtomSitesFromMol(a, *mol));
    ASSERT_TRUE(second.GetCifFileAtomSitesFromMol(c, *again));
    ASSERT_EQ(a.size(), c.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].label, c[i].label);
      for (std::size_t axis = 0; axis < 3; ++axis) EXPECT_NEAR(a[i].fracCoords[axis], c[i].fracCoords[axis], 2e-5);
    }
    EXPECT_EQ(HillFormula(*again), e.formula);
  }
  EXPECT_EQ(disordered, 4);
}

// The files as gemmi reads them: a parse error, or the blocks with a cell.
struct ExpectedFile {
  // error stays empty for a file that gemmi parses. The test picks its branch by that, so an
  // "error" line without text would count as a readable file.
  std::string name, error;
  std::vector<Expected> blocks;  // sites carry the charge as formalCharge
};

// Works on two levels: "file" opens a file, "block" opens a block in the last file, and "cell" and
// "site" fill the last block of the last file. A site line here has the charge after the symbol
// and no occupancy, unlike the lines that ReadExpected takes.
std::vector<ExpectedFile> ReadExpectedFiles() {
  std::vector<ExpectedFile> files;
  for (const std::string& line : Testing::Lines(Testing::Slurp(QZ_TEST_DATA_DIR "/crystal_cif_files.txt"))) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "file") {
      fields >> files.emplace_back().name;
    } else if (word == "error") {
      std::getline(fields >> std::ws, files.back().error);
    } else if (word == "block") {
      fields >> files.back().blocks.emplace_back().name;
    } else if (word == "cell") {
      files.back().blocks.back().cell.resize(6);
      for (double& v : files.back().blocks.back().cell) fields >> v;
    } else if (word == "site") {
      std::string label, symbol;
      int charge = 0;
      double x = 0, y = 0, z = 0;
      fields >> label >> symbol >> charge >> x >> y >> z;
      CifFileAtomSite& site =
          files.back().blocks.back().sites.emplace_back(label, QZGetAtomicNumFromSymbol(symbol.c_str()), x, y, z);
      site.formalCharge = charge;
    }
  }
  return files;
}

TEST(CrystalCifRealDataTest, ExampleFilesOfOtherPrograms) {
  const std::vector<ExpectedFile> expected = ReadExpectedFiles();
  ASSERT_EQ(expected.size(), 8u);
  std::string packed;
  ASSERT_TRUE(Testing::ZlibGunzip(Testing::Slurp(QZ_TEST_DATA_DIR "/crystal_cif_files.gz"), packed));
  std::vector<std::string> files;
  // The example files lie one after another in a single text, each behind a marker line. The
  // contents start after the newline of the marker and end at the next marker, or at the end of
  // the text for the last file, where next becomes npos and ends the loop.
  for (std::size_t p = packed.find("#### FILE "); p != std::string::npos;) {
    const std::size_t start = packed.find('\n', p) + 1;
    const std::size_t next = packed.find("#### FILE ", start);
    files.push_back(packed.substr(start, next == std::string::npos ? std::string::npos : next - start));
    p = next;
  }
  ASSERT_EQ(files.size(), expected.size());
  qzmolistream stream;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const ExpectedFile& e = expected[f];
    SCOPED_TRACE(e.name);
    // Index of the next expected block. It moves only on blocks with a cell, since the fixture
    // lists no others.
    std::size_t withCell = 0;
    bool failed = false;
    for (const auto& [name, text] : BlockTexts(files[f])) {
      QZErrorCapture capture;
      QZGraphMol mol;
      const bool ok = QZReadCifCrystalBlock(stream, *mol, name, text, 0x41FF);
      // The file is read here block by block, so damage in one place need not spoil the rest:
      // blocks that still read are passed over, and the check after the loop asks for at least one
      // failure.
      if (!e.error.empty()) {
        if (!ok) {
          // A position of 0 from rfind with start 0 means that the text begins with this prefix;
          // what follows it is left open.
          EXPECT_EQ(capture.Text().rfind("Failed to parse CIF file, file is potentially incomplete or corrupted: ", 0), 0u)
              << capture.Text();
          failed = true;
        }
        continue;
      }
      // The cell and sites as read from the document, against gemmi's.
      Cif::CrystalDocument document;
      ASSERT_TRUE(Cif::ParseCrystalDocument(text, document));
      // A block without a cell must read as an empty molecule, and it leaves withCell alone so
      // that the later blocks still meet their own expectations.
      if (!CifDocumentHasUnitCell(document)) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(mol->NumAtoms(), 0u);
        continue;
      }
      // Checked before the access, so that a surplus block with a cell ends the test instead of
      // reading past the end.
      ASSERT_LT(withCell, e.blocks.size());
      const Expected& block = e.blocks[withCell++];
      EXPECT_EQ(name, block.name);
      std::vector<double> cell;
      ASSERT_TRUE(GetUnitCellFromCifDocument(document, cell));
      for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(i < 3 ? cell[i] : cell[i] * 180 / std::numbers::pi, block.cell[i], 1e-9);
      VecOfCifFileAtomSites sites;
      ASSERT_TRUE(GetCifFileAtomSitesFromCifDocument(document, sites));
      ASSERT_EQ(sites.size(), block.sites.size());
      for (std::size_t i = 0; i < sites.size(); ++i) {
        EXPECT_EQ(sites[i].label, block.sites[i].label);
        EXPECT_EQ(sites[i].atomicNum, block.sites[i].atomicNum) << sites[i].label;
        EXPECT_EQ(sites[i].formalCharge, block.sites[i].formalCharge) << sites[i].label;
        // Compared exactly, without a tolerance, so the fixture needs enough digits to give back
        // the same double; 17 significant ones always do.
        EXPECT_EQ(sites[i].fracCoords, block.sites[i].fracCoords) << sites[i].label;
      }
      // A molecule of the sites; a modulated structure, whose only operations are
      // superspace ones that the reader does not know, with the identity, as the peers
      // read it.
      ASSERT_TRUE(ok) << name << ": " << capture.Text();
      EXPECT_EQ(capture.Text(), "");
      std::string system, hm, hall;
      std::uint32_t number = 0;
      VecOfSymmopStrings operations;
      if (!GetSymmetryFromCifDocument(document, system, hm, hall, number, operations))
        EXPECT_EQ(QZCifFileEntry(*mol).GetSymmetryOperations(), VecOfSymmopStrings{"x,y,z"});
      // Atoms and sites must agree in number and order: in these files no site may be dropped,
      // merged or moved.
      const std::vector<QZAtomBase*> atoms = QZSystem::QZDrainIter(mol->GetAtoms());
      ASSERT_EQ(atoms.size(), sites.size());
      for (std::size_t i = 0; i < atoms.size(); ++i) {
        EXPECT_STREQ(atoms[i]->GetName(), sites[i].label.c_str());
        EXPECT_EQ(atoms[i]->GetAtomicNum(), sites[i].atomicNum);
        EXPECT_EQ(atoms[i]->GetFormalCharge(), sites[i].formalCharge);
      }
    }
    // Catches expected blocks that the reader never came to, which the check inside the loop
    // cannot see.
    EXPECT_EQ(withCell, e.blocks.size());
    EXPECT_EQ(failed, !e.error.empty());
  }
}

// The molecules of the real-data tests that read (the 20 structures of hashizume.cif and
// every block of the example files that gives atoms), each written by the crystal writer:
// the text against the copy that make_crystal_written_fixture.py gave python3-gemmi's
// small-structure reader and Open Babel's reader (crystal_written.cif.gz), and what they
// read of it (crystal_written_peers.txt) against the molecule.
TEST(CrystalCifRealDataTest, WrittenTextsReadByOtherPrograms) {
  std::vector<std::pair<std::string, std::string>> inputs;
  std::string hashizume, packed;
  ASSERT_TRUE(Testing::ZlibGunzip(Testing::Slurp(QZ_TEST_DATA_DIR "/crystal_hashizume.cif.gz"), hashizume));
  ASSERT_TRUE(Testing::ZlibGunzip(Testing::Slurp(QZ_TEST_DATA_DIR "/crystal_cif_files.gz"), packed));
  // The global block goes in as well; it is skipped later because it gives no atoms.
  for (const auto& block : BlockTexts(hashizume)) inputs.push_back(block);
  for (std::size_t p = packed.find("#### FILE "); p != std::string::npos;) {
    const std::size_t start = packed.find('\n', p) + 1;
    const std::size_t next = packed.find("#### FILE ", start);
    for (const auto& block : BlockTexts(packed.substr(start, next == std::string::npos ? std::string::npos : next - start)))
      inputs.push_back(block);
    p = next;
  }
  qzmolistream stream;
  std::vector<QZGraphMol> mols;
  std::string written;
  for (const auto& [name, text] : inputs) {
    QZErrorCapture capture;
    QZGraphMol mol;
    // Blocks that fail or stay empty add neither text nor molecule, so the written text and mols
    // keep the same blocks in the same order. The comparison with the peers goes by index and
    // relies on this.
    if (!QZReadCifCrystalBlock(stream, *mol, name, text, 0x41FF) || mol->NumAtoms() == 0) continue;
    qzmolostream out;
    out.openstring();
    ASSERT_TRUE(QZWriteCifCrystalMolecule(out, *mol, 0)) << name;
    written += out.GetString();
    // The handle is moved only after the writer has used the molecule; mols keeps it for the
    // comparison at the end.
    mols.push_back(std::move(mol));
  }
  ASSERT_EQ(mols.size(), 26u);
  std::string given;
  ASSERT_TRUE(Testing::ZlibGunzip(Testing::Slurp(QZ_TEST_DATA_DIR "/crystal_written.cif.gz"), given));
  // The peers' readings below were made from the stored text, so they say nothing about a
  // different one. FAIL therefore leaves the test here, after the new text has been saved.
  if (written != given) {
    // The stream is a temporary, so the file is closed and complete at the end of this statement.
    // Binary mode keeps the line ends as written.
    std::ofstream(std::string("crystal_written.cif"), std::ios::binary) << written;
    FAIL() << "the writer's text changed: the new one is in crystal_written.cif of the test's working directory; "
              "give it to tests/data/make_crystal_written_fixture.py";
  }

  // What the two other programs read from one written block: the cell, operations and sites, and
  // from the "openbabel" line an atom count with a formula.
  struct Peer {
    std::string name, formula;
    std::vector<double> cell;
    std::size_t operations = 0, openBabelAtoms = 0;
    VecOfCifFileAtomSites sites;
  };
  std::vector<Peer> peers;
  for (const std::string& line : Testing::Lines(Testing::Slurp(QZ_TEST_DATA_DIR "/crystal_written_peers.txt"))) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "block") {
      fields >> peers.emplace_back().name;
    } else if (word == "cell") {
      peers.back().cell.resize(6);
      for (double& v : peers.back().cell) fields >> v;
    } else if (word == "operations") {
      fields >> peers.back().operations;
    } else if (word == "site") {
      std::string label, symbol;
      double x = 0, y = 0, z = 0;
      fields >> label >> symbol >> x >> y >> z;
      peers.back().sites.emplace_back(label, QZGetAtomicNumFromSymbol(symbol.c_str()), x, y, z);
    } else if (word == "openbabel") {
      fields >> peers.back().openBabelAtoms >> peers.back().formula;
    }
  }
  // Peer m belongs to molecule m. The name only labels failures and is not compared, so a wrong
  // order in the fixture would show up as wrong values.
  ASSERT_EQ(peers.size(), mols.size());
  for (std::size_t m = 0; m < mols.size(); ++m) {
    const Peer& peer = peers[m];
    SCOPED_TRACE(peer.name);
    const QZCifFileEntry entry(*mols[m]);
    ASSERT_TRUE(entry.IsValid());
    for (std::size_t i = 0; i < 6; ++i) {
      const double ours = i < 3 ? entry.GetCell()[i] : entry.GetCell()[i] * 180 / std::numbers::pi;
      // The text has a limited number of digits, so the tolerance grows with the value: 1e-4 for a
      // length of 10, 9e-4 for an angle of 90 degrees.
      EXPECT_NEAR(peer.cell[i], ours, 1e-5 * ours) << i;
    }
    EXPECT_EQ(peer.operations, entry.GetSymmetryOperations().size());
    VecOfCifFileAtomSites sites;
    ASSERT_TRUE(entry.GetCifFileAtomSitesFromMol(sites, *mols[m]));
    ASSERT_EQ(peer.sites.size(), sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i) {
      EXPECT_EQ(peer.sites[i].label, sites[i].label);
      EXPECT_EQ(peer.sites[i].atomicNum, sites[i].atomicNum) << sites[i].label;
      // The tolerance is 1e-5 up to a coordinate of 1 and grows beyond it, since larger numbers
      // keep fewer decimals: at -2.5 it is 2.5e-5.
      for (std::size_t axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(peer.sites[i].fracCoords[axis], sites[i].fracCoords[axis],
                    1e-5 * std::max(1.0, std::fabs(sites[i].fracCoords[axis])))
            << sites[i].label;
    }
    EXPECT_EQ(peer.openBabelAtoms, mols[m]->NumAtoms());
    EXPECT_EQ(peer.formula, HillFormula(*mols[m]));
  }
}

}  // namespace
}  // namespace QZChem
