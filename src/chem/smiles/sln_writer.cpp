#include "chem/smiles/sln_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/elements.h"
#include "chem/model/mol.h"
#include "chem/perceive/canon_hydrogens.h"
#include "chem/perceive/canon_rank.h"

namespace QZChem {

namespace {

// The per-call state: the ranking records (the atom record's ring-profile length serves
// as its ring label: 0 none, 1 a closure targets the atom, then the label once written)
// and the text.
class QZSlnWriter {
 public:
  QZSlnWriter(const QZMolBase& mol, std::uint32_t flags) : ranking_(mol, flags), flags_(flags) {
    if ((flags & QZSLNFlag::Hydrogens) != 0) {
      QZCanonLoadImplicitHCounts(ranking_);
    } else {
      QZCanonFoldExplicitHydrogens(ranking_, (flags & QZSLNFlag::Isotopes) != 0, (flags & QZSLNFlag::Kekule) != 0,
                                   (flags & QZSLNFlag::Name) != 0);
    }
    ranking_.AddAtomsInState();
    if ((flags & QZSLNFlag::Canonical) != 0) {
      OrderCanonical();
    } else {
      OrderAsInput();
    }
    Number();
    Write();
  }

  std::string& Text() { return text_; }

 private:
  using Record = QZCanonAtomRecord;

  void OrderAsInput() {
    for (std::uint32_t p = 0; p < ranking_.NumOrdered(); ++p)
      Atom(*ranking_.Order()[p]).classPosition = static_cast<std::int32_t>(p);
  }

  void OrderCanonical() {
    QZCanonRankAtoms(ranking_);
    ranking_.ReleaseRingProfiles();
  }

  Record& Atom(const QZAtomBase& atom) { return ranking_.AtomRecord(atom); }
  QZCanonBondRecord& Bond(const QZBondBase& bond) { return ranking_.BondRecord(bond); }

  // The atom across the bond, when both have records (an index set beyond the molecule's
  // has none: such atoms are not written); else null.
  const QZAtomBase* Far(const QZBondBase& bond, const QZAtomBase* atom) const {
    const QZAtomBase* far = bond.GetNbr(atom);
    if (far == nullptr || far->GetIdx() >= ranking_.NumAtomRecords() || bond.GetIdx() >= ranking_.NumBondRecords())
      return nullptr;
    return far;
  }

  void Reach(const QZAtomBase& atom) {
    Record& record = Atom(atom);
    record.writerState = CanonAtomState::Reached;
    record.visitNumber = ranking_.nextAtomVisit++;
  }

  void Number() {
    for (std::uint32_t p = 0; p < ranking_.NumOrdered(); ++p) {
      const QZAtomBase* atom = ranking_.Order()[p];
      if (Atom(*atom).writerState != CanonAtomState::Unvisited) continue;
      Reach(*atom);
      NumberFrom(atom);
    }
  }

  // Depth first from the atom: each atom takes its uncrossed bonds best first (bonds to
  // numbered atoms, which close rings, then the heavier bond, then the lower-ranked
  // atom), crossing into each unnumbered atom before it looks again. A stack of atoms
  // stands for the nesting.
  void NumberFrom(const QZAtomBase* start) {
    struct Frame {
      const QZAtomBase* atom;
      bool more;  // the last scan found more than one bond
    };
    std::vector<Frame> stack{{start, true}};
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (!frame.more) {
        stack.pop_back();
        continue;
      }
      const QZAtomBase* atom = frame.atom;
      QZBondBase* best = nullptr;
      unsigned candidates = 0;
      std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        QZBondBase* bond = bonds->Target();
        if (Far(*bond, atom) == nullptr || Bond(*bond).kind != CanonBondKind::Ordinary) continue;
        ++candidates;
        if (best == nullptr || Better(*atom, *bond, *best)) best = bond;
      }
      if (best == nullptr) {
        stack.pop_back();
        continue;
      }
      frame.more = candidates > 1;
      QZCanonBondRecord& record = Bond(*best);
      record.kind = static_cast<std::int32_t>(atom->GetIdx());
      record.visitNumber = ranking_.nextBondVisit++;
      const QZAtomBase* far = best->GetNbr(atom);
      if (Atom(*far).writerState != CanonAtomState::Unvisited) {
        Atom(*far).ringProfileLength = 1;
      } else {
        Reach(*far);
        stack.push_back({far, true});  // invalidates frame
      }
    }
  }

  bool Numbered(const QZAtomBase& atom) { return Atom(atom).writerState != CanonAtomState::Unvisited; }

  // Bond b replaces the best bond so far.
  bool Better(const QZAtomBase& atom, const QZBondBase& b, const QZBondBase& best) {
    const QZAtomBase& farB = *b.GetNbr(&atom);
    const QZAtomBase& farBest = *best.GetNbr(&atom);
    if (Numbered(farB) != Numbered(farBest)) return Numbered(farB);
    const unsigned weightB = QZCanonBondCode(b);
    const unsigned weightBest = QZCanonBondCode(best);
    if (weightB != weightBest) return weightB > weightBest;
    return Atom(farB).classPosition < Atom(farBest).classPosition;
  }

  void Write() {
    bool first = true;
    for (std::uint32_t p = 0; p < ranking_.NumOrdered(); ++p) {
      const QZAtomBase* atom = ranking_.Order()[p];
      if (Atom(*atom).writerState != CanonAtomState::Reached) continue;
      if (!first) text_ += '.';
      first = false;
      WriteFrom(atom);
    }
  }

