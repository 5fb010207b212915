/*
 * Writes a molecule as an MDL record, V2000 or V3000, and prepares the molecule for it on request.
 * QZWriteMDLRecord settles the parities, clears small ring bond stereo, makes a 2D drawing where
 * the flavor asks for one, and then calls QZWriteMDL, which only reads the molecule. A Writer
 * serves one record: it numbers the atoms once, and its atom, bond, property and collection lines
 * refer to atoms by those numbers. If a new drawing cannot show the stereo, the drawing is dropped
 * and KeepStereoWithoutDrawing moves what it can into parities and "either" marks. The layout
 * function is state shared by the whole process, set through QZSetLayoutForWriting before records
 * are written.
 */
#include "chem/formats/mdl_writer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "chem/formats/mdl_layout.h"
#include "chem/io/write_molecule.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/comment_data.h"
#include "chem/model/coord_dimension.h"
#include "chem/model/elements.h"
#include "chem/model/group.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mdl_valence.h"
#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/hydrogens_2d.h"
#include "chem/perceive/mdl_stereo.h"
#include "chem/perceive/small_ring_bond_stereo.h"
#include "chem/perceive/stereo_depiction.h"
#include "chem/perceive/stereo_3d.h"
#include "system/current_time.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using QZSystem::QZGlobalErrorHandler;
namespace Flavor = QZOFlavor::MDL;

// Titles and comment lines are cut to this many characters before they go into the header.
constexpr std::size_t kLineLimit = 80;
// V2000 gives the atom and bond counts and the atom numbers three characters each, so 999 is the
// largest that fits; QZMDLNeedsV3000 switches format above it.
constexpr unsigned kV2000Limit = 999;

// Null until QZSetLayoutForWriting is called. While it is null, QZGenerate2DForWriting can place
// hydrogens on an existing drawing but has no way to draw a whole molecule, and drops the drawing
// instead. Atomic, so one thread may set it while another writes.
std::atomic<QZLayoutForWriting> gLayoutForWriting{nullptr};

// A drawing that cannot show the stereo is no drawing: dimension 0, every coordinate 0
// and no wedge or hash marks.
void DropDrawing(QZMolBase& mol) {
  mol.SetDimension(0);
  // Sized by the highest atom index, not by the number of atoms, because indices may have gaps: a
  // highest index of 4 gives 15 zeros even if only three atoms exist.
  const std::vector<float> zeros(3 * (static_cast<std::size_t>(mol.GetMaxAtomIdx()) + 1), 0.0f);
  mol.SetCoords(zeros.data());
  QZClearMDLBondStereoMarks(mol);
}

bool DrawnRight(const QZAtomBase& atom) { return QZAtomHasCorrectStereoDepiction(atom); }
bool DrawnRight(const QZBondBase& bond) { return QZBondHasCorrectStereoDepiction(bond); }

// Clears the tetrahedral (atoms) or cis/trans (bonds) stereo that the drawing misstates;
// answers how many were cleared.
template <class Element>
unsigned ClearMisdrawnStereo(QZMolBase& mol) {
  // One body serves both element types; the kind of stereo, the iterator and the predicate are
  // chosen at compile time from Element.
  constexpr bool kAtoms = std::is_same_v<Element, QZAtomBase>;
  constexpr unsigned kKind = kAtoms ? StereoKind::Atom : StereoKind::Bond;
  std::vector<Element*> misdrawn;
  if constexpr (kAtoms) {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms(QZHasAtomStereoSpecified(kKind)));
    for (; it->IsValid(); it->Next())
      if (!DrawnRight(*it->Target())) misdrawn.push_back(it->Target());
  } else {
    std::unique_ptr<QZBondIter> it(mol.GetBonds(QZHasBondStereoSpecified(kKind)));
    for (; it->IsValid(); it->Next())
      if (!DrawnRight(*it->Target())) misdrawn.push_back(it->Target());
  }
  // Clearing waits until the iterator is finished, because the iterator selects elements by the
  // very stereo that is removed here.
  for (Element* element : misdrawn) element->template SetData<unsigned>(kKind, StereoValue::None);
  return static_cast<unsigned>(misdrawn.size());
}

// printf's "%*d": the value right-justified in width characters.
void AppendInt(std::string& out, long value, int width) {
  // Filled from the last digit to the first and copied out backwards. 24 characters hold the 20
  // digits of a 64-bit value and a sign.
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  // The sign is removed in unsigned arithmetic, since negating the smallest long as a signed value
  // would overflow.
  unsigned long magnitude = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // Runs at least once, so 0 gives the digit "0" and not an empty field.
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[n++] = '-';
  // Width is a minimum: a longer value is written in full and pushes the rest of the line to the
  // right, as 1234 does in a width of 3.
  if (n < width) out.append(static_cast<std::size_t>(width - n), ' ');
  while (n > 0) out += digits[--n];
}

