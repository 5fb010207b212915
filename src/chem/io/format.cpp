#include "chem/io/format.h"

#include <cstring>
#include <string>

#include "chem/io/internal/format_table.h"
#include "system/error_handler.h"

namespace QZChem {

namespace {

using Rule = QZFormatBitsRule;

constexpr Rule Never{Rule::None, 0};
constexpr Rule AnyBits{Rule::Any, 0};
constexpr Rule Zero{Rule::SubsetOf, 0};
constexpr Rule Subset(std::uint32_t mask) { return {Rule::SubsetOf, mask}; }
constexpr Rule Exactly(std::uint32_t value) { return {Rule::Exactly, value}; }

// clang-format off
constexpr QZFormatRecord Formats[QZFormat::MAXFORMAT] = {
  // name                                       extensions                   R      W      in      out     input            output                          plain
  {"UNDEFINED",                                 {},                          false, false, 0x4000, 0,      Never,           Never,                          false},
  {"Canonical stereo SMILES",                   {"smi"},                     true,  true,  0x4000, 0x407D, Subset(0x3),     Subset(0x1FFF),                 false},
  {"MDL Mol",                                   {"mdl", "mol", "rxn"},       true,  true,  0x4000, 0x4117, Subset(0xF),     {Rule::AnyWithOneOf, 0x70},     false},
  {"PDB",                                       {"ent", "pdb"},              true,  true,  0x7F16, 0x6744, AnyBits,         AnyBits,                        true},
  {"Tripos MOL2",                               {"mol2", "syb"},             true,  true,  0x4000, 0x400F, Subset(0x3),     Subset(0xFF),                   false},
  {"Non-Canonical non-stereo SMILES",           {"usm"},                     true,  true,  0x4000, 0x4024, Zero,            Subset(0x1FFF),                 false},
  {"Canonical stereo SMILES",                   {"ism", "isosmi"},           true,  true,  0x4000, 0x407D, Zero,            Subset(0x1FFF),                 false},
  {"MOL2 with H",                               {"mol2h"},                   true,  true,  0x4001, 0x401F, Subset(0x1),     Subset(0x3F),                   false},
  {"MDL SDF",                                   {"sd", "sdf"},               true,  true,  0x4000, 0x4117, Subset(0xF),     {Rule::AnyWithOneOf, 0x70},     false},
  {"Canonical non-stereo SMILES",               {"can"},                     true,  true,  0x4000, 0x4064, Zero,            Subset(0x1FFF),                 false},
  {"Molecular Formula",                         {"mf"},                      false, true,  0x4000, 0x4001, Never,           Subset(0x1),                    true},
  {"XYZ",                                       {"xyz"},                     true,  true,  0x401F, 0x4003, Subset(0x1F),    Subset(0xF),                    true},
  {"FASTA",                                     {"fasta", "seq"},            true,  true,  0x4000, 0x4000, Subset(0x3),     Zero,                           true},
  {"MOPAC",                                     {"mopac", "pac"},            false, true,  0x4000, 0x4002, Zero,            Subset(0x3),                    true},
  {"QZBinary v2",                               {"qzb"},                     true,  true,  0x4000, 0x4000, Zero,            Zero,                           true},
  {"Macromodel",                                {"dat", "mmd", "mmod"},      true,  true,  0x4000, 0x4001, Subset(0x80),    Subset(0x1),                    true},
  {"Tripos SLN",                                {"sln"},                     false, true,  0x4000, 0x4000, Zero,            Zero,                           false},
  {"MDL RDF",                                   {"rd", "rdf"},               true,  false, 0x4000, 0,      Subset(0xF),     Never,                          false},
  {"ChemDraw CDX",                              {"cdx"},                     true,  true,  0x4001, 0x4001, Exactly(0x1),    Subset(0x1),                    true},
  {"MDL ISIS Sketch File",                      {"skc"},                     true,  false, 0x4000, 0,      Zero,            Never,                          false},
  {"IUPAC InChI",                               {"inchi"},                   true,  true,  0x4000, 0x4082, Zero,            Subset(0xFF),                   false},
  {"IUPAC InChI Key",                           {"inchikey"},                false, true,  0x4000, 0x4082, Never,           Subset(0xFF),                   false},
  {"Comma Separated Values",                    {"csv"},                     true,  true,  0x4001, 0x4001, Subset(0x1),     Exactly(0x1),                   true},
  {"JavaScript Object Notation",                {"json"},                    true,  true,  0x4000, 0x4397, AnyBits,         AnyBits,                        false},
  {"Crystallographic Information File (CIF)",   {"cif"},                     true,  true,  0x41FF, 0x4000, Exactly(0x1FF),  Zero,                           false},
  {"Zstd Compressed QZBinary",                  {"qzz"},                     true,  true,  0x4000, 0x4000, Zero,            Zero,                           true},
  {"Macromolecular CIF",                        {},                          true,  true,  0x403F, 0x4000, Subset(0x7F),    Subset(0x1),                    false},
  {"Chemaxon Extended SMILES",                  {"cxsmiles"},                true,  true,  0x4000, 0x507D, Subset(0x3),     Subset(0x1FFF),                 false},
};
// clang-format on

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text of length n ends in ".gz" in any case.
bool EndsInGz(const char* text, std::size_t n) {
  return n >= 3 && text[n - 3] == '.' && AsciiLower(text[n - 2]) == 'g' && AsciiLower(text[n - 1]) == 'z';
}

bool IsDigits(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

}  // namespace

const QZFormatRecord* QZFindFormatRecord(unsigned format) {
  return format < QZFormat::MAXFORMAT ? &Formats[format] : nullptr;
}

const char* QZGetFormatString(unsigned format) {
  if (const QZFormatRecord* record = QZFindFormatRecord(format)) return record->name;
  QZSystem::QZGlobalErrorHandler.Warning("Stream format tag out of range %d", static_cast<int>(format));
  return "";
}

bool QZIsReadableFormat(unsigned format) {
  const QZFormatRecord* record = QZFindFormatRecord(format);
  return record != nullptr && record->readable;
}

bool QZIsWritableFormat(unsigned format) {
  const QZFormatRecord* record = QZFindFormatRecord(format);
  return record != nullptr && record->writable;
}

const char* QZGetFileExtension(const char* path) {
  if (path == nullptr) return nullptr;
  std::size_t n = std::strlen(path);
  const std::size_t length = n;
  if (EndsInGz(path, n)) n -= 3;  // the dot of a final ".gz" is not the extension's
  std::size_t dot = n;
  while (dot > 0 && path[dot - 1] != '.') --dot;
  if (dot == 0) return nullptr;
  for (std::size_t i = dot; i < length; ++i)
    if (IsSeparator(path[i])) return nullptr;
  return path + dot;
}

unsigned QZGetFileFormat(const char* extension) {
  if (extension == nullptr) return QZFormat::UNDEFINED;
  std::string lower(extension, std::strcspn(extension, "."));
  for (char& c : lower) c = AsciiLower(c);
  if (lower.size() > 3 && lower.compare(0, 3, "pdb") == 0 && IsDigits(lower.c_str() + 3)) return QZFormat::PDB;
  for (unsigned format = 0; format < QZFormat::MAXFORMAT; ++format)
    for (const char* known : Formats[format].extensions)
      if (known != nullptr && lower == known) return format;
  return QZFormat::UNDEFINED;
}

bool QZIsGzipName(const char* path) { return path != nullptr && EndsInGz(path, std::strlen(path)); }

bool QZIsStdinName(const char* path) {
  if (path == nullptr || path[0] != '.') return false;
  const char* extension = QZGetFileExtension(path);
  return extension == path + 1 && *extension != '\0';
}

}  // namespace QZChem
