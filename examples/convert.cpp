// Converts molecules from one file format to another.
//
//   convert [-i FORMAT] [-o FORMAT] INPUT OUTPUT
//
// A file's format comes from its extension (in.sdf, out.mol2, ...); a final ".gz" reads
// or writes it through gzip (in.sdf.gz). -i and -o give the format of the input and the
// output as an extension would (sdf, smi, sdf.gz, ...), in place of the file's own
// extension. "-" is standard input or output, SMILES unless -i or -o says otherwise.
//
// Records that cannot be read or written are skipped and named on standard error with
// the toolkit's reasons; the counts of molecules read and written and of records that
// failed end the report. Exit status: 0 when every record was converted, 1 when some
// failed, 2 when the files cannot be opened or the arguments are wrong.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <qzchem/qzchem.h>

#include "platform/file_stream.h"

namespace {

int Usage(const char* why) {
  std::cerr << "convert: " << why << "\n"
            << "usage: convert [-i FORMAT] [-o FORMAT] INPUT OUTPUT   (INPUT, OUTPUT: a file or -)\n";
  return 2;
}

// The reasons a capture kept, one line each after a heading; a reason given more than
// once is shown once.
void Report(const std::string& heading, const QZSystem::QZErrorCapture& capture) {
  std::cerr << "convert: " << heading;
  const std::string text = capture.Text();
  if (!text.empty()) {
    std::cerr << ":";
    std::vector<std::string> shown;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (std::find(shown.begin(), shown.end(), line) == shown.end()) {
        std::cerr << "\n    " << line;
        shown.push_back(std::move(line));
      }
      start = end + 1;
    }
  }
  std::cerr << '\n';
}

// What a write code other than Written means, for the report of the molecule.
std::string WriteCodeMeaning(unsigned code) {
  switch (code) {
    case QZChem::QZWriteCode::NoActiveConformer:
      return "no active conformer";
    case QZChem::QZWriteCode::TooManyPDBAtoms:
      return "more atoms than the format's atom numbers hold";
    case QZChem::QZWriteCode::StreamNotValid:
      return "the output cannot be written";
    case QZChem::QZWriteCode::NotWritable:
      return "the format is not writable";
    case QZChem::QZWriteCode::NoConformers:
      return "no conformers";
    default:
      return "code " + std::to_string(code);
  }
}

enum class Direction { Read, Write };

// Whether the format can be used in the direction; otherwise says why, naming the format
// as the user gave it ("'sdf' is", "the extension of 'a.sdf' names").
bool Usable(unsigned format, Direction direction, const std::string& named) {
  const bool readable = QZChem::QZIsReadableFormat(format);
  const bool writable = QZChem::QZIsWritableFormat(format);
  if (direction == Direction::Read ? readable : writable) return true;
  std::cerr << "convert: " << named;
  if (!readable && !writable)
    std::cerr << " no format the toolkit can " << (direction == Direction::Read ? "read" : "write") << "\n";
  else if (direction == Direction::Write)
    std::cerr << " a read-only format: the toolkit reads it but cannot write it\n";
  else
    std::cerr << " a write-only format: the toolkit writes it but cannot read it\n";
  return false;
}

// Where a molecule stream goes and in which format: a file (path) or standard input or
// output ("-"), and the name whose extension gives the format and the gzip layer: the
// option's value as an extension (".sdf.gz") when one was given, else the file itself
// (SMILES for a standard stream).
struct Endpoint {
  std::string path;
  std::string formatName;
  bool standard = false;
  bool formatGiven = false;
};

// The endpoint of a path and an option's format (null when not given); false, after a
// message, when the format is not one the stream can use.
bool MakeEndpoint(const char* path, const char* format, Direction direction, Endpoint& endpoint) {
  endpoint.path = path;
  endpoint.standard = std::strcmp(path, "-") == 0;
  endpoint.formatGiven = format != nullptr;
  endpoint.formatName = format != nullptr ? std::string(".") + format : endpoint.standard ? ".smi" : path;
  const std::string named = format != nullptr ? "'" + std::string(format) + "' is"
                                              : "the extension of '" + std::string(path) + "' names";
  return Usable(QZChem::QZGetFileFormat(QZChem::QZGetFileExtension(endpoint.formatName.c_str())), direction, named);
}

