// The desalter object: the bundled sets, factories and copies.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desalt/bundled_patterns.h"
#include "desalt/desalter.h"
#include "desalt_test_util.h"

namespace QZDESALT {
namespace {

using Testing::ReadSmiles;

// Checks the bundled pattern texts and how a Desalter is built, copied and moved. The tables hold
// the expected names by section, and AllNames flattens them into the order a desalter should
// report. The texts are examined on two paths, through the Patterns() of a built desalter and line
// by line from the raw text, so loading and content are tested apart. Adding, renaming or moving a
// bundled pattern means updating the tables here, and a changed number of patterns also the totals
// 103 and 148.
struct Section {
  const char* title;
  std::vector<std::string> names;
};

// Order counts twice: sections must follow the banners of the salt text, and names the lines below
// each banner. A title is searched for inside the banner line, so its spelling and case must agree
// with it.
const std::vector<Section>& SaltSections() {
  static const std::vector<Section> sections = {
      {"MONATOMIC ANIONS", {"Halides"}},
      {"MONATOMIC CATIONS",
       {"Alkali metals", "Alkaline earths", "Aluminium", "Common transition / post-tx metals", "Silver", "Gold",
        "Bismuth", "Platinum"}},
      {"INORGANIC POLYATOMIC",
       {"Nitrate / nitric", "Nitrite / nitrous", "Sulfate / bisulfate / sulfuric", "Sulfite / bisulfite",
        "Sulfamate (sulfamic acid)", "Carbonate / bicarbonate / carbonic", "Phosphate (mono/di/tri-protonated)",
        "Phosphite", "Perchlorate", "Chlorate", "Thiocyanate", "Azide", "Tetrafluoroborate", "Hexafluorophosphate",
        "Hexafluorosilicate"}},
      {"SULFONIC ACIDS (organic)",
       {"Methanesulfonate (mesylate)", "Ethanesulfonate (esylate)", "Isethionate (2-hydroxyethanesulfonate)",
        "Benzenesulfonate (besylate)", "p-Toluenesulfonate (tosylate)", "Naphthalene-2-sulfonate (napsylate)",
        "Naphthalene-1,5-disulfonate (napadisylate)", "1,2-Ethanedisulfonate (edisylate)",
        "Camphorsulfonate (camsylate)", "Cyclamate (cyclohexylsulfamate)"}},
      {"MONOCARBOXYLIC ACIDS (aliphatic)",
       {"Formate", "Acetate", "Propionate", "Butyrate", "Laurate (C12)", "Palmitate (C16)", "Stearate (C18)",
        "Oleate (C18:1)", "Undecylenate", "Trifluoroacetate (TFA)", "Trichloroacetate", "Dichloroacetate",
        "Lactate", "Glycolate", "Pyruvate", "Gluconate", "Glucuronate"}},
      {"DI-/TRI-/HYDROXY-POLY-CARBOXYLIC ACIDS",
       {"Oxalate", "Malonate", "Succinate", "Glutarate", "Adipate", "Maleate / Fumarate", "Malate", "Tartrate",
        "Citrate", "Mucate / galactarate", "Edetate (EDTA)"}},
      {"AROMATIC / PHENOLIC ACIDS",
       {"Benzoate", "Salicylate", "Nicotinate", "Isonicotinate", "Mandelate", "Cinnamate",
        "Xinafoate (1-hydroxy-2-naphthoate)", "Pamoate / embonate", "Ascorbate", "Orotate", "Glutamate",
        "Aspartate"}},
      {"AMINE / CATIONIC BASES",
       {"Methylamine", "Dimethylamine", "Trimethylamine", "Ethylamine", "Diethylamine", "Triethylamine",
        "tert-Butylamine (erbumine)", "Ethanolamine", "Diethanolamine", "Triethanolamine",
        "Deanol (dimethylaminoethanol)", "Choline", "Betaine", "Ethylenediamine", "Piperazine", "Morpholine",
        "N-Methylmorpholine", "Dicyclohexylamine", "Meglumine (N-methylglucamine)", "Tromethamine (TRIS)",
        "Benethamine", "Benzathine", "Procaine", "Arginine", "Lysine", "Histidine", "Guanidine", "Imidazole",
        "Pyridine"}},
  };
  return sections;
}

// A flat list of 45 names, since the solvent text is not checked banner by banner.
const std::vector<std::string>& SolventNames() {
  static const std::vector<std::string> names = {
      "Water / hydroxide / oxide / ammonia (lone O,N)", "Methanol", "Ethanol", "1-Propanol", "2-Propanol (IPA)",
      "1-Butanol", "tert-Butanol", "Ethylene glycol", "Propylene glycol", "Glycerol", "Acetone",
      "Methyl ethyl ketone", "Acetonitrile", "DMSO", "DMF", "DMA (dimethylacetamide)", "NMP", "Formamide",
      "Sulfolane", "Ethyl acetate", "Methyl acetate", "Isopropyl acetate", "THF", "2-Methyl-THF", "1,4-Dioxane",
      "Diethyl ether", "Diisopropyl ether", "MTBE", "1,2-Dimethoxyethane (glyme)", "Anisole", "Dichloromethane",
      "Chloroform", "Carbon tetrachloride", "1,2-Dichloroethane", "Chlorobenzene", "Benzene", "Toluene",
      "o-Xylene", "m-Xylene", "p-Xylene", "n-Pentane", "n-Hexane", "n-Heptane", "Cyclohexane",
      "Methylcyclohexane"};
  return names;
}

// Salts come first and solvents are appended, the order expected of a desalter built with both
// sets.
std::vector<std::string> AllNames(bool solvents) {
  std::vector<std::string> names;
  for (const Section& s : SaltSections()) names.insert(names.end(), s.names.begin(), s.names.end());
  if (solvents) names.insert(names.end(), SolventNames().begin(), SolventNames().end());
  return names;
}

// Takes the names from the loaded desalter, to be held against the hand-written list of AllNames.
std::vector<std::string> Names(const Desalter& d) {
  std::vector<std::string> names;
  for (const DesaltPattern& p : d.Patterns()) names.push_back(p.name);
  return names;
}

// (SMARTS, name) of every pattern line of a text, in order.
std::vector<std::pair<std::string, std::string>> PatternLines(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  // The braces matter: with parentheses this line would declare a function instead of a stream.
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    // Trimming comes before the tests below, so that indented comments and lines of blanks are
    // recognised too.
    line = Desalter::TrimWhitespace(line);
    if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) continue;
    // The first blank ends the SMARTS, and the rest is the name with its own spaces: "[Al]
    // Aluminium" gives "[Al]" and "Aluminium". Each pattern line needs a name, because without a
    // blank the second substr throws std::out_of_range.
    const std::size_t end = line.find_first_of(" \t");
    out.emplace_back(line.substr(0, end), Desalter::TrimWhitespace(line.substr(end)));
  }
  return out;
}

