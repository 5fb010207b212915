// Residue perception on real protein files, from their graphs alone, against what the files
// say and what Open Babel's chain perception gives on the same graphs (fixture written by
// tests/data/make_residue_fixture.py).

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/model/residue.h"
#include "chem/residue/perceive_residues.h"

namespace QZChem {
namespace {

// Rebuilds proteins from a fixture as bare graphs of elements and bonds, perceives their residues
// and compares the result with the names and numbers the file gives. ReadFixture fills the Protein
// records, Perceive makes the molecule, and the tests then walk atoms and records side by side by
// index. Before names are compared, helpers bring both sides to one spelling and merge names that
// symmetry makes interchangeable. Differences in incomplete or non-standard residues are printed,
// not failed.
struct FileAtom {
  unsigned element;
  std::string residue;
  int number;
  std::string chain;
  std::string name;
  char altloc;
  std::string peer;
};

// Each bond holds two indices into atoms, counted from 0 within this protein, and then the order.
struct Protein {
  std::string name;
  std::vector<FileAtom> atoms;
  std::vector<std::array<unsigned, 3>> bonds;
};

// The fixture is read with >>, which splits at blanks, so a blank inside a field is written as an
// underscore: "_CA_" becomes " CA ".
std::string Unblank(std::string text) {
  for (char& c : text)
    if (c == '_') c = ' ';
  return text;
}

// Text of blanks alone gives an empty string; past that check a last non-blank character must
// exist, so the length cannot go wrong. "  T" becomes "T".
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// An A or B line belongs to the protein of the latest P line, so a P line must come first. If the
// fixture cannot be opened the list is empty, and the assertions at the start of the tests stop
// them.
std::vector<Protein> ReadFixture() {
  std::vector<Protein> out;
  gzFile file = gzopen(QZ_TEST_DATA_DIR "/residue_proteins.txt.gz", "rb");
  if (file == nullptr) return out;
  char line[512];
  while (gzgets(file, line, sizeof line) != nullptr) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "P") {
      out.emplace_back();
      in >> out.back().name;
    } else if (kind == "A") {
      FileAtom a;
      // The insertion code is read just to keep the following fields in step; it is not stored.
      std::string icode, altloc;
      in >> a.element >> a.residue >> a.number >> icode >> a.chain >> a.name >> altloc >> a.peer;
      a.residue = Unblank(a.residue);
      a.chain = Unblank(a.chain);
      a.name = Unblank(a.name);
      // An underscore here becomes a blank, which the tests take as no alternate location.
      a.altloc = Unblank(altloc)[0];
      a.peer = Unblank(a.peer);
      out.back().atoms.push_back(a);
    } else if (kind == "B") {
      std::array<unsigned, 3> b{};
      in >> b[0] >> b[1] >> b[2];
      out.back().bonds.push_back(b);
    }
  }
  gzclose(file);
  return out;
}

// The molecule's atoms in fixture order, perceived.
std::vector<QZAtomBase*> Perceive(const Protein& protein, QZGraphMolecule& mol) {
  // Perception reorders the molecule's atoms, so these pointers are collected before it: atoms[i]
  // stays the partner of protein.atoms[i], which an index into the molecule would not.
  std::vector<QZAtomBase*> atoms;
  for (const FileAtom& a : protein.atoms) atoms.push_back(mol.NewAtom(a.element));
  // Order 5 goes in as a single bond and the other orders as written.
  for (const auto& b : protein.bonds) mol.NewBond(atoms[b[0]], atoms[b[1]], b[2] == 5 ? 1 : b[2]);
  QZPerceiveResidues(mol, 0);
  return atoms;
}

// Atom names of atoms that are equivalent by symmetry share one spelling.
std::string Equivalent(const std::string& residue, std::string name) {
  static const std::map<std::string, std::set<std::string>> pairs = {
      {"LEU", {" CD1", " CD2"}}, {"VAL", {" CG1", " CG2"}}, {"ASP", {" OD1", " OD2"}}, {"GLU", {" OE1", " OE2"}},
      {"ARG", {" NH1", " NH2"}}, {"PHE", {" CD1", " CD2", " CE1", " CE2"}},
      {"TYR", {" CD1", " CD2", " CE1", " CE2"}}};
  const auto it = pairs.find(residue);
  // Only names from the set are changed, and these have four characters, so index 3 exists. Both
  // CD1 and CD2 of PHE become " CD*", while CE1 and CE2 become " CE*"; an atom in the wrong ring
  // position still differs.
  if (it != pairs.end() && it->second.count(name) != 0) name[3] = '*';
  // The two oxygens of a terminal carboxylate, and of a phosphate.
  if (name == " OXT") name = " O  ";
  if (name == " O1P" || name == " O2P") name = " O*P";
  return name;
}

