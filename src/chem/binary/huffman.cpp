/*
 * Turns symbol counts into prefix codes whose lengths alone rebuild them, so the stream carries
 * code counts and symbols but no codes. The encoder goes from counts to tree depths, sorts by
 * length, writes the dictionary and numbers the codes; the decoder reads lengths and symbols and
 * runs the same numbering, so the two sides agree only while both use AssignCodes on the same
 * order. FieldWidth is shared likewise, since each field's width depends on the counts before it.
 * Both constructors must finish their dictionary before codes pass, and a failure shows afterwards
 * as an empty table.
 */
#include "chem/binary/huffman.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <queue>
#include <string>
#include <utility>

#include "chem/binary/record_framing.h"
#include "system/error_handler.h"

namespace QZChem {

using QZPlatform::QZHalfFloat;
using QZSystem::QZGlobalErrorHandler;

namespace {

static_assert(std::endian::native == std::endian::little, "symbols are written in the machine's order");

// What a symbol compares and prints as.
double Value(float symbol) { return symbol; }
double Value(double symbol) { return symbol; }
double Value(QZHalfFloat symbol) { return QZPlatform::QZHalfToFloat(symbol); }

template <class T>
std::uint64_t Bits(const T& symbol) {
  // Starts at zero because a float or half float fills only the low bytes; leftover bytes above
  // would make the NaN order random.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &symbol, sizeof symbol);
  return bits;
}

template <class T>
constexpr int kDecimals = 6;
template <>
constexpr int kDecimals<double> = 12;
template <>
constexpr int kDecimals<QZHalfFloat> = 3;

// The symbol as the messages print it.
template <class T>
std::string Text(const T& symbol) {
  // The largest double has 309 digits before the point; with a sign, the point and 12 decimals
  // that is 323 characters, well inside the buffer.
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", kDecimals<T>, Value(symbol));
  return text;
}

// The number of bits that holds any count from 0 to free slots.
unsigned FieldWidth(std::uint64_t freeSlots) {
  // 2 free slots give bit_width(3) = 2 bits and 6 give bit_width(7) = 3. The largest value is
  // handled apart because adding 1 would wrap it to 0.
  return freeSlots == UINT64_MAX ? 64u : static_cast<unsigned>(std::bit_width(freeSlots + 1));
}

// Fills in codes for entries sorted in code order (length descending, then symbol).
template <class T>
void AssignCodes(std::vector<QZHuffmanCode<T>>& entries) {
  // Lengths 2, 2, 1 get the codes 00, 01 and then (1 + 1) >> 1 = 1. Aligned to two bits these are
  // 0, 1 and 2, the values a decoder compares its window with.
  if (entries.empty()) return;
  const std::uint64_t longest = entries.front().length;
  std::uint64_t code = 0;
  std::uint64_t length = longest;
  bool first = true;
  for (QZHuffmanCode<T>& entry : entries) {
    if (!first) {
      ++code;
      if (entry.length < length) code >>= (length - entry.length);
    }
    first = false;
    length = entry.length;
    entry.code = code;
    entry.alignedCode = code << (longest - length);
  }
}

// Code lengths of a Huffman tree over the counts (in symbol order): smaller counts
// first, among equal counts the node made first. Empty when a count is 0.
std::vector<std::uint64_t> CodeLengths(const std::vector<std::uint32_t>& counts) {
  // Must be at least 1, as 2 * n - 1 below would wrap for 0; the encoder returns early when it has
  // no frequencies.
  const std::size_t n = counts.size();
  struct Node {
    std::uint64_t count;
    std::size_t first;
    std::size_t second;
  };
  std::vector<Node> nodes;
  nodes.reserve(2 * n - 1);
  for (std::uint32_t count : counts) {
    if (count == 0) {
      QZGlobalErrorHandler.Warning(
          "Frequency of zero given to QZHuffmanEncoder, a zero frequency doesn't make sense");
      return {};
    }
    nodes.push_back({count, SIZE_MAX, SIZE_MAX});
  }
  using Entry = std::pair<std::uint64_t, std::size_t>;  // count, node
  // Pairs compare by count, then by node index, which is the order of creation. This settles ties
  // the same way on each run, so equal frequencies give equal dictionaries.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  for (std::size_t i = 0; i < n; ++i) queue.push({nodes[i].count, i});
  while (queue.size() > 1) {
    const Entry a = queue.top();
    queue.pop();
    const Entry b = queue.top();
    queue.pop();
    nodes.push_back({a.first + b.first, a.second, b.second});
    queue.push({nodes.back().count, nodes.size() - 1});
  }
  std::vector<std::uint64_t> lengths(n, 1);
  // A lone symbol is both leaf and root and would have depth 0; it keeps length 1 so that each
  // occurrence still takes a bit.
  if (n == 1) return lengths;
  // Depths from the root down; children are always made before their parent.
  std::vector<std::uint64_t> depth(nodes.size(), 0);
  // Stops at n, so the SIZE_MAX children of leaves are never used as indices. Counts 1, 1, 2 make
  // node 3 from leaves 0 and 1, then node 4 from leaf 2 and node 3, giving lengths 2, 2, 1.
  for (std::size_t i = nodes.size(); i-- > n;) {
    depth[nodes[i].first] = depth[i] + 1;
    depth[nodes[i].second] = depth[i] + 1;
  }
  std::copy(depth.begin(), depth.begin() + static_cast<std::ptrdiff_t>(n), lengths.begin());
  return lengths;
}

}  // namespace

template <class T>
bool QZHuffmanLess<T>::operator()(const T& a, const T& b) const noexcept {
  const double x = Value(a);
  const double y = Value(b);
  const bool xNaN = std::isnan(x);
  const bool yNaN = std::isnan(y);
  // A plain < is false both ways between NaN and any number, which would make NaN equal to all of
  // them and break the ordering std::map relies on.
  if (xNaN || yNaN) return xNaN && yNaN ? Bits(a) < Bits(b) : yNaN;
  return x < y;
}

// ---------------------------------------------------------------- encoder

template <class T>
QZHuffmanEncoder<T>::QZHuffmanEncoder(QZPlatform::qzostream& out, const QZHuffmanFrequencies<T>& frequencies)
    : bits_(out) {
  if (frequencies.empty()) {
    QZGlobalErrorHandler.Warning("No frequencies given to QZHuffmanEncoder, no way to generate an encoding");
    return;
  }
  std::vector<std::uint32_t> counts;
  counts.reserve(frequencies.size());
  for (const auto& entry : frequencies) counts.push_back(entry.second);
  const std::vector<std::uint64_t> lengths = CodeLengths(counts);
  if (lengths.empty()) {
    QZGlobalErrorHandler.Warning("Failed to generate a Huffman tree, unable to initialize a Huffman encoder");
    return;
  }
  std::vector<QZHuffmanCode<T>> entries;
  entries.reserve(lengths.size());
  std::size_t i = 0;
  for (const auto& entry : frequencies) entries.push_back({entry.first, 0, 0, lengths[i++]});
  // The map yields symbols in ascending order, and a stable sort keeps that order within each
  // length.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const QZHuffmanCode<T>& a, const QZHuffmanCode<T>& b) { return a.length > b.length; });

  const std::uint64_t longest = entries.front().length;
  // Codes longer than one bit field cannot be written.
  bool written = longest <= QZBitStreamMaxBits && QZBWriteDataLength(out, longest);
  std::uint64_t freeSlots = 2;
  // Entries run from longest to shortest, so walking backwards meets the lengths in the order the
  // fields need.
  auto entry = entries.rbegin();
  for (std::uint64_t length = 1; written && length <= longest; ++length) {
    std::uint64_t count = 0;
    for (; entry != entries.rend() && entry->length == length; ++entry) ++count;
    written = bits_.WriteBits(count, FieldWidth(freeSlots));
    // Each unused slot splits in two one level down. With lengths 1, 2, 2 the slots go 2, then 2 *
    // (2 - 1) = 2, then 0.
    freeSlots = 2 * (freeSlots - count);
  }
  // The flush must come before the symbols, which go straight to out and bypass bits_.
  written = written && bits_.WriteBits(1, 1) && bits_.Flush();
  for (auto it = entries.begin(); written && it != entries.end(); ++it)
    written = out.write(&it->symbol, sizeof(T)) == sizeof(T);
  if (!written) {
    QZGlobalErrorHandler.Warning("Unable to write the compression dictionary");
    return;
  }
  dictionaryEnd_ = static_cast<std::uint64_t>(out.tell());
  AssignCodes(entries);
  // Filled only once the whole dictionary is written, so after an earlier return Encode finds
  // nothing and returns false.
  for (const QZHuffmanCode<T>& code : entries) codes_.emplace(code.symbol, code);
}

template <class T>
QZHuffmanEncoder<T>::~QZHuffmanEncoder() {
  bits_.Flush();
}

template <class T>
bool QZHuffmanEncoder<T>::Encode(const T& symbol) {
  const auto it = codes_.find(symbol);
  if (it == codes_.end()) return false;
  return bits_.WriteBits(it->second.code, static_cast<unsigned>(it->second.length));
}

template <class T>
std::uint64_t QZHuffmanEncoder<T>::GetCompressedSize(const QZHuffmanFrequencies<T>& frequencies) const {
  std::uint64_t bits = 0;
  for (const auto& [symbol, count] : frequencies) {
    const auto it = codes_.find(symbol);
    if (it == codes_.end()) {
      QZGlobalErrorHandler.Warning("Unable to calculate compressed size since '%s' is not in the dictionary",
                                   Text(symbol).c_str());
      return 0;
    }
    bits += std::uint64_t{count} * it->second.length;
  }
  // dictionaryEnd_ is the position reported by out, so bytes that precede the dictionary count
  // too. 17 code bits round up to 3 bytes.
  return dictionaryEnd_ + (bits + 7) / 8;
}

// ---------------------------------------------------------------- decoder

template <class T>
QZHuffmanDecoder<T>::QZHuffmanDecoder(QZPlatform::qzistream& in) : in_(in), bits_(in) {
  if (!ReadDictionary(in)) {
    QZGlobalErrorHandler.Warning("Unable to read the compression dictionary");
    // A failed read can leave part of the symbols in the table, and IsValid and Decode judge by
    // its emptiness.
    table_.clear();
  }
}

template <class T>
bool QZHuffmanDecoder<T>::ReadDictionary(QZPlatform::qzistream& in) {
  std::uint64_t longest = 0;
  if (!QZBReadDataLength(in, QZBMaxDataLength, longest) || longest == 0 || longest > QZBitStreamMaxBits)
    return false;
  std::uint64_t counts[QZBitStreamMaxBits + 1] = {};
  std::uint64_t freeSlots = 2;
  std::uint64_t total = 0;
  for (std::uint64_t length = 1; length <= longest; ++length) {
    // No slots left means the code is already complete, so a longer length cannot exist.
    if (freeSlots == 0) return false;
    const unsigned width = FieldWidth(freeSlots);
    if (width > QZBitStreamMaxBits) {
      bits_.ReadBits(counts[length], width);  // its warning
      return false;
    }
    std::uint64_t count = 0;
    // A count above the free slots would make the subtraction below wrap around.
    if (bits_.ReadBits(count, width) == 0 || count > freeSlots) return false;
    counts[length] = count;
    total += count;
    freeSlots = 2 * (freeSlots - count);
  }
  std::uint64_t order = 0;
  if (total == 0 || bits_.ReadBits(order, 1) == 0) return false;
  const bool swap = order == 0;
  bits_.SkipToByte();
  // Symbols are read in small batches: the counts come from the input and size nothing
  // beyond the room of a usual dictionary.
  table_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(total, 256)));
  constexpr std::uint64_t kBatch = 64;
  T batch[kBatch];
  for (std::uint64_t length = longest; length >= 1; --length) {
    for (std::uint64_t left = counts[length]; left != 0;) {
      const std::uint64_t n = std::min(left, kBatch);
      if (in.read(batch, n * sizeof(T)) != n * sizeof(T)) return false;
      for (std::uint64_t k = 0; k < n; ++k) {
        T symbol = batch[k];
        if (swap) {
          unsigned char bytes[sizeof(T)];
          std::memcpy(bytes, &symbol, sizeof bytes);
          std::reverse(bytes, bytes + sizeof bytes);
          std::memcpy(&symbol, bytes, sizeof bytes);
        }
        table_.push_back({symbol, 0, 0, length});
      }
      left -= n;
    }
  }
  AssignCodes(table_);
  longest_ = static_cast<unsigned>(longest);
  // Runs from the longest codes, then reversed.
  bool ascending = true;
  for (std::size_t i = 0; i < table_.size(); ++i) {
    const QZHuffmanCode<T>& code = table_[i];
    // A dictionary with one code of length 2 and one of length 1 gives 0 and (0 + 1) >> 1 = 0, two
    // equal aligned codes, so the arithmetic on runs would not apply.
    if (i != 0 && code.alignedCode <= table_[i - 1].alignedCode) ascending = false;
    if (i == 0 || code.length != table_[i - 1].length)
      runs_[numRuns_++] = {code.alignedCode, 0, i, longest_ - static_cast<unsigned>(code.length)};
    ++runs_[numRuns_ - 1].count;
  }
  std::reverse(runs_, runs_ + numRuns_);
  if (!ascending) numRuns_ = 0;
  return true;
}

