/*
 * Reads the atom sites of a CIF block into records, then filters and checks them.
 * CifAtomSiteSets::Read runs the chain: the document's columns become readSites, FilterSites
 * derives keptSites and droppedSites from those as the flavor bits ask, and the checks for
 * coinciding sites and hydrogen bonding look at keptSites. The two list-wide searches go through
 * AcceptedSites, which is asked about a site before that site is accepted, so a site is compared
 * with earlier ones and not with itself. Failures are reported as warnings and a false result.
 */
#include "chem/cif/crystal_sites.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <sstream>

#include "chem/cif/crystal_geometry.h"
#include "chem/cif/internal/crystal_document.h"
#include "chem/cif/internal/crystal_site_grid.h"
#include "chem/model/elements.h"
#include "system/error_handler.h"
#include "system/string_convert.h"

namespace QZChem {

using QZSystem::QZGlobalErrorHandler;

namespace {

// Both limits are exclusive: a distance of exactly 0.1 is already a near collision, and one of
// exactly 0.3 is no contact at all.
constexpr double kMatchDistance = 0.1;
// Also the distance handed to the grid of AcceptedSites, whose neighbour cells have to cover each
// contact that FindAmong can report.
constexpr double kCollisionDistance = 0.3;

std::size_t Identity(std::size_t k) { return k; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The search of FindCifFileAtomSiteInVecOfCifFileAtomSites over the candidates at the
// positions position(0) < position(1) < ... < position(count - 1); candidates elsewhere
// must lie 0.3 or farther.
template <class Position, class CandidateAt>
std::size_t FindAmong(const CifFileAtomSite& site, std::size_t count, Position position, CandidateAt candidateAt,
                      std::size_t none, const std::vector<double>& cellMatrix, bool& nearCollision,
                      bool& elementMismatch, std::vector<std::size_t>& recorded) {
  // Reset here, so callers can pass the same flags and vector to one search after another.
  nearCollision = elementMismatch = false;
  recorded.clear();
  std::size_t result = none;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = position(k);
    const CifFileAtomSite& candidate = candidateAt(i);
    const double d = GetMinimumImageDistanceBetweenFractionalCoords(site.fracCoords, candidate.fracCoords, cellMatrix);
    if (d < kMatchDistance) {
      if (candidate.atomicNum != site.atomicNum) {
        // Ends the search even after an earlier match, which then stays in recorded although the
        // answer is none.
        elementMismatch = true;
        return none;
      }
      // Stores the candidate's own position i, not the loop counter k, which counts only the
      // candidates looked at.
      recorded.push_back(i);
      if (result == none) result = i;
    } else if (d < kCollisionDistance) {
      nearCollision = true;
      recorded.push_back(i);
      return none;
    }
  }
  return result;
}

// The sites accepted so far out of a list, searched through a periodic grid so that each
// search measures only the accepted sites near the one looked up.
class AcceptedSites {
 public:
  // Keeps references to both arguments, so they must outlive this object and stay unchanged. The
  // grid is built over the whole list, accepted or not, so a site's cell is known before it is
  // accepted. buckets_ is sized from grid_ and must stay declared after it.
  AcceptedSites(const VecOfCifFileAtomSites& sites, const std::vector<double>& cellMatrix)
      : sites_(sites), cellMatrix_(cellMatrix), grid_(sites, cellMatrix, kCollisionDistance),
        buckets_(grid_.NumCells()) {}

  // Site i of the list among the accepted ones (positions in acceptance order).
  std::size_t Find(std::uint32_t i, bool& nearCollision, bool& elementMismatch, std::vector<std::size_t>& recorded) {
    // Turns an acceptance position into a site: accepted_ maps the position to a list index, and
    // that index picks the site.
    auto at = [&](std::size_t position) -> const CifFileAtomSite& { return sites_[accepted_[position]]; };
    // A loose site has no cell to search around, and without a nine-element matrix the grid is not
    // used; both cases measure the site against every accepted one.
    if (grid_.IsLoose(i) || cellMatrix_.size() != 9)
      return FindAmong(sites_[i], accepted_.size(), Identity, at, accepted_.size(), cellMatrix_, nearCollision,
                       elementMismatch, recorded);
    // Loose accepted sites are in no bucket, so they join the candidates of each grid search, or
    // contacts with them would be missed.
    near_.assign(looseAccepted_.begin(), looseAccepted_.end());
    // Room for a cell and its neighbours in three dimensions, 3 x 3 x 3. Only the first numCells
    // entries are filled. They must be distinct, since a cell listed twice would record one match
    // twice and read as several matches.
    std::array<std::size_t, 27> cells{};
    const std::size_t numCells = grid_.NeighbourCells(i, cells);
    for (std::size_t c = 0; c < numCells; ++c) near_.insert(near_.end(), buckets_[cells[c]].begin(), buckets_[cells[c]].end());
    // FindAmong needs increasing positions, because the order decides which match comes first and
    // which contact ends the search. Loose {4} with buckets {0, 7} and {2} is gathered as 4, 0, 7,
    // 2 and searched as 0, 2, 4, 7.
    std::sort(near_.begin(), near_.end());
    // The value for "not found" is accepted_.size(), not near_.size(), because the answers are
    // acceptance positions and a small near_.size() could be one of them.
    return FindAmong(
        sites_[i], near_.size(), [&](std::size_t k) { return near_[k]; }, at, accepted_.size(), cellMatrix_,
        nearCollision, elementMismatch, recorded);
  }

