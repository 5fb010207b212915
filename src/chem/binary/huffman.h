#pragma once
// Canonical Huffman codes over float, double and half-float symbols, as the compressed
// torsion records use them.
//
// An encoder builds a code from symbol frequencies, writes a compact dictionary where
// it stands on the stream and then writes codes after it; a decoder reads the
// dictionary back and decodes symbols from the bits that follow.
//
// Code order: a table is built from (symbol, length) pairs sorted by length descending,
// then symbol ascending. The first (a longest code) is 0; each next code of the same
// length is the previous plus 1; when the length drops from e to f the next code is
// (previous + 1) >> (e - f). The longest codes are thus the numerically smallest.
//
// Dictionary: L, the longest code length, as a length code; then, as bit fields from
// the next byte boundary, for i = 1 to L the number n_i of codes of length i in w_i bits
// (w_i = floor(log2(a_i + 1)) + 1, a_1 = 2, a_(i+1) = 2 (a_i - n_i): the slots still
// free at depth i); an order bit 1 (a reader that meets 0 reverses every symbol's
// bytes); zero bits to the byte boundary; then the symbols as raw little-endian values
// in code order, longest codes first. Codes follow from the next byte.
//
// Half floats compare by their value as float. Among symbols that compare equal (0 and
// -0) the table keeps one; NaNs sort after every number, by their bits.

#include <cstdint>
#include <map>
#include <vector>

#include "chem/binary/bit_stream.h"
#include "platform/half_float.h"
#include "platform/stream.h"

namespace QZChem {

// Numeric order of symbols, NaNs last.
template <class T>
struct QZHuffmanLess {
  bool operator()(const T& a, const T& b) const noexcept;
};

template <class T>
using QZHuffmanFrequencies = std::map<T, std::uint32_t, QZHuffmanLess<T>>;

template <class T>
struct QZHuffmanCode {
  T symbol{};
  std::uint64_t alignedCode = 0;  // code << (L - length)
  std::uint64_t code = 0;
  std::uint64_t length = 0;
};

template <class T>
class QZHuffmanEncoder {
 public:
  // Builds the code and writes the dictionary at out's position. Failures leave the
  // code table empty, after the warnings "No frequencies given to QZHuffmanEncoder, no
  // way to generate an encoding", "Frequency of zero given to QZHuffmanEncoder, a zero
  // frequency doesn't make sense" (then "Failed to generate a Huffman tree, unable to
  // initialize a Huffman encoder") or "Unable to write the compression dictionary".
  QZHuffmanEncoder(QZPlatform::qzostream& out, const QZHuffmanFrequencies<T>& frequencies);
  QZHuffmanEncoder(const QZHuffmanEncoder&) = delete;
  QZHuffmanEncoder& operator=(const QZHuffmanEncoder&) = delete;
  // Flushes the last code byte.
  ~QZHuffmanEncoder();

  // Writes the symbol's code; false when it has none or the stream refuses it.
  bool Encode(const T& symbol);
  // Ends the codes on a byte boundary (zero bits); false when the stream refuses it.
  bool Flush() { return bits_.Flush(); }
  // The dictionary end plus the code bits of the table rounded up to bytes; 0, after
  // the warning "Unable to calculate compressed size since '%s' is not in the
  // dictionary", when a symbol has no code.
  std::uint64_t GetCompressedSize(const QZHuffmanFrequencies<T>& frequencies) const;
  // The code table, by symbol.
  const std::map<T, QZHuffmanCode<T>, QZHuffmanLess<T>>& GetCodes() const noexcept { return codes_; }

 private:
  QZBitOStream bits_;
  std::map<T, QZHuffmanCode<T>, QZHuffmanLess<T>> codes_;
  std::uint64_t dictionaryEnd_ = 0;
};

template <class T>
class QZHuffmanDecoder {
 public:
  // Reads the dictionary at in's position. A dictionary that cannot be read (L of 0 or
  // above 57, a count above the free slots, no codes at all, missing bits or symbols)
  // gives the warning "Unable to read the compression dictionary"; every Decode then
  // fails.
  explicit QZHuffmanDecoder(QZPlatform::qzistream& in);
  QZHuffmanDecoder(const QZHuffmanDecoder&) = delete;
  QZHuffmanDecoder& operator=(const QZHuffmanDecoder&) = delete;

  bool IsValid() const noexcept { return !table_.empty(); }
  // The next symbol; false when the input holds no bit after the last code returned and
  // that code was one of the longest (or none was returned). At the end of the data the
  // zero padding decodes as symbols too: callers stop after the count they expect. The
  // codes are read from the stream up to eight bytes ahead.
  bool Decode(T& symbol);
  // How many bits read from the stream belong to codes not yet returned: the byte after
  // the last code bit returned lies BitsAhead() / 8 bytes before the stream's position.
  unsigned BitsAhead() const noexcept { return have_; }
  const std::vector<QZHuffmanCode<T>>& GetCodes() const noexcept { return table_; }

 private:
  bool ReadDictionary(QZPlatform::qzistream& in);
  // The entry of the table that decodes an L-bit window: the last whose aligned code is
  // not above it.
  std::size_t Find(std::uint64_t window) const noexcept;

  // The codes of one length: a run of consecutive entries whose aligned codes step by
  // 2^shift from first. Left unset until the dictionary fills them, as the decoder is
  // made for every record.
  struct Run {
    std::uint64_t first;
    std::uint64_t count;
    std::size_t begin;
    unsigned shift;
  };

  QZPlatform::qzistream& in_;
  QZBitIStream bits_;  // the dictionary's fields
  std::vector<QZHuffmanCode<T>> table_;  // ascending aligned codes
  // The runs, shortest codes (the most frequent symbols) first; none when the aligned
  // codes do not strictly ascend (as with some dictionaries that leave slots free), where
  // a search of the table decides.
  Run runs_[QZBitStreamMaxBits];
  unsigned numRuns_ = 0;
  std::uint64_t buffer_ = 0;  // the code bits read ahead: the last have_ bits, right-aligned
  unsigned have_ = 0;
  bool ended_ = false;    // the stream gave fewer bytes than asked for
  unsigned held_ = 0;     // bits of the last L-bit window after its code: L less its length
  unsigned longest_ = 0;  // L; 0 while no dictionary has been read
};

extern template class QZHuffmanEncoder<float>;
extern template class QZHuffmanEncoder<double>;
extern template class QZHuffmanEncoder<QZPlatform::QZHalfFloat>;
extern template class QZHuffmanDecoder<float>;
extern template class QZHuffmanDecoder<double>;
extern template class QZHuffmanDecoder<QZPlatform::QZHalfFloat>;

}  // namespace QZChem
