#pragma once
// The desalter: an ordered list of named substructure patterns, each compiled once from
// SMARTS, that strips counter-ions, salt formers and (on request) solvents from
// molecules. A component of a molecule is removed when one unique match of a pattern
// covers every one of its heavy atoms; the first such pattern in list order names it.
//
// Pattern texts hold one pattern a line: a SMARTS token, then optionally blanks and a
// name. Lines that are empty after trimming, or start with "#" or "//", are skipped.
//
// A desalter is built once and then only read: any number of threads may desalt with
// one desalter at once.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/mol_handle.h"
#include "chem/search/sub_search.h"
#include "desalt/desalt_error.h"
#include "desalt/pattern_screen.h"

namespace QZDESALT {

// One pattern: its matcher and its name (empty when the line held only the SMARTS).
struct DesaltPattern {
  DesaltPattern(std::unique_ptr<QZChem::QZSubSearch> matcher, std::string name);
  // Copies the prepared matcher, without parsing again.
  DesaltPattern(const DesaltPattern& other);
  DesaltPattern(DesaltPattern&&) noexcept = default;
  DesaltPattern& operator=(const DesaltPattern&) = delete;
  DesaltPattern& operator=(DesaltPattern&&) noexcept = default;
  ~DesaltPattern() = default;

  std::unique_ptr<QZChem::QZSubSearch> matcher;
  std::string name;
};

using PatternList = std::vector<DesaltPattern>;

// What one desalting gives: the kept components as one molecule, titled like the input,
// and the name of the pattern that removed each removed component, in component order.
struct DesaltResult {
  QZChem::QZGraphMol molecule;
  std::vector<std::string> removed;
};

// Replaces what the output holds by the desalted molecule, titled like it (the output's
// previous atoms, data and title go). Should the copy fail (memory), the output is left
// empty rather than half filled.
void ReplaceWithResult(QZChem::QZMolBase& output, const QZChem::QZMolBase& desalted);

class Desalter {
 public:
  // Loads the salt file and, when solvent_path is not empty, appends the patterns of the
  // solvent file. Throws PatternFileError or InvalidPatternError.
  static Desalter FromFiles(const std::string& salt_path, const std::string& solvent_path = "",
                            bool aggressive = false);
  // The compiled-in salt set (103 patterns), followed by the compiled-in solvent set
  // (45 patterns) when strip_solvents is true.
  static Desalter WithBundledPatterns(bool strip_solvents = false, bool aggressive = false);

  // Takes the patterns over; the source list is left empty.
  Desalter(PatternList&& patterns, bool aggressive);
  Desalter(const Desalter& other);
  Desalter(Desalter&& other) noexcept;
  Desalter& operator=(const Desalter&) = delete;
  Desalter& operator=(Desalter&&) = delete;
  ~Desalter();

  std::uint64_t PatternCount() const { return patterns_.size(); }
  // Whether inputs of a single component are desalted too (otherwise copied unchanged).
  bool IsAggressive() const { return aggressive_; }
  const PatternList& Patterns() const { return patterns_; }

  // The input without the components that a pattern covers. The input is only read,
  // with its ring and aromatic flags as stored: pass molecules prepared the way the
  // SMILES reader's callers prepare them (QZReadSmiles, chem/smiles/read_smiles.h), as
  // the patterns expect. Flags never perceived match no aromatic pattern atom, so a
  // tosylate written in Kekulé form and read without perception is kept.
  DesaltResult Desalt(const QZChem::QZMolBase& input) const;
  // Desalts the molecule into itself: it becomes Desalt's result (ReplaceWithResult)
  // and the removed names are answered. A molecule that nothing is removed from, and
  // whose components need no regrouping, is left untouched; one whose result is itself
  // less the removed components, in its own order, loses them in place
  // (QZKeepMoleculeSubset) instead of being copied twice. A failure after the molecule
  // was touched leaves it empty.
  std::vector<std::string> DesaltInPlace(QZChem::QZMolBase& mol) const;
  // Desalts the input into the output, which becomes what ReplaceWithResult makes of
  // Desalt's result, and answers the removed names; the output may be the input
  // (DesaltInPlace). Every component is decided before the output is touched, so a
  // failure while matching leaves the output as it was; the result is then written
  // into the output in one copy, and should that copy fail the output is left empty.
  std::vector<std::string> DesaltInto(const QZChem::QZMolBase& input, QZChem::QZMolBase& output) const;

  // The pattern-text grammar. LoadPatternFile throws PatternFileError when the file
  // cannot be opened or fails while being read; both throw InvalidPatternError
  // "invalid salt SMARTS in <source>:<line>: <trimmed line>" for a SMARTS that does not
  // give a matcher.
  static PatternList LoadPatternFile(const std::string& path);
  static PatternList LoadPatterns(std::istream& in, const std::string& source);
  // Without leading and trailing space, tab, CR and LF.
  static std::string TrimWhitespace(const std::string& text);

 private:
  class Run;

  PatternList patterns_;
  bool aggressive_ = false;
  // One screen per pattern, derived from its query.
  ScreenSet screens_;
};

}  // namespace QZDESALT
