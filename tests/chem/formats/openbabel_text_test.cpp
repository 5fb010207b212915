// Real data: records that Open Babel wrote as MOL2 and XYZ from the SD files of
// rdkit-data, checked against what Open Babel reads from the sources
// (tests/data/make_openbabel_text_fixture.py); and our MOL2 and MOPAC files as Open Babel
// reads them, from its files made of ours (tests/data/make_openbabel_round_trip_fixture.py,
// which runs these tests with QZ_OPENBABEL_INPUTS set to a folder, where they then write
// the files they give Open Babel instead of checking).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/formats/format_test_util.h"
#include "chem/formats/peer_fixture_util.h"
#include "chem/formats/mol2.h"
#include "chem/io/read_molecule.h"
#include "chem/model/formula.h"
#include "common/sd_items.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_string.h"
#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Slurp;

std::vector<std::vector<std::string>> Rows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(Slurp(path));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

void Append(std::string& list, const std::string& item) {
  if (!list.empty()) list += ' ';
  list += item;
}

// The fixture's columns for a molecule: atomic numbers, charges, bond-order sums.
std::vector<std::string> Describe(const QZMolBase& mol) {
  std::string numbers, charges, sums;
  int index = 0;
  for (const QZAtomBase* atom : Atoms(mol)) {
    Append(numbers, std::to_string(atom->GetAtomicNum()));
    if (atom->GetFormalCharge() != 0)
      Append(charges, std::to_string(index) + ":" + std::to_string(atom->GetFormalCharge()));
    Append(sums, std::to_string(atom->GetValence()));
    ++index;
  }
  return {numbers, charges, sums};
}

bool OpenGzip(qzmolistream& in, unsigned format, std::uint32_t flavor, const std::string& path) {
  return in.SetFormat(format) && in.SetFlavor(format, flavor) && in.SetGzip(true) && in.openstring(Slurp(path));
}

// The folder the fixture script gets our files in (QZ_OPENBABEL_INPUTS), else null.
const char* InputFolder() { return std::getenv("QZ_OPENBABEL_INPUTS"); }

void WriteInput(const std::string& name, const std::string& text) {
  std::ofstream(std::string(InputFolder()) + "/" + name, std::ios::binary) << text;
}

// Every record reads with the source's elements, charges and bond-order sums (pyrrole-like
// nitrogens, which Open Babel types "N.ar", stay neutral), and so does our MOL2 of it, also
// after Open Babel has read it and written it again.
TEST(OpenBabelMOL2, RecordsReadAsOpenBabelReadsTheSources) {
  const auto expected = Rows(QZ_TEST_DATA_DIR "/mol2_openbabel.txt");
  ASSERT_EQ(expected.size(), 975u);
  qzmolistream in;
  ASSERT_TRUE(OpenGzip(in, QZFormat::MOL2, 0x4000, QZ_TEST_DATA_DIR "/mol2_openbabel.mol2.gz"));
  QZMol mol;
  std::size_t record = 0;
  std::string ourFile;  // our MOL2 of the records
  for (; in.ReadGraphMol(*mol); ++record) {
    ASSERT_LT(record, expected.size());
    const auto& row = expected[record];
    EXPECT_EQ(std::string(mol->GetTitle()), row[0]);
    const std::vector<std::string> ours = Describe(*mol);
    EXPECT_EQ(ours, (std::vector<std::string>{row[1], row[2], row[3]})) << record << " " << row[0];
    QZMol back;
    std::string text;
    ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::MOL2, 0x400F, false, *mol));
    ASSERT_TRUE(QZReadMoleculeFromString(*back, QZFormat::MOL2, 0x4000, false, text));
    EXPECT_EQ(Describe(*back), ours) << row[0];
    ourFile += text;
    mol->Clear();
  }
  EXPECT_EQ(record, expected.size());

  // Open Babel's MOL2 of our MOL2. Open Babel types the ring atoms of some fused systems
  // (purines, nitrosopyrimidines) "C.3" and "N.pl3" while keeping their "ar" bonds; an
  // "N.pl3" on two aromatic bonds is charged only where its system needs it, so these
  // read as the sources too.
  if (InputFolder() != nullptr) {
    WriteInput("mol2_openbabel_ours.mol2", ourFile);
    GTEST_SKIP() << "wrote our MOL2 for Open Babel";
  }
  Testing::ExpectCommittedInput(ourFile, "mol2_openbabel_ours.mol2.gz");
  ASSERT_TRUE(OpenGzip(in, QZFormat::MOL2, 0x4000, QZ_TEST_DATA_DIR "/mol2_openbabel_ours_openbabel.mol2.gz"));
  std::size_t index = 0;
  for (; index < expected.size() && in.ReadGraphMol(*mol); ++index) {
    const auto& row = expected[index];
    EXPECT_EQ(Describe(*mol), (std::vector<std::string>{row[1], row[2], row[3]})) << index << " " << row[0];
    mol->Clear();
  }
  EXPECT_EQ(index, expected.size());
}

