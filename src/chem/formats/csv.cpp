#include "chem/formats/csv.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/sd_data.h"
#include "chem/perceive/aromaticity.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/rings.h"
#include "chem/perceive/small_ring_bond_stereo.h"
#include "chem/smiles/parse_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_handler.h"
#include "system/string_convert.h"
#include "system/string_split.h"

namespace QZChem {

using QZPlatform::qzistream;
using QZSystem::QZGlobalErrorHandler;

namespace {

constexpr std::uint32_t kHeader = 0x1;         // input: look for a header; output: write one
constexpr std::uint32_t kSmilesFlavor = 0x107D;  // the SMILES column as written
constexpr char kFieldQuote = '"';
constexpr char kLineQuote = '\'';

using Fields = std::vector<std::string>;

// A title field of the bar-delimited extension: its first word begins and ends with '|'
// (behind the opening quote of a field that begins with one).
bool IsBarDelimitedTitle(const std::string& field) {
  if (field.size() <= 1) return false;
  const bool quoted = field[0] == kFieldQuote;
  if (field[quoted ? 1 : 0] != '|') return false;
  Fields words;
  QZSystem::QZSplitByString(words, field, " \t", std::string(1, kLineQuote), true);
  if (words.empty()) return false;
  const std::string& word = words[0];
  const std::size_t first = quoted ? 1 : 0;
  return word.size() > first && word[first] == '|' && word.back() == '|';
}

// One line's fields; the lines of a multi-line value, separated by '|', are joined by
// line feeds.
bool ReadFields(qzistream& is, Fields& fields) {
  thread_local std::string line;  // keeps its storage from record to record
  if (!is.getline(line)) return false;
  if (!QZSystem::QZSplitQuoted(fields, line, ',', kFieldQuote) || fields.empty()) return false;
  if (fields.size() >= 2 && IsBarDelimitedTitle(fields[1])) return true;
  // The SMILES column is no multi-line value: a '|' there opens the block of stereo
  // groups that the writer puts after the SMILES.
  Fields pieces;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    std::string& field = fields[i];
    if (QZSystem::QZSplitQuoted(pieces, field, '|', kLineQuote))
      field = QZSystem::QZJoinStrings(pieces, "\n", false);
    else
      QZGlobalErrorHandler.Warning("Unable to tokenize pipe separated field: %s", field.c_str());
  }
  return true;
}

// Whether the text reads as SMILES; nothing is reported.
bool ParsesAsSmiles(const std::string& text) {
  const std::unique_ptr<QZMolBase> scratch(QZNewMol(1));
  QZSmilesParseOptions options;
  options.quiet = true;
  return QZParseSmiles(*scratch, text, &options);
}

Fields GeneratedNames(std::size_t count) {
  Fields names;
  for (std::size_t i = 0; i < count; ++i) {
    if (i == 0)
      names.emplace_back("SMILES");
    else if (i == 1)
      names.emplace_back("TITLE");
    else
      names.push_back("QZ_CSV_COLUMN_" + QZSystem::QZToString(static_cast<unsigned>(i - 1), 10));
  }
  return names;
}

// The column names come from the file's first line, wherever the stream stands: a header
// line gives them, a data line has them made up and is read again as the first record.
bool EstablishColumnNames(qzmolistream& in, std::uint32_t flavor) {
  Fields& names = in.GetCSVHeader();
  qzistream& is = in.GetStream();
  const std::int64_t entry = is.tell();
  Fields fields;
  if ((entry != 0 && !is.seek(0)) || !ReadFields(is, fields)) {
    names.assign(1, "INVALID_FIELD_NAME");
    if (entry != 0) is.seek(entry);
    return false;
  }
  if ((flavor & kHeader) == 0 || ParsesAsSmiles(fields[0])) {
    names = GeneratedNames(fields.size());
    is.seek(0);  // within the window for the first line, so pipes read it again too
  } else {
    names = std::move(fields);
  }
  if (entry != 0) is.seek(entry);
  return true;
}

// A field as written: the lines of a multi-line value joined by '|'. A line that holds a
// '|' or begins with a single quote is quoted, also when it is the only one: the reader
// splits every field but the SMILES at '|' and takes the quotes away.
std::string FieldText(const std::string& value) {
  if (value.find('\n') == std::string::npos) {
    if (value.find('|') == std::string::npos && (value.empty() || value[0] != kLineQuote)) return value;
    return QZSystem::QZJoinQuoted(Fields{value}, '|', kLineQuote);
  }
  Fields lines;
  if (!QZSystem::QZSplitString(lines, value, "\r\n", true)) {
    QZGlobalErrorHandler.Warning("Unable to tokenize multi-line field: %s", value.c_str());
    return value;
  }
  return QZSystem::QZJoinQuoted(lines, '|', kLineQuote);
}

void WriteRecord(QZPlatform::qzostream& os, const Fields& fields) {
  Fields texts;
  texts.reserve(fields.size());
  // The SMILES column is no multi-line value: its '|' opens the block of stereo groups.
  for (std::size_t i = 0; i < fields.size(); ++i) texts.push_back(i == 0 ? fields[i] : FieldText(fields[i]));
  os << QZSystem::QZJoinQuoted(texts, ',', kFieldQuote);
  os << '\n';
}

bool ReadCSVRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) { return QZReadCSV(in, mol, flavor); }