// printf's "%*.*f" for a float: the value rounded to the decimals (ties to even, as
// printf rounds the exact value) and right-justified in width characters.
void AppendFixed(std::string& out, float value, int decimals, int width) {
  // Indexed by decimals, which must therefore lie between 0 and 6.
  static constexpr double kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  // A float times one of these scales is exact in a double, so the rounding sees the true value.
  // With 4 decimals 0.03125 becomes 312.5, which goes to the even 312 and prints as 0.0312.
  const double scaled = std::nearbyint(static_cast<double>(value) * kScales[decimals]);
  // Infinities, NaN and huge values cannot go through the integer digits below, so printf formats
  // them.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e15) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, static_cast<double>(value));
    if (n > 0) out.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
    return;
  }
  char digits[32];
  int n = 0;
  auto magnitude = static_cast<unsigned long long>(std::fabs(scaled));
  // Takes a fixed number of digits, which keeps the zeros after the point: 312 with 4 decimals
  // yields 2, 1, 3, 0, then the point, and the loop below adds the 0 in front.
  for (int i = 0; i < decimals; ++i) {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (decimals > 0) digits[n++] = '.';
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // Looks at the value before rounding, so a small negative number such as -0.00001 prints as
  // -0.0000, just as printf does.
  if (std::signbit(value)) digits[n++] = '-';
  if (n < width) out.append(static_cast<std::size_t>(width - n), ' ');
  while (n > 0) out += digits[--n];
}

// Takes ownership of the iterator that GetAtoms, GetBonds or GetGroups returns and deletes it at
// the end, also when visit throws.
template <class Iter, class Visit>
void ForEach(Iter* raw, Visit visit) {
  std::unique_ptr<Iter> iter(raw);
  for (; iter->IsValid(); iter->Next()) visit(iter->Target());
}

// A range test, so it depends on the MDL stereo group constants lying next to each other, with
// MDLAbsolute lowest and MDLAnd highest.
bool IsMDLStereoGroup(const QZGroupBase& group) {
  const unsigned type = group.GetGroupType();
  return type >= QZGroupType::MDLAbsolute && type <= QZGroupType::MDLAnd;
}

// Keeps the molecule's own group order, which later decides the numbers in STEREL1, STEREL2 and so
// on. The pointers still belong to the molecule.
std::vector<const QZGroupBase*> StereoGroups(const QZMolBase& mol) {
  std::vector<const QZGroupBase*> groups;
  ForEach(mol.GetGroups(), [&](const QZGroupBase* group) {
    if (IsMDLStereoGroup(*group)) groups.push_back(group);
  });
  return groups;
}

bool ChiralFlag(const QZMolBase& mol) { return QZMDLGetChiralFlag(mol) != 0; }

// Atoms with tetrahedral stereo that belong to no MDL stereo group, in atom order.
std::vector<QZAtomBase*> UngroupedStereoAtoms(const QZMolBase& mol) {
  std::vector<QZAtomBase*> grouped, ungrouped;
  QZMDLCollectStereoGroupAtoms(mol, false, grouped, ungrouped);
  return ungrouped;
}

// An atom without the tag reads as 0, the same as one whose stored parity is 0.
unsigned AtomParity(const QZAtomBase& atom) {
  const QZSystem::QZBaseData* data = atom.FindData(QZGetMDLAtomParityTag());
  return data != nullptr ? atom.GetData<unsigned>(QZGetMDLAtomParityTag()) : 0;
}

// An atom's parity as the preparation took it away.
struct DroppedParity {
  // Borrowed from the molecule, so the atom must still exist when KeepStereoWithoutDrawing uses it
  // after the layout.
  QZAtomBase* atom;
  unsigned parity;
};

// Parities stand only on atoms that can carry stereo (stereo_3d.h): any other atom's
// parity is set to 0. The stereocentres are found only when some atom has a parity.
// Answers the parities 1 and 2 it dropped: a record without a drawing may need them.
std::vector<DroppedParity> DropParitiesOffStereocentres(QZMolBase& mol) {
  std::vector<QZAtomBase*> withParity;
  {
    std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
    for (; atoms->IsValid(); atoms->Next())
      if (AtomParity(*atoms->Target()) != 0) withParity.push_back(atoms->Target());
  }
  std::vector<DroppedParity> dropped;
  if (withParity.empty()) return dropped;
  const std::vector<bool> centres = QZAtomStereoCentres(mol);
  for (QZAtomBase* atom : withParity) {
    const unsigned idx = atom->GetIdx();
    // An index beyond the end of the list counts as no stereocentre.
    if (idx < centres.size() && centres[idx]) continue;
    const unsigned parity = AtomParity(*atom);
    // A parity of 3, "either", is set to 0 but not remembered, because KeepStereoWithoutDrawing
    // writes a 3 by itself where a centre needs one.
    if (parity == 1 || parity == 2) dropped.push_back({atom, parity});
    atom->SetData<unsigned>(QZGetMDLAtomParityTag(), 0u);
  }
  return dropped;
}