template <class T>
std::size_t QZHuffmanDecoder<T>::Find(std::uint64_t window) const noexcept {
  for (unsigned r = 0; r < numRuns_; ++r) {
    const Run& run = runs_[r];
    // The last run starts at 0, so some run always matches if there are any. The minimum catches
    // windows past the run's last code: a lone symbol has L = 1 and code 0, and window 1 still
    // gives entry 0.
    if (window >= run.first) return run.begin + std::min(run.count - 1, (window - run.first) >> run.shift);
  }
  // Aligned codes that do not ascend: the first entry is 0, so one is never above.
  const auto after = std::upper_bound(table_.begin(), table_.end(), window,
                                      [](std::uint64_t w, const QZHuffmanCode<T>& c) { return w < c.alignedCode; });
  return static_cast<std::size_t>(after - table_.begin()) - 1;
}

template <class T>
bool QZHuffmanDecoder<T>::Decode(T& symbol) {
  if (table_.empty()) {
    std::uint64_t ignored;
    bits_.ReadBits(ignored, QZBitStreamMaxBits + 1);  // its warning
    return false;
  }
  // L is at most 57, so have_ is at most 56 here and there is room for a byte or more. A full
  // refill leaves at least 57 bits: 5 bits take 7 bytes and become 61.
  if (have_ < longest_ && !ended_) {
    // Whole bytes, as many as the buffer takes.
    const unsigned room = (64 - have_) / 8;
    unsigned char bytes[8];
    const std::size_t got = in_.read(bytes, room);
    for (std::size_t i = 0; i < got; ++i) buffer_ = (buffer_ << 8) | bytes[i];
    have_ += 8 * static_cast<unsigned>(got);
    ended_ = got < room;
  }
  // After a code of the longest length (or at the start) the input must hold a bit.
  if (held_ == 0 && have_ == 0) return false;
  // Used bits stay in buffer_ above the last have_ bits, hence the masks. Near the end the window
  // is filled with zeros on the right: L = 5 with 101 left gives 10100.
  const std::uint64_t window = have_ >= longest_
                                   ? (buffer_ >> (have_ - longest_)) & ((std::uint64_t{1} << longest_) - 1)
                                   : (buffer_ & ((std::uint64_t{1} << have_) - 1)) << (longest_ - have_);
  const QZHuffmanCode<T>& code = table_[Find(window)];
  symbol = code.symbol;
  const auto length = static_cast<unsigned>(code.length);
  // A code may reach into the zero filling, so the subtraction stops at 0.
  have_ = length < have_ ? have_ - length : 0;
  // With L = 3, a code of length 1 leaves 2, and the next call goes on even with no bits left.
  held_ = longest_ - length;
  return true;
}

// The member definitions are visible only here, so another symbol type needs its own lines here
// and in the header, and a Value overload that fits it.
template class QZHuffmanEncoder<float>;
template class QZHuffmanEncoder<double>;
template class QZHuffmanEncoder<QZHalfFloat>;
template class QZHuffmanDecoder<float>;
template class QZHuffmanDecoder<double>;
template class QZHuffmanDecoder<QZHalfFloat>;
template struct QZHuffmanLess<float>;
template struct QZHuffmanLess<double>;
template struct QZHuffmanLess<QZHalfFloat>;

}  // namespace QZChem
