/*
 * Builds desalters: pattern texts, from files or compiled in, are parsed into one list, which the
 * constructor takes over and from which it derives one screen per pattern. Patterns and screens
 * are paired by index alone, so both must keep the same order. Salts precede solvents in the list,
 * so a component that both sets cover is named by the salt.
 */
#include "desalt/desalter.h"

#include <sstream>
#include <string>
#include <utility>

#include "desalt/bundled_patterns.h"

namespace QZDESALT {

namespace {

ScreenSet ScreensOf(const PatternList& patterns) {
  std::vector<PatternScreen> screens;
  screens.reserve(patterns.size());
  for (const DesaltPattern& pattern : patterns) screens.emplace_back(pattern.matcher->GetQueryMol());
  return ScreenSet(std::move(screens));
}

void Append(PatternList& to, PatternList&& from) {
  to.reserve(to.size() + from.size());
  for (DesaltPattern& pattern : from) to.push_back(std::move(pattern));
  from.clear();
}

PatternList LoadText(std::string_view text, const char* source) {
  std::istringstream in{std::string(text)};
  return Desalter::LoadPatterns(in, source);
}

}  // namespace

DesaltPattern::DesaltPattern(std::unique_ptr<QZChem::QZSubSearch> matcher, std::string name)
    : matcher(std::move(matcher)), name(std::move(name)) {}

// The other pattern must still own its matcher: one that has been moved from holds null, which
// this would dereference.
DesaltPattern::DesaltPattern(const DesaltPattern& other)
    : matcher(std::make_unique<QZChem::QZSubSearch>(*other.matcher)), name(other.name) {}

// The screens read patterns_, since the parameter is already moved from; this relies on patterns_
// being declared before screens_.
Desalter::Desalter(PatternList&& patterns, bool aggressive)
    : patterns_(std::move(patterns)), aggressive_(aggressive), screens_(ScreensOf(patterns_)) {
  patterns.clear();
}

// Copies the screens instead of analysing the queries again; index k still pairs them with the
// copied patterns.
Desalter::Desalter(const Desalter& other)
    : patterns_(other.patterns_), aggressive_(other.aggressive_), screens_(other.screens_) {}

Desalter::Desalter(Desalter&& other) noexcept
    : patterns_(std::move(other.patterns_)), aggressive_(other.aggressive_), screens_(std::move(other.screens_)) {}

Desalter::~Desalter() = default;

Desalter Desalter::FromFiles(const std::string& salt_path, const std::string& solvent_path, bool aggressive) {
  PatternList patterns = LoadPatternFile(salt_path);
  if (!solvent_path.empty()) Append(patterns, LoadPatternFile(solvent_path));
  return Desalter(std::move(patterns), aggressive);
}

Desalter Desalter::WithBundledPatterns(bool strip_solvents, bool aggressive) {
  PatternList patterns = LoadText(SaltPatternText, "<bundled salts>");
  if (strip_solvents) Append(patterns, LoadText(SolventPatternText, "<bundled solvents>"));
  return Desalter(std::move(patterns), aggressive);
}

}  // namespace QZDESALT
