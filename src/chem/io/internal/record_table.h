#pragma once
// Where the records of a molecule database lie in its file.

#include <cstdint>
#include <vector>

#include "system/bit_vector.h"

namespace QZChem {

struct QZRecordTable {
  // The start of each record in the low 63 bits; the top bit is a mark that every
  // reader of the table masks off.
  std::vector<std::uint64_t> starts;
  std::uint64_t end = 0;  // where the last record ends
  QZSystem::QZBitVector deleted;  // one bit per record, set for a deleted one

  static constexpr std::uint64_t kOffsetMask = ~(std::uint64_t{1} << 63);

  void Clear() {
    starts.clear();
    end = 0;
    deleted.Resize(0);
  }
};

// The start and length of record index: each record runs to the next one's start, the
// last to the table's end. False for an index out of range (with a warning), a deleted
// record (silently) and a record that would end before it starts (with a warning).
bool QZFindRecord(const QZRecordTable& table, std::uint32_t index, std::uint64_t& start, std::uint64_t& size);

}  // namespace QZChem
