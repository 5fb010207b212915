#pragma once
// The generic-data block: all generic-data items of one object as bytes. Every object's
// "QZBasePOD" record carries one, and per-atom, per-bond and group records embed one.
//
// A block is the integer order flag (1), the float order marker (0x3F), then one entry
// per item: the item's tag, a value-type code and the value.
//
//   code  item                               value
//    1    int or unsigned int                4 bytes                      int order
//    2    bool that is true                  the byte 1
//    3    array of bool                      length n, n bytes (0 or 1)
//    4    float                              4 bytes                      float order
//    5    array of float                     length 4n, 4n bytes          float order
//    6    array of char                      length n, n bytes
//    7    array of unsigned char             length n, n bytes
//    8    double                             8 bytes                      float order
//   16    std::string                        length, bytes
//   17    array of double                    length 8n, 8n bytes          float order
//   18    array of QZHalfFloat               flag, length 2n, 2n bytes    own flag
//   32    array of int                       length 4n, 4n bytes          int order
//   64    array of unsigned int              length 4n, 4n bytes          int order
//   80    std::vector<bool>                  length n, n bytes (0 or 1)
//   81    std::vector<char>                  length n, n bytes
//   82    std::vector<unsigned char>         length n, n bytes
//   83    std::vector<short>                 flag, length 2n, 2n bytes    own flag
//   84    std::vector<unsigned short>        flag, length 2n, 2n bytes    own flag
//   85    std::vector<int>                   length 4n, 4n bytes          int order
//   86    std::vector<unsigned int>          length 4n, 4n bytes          int order
//   87    std::vector<float>                 length 4n, 4n bytes          float order
//   88    std::vector<double>                length 8n, 8n bytes          float order
//   96    a handled item (below)
//   97    std::vector<QZHalfFloat>           flag, length 2n, 2n bytes    own flag
//
// Values are little-endian; a reader swaps the values whose order byte (the block's
// flag or marker, or the item's own flag byte) differs from what a writer puts there. A
// false bool, and any type without a code and without a data writer, is not written.
//
// Handled items: an item whose type has no code but a data writer in the handler takes
// two entries: its tag with the code 96 and no value, then the tag "!HandledQZBTag:"
// plus its name with the code 81 and, as the value, one whole nested record written by
// the data writer. That record's payload starts with the item's name, so a reader that
// has no reader for the record keeps it under that name (a QZUnknownQZBData item whose
// name does not begin with "QZUnknownQZB") and a later write puts it back byte for byte.
//
// An item name "UnknownQZB" plus a number 1 to 127 that has no built-in tag name is
// written as that single code byte, which reads back as the same name.

#include <cstdint>

#include "chem/binary/io_handler.h"
#include "chem/binary/record_framing.h"
#include "platform/stream.h"
#include "system/base.h"

namespace QZChem {

// Writes the object's items as one block, as a record with the given tag (the tag, the
// length, the block) unless tag is null or empty. An object without items to write
// writes nothing at all. False when a block above 4294967295 bytes would need a length,
// or the stream took fewer bytes; a block without a record may then stand begun in out,
// which the caller discards. A data writer that fails costs only its item, after
// the warning "Warning: Failed to write QZBase data for tag %s.  Skipping...". An item
// whose name begins with "!HandledQZBTag:" cannot be written and is skipped with a
// warning.
bool QZBWriteGenericData(QZPlatform::qzostream& out, const QZSystem::QZBase& object, const char* tag,
                         const QZBinaryIOHandler& handler);

class QZBScratchStream;
class QZBEntryTags;

// Writes the blocks of many objects in a row into scratch streams, as QZBWriteGenericData
// writes a block without a tag, with what every block looks up looked up once. Belongs to
// the calling thread.
class QZBBlockWriter {
 public:
  explicit QZBBlockWriter(const QZBinaryIOHandler& handler);
  QZBBlockWriter(const QZBBlockWriter&) = delete;
  QZBBlockWriter& operator=(const QZBBlockWriter&) = delete;

  // Appends the object's block to out: nothing for an object without items to write.
  // False as QZBWriteGenericData, with the block begun in out.
  bool Append(QZBScratchStream& out, const QZSystem::QZBase& object) const;

 private:
  const QZBinaryIOHandler& handler_;
  QZBEntryTags& tags_;
};

// Appends the items of a block of length bytes to the object, after its own items (so a
// block read twice gives every item twice). The first error ends the read and the items
// appended before it stay: 4 for a block, a length or a value cut short or longer than
// the bytes left, 6 for a tag that cannot be read (or a code 128 or above in its place)
// and for a code 96 entry whose partner does not have the code 81; a handled item gives
// what its reader gives. An unknown value-type code is skipped without a value.
QZBReturn QZBReadGenericData(QZPlatform::qzistream& in, QZSystem::QZBase& object, std::uint64_t length,
                             const QZBinaryIOHandler& handler);

// The same with a handler that has no readers: every handled item is kept (11 for one
// whose record holds nothing but the item's name).
QZBReturn QZBReadGenericDataOwnHandler(QZPlatform::qzistream& in, QZSystem::QZBase& object, std::uint64_t length);

// Reads the value of a handled item, in standing after the code 81 of its second entry:
// the length, then the nested record, which the first reader of the record's tag for
// the QZBase type reads into the object; without one the record is kept.
QZBReturn QZBReadHandledItem(QZPlatform::qzistream& in, QZSystem::QZBase& object, const QZBinaryIOHandler& handler);

}  // namespace QZChem
