// The molecule streams of the chemistry module: files read molecule by molecule and
// written molecule by molecule, and single molecules read from and written to text, all
// through the toolkit's qzmolistream and qzmolostream.
//
// Every call holds back the toolkit's messages (QZErrorCapture): a call that fails
// raises them as its exception's text and prints nothing; a call that succeeds prints
// its warnings as usual. Molecules are written from a copy, so writing never changes
// the caller's molecule.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "qzchem_module/chem_module.h"
#include "runtime/arguments.h"
#include "runtime/guard.h"
#include "system/error_capture.h"
#include "system/error_handler.h"

namespace QZPython::Chem {

namespace {

using QZChem::QZMolBase;
using QZChem::qzmolistream;
using QZChem::qzmolostream;
using QZSystem::QZErrorCapture;
using QZSystem::QZErrorLevel;
using QZSystem::QZErrorMessage;

constexpr const char* kIStreamT = "QZChem::qzmolistream *";
constexpr const char* kOStreamT = "QZChem::qzmolostream *";

TypeInfo* IStreamType() { return Type(kMolIStream); }
TypeInfo* OStreamType() { return Type(kMolOStream); }
TypeInfo* MolType() { return Type(kMolBase); }

constexpr FlatFunctions<qzmolistream> OnIStream(IStreamType, RaiseStandardException);
constexpr FlatFunctions<qzmolostream> OnOStream(OStreamType, RaiseStandardException);

// ---- arguments

enum class Direction { Read, Write };

// A format as the caller names it: a code, with gzip when the name ended in ".gz".
struct FormatChoice {
  unsigned code = QZChem::QZFormat::UNDEFINED;  // none given
  bool gzip = false;
};

// Whether the direction can use the code; raises ValueError "format <shown> (<name>)
// cannot be read" (written) when not.
bool Usable(unsigned code, const std::string& shown, Direction direction) {
  const bool read = direction == Direction::Read;
  if (read ? QZChem::QZIsReadableFormat(code) : QZChem::QZIsWritableFormat(code)) return true;
  PyErr_Format(PyExc_ValueError, "format %s (%s) cannot be %s", shown.c_str(), QZChem::QZGetFormatString(code),
               read ? "read" : "written");
  return false;
}

// The format a file name gives by the streams' rule: "-" (standard input or output) is
// SMILES, any other name its extension's format, ".gz" after it asking for gzip.
FormatChoice FormatOfName(const std::string& name) {
  if (name == "-") return {QZChem::QZFormat::SMI, false};
  return {QZChem::QZGetFileFormat(QZChem::QZGetFileExtension(name.c_str())), QZChem::QZIsGzipName(name.c_str())};
}

// None (no format given), a format code, or an extension as a file name ends in ("sdf",
// ".sdf", "sdf.gz"; matched without case, as file names are). Raises and gives false for
// anything else, and for a format that cannot be read (written).
bool AsFormat(PyObject* obj, Direction direction, FormatChoice* out) {
  using QZChem::QZFormat::MAXFORMAT;
  *out = FormatChoice{};
  if (obj == Py_None) return true;
  if (PyLong_Check(obj) && !PyBool_Check(obj)) {
    const long code = PyLong_AsLong(obj);
    if (code == -1 && PyErr_Occurred()) PyErr_Clear();
    if (code <= 0 || code >= static_cast<long>(MAXFORMAT)) {
      PyErr_Format(PyExc_ValueError, "no molecule format has the code %R", obj);
      return false;
    }
    out->code = static_cast<unsigned>(code);
    return Usable(out->code, std::to_string(code), direction);
  }
  if (!PyUnicode_Check(obj)) {
    PyErr_Format(PyExc_TypeError, "a molecule format is an extension such as 'sdf' or a format code, not %R", obj);
    return false;
  }
  std::string extension;
  if (AsString(obj, &extension) == ArgStatus::Ok && extension.find('\0') == std::string::npos) {
    *out = FormatOfName("molecules." + extension);  // read as the name of a file of the format
  }
  if (out->code == QZChem::QZFormat::UNDEFINED) {
    PyErr_Format(PyExc_ValueError, "no molecule format has the extension %R", obj);
    return false;
  }
  return Usable(out->code, "'" + extension + "'", direction);
}

// The format to open path with: the one given, else the name's; raises and gives false
// when the name gives none that the direction can use.
bool FormatFor(const std::string& path, Direction direction, FormatChoice* format) {
  if (format->code != QZChem::QZFormat::UNDEFINED) {
    format->gzip = format->gzip || QZChem::QZIsGzipName(path.c_str());
    return true;
  }
  *format = FormatOfName(path);
  if (format->code == QZChem::QZFormat::UNDEFINED) {
    RaiseText(PyExc_ValueError, "the extension of '" + path + "' names no molecule format: give the format");
    return false;
  }
  const char* extension = QZChem::QZGetFileExtension(path.c_str());
  return Usable(format->code, "'" + std::string(extension != nullptr ? extension : path) + "'", direction);
}

// The bytes of a bytes object.
bool CopyBytes(PyObject* bytes, std::string* out) {
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(bytes, &data, &size) < 0) return false;
  out->assign(data, static_cast<std::size_t>(size));
  return true;
}

// A path as os.fsencode gives it (bytes), or a str as its UTF-8 bytes; a NUL is refused.
bool AsPath(PyObject* obj, const char* function, std::string* out) {
  if (PyBytes_Check(obj) ? !CopyBytes(obj, out) : !Require(AsString(obj, out), function, 1, "char const *")) {
    return false;
  }
  if (out->find('\0') == std::string::npos) return true;
  PyErr_SetString(PyExc_ValueError, "embedded null byte");
  return false;
}

// Text given as bytes, or as a str: its UTF-8 bytes, lone surrogates as the bytes they
// stand for (the way titles come to Python).
bool AsText(PyObject* obj, const char* function, std::string* out) {
  if (PyBytes_Check(obj)) return CopyBytes(obj, out);
  if (!PyUnicode_Check(obj)) return Require(ArgStatus::TypeError, function, 1, "std::string const &");
  PyRef bytes = PyRef::Steal(PyUnicode_AsEncodedString(obj, "utf-8", "surrogateescape"));
  return bytes && CopyBytes(bytes.get(), out);
}

// ---- messages

// The captured texts from first to last, one line each, as QZErrorCapture::Text joins
// them.
std::string Joined(const std::vector<QZErrorMessage>& messages, std::size_t first, std::size_t last) {
  std::string text;
  for (std::size_t i = first; i < last; ++i) {
    std::string_view line = messages[i].text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// Reports the messages as if they came now: they were held back while it was unknown
// whether the call would fail.
void Redeliver(const std::vector<QZErrorMessage>& messages, std::size_t first) {
  for (std::size_t i = first; i < messages.size(); ++i) {
    const QZErrorMessage& m = messages[i];
    if (m.level >= QZErrorLevel::Error)
      QZSystem::QZGlobalErrorHandler.Error("%s", m.text.c_str());
    else if (m.level == QZErrorLevel::Warning)
      QZSystem::QZGlobalErrorHandler.WarningString(m.text);
    else
      QZSystem::QZGlobalErrorHandler.InfoString(m.text);
  }
}

// What one read said: the reasons of each record it skipped, and where the messages of
// the record it read begin.
struct ReadReport {
  std::vector<std::string> skipped;
  std::size_t rest = 0;
};

// The read dispatch ends the messages of each record it skips with its own report,
// "Error reading molecule "<title>" in <format> format.".
constexpr std::string_view kSkippedRecord = "Error reading molecule ";

// Splits the messages of a read that skipped `skipped` records into the reasons of each.
// Should the reports not be found, every message goes with the first skipped record.
ReadReport SplitBySkippedRecord(const std::vector<QZErrorMessage>& messages, unsigned skipped) {
  ReadReport report;
  std::size_t start = 0;
  for (std::size_t i = 0; i < messages.size() && report.skipped.size() < skipped; ++i) {
    if (std::string_view(messages[i].text).substr(0, kSkippedRecord.size()) != kSkippedRecord) continue;
    report.skipped.push_back(Joined(messages, start, i + 1));
    start = report.rest = i + 1;
  }
  if (report.skipped.size() != skipped) {
    report.skipped.assign(skipped, std::string());
    if (skipped != 0) report.skipped[0] = Joined(messages, 0, messages.size());
    report.rest = skipped != 0 ? messages.size() : 0;
  }
  return report;
}

// The reasons of a failure as a str, whatever bytes they quote.
PyObject* ReasonText(const std::string& text) {
  return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

// "<what>", then ":" and the reasons on the lines after it when there are any.
std::string WithReasons(std::string what, const std::string& reasons) {
  if (!reasons.empty()) what += ":\n" + reasons;
  return what;
}

// A new molecule object owning mol (an instance of the bound molecule class).
PyObject* WrapMolecule(std::unique_ptr<QZMolBase> mol) {
  PyObject* obj = NewPointerObj(mol.get(), MolType(), kPointerOwn);
  if (obj) mol.release();
  return obj;
}

// ---- input

// One read with the reasons of the records it skipped: the molecule read (null at the
// end of the input) and the reasons, one text per skipped record. Messages left over at
// the end (a last record whose failure the dispatch does not count, a format without a
// reader) count as one more skipped record; the warnings of the record read are printed.
struct GraphRead {
  std::unique_ptr<QZMolBase> mol;
  std::vector<std::string> skipped;
};

GraphRead ReadNext(qzmolistream& in) {
  GraphRead result;
  std::unique_ptr<QZMolBase> mol(QZChem::QZNewMol(1));
  std::vector<QZErrorMessage> messages;
  const unsigned before = in.GetErrorCount();
  bool read = false;
  {
    QZErrorCapture capture;
    read = in.ReadGraphMol(*mol);
    messages = capture.Messages();
  }
  ReadReport report = SplitBySkippedRecord(messages, in.GetErrorCount() - before);
  result.skipped = std::move(report.skipped);
  if (read) {
    result.mol = std::move(mol);
    Redeliver(messages, report.rest);
  } else if (report.rest < messages.size()) {
    result.skipped.push_back(Joined(messages, report.rest, messages.size()));
  }
  return result;
}

// Opens a molecule stream of kind Stream (qzmolistream or qzmolostream) on path in the
// format, or in the name's format when none is given. The name's format is checked
// before anything is opened: a file to be written is not made (or emptied) for a name
// that gives no format.
template <class Stream>
PyObject* OpenStream(PyObject* args, const char* function, Direction direction, TypeInfo* type) {
  PyObject* argv[2];
  if (UnpackTuple(args, function, 2, 2, argv) < 0) return nullptr;
  std::string path;
  FormatChoice format;
  if (!AsPath(argv[0], function, &path) || !AsFormat(argv[1], direction, &format)) return nullptr;
  const bool given = format.code != QZChem::QZFormat::UNDEFINED;
  if (!FormatFor(path, direction, &format)) return nullptr;
  return Guarded([&]() -> PyObject* {
    auto stream = std::make_unique<Stream>();
    QZErrorCapture capture;
    // Open sets the name's format, which the one given then replaces: a name whose
    // format it refused warns, and opens all the same. Its last message says why it
    // failed; the ones before it are of the name's format when a format was given.
    if (!stream->open(path.c_str()) || !stream->SetFormat(format.code) || !stream->SetGzip(format.gzip)) {
      const std::vector<QZErrorMessage>& messages = capture.Messages();
      const std::size_t first = given && !messages.empty() ? messages.size() - 1 : 0;
      const std::string reasons = Joined(messages, first, messages.size());
      const char* doing = direction == Direction::Read ? "reading" : "writing";
      RaiseText(PyExc_OSError, !reasons.empty() ? reasons : "cannot open '" + path + "' for " + doing + " molecules");
      return nullptr;
    }
    PyObject* obj = NewSwigPyObject(stream.get(), type, kPointerOwn);
    if (obj) stream.release();
    return obj;
  });
}

PyObject* new_qzmolistream(PyObject*, PyObject* args) {
  return OpenStream<qzmolistream>(args, "new_qzmolistream", Direction::Read, IStreamType());
}

// (skipped, molecule): the reasons of the records skipped before the molecule read, as
// a tuple of str, and the molecule, or None at the end of the input.
PyObject* qzmolistream_ReadMolecule(PyObject*, PyObject* arg) {
  return OnIStream(arg, "qzmolistream_ReadMolecule", kIStreamT, [](qzmolistream& in) -> PyObject* {
    GraphRead read = ReadNext(in);
    PyRef skipped = PyRef::Steal(PyTuple_New(static_cast<Py_ssize_t>(read.skipped.size())));
    if (!skipped) return nullptr;
    for (std::size_t i = 0; i < read.skipped.size(); ++i) {
      PyObject* text = ReasonText(read.skipped[i]);
      if (!text || PyTuple_SetItem(skipped.get(), static_cast<Py_ssize_t>(i), text) < 0) return nullptr;
    }
    PyRef mol = read.mol ? PyRef::Steal(WrapMolecule(std::move(read.mol))) : PyRef::Borrow(Py_None);
    if (!mol) return nullptr;
    return PyTuple_Pack(2, skipped.get(), mol.get());
  });
}

PyObject* delete_qzmolistream(PyObject*, PyObject* arg) {
  if (arg == Py_None) Py_RETURN_NONE;
  auto* in = static_cast<qzmolistream*>(TakePointerForDeletion(arg, IStreamType()));
  if (!in) return ArgError(ArgStatus::TypeError, "delete_qzmolistream", 1, kIStreamT);
  return Guarded([in] {
    delete in;
    Py_RETURN_NONE;
  });
}

// The stream that reads texts, made on first use and kept for the life of the process.
// Every call sets its format and gzip again; the interpreter lock keeps it to one call
// at a time, and nothing of it belongs to a thread.
qzmolistream& TextInput() {
  static qzmolistream* in = [] {
    auto* stream = new qzmolistream;
    stream->close();  // a new stream reads standard input; this one reads only its texts
    return stream;
  }();
  return *in;
}

// QZReadMoleculeFromString(text, format): the first molecule of the text, which must
// read; ValueError with the reasons otherwise.
PyObject* QZReadMoleculeFromString(PyObject*, PyObject* args) {
  constexpr const char* fn = "QZReadMoleculeFromString";
  PyObject* argv[2];
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  std::string text;
  FormatChoice format;
  if (!AsText(argv[0], fn, &text) || !AsFormat(argv[1], Direction::Read, &format)) return nullptr;
  if (format.code == QZChem::QZFormat::UNDEFINED) format.code = QZChem::QZFormat::SMI;
  return Guarded([&]() -> PyObject* {
    qzmolistream& in = TextInput();
    QZErrorCapture capture;
    GraphRead read;
    in.UpdateBinaryIOHandler();
    if (in.SetFormat(format.code) && in.SetGzip(format.gzip) && in.openstring(text)) read = ReadNext(in);
    in.close();  // frees what the read queued and its copy of the text
    const std::string what =
        std::string("cannot read a molecule in ") + QZChem::QZGetFormatString(format.code) + " format";
    if (!read.skipped.empty()) {
      RaiseText(PyExc_ValueError, WithReasons(what, read.skipped.front()));
      return nullptr;
    }
    if (!read.mol) {
      const std::string reasons = capture.Text();
      RaiseText(PyExc_ValueError, reasons.empty() ? what + ": the text holds none" : WithReasons(what, reasons));
      return nullptr;
    }
    capture.Deliver();  // the warnings of the molecule read
    return WrapMolecule(std::move(read.mol));
  });
}

// ---- output

// Writes a copy of mol; raises OSError when the stream can no longer write, ValueError
// when the format refused the molecule, each with the toolkit's reasons. Returns false
// with the exception set. A refusal is a QZWriteCode other than Written, or a record
// that wrote no byte: a writer that refuses a molecule may leave the code at Written.
bool WriteCopy(qzmolostream& out, const QZMolBase& mol, const std::string& where) {
  QZChem::QZMol copy(mol, 1);
  std::vector<QZErrorMessage> messages;
  unsigned code = QZChem::QZWriteCode::Written;
  bool wrote = false;
  {
    QZErrorCapture capture;
    const std::int64_t before = out.GetStream().tell();
    code = QZChem::QZWriteMolecule(out, *copy);
    wrote = out.GetStream().tell() != before;
    messages = capture.Messages();
  }
  const std::string reasons = Joined(messages, 0, messages.size());
  if (!out.IsValid()) {
    RaiseText(PyExc_OSError, WithReasons("cannot write to " + where, reasons));
    return false;
  }
  if (code != QZChem::QZWriteCode::Written || !wrote) {
    const std::string what = std::string("cannot write molecule '") + mol.GetTitle() + "' in " +
                             QZChem::QZGetFormatString(out.GetFormat()) + " format";
    RaiseText(PyExc_ValueError, reasons.empty() ? what + ": the format wrote nothing for it" : what + ":\n" + reasons);
    return false;
  }
  Redeliver(messages, 0);
  return true;
}

// Where a stream writes, for messages.
std::string Destination(const qzmolostream& out) {
  return out.GetName().empty() ? std::string("standard output") : "'" + out.GetName() + "'";
}

PyObject* new_qzmolostream(PyObject*, PyObject* args) {
  return OpenStream<qzmolostream>(args, "new_qzmolostream", Direction::Write, OStreamType());
}

PyObject* qzmolostream_WriteMolecule(PyObject*, PyObject* args) {
  constexpr const char* fn = "qzmolostream_WriteMolecule";
  PyObject* argv[2];
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  PtrArg<QZMolBase> mol;
  const auto convert = [&] {
    return mol.Convert(argv[1], MolType()) || Require(ArgStatus::TypeError, fn, 2, "QZChem::QZMolBase const &");
  };
  return OnOStream(argv[0], fn, kOStreamT, convert, [&](qzmolostream& out) -> PyObject* {
    const QZMolBase* m = mol.Get();
    if (!m) return ArgError(ArgStatus::TypeError, fn, 2, "QZChem::QZMolBase const &");
    if (!WriteCopy(out, *m, Destination(out))) return nullptr;
    Py_RETURN_NONE;
  });
}

// Finishes what the stream wrote (the gzip member's end, the bytes still buffered),
// closes it and frees it; OSError when the bytes could not all be written.
PyObject* qzmolostream_close(PyObject*, PyObject* arg) {
  if (arg == Py_None) Py_RETURN_NONE;
  std::unique_ptr<qzmolostream> out(static_cast<qzmolostream*>(TakePointerForDeletion(arg, OStreamType())));
  if (!out) return ArgError(ArgStatus::TypeError, "qzmolostream_close", 1, kOStreamT);
  return Guarded([&]() -> PyObject* {
    const std::string where = Destination(*out);
    QZErrorCapture capture;
    const bool finished = (!out->GetGzip() || out->SetGzip(false)) && out->GetStream().flush() && out->IsValid();
    out->close();
    if (!finished) {
      RaiseText(PyExc_OSError, WithReasons("cannot write to " + where, capture.Text()));
      return nullptr;
    }
    capture.Deliver();
    Py_RETURN_NONE;
  });
}

PyObject* delete_qzmolostream(PyObject*, PyObject* arg) {
  if (arg == Py_None) Py_RETURN_NONE;
  auto* out = static_cast<qzmolostream*>(TakePointerForDeletion(arg, OStreamType()));
  if (!out) return ArgError(ArgStatus::TypeError, "delete_qzmolostream", 1, kOStreamT);
  return Guarded([out] {
    delete out;
    Py_RETURN_NONE;
  });
}

// The stream that writes texts, kept as TextInput is.
qzmolostream& TextOutput() {
  static qzmolostream* out = new qzmolostream;
  return *out;
}

// QZWriteMoleculeToString(mol, format): the molecule's text in the format, as a str
// (bytes that are not UTF-8 as lone surrogates, as titles are).
PyObject* QZWriteMoleculeToString(PyObject*, PyObject* args) {
  constexpr const char* fn = "QZWriteMoleculeToString";
  PyObject* argv[2];
  if (UnpackTuple(args, fn, 2, 2, argv) < 0) return nullptr;
  PtrArg<QZMolBase> mol;
  if (!mol.Convert(argv[0], MolType())) return ArgError(ArgStatus::TypeError, fn, 1, "QZChem::QZMolBase const &");
  FormatChoice format;
  if (!AsFormat(argv[1], Direction::Write, &format)) return nullptr;
  if (format.code == QZChem::QZFormat::UNDEFINED) format.code = QZChem::QZFormat::SMI;
  const QZMolBase* m = mol.Get();
  if (!m) return ArgError(ArgStatus::TypeError, fn, 1, "QZChem::QZMolBase const &");
  return Guarded([&]() -> PyObject* {
    qzmolostream& out = TextOutput();
    {
      QZErrorCapture capture;
      out.UpdateBinaryIOHandler();
      if (!out.SetFormat(format.code) || !out.openstring(format.gzip)) {
        RaiseText(PyExc_ValueError, WithReasons("cannot write a text", capture.Text()));
        return nullptr;
      }
    }
    if (!WriteCopy(out, *m, "a text")) return nullptr;
    return FromString(out.GetString());
  });
}

}  // namespace

void AddMolStreamMethods(std::vector<PyMethodDef>& out) {
  const PyMethodDef defs[] = {
      {"new_qzmolistream", new_qzmolistream, METH_VARARGS, nullptr},
      {"qzmolistream_ReadMolecule", qzmolistream_ReadMolecule, METH_O, nullptr},
      {"delete_qzmolistream", delete_qzmolistream, METH_O, nullptr},
      {"new_qzmolostream", new_qzmolostream, METH_VARARGS, nullptr},
      {"qzmolostream_WriteMolecule", qzmolostream_WriteMolecule, METH_VARARGS, nullptr},
      {"qzmolostream_close", qzmolostream_close, METH_O, nullptr},
      {"delete_qzmolostream", delete_qzmolostream, METH_O, nullptr},
      {"QZReadMoleculeFromString", QZReadMoleculeFromString, METH_VARARGS, nullptr},
      {"QZWriteMoleculeToString", QZWriteMoleculeToString, METH_VARARGS, nullptr},
  };
  out.insert(out.end(), std::begin(defs), std::end(defs));
}

bool InstallMolStreamDestroy(PyObject* module) {
  return SetDestroy(IStreamType(), module, "delete_qzmolistream") &&
         SetDestroy(OStreamType(), module, "delete_qzmolostream");
}

}  // namespace QZPython::Chem
