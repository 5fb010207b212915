// Secondary structure of three rdkit-data proteins, read as a PDB reader would (bonds,
// bond orders, hydrogen counts and charges from the coordinates), against DSSP's
// assignment and the files' HELIX and SHEET records
// (tests/data/make_secondary_structure_fixture.py).

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "chem/model/pdb_atom_predicates.h"
#include "chem/model/residue.h"
#include "chem/perceive/bond_orders_3d.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/formal_charges.h"
#include "chem/perceive/implicit_hydrogens.h"
#include "chem/perceive/pdb_fixture.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/secondary_structure.h"

namespace QZChem {
namespace {

// chain, number, insertion code
using Key = std::tuple<char, int, char>;

// Leaves a blank insertion code out, so chain A residue 52 gives "A52" and the same residue with
// insertion code B gives "A52B". The residue column of the known-differences list has to be
// written in this form, because the lookup there compares text.
std::string Label(const Key& k) {
  std::string out(1, std::get<0>(k));
  out += std::to_string(std::get<1>(k));
  if (std::get<2>(k) != ' ') out += std::get<2>(k);
  return out;
}

// Both ends belong to the range. The keys are matched by equality against DSSP's residue list and
// never compared by size, so numbering with gaps or insertion codes needs no special care.
struct Range {
  Key first;
  Key last;
};

struct Reference {
  std::vector<std::pair<Key, char>> dssp;  // in DSSP's order
  std::vector<Range> helices, strands;     // HELIX and SHEET records
};

// The data columns are split at white space, so a blank chain or insertion code could not be read
// as a field of its own; an underscore stands in for it.
char Blank(const std::string& field) { return field == "_" ? ' ' : field[0]; }

// A P line opens a structure and the D, H and other range lines after it go to that structure, so
// P has to come first.
std::map<std::string, Reference> ReadReference() {
  std::ifstream in(QZ_TEST_DATA_DIR "/secondary_structure.txt");
  std::map<std::string, Reference> out;
  // Points into the map. Later insertions leave it valid, since std::map does not move its
  // elements.
  Reference* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "P") {
      std::string name;
      fields >> name;
      current = &out[name];
    } else if (tag == "D") {
      std::string chain, icode, letter;
      int number;
      fields >> chain >> number >> icode >> letter;
      current->dssp.push_back({{Blank(chain), number, Blank(icode)}, letter[0]});
    } else {
      // Any tag other than P and D is read as a range: H goes to the helices, everything else to
      // the strands.
      std::string c1, i1, c2, i2;
      int n1, n2;
      fields >> c1 >> n1 >> i1 >> c2 >> n2 >> i2;
      const Range r{{Blank(c1), n1, Blank(i1)}, {Blank(c2), n2, Blank(i2)}};
      (tag == "H" ? current->helices : current->strands).push_back(r);
    }
  }
  return out;
}

// The residues' packed values, read from the first alpha carbon of each.
std::map<Key, unsigned> Perceived(const Testing::PdbStructure& s) {
  auto mol = s.Build();
  // Each step works on what the earlier ones left in the molecule: bonds first, then ring flags,
  // bond orders, hydrogen counts and charges. Secondary structure comes last, and is forced so
  // that an earlier result is not reused.
  QZDetermineConnectivity(*mol, true);
  QZAssignRingFlags(*mol);
  QZAssignBondOrdersFromGeometry(*mol);
  QZAssignImplicitHydrogenCounts(*mol);
  QZAssignFormalChargesFromValence(*mol);
  EXPECT_TRUE(QZPerceiveSecondaryStructure(*mol, true)) << s.name;
  std::map<Key, unsigned> out;
  std::unique_ptr<QZAtomIter> atoms(mol->GetAtoms(QZIsCAlpha()));
  for (; atoms->IsValid(); atoms->Next()) {
    const QZResidue& r = QZAtomGetResidue(*atoms->Target());
    // emplace keeps the first value when a key turns up again. The mask leaves the kind and drops
    // the serial number above it: 778, which is kind 10 with serial 3, becomes 10.
    out.emplace(Key{r.GetChainID()[0], r.GetResidueNumber(), r.GetInsertCode()},
                static_cast<unsigned>(r.GetSecondaryStructure()) & 0xFF);
  }
  return out;
}

enum class Class { None, Helix, Strand };

// Tests single bits instead of comparing whole values, so variants of a helix or strand fall into
// one class. A kind with neither bit, such as a turn, counts as None.
Class OfKind(unsigned kind) {
  if (kind & QZSecondaryStructureKind::Strand) return Class::Strand;
  if (kind & QZSecondaryStructureKind::Helix) return Class::Helix;
  return Class::None;
}

// DSSP's alpha, 3-10 and pi helices count as one class. Its turns, bends and isolated bridges (T,
// S, B) fall through to None, as does a residue without a letter of its own.
Class OfLetter(char letter) {
  if (letter == 'H' || letter == 'G' || letter == 'I') return Class::Helix;
  if (letter == 'E') return Class::Strand;
  return Class::None;
}

const char* Name(Class c) { return c == Class::Helix ? "helix" : c == Class::Strand ? "strand" : "none"; }

