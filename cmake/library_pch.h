// Precompiled for the library's sources in the sanitizer builds: standard headers only, so
// that no folder sees a header of the toolkit it does not include itself.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