// "3 stereocentres", "1 double bond".
std::string Counted(unsigned n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// A record without a drawing keeps what stereo the format can tell without one: each
// specified tetrahedral centre as its atom parity (a parity the preparation took away
// from an atom perception does not count as a centre, such as a metallocene ring
// carbon, comes back), a centre without one as "either" when parities are written, and
// each double bond with E/Z stereo marked "either", since V2000 has no parity for bonds.
// The warning says what the record holds and what it lost.
void KeepStereoWithoutDrawing(QZMolBase& mol, bool parities, const std::vector<DroppedParity>& dropped) {
  // Each specified centre lands in exactly one of the first three counts, so together they account
  // for all of them in the warning.
  unsigned asParity = 0, eitherCentres = 0, lostCentres = 0, eitherBonds = 0;
  // Must come before the count below: a returned parity is then counted as held and not
  // overwritten with 3. An atom whose stereo is no longer specified does not get its parity back.
  if (parities)
    for (const DroppedParity& d : dropped)
      if (d.atom->HasStereoSpecified(StereoKind::Atom)) d.atom->SetData<unsigned>(QZGetMDLAtomParityTag(), d.parity);
  ForEach(mol.GetAtoms(QZHasAtomStereoSpecified(StereoKind::Atom)), [&](QZAtomBase* atom) {
    const unsigned parity = AtomParity(*atom);
    // Tested before the parities flag, because an atom may carry a parity stored earlier even when
    // this record did not ask for parities to be assigned.
    if (parity == 1 || parity == 2) {
      ++asParity;
    } else if (parities) {
      atom->SetData<unsigned>(QZGetMDLAtomParityTag(), 3u);
      ++eitherCentres;
    } else {
      ++lostCentres;
    }
  });
  ForEach(mol.GetBonds(QZHasBondStereoSpecified(StereoKind::Bond)), [&](QZBondBase* bond) {
    if (bond->GetOrder() != 2) return;
    // Relies on DropDrawing having cleared the old marks already; done the other way round, this
    // mark would be lost. V2000 writes it as 3 and V3000 as CFG=2.
    QZSetMDLBondStereoMark(*bond, QZMDLBondMark::DoubleEither);
    ++eitherBonds;
  });
  // Nothing stereogenic was specified, so dropping the drawing lost no stereo and needs no
  // warning.
  if (asParity + eitherCentres + lostCentres + eitherBonds == 0) return;
  std::string held;
  // Joins the non-zero counts with semicolons, for example "2 stereocentres as atom parities; 1
  // double bond marked either: its E/Z is lost".
  const auto add = [&held](unsigned n, const char* what, const char* how) {
    if (n == 0) return;
    if (!held.empty()) held += "; ";
    held += Counted(n, what) + how;
  };
  add(asParity, "stereocentre", " as atom parities");
  add(eitherCentres, "stereocentre", " without a parity marked either");
  add(lostCentres, "stereocentre", " lost");
  add(eitherBonds, "double bond", " marked either: its E/Z is lost");
  QZGlobalErrorHandler.Warning(
      "QZWriteMolecule() : no 2D drawing of \"%s\" shows its stereo; written without coordinates, %s",
      mol.GetTitle(), held.c_str());
}

// The symbol written for the atom (V2000 takes at most three characters); it lives as
// long as the atom and its name.
std::string_view Symbol(const QZAtomBase& atom) {
  // A real element wins over the atom's name and map index. For atomic number 0 a map index gives
  // "R#", then a non-empty name is used, then "*", so the fallback never yields an empty symbol.
  if (atom.GetAtomicNum() != 0) return QZGetAtomicSymbol(atom.GetAtomicNum());
  if (atom.GetMapIdx() != 0) return "R#";
  const char* name = atom.GetName();
  return name != nullptr && name[0] != '\0' ? name : "*";
}

// The V3000 type field of the atom: the symbol as in V2000 (at most three characters);
// one with a blank or tab inside, or that begins with a double quote (a V2000 symbol
// such as "C X" read from columns 32-34), in double quotes with any double quote inside
// doubled, since V3000 fields are separated by blanks.
std::string V3000Symbol(const QZAtomBase& atom) {
  const std::string symbol(Symbol(atom).substr(0, 3));
  // A double quote further inside, with no blank, needs no quoting. A symbol of a double quote
  // followed by A does: it becomes three double quotes, A and a closing double quote.
  if (symbol.find_first_of(" \t") == std::string::npos && symbol[0] != '"') return symbol;
  std::string quoted = "\"";
  for (const char c : symbol) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

// How the atom's hydrogens differ from what the valence model infers.
struct HydrogenFit {
  unsigned expected = 0;  // the model's implicit hydrogens
  unsigned implicit = 0;  // the atom's
  unsigned valence = 0;   // explicit valence plus implicit hydrogens
  bool Fits() const { return expected == implicit; }
  // Surplus hydrogens give 0 instead of a wrapped unsigned number, so the V3000 atom line gets VAL
  // but no RAD for them.
  unsigned Missing() const { return expected > implicit ? expected - implicit : 0; }
};

// For a neutral carbon with one single bond and two implicit hydrogens, a model valence of 4 gives
// expected 3, implicit 2 and valence 3, so one hydrogen is missing.
HydrogenFit FitHydrogens(const QZAtomBase& atom) {
  HydrogenFit fit;
  const unsigned explicitValence = atom.GetExplicitValence();
  const unsigned model = QZMDLDefaultValence(atom.GetAtomicNum(), atom.GetFormalCharge(), explicitValence);
  // The comparison guards the unsigned subtraction: an atom already bonded beyond the model's
  // valence expects 0 hydrogens.
  fit.expected = model > explicitValence ? model - explicitValence : 0;
  fit.implicit = atom.GetImplicitHCount();
  fit.valence = explicitValence + fit.implicit;
  return fit;
}

// A double bond whose cis/trans is stereogenic but not given: written as "either".
bool IsUnspecifiedStereoDouble(const QZBondBase& bond) {
  if (bond.GetOrder() != 2 || !bond.IsChiral() || bond.HasStereoSpecified(StereoKind::Bond)) return false;
  // The partner across the double bond is one of the two neighbours, so each end needs a further
  // one that is written out. An end with only implicit hydrogens, such as a terminal CH2, has no
  // cis/trans to leave open.
  for (const QZAtomBase* end : {bond.GetBeginAtom(), bond.GetEndAtom()})
    if (end->GetHvyDegree() + end->GetExplicitHCount() < 2) return false;
  return true;
}

// The two atoms of a bond in the order written: a mark's owner first, else by number.
struct BondEnds {
  unsigned first;
  unsigned second;
};

// Keeps references to the stream and the molecule, so both must outlive it. Write is meant to run
// once per object, since NumberAtoms appends to the lists without clearing them.
class Writer {
 public:
  Writer(QZPlatform::qzostream& out, const QZMolBase& mol, std::uint32_t flavor)
      : out_(out), mol_(mol), flavor_(flavor & Flavor::WriterMask), groups_(StereoGroups(mol)) {}

  void Write() {
    Header();
    // The flavor can force V3000, but it cannot force V2000 on a molecule that the format is
    // unable to hold.
    if ((flavor_ & Flavor::ForceV3000) != 0 || QZMDLNeedsV3000(mol_))
      V3000();
    else
      V2000();
    Line("M  END");
  }

 private:
  void Line(std::string_view text) {
    out_.write(text.data(), text.size());
    out_.write("\n", 1);
  }
  // The line built in `line`, written with its line end in one piece.
  void EndLine(std::string& line) {
    // Adds the line end to the caller's own string, which has to be cleared before it is used for
    // another line.
    line += '\n';
    out_.write(line.data(), line.size());
  }
  template <class... Args>
  void Printf(std::string& into, const char* format, Args... args) {
    // One call appends at most 127 characters and cuts off the rest, so free text such as titles
    // and atom comments goes through Line instead.
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0) into.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
  }

  void Header() {
    // A missing title still gives an empty line, because readers find the counts line by its place
    // after three header lines.
    std::string title = mol_.GetTitle() != nullptr ? mol_.GetTitle() : "";
    if (title.size() > kLineLimit) {
      QZGlobalErrorHandler.Warning("Truncating title to 80 characters for %s", title.c_str());
      title.resize(kLineLimit);
    }
    Line(title);
    // A molecule of dimension 0 is labelled 2D as well.
    const char dimension = mol_.GetDimension() >= 3 ? '3' : '2';
    std::string program;
    if ((flavor_ & Flavor::NoDate) != 0) {
      // The ten blanks stand where the ten digits of date and time would be, which keeps the
      // dimension code in the same columns.
      Printf(program, "  -QZChem-          %cD", dimension);
    } else {
      std::tm now{};
      QZSystem::QZCurrentTime(now);
      // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the % 100: a tm_year of 124
      // is written as 24.
      Printf(program, "  -QZChem-%02d%02d%02d%02d%02d%cD", now.tm_mon + 1, now.tm_mday, now.tm_year % 100, now.tm_hour,
             now.tm_min, dimension);
    }
    Line(program);
    std::string comment = QZGetCommentData(mol_);
    if (comment.size() > kLineLimit) {
      QZGlobalErrorHandler.Warning("Truncating comment to 80 characters for %s", mol_.GetTitle());
      comment.resize(kLineLimit);
    }
    Line(comment);
  }

  // Output numbers by atom index.
  void NumberAtoms() {
    // Numbers start at 1 and follow the iteration order, so 0 is free to mean "no such atom".
    // Atoms with indices 0, 2 and 5 get 1, 2 and 3. Number, Ends and IndexOrder all need this to
    // have run.
    number_.assign(mol_.GetMaxAtomIdx() + 1, 0);
    ForEach(mol_.GetAtoms(), [&](const QZAtomBase* atom) {
      const unsigned idx = atom->GetIdx();
      atoms_.push_back(atom);
      indices_.push_back(idx);
      if (idx < number_.size()) number_[idx] = static_cast<unsigned>(atoms_.size());
    });
    ForEach(mol_.GetBonds(), [&](const QZBondBase* bond) { bonds_.push_back(bond); });
  }
  unsigned Number(const QZAtomBase* atom) const {
    return atom->GetIdx() < number_.size() ? number_[atom->GetIdx()] : 0;
  }
  BondEnds Ends(const QZBondBase& bond) const {
    const unsigned begin = Number(bond.GetBeginAtom());
    const unsigned end = Number(bond.GetEndAtom());
    const int mark = QZGetMDLBondStereoMark(bond);
    const bool owned = mark == QZMDLBondMark::Hash || mark == QZMDLBondMark::Wedge || mark == QZMDLBondMark::Wavy ||
                       mark == QZMDLBondMark::DoubleEither;
    // The begin atom owns the mark, and a wedge read from the other end would describe another
    // stereo, so a marked bond is not turned round. A bond from 7 to 3 is written 7 3 with a hash
    // but 3 7 without a mark.
    if (owned || begin < end) return {begin, end};
    return {end, begin};
  }
  char BondTypeCode(const QZBondBase& bond) const {
    const unsigned order = bond.GetOrder();
    // Orders other than 2 and 3 come out as single bonds; no aromatic type is written.
    return order == 2 ? '2' : order == 3 ? '3' : '1';
  }

  // "%10.4f", or the clamped text when that is wider than 10 characters.
  static void Coordinate(std::string& line, float value) {
    const std::size_t before = line.size();
    AppendFixed(line, value, 4, 10);
    // A value such as 100000 takes eleven characters and would shift every later column of the
    // line, so the largest text that fits with that sign replaces it.
    if (line.size() - before > 10) {
      line.resize(before);
      line += value > 0 ? "99999.9999" : "-9999.9999";
    }
  }

  void V2000() {
    NumberAtoms();
    std::string line;
    Printf(line, "%3d%3d  0   %3d  0  0  0  0  0999 V2000", static_cast<int>(atoms_.size()),
           static_cast<int>(bonds_.size()), ChiralFlag(mol_) ? 1 : 0);
    Line(line);
    // Starts with the property lines the caller asked for. The atom loop adds to it when a value
    // does not fit its column, so the property lines can only be written after that loop.
    std::uint32_t props = flavor_ & (Flavor::ChargeLines | Flavor::IsotopeLines | Flavor::RGroupLines);
    std::vector<unsigned> radical(atoms_.size(), 0);
    for (std::size_t i = 0; i < atoms_.size(); ++i) {
      const QZAtomBase& atom = *atoms_[i];
      line.clear();
      float xyz[3] = {0.0f, 0.0f, 0.0f};
      mol_.GetCoords(&atom, xyz);
      for (float v : xyz) Coordinate(line, v);
      int massDifference = 0;
      if (atom.GetIsotope() != 0) {
        // The column holds the difference from the most abundant mass, from -3 to 4. Carbon 13
        // gives 1 and iodine 123 gives -4, which needs an ISO line. Carbon 12 gives 0, which would
        // read as no isotope, so it needs one too.
        const int difference =
            static_cast<int>(atom.GetIsotope()) - static_cast<int>(QZGetMostAbundantMass(atom.GetAtomicNum()));
        if (difference >= -3 && difference <= 4 && difference != 0)
          massDifference = difference;
        else
          props |= Flavor::IsotopeLines;
      }
      const HydrogenFit fit = FitHydrogens(atom);
      const int charge = atom.GetFormalCharge();
      int valence = 0;
      // A neutral atom one hydrogen short, like a methyl carbon with 3 of 4, is written as a
      // radical. Other mismatches state the valence: a neutral CH2 gives 2, and a bare carbon
      // gives 15, because 0 in that column means the default.
      if (!fit.Fits()) {
        if (charge == 0 && fit.implicit + 1 == fit.expected)
          radical[i] = 2;
        else
          valence = fit.valence == 0 ? 15 : static_cast<int>(fit.valence);
      }
      char chargeCode = '0';
      // Only uncharged atoms are marked as radicals above, so code 4 does not displace a charge.
      if (radical[i] == 2) {
        chargeCode = '4';
      } else if (charge >= -3 && charge <= 3) {
        chargeCode = static_cast<char>('0' + *QZMDLCodeFromCharge(charge));
      } else {
        // The column keeps 0 for such a charge, and the CHG lines carry it.
        props |= Flavor::ChargeLines;
      }
      // On an atom of atomic number 0 the map index is the R-group number, which belongs in the
      // RGP lines and not in the mapping column.
      const unsigned map = atom.GetAtomicNum() != 0 ? atom.GetMapIdx() : 0;
      // " %-3.3s%2d  %c  %1d  0  0%3d  0  0  0%3d  0  0"
      const std::string_view symbol = Symbol(atom).substr(0, 3);
      line += ' ';
      line += symbol;
      line.append(3 - symbol.size(), ' ');
      AppendInt(line, massDifference, 2);
      line += "  ";
      line += chargeCode;
      line += "  ";
      AppendInt(line, static_cast<long>(AtomParity(atom)), 1);
      line += "  0  0";
      AppendInt(line, valence, 3);
      line += "  0  0  0";
      AppendInt(line, static_cast<long>(map), 3);
      line += "  0  0";
      EndLine(line);
    }
    for (const QZBondBase* bond : bonds_) {
      const int mark = QZGetMDLBondStereoMark(*bond);
      // An explicit mark is tried first; the "either" guessed from an unspecified double bond
      // applies only when no mark matched.
      char stereo = '0';
      if (mark == QZMDLBondMark::Hash)
        stereo = '6';
      else if (mark == QZMDLBondMark::Wedge)
        stereo = '1';
      else if (mark == QZMDLBondMark::Wavy)
        stereo = '4';
      else if (mark == QZMDLBondMark::DoubleEither || IsUnspecifiedStereoDouble(*bond))
        stereo = '3';
      const BondEnds ends = Ends(*bond);
      line.clear();
      AppendInt(line, ends.first, 3);
      AppendInt(line, ends.second, 3);
      line += "  ";
      line += BondTypeCode(*bond);
      line += "  ";
      line += stereo;
      line += "  0  0  0";
      EndLine(line);
    }
    for (std::size_t i = 0; i < atoms_.size(); ++i) {
      const char* comment = QZGetAtomCommentData(atoms_[i]);
      if (comment == nullptr || comment[0] == '\0') continue;
      line.clear();
      Printf(line, "A  %3d", static_cast<int>(i + 1));
      Line(line);
      Line(comment);
    }
    // Readers ignore the charges and radicals of the atom lines once a CHG or RAD line is present,
    // so both lists are written together and repeat what the columns already say.
    if (props & Flavor::ChargeLines) {
      PropertyLines("CHG", [](const QZAtomBase& atom, std::size_t) { return atom.GetFormalCharge(); });
      PropertyLines("RAD", [&](const QZAtomBase&, std::size_t i) { return static_cast<int>(radical[i]); });
    }
    if (props & Flavor::IsotopeLines)
      PropertyLines("ISO", [](const QZAtomBase& atom, std::size_t) { return static_cast<int>(atom.GetIsotope()); });
    // The atom loop does not switch these on: an "R#" atom gets its number here only if the flavor
    // asks for it.
    if (props & Flavor::RGroupLines)
      PropertyLines("RGP", [](const QZAtomBase& atom, std::size_t) {
        return atom.GetAtomicNum() == 0 ? static_cast<int>(atom.GetMapIdx()) : 0;
      });
  }

  // The positions of atoms_ in atom index order, sorted once per record.
  const std::vector<std::size_t>& IndexOrder() {
    // A size that differs from atoms_ means the order has not been made yet, so CHG, RAD, ISO and
    // RGP lines share a single sort.
    if (order_.size() != atoms_.size()) {
      order_.resize(atoms_.size());
      for (std::size_t i = 0; i < atoms_.size(); ++i) order_[i] = i;
      // Without the sort, positions already stand in index order. For the indices 4, 1, 3 the
      // result is 1, 2, 0.
      if (!std::is_sorted(indices_.begin(), indices_.end()))
        std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return indices_[a] < indices_[b]; });
    }
    return order_;
  }

  // "M  XXX" lines listing every atom with a non-zero value, eight to a line, in atom
  // index order.
  template <class Value>
  void PropertyLines(const char* keyword, Value value) {
    std::vector<std::pair<unsigned, int>> entries;
    // The number written is still the position plus 1, so the numbers themselves need not rise
    // when the molecule iterates out of index order.
    for (std::size_t i : IndexOrder())
      if (const int v = value(*atoms_[i], i); v != 0) entries.emplace_back(static_cast<unsigned>(i + 1), v);
    std::string line;
    // Eleven entries give one line of 8 and one of 3; no entries give no line at all.
    for (std::size_t start = 0; start < entries.size(); start += 8) {
      const std::size_t left = entries.size() - start;
      line.clear();
      Printf(line, "M  %s  %c", keyword, left < 8 ? static_cast<char>('0' + left) : '8');
      for (std::size_t k = start; k < start + std::min<std::size_t>(left, 8); ++k)
        Printf(line, " %3d %3d", static_cast<int>(entries[k].first), entries[k].second);
      Line(line);
    }
  }

  void V3000() {
    NumberAtoms();
    // This line only announces the V3000 format; the real counts stand in the COUNTS line.
    Line("  0  0  0     0  0            999 V3000");
    // An empty molecule ends here without a CTAB block, and Write still adds the closing line.
    if (atoms_.empty()) return;
    const bool chiral = ChiralFlag(mol_);
    Line("M  V30 BEGIN CTAB");
    std::string line;
    Printf(line, "M  V30 COUNTS %u %u 0 0 %c", static_cast<unsigned>(atoms_.size()),
           static_cast<unsigned>(bonds_.size()), chiral ? '1' : '0');
    Line(line);
    Line("M  V30 BEGIN ATOM");
    for (std::size_t i = 0; i < atoms_.size(); ++i) {
      const QZAtomBase& atom = *atoms_[i];
      float xyz[3] = {0.0f, 0.0f, 0.0f};
      mol_.GetCoords(&atom, xyz);
      line.assign("M  V30 ");
      // The same number that NumberAtoms gave the atom, so the bond and collection lines can refer
      // to it.
      AppendInt(line, static_cast<long>(i + 1), 0);
      line += ' ';
      line += V3000Symbol(atom);
      for (float v : xyz) {
        line += ' ';
        AppendFixed(line, v, 6, 0);
      }
      line += ' ';
      // Written for dummy atoms as well, unlike in the V2000 mapping column.
      AppendInt(line, atom.GetMapIdx(), 0);
      if (atom.GetFormalCharge() != 0) Printf(line, " CHG=%d", atom.GetFormalCharge());
      const HydrogenFit fit = FitHydrogens(atom);
      // Any mismatch writes VAL here, also next to RAD: a carbon with 3 of 4 hydrogens gets RAD=2
      // and VAL=3, one with 2 of 4 gets RAD=1 and VAL=2.
      bool valence = false;
      if (!fit.Fits()) {
        if (fit.Missing() == 1) line += " RAD=2";
        if (fit.Missing() == 2) line += " RAD=1";
        valence = true;
      }
      if (const unsigned parity = AtomParity(atom); parity != 0) Printf(line, " CFG=%u", parity);
      if (atom.GetIsotope() != 0) Printf(line, " MASS=%u", atom.GetIsotope());
      // No valence at all is written as -1, since a VAL of 0 stands for the default.
      if (valence) Printf(line, " VAL=%d", fit.valence == 0 ? -1 : static_cast<int>(fit.valence));
      Line(line);
    }
    Line("M  V30 END ATOM");
    if (!bonds_.empty()) {
      Line("M  V30 BEGIN BOND");
      for (std::size_t i = 0; i < bonds_.size(); ++i) {
        const QZBondBase& bond = *bonds_[i];
        const BondEnds ends = Ends(bond);
        line.clear();
        Printf(line, "M  V30 %u %c %u %u", static_cast<unsigned>(i + 1), BondTypeCode(bond), ends.first, ends.second);
        // Wavy single bonds and "either" double bonds share CFG=2; the bond type before it tells
        // them apart.
        const int mark = QZGetMDLBondStereoMark(bond);
        if (mark == QZMDLBondMark::Hash)
          line += " CFG=3";
        else if (mark == QZMDLBondMark::Wedge)
          line += " CFG=1";
        else if (mark == QZMDLBondMark::Wavy || mark == QZMDLBondMark::DoubleEither || IsUnspecifiedStereoDouble(bond))
          line += " CFG=2";
        Line(line);
      }
      Line("M  V30 END BOND");
    }
    Collections(chiral);
    Line("M  V30 END CTAB");
  }

  void Collections(bool chiral) {
    const std::vector<QZAtomBase*> ungrouped = UngroupedStereoAtoms(mol_);
    const bool skipUngrouped = (flavor_ & Flavor::NoUngroupedCollection) != 0;
    if (groups_.empty() && ungrouped.empty() && !skipUngrouped) return;
    Line("M  V30 BEGIN COLLECTION");
    // Relative and racemic groups are counted separately, each from 1, so a record can hold both
    // STEREL1 and STERAC1.
    unsigned relative = 0;
    unsigned racemic = 0;
    // The list opens with its own length: atoms 4 and 7 in the first AND group give
    // "MDLV30/STERAC1 ATOMS=(2 4 7)".
    auto collection = [&](std::string keyword, const auto& atoms) {
      std::string text = "MDLV30/" + keyword + " ATOMS=(" + std::to_string(atoms.size());
      for (const QZAtomBase* atom : atoms) text += " " + std::to_string(Number(atom));
      text += ")";
      WrappedLine(text);
    };
    for (const QZGroupBase* group : groups_) {
      std::vector<const QZAtomBase*> atoms;
      ForEach(group->GetAtoms(), [&](const QZAtomBase* atom) { atoms.push_back(atom); });
      const unsigned type = group->GetGroupType();
      if (type == QZGroupType::MDLAbsolute)
        collection("STEABS", atoms);
      else if (type == QZGroupType::MDLOr)
        collection("STEREL" + std::to_string(++relative), atoms);
      else
        collection("STERAC" + std::to_string(++racemic), atoms);
    }
    // Centres outside every group take their meaning from the chiral flag: absolute when it is
    // set, otherwise one more racemic group. Coming after the loop, it takes the next free number,
    // STERAC2 if one AND group was written.
    if (!skipUngrouped && !ungrouped.empty())
      collection(chiral ? std::string("STEABS") : "STERAC" + std::to_string(++racemic), ungrouped);
    Line("M  V30 END COLLECTION");
  }

  // A logical V3000 line in physical lines of at most 80 characters, broken after a
  // blank with "-" at the end of every line but the last.
  void WrappedLine(const std::string& text) {
    constexpr std::string_view kPrefix = "M  V30 ";
    constexpr std::size_t kWidth = 80;
    // 80 less the 7 of the prefix and 2 more leaves 71. A break at p + 71 puts 72 characters of
    // text between the prefix and the "-", which makes exactly 80.
    const std::size_t room = kWidth - 2 - kPrefix.size();  // the break blank lies within p + 71
    std::size_t p = 0;
    std::string line;
    for (;;) {
      line.assign(kPrefix);
      if (kPrefix.size() + text.size() - p < kWidth) {
        line.append(text, p);
        Line(line);
        return;
      }
      const std::size_t limit = std::min(p + room, text.size() - 1);
      std::size_t blank = std::string::npos;
      // Searches backwards for the last blank that fits. Stopping before p means each piece takes
      // at least two characters, so the loop moves forward.
      for (std::size_t k = limit; k > p; --k)
        if (text[k] == ' ') {
          blank = k;
          break;
        }
      if (blank == std::string::npos) {
        line.append(text, p);
        Line(line);
        return;
      }
      // The blank stays in front of the "-", so joining the pieces gives back the original text.
      line.append(text, p, blank + 1 - p);
      line += '-';
      Line(line);
      p = blank + 1;
    }
  }

  QZPlatform::qzostream& out_;
  const QZMolBase& mol_;
  std::uint32_t flavor_;
  std::vector<const QZGroupBase*> groups_;
  // In output order: the atom with number n stands at position n - 1.
  std::vector<const QZAtomBase*> atoms_;
  std::vector<const QZBondBase*> bonds_;
  // Output number by atom index, with 0 for an index that no atom uses.
  std::vector<unsigned> number_;
  std::vector<unsigned> indices_;     // the atom index of each of atoms_
  std::vector<std::size_t> order_;    // IndexOrder's answer once made
};

}  // namespace

