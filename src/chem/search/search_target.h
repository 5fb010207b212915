#pragma once
// QZSearchTargetScope: one molecule searched by many queries in a row. The scope lists the
// molecule's atoms and bonds once; while it lives, every search the calling thread runs on
// that molecule (QZSubSearch's Match, SingleMatch, CountMatches and AtomMatch, and so the
// recursive SMARTS inside them) reads the lists instead of walking the molecule again, and
// passes over a query at once when the molecule has fewer atoms of an element, aromatic
// atoms or ring atoms than the query's atoms all require. Answers, matches, their order and
// the warnings are those of the same searches without a scope.
//
// The molecule must not change while the scope lives: the lists point at its atoms and
// bonds (a change in its number of atoms or bonds is noticed, and the scope then ignored).
// A scope covers only the thread that made it; scopes nest, and end in reverse order (keep
// them on the stack).

#include <memory>

namespace QZChem {

class QZMolBase;
struct QZSearchTargetData;

class QZSearchTargetScope {
 public:
  explicit QZSearchTargetScope(const QZMolBase& mol);
  QZSearchTargetScope(const QZSearchTargetScope&) = delete;
  QZSearchTargetScope& operator=(const QZSearchTargetScope&) = delete;
  ~QZSearchTargetScope();

 private:
  std::unique_ptr<QZSearchTargetData> data_;
};

}  // namespace QZChem