// The file stream of each direction, to hand to a molecule stream.
template <class Stream>
struct FileOf;
template <>
struct FileOf<QZChem::qzmolistream> {
  using type = QZPlatform::qzifstream;
};
template <>
struct FileOf<QZChem::qzmolostream> {
  using type = QZPlatform::qzofstream;
};

// Opens the stream on the endpoint. Without a format given, the stream opens the file (or
// the standard stream) by its name and takes the format and the gzip layer from it. With
// one, the file is opened here and handed to the stream in that format, so that the
// file's own extension plays no part (an output named .gz gets no gzip header unless the
// format asks for one). False, after the reasons (the system's first), when it cannot be
// opened.
template <class Stream>
bool Open(Stream& stream, const Endpoint& endpoint, const char* what) {
  QZSystem::QZErrorCapture capture;
  bool opened = false;
  errno = 0;
  if (endpoint.formatGiven && !endpoint.standard) {
    auto file = std::make_unique<typename FileOf<Stream>::type>();
    const char* name = endpoint.formatName.c_str();
    opened = file->open(endpoint.path.c_str()) &&
             stream.SetFormat(QZChem::QZGetFileFormat(QZChem::QZGetFileExtension(name))) &&
             stream.SetGzip(QZChem::QZIsGzipName(name), file.release(), true);
  } else {
    opened = stream.open(endpoint.standard ? endpoint.formatName.c_str() : endpoint.path.c_str());
  }
  const int reason = errno;
  if (!opened) {
    std::string heading = std::string("cannot ") + what + " '" + endpoint.path + "'";
    if (reason != 0) heading += std::string(" (") + std::strerror(reason) + ")";
    Report(heading, capture);
    return false;
  }
  capture.Deliver();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Bad input is reported and skipped; it must not end the program.
  QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);

  const char* inFormat = nullptr;
  const char* outFormat = nullptr;
  const char* paths[2] = {nullptr, nullptr};
  int npaths = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-i" || arg == "-o") {
      if (i + 1 == argc) return Usage(("option " + arg + " needs a format").c_str());
      (arg == "-i" ? inFormat : outFormat) = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage(("unknown option " + arg).c_str());
    } else if (npaths == 2) {
      return Usage("too many files");
    } else {
      paths[npaths++] = argv[i];
    }
  }
  if (npaths != 2) return Usage("an input and an output are needed");

  Endpoint input, output;
  if (!MakeEndpoint(paths[0], inFormat, Direction::Read, input) ||
      !MakeEndpoint(paths[1], outFormat, Direction::Write, output))
    return 2;

  QZChem::qzmolistream in;
  QZChem::qzmolostream out;
  if (!Open(in, input, "read") || !Open(out, output, "write")) return 2;

  unsigned read = 0, written = 0, unwritten = 0;
  QZChem::QZMol mol;
  for (;;) {
    QZSystem::QZErrorCapture capture;
    const unsigned unreadableBefore = in.GetErrorCount();
    const bool got = QZChem::QZReadMolecule(in, *mol);
    // Reasons come with a skipped record (the read then goes on to the next one) and
    // with a read that stopped early.
    if (!capture.Messages().empty())
      Report(in.GetErrorCount() > unreadableBefore ? "input record skipped" : "input", capture);
    if (!got) break;
    ++read;

    QZSystem::QZErrorCapture writeCapture;
    const unsigned code = QZChem::QZWriteMolecule(out, *mol);
    if (code == QZChem::QZWriteCode::Written && out.IsValid()) {
      ++written;
      if (!writeCapture.Messages().empty()) Report("molecule " + std::to_string(read) + " written", writeCapture);
    } else {
      ++unwritten;
      const std::string heading = code == QZChem::QZWriteCode::TooManyPDBAtoms
                                      ? "molecule " + std::to_string(read) + " too large for the format"
                                      : "molecule " + std::to_string(read) + " not written";
      Report(heading + " (" + WriteCodeMeaning(code) + ")", writeCapture);
      if (!out.IsValid()) break;  // nothing more can be written
    }
  }
  out.close();

  const unsigned failed = in.GetErrorCount() + unwritten;
  std::cerr << "convert: " << read << " molecule" << (read == 1 ? "" : "s") << " read, " << written << " written, "
            << failed << " record" << (failed == 1 ? "" : "s") << " failed\n";
  return failed == 0 ? 0 : 1;
}
