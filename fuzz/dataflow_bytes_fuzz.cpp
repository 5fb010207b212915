// libFuzzer target for the data-flow byte reader: any bytes read as a run of varints,
// checked varints and byte strings must stay inside the input and end.
//
// The first byte says how many of the following bytes choose the reads (0 to 15); the
// reads cycle through those choices (0: varint, 1: checked varint, 2: byte string) over
// the rest of the input until it is used up. Every read takes at least one byte; a length
// the reader refuses sets its error flag and the run goes on after it.
//
//   build/fz/bin/dataflow_bytes_fuzz -max_len=4096 CORPUS fuzz/corpus/dataflow_bytes

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dataflow/byte_forms.h"
#include "fuzz_support.h"

using namespace QZDataFlow;

namespace {

// A value read without error comes back from its own encoding.
void CheckRoundTrip(std::int64_t value) {
  QZBytes bytes;
  QZByteWriter(bytes).WriteVarint(value);
  QZByteReader again(bytes);
  bool error = true;
  Check(again.ReadVarintChecked(error) == value && !error && again.AtEnd());
}

void ReadOne(QZByteReader& reader, std::uint8_t choice) {
  const std::size_t before = reader.Remaining();
  switch (choice % 3) {
    case 0: {
      QZByteReader checked = reader;
      bool error = false;
      const std::int64_t value = reader.ReadVarint();
      Check(checked.ReadVarintChecked(error) == value && checked.Remaining() == reader.Remaining());
      Check(!error || value == 0);
      break;
    }
    case 1: {
      bool error = false;
      const std::int64_t value = reader.ReadVarintChecked(error);
      if (!error) CheckRoundTrip(value);
      Check(!error || value == 0);
      break;
    }
    default: {
      bool error = false;
      const QZBytes bytes = reader.ReadBytes(error);
      Check(!error || bytes.empty());
      Check(bytes.size() < before - reader.Remaining());
      break;
    }
  }
  Check(reader.Remaining() < before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t choices = std::min<std::size_t>(data[0] % 16, size - 1);
  const std::span<const std::uint8_t> pick(data + 1, choices);
  QZByteReader reader(std::span<const std::uint8_t>(data + 1 + choices, size - 1 - choices));
  for (std::size_t k = 0; !reader.AtEnd(); ++k) ReadOne(reader, pick.empty() ? 0 : pick[k % pick.size()]);
  return 0;
}
