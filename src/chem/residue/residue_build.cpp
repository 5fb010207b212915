/*
 * Appends amino-acid residues to a molecule from a fixed table of text templates. The texts are
 * parsed once, on first use, into atom, bond and stereo lists that later calls share and only
 * read. Each call creates the template's atoms, then its bonds and stereo centres, and last the
 * link to the preceding residue or the charged chain start. A peptide grows by passing the
 * returned carbon back in as the previous atom, with the same serial counter running through the
 * calls.
 */
#include "chem/residue/residue_build.h"

#include <string_view>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/mol.h"
#include "chem/model/residue.h"
#include "chem/model/stereo_kinds.h"

namespace QZChem {

namespace {

// Atoms "NAME:ELEMENT[:H][:CHARGE]" (element number; "X" names an undetermined atom of
// atomic number 0), bonds "A-B" single and "A=B" double, stereo centres "C/A,B,D" with
// the L configuration relative to the three neighbours in that order.
struct BuildText {
  const char* atoms;
  const char* bonds;
  const char* stereo;
};

// The order matters: the builder takes index 0 as the nitrogen to link and index 2 as the carbonyl
// carbon. The trailing blank separates these words from the side chain's when the literals are
// joined.
#define QZ_BACKBONE "N:7:1 CA:6:1 C:6 O:8 "
#define QZ_BACKBONE_BONDS "N-CA CA-C C=O "
// A row's position is its template index, so rows must not be reordered. A missing row would still
// compile and leave null texts at the end. Hydrogen counts are those inside a chain; the glycine
// and proline rows spell out their atoms because CA has two hydrogens in the one and N has none in
// the other.
constexpr BuildText kTemplates[QZResidueBuildTemplateCount] = {
    {QZ_BACKBONE "CB:6:3", QZ_BACKBONE_BONDS "CA-CB", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6:2 CD:6:2 NE:7:1 CZ:6 NH1:7:2:1 NH2:7:2",
     QZ_BACKBONE_BONDS "CA-CB CB-CG CG-CD CD-NE NE-CZ CZ=NH1 CZ-NH2", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6 OD1:8 ND2:7:2", QZ_BACKBONE_BONDS "CA-CB CB-CG CG=OD1 CG-ND2", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6 OD1:8 OD2:8:0:-1", QZ_BACKBONE_BONDS "CA-CB CB-CG CG=OD1 CG-OD2", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 SG:16:1", QZ_BACKBONE_BONDS "CA-CB CB-SG", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6:2 CD:6 OE1:8 NE2:7:2", QZ_BACKBONE_BONDS "CA-CB CB-CG CG-CD CD=OE1 CD-NE2",
     "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6:2 CD:6 OE1:8 OE2:8:0:-1", QZ_BACKBONE_BONDS "CA-CB CB-CG CG-CD CD=OE1 CD-OE2",
     "CA/N,C,CB"},
    {"N:7:1 CA:6:2 C:6 O:8", QZ_BACKBONE_BONDS, ""},
    {QZ_BACKBONE "CB:6:2 CG:6 ND1:7:1 CD2:6:1 CE1:6:1 NE2:7",
     QZ_BACKBONE_BONDS "CA-CB CB-CG CG-ND1 CG=CD2 ND1-CE1 CD2-NE2 CE1=NE2", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:1 CG1:6:2 CG2:6:3 CD1:6:3", QZ_BACKBONE_BONDS "CA-CB CB-CG1 CB-CG2 CG1-CD1",
     "CA/N,C,CB CB/CA,CG1,CG2"},
    {QZ_BACKBONE "CB:6:2 CG:6:1 CD1:6:3 CD2:6:3", QZ_BACKBONE_BONDS "CA-CB CB-CG CG-CD1 CG-CD2", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6:2 CD:6:2 CE:6:2 NZ:7:3:1", QZ_BACKBONE_BONDS "CA-CB CB-CG CG-CD CD-CE CE-NZ",
     "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6:2 SD:16 CE:6:3", QZ_BACKBONE_BONDS "CA-CB CB-CG CG-SD SD-CE", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6 CD1:6:1 CD2:6:1 CE1:6:1 CE2:6:1 CZ:6:1",
     QZ_BACKBONE_BONDS "CA-CB CB-CG CG=CD1 CG-CD2 CD1-CE1 CD2=CE2 CE1=CZ CE2-CZ", "CA/N,C,CB"},
    {"N:7 CA:6:1 C:6 O:8 CB:6:2 CG:6:2 CD:6:2", QZ_BACKBONE_BONDS "CA-CB CB-CG CG-CD CD-N", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 OG:8:1", QZ_BACKBONE_BONDS "CA-CB CB-OG", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:1 OG1:8:1 CG2:6:3", QZ_BACKBONE_BONDS "CA-CB CB-OG1 CB-CG2", "CA/N,C,CB CB/CA,OG1,CG2"},
    {QZ_BACKBONE "CB:6:2 CG:6 CD1:6:1 CD2:6 NE1:7:1 CE2:6 CE3:6:1 CZ2:6:1 CZ3:6:1 CH2:6:1",
     QZ_BACKBONE_BONDS "CA-CB CB-CG CG=CD1 CG-CD2 CD1-NE1 CD2=CE2 CD2-CE3 NE1-CE2 CE2-CZ2 CE3=CZ3 CZ2=CH2 CZ3-CH2",
     "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6 CD1:6:1 CD2:6:1 CE1:6:1 CE2:6:1 CZ:6 OH:8:1",
     QZ_BACKBONE_BONDS "CA-CB CB-CG CG=CD1 CG-CD2 CD1-CE1 CD2=CE2 CE1=CZ CE2-CZ CZ-OH", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:1 CG1:6:3 CG2:6:3", QZ_BACKBONE_BONDS "CA-CB CB-CG1 CB-CG2", "CA/N,C,CB"},
    {QZ_BACKBONE "X:0", QZ_BACKBONE_BONDS "CA-X", "CA/N,C,X"},
    {QZ_BACKBONE "CB:6:2 CG:6 AD1:0 AD2:0", QZ_BACKBONE_BONDS "CA-CB CB-CG CG=AD1 CG-AD2", "CA/N,C,CB"},
    {QZ_BACKBONE "CB:6:2 CG:6:2 CD:6 AE1:0 AE2:0", QZ_BACKBONE_BONDS "CA-CB CB-CG CG-CD CD=AE1 CD-AE2", "CA/N,C,CB"},
};
#undef QZ_BACKBONE
#undef QZ_BACKBONE_BONDS

// Empty pieces are dropped, so a field cannot be skipped by leaving it blank: "OD2:8:0:-1" needs
// its 0, or the charge would be read as the hydrogen count. An empty text gives no pieces, which
// is how glycine gets no stereo centre.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(separator, at), text.size());
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Accepts an optional minus and decimal digits without checking them; "-1" gives -1 and an empty
// text 0.
int Number(std::string_view text) {
  int sign = 1;
  if (!text.empty() && text[0] == '-') {
    sign = -1;
    text.remove_prefix(1);
  }
  int value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return sign * value;
}

struct BuildAtom {
  std::string name;  // four characters
  unsigned element = 0;
  unsigned hydrogens = 0;
  int charge = 0;
};

struct Template {
  std::vector<BuildAtom> atoms;
  // The views point into the table's string literals, which live as long as the program, so
  // keeping them is fine.
  std::vector<std::pair<std::string_view, std::string_view>> bondNames;
  std::vector<unsigned> bondOrders;
  std::vector<std::vector<std::string_view>> stereo;  // centre, then three neighbours
};

const std::vector<Template>& Templates() {
  static const std::vector<Template> templates = [] {
    std::vector<Template> out;
    for (const BuildText& text : kTemplates) {
      Template t;
      for (std::string_view word : Split(text.atoms, ' ')) {
        const std::vector<std::string_view> fields = Split(word, ':');
        BuildAtom atom;
        const std::string_view name = fields[0].substr(0, 3);
        // Names are laid out as a blank and up to three characters, padded to four: "CA" becomes "
        // CA " and "NH1" becomes " NH1".
        atom.name.assign(4, ' ');
        atom.name.replace(1, name.size(), name);
        atom.element = static_cast<unsigned>(Number(fields[1]));
        if (fields.size() > 2) atom.hydrogens = static_cast<unsigned>(Number(fields[2]));
        if (fields.size() > 3) atom.charge = Number(fields[3]);
        t.atoms.push_back(atom);
      }
      for (std::string_view word : Split(text.bonds, ' ')) {
        const std::size_t at = word.find_first_of("-=");
        t.bondNames.emplace_back(word.substr(0, at), word.substr(at + 1));
        t.bondOrders.push_back(word[at] == '=' ? 2 : 1);
      }
      for (std::string_view word : Split(text.stereo, ' ')) {
        const std::size_t slash = word.find('/');
        std::vector<std::string_view> centre{word.substr(0, slash)};
        for (std::string_view nbr : Split(word.substr(slash + 1), ',')) centre.push_back(nbr);
        t.stereo.push_back(centre);
      }
      out.push_back(std::move(t));
    }
    return out;
  }();
  return templates;
}

// Compares without the leading blank and the padding. A name the template lacks also gives 0, the
// nitrogen, so bond and stereo texts may use only names from their own atom list.
std::size_t Position(const Template& t, std::string_view name) {
  for (std::size_t i = 0; i < t.atoms.size(); ++i) {
    std::string_view stored(t.atoms[i].name);
    stored.remove_prefix(1);
    while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
    if (stored == name) return i;
  }
  return 0;
}

}  // namespace

QZAtomBase* QZBuildResidueFromTemplate(QZMolBase& mol, QZAtomBase* previous, unsigned templateIndex,
                                       const QZResidue& residue, int& serial, bool chargedNTerminus,
                                       bool terminalOxygen) {
  // Leaves before the molecule or the serial counter is touched.
  if (templateIndex >= QZResidueBuildTemplateCount) return nullptr;
  const Template& t = Templates()[templateIndex];
  // A working copy, because the serial number in it changes for each atom.
  QZResidue record = residue;
  std::vector<QZAtomBase*> atoms;
  for (std::size_t i = 0; i < t.atoms.size(); ++i) {
    const BuildAtom& ta = t.atoms[i];
    QZAtomBase* atom = mol.NewAtom(ta.element);
    // Without a previous residue the nitrogen has no peptide bond, and one more hydrogen takes its
    // place.
    const unsigned hydrogens = ta.hydrogens + (i == 0 && previous == nullptr ? 1 : 0);
    if (hydrogens != 0) atom->SetImplicitHCount(hydrogens);
    if (ta.charge != 0) atom->SetFormalCharge(ta.charge);
    atom->SetName(ta.name);
    record.SetSerialNumber(serial++);
    QZAtomSetResidue(*atom, record);
    atoms.push_back(atom);
  }
  for (std::size_t b = 0; b < t.bondNames.size(); ++b)
    mol.NewBond(atoms[Position(t, t.bondNames[b].first)], atoms[Position(t, t.bondNames[b].second)], t.bondOrders[b]);
  for (const std::vector<std::string_view>& centre : t.stereo) {
    QZAtomBase* atom = atoms[Position(t, centre[0])];
    atom->SetChiral(true);
    // The value is the same for every centre; the handedness lies in the order of the three
    // neighbours, and swapping two names in the text would invert it. All three belong to this
    // residue, so the link to the previous one can wait.
    atom->SetStereo({atoms[Position(t, centre[1])], atoms[Position(t, centre[2])], atoms[Position(t, centre[3])]},
                    StereoKind::Atom, StereoValue::Anticlockwise);
  }
  if (previous != nullptr) {
    mol.NewBond(previous, atoms[0], 1);
  } else if (chargedNTerminus) {
    atoms[0]->SetFormalCharge(1);
    // Adds to the count set above: alanine's nitrogen goes from 1 to 2 as first atom and to 3
    // here, proline's from 0 to 1 to 2.
    atoms[0]->SetImplicitHCount(atoms[0]->GetImplicitHCount() + 1);
  }
  // Meant for the last residue: with CA, the double-bonded O and this oxygen, the carbon has no
  // valence left for another. Alanine started at serial 1 takes 1 to 5, the extra oxygen 6, and
  // the counter ends at 7.
  if (terminalOxygen) {
    QZAtomBase* oxygen = mol.NewAtom(8u);
    oxygen->SetFormalCharge(-1);
    oxygen->SetName(" OXT");
    record.SetSerialNumber(serial++);
    QZAtomSetResidue(*oxygen, record);
    mol.NewBond(atoms[2], oxygen, 1);
  }
  return atoms[2];
}

}  // namespace QZChem
