/*
 * Checks how names choose a molecule format and what a format code then allows. An extension maps
 * to a code, a path yields its extension as a pointer into itself, and a bare dotted extension
 * stands for standard input. From the code, the lookups give a display name and say whether the
 * format can be read or written. The checks share no state and can run in any order.
 */
#include "chem/io/format.h"

#include <gtest/gtest.h>

#include <string>

#include "system/error_capture.h"

namespace QZChem {
namespace {

// Matching ignores case and drops a trailing .gz, so "PDB1.gz" is PDB. Digits may follow "pdb",
// but "pdb1x" gives 0 because a letter comes after them. Near misses such as "sdff" and "s" also
// give 0, so neither a prefix nor a longer word is enough.
TEST(FormatTest, ExtensionsGiveTheirFormats) {
  const struct {
    const char* extension;
    unsigned format;
  } cases[] = {
      {"smi", QZFormat::SMI},     {"SDF", QZFormat::SDF},        {"Sdf", QZFormat::SDF},
      {"sdf", QZFormat::SDF},     {"sdf.gz", QZFormat::SDF},     {"sd", QZFormat::SDF},
      {"mdl", QZFormat::MDL},     {"mol", QZFormat::MDL},        {"rxn", QZFormat::MDL},
      {"pdb", QZFormat::PDB},     {"ent", QZFormat::PDB},        {"pdb7", QZFormat::PDB},
      {"pdb123", QZFormat::PDB},  {"PDB1.gz", QZFormat::PDB},    {"pdbx", 0},
      {"pdb1x", 0},               {"mol2", QZFormat::MOL2},      {"syb", QZFormat::MOL2},
      {"mol2h", QZFormat::MOL2H}, {"usm", QZFormat::USM},        {"ism", QZFormat::ISM},
      {"isosmi", QZFormat::ISM},  {"can", QZFormat::CAN},        {"mf", QZFormat::MF},
      {"xyz", QZFormat::XYZ},     {"fasta", QZFormat::FASTA},    {"seq", QZFormat::FASTA},
      {"mopac", QZFormat::MOPAC}, {"pac", QZFormat::MOPAC},      {"qzb", QZFormat::QZB},
      {"dat", QZFormat::MMOD},    {"mmd", QZFormat::MMOD},       {"mmod", QZFormat::MMOD},
      {"sln", QZFormat::SLN},     {"rd", QZFormat::RDF},         {"rdf", QZFormat::RDF},
      {"cdx", QZFormat::CDX},     {"skc", QZFormat::SKC},        {"inchi", QZFormat::INCHI},
      {"inchikey", QZFormat::INCHIKEY},                          {"csv", QZFormat::CSV},
      {"json", QZFormat::JSON},   {"cif", QZFormat::CIF},        {"qzz", QZFormat::QZZ},
      {"cxsmiles", QZFormat::CXSMILES},                          {"CXSMILES.GZ", QZFormat::CXSMILES},
      {"mmcif", 0},               {"", 0},                       {"gz", 0},
      {"smiles", 0},              {"sdff", 0},                   {"s", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(QZGetFileFormat(c.extension), c.format) << c.extension;
  EXPECT_EQ(QZGetFileFormat(nullptr), 0u);
}

// A final .gz is kept together with the extension before it: "a.sdf.gz" gives "sdf.gz". With
// nothing before it, as in "a.gz", the answer is null. A dot in a directory name does not count,
// with either kind of slash.
TEST(FormatTest, TheExtensionOfAPath) {
  const struct {
    const char* path;
    const char* extension;  // null: none
  } cases[] = {
      {"a.sdf", "sdf"},        {"a.sdf.gz", "sdf.gz"}, {"a.SDF.GZ", "SDF.GZ"}, {"dir/a.b.smi", "smi"},
      {"dir.x/a.smi", "smi"},  {"a.gz", nullptr},      {"x.GZ", nullptr},      {"dir.x/name", nullptr},
      {"dir.x\\name", nullptr}, {"name", nullptr},     {"", nullptr},          {".gz", nullptr},
      {".sdf", "sdf"},         {"a.", ""},             {"a.gz.gz", "gz.gz"},   {"a.sdf.gzip", "gzip"},
  };
  for (const auto& c : cases) {
    const char* got = QZGetFileExtension(c.path);
    // Null and the empty string are different answers: "name" has no dot and gives null, while
    // "a." gives "".
    if (c.extension == nullptr) {
      EXPECT_EQ(got, nullptr) << c.path;
    } else {
      ASSERT_NE(got, nullptr) << c.path;
      EXPECT_STREQ(got, c.extension) << c.path;
      EXPECT_GE(got, c.path);  // a pointer into the path
      // The end itself is allowed: for "a." the result points at the terminator, path + 2.
      EXPECT_LE(got, c.path + std::char_traits<char>::length(c.path));
    }
  }
  EXPECT_EQ(QZGetFileExtension(nullptr), nullptr);
}

// The gzip test wants the dot, so "agz" fails, yet ".gz" alone passes although it has no extension
// by the lookup above.
TEST(FormatTest, GzipAndStandardStreamNames) {
  EXPECT_TRUE(QZIsGzipName("a.sdf.gz"));
  EXPECT_TRUE(QZIsGzipName("x.GZ"));
  EXPECT_TRUE(QZIsGzipName(".gz"));
  EXPECT_FALSE(QZIsGzipName("a.sdf"));
  EXPECT_FALSE(QZIsGzipName("agz"));
  EXPECT_FALSE(QZIsGzipName("a.tgz"));
  EXPECT_FALSE(QZIsGzipName(nullptr));

  for (const char* name : {".sdf", ".sdf.gz", ".SMI", ".pdb1"}) EXPECT_TRUE(QZIsStdinName(name)) << name;
  // ".gz" names no format, so it is not a standard input name. "-" is refused here too; the
  // molecule stream's open accepts it separately.
  for (const char* name : {"-", "sdf", "a.sdf", "..sdf", "./x", ".gz", ".", "", "x/.sdf"})
    EXPECT_FALSE(QZIsStdinName(name)) << name;
  EXPECT_FALSE(QZIsStdinName(nullptr));
}

TEST(FormatTest, NamesAndTheReadableAndWritableSets) {
  EXPECT_STREQ(QZGetFormatString(0), "UNDEFINED");
  EXPECT_STREQ(QZGetFormatString(QZFormat::SMI), "Canonical stereo SMILES");
  EXPECT_STREQ(QZGetFormatString(QZFormat::ISM), "Canonical stereo SMILES");
  EXPECT_STREQ(QZGetFormatString(QZFormat::MF), "Molecular Formula");
  EXPECT_STREQ(QZGetFormatString(QZFormat::CIF), "Crystallographic Information File (CIF)");
  EXPECT_STREQ(QZGetFormatString(QZFormat::CXSMILES), "Chemaxon Extended SMILES");

  // Code 0 is neither readable nor writable. The two sets differ: 10 can be written but not read,
  // 19 the other way round.
  for (unsigned format = 0; format < QZFormat::MAXFORMAT; ++format) {
    const bool readable = format >= 1 && format != 10 && format != 13 && format != 16 && format != 21;
    const bool writable = format >= 1 && format != 17 && format != 19;
    EXPECT_EQ(QZIsReadableFormat(format), readable) << format;
    EXPECT_EQ(QZIsWritableFormat(format), writable) << format;
  }
  // Codes past the range must answer false, up to the largest 32-bit value.
  for (unsigned format : {28u, 29u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(QZIsReadableFormat(format));
    EXPECT_FALSE(QZIsWritableFormat(format));
  }
}

// Unlike code 0, which is named "UNDEFINED", a code out of range gives an empty string, not null,
// and reports the number.
TEST(FormatTest, AnUnknownCodeHasNoName) {
  QZSystem::QZErrorCapture capture;
  EXPECT_STREQ(QZGetFormatString(28), "");
  EXPECT_EQ(capture.Text(), "Stream format tag out of range 28");
}

}  // namespace
}  // namespace QZChem