// Known differences from DSSP: "name residue", each with the rule that explains it.
std::map<std::string, std::string> ReadKnown() {
  std::ifstream in(QZ_TEST_DATA_DIR "/secondary_structure_known.txt");
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, residue, reason;
    fields >> name >> residue;
    // Skips the blanks after the residue, then takes the rest of the line, so a reason may contain
    // spaces.
    std::getline(fields >> std::ws, reason);
    out[name + " " + residue] = reason;
  }
  return out;
}

// The residues of the ranges, in the order DSSP lists them.
std::set<Key> InRanges(const Reference& ref, const std::vector<Range>& ranges) {
  // A set, so a residue covered by two overlapping records is counted once.
  std::set<Key> out;
  for (const Range& r : ranges) {
    // Walks DSSP's list from the first key to the last. A range whose first key is not in the list
    // adds nothing; one whose last key is missing runs on to the end of the list.
    bool inside = false;
    for (const auto& [key, letter] : ref.dssp) {
      inside |= key == r.first;
      if (inside) out.insert(key);
      if (key == r.last) break;
    }
  }
  return out;
}

TEST(SecondaryStructureRealDataTests, HelicesAndStrandsAsDsspFindsThem) {
  const std::vector<Testing::PdbStructure> structures = Testing::ReadPdbFixture();
  const std::map<std::string, Reference> references = ReadReference();
  ASSERT_EQ(references.size(), 3u);
  const std::map<std::string, std::string> known = ReadKnown();
  std::set<std::string> differing;
  unsigned checked = 0;
  for (const Testing::PdbStructure& s : structures) {
    const auto ref = references.find(s.name);
    if (ref == references.end()) continue;
    ++checked;
    const std::map<Key, unsigned> ours = Perceived(s);
    unsigned same = 0, compared = 0, extraHelix = 0, extraStrand = 0;
    for (const auto& [key, letter] : ref->second.dssp) {
      const auto it = ours.find(key);
      // Ends the whole test when a residue is missing, which is why the at() lookups further down
      // can rely on finding each key taken from DSSP's list.
      ASSERT_NE(it, ours.end()) << s.name << " " << Label(key);
      ++compared;
      const Class theirs = OfLetter(letter);
      const Class mine = OfKind(it->second);
      if (mine == theirs) {
        ++same;
        continue;
      }
      // The classes differ here, so with None on DSSP's side ours is helix or strand. Residues
      // that only DSSP assigns are not counted in either number.
      if (theirs == Class::None) (mine == Class::Helix ? extraHelix : extraStrand) += 1;
      const std::string id = s.name + " " + Label(key);
      // Recorded for known differences too, because the check after the loop needs to see which
      // entries of the list still occur.
      differing.insert(id);
      EXPECT_TRUE(known.count(id)) << id << ": DSSP " << letter << ", here kind " << it->second << " ("
                                   << Name(mine) << ")";
    }
    // The files' HELIX and SHEET records.
    std::map<Key, char> letters(ref->second.dssp.begin(), ref->second.dssp.end());
    unsigned inHelixRecords = 0, helixRecordResidues = 0, inSheetRecords = 0, sheetRecordResidues = 0;
    unsigned dsspInHelixRecords = 0, dsspInSheetRecords = 0;
    for (const Key& key : InRanges(ref->second, ref->second.helices)) {
      ++helixRecordResidues;
      inHelixRecords += OfKind(ours.at(key)) == Class::Helix;
      dsspInHelixRecords += OfLetter(letters.at(key)) == Class::Helix;
    }
    for (const Key& key : InRanges(ref->second, ref->second.strands)) {
      ++sheetRecordResidues;
      inSheetRecords += OfKind(ours.at(key)) == Class::Strand;
      dsspInSheetRecords += OfLetter(letters.at(key)) == Class::Strand;
    }
    // Measured when written: a drop is a regression.
    EXPECT_GE(same * 100, compared * 95) << s.name;
    // The slack is in residues: if DSSP has 40 helix residues inside the records, 38 here still
    // pass. It is added on the left because subtracting from an unsigned count below 2 would wrap
    // around.
    EXPECT_GE(inHelixRecords + 2, dsspInHelixRecords) << s.name;
    EXPECT_GE(inSheetRecords + 4, dsspInSheetRecords) << s.name;
    std::cout << s.name << ": " << same << " of " << compared << " residues in DSSP's class (" << extraHelix
              << " helix and " << extraStrand << " strand residues found here only); HELIX records "
              << inHelixRecords << " of " << helixRecordResidues << " (DSSP " << dsspInHelixRecords << "), SHEET records "
              << inSheetRecords << " of " << sheetRecordResidues << " (DSSP " << dsspInSheetRecords << ")\n";
  }
  EXPECT_EQ(checked, 3u);
  // Keeps the list from going stale: an entry that no longer differs fails the test, as does one
  // whose name or residue matches nothing compared.
  for (const auto& [id, reason] : known)
    if (!differing.count(id)) ADD_FAILURE() << id << " agrees with DSSP now: drop it from the known list";
}

}  // namespace
}  // namespace QZChem
