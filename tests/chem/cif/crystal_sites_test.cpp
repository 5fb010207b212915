/*
 * Checks the way from CIF text to a list of usable atom sites. Numbers, type symbols and labels
 * are parsed first, then a whole site loop is read. After that the tests build sites directly and
 * run the steps of CifAtomSiteSets: filtering by flavor bits, merging sites that coincide under
 * cell translations, and checking that each hydrogen has a bond. Most geometry uses one cubic
 * cell, so distances follow from the fractions by eye. The last test runs random cells through the
 * grid search and compares it with a plain search over the whole list.
 */
#include "chem/cif/crystal_sites.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chem/cif/crystal_records.h"
#include "chem/cif/internal/crystal_document.h"
#include "chem/model/elements.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

const std::vector<double> kCube10{10, 0, 0, 0, 10, 0, 0, 0, 10};

// Uses EXPECT because the fatal ASSERT macros need a function that returns void. After a failed
// parse the caller goes on with the document as it stands.
Cif::CrystalDocument Parse(const std::string& text) {
  Cif::CrystalDocument document;
  EXPECT_TRUE(Cif::ParseCrystalDocument(text, document)) << text;
  return document;
}

TEST(CrystalSitesTest, Numbers) {
  struct Case {
    std::string text;
    bool ok;
    double value;
  };
  // An uncertainty in parentheses is dropped, but there must be a number before it. The CIF marks
  // "?" and "." are no numbers, and nan, inf and hexadecimal text are refused although strtod
  // would take them.
  const std::vector<Case> cases{
      {"0.1234(5)", true, 0.1234}, {"10.123(4)", true, 10.123}, {"-0.5", true, -0.5}, {"1e3", true, 1000},
      {"1.5E-1", true, 0.15},      {"90", true, 90},            {"?", false, 0},      {".", false, 0},
      {"", false, 0},              {"'1.0'", false, 0},         {"nan", false, 0},    {"inf", false, 0},
      {"-INF", false, 0},          {"0x1p3", false, 0},         {"1.0x", false, 0},   {"(5)", false, 0},
  };
  for (const Case& c : cases) {
    double value = 0;
    EXPECT_EQ(ParseCifNumber(c.text, value), c.ok) << c.text;
    if (c.ok) EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
}

TEST(CrystalSitesTest, ElementsFromTypeSymbolsAndLabels) {
  struct Symbol {
    std::string text;
    std::uint32_t atomicNum;
    int charge;
  };
  // The charge may have its digit before or after the sign, so O2- and O-2 both give -2, and a
  // sign alone counts as 1. A digit without a sign gives no charge (C1), and neither does a tail
  // of another form (O22-, Cu2+x), but the element is still found. When the letters are no
  // element, as in Xx2-, both results are 0.
  const std::vector<Symbol> symbols{
      {"C", 6, 0},     {"Fe", 26, 0},   {"O2-", 8, -2},  {"Fe3+", 26, 3}, {"La3+", 57, 3}, {"Na+", 11, 1},
      {"Cl-", 17, -1}, {"D", 1, 0},     {"O-2", 8, -2},  {"Si+4", 14, 4}, {"Na0", 11, 0},  {"Sr0", 38, 0},
      {"Bi0", 83, 0},  {"C1", 6, 0},    {"O22-", 8, 0},  {"Cu2+x", 29, 0}, {"Xx2-", 0, 0}, {"Ow", 0, 0},
      {"Abc", 0, 0},   {"2-", 0, 0},    {"?", 0, 0},     {"", 0, 0}};
  for (const Symbol& s : symbols) {
    // Starts at a value that no row expects, which shows that the charge is written for every
    // symbol, including the unknown ones.
    int charge = 99;
    EXPECT_EQ(AtomicNumFromTypeSymbol(s.text, charge), s.atomicNum) << s.text;
    EXPECT_EQ(charge, s.charge) << s.text;
  }
  struct Label {
    std::string label;
    bool ok;
    std::string element;
  };
  // The element is the run of letters at the start, at most two long: C12A gives C. Three letters
  // are refused and not cut down to two, so CLA doesn't become Cl.
  const std::vector<Label> labels{{"Cl1", true, "Cl"}, {"C12A", true, "C"}, {"Fe", true, "Fe"}, {"H", true, "H"},
                                  {"CLA", false, ""},  {"1C", false, ""},   {"", false, ""}};
  for (const Label& l : labels) {
    std::string element;
    EXPECT_EQ(ElementTextFromLabel(l.label, element), l.ok) << l.label;
    if (l.ok) EXPECT_EQ(element, l.element) << l.label;
  }
}

// A block with a 10 angstrom cubic cell and the given atom-site loop.
std::string SiteBlock(const std::string& loop) {
  // An empty loop argument still gives a complete block, one with a cell and a symmetry operation
  // but no sites.
  return "data_t\n_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_equiv_pos_as_xyz 'x,y,z'\n" +
         loop;
}

TEST(CrystalSitesTest, ReadingTheSiteLoop) {
  struct Case {
    const char* what;
    std::string loop;
    bool ok;
    std::vector<std::string> elements;  // symbol and charge per site
    std::string messages;
  };
  const std::string xyz = "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  // With a type symbol column, a symbol that is no element falls back to the label (O1W with Ow
  // gives O). If that fails too, the site is kept with atomic number 0 and a message. Without the
  // column, a label that can't be converted fails the whole read. A bad coordinate or occupancy
  // also fails it.
  const std::vector<Case> cases{
      {"no site columns", "", true, {}, ""},
      {"10 labels, 9 x values",
       "loop_\n_atom_site_label\n" + std::string("C1 C2 C3 C4 C5 C6 C7 C8 C9 C10\n") +
           "loop_\n_atom_site_fract_x\n0 0 0 0 0 0 0 0 0\n",
       false,
       {},
       "num atom site essentialfields not matching!"},
      {"elements from labels",
       "loop_\n_atom_site_label\n" + xyz + "Cl1 0.1 0.1 0.1\nC12A 0.3 0.3 0.3\nFe 0.5 0.5 0.5\nH 0.7 0.7 0.7\n",
       true,
       {"Cl0", "C0", "Fe0", "H0"},
       ""},
      {"three letters", "loop_\n_atom_site_label\n" + xyz + "CLA 0.1 0.1 0.1\n", false, {},
       "can't convert label CLA to atom element"},
      {"digit first", "loop_\n_atom_site_label\n" + xyz + "1C 0.1 0.1 0.1\n", false, {},
       "can't convert label 1C to atom element"},
      {"charged type symbols",
       "loop_\n_atom_site_label\n_atom_site_type_symbol\n" + xyz + "La1 La3+ 0 0 0\nO1 O2- 0.5 0.5 0.5\n", true,
       {"La3", "O-2"}, ""},
      {"type symbols with charges, else labels",
       "loop_\n_atom_site_label\n_atom_site_type_symbol\n" + xyz +
           "Si1 Si+4 0 0 0\nO1 O-2 0.2 0.2 0.2\nNa1 Na0 0.4 0.4 0.4\nO1W Ow 0.6 0.6 0.6\nCl1 ? 0.8 0.8 0.8\n",
       true,
       {"Si4", "O-2", "Na0", "O0", "Cl0"},
       ""},
      {"an element from neither", "loop_\n_atom_site_label\n_atom_site_type_symbol\n" + xyz + "Q1 Q 0 0 0\nC1 C 0.5 0 0\n",
       true, {"0", "C0"}, "can't find the element of atom site Q1 (type symbol Q)"},
      {"uncertainties", "loop_\n_atom_site_label\n" + xyz + "C1 0.1234(5) 0.2(1) 0.3\n", true, {"C0"}, ""},
      {"bad x", "loop_\n_atom_site_label\n" + xyz + "C1 ? 0.2 0.3\n", false, {}, "Bad Fractional X Coords: ?"},
      {"bad z", "loop_\n_atom_site_label\n" + xyz + "C1 0.1 0.2 nan\n", false, {}, "Bad Fractional Z Coords: nan"},
      {"occupancy above 1",
       "loop_\n_atom_site_label\n_atom_site_occupancy\n" + xyz + "C1 1.2 0.1 0.2 0.3\n",
       false,
       {},
       "unable to correctly handle an occupancy!-- not a fraction\n"
       "occupancy for site C1 element: C; frac coords: (0.1, 0.2, 0.3) given as 1.2"},
      {"bad occupancy", "loop_\n_atom_site_label\n_atom_site_occupancy\n" + xyz + "C1 ? 0.1 0.2 0.3\n", false, {},
       "Bad _atom_site_occupancy string: ?"},
  };
  for (const Case& c : cases) {
    QZErrorCapture capture;
    VecOfCifFileAtomSites sites;
    EXPECT_EQ(GetCifFileAtomSitesFromCifDocument(Parse(SiteBlock(c.loop)), sites), c.ok) << c.what;
    EXPECT_EQ(capture.Text(), c.messages) << c.what;
    // Each site becomes its symbol followed by its charge, so La3+ reads La3 and O2- reads O-2. A
    // site without an element has an empty symbol and leaves just 0.
    std::vector<std::string> elements;
    for (const CifFileAtomSite& site : sites)
      elements.push_back(QZGetAtomicSymbol(site.atomicNum) + std::to_string(site.formalCharge));
    EXPECT_EQ(elements, c.elements) << c.what;
  }
  // An occupancy column of another length gives every site 1.
  VecOfCifFileAtomSites sites;
  // One occupancy for two sites can't be matched to them, so the 0.5 is ignored and the read still
  // succeeds.
  ASSERT_TRUE(GetCifFileAtomSitesFromCifDocument(
      Parse(SiteBlock("loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                      "C1 0.1 0.1 0.1\nC2 0.3 0.3 0.3\nloop_\n_atom_site_occupancy\n0.5\n")),
      sites));
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites[0].occupancy, 1.0);
  EXPECT_EQ(sites[1].occupancy, 1.0);
  EXPECT_EQ(sites[0].GetDescription(), "C1 element: C; frac coords: (0.1, 0.1, 0.1) occupancy: 1");
}

// The defaults put sites on a line at y = z = 0.5, so that in kCube10 the distance of two sites is
// ten times their difference in x, after wrapping.
CifFileAtomSite Site(const std::string& label, std::uint32_t z, double x, double y = 0.5, double zf = 0.5,
                     double occupancy = 1.0) {
  CifFileAtomSite site(label, z, x, y, zf);
  site.occupancy = occupancy;
  return site;
}

std::vector<std::string> Labels(const VecOfCifFileAtomSites& sites) {
  std::vector<std::string> labels;
  for (const CifFileAtomSite& site : sites) labels.push_back(site.label);
  return labels;
}

TEST(CrystalSitesTest, FlavorFilters) {
  CifAtomSiteSets sets;
  // C2, C3 and C4 lie around the occupancy limit: 0.5 and 0.55 are dropped below, 0.56 is kept.
  // C5? is fully occupied and can be dropped only for its label.
  sets.readSites = {Site("C1", 6, 0.1), Site("C5?", 6, 0.3), Site("C2", 6, 0.5, 0.5, 0.5, 0.5),
                    Site("C3", 6, 0.7, 0.5, 0.5, 0.55), Site("C4", 6, 0.9, 0.5, 0.5, 0.56)};
  ASSERT_TRUE(sets.FilterSites(0x41FF, kCube10));
  EXPECT_EQ(Labels(sets.keptSites), (std::vector<std::string>{"C1", "C4"}));
  EXPECT_EQ(Labels(sets.droppedSites), (std::vector<std::string>{"C5?", "C2", "C3"}));
  // Each call starts again from readSites and rebuilds both lists, so C5? comes back although the
  // call before dropped it.
  ASSERT_TRUE(sets.FilterSites(0x10, kCube10));  // '?' alone keeps its occupancy
  EXPECT_EQ(Labels(sets.keptSites), (std::vector<std::string>{"C1", "C5?", "C4"}));
  ASSERT_TRUE(sets.FilterSites(0, kCube10));
  EXPECT_EQ(sets.keptSites.size(), 5u);
  EXPECT_TRUE(sets.droppedSites.empty());
}

// The same sites go through two searches with different aims. FilterSites with 0x20 merges sites
// that coincide and fails only on doubtful ones, while the periodic check refuses the first
// coincidence it meets.
TEST(CrystalSitesTest, CoincidingSites) {
  struct Case {
    const char* what;
    VecOfCifFileAtomSites sites;
    std::vector<std::string> uniqueWith0x20;  // empty: the search fails
    std::string messageWith0x20;
    std::string periodicMessage;  // of the check on all the sites
  };
  // Differences wrap around the cell: 0.001 and 0.999 are 0.002 apart, or 0.02 angstrom, and count
  // as one site. At 0.2 angstrom two sites are too far apart to be one and too close to be two, so
  // the search fails. At 0.05 they would merge, but C and N differ. At 2 angstrom both stay.
  const std::vector<Case> cases{
      {"across the x face, 0.02 apart",
       {Site("C1", 6, 0.001), Site("C2", 6, 0.999)},
       {"C1"},
       "",
       "atom site has a pbc image!\ntest site: C2 element: C; frac coords: (0.999, 0.5, 0.5) occupancy: 1\n"
       "image site: C1 element: C; frac coords: (0.001, 0.5, 0.5) occupancy: 1"},
      {"0 and 1 along an axis", {Site("O1", 8, 0.0), Site("O2", 8, 1.0)}, {"O1"}, "",
       "atom site has a pbc image!\ntest site: O2 element: O; frac coords: (1, 0.5, 0.5) occupancy: 1\n"
       "image site: O1 element: O; frac coords: (0, 0.5, 0.5) occupancy: 1"},
      {"0.2 apart",
       {Site("C1", 6, 0.5), Site("N1", 7, 0.52)},
       {},
       "FindCifFileAtomSiteInVecOfCifFileAtomSites: near collision\n"
       "atoms involved: N1 element: N; frac coords: (0.52, 0.5, 0.5) occupancy: 1\n"
       " matches: C1 element: C; frac coords: (0.5, 0.5, 0.5) occupancy: 1",
       "FindCifFileAtomSiteInVecOfCifFileAtomSites: near collision"},
      {"0.05 apart, other elements",
       {Site("C1", 6, 0.5), Site("N1", 7, 0.505)},
       {},
       "FindCifFileAtomSiteInVecOfCifFileAtomSites: element mismatch!",
       "FindCifFileAtomSiteInVecOfCifFileAtomSites: element mismatch!"},
      {"two earlier matches",
       {Site("C1", 6, 0.5), Site("C2", 6, 0.5, 0.5, 0.5), Site("C3", 6, 0.5)},
       {"C1"},
       "",
       "atom site has a pbc image!\ntest site: C2 element: C; frac coords: (0.5, 0.5, 0.5) occupancy: 1\n"
       "image site: C1 element: C; frac coords: (0.5, 0.5, 0.5) occupancy: 1"},
      {"apart", {Site("C1", 6, 0.2), Site("C2", 6, 0.4)}, {"C1", "C2"}, "", ""},
  };
  for (const Case& c : cases) {
    {
      QZErrorCapture capture;
      CifAtomSiteSets sets;
      sets.readSites = c.sites;
      // Of three equal sites only C1 remains. C3 is compared with the unique sites so far, not
      // with the duplicate C2, so it has one match and the search succeeds.
      EXPECT_EQ(sets.FilterSites(0x20, kCube10), !c.uniqueWith0x20.empty()) << c.what;
      if (!c.uniqueWith0x20.empty()) EXPECT_EQ(Labels(sets.keptSites), c.uniqueWith0x20) << c.what;
      EXPECT_EQ(capture.Text(), c.messageWith0x20) << c.what;
    }
    // The braces above end the first capture, so this one holds only the messages of the periodic
    // check.
    QZErrorCapture capture;
    EXPECT_EQ(CheckCifFileAtomSitesForPeriodicImages(c.sites, kCube10), c.periodicMessage.empty()) << c.what;
    EXPECT_EQ(capture.Text(), c.periodicMessage) << c.what;
  }
}

TEST(CrystalSitesTest, HydrogenCheck) {
  struct Case {
    const char* what;
    VecOfCifFileAtomSites sites;
    std::string message;
  };
  // Bonds are found across cell faces: 0.02 and 0.94 are 0.08 apart after wrapping, or 0.8
  // angstrom. In the last row the hydrogens are 0.7 angstrom apart, so H2 touches both others. It
  // loses its bonds, which leaves H1 with none, and H1 is the site reported.
  const std::vector<Case> cases{
      {"a lone hydrogen",
       {Site("H1", 1, 0.5)},
       "hydrogen atom site not uniquely bonded!\n"
       "site 0: H1 element: H; frac coords: (0.5, 0.5, 0.5) occupancy: 1 is not bonded to anything"},
      {"bonded across the face", {Site("C1", 6, 0.02), Site("H1", 1, 0.94)}, ""},
      {"one hydrogen's neighbour loses its bonds",  // H2 has two neighbours
       {Site("H1", 1, 0.10), Site("H2", 1, 0.17), Site("H3", 1, 0.24)},
       "hydrogen atom site not uniquely bonded!\n"
       "site 0: H1 element: H; frac coords: (0.1, 0.5, 0.5) occupancy: 1 is not bonded to anything"},
  };
  for (const Case& c : cases) {
    QZErrorCapture capture;
    CifAtomSiteSets sets;
    // The check works on keptSites, so the sites go there directly and no filter runs first.
    sets.keptSites = c.sites;
    EXPECT_EQ(sets.CheckHydrogenSites(kCube10), c.message.empty()) << c.what;
    EXPECT_EQ(capture.Text(), c.message) << c.what;
  }
}

// The duplicate search site by site over the whole list, as the reference for the grid.
bool PlainRemoveDuplicates(VecOfCifFileAtomSites& unique, VecOfCifFileAtomSites& duplicates,
                           const VecOfCifFileAtomSites& sites, const std::vector<double>& m) {
  // Both lists are emptied first, because the search below compares each site with what this call
  // has gathered so far.
  unique.clear();
  duplicates.clear();
  for (const CifFileAtomSite& site : sites) {
    bool nearCollision = false, mismatch = false;
    std::vector<std::size_t> recorded;
    // Comparing with the unique sites alone makes the first site of a coinciding group the one
    // that is kept, in input order.
    FindCifFileAtomSiteInVecOfCifFileAtomSites(site, unique, m, nearCollision, mismatch, recorded);
    // More than one match means the site can't be assigned to a single earlier one, which counts
    // as failure. The return leaves both lists partly filled.
    if (nearCollision || mismatch || recorded.size() > 1) return false;
    (recorded.empty() ? unique : duplicates).push_back(site);
  }
  return true;
}

TEST(CrystalSitesTest, GridFindsWhatThePlainSearchFinds) {
  // The fixed seed gives the same engine sequence in every run, so a failing trial can be repeated
  // by its number.
  std::mt19937 random(63);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int failures = 0;
  for (int trial = 0; trial < 80; ++trial) {
    // Edges run from 4 to 14 and the angles below from 1.1 to 2.0 radians. Such angles can form a
    // cell: two of them add up to at least 2.2, more than the third, and all three to less than
    // 6.0, under a full turn.
    const double a = 4 + 10 * unit(random), b = 4 + 10 * unit(random), c = 4 + 10 * unit(random);
    std::vector<double> m;
    if (!QZCifFileEntry("", "", "", "", 1,
                        {a, b, c, 1.1 + 0.9 * unit(random), 1.1 + 0.9 * unit(random), 1.1 + 0.9 * unit(random)},
                        {"x,y,z"}, {})
             .GetFractionalToCartesianMatrix(m))
      continue;
    VecOfCifFileAtomSites sites;
    // Grows from 2 to 81 sites, so later trials are more crowded and close pairs become more
    // likely.
    const int n = 2 + trial;
    for (int i = 0; i < n; ++i) {
      // The first site can't be a copy, and testing i first also keeps the modulo below from
      // dividing by zero.
      if (i > 0 && random() % 3 == 0) {  // on another site or an image of it, or close to it
        CifFileAtomSite copy = sites[random() % sites.size()];
        // About one copy in twenty becomes nitrogen, which leads to element mismatches.
        copy.atomicNum = random() % 20 == 0 ? 7 : 6;
        // Dividing by a makes the shift 0.12 angstrom long whatever the cell edge.
        const double shift = random() % 30 == 0 ? 0.12 / a : 0.0;
        // Adds -1, 0 or 1 whole cells, so the copy is often an image and not the same point. The
        // cast comes before the subtraction, because an unsigned 0 minus 1 would wrap round.
        copy.fracCoords[0] += shift + static_cast<double>(random() % 3) - 1.0;
        sites.push_back(copy);
      } else {
        // x runs from -0.2 to 1.2, so some sites lie outside the cell and the grid has to wrap
        // them.
        sites.emplace_back("X", 6, -0.2 + 1.4 * unit(random), unit(random), unit(random));
      }
    }
    QZErrorCapture capture;
    VecOfCifFileAtomSites unique, duplicates, plainUnique, plainDuplicates;
    const bool ok = RemoveDuplicateCifFileAtomSites(unique, duplicates, sites, m);
    EXPECT_EQ(ok, PlainRemoveDuplicates(plainUnique, plainDuplicates, sites, m)) << trial;
    failures += ok ? 0 : 1;
    // The lists are compared only after success, since the plain search stops midway on failure.
    if (ok) {
      EXPECT_EQ(Labels(unique).size(), plainUnique.size()) << trial;
      // Both sizes bound the loop because the EXPECT above doesn't stop the test when they differ.
      // Equal coordinates at each index mean that the order must agree too.
      for (std::size_t i = 0; i < unique.size() && i < plainUnique.size(); ++i)
        EXPECT_EQ(unique[i].fracCoords, plainUnique[i].fracCoords) << trial;
      EXPECT_EQ(duplicates.size(), plainDuplicates.size()) << trial;
      // Ties the two searches together: what the merging keeps must pass the check that refuses
      // any coincidence.
      EXPECT_TRUE(CheckCifFileAtomSitesForPeriodicImages(unique, m)) << trial;
    }
  }
  // If nearly all 80 trials succeeded or failed, the comparison would say little, so both outcomes
  // must occur more than five times.
  EXPECT_GT(failures, 5);
  EXPECT_LT(failures, 75);
}

}  // namespace
}  // namespace QZChem