bool QZMDLNeedsV3000(const QZMolBase& mol) {
  if (mol.NumAtoms() > kV2000Limit || mol.NumBonds() > kV2000Limit) return true;
  const std::vector<const QZGroupBase*> groups = StereoGroups(mol);
  if (groups.empty()) return false;
  // V2000 has only the chiral flag, one statement about all centres together, so it cannot tell
  // two groups apart.
  if (groups.size() >= 2) return true;
  const unsigned type = groups.front()->GetGroupType();
  const bool chiral = ChiralFlag(mol);
  // A single group fits V2000 only if the flag says the same: AND with the flag off, or absolute
  // with the flag on. An OR group has no equivalent there.
  if (type == QZGroupType::MDLOr || (type == QZGroupType::MDLAnd && chiral) ||
      (type == QZGroupType::MDLAbsolute && !chiral))
    return true;
  // Centres outside the one group would fall under the same flag and look like members of it.
  return !UngroupedStereoAtoms(mol).empty();
}

// Writes the molecule as it stands, without the preparation that QZWriteMDLRecord does first.
void QZWriteMDL(QZPlatform::qzostream& out, const QZMolBase& mol, std::uint32_t flavor) {
  Writer(out, mol, flavor).Write();
}

void QZSetLayoutForWriting(QZLayoutForWriting layout) { gLayoutForWriting.store(layout); }