bool WriteCSVRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZWriteCSV(out, mol, flavor, "QZWriteMolecule");
  return true;
}

std::unique_ptr<QZTokenizerBase> CSVTokenizer(std::uint32_t) { return std::make_unique<QZCSVTokenizer>(); }

constexpr QZFormatDescriptor kCSV{
    .code = QZFormat::CSV,
    .record = {"Comma Separated Values", {"csv"}, true, true, QZGenericFlavor::PerceiveRings | kHeader,
               QZGenericFlavor::PerceiveRings | kHeader, QZFormatBitsRule::Subset(kHeader), QZFormatBitsRule::Only(kHeader),
               true},
    .read = &ReadCSVRecord,
    .write = &WriteCSVRecord,
    .tokenizer = &CSVTokenizer,
    .multiRead = QZMultiRead::GatherWhenAsked,
    .multiWrite = QZMultiWrite::EachConformerWithSD,
};

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kCSV);

}  // namespace

bool QZCSVParseSmiles(QZMolBase& mol, const std::string& text) {
  mol.Clear();
  QZSmilesParseOptions options;
  options.extendedTitle = true;  // the stereo groups the writer appends
  const bool parsed = QZParseSmiles(mol, text, &options);
  if (parsed) QZClearSmallRingBondStereo(mol);
  QZAssignRingFlags(mol);
  QZAssignAromaticFlags(mol, AromaticityModel::Korvane, true, 0, false);
  QZPerceiveChirality(mol, false);
  return parsed;
}

std::string QZCSVMolToSmiles(const QZMolBase& mol, const char* caller) {
  const std::unique_ptr<QZMolBase> copy(QZNewMolCopy(mol, 1));
  QZAssignAromaticFlags(*copy, AromaticityModel::Korvane, true, 0, false);
  if (copy->GetDimension() > 2) QZ3DToStereoForWriting(*copy, false, caller);
  std::string text;
  QZWriteSmiles(text, *copy, kSmilesFlavor);
  return text;
}

bool QZReadCSV(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor) {
  const Fields& names = in.GetCSVHeader();
  if (names.empty() && !EstablishColumnNames(in, flavor)) return false;
  qzistream& is = in.GetStream();
  const bool atStart = in.tell() == 0;
  Fields fields;
  if (!ReadFields(is, fields)) return false;
  if (atStart && (flavor & kHeader) != 0 && !ParsesAsSmiles(fields[0]) && !ReadFields(is, fields)) return false;

  if (!QZCSVParseSmiles(mol, fields[0])) return false;
  // The parse leaves as title whatever follows the SMILES and its block of stereo
  // groups: text that has no place in this column. The molecule stays as read, but the
  // record is refused.
  const char* rest = mol.GetTitle();
  const bool result = rest == nullptr || *rest == '\0';
  if (!result) {
    QZGlobalErrorHandler.Warning("SMILES field in CSV file format holds text after the SMILES; the record is refused:");
    QZGlobalErrorHandler.Warning("'%s'", fields[0].c_str());
  }
  if (fields.size() >= 2 && !mol.SetTitle(fields[1])) return false;
  for (std::size_t i = 2; i < names.size() && i < fields.size(); ++i)
    if (!QZAddSDData(mol, names[i], fields[i])) return false;
  return result;
}

void QZWriteCSV(qzmolostream& out, const QZMolBase& mol, std::uint32_t flavor, const char* caller) {
  std::vector<QZSDDataPair> items;
  const std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetSDDataPairCopies(mol));
  for (; pairs->IsValid(); pairs->Next()) items.push_back(*pairs->Target());

  QZPlatform::qzostream& os = out.GetStream();
  Fields& names = out.GetCSVHeader();
  if (names.empty()) {
    names = {"SMILES", "TITLE"};
    for (const QZSDDataPair& item : items) names.push_back(item.tag);
    if ((flavor & kHeader) != 0) WriteRecord(os, names);
  }

  Fields fields(names.size());
  if (!fields.empty()) fields[0] = QZCSVMolToSmiles(mol, caller);
  const char* title = mol.GetTitle();
  if (fields.size() > 1 && title != nullptr) fields[1] = title;
  std::vector<bool> used(items.size(), false);
  for (std::size_t i = 2; i < names.size(); ++i) {
    for (std::size_t k = 0; k < items.size(); ++k) {
      if (used[k] || items[k].tag != names[i]) continue;
      fields[i] = items[k].value;
      used[k] = true;
      break;
    }
  }
  WriteRecord(os, fields);
}

}  // namespace QZChem