// The result points into proteins, so it is valid only while that vector lives unchanged.
const Protein* Find(const std::vector<Protein>& proteins, const std::string& name) {
  for (const Protein& p : proteins)
    if (p.name == name) return &p;
  return nullptr;
}

TEST(PerceiveResiduesRealDataTests, UbiquitinMatchesTheFile) {
  const std::vector<Protein> proteins = ReadFixture();
  const Protein* ubi = Find(proteins, "1ubi");
  ASSERT_NE(ubi, nullptr);
  QZGraphMolecule mol;
  const std::vector<QZAtomBase*> atoms = Perceive(*ubi, mol);
  int water = 0;
  unsigned peerAgrees = 0;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const FileAtom& f = ubi->atoms[i];
    const QZResidue& r = QZAtomGetResidue(*atoms[i]);
    // This counts water too and compares the names with their blanks, hence the final comparison
    // with the number of all atoms.
    if (r.GetName() == f.peer) ++peerAgrees;
    if (f.residue == "HOH") {
      EXPECT_EQ(r.GetName(), "HOH");
      // The increment sits inside the expectation: waters must be numbered 1, 2, ... in file
      // order, with a blank chain, whatever number the file gives them. The total is checked after
      // the loop.
      EXPECT_EQ(r.GetResidueNumber(), ++water);
      EXPECT_EQ(r.GetChainID(), " ");
      continue;
    }
    EXPECT_EQ(r.GetName(), f.residue) << i;
    EXPECT_EQ(r.GetResidueNumber(), f.number) << i;
    EXPECT_EQ(r.GetChainID(), f.chain) << i;
    EXPECT_EQ(Equivalent(f.residue, atoms[i]->GetName()), Equivalent(f.residue, f.name)) << i << " " << f.residue;
  }
  EXPECT_EQ(water, 81);
  EXPECT_EQ(peerAgrees, atoms.size());  // Open Babel names every atom's residue alike
}

// Heavy atoms of the complete standard residues (OXT aside).
const std::map<std::string, unsigned> kHeavyAtoms = {
    {"ALA", 5}, {"ARG", 11}, {"ASN", 8}, {"ASP", 8}, {"CYS", 6}, {"GLN", 9}, {"GLU", 9},
    {"GLY", 4}, {"HIS", 10}, {"ILE", 8}, {"LEU", 8}, {"LYS", 9}, {"MET", 8}, {"PHE", 11},
    {"PRO", 7}, {"SER", 6}, {"THR", 7}, {"TRP", 14}, {"TYR", 12}, {"VAL", 7}};

// The file's names in this toolkit's spelling: thymidine is "  T", phosphate oxygens O1P,
// thymine's methyl C5M.
std::string OurResidue(const std::string& file) { return file == "DT" ? "T" : file; }
std::string OurAtom(const std::string& file) {
  if (file == " OP1") return " O1P";
  if (file == " OP2") return " O2P";
  if (file == " OP3") return " O3P";
  if (file == " C7 ") return " C5M";
  return file;
}

// Complete residues whose graph, as Open Babel bonds the file, is not the residue's: the
// names perception gives them instead.
struct GraphException {
  const char* file;
  const char* residue;  // key prefix "chain:number:name", or "chain:" for a whole chain
  // Any one of these names is accepted for a heavy atom of the residue.
  std::set<std::string> names;
  const char* why;
};
const GraphException kGraphExceptions[] = {
    {"3mht", "A:82:GLN", {"ABA", "UNL"}, "NE2 is bonded to water HOH 376: the GLN template fails at NE2"},
    {"3mht", "C:", {"UNL"}, "C1' is bonded to C4' in DC 407: a carbon of four heavy neighbours has no role, "
                            "and the strand's roles fall away along it (Open Babel: UNL too)"},
};