  // The bond symbol; "-" before a hydrogen atom that is written as a branch or chain atom
  // (so that it is not read as a hydrogen count).
  void WriteBondSymbol(const QZBondBase& bond, const QZAtomBase& far, bool closure) {
    if (bond.IsAromatic() && (flags_ & QZSLNFlag::Kekule) == 0) {
      text_ += ':';
      return;
    }
    const unsigned order = bond.GetOrder();
    if (order == 2) {
      text_ += '=';
    } else if (order == 3) {
      text_ += '#';
    } else if (!closure && far.IsHydrogen()) {
      text_ += '-';
    }
  }

  // The atom's label (the next one when a closure targets it) and token.
  void WriteAtom(const QZAtomBase& atom) {
    Record& record = Atom(atom);
    record.writerState = CanonAtomState::Written;
    if (record.ringProfileLength != 0) record.ringProfileLength = static_cast<std::uint32_t>(nextLabel_++);
    WriteSlnAtom(atom, record.implicitHCount, record.ringProfileLength);
  }

  // Writes the atom and what hangs from it: its crossed bonds in the order they were
  // crossed, each but the last in parentheses; a chain atom continues the text, a written
  // atom is a ring closure "@label". A stack of atoms stands for the nesting.
  void WriteFrom(const QZAtomBase* start) {
    struct Frame {
      const QZAtomBase* atom;
      std::int32_t previous;  // the visit number of the bond last taken
      bool closeBranch;       // write ")" when done
    };
    std::vector<Frame> stack{{start, 0, false}};
    WriteAtom(*start);
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const QZAtomBase* atom = frame.atom;
      const std::int32_t self = static_cast<std::int32_t>(atom->GetIdx());
      const QZBondBase* next = nullptr;
      std::int32_t nextVisit = 0;
      unsigned remaining = 0;
      std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
      for (; bonds->IsValid(); bonds->Next()) {
        const QZBondBase* bond = bonds->Target();
        const QZAtomBase* far = Far(*bond, atom);
        if (far == nullptr) continue;
        const QZCanonBondRecord& record = Bond(*bond);
        if (record.kind != self || record.visitNumber <= frame.previous) continue;
        const std::uint8_t state = Atom(*far).writerState;
        if (state != CanonAtomState::Reached && state != CanonAtomState::Written) continue;
        ++remaining;
        if (next == nullptr || record.visitNumber < nextVisit) {
          next = bond;
          nextVisit = record.visitNumber;
        }
      }
      if (next == nullptr) {
        if (frame.closeBranch) text_ += ')';
        stack.pop_back();
        continue;
      }
      frame.previous = nextVisit;
      const bool branch = remaining > 1;
      const QZAtomBase& far = *next->GetNbr(atom);
      if (branch) text_ += '(';
      if (Atom(far).writerState == CanonAtomState::Reached) {
        WriteBondSymbol(*next, far, false);
        WriteAtom(far);
        stack.push_back({&far, 0, branch});  // invalidates frame
      } else {
        WriteBondSymbol(*next, far, true);
        text_ += '@';
        text_ += std::to_string(Atom(far).ringProfileLength);
        if (branch) text_ += ')';
      }
    }
  }

  // The atom token: symbol ("Any" for none), the attributes that apply in brackets (ring
  // label, charge, isotope, partial charge), then the hydrogens.
  void WriteSlnAtom(const QZAtomBase& atom, unsigned hydrogens, std::uint32_t label) {
    const char* symbol = QZGetAtomicSymbol(atom.GetAtomicNum());
    text_ += (symbol != nullptr && *symbol != '\0') ? symbol : "Any";
    char separator = '[';
    if (label != 0) {
      text_ += separator;
      text_ += std::to_string(label);
      separator = ':';
    }
    const int charge = atom.GetFormalCharge();
    if (charge != 0) {
      text_ += separator;
      text_ += charge > 0 ? '+' : '-';
      const long magnitude = std::labs(static_cast<long>(charge));
      if (magnitude >= 2) text_ += std::to_string(magnitude);
      separator = ';';
    }
    if ((flags_ & QZSLNFlag::Isotopes) != 0 && atom.GetIsotope() != 0) {
      text_ += separator;
      text_ += "I=" + std::to_string(atom.GetIsotope());
      separator = ';';
    }
    const double partial = atom.GetPartialCharge();
    if ((flags_ & QZSLNFlag::PartialCharges) != 0 && partial != 0.0 && !std::isnan(partial)) {
      char value[64];
      std::snprintf(value, sizeof value, "fcharge=%.4f", partial);
      text_ += separator;
      text_ += value;
      separator = ';';
    }
    if (separator != '[') text_ += ']';
    if (hydrogens >= 1) text_ += 'H';
    if (hydrogens >= 2) text_ += std::to_string(hydrogens);
  }

  QZCanonRanking ranking_;
  std::uint32_t flags_;
  std::int32_t nextLabel_ = 1;
  std::string text_;
};

// The title as a name attribute, in double quotes when it holds a blank, ";" or ">".
void AppendName(std::string& text, const char* title) {
  if (title == nullptr || *title == '\0') return;
  const std::string name(title);
  const bool quote = name.find_first_of(" ;>") != std::string::npos;
  text += "<name=";
  if (quote) text += '"';
  text += name;
  if (quote) text += '"';
  text += '>';
}

}  // namespace

void QZWriteSLN(std::string& text, const QZMolBase& mol, std::uint32_t flags) {
  flags &= QZSLNFlag::All;
  text.clear();
  if (mol.NumAtoms() != 0) {
    QZSlnWriter writer(mol, flags);
    text.swap(writer.Text());
  }
  if ((flags & QZSLNFlag::Name) != 0) AppendName(text, mol.GetTitle());
}

}  // namespace QZChem
