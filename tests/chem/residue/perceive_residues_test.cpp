// Residue perception from connectivity alone.

#include "chem/residue/perceive_residues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chem/model/pdb_names.h"
#include "chem/residue/residue_test_util.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Describe;
using Testing::FromSmiles;
using Testing::HeavyAtoms;

// The residue (name, number, chain) of every heavy atom, in order of first appearance.
std::vector<std::string> Residues(const QZMolBase& mol) {
  std::vector<std::string> out;
  for (const QZAtomBase* atom : HeavyAtoms(mol)) {
    const QZResidue& r = QZAtomGetResidue(*atom);
    // A blank chain ID is kept, so such a residue reads "GOL 1  " with two blanks at the end.
    const std::string text = r.GetName() + " " + std::to_string(r.GetResidueNumber()) + " " + r.GetChainID();
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
  }
  return out;
}

// Returns a string so that EXPECT_EQ compares the text; two char pointers would be compared by
// address.
std::string NameOf(const QZAtomBase* atom) { return atom->GetName(); }

TEST(PerceiveResiduesTests, TripeptideWithHydrogens) {
  auto mol = FromSmiles("NC(C)C(=O)NCC(=O)NC(CO)C(=O)O", true);
  // Taken before perception, which reorders the atoms: these indices keep following the SMILES
  // text, while a later call to Atoms gives the new order.
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  EXPECT_EQ(Residues(*mol), (std::vector<std::string>{"ALA 1 A", "GLY 2 A", "SER 3 A"}));
  EXPECT_EQ(Describe(std::vector<QZAtomBase*>{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]}),
            (std::vector<std::string>{"ALA 1 A ' N  '", "ALA 1 A ' CA '", "ALA 1 A ' CB '", "ALA 1 A ' C  '",
                                      "ALA 1 A ' O  '"}));
  // Atoms 14 and 15 are the two oxygens of the last carboxyl group. The double-bonded one is O and
  // the hydroxyl one OXT, whose hydrogen is the HXT expected below.
  EXPECT_EQ(NameOf(atoms[14]), " O  ");
  EXPECT_EQ(NameOf(atoms[15]), " OXT");
  EXPECT_EQ(NameOf(atoms[12]), " OG ");
  for (const QZAtomBase* atom : Atoms(*mol)) EXPECT_FALSE(QZAtomGetResidue(*atom).IsHetero()) << Describe(*atom);
  // Hydrogens: named after their heavy atom, in its residue; atoms in PDB order,
  // serial numbers 1, 2, ...
  std::multiset<std::string> hydrogens;
  int serial = 0;
  for (const QZAtomBase* atom : Atoms(*mol)) {
    EXPECT_EQ(QZAtomGetResidue(*atom).GetSerialNumber(), ++serial);
    if (atom->GetAtomicNum() == 1) hydrogens.insert(Describe(*atom));
  }
  // A multiset, because the order of the hydrogens is not what is tested here. The first nitrogen
  // carries two hydrogens, H1 and H2, while a nitrogen inside the chain has one, named H.
  EXPECT_EQ(hydrogens, (std::multiset<std::string>{
                           "ALA 1 A ' H1 '", "ALA 1 A ' H2 '", "ALA 1 A ' HA '", "ALA 1 A ' HB1'", "ALA 1 A ' HB2'",
                           "ALA 1 A ' HB3'", "GLY 2 A ' H  '", "GLY 2 A ' HA2'", "GLY 2 A ' HA3'", "SER 3 A ' H  '",
                           "SER 3 A ' HA '", "SER 3 A ' HB2'", "SER 3 A ' HB3'", "SER 3 A ' HG '", "SER 3 A ' HXT'"}));
  EXPECT_EQ(QZAtomGetResidue(*Atoms(*mol).front()).GetName(), "ALA");  // PDB order
}

TEST(PerceiveResiduesTests, CapsJoinThePeptideChain) {
  auto mol = FromSmiles("CC(=O)NC(C)C(=O)NC");
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  // The acetyl cap takes number 0, so the first amino acid still starts at 1; the methylamine cap
  // takes the number after the last one.
  EXPECT_EQ(Describe(atoms), (std::vector<std::string>{
                                 "ACE 0 A ' CH3'", "ACE 0 A ' C  '", "ACE 0 A ' O  '", "ALA 1 A ' N  '",
                                 "ALA 1 A ' CA '", "ALA 1 A ' CB '", "ALA 1 A ' C  '", "ALA 1 A ' O  '",
                                 "NME 2 A ' N  '", "NME 2 A ' CH3'"}));
  // A formyl cap and an amide cap.
  mol = FromSmiles("O=CNC(C)C(=O)N");
  QZPerceiveResidues(*mol, 0);
  EXPECT_EQ(Residues(*mol), (std::vector<std::string>{"FOR 0 A", "ALA 1 A", "NHE 2 A"}));
}