// Returns true when the drawing was dropped, which tells the caller to save the stereo by other
// means, and false when the molecule has a drawing with its marks set.
bool QZGenerate2DForWriting(QZMolBase& mol, bool clearMisleadingStereo, bool hydrogensOnly) {
  // Placing only the hydrogens needs an existing flat drawing. If the coordinates do not use
  // exactly two axes, the whole molecule is laid out again.
  if (hydrogensOnly && QZCountUsedAxes(mol) == 2) {
    QZPlace2DHydrogens(mol);
  } else if (const QZLayoutForWriting layout = gLayoutForWriting.load()) {
    layout(mol);
  } else {
    DropDrawing(mol);
    return true;
  }
  // Without leave to clear stereo it is all or nothing: one centre or double bond drawn wrongly
  // discards the whole drawing, while the stereo itself stays on the molecule.
  if (!clearMisleadingStereo) {
    if (QZHasCorrectAtomStereoDepiction(mol) && QZHasCorrectBondStereoDepiction(mol)) {
      QZMDLPerceiveBondStereo(mol);
      return false;
    }
    DropDrawing(mol);
    return true;
  }
  if (mol.NumAtoms() != 0 && mol.GetDimension() == 2) {
    const unsigned atoms = ClearMisdrawnStereo<QZAtomBase>(mol);
    if (atoms > 0)
      QZGlobalErrorHandler.Warning(
          "Structure has misleading tetrahedral stereochemistry inferred from 2D layout, clearing %d stereo%s",
          static_cast<int>(atoms), atoms == 1 ? "" : "s");
    const unsigned bonds = ClearMisdrawnStereo<QZBondBase>(mol);
    if (bonds > 0)
      QZGlobalErrorHandler.Warning(
          "Structure has misleading E/Z stereochemistry inferred from 2D layout, clearing %d bond stereo%s",
          static_cast<int>(bonds), bonds == 1 ? "" : "s");
  }
  // Comes after the clearing, so the marks are derived from the stereo that is left.
  QZMDLPerceiveBondStereo(mol);
  return false;
}

