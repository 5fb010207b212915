#pragma once
// What the molecule input and output streams share: the format code, a flavor per
// format, the gzip flag, the CSV column names, the name of the file opened and the
// handler of the binary formats.
//
// The format and the flavors survive open, openstring and close; the CSV column names
// do not. Every refusal is a warning through the global error handler and a false
// result, after which the stream goes on as it was.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/io/format.h"

namespace QZChem {

class QZBinaryIOHandler;

class qzmolstreambase {
 public:
  qzmolstreambase(const qzmolstreambase&) = delete;
  qzmolstreambase& operator=(const qzmolstreambase&) = delete;

  // A file, or a standard stream for null, "-" and names that are only an extension
  // (".sdf", ".sdf.gz"); the extension sets the format and a final ".gz" the gzip layer.
  virtual bool open(const char* name) = 0;
  virtual ~qzmolstreambase();
  virtual bool SetFormat(unsigned format) = 0;
  virtual bool SetFlavor(unsigned format, std::uint32_t flavor) = 0;
  // Empties the name and the CSV column names.
  virtual void close();

  unsigned GetFormat() const { return format_; }
  // The flavor held for the format; a code of 28 or more is warned about and gives 0.
  std::uint32_t GetFormatFlavor(unsigned format) const;
  bool GetGzip() const { return gzip_; }
  // The file the stream was opened on; empty for standard streams, strings and after
  // close.
  const std::string& GetName() const { return name_; }
  // The CSV column names the CSV reader or writer established for this stream.
  std::vector<std::string>& GetCSVHeader() { return csvHeader_; }

  // The handler that reads and writes the binary formats (14, 25), built on first use
  // with every registered default initialiser.
  QZBinaryIOHandler& GetBinaryIOHandler();
  // Builds the handler again; true.
  bool ResetBinaryIOHandler();
  // Builds the handler again when default initialisers were registered since it was
  // built, so that it misses none of them; a stream without one builds it on first use.
  void UpdateBinaryIOHandler();

 protected:
  qzmolstreambase();

  // Empties the name and the CSV column names.
  void ForgetName();
  // Null, "-" and extension-only names name a standard stream.
  static bool IsStandardStreamName(const char* name);
  // The format a name asks for: SMILES for null and "-", else its extension's (0 for
  // none or an unknown one).
  static unsigned FormatOfName(const char* name);
  // Sets, through SetFlavor, the default of every format the stream handles; true when
  // each was accepted.
  bool SetDefaultsOf(bool (*handles)(unsigned), std::uint32_t (*defaultFlavor)(unsigned));
  // The warning of an open whose gzip layer (gzip set) could not be set up.
  static void WarnGzipRefused(const char* name, bool gzip);
  // The warning that follows the format's own when an open's name gives no format the
  // stream can use: it names the file and its extension.
  static void WarnFormatOfName(const char* name);
  // Whether multi-conformer records are written zstd-compressed: the handler is built
  // again with the compressed (zstd) or the plain chemistry setup first.
  void SetBinaryCompression(bool zstd);

  unsigned format_ = QZFormat::UNDEFINED;
  std::array<std::uint32_t, QZFormat::MAXFORMAT> flavors_{};
  bool gzip_ = false;
  std::string name_;
  std::vector<std::string> csvHeader_;

 private:
  std::unique_ptr<QZBinaryIOHandler> binaryHandler_;
  // The number of default initialisers the handler was built with.
  unsigned binaryInitializers_ = 0;
  bool binaryZstd_ = false;
};

}  // namespace QZChem