// rfind with position 0 tests for a prefix: "C:" matches "C:407:DC". The colon belongs to the
// prefix, so a chain ID that merely begins with C does not match.
const GraphException* ExceptionFor(const std::string& file, const std::string& key) {
  for (const GraphException& e : kGraphExceptions)
    if (file == e.file && key.rfind(e.residue, 0) == 0) return &e;
  return nullptr;
}

TEST(PerceiveResiduesRealDataTests, CompleteResiduesMatchTheFiles) {
  const std::vector<Protein> proteins = ReadFixture();
  ASSERT_EQ(proteins.size(), 4u);
  for (const Protein& protein : proteins) {
    QZGraphMolecule mol;
    const std::vector<QZAtomBase*> atoms = Perceive(protein, mol);
    // The file's residues: their atoms, and whether they are complete.
    std::map<std::string, std::vector<std::size_t>> residues;
    std::map<std::string, bool> altlocs;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      const FileAtom& f = protein.atoms[i];
      // Chain, number and name together, such as "A:82:GLN"; the prefixes in kGraphExceptions rely
      // on this layout.
      const std::string key = f.chain + ":" + std::to_string(f.number) + ":" + f.residue;
      residues[key].push_back(i);
      // One atom with an alternate location marks the whole residue, which is then never counted
      // as complete.
      if (f.altloc != ' ') altlocs[key] = true;
    }
    std::map<std::string, unsigned> differences;
    unsigned complete = 0;
    for (const auto& [key, members] : residues) {
      const FileAtom& first = protein.atoms[members.front()];
      // OXT is left out so that a chain's last residue reaches the same count as the table:
      // alanine with OXT still counts 5.
      unsigned heavy = 0;
      for (std::size_t i : members)
        if (protein.atoms[i].element != 1 && protein.atoms[i].name != " OXT") ++heavy;
      const auto expected = kHeavyAtoms.find(first.residue);
      // Nucleotides have no entry in the table and need at least 16 heavy atoms instead of an
      // exact count.
      const bool nucleotide = first.residue.size() == 2 && first.residue[0] == 'D';
      const bool isComplete = !altlocs[key] && ((expected != kHeavyAtoms.end() && heavy == expected->second) ||
                                                (nucleotide && heavy >= 16));
      const GraphException* exception = ExceptionFor(protein.name, key);
      if (isComplete && exception == nullptr) ++complete;
      for (std::size_t i : members) {
        const FileAtom& f = protein.atoms[i];
        if (f.element == 1 || f.residue == "HOH") continue;
        const QZResidue& r = QZAtomGetResidue(*atoms[i]);
        // For an exception only the residue name is tested; its atom names and number are left
        // open.
        if (exception != nullptr) {
          EXPECT_EQ(exception->names.count(r.GetName()), 1u) << protein.name << " " << key << " " << r.GetName();
          continue;
        }
        const bool sameResidue = Trim(r.GetName()) == OurResidue(f.residue);
        // The file's name is respelled before symmetric names are merged: " OP1" becomes " O1P"
        // and then " O*P". In the opposite order it would stay " O1P" and not match.
        const bool sameName = Equivalent(f.residue, atoms[i]->GetName()) == Equivalent(f.residue, OurAtom(f.name));
        if (isComplete) {
          EXPECT_TRUE(sameResidue) << protein.name << " " << key << " '" << f.name << "': " << r.GetName();
          EXPECT_TRUE(sameName) << protein.name << " " << key << " '" << f.name << "': '" << atoms[i]->GetName() << "'";
        } else if (!sameResidue || !sameName) {
          // Alternate locations are tested first, so a standard residue that has them is not
          // reported as truncated.
          const char* why = altlocs[key]                 ? " alternate locations"
                            : expected != kHeavyAtoms.end() ? " truncated side chain"
                                                            : " (not a standard residue)";
          // Atoms with the same residue, reason and perceived name share one count, which keeps
          // the report short.
          ++differences[first.residue + why + " -> " + r.GetName()];
        }
      }
    }
    std::ostringstream report;
    for (const auto& [what, count] : differences) report << "\n  " << what << ": " << count << " atoms";
    std::cout << protein.name << ": " << complete << " complete residues agree; atoms of other residues that differ:"
              << report.str() << "\n";
  }
}

}  // namespace
}  // namespace QZChem