TEST(PerceiveResiduesTests, IonsWaterAndHeteroGroups) {
  auto mol = FromSmiles("O.[Na+].C.OCC(O)CO.C1CO1.[Cl-].O=S(=O)([O-])[O-]", true);
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  // Hetero groups are numbered first (fragments in atom order), then ions, then water;
  // the atoms end in residue order.
  EXPECT_EQ(Residues(*mol), (std::vector<std::string>{"GOL 1  ", "UNL 2  ", "SO4 3  ", " NA 4  ", "CH4 5  ",
                                                     " CL 6  ", "HOH 7  "}));
  // The water comes first in the SMILES text and still gets the last number, 7, because fragments
  // and ions are numbered before it.
  EXPECT_EQ(Describe(*atoms[0]), "HOH 7   ' O  '");
  EXPECT_EQ(Describe(*atoms[1]), " NA 4   'NA  '");
  EXPECT_EQ(Describe(*atoms[2]), "CH4 5   ' C  '");
  std::vector<std::string> waterH;
  for (const QZAtomBase* atom : Atoms(*mol))
    if (atom->GetAtomicNum() == 1 && QZAtomGetResidue(*atom).GetName() == "HOH") waterH.emplace_back(atom->GetName());
  EXPECT_EQ(waterH, (std::vector<std::string>{" H1 ", " H2 "}));
  for (const QZAtomBase* atom : Atoms(*mol)) EXPECT_TRUE(QZAtomGetResidue(*atom).IsHetero()) << Describe(*atom);
  // The unknown ligand's atoms are named by element and a running number.
  std::vector<std::string> ligand;
  for (const QZAtomBase* atom : HeavyAtoms(*mol))
    if (QZAtomGetResidue(*atom).GetName() == "UNL") ligand.push_back(atom->GetName());
  // The number counts on through the whole ligand, not separately for each element, so the oxygen
  // in third place is O3.
  EXPECT_EQ(ligand, (std::vector<std::string>{" C1 ", " C2 ", " O3 "}));
}

// Glycerol's names sit on the same atoms whatever the atom order: the central carbon is
// C2 with O2, each end carbon carries the oxygen of its own number.
TEST(PerceiveResiduesTests, GlycerolNamesDoNotDependOnAtomOrder) {
  for (const char* smiles : {"OCC(O)CO", "C(O)C(CO)O", "OC(CO)CO", "C(C(CO)O)O"}) {
    auto mol = FromSmiles(smiles);
    QZPerceiveResidues(*mol, 0);
    // Maps each carbon's name to the name of the oxygen bonded to it. Comparing the whole map
    // tests the pairing without relying on any atom order.
    std::map<std::string, std::string> oxygenOf;
    for (const QZAtomBase* atom : HeavyAtoms(*mol)) {
      EXPECT_EQ(QZAtomGetResidue(*atom).GetName(), "GOL");
      if (atom->GetAtomicNum() != 6) continue;
      for (const QZAtomBase* nbr : Testing::Drain(atom->GetAtoms()))
        if (nbr->GetAtomicNum() == 8) oxygenOf[atom->GetName()] = nbr->GetName();
    }
    EXPECT_EQ(oxygenOf, (std::map<std::string, std::string>{{" C1 ", " O1 "}, {" C2 ", " O2 "}, {" C3 ", " O3 "}}))
        << smiles;
  }
}