// MOL2 files of other programs (tests/data/make_mol2_real_fixture.py) read with Open Babel's
// elements and bond-order sums. Charges differ in the records below, all by one rule:
// after reading, charges come from valence, so a nitrogen of four bonds is N+, an oxygen
// of one bond without hydrogen O-, a sulfur of four single bonds S2+; Open Babel leaves
// those atoms neutral. A C.2 carbon of three single bonds (LIM) reads neutral in both.
TEST(OpenBabelMOL2, RealFilesReadAsOpenBabelReadsThem) {
  const auto expected = Rows(QZ_TEST_DATA_DIR "/mol2_real.txt");
  ASSERT_EQ(expected.size(), 22u);
  const std::map<std::string, std::string> chargedByValence = {
      {"AMHTAR01", "5:-1"},
      {"AMPTRB10", "0:1"},
      {"ARGIND11", "22:1 25:-1"},
      {"BAOXLM01", "1:-1 5:-1"},
      {"BBSPRT10", "2:2 4:-1 5:-1"},
      {"BEWCUB", "33:1 34:-1"},
      {"BEWKUJ04", "0:2 1:-1 2:-1 3:-1 5:1"},
      {"BIHKEI01", "0:-1 3:1"},
      {"BIPJUF10", "9:1 10:-1 12:1 13:-1"},
      {"BIPYCL01", "0:1 6:1"},
  };
  qzmolistream in;
  ASSERT_TRUE(OpenGzip(in, QZFormat::MOL2, 0x4000, QZ_TEST_DATA_DIR "/mol2_real.mol2.gz"));
  QZMol mol;
  std::size_t record = 0;
  for (; in.ReadGraphMol(*mol); ++record) {
    ASSERT_LT(record, expected.size());
    const auto& row = expected[record];
    EXPECT_EQ(std::string(mol->GetTitle()), row[1]) << row[0];
    const std::vector<std::string> ours = Describe(*mol);
    EXPECT_EQ(ours[0], row[2]) << row[0] << " " << row[1];
    EXPECT_EQ(ours[2], row[4]) << row[0] << " " << row[1];
    const auto differing = chargedByValence.find(row[1]);
    EXPECT_EQ(ours[1], differing != chargedByValence.end() ? differing->second : row[3]) << row[0] << " " << row[1];
    mol->Clear();
  }
  EXPECT_EQ(record, expected.size());
}

// The heavy atoms of a molecule as (element, charge, valence with hydrogens) and its
// formula: what must survive a trip through another program's reader.
std::string HeavyAtoms(const QZMolBase& mol) {
  std::string text;
  QZGetMolecularFormula(text, mol, false);
  for (const QZAtomBase* atom : Atoms(mol)) {
    if (atom->GetAtomicNum() == 1) continue;
    text += ' ';
    text += std::to_string(atom->GetAtomicNum());
    text += '/';
    text += std::to_string(atom->GetFormalCharge());
    text += '/';
    text += std::to_string(atom->GetValence());
  }
  return text;
}

// Our MOL2 of the SD sources, read by Open Babel and written as SD, gives the sources'
// elements, charges, formulas and bond orders, except in the 68 records that carry charges
// a reader must take from the file rather than from the types (charge-separated nitro
// groups, N-oxides): Open Babel reads formal charges from a UNITY_ATOM_ATTR section, which
// our records do not have, and reads those atoms neutral (an oxygen of one bond gets a
// hydrogen). Our own reader gets them from valence (RecordsReadAsOpenBabelReadsTheSources).
TEST(OpenBabelMOL2, OurMOL2OfTheSDSourcesReadsBackInOpenBabel) {
  std::string ourFile;
  std::vector<std::string> sources;
  std::vector<bool> sourceCharged;
  for (const char* path : Testing::kSDFiles) {
    qzmolistream in;
    if (!in.open(path)) GTEST_SKIP() << path << " is missing";
    QZMol mol;
    while (QZReadMolecule(in, *mol)) {
      std::string text;
      ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::MOL2, 0x400F, false, *mol));
      ourFile += text;
      sources.push_back(HeavyAtoms(*mol));
      bool charged = false;
      for (const QZAtomBase* atom : Atoms(*mol)) charged = charged || atom->GetFormalCharge() != 0;
      sourceCharged.push_back(charged);
      mol->Clear();
    }
  }
  ASSERT_EQ(sources.size(), 975u);
  if (InputFolder() != nullptr) {
    WriteInput("mol2_sources_ours.mol2", ourFile);
    GTEST_SKIP() << "wrote our MOL2 of the sources for Open Babel";
  }
  Testing::ExpectCommittedInput(ourFile, "mol2_sources_ours.mol2.gz");
  qzmolistream back;
  ASSERT_TRUE(back.open(QZ_TEST_DATA_DIR "/mol2_sources_ours_openbabel.sdf.gz"));
  QZMol mol;
  std::size_t record = 0;
  std::size_t same = 0;
  for (; record < sources.size() && QZReadMolecule(back, *mol); ++record) {
    if (HeavyAtoms(*mol) == sources[record]) {
      ++same;
    } else {
      EXPECT_TRUE(sourceCharged[record]) << record << " " << mol->GetTitle() << "\n  ours   " << sources[record]
                                         << "\n  theirs " << HeavyAtoms(*mol);
    }
    mol->Clear();
  }
  EXPECT_EQ(record, sources.size());
  EXPECT_EQ(same, 907u);
}

