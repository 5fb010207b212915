#include "system/string_match.h"

#include <algorithm>
#include <string_view>

#include "system/error_handler.h"

namespace QZSystem {

bool QZStringMatch(const std::string& text, const std::string& pattern) {
  if (pattern == text) return true;
  const std::size_t first = pattern.find('*');
  if (first == std::string::npos) return false;
  const std::size_t last = pattern.rfind('*');

  const std::string_view body(text);
  const std::string_view prefix = std::string_view(pattern).substr(0, first);
  const std::string_view suffix = std::string_view(pattern).substr(last + 1);
  // With one star the prefix and the suffix may overlap in the text.
  if (!body.starts_with(prefix) || !body.ends_with(suffix)) return false;
  if (first == last) return true;

  if (std::count(pattern.begin(), pattern.end(), '*') > 2) {
    QZGlobalErrorHandler.Warning("QZStringMatch doesn't support more than two wildcards, *'s, in a pattern");
    return false;
  }
  if (last == first + 1) return true;
  // The middle part must lie between the prefix and the suffix.
  if (prefix.size() + suffix.size() >= body.size()) return false;
  const std::string_view between = body.substr(prefix.size(), body.size() - prefix.size() - suffix.size());
  const std::string_view middle = std::string_view(pattern).substr(first + 1, last - first - 1);
  return between.find(middle) != std::string_view::npos;
}

}  // namespace QZSystem
