// Real data: the 3D records of egfr.sdf and cdk2.sdf of rdkit-data as Open Babel writes
// them in MacroModel format, checked against the sources as Open Babel reads them
// (tests/data/make_macromodel_io_fixture.py); and our MacroModel files of them, read by
// Open Babel and written again (tests/data/make_openbabel_round_trip_fixture.py, which runs
// this test with QZ_OPENBABEL_INPUTS set to a folder, where it then writes our files
// instead of checking them).

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "chem/formats/format_test_util.h"
#include "chem/formats/peer_fixture_util.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_string.h"
#include "chem/io/tokenizer.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "platform/memory_stream.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Slurp;

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// One source record: atomic numbers, bonds (a < b, sorted) and coordinates as the float
// of each source text.
struct Record {
  std::vector<unsigned> elements;
  std::vector<std::tuple<unsigned, unsigned, unsigned>> bonds;
  std::vector<float> coords;
};

float ToFloat(const std::string& text) {
  float value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::vector<Record> Sources() {
  std::vector<Record> records;
  std::istringstream in(Slurp(QZ_TEST_DATA_DIR "/macromodel_sources.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    Record record;
    for (const std::string& word : Words(line.substr(0, tab1))) record.elements.push_back(std::stoul(word));
    const std::vector<std::string> bonds = Words(line.substr(tab1 + 1, tab2 - tab1 - 1));
    for (std::size_t i = 0; i + 2 < bonds.size(); i += 3)
      record.bonds.emplace_back(std::stoul(bonds[i]), std::stoul(bonds[i + 1]), std::stoul(bonds[i + 2]));
    for (const std::string& word : Words(line.substr(tab2 + 1))) record.coords.push_back(ToFloat(word));
    records.push_back(std::move(record));
  }
  return records;
}

Record Describe(const QZMolBase& mol) {
  Record record;
  for (const QZAtomBase* atom : Atoms(mol)) {
    record.elements.push_back(atom->GetAtomicNum());
    float xyz[3];
    mol.GetCoords(atom, xyz);
    record.coords.insert(record.coords.end(), xyz, xyz + 3);
  }
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const unsigned a = bonds->Target()->GetBeginAtom()->GetIdx();
    const unsigned b = bonds->Target()->GetEndAtom()->GetIdx();
    record.bonds.emplace_back(std::min(a, b), std::max(a, b), bonds->Target()->GetOrder());
  }
  std::sort(record.bonds.begin(), record.bonds.end());
  return record;
}

// The record with its atoms ordered by coordinates (every atom of these 3D records has
// its own): the same for any order of the atoms.
Record InCoordinateOrder(const Record& record) {
  const std::size_t n = record.elements.size();
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  const auto point = [&](std::size_t i) {
    return std::make_tuple(record.coords[3 * i], record.coords[3 * i + 1], record.coords[3 * i + 2]);
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return point(a) < point(b); });
  std::vector<unsigned> place(n);
  Record out;
  for (std::size_t k = 0; k < n; ++k) {
    place[order[k]] = static_cast<unsigned>(k);
    out.elements.push_back(record.elements[order[k]]);
    out.coords.insert(out.coords.end(), record.coords.begin() + 3 * order[k], record.coords.begin() + 3 * order[k] + 3);
  }
  for (const auto& [a, b, o] : record.bonds)
    out.bonds.emplace_back(std::min(place[a], place[b]), std::max(place[a], place[b]), o);
  std::sort(out.bonds.begin(), out.bonds.end());
  return out;
}

// Every record of the text reads as its source: elements, bonds with their orders, and
// coordinates to the last of the six decimals (the float of the source text exactly).
// Returns the records written by us, one text each.
// With anyOrder the atoms may come in another order.
std::vector<std::string> ExpectSources(qzmolistream& in, const std::vector<Record>& sources, bool anyOrder,
                                       const char* what) {
  std::vector<std::string> ours;
  QZMol mol;
  std::size_t index = 0;
  for (; in.ReadGraphMol(*mol); ++index) {
    if (index >= sources.size()) break;
    const Record got = anyOrder ? InCoordinateOrder(Describe(*mol)) : Describe(*mol);
    const Record want = anyOrder ? InCoordinateOrder(sources[index]) : sources[index];
    EXPECT_EQ(got.elements, want.elements) << what << " " << index;
    EXPECT_EQ(got.bonds, want.bonds) << what << " " << index;
    EXPECT_EQ(got.coords, want.coords) << what << " " << index;
    std::string text;
    EXPECT_TRUE(QZWriteMoleculeToString(text, QZFormat::MMOD, 0x4001, false, *mol));
    ours.push_back(text);
    mol->Clear();
  }
  EXPECT_EQ(index, sources.size()) << what;
  return ours;
}

TEST(OpenBabelMacroModel, FilesReadBothWays) {
  const std::vector<Record> sources = Sources();
  ASSERT_EQ(sources.size(), 412u);
  qzmolistream in;
  ASSERT_TRUE(in.SetFormat(QZFormat::MMOD) && in.SetGzip(true) &&
              in.openstring(Slurp(QZ_TEST_DATA_DIR "/macromodel_openbabel.mmod.gz")));
  const std::vector<std::string> ours = ExpectSources(in, sources, false, "Open Babel's file");

  // The tokenizer cuts a file of our records exactly where the reader does.
  std::string file;
  for (const std::string& text : ours) file += text;
  const auto tokenizer = QZCreateTokenizer(QZFormat::MMOD, 0);
  QZPlatform::qzisstream records;
  ASSERT_TRUE(records.open(file));
  std::vector<std::string> cut;
  while (const auto record = tokenizer->ReadRecord(records)) cut.push_back(*record);
  EXPECT_EQ(cut, ours);

  // Open Babel reads our 128-column lines: what it writes again reads as the sources. It
  // reads one record per MacroModel file, so each record went into a file of its own. Our
  // writer perceives residues first, which puts the atoms of a few records (those with
  // recognised groups) in PDB order. Open Babel's file answers for our writer only while
  // it writes the committed copy of its input byte for byte.
  if (const char* folder = std::getenv("QZ_OPENBABEL_INPUTS")) {
    for (std::size_t i = 0; i < ours.size(); ++i)
      std::ofstream(std::string(folder) + "/macromodel_ours_" + std::to_string(i) + ".mmod", std::ios::binary)
          << ours[i];
    GTEST_SKIP() << "wrote our records for Open Babel";
  }
  Testing::ExpectCommittedInput(file, "macromodel_ours.mmod.gz");
  qzmolistream back;
  ASSERT_TRUE(back.SetFormat(QZFormat::MMOD) && back.SetGzip(true) &&
              back.openstring(Slurp(QZ_TEST_DATA_DIR "/macromodel_ours_openbabel.mmod.gz")));
  ExpectSources(back, sources, true, "Open Babel's file of ours");
}

}  // namespace
}  // namespace QZChem
