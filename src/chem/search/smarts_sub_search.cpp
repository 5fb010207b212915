// The matcher built from SMARTS text: parsed into the matcher's own query with ring
// constraints and strengthening, then prepared as any query is.

#include "chem/search/smarts_parser.h"
#include "chem/search/sub_search.h"
#include "chem/search/internal/sub_search_impl.h"

namespace QZChem {

QZSubSearch::QZSubSearch(const char* smarts) : impl_(std::make_unique<QZSubSearchImpl>()) { InitSmarts(smarts); }

bool QZSubSearch::InitSmarts(const char* smarts) {
  impl_->Clear();
  QZQMolBase& query = impl_->QueryMol();
  if (!QZParseSmarts(query, smarts, QZSmartsFlags::RingConstraints | QZSmartsFlags::Strengthen)) {
    impl_->Clear();
    return false;
  }
  // An empty text, or one of blanks and a title only, gives no atoms and no matcher.
  if (query.NumAtoms() == 0) {
    impl_->Clear();
    return false;
  }
  if (!impl_->Prepare()) {
    impl_->Clear();
    return false;
  }
  return true;
}

}  // namespace QZChem
