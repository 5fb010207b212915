// libFuzzer target for the molecule streams and the file-name rules: any input must
// be read, refused or passed through, never crash, hang or leak.
//
// Input layout: one control byte, then a file name up to the first NUL byte, then the
// data. The name goes through the extension, format, gzip and standard-stream rules
// (which must agree with one another); the data is read by one molecule input stream
// that lives across runs, as string conversions reuse theirs, plain or through gzip,
// with pending molecules, seeks and rewinds; and it is written through a molecule output
// stream as a string, plain or gzipped, and must read back as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/graph_mol.h"
#include "system/error_handler.h"

using namespace QZChem;

namespace {

// Gzip input expands; this keeps every run short.
constexpr std::size_t ReadLimit = 1 << 20;

void check(bool condition) {
  if (!condition) std::abort();
}

void throughNameRules(const std::string& name) {
  const char* path = name.c_str();
  const char* extension = QZGetFileExtension(path);
  if (extension != nullptr) {
    check(extension > path && extension <= path + name.size() && extension[-1] == '.');
    check(std::strchr(extension, '/') == nullptr && std::strchr(extension, '\\') == nullptr);
  }
  check(QZGetFileFormat(extension) < QZFormat::MAXFORMAT);
  if (QZIsStdinName(path)) check(extension == path + 1);
  check(QZIsGzipName(path) == (name.size() >= 3 && name[name.size() - 3] == '.' &&
                               (name[name.size() - 2] | 0x20) == 'g' && (name[name.size() - 1] | 0x20) == 'z'));
}

void throughFlavors(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return;
  std::uint32_t format, flavor;
  std::memcpy(&format, data, 4);
  std::memcpy(&flavor, data + 4, 4);
  format %= QZFormat::MAXFORMAT + 2;
  // What validation accepts, the streams take.
  if (QZIsValidIFlavor(format, flavor) && QZIsReadableFormat(format)) {
    qzmolistream in;
    check(in.SetFlavor(format, flavor) && in.GetFormatFlavor(format) == flavor);
  }
}

void throughInput(unsigned control, const std::string& data) {
  static qzmolistream in;
  in.close();
  in.SetGzip((control & 1) != 0);
  if (!in.openstring(data)) {
    check(data.empty() && !in.HasMoreInput());
    return;
  }
  if (control & 2) in.PushPendingMol(std::make_unique<QZGraphMolecule>(), 7);
  std::string first;
  in.GetStream().read(first, ReadLimit);
  if (control & 2) check(in.tell() == 7);
  const std::int64_t target = static_cast<std::int64_t>(first.size() / 2);
  if (in.seek(target)) {
    check(in.tell() == target);
    std::string again;
    in.GetStream().read(again, 64);
    check(first.compare(static_cast<std::size_t>(target), again.size(), again) == 0);
  }
  if (in.rewind()) {
    std::string line;
    in.GetStream().getline(line);
  }
  check(in.NumPendingMols() == 0);
}

void throughOutput(unsigned control, const std::string& data) {
  const bool gzip = (control & 4) != 0;
  qzmolostream out;
  check(out.openstring(gzip));
  out.GetStream().write(data);
  const std::string written = out.GetString();
  if (!gzip) {
    check(written == data);
    return;
  }
  qzmolistream in;
  in.SetGzip(true);
  if (!in.openstring(written)) return;
  std::string back;
  in.GetStream() >> back;
  check(back == data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Refusals warn; the warnings are not what is tested here.
  QZFuzzQuietWarnings();
  if (size == 0) return 0;
  const unsigned control = data[0];
  const char* rest = reinterpret_cast<const char*>(data + 1);
  const std::size_t restSize = size - 1;
  const void* nul = std::memchr(rest, 0, restSize);
  const std::size_t nameSize = nul != nullptr ? static_cast<const char*>(nul) - rest : restSize;
  throughNameRules(std::string(rest, nameSize));
  throughFlavors(data + 1, size - 1);
  const std::size_t dataStart = nul != nullptr ? nameSize + 1 : 0;
  const std::string bytes(rest + dataStart, restSize - dataStart);
  throughInput(control, bytes);
  if (bytes.size() <= ReadLimit / 4) throughOutput(control, bytes);
  return 0;
}