TEST(OpenBabelXYZ, ElementsCoordinatesAndBonds) {
  const auto expected = Rows(QZ_TEST_DATA_DIR "/xyz_openbabel.txt");
  ASSERT_EQ(expected.size(), 412u);
  for (const std::uint32_t flavor : {0x4000u, 0x401Fu}) {
    qzmolistream in;
    ASSERT_TRUE(OpenGzip(in, QZFormat::XYZ, flavor, QZ_TEST_DATA_DIR "/xyz_openbabel.xyz.gz"));
    QZMol mol;
    std::size_t record = 0;
    for (; in.ReadGraphMol(*mol); ++record) {
      ASSERT_LT(record, expected.size());
      const auto& row = expected[record];
      EXPECT_EQ(Describe(*mol)[0], row[0]) << record;
      double sums[3] = {0, 0, 0};
      for (const QZAtomBase* atom : Atoms(*mol)) {
        double xyz[3];
        mol->GetCoords(atom, xyz);
        for (int k = 0; k < 3; ++k) sums[k] += xyz[k];
      }
      double want[3];
      std::istringstream(row[2]) >> want[0] >> want[1] >> want[2];
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(sums[k], want[k], 1e-3 * (1 + mol->NumAtoms())) << record;
      if (flavor == 0x401F) {
        EXPECT_EQ(std::to_string(mol->NumBonds()), row[1]) << record;
      }
      mol->Clear();
    }
    EXPECT_EQ(record, expected.size());
  }
}

// Signed volume of the tetrahedron a, b, c, d: kept by rotations, negated by mirrors.
double SignedVolume(const double* a, const double* b, const double* c, const double* d) {
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = b[k] - a[k];
    v[k] = c[k] - a[k];
    w[k] = d[k] - a[k];
  }
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Our Z-matrix decks of the 3D records, read back by Open Babel's MOPAC input reader,
// must give the source geometry up to a rotation and a shift: every distance and the
// handedness of every four consecutive atoms (a torsion sign error gives the mirror).
// Open Babel reads one deck per file; its XYZ of each deck follow one another in the fixture.
TEST(OpenBabelMOPAC, DecksReadBackAsTheSourceGeometry) {
  qzmolistream in;
  ASSERT_TRUE(OpenGzip(in, QZFormat::XYZ, 0x4000, QZ_TEST_DATA_DIR "/xyz_openbabel.xyz.gz"));
  const bool writeInputs = InputFolder() != nullptr;
  qzmolistream theirs;
  ASSERT_TRUE(writeInputs || OpenGzip(theirs, QZFormat::XYZ, 0x4000, QZ_TEST_DATA_DIR "/mopac_ours_openbabel.xyz.gz"));
  std::string decks;
  QZMol mol;
  std::size_t record = 0;
  for (; in.ReadGraphMol(*mol) && record < 412; ++record) {
    std::string text;
    ASSERT_TRUE(QZWriteMoleculeToString(text, QZFormat::MOPAC, 0x4000, false, *mol));
    decks += text;
    if (writeInputs) {
      WriteInput("mopac_ours_" + std::to_string(record) + ".mop", text);
      mol->Clear();
      continue;
    }
    QZMol back;
    ASSERT_TRUE(theirs.ReadGraphMol(*back)) << record;
    const std::vector<QZAtomBase*> a = Atoms(*mol);
    const std::vector<QZAtomBase*> b = Atoms(*back);
    ASSERT_EQ(a.size(), b.size()) << record;
    std::vector<double> p(3 * a.size()), q(3 * b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      mol->GetCoords(a[i], &p[3 * i]);
      back->GetCoords(b[i], &q[3 * i]);
    }
    double worstDistance = 0, worstVolume = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t j = i + 1; j < a.size(); ++j)
        worstDistance = std::max(worstDistance, std::fabs(Distance(&p[3 * i], &p[3 * j]) - Distance(&q[3 * i], &q[3 * j])));
    for (std::size_t i = 0; i + 3 < a.size(); ++i)
      worstVolume = std::max(worstVolume, std::fabs(SignedVolume(&p[3 * i], &p[3 * i + 3], &p[3 * i + 6], &p[3 * i + 9]) -
                                                    SignedVolume(&q[3 * i], &q[3 * i + 3], &q[3 * i + 6], &q[3 * i + 9])));
    EXPECT_LT(worstDistance, 2e-3) << record;
    EXPECT_LT(worstVolume, 2e-2) << record;
    mol->Clear();
  }
  EXPECT_EQ(record, 412u);
  if (writeInputs) GTEST_SKIP() << "wrote our decks for Open Babel";
  Testing::ExpectCommittedInput(decks, "mopac_ours.mop.gz");
  EXPECT_FALSE(theirs.ReadGraphMol(*mol)) << "Open Babel's file has more records than the decks";
}

}  // namespace
}  // namespace QZChem