TEST(BundledPatternsTest, CountsAndNamesInOrder) {
  const Desalter salts = Desalter::WithBundledPatterns();
  // The sections hold 1 + 8 + 15 + 10 + 17 + 11 + 12 + 29 names, which makes 103.
  EXPECT_EQ(salts.PatternCount(), 103u);
  EXPECT_FALSE(salts.IsAggressive());
  EXPECT_EQ(Names(salts), AllNames(false));

  const Desalter aggressive = Desalter::WithBundledPatterns(false, true);
  // Being aggressive changes how patterns are applied, not which ones are loaded, so the count
  // stays the same.
  EXPECT_EQ(aggressive.PatternCount(), 103u);
  EXPECT_TRUE(aggressive.IsAggressive());

  const Desalter all = Desalter::WithBundledPatterns(true);
  // 103 salts plus 45 solvents.
  EXPECT_EQ(all.PatternCount(), 148u);
  EXPECT_FALSE(all.IsAggressive());
  EXPECT_EQ(Names(all), AllNames(true));
}

TEST(BundledPatternsTest, EachSaltSectionFollowsItsBanner) {
  std::istringstream in{std::string(SaltPatternText)};
  // Counts the banners found so far, and is thereby also the index of the next one expected.
  std::size_t section = 0;
  bool inSection = false;
  std::vector<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    line = Desalter::TrimWhitespace(line);
    if (line.empty()) continue;
    if (line[0] == '#') {
      // Just the next title is looked for, and other comment lines fall through. A banner that is
      // missing or out of order stops the count there, which the check after the loop reports.
      if (section < SaltSections().size() && line.find(SaltSections()[section].title) != std::string::npos) {
        // A new banner closes the section before it, which is at section - 1 because the counter
        // has not moved yet. At the first banner there is nothing to close, and the index would be
        // below zero.
        if (inSection) {
          EXPECT_EQ(seen, SaltSections()[section - 1].names);
        }
        seen.clear();
        inSection = true;
        ++section;
      }
      continue;
    }
    // Stops the test at once, since names collected ahead of a banner would belong to no section.
    ASSERT_TRUE(inSection) << "pattern before the first banner: " << line;
    seen.push_back(Desalter::TrimWhitespace(line.substr(line.find_first_of(" \t"))));
  }
  EXPECT_EQ(section, SaltSections().size());
  // No banner follows the last section, so its names are compared here instead of in the loop.
  EXPECT_EQ(seen, SaltSections().back().names);
}

