#include "chem/io/format_handlers.h"

#include <array>
#include <atomic>

#include "chem/io/format.h"
#include "chem/io/internal/binary_formats.h"
#include "chem/io/internal/json_format.h"
#include "chem/io/internal/line_formats.h"

namespace QZChem {

namespace {

struct Entry {
  std::atomic<QZMolReaderFn> read{nullptr};
  std::atomic<QZMolWriterFn> write{nullptr};
};

// The built-in formats are in place before any entry is looked up or replaced.
struct HandlerTable {
  std::array<Entry, QZFormat::MAXFORMAT> entries;

  HandlerTable() {
    for (unsigned smiles : {QZFormat::SMI, QZFormat::USM, QZFormat::ISM, QZFormat::CAN}) {
      entries[smiles].read = &QZReadSmilesLine;
      entries[smiles].write = &QZWriteSmilesLine;
    }
    entries[QZFormat::CXSMILES].read = &QZReadCXSmilesLine;
    entries[QZFormat::CXSMILES].write = &QZWriteSmilesLine;
    entries[QZFormat::MF].write = &QZWriteFormulaLine;
    for (unsigned binary : {QZFormat::QZB, QZFormat::QZZ}) {
      entries[binary].read = &QZReadBinaryGraphMol;
      entries[binary].write = &QZWriteBinaryGraphMol;
    }
    entries[QZFormat::JSON].read = &QZReadJSONGraphRecord;
    entries[QZFormat::JSON].write = &QZWriteJSONRecord;
  }
};

std::array<Entry, QZFormat::MAXFORMAT>& Table() {
  static HandlerTable table;
  return table.entries;
}

}  // namespace

QZFormatHandlers QZGetFormatHandlers(unsigned format) {
  if (format >= QZFormat::MAXFORMAT) return {};
  const Entry& entry = Table()[format];
  return {entry.read.load(std::memory_order_acquire), entry.write.load(std::memory_order_acquire)};
}

QZFormatHandlers QZSetFormatHandlers(unsigned format, QZFormatHandlers handlers) {
  if (format >= QZFormat::MAXFORMAT) return {};
  Entry& entry = Table()[format];
  return {entry.read.exchange(handlers.read, std::memory_order_acq_rel),
          entry.write.exchange(handlers.write, std::memory_order_acq_rel)};
}

}  // namespace QZChem
