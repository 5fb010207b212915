// Residue templates: the side chains matched from an alpha carbon, the nucleobases
// matched from a C1' atom, and the hetero groups recognised by their skeleton SMILES.

#include "chem/residue/residue_templates.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/pdb_names.h"
#include "chem/perceive/rings.h"
#include "chem/residue/internal/residue_work.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"

namespace QZChem {

namespace {

// A walk template as text: atoms in walk order, "NAME" for the start and "NAME-PARENT"
// for the others; closing bonds "A-B", where "N*" is the backbone nitrogen of the start
// atom's residue. Names are the PDB names without their leading blank; the element is
// the one the name spells ("SE" for selenium, else the first letter).
struct WalkText {
  const char* residue;
  const char* atoms;
  const char* closures;
};

// Side chains, tried in this order.
constexpr WalkText kSideChains[] = {
    {"GLY", "CA", ""},
    {"ALA", "CA CB-CA", ""},
    {"ABA", "CA CB-CA CG-CB", ""},
    {"PRO", "CA CB-CA CG-CB CD-CG", "CD-N*"},
    {"ORN", "CA CB-CA CG-CB CD-CG NE-CD", ""},
    {"ARG", "CA CB-CA CG-CB CD-CG NE-CD CZ-NE NH1-CZ NH2-CZ", ""},
    {"LYS", "CA CB-CA CG-CB CD-CG CE-CD NZ-CE", ""},
    {"MLY", "CA CB-CA CG-CB CD-CG CE-CD NZ-CE CH1-NZ CH2-NZ", ""},
    {"PCA", "CA CB-CA CG-CB CD-CG OE-CD", ""},
    {"GLN", "CA CB-CA CG-CB CD-CG NE2-CD OE1-CD", ""},
    {"GLU", "CA CB-CA CG-CB CD-CG OE1-CD OE2-CD", ""},
    {"LYZ", "CA CB-CA CG-CB CD-CG CE-CD NZ-CE OH-CD", ""},
    {"MET", "CA CB-CA CG-CB SD-CG CE-SD", ""},
    {"MSE", "CA CB-CA CG-CB SE-CG CE-SE", ""},
    {"ASN", "CA CB-CA CG-CB ND2-CG OD1-CG", ""},
    {"MEN", "CA CB-CA CG-CB ND2-CG CE2-ND2 OD1-CG", ""},
    {"ASP", "CA CB-CA CG-CB OD1-CG OD2-CG", ""},
    {"LEU", "CA CB-CA CG-CB CD1-CG CD2-CG", ""},
    {"HYP", "CA CB-CA CG-CB CD-CG OD-CG", "CD-N*"},
    {"HIS", "CA CB-CA CG-CB CD2-CG NE2-CD2 CE1-NE2 ND1-CE1", "ND1-CG"},
    {"TRP", "CA CB-CA CG-CB CD1-CG NE1-CD1 CE2-NE1 CZ2-CE2 CH2-CZ2 CZ3-CH2 CE3-CZ3 CD2-CE3", "CD2-CG CD2-CE2"},
    {"PHE", "CA CB-CA CG-CB CD1-CG CE1-CD1 CZ-CE1 CE2-CZ CD2-CE2", "CD2-CG"},
    {"TYR", "CA CB-CA CG-CB CD1-CG CE1-CD1 CZ-CE1 CE2-CZ CD2-CE2 OH-CZ", "CD2-CG"},
    {"PTR", "CA CB-CA CG-CB CD2-CG CE2-CD2 CZ-CE2 CE1-CZ CD1-CE1 OH-CZ P-OH O3P-P O2P-P O1P-P", "CD1-CG"},
    {"CGU", "CA CB-CA CG-CB CD1-CG OE1-CD1 OE2-CD1 CD2-CG OE3-CD2 OE4-CD2", ""},
    {"CYS", "CA CB-CA SG-CB", ""},
    {"CME", "CA CB-CA SG-CB SD-SG CE-SD CZ-CE OH-CZ", ""},
    {"CSD", "CA CB-CA SG-CB OD1-SG OD2-SG", ""},
    {"SER", "CA CB-CA OG-CB", ""},
    {"SEP", "CA CB-CA OG-CB P-OG O3P-P O2P-P O1P-P", ""},
    {"VAL", "CA CB-CA CG1-CB CG2-CB", ""},
    {"ILE", "CA CB-CA CG2-CB CG1-CB CD1-CG1", ""},
    {"THR", "CA CB-CA CG2-CB OG1-CB", ""},
    {"TPO", "CA CB-CA CG2-CB OG1-CB P-OG1 O3P-P O2P-P O1P-P", ""},
};

// Bases. The purine rings are matched in either direction: where two ring atoms tie in
// the walk order, the other assignment is tried as well, and names follow the structure.
#define QZ_ADENINE "C1' N9-C1' C8-N9 N7-C8 C5-N7 C6-C5 N6-C6 N1-C6 C2-N1 N3-C2 C4-N3"
#define QZ_GUANINE "C1' N9-C1' C8-N9 N7-C8 C5-N7 C6-C5 N1-C6 C2-N1 N2-C2 N3-C2 C4-N3 O6-C6"
#define QZ_CYTOSINE "C1' N1-C1' C6-N1 C5-C6 C4-C5 N4-C4 N3-C4 C2-N3 O2-C2"
#define QZ_URACIL "C1' N1-C1' C6-N1 C5-C6 C4-C5 N3-C4 C2-N3 O2-C2 O4-C4"
constexpr WalkText kBases[] = {
    {"  A", QZ_ADENINE, "C4-C5 C4-N9"},
    {"1MA", QZ_ADENINE " CM1-N1", "C4-C5 C4-N9"},
    {"  G", QZ_GUANINE, "C4-C5 C4-N9"},
    {"2MG", QZ_GUANINE " CM2-N2", "C4-C5 C4-N9"},
    {"M2G", QZ_GUANINE " CM1-N2 CM2-N2", "C4-C5 C4-N9"},
    {"7MG", QZ_GUANINE " CM7-N7", "C4-C5 C4-N9"},
    {"  C", QZ_CYTOSINE, "C2-N1"},
    {"5MC", QZ_CYTOSINE " CM5-C5", "C2-N1"},
    {"  U", QZ_URACIL, "C2-N1"},
    {"  T", QZ_URACIL " C5M-C5", "C2-N1"},
    {"PSU", "C1' C5-C1' C6-C5 N1-C6 C2-N1 N3-C2 C4-N3 O4-C4 O2-C2", "C4-C5"},
    {" YG",
     "C1' N9-C1' C8-N9 N7-C8 C5-N7 C4-C5 N3-C4 C3-N3 C2-N3 N2-C2 C11-N2 C10-C11 C12-C11 C13-C12 C14-C13 C15-C14 "
     "C16-C15 O17-C16 O18-C16 C19-O18 N20-C15 C21-N20 O22-C21 O23-C21 C24-O23 N1-C12 C6-N1 O6-C6",
     "C4-N9 C2-N1 C5-C6"},
};
#undef QZ_ADENINE
#undef QZ_GUANINE
#undef QZ_CYTOSINE
#undef QZ_URACIL

constexpr QZHeteroGroup kHeteroGroups[] = {
    {"ALF", "F[Al](F)(F)F", " F1  F2  F3  F4 AL  "},
    {"AF3", "F[Al](F)F", " F1  F2  F3 AL  "},
    {"GOL", "[C]([C]([C][O])[O])[O]", " C1  C3  C2  O1  O3  O2 "},
    {"EDO", "[C]([C][O])[O]", " C1  C2  O1  O2 "},
    {"BME", "[C]([C][S])[O]", " C1  C2  O1  S2 "},
    {"FMT", "[C]([O])[O]", " C   O1  O2 "},
    {"NAD",
     "[C]1[C][C]([C]N([C]1)[C]2[C]([C]([C](O2)[C]O[P]([O])([O])O[P]([O])([O])O[C][C]3[C]([C]([C](O3)N4[C][N][C]5[C]4["
     "N][C][N][C]5[N])[O])[O])[O])[O])[C]([N])[O]",
     "NC5 NC4 NC6 NC2 AC2 AC8 NC5*AC5*NC3 NC4*AC4*AC5 NC3*AC3*NC2*AC2*AC6 AC4 NC1*AC1*NC7 AN6 NN7 AN1 AN3 AN7 NN1 AN9 "
     "NO3*AO3*NO2*AO2*NO7 NO1 NO2 AO1 AO2 NO4*AO4*NO5*AO5* O3 NP  AP  "},
    {"ATP",
     "[C]1[N][C]([C]2[C]([N]1)N([C][N]2)[C]3[C]([C]([C](O3)[C]O[P]([O])([O])O[P]([O])([O])O[P]([O])([O])[O])[O])[O])["
     "N]",
     " C2  C8  C5* C4* C5  C3* C2* C6  C4  C1* N6  N1  N3  N7  N9  O3* O2* O1G O2G O3G O1A O2A O1B O2B O4* O5* O3B "
     "O3A PG  PA  PB "},
    {"ADP",
     "[C]1[N][C]([C]2[C]([N]1)N([C][N]2)[C]3[C]([C]([C](O3)[C]O[P]([O])([O])O[P]([O])([O])[O])[O])[O])[N]",
     " C2  C8  C5* C4* C5  C3* C2* C6  C4  C1* N6  N1  N3  N7  N9  O3* O2* O1B O2B O3B O1A O2A O4* O5* O3A PB  PA "},
    {"CAC", "[C][As]([C])([O])[O]", " C1  C2  O1  O2 AS  "},
    {"FAD",
     "[C][C]1[C][C]2[C]([C][C]1[C])N([C]3[C]([N]2)[C]([N][C]([N]3)[O])[O])[C][C]([C]([C]([C]O[P]([O])([O])O[P]([O])(["
     "O])O[C][C]4[C]([C]([C](O4)N5[C][N][C]6[C]5[N][C][N][C]6[N])[O])[O])[O])[O])[O]",
     " C7M C8M C6  C9 AC2 AC8 AC5* C1* C5* C7  C8  C5A C9AAC4*AC5  C4AAC3*AC2*AC6 AC4  C10 C4 AC1* C2  C2* C4* C3*AN6 "
     "AN1 AN3 AN7  N5  N1  N3 AN9  N10AO3*AO2* O4  O2  O2* O4* O3*AO1 AO2  O1P O2PAO4*AO5* O5* O3PAP   P  "},
    {"EOH", "[C][C][O]", " C1  C2  O  "},
    {"DMS", "[C][S]([C])[O]", " C1  C2  O   S  "},
    {"HEM",
     "[C][C][C]1[C]([C]2[C][C]3[C]([C]([C]4N3[Fe]56N2[C]1[C][C]7N5[C]([C][C]8N6[C]([C]4)[C]([C]8[C])[C][C][C]([O])[O]"
     ")[C]([C]7[C])[C][C])[C][C][C]([O])[O])[C])[C]",
     " CBB CBC CMB CMC CMA CMD CHB CHC CHD CHA CAB CAC CAA CAD CBA CBD C2B C2C C3A C2D C1B C1C C4A C1D C4B C4C C1A C4D "
     "C3B C3C C2A C3D CGA CGD N B N C N A N D O1A O2A O1D O2DFE  "},
    {"NAG", "[C][C]([N][C]1[C]O[C]([C]([C]1[O])[O])[C][O])[O]",
     " C8  C1  C6  C2  C5  C3  C4  C7  N2  O6  O3  O4  O7  O5 "},
    {" SX", "[O][S]", " O   S  "},
    {"SO4", "[O]S([O])([O])[O]", " O1  O2  O3  O4  S  "},
    {"SO2", "[O]S[O]", " O1  O2  S  "},
    {"PEO", "[O][O]", " O1  O2 "},
    {"PO4", "[O][P]([O])([O])[O]", " O1  O2  O3  O4  P  "},
    {"PO2", "[O][P][O]", " O1  O2  P  "},
};

// ---------------------------------------------------------------------------------------
// Compiled walk templates.

constexpr int kBackboneN = -2;
constexpr unsigned kMaxTemplateAtoms = 32;
// Children looked at per atom; an atom with more fits no template.
constexpr unsigned kMaxChildren = 8;
// Assignments tried per template match. Only atoms that tie in the walk order are tried in
// both orders, so real structures need a few dozen; the bound keeps a symmetric cage of
// carbons from taking exponential time.
constexpr unsigned kMaxSteps = 4096;

struct TemplateAtom {
  char name[4];
  unsigned nameIndex;
  std::uint8_t element;
  int parent;                 // -1 for the start atom
  std::vector<int> partners;  // tree children, then closing-bond partners (kBackboneN for N*)
};

struct Template {
  char residue[4];
  std::vector<TemplateAtom> atoms;
};

// "CG1" -> " CG1", "SE" -> "SE  ", "C1'" -> " C1'".
void PdbName(std::string_view text, char out[4], std::uint8_t& element) {
  std::memset(out, ' ', 4);
  if (text.substr(0, 2) == "SE") {
    element = 34;
    std::memcpy(out, text.data(), std::min<std::size_t>(text.size(), 4));
    return;
  }
  switch (text[0]) {
    case 'C': element = 6; break;
    case 'N': element = 7; break;
    case 'O': element = 8; break;
    case 'S': element = 16; break;
    default: element = 15; break;  // 'P'
  }
  std::memcpy(out + 1, text.data(), std::min<std::size_t>(text.size(), 3));
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

int FindAtom(const Template& t, std::string_view name) {
  if (name == "N*") return kBackboneN;
  char buffer[4];
  std::uint8_t element;
  PdbName(name, buffer, element);
  for (std::size_t i = 0; i < t.atoms.size(); ++i)
    if (std::memcmp(t.atoms[i].name, buffer, 4) == 0) return static_cast<int>(i);
  return -1;
}

Template Compile(const WalkText& text) {
  Template t;
  std::memcpy(t.residue, text.residue, 3);
  t.residue[3] = '\0';
  for (std::string_view word : Words(text.atoms)) {
    const std::size_t dash = word.find('-');
    TemplateAtom atom{};
    PdbName(word.substr(0, dash), atom.name, atom.element);
    atom.nameIndex = QZGetPDBAtomIndex(std::string_view(atom.name, 4));
    atom.parent = dash == std::string_view::npos ? -1 : FindAtom(t, word.substr(dash + 1));
    if (atom.parent >= 0) t.atoms[atom.parent].partners.push_back(static_cast<int>(t.atoms.size()));
    t.atoms.push_back(atom);
  }
  for (std::string_view word : Words(text.closures)) {
    const std::size_t dash = word.find('-');
    const int a = FindAtom(t, word.substr(0, dash));
    const int b = FindAtom(t, word.substr(dash + 1));
    if (a >= 0) t.atoms[a].partners.push_back(b);
    if (b >= 0) t.atoms[b].partners.push_back(a);
  }
  return t;
}

template <std::size_t N>
std::vector<Template> CompileAll(const WalkText (&texts)[N]) {
  std::vector<Template> out;
  for (const WalkText& text : texts) out.push_back(Compile(text));
  return out;
}

const std::vector<Template>& SideChainTemplates() {
  static const std::vector<Template> templates = CompileAll(kSideChains);
  return templates;
}

const std::vector<Template>& BaseTemplates() {
  static const std::vector<Template> templates = CompileAll(kBases);
  return templates;
}

// ---------------------------------------------------------------------------------------
// Matching.

using ResidueWork::Graph;
using ResidueWork::Record;

class Matcher {
 public:
  Matcher(const Graph& graph, const Record* work, unsigned start) : graph_(graph), work_(work), start_(start) {}

  // Fills map with the molecule atom of every template atom. With relaxed, the
  // template's last atom, which has no children in the template, must have exactly one.
  bool Match(const Template& t, bool relaxed) {
    t_ = &t;
    relaxed_ = relaxed;
    if (t.atoms.size() > kMaxTemplateAtoms) return false;
    if (relaxed && !t.atoms.back().partners.empty()) return false;
    steps_ = 0;
    if (!Fits(0, start_)) return false;
    map_[0] = start_;
    return Extend(1);
  }

  unsigned Atom(std::size_t i) const { return map_[i]; }

 private:
  // The atom's children: heavy neighbours through bonds of nonzero order, except the atom
  // it was reached from; for the start, except placed atoms too. Sorted by atomic number,
  // heavy degree and index.
  unsigned Children(unsigned atom, int parent, unsigned* out) const {
    unsigned count = 0;
    for (std::uint32_t k = graph_.Begin(atom); k < graph_.End(atom); ++k) {
      const unsigned nbr = graph_.nbr[k];
      if (graph_.order[k] == 0 || work_[nbr].atomicNum == 1) continue;
      if (parent >= 0 && nbr == map_[parent]) continue;
      if (atom == start_ && work_[nbr].nameIndex != 0) continue;
      if (count == kMaxChildren) return kMaxChildren + 1;  // more than any template atom has
      out[count++] = nbr;
    }
    std::sort(out, out + count, [this](unsigned a, unsigned b) {
      if (work_[a].atomicNum != work_[b].atomicNum) return work_[a].atomicNum < work_[b].atomicNum;
      const unsigned da = graph_.heavyDegree[a];
      const unsigned db = graph_.heavyDegree[b];
      return da != db ? da < db : a < b;
    });
    return count;
  }

  // Template atoms before i are matched.
  bool IsMatched(unsigned atom, std::size_t i) const {
    return std::find(map_.begin(), map_.begin() + i, atom) != map_.begin() + i;
  }

  // The atom may stand for template atom i: element and number of children.
  bool Fits(std::size_t i, unsigned atom) const {
    const TemplateAtom& ta = t_->atoms[i];
    if (work_[atom].atomicNum != ta.element) return false;
    unsigned children[kMaxChildren + 1];
    const unsigned count = Children(atom, ta.parent, children);
    const bool last = i + 1 == t_->atoms.size();
    if (relaxed_ && last) return count == 1;
    return count == ta.partners.size();
  }

  // Template atoms from i on, each taken from the first fitting child of its parent's atom.
  bool Extend(std::size_t i) {
    if (i == t_->atoms.size()) return Closes();
    if (++steps_ > kMaxSteps) return false;
    const TemplateAtom& ta = t_->atoms[i];
    unsigned children[kMaxChildren + 1];
    const unsigned count = Children(map_[ta.parent], t_->atoms[ta.parent].parent, children);
    if (count > kMaxChildren) return false;
    for (unsigned c = 0; c < count; ++c) {
      const unsigned atom = children[c];
      if (IsMatched(atom, i) || !Fits(i, atom)) continue;
      map_[i] = atom;
      if (Extend(i + 1)) return true;
    }
    return false;
  }

  // Every child of every matched atom is the template's: a tree child or a closing-bond
  // partner (the relaxed last atom's one child excepted).
  bool Closes() const {
    const std::size_t n = t_->atoms.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (relaxed_ && i + 1 == n) continue;
      const TemplateAtom& ta = t_->atoms[i];
      unsigned children[kMaxChildren + 1];
      const unsigned count = Children(map_[i], ta.parent, children);
      if (count > kMaxChildren) return false;
      for (unsigned c = 0; c < count; ++c) {
        bool found = false;
        for (const int p : ta.partners) found = found || IsPartner(p, children[c]);
        if (!found) return false;
      }
    }
    return true;
  }

  bool IsPartner(int p, unsigned atom) const {
    if (p >= 0) return map_[p] == atom;
    static const unsigned kN = QZGetPDBAtomIndex(" N  ");
    const Record& s = work_[start_];
    return work_[atom].nameIndex == kN && work_[atom].number == s.number && work_[atom].chain == s.chain;
  }

  const Graph& graph_;
  const Record* work_;
  unsigned start_;
  const Template* t_ = nullptr;
  bool relaxed_ = false;
  unsigned steps_ = 0;
  // Recursion in Extend goes one level per template atom, so never deeper than this.
  std::array<unsigned, kMaxTemplateAtoms> map_{};
};

// The first template that matches exactly; else, of those that match but for one further
// group on their last atom, the one that got furthest.
const char* MatchTemplates(const std::vector<Template>& templates, const Graph& graph, Record* work,
                           unsigned start) {
  Matcher matcher(graph, work, start);
  const Template* found = nullptr;
  for (const Template& t : templates) {
    if (matcher.Match(t, false)) {
      found = &t;
      break;
    }
  }
  if (found == nullptr) {
    std::size_t best = 0;
    for (const Template& t : templates) {
      if (t.atoms.size() <= best || !matcher.Match(t, true)) continue;
      found = &t;
      best = t.atoms.size();
    }
    if (found != nullptr) matcher.Match(*found, true);
  }
  if (found == nullptr) return nullptr;
  const Record s = work[start];
  for (std::size_t i = 0; i < found->atoms.size(); ++i) {
    Record& r = work[matcher.Atom(i)];
    std::memcpy(r.name, found->atoms[i].name, 4);
    r.nameIndex = static_cast<std::uint16_t>(found->atoms[i].nameIndex);
    r.number = s.number;
    r.chain = s.chain;
  }
  return found->residue;
}

}  // namespace

namespace ResidueWork {

const char* MatchSideChain(const Graph& graph, Record* work, unsigned alpha) {
  return MatchTemplates(SideChainTemplates(), graph, work, alpha);
}

const char* MatchBase(const Graph& graph, Record* work, unsigned c1) {
  return MatchTemplates(BaseTemplates(), graph, work, c1);
}

}  // namespace ResidueWork

std::span<const QZHeteroGroup> QZGetHeteroGroups() { return kHeteroGroups; }

const QZHeteroGroup* QZFindHeteroGroup(std::string_view smiles) {
  for (const QZHeteroGroup& group : kHeteroGroups)
    if (smiles == group.smiles) return &group;
  return nullptr;
}

void QZBuildSkeleton(const std::vector<QZAtomBase*>& atoms, QZMolBase& out) {
  std::unordered_map<const QZAtomBase*, QZAtomBase*> copies;
  copies.reserve(atoms.size());
  for (const QZAtomBase* atom : atoms) copies.emplace(atom, out.NewAtom(atom->GetAtomicNum()));
  for (const QZAtomBase* atom : atoms) {
    std::unique_ptr<QZAtomIter> nbrs(atom->GetAtoms());
    for (; nbrs->IsValid(); nbrs->Next()) {
      const QZAtomBase* nbr = nbrs->Target();
      // Each bond once, from its end of lower index.
      if (nbr->GetIdx() <= atom->GetIdx()) continue;
      const auto other = copies.find(nbr);
      if (other != copies.end()) out.NewBond(copies[atom], other->second, 1);
    }
  }
}

std::string QZSkeletonSmiles(QZMolBase& skeleton) {
  QZAssignRingFlags(skeleton);
  std::string text;
  QZWriteSmiles(text, skeleton, QZOFlavor::SMI::Canonical);
  return text;
}

}  // namespace QZChem