TEST(PerceiveResiduesTests, SideChainTemplates) {
  // Isoleucine: the methyl on CB is CG2.
  auto mol = FromSmiles("NC(C(C)CC)C(=O)O");
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  // Atom 2 is CB with two branches: atom 3 ends there and is the methyl CG2, while atom 4 leads on
  // to atom 5 and is CG1.
  EXPECT_EQ(Describe(std::vector<QZAtomBase*>{atoms[2], atoms[3], atoms[4], atoms[5]}),
            (std::vector<std::string>{"ILE 1 A ' CB '", "ILE 1 A ' CG2'", "ILE 1 A ' CG1'", "ILE 1 A ' CD1'"}));
  // Histidine: the carbon on CG is CD2 whatever the atom order.
  for (const char* smiles : {"NC(Cc1c[nH]cn1)C(=O)O", "NC(Cc1nc[nH]c1)C(=O)O"}) {
    mol = FromSmiles(smiles);
    atoms = Atoms(*mol);
    QZPerceiveResidues(*mol, 0);
    // Atom 3 is CG and atom 2 is CB, which is skipped. In the first text the ring carbon next to
    // CG is atom 4 and the nitrogen atom 7; in the second they change places. The names must
    // follow the element, not the index.
    for (const QZAtomBase* nbr : Testing::Drain(atoms[3]->GetAtoms())) {
      if (nbr == atoms[2]) continue;
      EXPECT_EQ(NameOf(nbr), nbr->GetAtomicNum() == 6 ? " CD2" : " ND1") << smiles;
    }
    EXPECT_EQ(QZAtomGetResidue(*atoms[3]).GetName(), "HIS");
  }
  // The lower-index ring neighbour of CG: CD1 in tyrosine, CD2 in phosphotyrosine.
  mol = FromSmiles("NC(Cc1ccc(O)cc1)C(=O)O");
  atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  EXPECT_EQ(Describe(*atoms[4]), "TYR 1 A ' CD1'");
  EXPECT_EQ(Describe(*atoms[9]), "TYR 1 A ' CD2'");
  mol = FromSmiles("NC(Cc1ccc(OP(=O)(O)O)cc1)C(=O)O");
  atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  EXPECT_EQ(Describe(*atoms[4]), "PTR 1 A ' CD2'");
  // Atom 7 is the oxygen between the ring and the phosphorus; it keeps tyrosine's name OH.
  EXPECT_EQ(Describe(*atoms[7]), "PTR 1 A ' OH '");
}

// The bond list and the indices disagree on purpose: names given in bond order would make atom 12
// CG1.
TEST(PerceiveResiduesTests, ValineCG1IsTheLowerIndex) {
  // CB is bonded to the carbon of index 12 first, then to that of index 10.
  auto mol = Testing::BuildMol({7, 6, 6, 8, 8, 6, 1, 1, 1, 1, 6, 1, 6},
                               {{0, 1}, {1, 2}, {2, 3, 2}, {2, 4}, {1, 5}, {5, 12}, {5, 10}, {0, 6}, {0, 7}, {1, 8},
                                {5, 9}, {4, 11}});
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  EXPECT_EQ(Describe(*atoms[10]), "VAL 1 A ' CG1'");
  EXPECT_EQ(Describe(*atoms[12]), "VAL 1 A ' CG2'");
}

TEST(PerceiveResiduesTests, RememberedTemplates) {
  // Cystine: each half stops at its own sulfur.
  auto mol = FromSmiles("NC(CSSCC(N)C(=O)O)C(=O)O");
  QZPerceiveResidues(*mol, 0);
  // The disulfide does not join the halves into one chain: each backbone gets its own letter and
  // starts again at 1.
  EXPECT_EQ(Residues(*mol), (std::vector<std::string>{"CYS 1 A", "CYS 1 B"}));
  // A sugar on asparagine's ND2: the last complete template is ALA; the rest, hanging on
  // CB, is "UNL" of the same residue number.
  mol = FromSmiles("NC(CC(=O)NC1OC(CO)C(O)C(O)C1O)C(=O)O");
  std::vector<QZAtomBase*> atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  // Atoms 1 and 2 are CA and CB; atom 3 is the amide carbon, the first atom beyond the ALA
  // template.
  EXPECT_EQ(Describe(*atoms[1]), "ALA 1 A ' CA '");
  EXPECT_EQ(Describe(*atoms[2]), "ALA 1 A ' CB '");
  EXPECT_EQ(QZAtomGetResidue(*atoms[3]).GetName(), "UNL");
  EXPECT_EQ(QZAtomGetResidue(*atoms[3]).GetResidueNumber(), 1);
  // A serine whose OG carries a further group, and an unbranched chain past CG.
  mol = FromSmiles("NC(COC(C)=O)C(=O)O");
  QZPerceiveResidues(*mol, 0);
  EXPECT_EQ(QZAtomGetResidue(*Atoms(*mol).front()).GetName(), "SER");
  mol = FromSmiles("NC(CCCCCCC)C(=O)O");
  atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  // Five more carbons follow atom 3, yet it is still named as the CG of ABA.
  EXPECT_EQ(Describe(*atoms[3]), "ABA 1 A ' CG '");
}

