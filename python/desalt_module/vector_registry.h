#pragma once

#include <memory>
#include <string>
#include <vector>

namespace QZPython::Desalt {

using StringVec = std::vector<std::string>;

// Tells iterators whether the vector they walk still exists. The module creates every
// StringVector through NewVector and destroys it through DeleteVector, which empties
// the anchor, so an iterator outliving its vector finds vec null instead of freed memory.
struct VectorAnchor {
  StringVec* vec;
};

StringVec* NewVector(StringVec contents = {});
void DeleteVector(StringVec* vec);
// The anchor of a vector made by NewVector, or null for any other vector.
std::shared_ptr<VectorAnchor> AnchorOf(const StringVec* vec);

}  // namespace QZPython::Desalt
