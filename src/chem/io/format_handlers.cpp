/*
 * Keeps one slot per format code, holding the registered descriptor and the current reader and
 * writer, in an array of atomics built on first use. Registration fills all three pointers, while
 * QZSetFormatHandlers swaps only the reader and writer, so the handlers fetched later may differ
 * from those named in the descriptor. Lookups take no lock, and a code of MAXFORMAT or more is
 * answered with false, null or an empty pair before the array is touched.
 */
#include "chem/io/format_handlers.h"

#include <array>
#include <atomic>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"

namespace QZChem {

namespace {

using Rule = QZFormatBitsRule;

// Code 0 is no format: nothing reads, writes or accepts a flavor.
constexpr QZFormatDescriptor kUndefined{
    .code = QZFormat::UNDEFINED,
    .record = {"UNDEFINED", {}, false, false, QZGenericFlavor::PerceiveRings, 0, Rule::Never(), Rule::Never(), false},
};

// Each pointer is atomic by itself, not the three together: a lookup during a replacement may pair
// a new reader with an old writer.
struct Entry {
  std::atomic<const QZFormatDescriptor*> descriptor{nullptr};
  std::atomic<QZMolReaderFn> read{nullptr};
  std::atomic<QZMolWriterFn> write{nullptr};
};

struct Registry {
  std::array<Entry, QZFormat::MAXFORMAT> entries;
  Registry() { entries[QZFormat::UNDEFINED].descriptor = &kUndefined; }
};

// Made on first use, so that a format registering itself at load finds it whatever the
// order in which the library's files are initialised.
std::array<Entry, QZFormat::MAXFORMAT>& Table() {
  static Registry registry;
  return registry.entries;
}

}  // namespace

bool QZRegisterFormat(const QZFormatDescriptor& descriptor) {
  if (descriptor.code >= QZFormat::MAXFORMAT) return false;
  Entry& entry = Table()[descriptor.code];
  entry.read.store(descriptor.read, std::memory_order_release);
  entry.write.store(descriptor.write, std::memory_order_release);
  // Stored last with release, so a thread that loads this pointer also sees the handlers stored
  // above.
  entry.descriptor.store(&descriptor, std::memory_order_release);
  return true;
}

const QZFormatDescriptor* QZFindFormat(unsigned format) {
  if (format >= QZFormat::MAXFORMAT) return nullptr;
  return Table()[format].descriptor.load(std::memory_order_acquire);
}

const QZFormatRecord* QZFindFormatRecord(unsigned format) {
  const QZFormatDescriptor* descriptor = QZFindFormat(format);
  return descriptor != nullptr ? &descriptor->record : nullptr;
}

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