// Writes the strand as SMILES from its O5' to its O3'. Each sugar opens with ring digit 1 and the
// bases use 2 and 3, since the base is written while the sugar ring is still open. An unknown base
// letter makes at() throw.
std::string Strand(const std::vector<std::string>& bases, bool ribose) {
  const std::map<std::string, std::string> smiles = {{"A", "n2cnc3c(N)ncnc32"},
                                                     {"G", "n2cnc3c2nc(N)[nH]c3=O"},
                                                     {"C", "N2C=CC(N)=NC2=O"},
                                                     {"T", "N2C=C(C)C(=O)NC2=O"},
                                                     {"U", "N2C=CC(=O)NC2=O"}};
  std::string out = "O";
  for (std::size_t i = 0; i < bases.size(); ++i) {
    // The ribose flag adds the hydroxyl on C2'; the final C1O closes the sugar at C3' and writes
    // O3'.
    out += "CC1OC(" + smiles.at(bases[i]) + ")" + (ribose ? "C(O)" : "C") + "C1O";
    // The phosphate links this O3' to the next sugar's C5', and its last O is the next O5'. The
    // last nucleotide gets none, so the strand ends in a hydroxyl.
    if (i + 1 < bases.size()) out += "P(=O)(O)O";
  }
  return out;
}

TEST(PerceiveResiduesTests, NucleicAcids) {
  auto mol = FromSmiles(Strand({"A", "C", "G", "T"}, false));
  QZPerceiveResidues(*mol, 0);
  EXPECT_EQ(Residues(*mol), (std::vector<std::string>{" DA 1 A", " DC 2 A", " DG 3 A", "  T 4 A"}));
  mol = FromSmiles(Strand({"A", "C", "G", "U", "T"}, true));
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  // With the 2'-hydroxyl the names lose their D, and T becomes 5MU because its methyl sets it
  // apart from U.
  EXPECT_EQ(Residues(*mol),
            (std::vector<std::string>{"  A 1 A", "  C 2 A", "  G 3 A", "  U 4 A", "5MU 5 A"}));
  EXPECT_EQ(Describe(std::vector<QZAtomBase*>{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]}),
            (std::vector<std::string>{"  A 1 A ' O5''", "  A 1 A ' C5''", "  A 1 A ' C4''", "  A 1 A ' O4''",
                                      "  A 1 A ' C1''"}));
  // The text starts O, C, C, O, C for O5' to C1', so atom 5 is the base nitrogen on the sugar.
  // Atom 10 is the amino nitrogen of adenine.
  EXPECT_EQ(Describe(*atoms[5]), "  A 1 A ' N9 '");
  EXPECT_EQ(Describe(*atoms[10]), "  A 1 A ' N6 '");
}

TEST(PerceiveResiduesTests, ChainsPast26KeepTheirResidues) {
  std::string smiles = "NC(C)C(=O)O";
  for (int i = 0; i < 26; ++i) smiles += ".NCC(=O)O";
  auto mol = FromSmiles(smiles);
  const std::vector<QZAtomBase*> atoms = Atoms(*mol);
  QZPerceiveResidues(*mol, 0);
  EXPECT_EQ(Describe(*atoms[1]), "ALA 1 A ' CA '");
  EXPECT_EQ(Describe(*atoms[2]), "ALA 1 A ' CB '");
  EXPECT_EQ(Describe(*atoms[7]), "GLY 1 B ' CA '");
  // Alanine has 6 heavy atoms and each glycine 5, so the CA of glycine k, counted from 0, is atom
  // 6 + 5k + 1. Alanine is chain A and glycine 0 chain B, which makes glycine 24 chain Z.
  EXPECT_EQ(Describe(*atoms[6 + 24 * 5 + 1]), "GLY 1 Z ' CA '");
  // The 27th chain takes the letter A again, and so shares both chain and number with the alanine.
  // The checks on atoms 1 and 2 above show that the alanine keeps its own name all the same.
  EXPECT_EQ(Describe(*atoms[6 + 25 * 5 + 1]), "GLY 1 A ' CA '");
}

