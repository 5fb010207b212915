/*
 * Converts between one-letter sequence records and molecules built residue by residue. Reading
 * takes the stream one character at a time and carries a residue record, a serial counter and the
 * open carbonyl end in `previous` from residue to residue. A letter goes to the template builder,
 * a bracket to the custom registry or to the SMILES path, and an end still open at the close of
 * the record gets the terminal oxygen. Writing walks the atoms in order and puts out a letter
 * whenever the residue changes to one that has a letter.
 */
#include "chem/formats/fasta.h"

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chem/formats/internal/mol_lists.h"
#include "chem/formats/range_error.h"
#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol.h"
#include "chem/model/mol_merge.h"
#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "chem/residue/residue_build.h"
#include "chem/search/sub_search.h"
#include "chem/smiles/parse_smiles.h"
#include "system/error_handler.h"

namespace QZChem {

using Formats::AtomsOf;
using QZSystem::QZGlobalErrorHandler;

namespace {

constexpr unsigned kLineLength = 72;
constexpr unsigned kMaxCharacter = 127;
constexpr unsigned kOXTNameIndex = 44;
constexpr unsigned kLastTemplateResidue = 23;  // residue indices 1-23 have templates
// Both patterns match a single atom: the "$(...)" only describes its surroundings. AtomMatch can
// therefore ask one atom at a time whether it is the backbone nitrogen, or the carbonyl carbon, to
// bond to.
constexpr char kNTerminusSmarts[] = "[$(NCC=O)]";
constexpr char kCarbonylSmarts[] = "[$(C(=O)CN)]";

// The residue index of a sequence letter (either case); 0 for a character that is none.
unsigned ResidueIndexOfLetter(int c) {
  // Built once, on the first call. The index counts down so that, where two residues share a
  // letter, the lowest index is stored last and wins. Letters without a residue keep 0.
  static const std::array<unsigned char, 26> kIndices = [] {
    std::array<unsigned char, 26> table{};
    for (unsigned index = kLastTemplateResidue; index >= 1; --index) {
      const char letter = QZGetAminoAcidOneLetterCode(index);
      if (letter >= 'A' && letter <= 'Z') table[static_cast<std::size_t>(letter - 'A')] = static_cast<unsigned char>(index);
    }
    return table;
  }();
  // The range is tested first because std::isalpha is undefined for negative values other than EOF
  // and for values above an unsigned char. What passes gives an offset of 0 to 25, e.g. 'c' gives
  // 2.
  if (c < 0 || c > 127 || !std::isalpha(c)) return 0;
  return kIndices[static_cast<std::size_t>(std::toupper(c) - 'A')];
}

// The letter a residue index is written as; '\0' for none.
char LetterOfResidueIndex(unsigned index) {
  if (index <= kLastTemplateResidue || index == 25 || index == 26 || (index >= 29 && index <= 31))
    return QZGetAminoAcidOneLetterCode(index);
  // These letters exist on writing only. The reader looks letters up among indices 1 to 23, so a
  // sequence written from these residues does not read back as the same residues.
  switch (index) {
    case 35:
      return 'A';
    case 36:
      return 'C';
    case 37:
      return 'G';
    case 39:
      return 'T';
    case 40:
      return 'U';
    default:
      return '\0';
  }
}

// The residue record of the atoms a record reads.
QZResidue ReadResidue() {
  // One record serves the whole sequence; number, name and serial number are filled in per
  // residue. B factor 0 and fragment number 1 differ from the values IsUntouchedDefault tests, so
  // a residue read here is not taken for a default one.
  QZResidue residue;
  residue.SetOccupancy(1.0f);
  residue.SetBFactor(0.0f);
  residue.SetFragmentNumber(1);
  residue.SetAltLoc(' ');
  residue.SetInsertCode(' ');
  residue.SetChainID(" ");
  residue.SetHetero(false);
  return residue;
}

// Cuts blanks only, so a tab stays. The result is a view into the caller's text and must not
// outlive it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The text of a bracket after its "[", up to the matching "]" (consumed, not kept).
std::string BracketText(QZPlatform::qzistream& in) {
  std::string text;
  // Starts at 1 for the "[" the caller has consumed. Nested brackets are kept: after the first
  // "[", the input "[*:2]NC]" gives "[*:2]NC".
  unsigned depth = 1;
  for (int c = in.peek(); c >= 0; c = in.peek()) {
    in.skip(1);
    if (c == '[') ++depth;
    if (c == ']' && --depth == 0) break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

// Appends the source to the target with the residue record on every new atom, each with
// the next serial number; `atomMap` receives the new atom of each source atom index.
void AddResidueAtoms(QZMolBase& target, const QZMolBase& source, std::vector<QZAtomBase*>& atomMap,
                     QZResidue& residue, int& serial) {
  // Entries stay null for source atoms that get no copy, which is why the loop below tests for
  // null.
  atomMap.assign(source.GetMaxAtomIdx(), nullptr);
  QZAppendMoleculeSep(target, source, nullptr, atomMap.data(), nullptr);
  for (const QZAtomBase* atom : AtomsOf(source)) {
    QZAtomBase* copy = atomMap[atom->GetIdx()];
    if (copy == nullptr) continue;
    residue.SetSerialNumber(serial++);
    QZAtomSetResidue(*copy, residue);
  }
}

// Attaches a residue read from SMILES to the residues its R atoms name.
bool AttachSmilesResidue(QZMolBase& target, QZMolBase& smiles, QZResidue& residue, int& serial) {
  // Collected first and bonded last: the new bonds must go to the copies in the target, which
  // exist only after AddResidueAtoms.
  std::vector<std::pair<QZAtomBase*, QZAtomBase*>> links;  // (SMILES atom, target atom)
  for (QZAtomBase* r : AtomsOf(smiles)) {
    if (r->GetAtomicNum() != 0) continue;
    std::unique_ptr<QZAtomIter> nbrs(r->GetAtoms());
    QZAtomBase* nbr = nbrs->IsValid() ? nbrs->Target() : nullptr;
    if (r->GetExplicitDegree() != 1 || nbr == nullptr) {
      QZGlobalErrorHandler.Warning(
          "More than one atom attached to RGroup atom in SMILES, unable to determine how to attach it");
      return false;
    }
    // Read before the atom is deleted. An R atom without a map index gives 0, and since
    // QZReadFASTA numbers residues from 1, no site is found for it.
    const int k = static_cast<int>(r->GetMapIdx());
    smiles.DeleteAtom(r);
    const char* smarts = k == 1 ? kNTerminusSmarts : kCarbonylSmarts;
    const QZSubSearch search(smarts);
    QZAtomBase* site = nullptr;
    // The first match in atom order is taken. Only residues already in the target can be named, as
    // this fragment is copied in later.
    for (QZAtomBase* atom : AtomsOf(target))
      if (QZAtomGetResidue(*atom).GetResidueNumber() == k && search.AtomMatch(*atom)) {
        site = atom;
        break;
      }
    if (site == nullptr) {
      QZGlobalErrorHandler.Warning("Unable to find attachment on residue %i with SMARTS: %s", k, smarts);
      return false;
    }
    links.emplace_back(nbr, site);
  }
  // An R atom bonded to another R atom would attach an atom that is gone.
  for (const auto& link : links)
    if (link.first->IsDeleted()) {
      QZGlobalErrorHandler.Warning(
          "More than one atom attached to RGroup atom in SMILES, unable to determine how to attach it");
      return false;
    }
  // Must come before the copy: atomMap is indexed by source atom index, and the indices of the
  // linked atoms are read after this point, so both use the same numbering.
  smiles.PurgeDeleted();
  std::vector<QZAtomBase*> atomMap;
  AddResidueAtoms(target, smiles, atomMap, residue, serial);
  for (const auto& [nbr, site] : links) {
    QZAtomBase* copy = atomMap[nbr->GetIdx()];
    if (copy->GetBond(site) == nullptr) target.NewBond(copy, site, 1);  // two R atoms naming one site: one bond
    // A nitrogen at either end of the new bond becomes a neutral amide nitrogen with one hydrogen,
    // so the charged N-terminus of residue 1 loses its charge when something is attached to it.
    for (QZAtomBase* end : {copy, site})
      if (end->GetAtomicNum() == 7) {
        end->SetFormalCharge(0);
        end->SetImplicitHCount(1);
      }
  }
  return true;
}

// Whether every field the writer looks at still holds its default.
bool IsUntouchedDefault(const QZResidue& r) {
  // The writer uses a default record to mean "nothing written yet", so this test decides whether
  // the first header is still due.
  return r.GetName() == "UNL" && r.GetOccupancy() == 1.0f && r.GetBFactor() == 20.0f && r.GetResidueNumber() == 1 &&
         r.GetSerialNumber() == 0 && r.GetModelNumber() == 0 && r.GetFragmentNumber() == 0 &&
         r.GetSecondaryStructure() == 0 && r.GetAltLoc() == ' ' && r.GetInsertCode() == ' ' &&
         r.GetSubChainID().starts_with(' ') && r.GetChainID().starts_with(' ') && !r.IsHetero();
}

}  // namespace

QZAtomBase* QZCustomResidueTemplate::AddTo(QZMolBase& target, QZAtomBase* previous, QZResidue& residue,
                                           int& serial) const {
  std::vector<QZAtomBase*> atomMap;
  AddResidueAtoms(target, *mol, atomMap, residue, serial);
  // An index outside the template gives null, and the copy is then added without a bond to the
  // previous residue.
  QZAtomBase* n = nSide < atomMap.size() ? atomMap[nSide] : nullptr;
  if (previous != nullptr && n != nullptr) {
    target.NewBond(previous, n, 1);
    if (n->GetImplicitHCount() > 0) n->SetImplicitHCount(n->GetImplicitHCount() - 1);
  }
  // The reader passes this on as `previous`. Null has the same effect as at the start of a
  // sequence: the next residue is not bonded to this one.
  return cSide < atomMap.size() ? atomMap[cSide] : nullptr;
}

std::map<std::string, QZCustomResidueTemplate>& QZGetCustomResidueRegistry() {
  // Created on first use, so a program may register residues from its own static initialisers.
  // Callers get the live map, not a copy.
  static std::map<std::string, QZCustomResidueTemplate> registry;
  return registry;
}

bool QZReadFASTA(QZPlatform::qzistream& in, QZMolBase& mol, bool customResidues, bool smilesResidues) {
  std::string header;
  if (!in.getline(header) || header.empty() || header[0] != '>') return false;
  std::string_view title(header);
  title.remove_prefix(1);
  // "Id" is the label WriteFASTARecord puts in front, so ">Id insulin" reads back as "insulin". A
  // chain name written after the label stays in the title: ">IdA insulin" gives "A insulin".
  if (title.starts_with("Id")) title.remove_prefix(2);
  title = Trimmed(title);
  if (!title.empty()) mol.SetTitle(std::string(title));

  QZResidue residue = ReadResidue();
  int residueNumber = 1;
  int serial = 1;
  QZAtomBase* previous = nullptr;
  // The next character is only peeked at, so the ">" of the following record stays in the stream
  // for the next call.
  for (int c = in.peek(); c >= 0 && c != '>'; c = in.peek()) {
    in.skip(1);
    // Line ends may stand anywhere; the gaps of an alignment hold no residue.
    if (c == '\n' || c == '\r' || c == '-' || c == '.') continue;
    if (const unsigned index = ResidueIndexOfLetter(c); index != 0) {
      residue.SetResidueNumber(residueNumber++);
      residue.SetName(QZGetResidueName(index));
      // Template numbers start at 0 and residue indices at 1, hence the minus one.
      previous = QZBuildResidueFromTemplate(mol, previous, index - 1, residue, serial, true, false);
      continue;
    }
    // With neither flag set, a "[" falls through to the warning for unknown characters. The
    // registry is asked first even when only SMILES residues are enabled.
    if (c == '[' && (customResidues || smilesResidues)) {
      const std::string text = BracketText(in);
      const auto& registry = QZGetCustomResidueRegistry();
      if (const auto found = registry.find(text); found != registry.end()) {
        residue.SetResidueNumber(residueNumber++);
        residue.SetName(text);
        previous = found->second.AddTo(mol, previous, residue, serial);
        continue;
      }
      if (!smilesResidues) {
        QZGlobalErrorHandler.Warning("Unable to find custom residue: %s", text.c_str());
        return false;
      }
      // Parsed into a molecule of its own, so SMILES that fail to parse add no atoms to `mol`.
      QZGraphMolecule smiles;
      const QZSmilesParseOptions options{false, false, true, false};
      if (!QZParseSmiles(smiles, text, &options)) {
        QZGlobalErrorHandler.Warning("Unable to interpret FASTA field as SMILES: %s", text.c_str());
        return false;
      }
      residue.SetResidueNumber(residueNumber++);
      residue.SetName(text);
      if (!AttachSmilesResidue(mol, smiles, residue, serial)) return false;
      // The bonds were made through the R atoms, so the running chain ends here. In "GG[[*:2]NC]"
      // the nitrogen bonds to the carbonyl carbon of the second G, which must not get a terminal
      // oxygen as well. A letter that follows starts a new, unbonded stretch.
      previous = nullptr;
      continue;
    }
    if (static_cast<unsigned>(c) > kMaxCharacter)
      QZGlobalErrorHandler.Warning("Unable to read FASTA character because of %s ",
                                   QZFormatRangeError(c, kMaxCharacter).c_str());
    else
      QZGlobalErrorHandler.Warning("Unknown character encountered in FASTA reader: '%c'", c);
    return false;
  }
  // Turns the last carbonyl into a carboxylate. The record still holds the last residue's name and
  // number, so the oxygen belongs to that residue. With no open end, as for a header without a
  // sequence, nothing is added.
  if (previous != nullptr) {
    QZAtomBase* oxygen = mol.NewAtom(8u);
    oxygen->SetFormalCharge(-1);
    oxygen->SetName(QZGetPDBAtomName(kOXTNameIndex));
    residue.SetSerialNumber(serial);
    QZAtomSetResidue(*oxygen, residue);
    mol.NewBond(previous, oxygen, 1);
  }
  return true;
}

void QZWriteFASTA(QZPlatform::qzostream& out, const QZMolBase& mol, const char* label) {
  QZResidue current;
  unsigned letters = 0;
  for (const QZAtomBase* atom : AtomsOf(mol)) {
    if (!QZHasResidue(*atom)) continue;
    const QZResidue& residue = QZAtomGetResidue(*atom);
    const bool untouched = IsUntouchedDefault(current);
    // Only the last written residue is compared. The atoms of a residue must therefore stand
    // together: if another written residue lies between them, the letter comes out twice.
    if (!untouched && QZSameResidue(current, residue)) continue;
    const char letter = LetterOfResidueIndex(QZGetResidueIndex(residue));
    // Leaves `current` as it was, so skipped residues, such as ones without a letter inside a
    // chain, neither start a new header nor break the comparison.
    if (letter == '\0') continue;
    if (untouched || !QZResiduesInSameChain(current, residue)) {
      if (letters != 0) out << '\n';
      out << '>' << (label != nullptr ? label : "");
      if (residue.GetChainID() != " ") out << residue.GetChainID();
      const char* title = mol.GetTitle();
      if (title != nullptr && *title != '\0') out << ' ' << title;
      out << '\n';
      letters = 0;
    }
    current = residue;
    out << letter;
    // Resetting the count with the line end avoids an empty line: a chain of exactly 72 letters
    // gets one newline, and neither the next header nor the end of the function adds another.
    if (++letters == kLineLength) {
      out << '\n';
      letters = 0;
    }
  }
  if (letters != 0) out << '\n';
}

}  // namespace QZChem
