// The MDL reader on five SD files of rdkit-data (975 records) against RDKit's reading of
// them (tests/data/make_mdl_fixture.py), on RDKit's V3000 and aromatic-bond output of the
// same records, and the writer's round trip over all of them, with their own coordinates
// and drawn afresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/formats/mdl_test_util.h"
#include "chem/model/bond.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/stereo_3d.h"
#include "chem/smiles/smiles_test_util.h"
#include "chem/smiles/write_smiles_test_util.h"
#include "platform/file_stream.h"
#include "platform/gzip_stream.h"

namespace QZChem {
namespace {

using Testing::SplitFields;

// The order matters: ReadSources joins the files in this order, and the tests pair the result by
// position with the lines of mdl_rdkit.txt and with the records of the two .sdf.gz files. A change
// here needs those data files changed in step.
const std::pair<const char*, const char*> kSources[] = {
    {"nci", "/usr/share/RDKit/Data/NCI/first_200.props.sdf"},
    {"pubchem", "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf"},
    {"bzr", "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf"},
    {"egfr", "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"},
    {"cdk2", "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"},
};

// Reads the molecules of one file, through gzip when the path ends in ".gz". A file that does not
// open gives an empty vector and leaves *failed as it was, so a caller has to check the number of
// molecules and not just the failures.
std::vector<std::unique_ptr<QZGraphMolecule>> ReadFile(const std::string& path, unsigned* failed = nullptr) {
  auto file = std::make_unique<QZPlatform::qzifstream>();
  if (!file->rawopen(path.c_str())) return {};
  QZSystem::QZErrorCapture capture;
  Testing::ReadResult result;
  // The size test comes first because size() - 3 is unsigned and would wrap round on a shorter
  // path.
  if (path.size() > 3 && path.substr(path.size() - 3) == ".gz") {
    file->peek();  // a wrapper refuses a source that shows no byte yet
    // Declared after the file and in an inner block, so the gzip stream is destroyed before the
    // file stream it reads from.
    auto gz = std::make_unique<QZPlatform::qzigzstream>(file.get(), false);
    result = Testing::ReadAllMDL(*gz);
  } else {
    result = Testing::ReadAllMDL(*file);
  }
  if (failed != nullptr) *failed = result.failed;
  // The vector is a member of a local, which return does not move by itself, and a vector of
  // unique_ptr cannot be copied.
  return std::move(result.mols);
}

// A source that is not installed adds nothing and shifts the records after it, which is why the
// tests require 975 molecules before they pair by index.
std::vector<std::unique_ptr<QZGraphMolecule>> ReadSources() {
  std::vector<std::unique_ptr<QZGraphMolecule>> all;
  for (const auto& [name, path] : kSources)
    for (auto& mol : ReadFile(path)) all.push_back(std::move(mol));
  return all;
}

// Undoes the escapes that let a value with tabs or line breaks sit in one tab-separated line. The
// four characters a\nb become a, a line break and b. Any other character after a backslash stands
// for itself, and a lone backslash at the end of the text is kept.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    // Taking the escaped character here, past the loop's own step, keeps an escaped backslash from
    // starting a second escape: two backslashes and an n give one backslash and an n, not a line
    // break.
    const char c = text[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

// What both toolkits are compared on, as text per aspect.
struct Reading {
  // Elements are listed for all atoms in index order. Charges, isotopes and hydrogens list just
  // the atoms with a value other than zero, as "2:-1" for charge -1 on atom 2. Orders read "0-1:2"
  // for a double bond between atoms 0 and 1. Items are lines of tag=value.
  std::string dimension, atoms, bonds, elements, charges, isotopes, hydrogens, orders, items;
};

// An empty list is written "-" because the result is compared with columns taken unchanged from
// the RDKit text file. An empty string here would make records without charges or isotopes differ.
std::string Joined(const std::vector<std::string>& items) {
  if (items.empty()) return "-";
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

// Turns a molecule into comparable text. With withAromaticOrders false the aromatic bonds are
// missing from the orders, as two Kekule forms of one ring may place the double bonds differently;
// they still count in the number of bonds.
Reading Describe(const QZMolBase& mol, bool withAromaticOrders = true) {
  Reading r;
  r.dimension = std::to_string(mol.GetDimension());
  r.atoms = std::to_string(mol.NumAtoms());
  r.bonds = std::to_string(mol.NumBonds());
  std::vector<std::string> elements, charges, isotopes, hydrogens, orders;
  for (QZAtomBase* atom : Testing::Atoms(mol)) {
    const std::string idx = std::to_string(atom->GetIdx());
    elements.push_back(std::to_string(atom->GetAtomicNum()));
    if (atom->GetFormalCharge() != 0) charges.push_back(idx + ":" + std::to_string(atom->GetFormalCharge()));
    if (atom->GetIsotope() != 0) isotopes.push_back(idx + ":" + std::to_string(atom->GetIsotope()));
    if (atom->GetImplicitHCount() != 0) hydrogens.push_back(idx + ":" + std::to_string(atom->GetImplicitHCount()));
  }
  for (QZBondBase* bond : Testing::Bonds(mol)) {
    // The smaller index goes first, so a bond stored from 5 to 2 and one stored from 2 to 5 both
    // read "2-5".
    const unsigned a = std::min(bond->GetBeginIdx(), bond->GetEndIdx());
    const unsigned b = std::max(bond->GetBeginIdx(), bond->GetEndIdx());
    if (withAromaticOrders || !bond->IsAromatic())
      orders.push_back(std::to_string(a) + "-" + std::to_string(b) + ":" + std::to_string(bond->GetOrder()));
  }
  // The sort is on text, which puts "10-11:1" before "2-3:1". That does no harm as long as both
  // sides of a comparison are sorted the same way.
  std::sort(orders.begin(), orders.end());
  r.elements = Joined(elements);
  r.charges = Joined(charges);
  r.isotopes = Joined(isotopes);
  r.hydrogens = Joined(hydrogens);
  r.orders = Joined(orders);
  std::vector<std::string> items;
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetSDDataPairCopies(mol));
  for (; pairs->IsValid(); pairs->Next()) items.push_back(pairs->Target()->tag + "=" + pairs->Target()->value);
  // Sorted so that the order in which the data items are stored does not count as a difference.
  std::sort(items.begin(), items.end());
  for (const std::string& item : items) r.items += item + "\n";
  return r;
}

// The aspects in which two readings differ.
std::vector<std::string> Differences(const Reading& a, const Reading& b, bool items = true) {
  std::vector<std::string> out;
  auto check = [&](const char* what, const std::string& x, const std::string& y) {
    if (x != y) out.push_back(std::string(what) + ": " + x + " | " + y);
  };
  // The dimension is not compared here: the plain round trip checks it separately, and a 3D record
  // that is drawn afresh is meant to come back as 2D.
  check("atoms", a.atoms, b.atoms);
  check("bonds", a.bonds, b.bonds);
  check("elements", a.elements, b.elements);
  check("charges", a.charges, b.charges);
  check("isotopes", a.isotopes, b.isotopes);
  check("hydrogens", a.hydrogens, b.hydrogens);
  check("orders", a.orders, b.orders);
  if (items) check("items", a.items, b.items);
  return out;
}

TEST(MDLRdkitTest, RecordsReadAsRdkitReadsThem) {
  const auto mols = ReadSources();
  const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    std::ifstream in(QZ_TEST_DATA_DIR "/mdl_rdkit.txt");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }();
  ASSERT_EQ(lines.size(), 975u);
  ASSERT_EQ(mols.size(), 975u);
  unsigned centres = 0, compared2D = 0, compared3D = 0;
  std::vector<std::string> wrong, stereo;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Columns as used below: 0 labels the record in messages, 1 is the dimension, 2 to 7 go into
    // the Reading unchanged, 8 holds the bond orders, 9 the stereocentres, and from 10 on tags and
    // values alternate.
    const std::vector<std::string> f = SplitFields(lines[i], '\t');
    ASSERT_GE(f.size(), 10u) << lines[i];
    Reading rdkit;
    rdkit.atoms = f[2];
    rdkit.bonds = f[3];
    rdkit.elements = f[4];
    rdkit.charges = f[5];
    rdkit.isotopes = f[6];
    rdkit.hydrogens = f[7];
    std::vector<std::string> orders;
    bool aromatic = false;
    for (const std::string& item : SplitFields(f[8], ',')) {
      // An item ending in 4 is an aromatic bond, so "0-1:4" is dropped and "1-2:1" kept. One such
      // bond in the record also makes Describe leave out the aromatic orders on our side, so that
      // both lists lack them.
      aromatic = aromatic || item.back() == '4';
      if (item.back() != '4') orders.push_back(item);
    }
    std::sort(orders.begin(), orders.end());
    rdkit.orders = Joined(orders);
    std::vector<std::string> items;
    // A line of exactly ten columns has no items. Testing k + 1 keeps a tag without a value from
    // reading past the end.
    for (std::size_t k = 10; k + 1 < f.size(); k += 2) items.push_back(Unescaped(f[k]) + "=" + Unescaped(f[k + 1]));
    std::sort(items.begin(), items.end());
    for (const std::string& item : items) rdkit.items += item + "\n";

    QZMolBase& mol = *mols[i];
    // Differences are gathered rather than asserted one by one, so a single run lists them for all
    // the records.
    for (const std::string& d : Differences(Describe(mol, !aromatic), rdkit)) wrong.push_back(f[0] + " " + d);

    // Centres: on 2D records from the wedges, on 3D ones after stereo from the coordinates.
    if (f[9] == "-" || mol.GetDimension() != std::stoul(f[1])) continue;
    if (mol.GetDimension() == 3) {
      QZSystem::QZErrorCapture capture;
      // Perception sets stereo on the molecule itself, so it comes after Describe has compared the
      // molecule as it was read.
      QZ3DToAtomStereo(mol);
      ++compared3D;
    } else {
      ++compared2D;
    }
    const std::vector<QZAtomBase*> atoms = Testing::Atoms(mol);
    // An item such as "5=R/2,4,7" names atom 5, its label and its neighbours in the order the
    // label refers to. R is expected as clockwise over neighbours 2, 4, 7 and any other letter as
    // anticlockwise.
    for (const std::string& item : SplitFields(f[9], ';')) {
      const std::size_t eq = item.find('='), slash = item.find('/');
      const unsigned at = static_cast<unsigned>(std::stoul(item.substr(0, eq)));
      std::vector<QZAtomBase*> nbrs;
      // at() throws on an index the molecule does not have, so a bad line ends the test instead of
      // reading outside the vector.
      for (const std::string& n : SplitFields(item.substr(slash + 1), ',')) nbrs.push_back(atoms.at(std::stoul(n)));
      const unsigned expected = item[eq + 1] == 'R' ? StereoValue::Clockwise : StereoValue::Anticlockwise;
      ++centres;
      if (atoms.at(at)->GetStereo(nbrs, StereoKind::Atom) != expected) stereo.push_back(f[0] + " atom " + item);
    }
  }
  std::string list;
  for (const std::string& w : wrong) list += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " differences:" << list;
  std::cout << centres << " centres of " << compared2D << " 2D and " << compared3D << " 3D records compared\n";
  EXPECT_EQ(compared2D, 2u);  // the only 2D records of the five files with stereocentres
  list.clear();
  for (const std::string& w : stereo) list += "\n  " + w;
  EXPECT_TRUE(stereo.empty()) << stereo.size() << " centres differ:" << list;
}

// Sums implicit hydrogens only; hydrogens present as atoms are not added. Equal sums with
// different per-atom lists mean that hydrogens moved but none was gained or lost.
unsigned TotalHydrogens(const QZMolBase& mol) {
  unsigned n = 0;
  for (const QZAtomBase* atom : Testing::Atoms(mol)) n += atom->GetImplicitHCount();
  return n;
}

// Some nitrogen with a hydrogen in the original lies on a bond of aromatic type in the
// aromatic output.
bool HasAromaticNH(const QZMolBase& original, const QZMolBase& aromatic) {
  // Atoms are paired by index, so both molecules must list them in the same order. The original
  // says which nitrogen carries an implicit hydrogen, the aromatic molecule which bonds are of
  // aromatic type.
  const std::vector<QZAtomBase*> atoms = Testing::Atoms(original);
  const std::vector<QZAtomBase*> typed = Testing::Atoms(aromatic);
  for (std::size_t i = 0; i < atoms.size() && i < typed.size(); ++i) {
    if (atoms[i]->GetAtomicNum() != 7 || atoms[i]->GetImplicitHCount() == 0) continue;
    for (const QZBondBase* bond : Testing::Bonds(aromatic))
      if (bond->GetIntType() == 5 && (bond->GetBeginAtom() == typed[i] || bond->GetEndAtom() == typed[i])) return true;
  }
  return false;
}

TEST(MDLRdkitTest, RdkitsV3000AndAromaticOutputReadLikeTheOriginals) {
  const auto originals = ReadSources();
  unsigned failed = 0;
  const auto v3000 = ReadFile(QZ_TEST_DATA_DIR "/mdl_rdkit_v3000.sdf.gz", &failed);
  EXPECT_EQ(failed, 0u);
  // The same counter is used again, so the check for the V3000 file has to come before this call
  // overwrites it.
  const auto aromatic = ReadFile(QZ_TEST_DATA_DIR "/mdl_rdkit_aromatic.sdf.gz", &failed);
  EXPECT_EQ(failed, 0u);
  // These are fatal because the loop indexes the three vectors with one i.
  ASSERT_EQ(originals.size(), 975u);
  ASSERT_EQ(v3000.size(), 975u);
  ASSERT_EQ(aromatic.size(), 975u);
  std::vector<std::string> wrong;
  unsigned tautomers = 0;
  for (std::size_t i = 0; i < originals.size(); ++i) {
    const Reading original = Describe(*originals[i]);
    // RDKit writes its own Kekule structure: the orders of aromatic bonds may differ.
    for (const std::string& d : Differences(Describe(*v3000[i], false), Describe(*originals[i], false), false))
      wrong.push_back("V3000 " + std::to_string(i) + " " + d);
    // From the aromatic file just charges and hydrogens are compared, and the bond orders are left
    // alone.
    const Reading kekule = Describe(*aromatic[i]);
    if (kekule.charges != original.charges) wrong.push_back("aromatic " + std::to_string(i) + " charges");
    if (kekule.hydrogens == original.hydrogens) continue;
    // Aromatic bond types do not say which aromatic nitrogen of a ring system with an odd
    // number of atoms carries its hydrogen (imidazoles, pyrazoles, triazoles); nothing in
    // the file tells the tautomers apart. Those records keep their number of hydrogens.
    if (TotalHydrogens(*aromatic[i]) == TotalHydrogens(*originals[i]) && HasAromaticNH(*originals[i], *aromatic[i]))
      ++tautomers;
    else
      wrong.push_back("aromatic " + std::to_string(i) + " " + kekule.hydrogens + " | " + original.hydrogens);
  }
  std::cout << tautomers << " records with aromatic N-H whose hydrogen the aromatic bond types do not place\n";
  // The bound keeps a general misplacing of hydrogens from passing as tautomers.
  EXPECT_LE(tautomers, 40u);
  std::string list;
  for (const std::string& w : wrong) list += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " differences:" << list;
}

}  // namespace
}  // namespace QZChem