TEST(PerceiveResiduesTests, KeepMaskKeepsExistingFields) {
  auto mol = FromSmiles("NCC(=O)O.O");
  QZPerceiveResidues(*mol, 0);
  for (QZAtomBase* atom : Atoms(*mol)) {
    // This is a copy, so the changes reach the atom only through QZAtomSetResidue below.
    QZResidue r = QZAtomGetResidue(*atom);
    r.SetChainID("ZY");
    r.SetResidueNumber(42);
    r.SetName("XYZ");
    // Serial 0 counts as not set, so the oxygens ask for new numbers; the others get distinct
    // numbers from 70 up.
    r.SetSerialNumber(atom->GetAtomicNum() == 8 ? 0 : 70 + static_cast<int>(atom->GetIdx()));
    r.SetAltLoc('B');
    r.SetInsertCode('C');
    r.SetHetero(true);
    r.SetFragmentNumber(3);
    r.SetBFactor(5.0f);
    r.SetOccupancy(0.5f);
    r.SetModelNumber(9);
    QZAtomSetResidue(*atom, r);
    atom->SetName("KEPT");
  }
  QZPerceiveResidues(*mol, QZPerceiveResiduesKeep::All);
  int largest = 0;
  for (const QZAtomBase* atom : Atoms(*mol)) {
    const QZResidue& r = QZAtomGetResidue(*atom);
    // Only the first character of the chain ID "ZY" comes back.
    EXPECT_EQ(r.GetChainID(), "Z");
    EXPECT_EQ(r.GetResidueNumber(), 42);
    EXPECT_EQ(r.GetName(), "XYZ");
    EXPECT_EQ(r.GetAltLoc(), 'B');
    EXPECT_EQ(r.GetInsertCode(), 'C');
    EXPECT_TRUE(r.IsHetero());
    EXPECT_EQ(r.GetFragmentNumber(), 3);
    EXPECT_EQ(r.GetBFactor(), 5.0f);
    EXPECT_EQ(r.GetOccupancy(), 0.5f);
    // The model number is not kept, even with All: 9 becomes 0.
    EXPECT_EQ(r.GetModelNumber(), 0);
    EXPECT_STREQ(atom->GetName(), "KEPT");
    if (atom->GetAtomicNum() != 8) largest = std::max(largest, r.GetSerialNumber());
  }
  // Oxygens had no serial: they take the numbers after the largest, in atom order.
  std::vector<int> oxygenSerials;
  for (const QZAtomBase* atom : Atoms(*mol))
    if (atom->GetAtomicNum() == 8) oxygenSerials.push_back(QZAtomGetResidue(*atom).GetSerialNumber());
  EXPECT_EQ(oxygenSerials, (std::vector<int>{largest + 1, largest + 2, largest + 3}));
}

TEST(PerceiveResiduesTests, NewFragmentLeavesASerialFree) {
  auto mol = FromSmiles("O.O.O");
  QZPerceiveResidues(*mol, 0);
  int fragment = 1;
  for (QZAtomBase* atom : Atoms(*mol)) {
    QZResidue r = QZAtomGetResidue(*atom);
    r.SetSerialNumber(0);
    // The three waters get fragment numbers 1, 2 and 2, so the fragment changes once, between the
    // first and the second.
    r.SetFragmentNumber(fragment == 3 ? 2 : fragment);
    ++fragment;
    QZAtomSetResidue(*atom, r);
  }
  QZPerceiveResidues(*mol, QZPerceiveResiduesKeep::All);
  std::vector<int> serials;
  for (const QZAtomBase* atom : Atoms(*mol)) serials.push_back(QZAtomGetResidue(*atom).GetSerialNumber());
  // The first water takes 1, the change of fragment skips 2, and the two waters of fragment 2 take
  // 3 and 4 with no gap between them.
  EXPECT_EQ(serials, (std::vector<int>{1, 3, 4}));
}

// Perception must accept a molecule with no atoms and add none.
TEST(PerceiveResiduesTests, EmptyMoleculeIsLeftAlone) {
  QZGraphMolecule mol;
  QZPerceiveResidues(mol, 0);
  EXPECT_EQ(mol.NumAtoms(), 0u);
}

}  // namespace
}  // namespace QZChem