void QZWarnIfUndimensionedWithCoords(const QZMolBase& mol) {
  if (QZCountUsedAxes(mol) != 0)
    QZGlobalErrorHandler.Warning(
        "QZWriteMolecule() : adding 2D coordinates to zero-dimension molecule that actually has coordinates, "
        "someone else should be calling mol.SetDimension() on this molecule");
}

// Changes the molecule it is given: aromatic flags, parities, stereo, coordinates and bond marks
// may all differ afterwards. A caller that still needs the original should pass a copy.
void QZWriteMDLRecord(QZPlatform::qzostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZClearAromaticFlags(mol);
  std::vector<DroppedParity> droppedParities;
  if (flavor & Flavor::AssignParity) {
    // A 3D molecule's stereo is that of its coordinates, and so are its parities (stored
    // ones may be stale or stand on atoms that are no stereocentres).
    const bool threeD = mol.GetDimension() >= 3;
    if (threeD || QZMDLNeedsAtomParity(mol)) {
      // Has to run before the parities are assigned, as they are derived from the stereo it sets.
      if (threeD) QZ3DToStereoForWriting(mol, true, "QZWriteMolecule");
      QZMDLAssignAtomParity(mol);
    }
    droppedParities = DropParitiesOffStereocentres(mol);
  } else if (flavor & Flavor::ClearParity) {
    QZMDLClearParity(mol);
  }
  // Must precede the depiction checks and KeepStereoWithoutDrawing, which act on the bond stereo
  // still present.
  QZClearSmallRingBondStereo(mol);
  if (flavor & Flavor::Layout2D) {
    const unsigned dimension = mol.GetDimension();
    // A drawing that hides a stereocentre gets its hydrogens placed again.
    const bool stereoHydrogens = dimension == 2 && !QZHasCorrectAtomStereoDepiction(mol);
    // A 3D molecule and a 2D one whose stereocentres are drawn correctly keep their coordinates;
    // the others get new ones.
    if ((dimension != 2 && dimension != 3) || stereoHydrogens) {
      if (stereoHydrogens) {
        if (QZCountUsedAxes(mol) != 0)
          QZGlobalErrorHandler.Warning("QZWriteMolecule() : assigning 2D coordinates to stereo hydrogens");
      } else {
        QZWarnIfUndimensionedWithCoords(mol);
      }
      // The dropped parities matter only on this path. If a drawing was made, its wedges carry the
      // stereo and the parities stay at 0.
      if (QZGenerate2DForWriting(mol, (flavor & Flavor::ClearMisleadingStereo) != 0, stereoHydrogens))
        KeepStereoWithoutDrawing(mol, (flavor & Flavor::AssignParity) != 0, droppedParities);
    }
  }
  QZWriteMDL(out, mol, flavor);
}

}  // namespace QZChem
