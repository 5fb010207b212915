// Converts molecules from one file format to another.
//
//   convert [-i FORMAT] [-o FORMAT] INPUT OUTPUT
//
// A file's format comes from its extension (in.sdf, out.mol2, ...); a final ".gz" reads
// or writes it through gzip (in.sdf.gz). "-" is standard input or output, whose format
// -i or -o gives as an extension would (sdf, smi, sdf.gz, ...; SMILES without them).
//
// Records that cannot be read or written are skipped and named on standard error with
// the toolkit's reasons; the counts of molecules read and written and of records that
// failed end the report. An output the device refuses (a full disk, a closed pipe) ends
// the conversion. Exit status: 0 when every record was converted, 1 when some failed or
// the output is incomplete, 2 when the files cannot be opened or the arguments are
// wrong.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <qzchem/qzchem.h>

namespace {

int Usage(const char* why) {
  std::cerr << "convert: " << why << "\n"
            << "usage: convert [-i FORMAT] [-o FORMAT] INPUT OUTPUT   (INPUT, OUTPUT: a file or -)\n";
  return 2;
}

// The reasons a capture kept, one line each after a heading.
void Report(const std::string& heading, const QZSystem::QZErrorCapture& capture) {
  std::cerr << "convert: " << heading;
  const std::string text = capture.Text();
  if (!text.empty()) {
    std::cerr << ":";
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::cerr << "\n    " << text.substr(start, end - start);
      start = end + 1;
    }
  }
  std::cerr << '\n';
}

// The name a molecule stream opens: a file as given, standard input or output ("-") as
// the bare extension of the format asked for, which the stream reads as "a standard
// stream in this format". Empty, after a message, when the format is not one the
// stream can use.
std::string StreamName(const char* path, const char* format, bool (*usable)(unsigned), const char* what) {
  const bool standard = std::strcmp(path, "-") == 0;
  const std::string name = standard ? std::string(".") + (format != nullptr ? format : "smi") : path;
  if (!usable(QZChem::QZGetFileFormat(QZChem::QZGetFileExtension(name.c_str())))) {
    if (standard)
      std::cerr << "convert: '" << (format != nullptr ? format : "") << "' is no format the toolkit can " << what
                << "\n";
    else
      std::cerr << "convert: the extension of '" << path << "' names no format the toolkit can " << what << "\n";
    return "";
  }
  return name;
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

  const std::string inName = StreamName(paths[0], inFormat, QZChem::QZIsReadableFormat, "read");
  const std::string outName = StreamName(paths[1], outFormat, QZChem::QZIsWritableFormat, "write");
  if (inName.empty() || outName.empty()) return 2;

  QZChem::qzmolistream in;
  QZChem::qzmolostream out;
  {
    QZSystem::QZErrorCapture capture;
    if (!in.open(inName.c_str())) {
      Report(std::string("cannot read '") + paths[0] + "'", capture);
      return 2;
    }
  }
  {
    QZSystem::QZErrorCapture capture;
    if (!out.open(outName.c_str())) {
      Report(std::string("cannot write '") + paths[1] + "'", capture);
      return 2;
    }
  }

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
      Report("molecule " + std::to_string(read) + " not written (code " + std::to_string(code) + ")", writeCapture);
      if (!out.IsValid()) break;  // nothing more can be written
    }
  }
  {
    // The last bytes (a gzip member's end, a file's last window) reach the device here.
    QZSystem::QZErrorCapture capture;
    const bool complete = out.AllWritten();
    out.close();
    if (complete && !out.AllWritten()) Report(std::string("cannot finish '") + paths[1] + "'", capture);
  }

  const unsigned failed = in.GetErrorCount() + unwritten;
  std::cerr << "convert: " << read << " molecule" << (read == 1 ? "" : "s") << " read, " << written << " written, "
            << failed << " record" << (failed == 1 ? "" : "s") << " failed";
  if (!out.AllWritten()) std::cerr << "; '" << paths[1] << "' is incomplete";
  std::cerr << '\n';
  return failed == 0 && out.AllWritten() ? 0 : 1;
}