  // Files the site under the position it is about to take, which is the current size of accepted_.
  void Accept(std::uint32_t i) {
    (grid_.IsLoose(i) ? looseAccepted_ : buckets_[grid_.FlatCellOf(i)]).push_back(accepted_.size());
    // Must come after the line above; appending first would file the site one position too high.
    accepted_.push_back(i);
  }

  // Takes a position as Find answers or records it, not an index into the list.
  const CifFileAtomSite& Accepted(std::size_t position) const { return sites_[accepted_[position]]; }

 private:
  const VecOfCifFileAtomSites& sites_;
  const std::vector<double>& cellMatrix_;
  Cif::PeriodicSiteGrid grid_;
  std::vector<std::uint32_t> accepted_;                // list indices, in acceptance order
  std::vector<std::vector<std::size_t>> buckets_;      // per cell: accepted positions
  std::vector<std::size_t> looseAccepted_;             // accepted positions of loose sites
  // Scratch space of Find, refilled by each grid search; as a member it keeps its capacity between
  // calls.
  std::vector<std::size_t> near_;
};

// Passes the text as an argument and not as the format, so a '%' in a site label is printed as it
// stands.
void WarnText(const std::string& text) { QZGlobalErrorHandler.Warning("%s", text.c_str()); }

// The warning of a search that found a near collision, an element mismatch or several
// matches; false when there was none of these.
bool WarnFailedSearch(bool nearCollision, bool elementMismatch, std::size_t matches) {
  // The flags are tested before the count, since a search that ended early may have recorded
  // matches too: one match followed by a near collision leaves two entries and is reported as a
  // near collision.
  if (nearCollision) {
    QZGlobalErrorHandler.Warning("FindCifFileAtomSiteInVecOfCifFileAtomSites: near collision");
  } else if (elementMismatch) {
    QZGlobalErrorHandler.Warning("FindCifFileAtomSiteInVecOfCifFileAtomSites: element mismatch!");
  } else if (matches > 1) {
    QZGlobalErrorHandler.Warning("FindCifFileAtomSiteInVecOfCifFileAtomSites: more than one match!");
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseCifNumber(std::string_view text, double& value) {
  // Without a '(' find gives npos and substr keeps the whole text; "1.2345(6)" is cut to "1.2345".
  const std::string_view number = text.substr(0, text.find('('));
  // The C library also reads "nan", "inf" and hexadecimal numbers: no CIF number has a
  // letter but its exponent's.
  for (const char c : number)
    if (IsLetter(c) && c != 'e' && c != 'E') return false;
  // A plain decimal number filling the text, as most are, reads without a copy;
  // from_chars rounds as the C library does. The rest (a sign '+', blanks after the
  // number, values out of range) takes the general path.
  double parsed = 0;
  // Both conditions matter: from_chars also succeeds on a mere prefix, reading 1.5 from "1.5 " and
  // stopping at the blank.
  if (const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
      error == std::errc() && end == number.data() + number.size()) {
    value = parsed;
    return true;
  }
  return QZSystem::QZStringToDouble(std::string(number), value);
}

std::uint32_t ElementFromLetters(std::string_view text) {
  std::size_t letters = 0;
  while (letters < text.size() && letters < 3 && IsLetter(text[letters])) ++letters;
  // Counting stops at three, so 3 stands for three letters or more.
  if (letters == 0 || letters == 3) return 0;
  return QZGetAtomicNumFromSymbol(std::string(text.substr(0, letters)).c_str());
}

std::uint32_t AtomicNumFromTypeSymbol(const std::string& typeSymbol, int& formalCharge) {
  formalCharge = 0;
  // The whole text is tried first; a symbol found this way has nothing after it that could be a
  // charge.
  if (const std::uint32_t whole = QZGetAtomicNumFromSymbol(typeSymbol.c_str()); whole != 0) return whole;
  const std::uint32_t atomicNum = ElementFromLetters(typeSymbol);
  if (atomicNum == 0) return 0;
  // The charge: a digit and a sign ("O2-"), a sign and a digit ("O-2"), or a sign alone.
  std::string_view rest = typeSymbol;
  while (!rest.empty() && IsLetter(rest.front())) rest.remove_prefix(1);
  const auto isSign = [](char c) { return c == '+' || c == '-'; };
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Meaningful only after isSign, as anything but '+' gives -1. For "O2-" the rest is "2-", so the
  // charge is -1 * ('2' - '0') = -2.
  const auto sign = [](char c) { return c == '+' ? 1 : -1; };
  if (rest.size() == 1 && isSign(rest[0]))
    formalCharge = sign(rest[0]);
  else if (rest.size() == 2 && isDigit(rest[0]) && isSign(rest[1]))
    formalCharge = sign(rest[1]) * (rest[0] - '0');
  else if (rest.size() == 2 && isSign(rest[0]) && isDigit(rest[1]))
    formalCharge = sign(rest[0]) * (rest[1] - '0');
  // A rest of another shape leaves the charge at 0: "Bi0" has a digit without a sign, and a
  // two-digit charge such as "10+" is three characters long.
  return atomicNum;
}

// Only counts letters and looks nothing up: "Ow1" succeeds with "Ow", and whether that names an
// element is settled later by AtomicNumFromTypeSymbol. On failure element is left as it was.
bool ElementTextFromLabel(const std::string& label, std::string& element) {
  std::size_t letters = 0;
  while (letters < label.size() && letters < 3 && IsLetter(label[letters])) ++letters;
  if (letters == 0 || letters == 3) return false;
  element = label.substr(0, letters);
  return true;
}

void ZeroOccupancyOfQueriedSites(VecOfCifFileAtomSites& sites) {
  for (CifFileAtomSite& site : sites)
    if (site.label.find('?') != std::string::npos) site.occupancy = 0.0;
}

std::size_t FindCifFileAtomSiteInVecOfCifFileAtomSites(const CifFileAtomSite& site,
                                                       const VecOfCifFileAtomSites& candidates,
                                                       const std::vector<double>& cellMatrix, bool& nearCollision,
                                                       bool& elementMismatch, std::vector<std::size_t>& recorded) {
  // Measures every candidate without a grid, so the positions are plain indices into candidates.
  return FindAmong(
      site, candidates.size(), Identity, [&](std::size_t i) -> const CifFileAtomSite& { return candidates[i]; }, candidates.size(), cellMatrix,
      nearCollision, elementMismatch, recorded);
}

bool RemoveDuplicateCifFileAtomSites(VecOfCifFileAtomSites& unique, VecOfCifFileAtomSites& duplicates,
                                     const VecOfCifFileAtomSites& sites, const std::vector<double>& cellMatrix) {
  unique.clear();
  duplicates.clear();
  AcceptedSites accepted(sites, cellMatrix);
  std::vector<std::size_t> recorded;
  for (std::uint32_t i = 0; i < sites.size(); ++i) {
    bool nearCollision = false, elementMismatch = false;
    accepted.Find(i, nearCollision, elementMismatch, recorded);
    if (WarnFailedSearch(nearCollision, elementMismatch, recorded.size())) {
      // Only a near collision is described, with the sites the search recorded; the site behind an
      // element mismatch is not recorded.
      if (nearCollision) {
        std::string text = "atoms involved: " + sites[i].GetDescription() + "\n matches: ";
        for (const std::size_t position : recorded) text += accepted.Accepted(position).GetDescription() + "\n";
        WarnText(text);
      }
      unique.clear();
      duplicates.clear();
      return false;
    }
    if (recorded.empty()) {
      // Accept and push_back go together, so position p in accepted is the same site as unique[p].
      accepted.Accept(i);
      unique.push_back(sites[i]);
    } else {
      duplicates.push_back(sites[i]);
    }
  }
  return true;
}

bool CheckCifFileAtomSitesForPeriodicImages(const VecOfCifFileAtomSites& sites, const std::vector<double>& cellMatrix) {
  AcceptedSites accepted(sites, cellMatrix);
  std::vector<std::size_t> recorded;
  for (std::uint32_t i = 0; i < sites.size(); ++i) {
    bool nearCollision = false, elementMismatch = false;
    // Used only once exactly one match is certain; otherwise it may be the "not found" value,
    // which Accepted must not be given.
    const std::size_t found = accepted.Find(i, nearCollision, elementMismatch, recorded);
    if (WarnFailedSearch(nearCollision, elementMismatch, recorded.size())) return false;
    if (!recorded.empty()) {
      QZGlobalErrorHandler.Warning("atom site has a pbc image!");
      WarnText("test site: " + sites[i].GetDescription() + "\nimage site: " + accepted.Accepted(found).GetDescription() +
               "\n");
      return false;
    }
    accepted.Accept(i);
  }
  return true;
}

// Starts again from readSites on each call, so another flavor can be applied without reading the
// document again. The order of the steps matters: queried sites get occupancy 0 before the
// occupancy filter, which then drops them, and sites dropped there can no longer collide in the
// duplicate search.
bool CifAtomSiteSets::FilterSites(std::uint32_t flavor, const std::vector<double>& cellMatrix) {
  keptSites = readSites;
  droppedSites.clear();
  if ((flavor & 0x100u) != 0) ZeroOccupancyOfQueriedSites(keptSites);
  if ((flavor & 0x10u) != 0) {
    VecOfCifFileAtomSites kept;
    // The limit is inclusive: 0.55 is dropped and 0.56 kept, so both halves of a 0.5/0.5 disorder
    // go. Each site is moved out, which leaves keptSites to be replaced below.
    for (CifFileAtomSite& site : keptSites) (site.occupancy <= 0.55 ? droppedSites : kept).push_back(std::move(site));
    keptSites = std::move(kept);
  }
  if ((flavor & 0x20u) != 0) {
    VecOfCifFileAtomSites unique, duplicates;
    // On failure keptSites and droppedSites stay as the occupancy step left them.
    if (!RemoveDuplicateCifFileAtomSites(unique, duplicates, keptSites, cellMatrix)) return false;
    keptSites = std::move(unique);
    // Appended, so droppedSites lists the sites of low occupancy first and then the duplicates.
    droppedSites.insert(droppedSites.end(), std::make_move_iterator(duplicates.begin()),
                        std::make_move_iterator(duplicates.end()));
  }
  return true;
}

bool CifAtomSiteSets::CheckHydrogenSites(const std::vector<double>& cellMatrix) const {
  const std::vector<CifSiteBond> bonds = GetBondMatrixForCifFileAtomSites(keptSites, true, true, cellMatrix);
  // The bonds are sorted: the neighbours of each site in increasing order.
  std::vector<std::vector<std::uint32_t>> neighbours(keptSites.size());
  for (const auto& [i, j] : bonds) {
    // Each end of a bond is looked at separately, so a bond between two hydrogens counts for both
    // and an isolated H2 passes.
    if (keptSites[i].atomicNum == 1) neighbours[i].push_back(j);
    if (keptSites[j].atomicNum == 1) neighbours[j].push_back(i);
  }
  for (std::uint32_t i = 0; i < keptSites.size(); ++i) {
    if (keptSites[i].atomicNum != 1) continue;
    std::vector<std::uint32_t>& near = neighbours[i];
    // The order matters only for the list in the warning; the test below uses the count.
    std::sort(near.begin(), near.end());
    // Exactly one neighbour passes; none or several fail, and the first such hydrogen ends the
    // check.
    if (near.size() == 1) continue;
    QZGlobalErrorHandler.Warning("hydrogen atom site not uniquely bonded!");
    std::ostringstream text;
    text << "site " << i << ": " << keptSites[i].GetDescription();
    if (near.empty()) {
      text << " is not bonded to anything\n";
    } else {
      text << " is bonded to:\n";
      for (const std::uint32_t j : near) text << "site " << j << ": " << keptSites[j].GetDescription() << '\n';
    }
    WarnText(text.str());
    return false;
  }
  return true;
}

bool GetCifFileAtomSitesFromCifDocument(const Cif::CrystalDocument& document, VecOfCifFileAtomSites& sites) {
  sites.clear();
  if (document.empty()) {
    QZGlobalErrorHandler.Warning("atom sites not found in cif file!");
    return false;
  }
  // Only the first block is read; sites in later blocks are ignored.
  const Cif::CrystalDocumentBlock& block = document.front();
  const std::vector<std::string_view> labels = block.FindValues("_atom_site_label");
  const std::vector<std::string_view> columns[3] = {block.FindValues("_atom_site_fract_x"),
                                                    block.FindValues("_atom_site_fract_y"),
                                                    block.FindValues("_atom_site_fract_z")};
  const std::size_t n = labels.size();
  if (columns[0].size() != n || columns[1].size() != n || columns[2].size() != n) {
    QZGlobalErrorHandler.Warning("num atom site essentialfields not matching!");
    return false;
  }
  // A block without atom sites is a success with an empty list, not an error.
  if (n == 0) return true;
  // Used as format strings below, so each must hold exactly one %s.
  static constexpr const char* kBadCoordinate[3] = {"Bad Fractional X Coords: %s", "Bad Fractional Y Coords: %s",
                                                    "Bad Fractional Z Coords: %s"};
  std::vector<double> coordinates[3];
  for (std::size_t axis = 0; axis < 3; ++axis) {
    coordinates[axis].resize(n);
    for (std::size_t r = 0; r < n; ++r) {
      if (!ParseCifNumber(columns[axis][r], coordinates[axis][r])) {
        QZGlobalErrorHandler.Warning(kBadCoordinate[axis], std::string(columns[axis][r]).c_str());
        return false;
      }
    }
  }
  const std::vector<std::string_view> symbols = block.FindValues("_atom_site_type_symbol");
  // Type symbols are used only when there is one for each label; with any other count the whole
  // column is ignored and the elements come from the labels.
  const bool typed = symbols.size() == n;
  std::vector<std::string> elements(n);
  if (!typed) {
    for (std::size_t r = 0; r < n; ++r) {
      if (!ElementTextFromLabel(std::string(labels[r]), elements[r])) {
        QZGlobalErrorHandler.Warning("can't convert label %s to atom element", std::string(labels[r]).c_str());
        return false;
      }
    }
  }
  // Full occupancy is assumed when the column is missing or its length differs from the labels'.
  // In a column that is used, one unreadable entry fails the whole read.
  std::vector<double> occupancies(n, 1.0);
  if (const std::vector<std::string_view> column = block.FindValues("_atom_site_occupancy"); column.size() == n) {
    for (std::size_t r = 0; r < n; ++r) {
      if (!ParseCifNumber(column[r], occupancies[r])) {
        QZGlobalErrorHandler.Warning("Bad _atom_site_occupancy string: %s", std::string(column[r]).c_str());
        return false;
      }
    }
  }
  sites.reserve(n);
  for (std::size_t r = 0; r < n; ++r) {
    int charge = 0;
    std::uint32_t atomicNum = 0;
    if (!typed) {
      // The text is letters only here, so the charge stays 0.
      atomicNum = AtomicNumFromTypeSymbol(elements[r], charge);
    } else {
      // The type symbol's letters, else the label's; a site of neither is read without
      // an element, and said so.
      atomicNum = AtomicNumFromTypeSymbol(std::string(symbols[r]), charge);
      // The charge is 0 at this point, since AtomicNumFromTypeSymbol sets one only after finding
      // an element.
      if (atomicNum == 0) atomicNum = ElementFromLetters(labels[r]);
      if (atomicNum == 0)
        QZGlobalErrorHandler.Warning("can't find the element of atom site %s (type symbol %s)",
                                     std::string(labels[r]).c_str(), std::string(symbols[r]).c_str());
    }
    CifFileAtomSite site(std::string(labels[r]), atomicNum, coordinates[0][r], coordinates[1][r], coordinates[2][r]);
    site.formalCharge = charge;
    // Written as a negated range test so that a NaN would be refused as well.
    if (!(occupancies[r] >= 0.0 && occupancies[r] <= 1.0)) {
      QZGlobalErrorHandler.Warning("unable to correctly handle an occupancy!-- not a fraction");
      std::ostringstream text;
      text << "occupancy for site " << site.GetDescription() << " given as " << occupancies[r];
      WarnText(text.str());
      // Earlier rows are already in the list, and a failed read must leave it empty.
      sites.clear();
      return false;
    }
    site.occupancy = occupancies[r];
    sites.push_back(std::move(site));
  }
  return true;
}

bool CifAtomSiteSets::Read(const Cif::CrystalDocument& document, std::uint32_t flavor,
                           const std::vector<double>& cellMatrix) {
  // Read into a local list first, so a document that can't be read leaves readSites as it was.
  VecOfCifFileAtomSites sites;
  if (!GetCifFileAtomSitesFromCifDocument(document, sites)) return false;
  readSites = std::move(sites);
  if (!FilterSites(flavor, cellMatrix)) return false;
  // Sites the duplicate filter kept were each searched among the ones kept before them
  // and matched none: the periodic-image check would repeat those searches.
  const bool unique = (flavor & 0x20u) != 0;
  return (unique || CheckCifFileAtomSitesForPeriodicImages(keptSites, cellMatrix)) && CheckHydrogenSites(cellMatrix);
}

}  // namespace QZChem