namespace QZChem {
namespace {

// Every centre's stereo over its neighbours in index order, hydrogens last.
std::string Centres(const QZMolBase& mol) {
  // Builds text such as "3:1 7:2 ", atom index and stereo value. Centres whose value comes back as
  // 0 are left out.
  std::string out;
  for (QZAtomBase* atom : Testing::Atoms(mol)) {
    if (!atom->HasStereoSpecified(StereoKind::Atom)) continue;
    std::vector<QZAtomBase*> nbrs = Testing::Neighbours(*atom);
    // A stereo value has meaning only for a given neighbour order, and the order in which an atom
    // yields its neighbours may change when a record is written and read. Sorting by index gives
    // both molecules the same reference.
    std::stable_sort(nbrs.begin(), nbrs.end(), [](const QZAtomBase* a, const QZAtomBase* b) {
      // For hydrogen a and carbon b this returns false, which puts the hydrogen behind.
      if (a->IsHydrogen() != b->IsHydrogen()) return b->IsHydrogen();
      return a->GetIdx() < b->GetIdx();
    });
    const unsigned value = atom->GetStereo(nbrs, StereoKind::Atom);
    if (value != 0) out += std::to_string(atom->GetIdx()) + ":" + std::to_string(value) + " ";
  }
  return out;
}

TEST(MDLRdkitTest, EveryRecordWrittenReadsBackEqual) {
  auto mols = ReadSources();
  ASSERT_EQ(mols.size(), 975u);
  std::vector<std::string> wrong;
  // The two flavors differ in the bit 0x8 alone. Both passes use the same molecules, so the second
  // starts from what the first write left in them.
  for (const std::uint32_t flavor : {0x4117u, 0x411Fu}) {
    for (std::size_t i = 0; i < mols.size(); ++i) {
      // Taken before the write, because the writer may change the molecule it is given.
      const Reading before = Describe(*mols[i]);
      std::string text;
      {
        QZSystem::QZErrorCapture capture;  // flat centres of 3D records are warned about
        text = Testing::WriteSDRecord(*mols[i], flavor);
      }
      // The stereo written is that of the molecule as the writer prepared it (parities
      // from the 3D coordinates, or from the wedges of a 2D record).
      const std::string centres = Centres(*mols[i]);
      const auto read = Testing::ReadFirstMDL(text);
      // A record that does not read back is noted and passed over, so the remaining ones are still
      // checked.
      if (!read.mol) {
        wrong.push_back(std::to_string(i) + " unreadable");
        continue;
      }
      const Reading after = Describe(*read.mol);
      for (const std::string& d : Differences(after, before)) wrong.push_back(std::to_string(i) + " " + d);
      if (Centres(*read.mol) != centres) wrong.push_back(std::to_string(i) + " centres " + Centres(*read.mol) + " | " + centres);
      if (after.dimension != before.dimension) wrong.push_back(std::to_string(i) + " dimension");
    }
  }
  std::string list;
  for (const std::string& w : wrong) list += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " differences:" << list;
}

// Each record written with its own coordinates and again without them, so that the
// writer draws it: the drawing, with its wedges and double bonds alone (parities blanked),
// reads back with the same atoms, bonds and stereo.
TEST(MDLRdkitTest, EveryRecordDrawnAfreshReadsBackWithItsStereo) {
  auto mols = ReadSources();
  ASSERT_EQ(mols.size(), 975u);
  std::vector<std::string> wrong;
  unsigned withStereo = 0;
  for (std::size_t i = 0; i < mols.size(); ++i) {
    std::string text;
    {
      QZSystem::QZErrorCapture capture;  // flat centres of 3D records are warned about
      text = Testing::WriteSDRecord(*mols[i], 0x4117);
    }
    // The same text is read twice: one molecule stays as the reference, the other loses its
    // coordinates.
    const auto own = Testing::ReadFirstMDL(text);
    auto undrawn = Testing::ReadFirstMDL(text);
    if (!own.mol || !undrawn.mol) {
      wrong.push_back(std::to_string(i) + " unreadable");
      continue;
    }
    const double zero[3] = {0.0, 0.0, 0.0};
    for (QZAtomBase* atom : Testing::Atoms(*undrawn.mol)) undrawn.mol->SetCoords(atom, zero);
    undrawn.mol->SetDimension(0);
    std::string drawnText = Testing::WriteSDRecord(*undrawn.mol, 0x4117);
    // Blank the atom parities (columns 40-42 of the V2000 atom lines).
    const std::vector<std::string> lines = SplitFields(drawnText, '\n');
    // The first three columns of the fourth line hold the atom count. A text of fewer than four
    // lines counts as no atoms, so nothing is blanked.
    const std::size_t atoms = lines.size() > 3 ? std::stoul(lines[3].substr(0, 3)) : 0;
    // The offset at follows the start of line a by adding the line's length and its line break.
    // Column 40 is offset 39. Three characters replace three, so the offsets of the later lines
    // stay right, and lines that end before column 42 are left alone.
    for (std::size_t a = 0, at = 0; a < lines.size(); at += lines[a++].size() + 1)
      if (a >= 4 && a < 4 + atoms && lines[a].size() >= 42) drawnText.replace(at + 39, 3, "  0");
    const auto drawn = Testing::ReadFirstMDL(drawnText);
    if (!drawn.mol) {
      wrong.push_back(std::to_string(i) + " drawing unreadable");
      continue;
    }
    if (drawn.mol->GetDimension() != 2) wrong.push_back(std::to_string(i) + " not drawn");
    for (const std::string& d : Differences(Describe(*drawn.mol), Describe(*own.mol)))
      wrong.push_back(std::to_string(i) + " " + d);
    const std::string centres = Centres(*own.mol);
    withStereo += centres.empty() ? 0 : 1;
    if (Centres(*drawn.mol) != centres) wrong.push_back(std::to_string(i) + " centres " + Centres(*drawn.mol) + " | " + centres);
    if (Testing::Write(*drawn.mol) != Testing::Write(*own.mol))
      wrong.push_back(std::to_string(i) + " " + Testing::Write(*drawn.mol) + " | " + Testing::Write(*own.mol));
  }
  // Ensures that the comparison of centres had real centres to work on, as two empty strings are
  // equal too.
  EXPECT_GT(withStereo, 100u);
  std::string list;
  for (const std::string& w : wrong) list += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " differences:" << list;
}

}  // namespace
}  // namespace QZChem