TEST(BundledPatternsTest, FixedSmartsAndNoChargesOrStereo) {
  // A sample of SMARTS pinned to the letter, keyed by pattern name. An edited pattern can keep its
  // name and place, which the tests of names would not notice.
  const std::vector<std::pair<std::string, std::string>> fixed = {
      {"Halides", "[F,Cl,Br,I]"},
      {"Alkali metals", "[Li,Na,K,Rb,Cs]"},
      {"Alkaline earths", "[Mg,Ca,Sr,Ba]"},
      {"Aluminium", "[Al]"},
      {"Common transition / post-tx metals", "[Cr,Mn,Fe,Co,Ni,Cu,Zn]"},
      {"Nitrate / nitric", "[N](~O)(~O)~O"},
      {"Sulfate / bisulfate / sulfuric", "[S](~O)(~O)(~O)~O"},
      {"Phosphate (mono/di/tri-protonated)", "[P](~O)(~O)(~O)~O"},
      {"Thiocyanate", "SC#N"},
      {"Azide", "[N]=[N]=[N]"},
      {"Hexafluorophosphate", "[P](F)(F)(F)(F)(F)F"},
      {"Methanesulfonate (mesylate)", "C[S](=O)(=O)O"},
      {"p-Toluenesulfonate (tosylate)", "Cc1ccc(cc1)[S](=O)(=O)O"},
      {"Formate", "OC=O"},
      {"Acetate", "CC(=O)O"},
      {"Trifluoroacetate (TFA)", "OC(=O)C(F)(F)F"},
      {"Oleate (C18:1)", "CCCCCCCCC=CCCCCCCCC(=O)O"},
      {"Maleate / Fumarate", "OC(=O)C=CC(=O)O"},
      {"Citrate", "OC(=O)CC(O)(CC(=O)O)C(=O)O"},
      {"Orotate", "OC(=O)c1cc(=O)[nH]c(=O)[nH]1"},
      {"Choline", "[N](C)(C)(C)CCO"},
      {"Meglumine (N-methylglucamine)", "CNCC(O)C(O)C(O)C(O)CO"},
      {"Imidazole", "c1c[nH]cn1"},
      {"Pyridine", "c1ccncc1"},
      {"Water / hydroxide / oxide / ammonia (lone O,N)", "[O,N]"},
      {"Methanol", "CO"},
      {"DMSO", "C[S](C)=O"},
      {"Acetonitrile", "CC#N"},
      {"Sulfolane", "O=S1(=O)CCCC1"},
      {"Benzene", "c1ccccc1"},
      {"Cyclohexane", "C1CCCCC1"},
  };
  auto lines = PatternLines(SaltPatternText);
  const auto solvents = PatternLines(SolventPatternText);
  lines.insert(lines.end(), solvents.begin(), solvents.end());
  ASSERT_EQ(lines.size(), 148u);
  for (const auto& [name, smarts] : fixed) {
    // Without this flag a name absent from the text would pass, as the inner loop would then
    // compare nothing. The loop runs on after a hit, so a repeated name is compared each time.
    bool found = false;
    for (const auto& [s, n] : lines)
      if (n == name) {
        EXPECT_EQ(s, smarts) << name;
        found = true;
      }
    EXPECT_TRUE(found) << name;
  }
  for (const auto& [smarts, name] : lines)
    EXPECT_EQ(smarts.find_first_of("+-@/\\"), std::string::npos) << name << ": " << smarts;
}

TEST(DesalterTest, CopiesAreIndependentAndMatchAlike) {
  // Held on the heap so that it can be destroyed while the copy lives on.
  std::unique_ptr<Desalter> original = std::make_unique<Desalter>(Desalter::WithBundledPatterns(true, true));
  const Desalter copy(*original);
  original.reset();  // the copy owns matchers of its own
  EXPECT_EQ(copy.PatternCount(), 148u);
  EXPECT_TRUE(copy.IsAggressive());
  EXPECT_EQ(Names(copy), AllNames(true));
  // Three components, two covered by salt patterns and one by a solvent pattern, so the copy's
  // matchers from both sets are used after the original is gone.
  const DesaltResult r = copy.Desalt(*ReadSmiles("CS(=O)(=O)O.O.c1ccncc1"));
  EXPECT_EQ(r.removed, (std::vector<std::string>{"Methanesulfonate (mesylate)",
                                                 "Water / hydroxide / oxide / ammonia (lone O,N)", "Pyridine"}));
}

TEST(DesalterTest, TakesThePatternListOver) {
  std::istringstream in("[Cl] Chloride\n[Na] Sodium\n");
  PatternList list = Desalter::LoadPatterns(in, "x");
  const Desalter d(std::move(list), false);
  // The list is looked at after the move on purpose: the constructor has to take the contents, not
  // copy them.
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(d.PatternCount(), 2u);
  // Not const, because std::move on a const object would select the copy constructor.
  Desalter source(Desalter::WithBundledPatterns(true));
  const Desalter moved(std::move(source));
  EXPECT_EQ(moved.PatternCount(), 148u);
}

}  // namespace
}  // namespace QZDESALT
