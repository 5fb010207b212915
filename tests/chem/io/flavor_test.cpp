/*
 * Checks the bit masks that steer reading and writing, from the bare validation functions up to
 * the streams that store a mask per format. A table of accepted and refused masks drives the
 * validation, and a second pair of tables fixes the default masks. The stream tests then show that
 * a refused mask leaves a message and the previous value. The last group applies masks to parsed
 * molecules and looks at the aromatic atoms, the recorded model and the perception flags. Error
 * captures are part of the checks, as silence is expected wherever no message is named.
 */
#include "chem/io/flavor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <memory>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/atom.h"
#include "chem/model/graph_mol.h"
#include "chem/model/perceived.h"
#include "chem/perceive/aromaticity.h"
#include "chem/smiles/parse_smiles.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Flavors = std::vector<std::uint32_t>;

// Per code: flavors that an input and an output stream accept and refuse. Together the
// rows reach every rule of the validation at its edges.
struct ValidationRow {
  unsigned format;
  // An empty list checks nothing. A code closed in one direction therefore has no accepted masks
  // there and lists 0 and 0x4000 as refused, as code 10 does for input.
  Flavors inputOk, inputBad, outputOk, outputBad;
};

// Accepted and refused masks differ by as little as one bit. In row 1, input takes 0x3 but not
// 0x4, and one model bit (0x80003) but not two (0x8000 with 0x10000). In row 2, the accepted
// output masks hold at least one of 0x10, 0x20 and 0x40, and 0x4107 is refused with none of them.
// In row 11, 0x4 and 0x8 pass alone and fail together as 0xC.
const ValidationRow ValidationTable[] = {
    {0, {}, {0, 0x4000}, {}, {0, 0x4000}},
    {1, {0x4000, 0x3, 0x80003, 0xFFF04003}, {0x4, 0xC000 | 0x10000}, {0x407D, 0x407D | 0x8000, 0x1FFF}, {0x2000}},
    {2, {0x400F, 0x8000}, {0x10}, {0x4117, 0x10, 0x20, 0x40, 0x3FFF, 0x80010}, {0x4000, 0xF, 0x4107}},
    {3, {0x7F16, 0x3FFF, 0xBFFF}, {}, {0x6744, 0x3FFF, 0}, {0x6744 | 0x8000, 0x6744 | 0x100000}},
    {4, {0x4003}, {0x4}, {0x400F, 0xFF, 0x800FF}, {0x100}},
    {5, {0x4000, 0x84000}, {0x1}, {0x4024, 0x1FFF}, {0x2000}},
    {6, {0x4000}, {0x1}, {0x407D}, {0x2000}},
    {7, {0x4001}, {0x2}, {0x401F, 0x3F}, {0x40}},
    {8, {0x400F}, {0x10}, {0x4117, 0x40}, {0x4000, 0x4107}},
    {9, {0x4000}, {0x1}, {0x4064}, {0x2000}},
    {10, {}, {0, 0x4000}, {0x4001, 0x1}, {0x2, 0x8001, 0x100001}},
    {11, {0x401F}, {0x20}, {0x4003, 0xB, 0x4, 0x8}, {0xC, 0x10, 0x8003, 0x100003}},
    {12, {0x4003}, {0x4}, {0x4000}, {0x1, 0xC000}},
    {13, {0x4000}, {0x1}, {0x4002, 0x3}, {0x4}},
    {14, {0x4000}, {0x1}, {0x4000}, {0x1, 0xC000}},
    {15, {0x4000, 0x4080}, {0x1, 0x81}, {0x4001}, {0x2, 0x8001}},
    {16, {0x4000}, {0x1}, {0x4000, 0x8000, 0xFFF00000}, {0x1}},
    {17, {0x400F}, {0x10}, {}, {0, 0x4000}},
    {18, {0x4001}, {0x4000, 0x4003}, {0x4001, 0x4000}, {0x2, 0xC001}},
    {19, {0x4000}, {0x1}, {}, {0, 0x4000}},
    {20, {0x4000}, {0x1}, {0x4082, 0xFF}, {0x100}},
    {21, {}, {0, 0x4000}, {0x4082}, {0x100}},
    {22, {0x4001, 0x4000}, {0x2}, {0x4001}, {0x4000, 0x4003}},
    {23, {0x3FFF, 0x4000}, {}, {0x4397, 0x3FFF}, {}},
    {24, {0x41FF}, {0x40FF, 0x43FF}, {0x4000}, {0x1}},
    {25, {0x4000}, {0x1}, {0x4000}, {0x1, 0xC000}},
    {26, {0x403F, 0x7F}, {0x80}, {0x4000, 0x1, 0x8001}, {0x2}},
    {27, {0x4003}, {0x4}, {0x507D}, {0x2000}},
    {28, {}, {0, 0x4000}, {}, {0, 0x4000}},
};

TEST(FlavorTest, ValidationOverEveryCode) {
  for (const ValidationRow& row : ValidationTable) {
    // A new capture per row, so that a stray message is reported with the code that caused it.
    QZSystem::QZErrorCapture capture;
    for (std::uint32_t f : row.inputOk) EXPECT_TRUE(QZIsValidIFlavor(row.format, f)) << row.format << " in " << f;
    for (std::uint32_t f : row.inputBad) EXPECT_FALSE(QZIsValidIFlavor(row.format, f)) << row.format << " in " << f;
    for (std::uint32_t f : row.outputOk) EXPECT_TRUE(QZIsValidOFlavor(row.format, f)) << row.format << " out " << f;
    for (std::uint32_t f : row.outputBad) {
      // Checked here, its message would land in the row's capture and fail the test for silence
      // below.
      if (row.format == QZFormat::XYZ && f == 0xC) continue;  // the one refusal with a message, below
      EXPECT_FALSE(QZIsValidOFlavor(row.format, f)) << row.format << " out " << f;
    }
    // Two aromaticity models are refused for every code.
    EXPECT_FALSE(QZIsValidIFlavor(row.format, 0x18000)) << row.format;
    // 0x18000 is 0x8000 and 0x10000 together, each of which names a model of its own.
    EXPECT_FALSE(QZIsValidOFlavor(row.format, 0x18000)) << row.format;
    EXPECT_TRUE(capture.Messages().empty()) << row.format << ": " << capture.Text();
  }
}

TEST(FlavorTest, SingleAndDoublePrecisionTogetherAreWarnedAbout) {
  {
    // This capture ends with its block, so the text compared further down holds the stream's
    // messages alone.
    QZSystem::QZErrorCapture capture;
    EXPECT_FALSE(QZIsValidOFlavor(QZFormat::XYZ, 0xC));
    EXPECT_EQ(capture.Text(),
              "QZOFlavor::XYZ::SinglePrecision and QZOFlavor::XYZ::DoublePrecision are mutually exclusive options");
  }
  QZSystem::QZErrorCapture capture;
  qzmolostream out;
  // The setter runs the validation, whose message comes first, and then adds its own with the mask
  // in hex: 0xC appears as c.
  EXPECT_FALSE(out.SetFlavor(QZFormat::XYZ, 0xC));
  EXPECT_EQ(capture.Text(),
            "QZOFlavor::XYZ::SinglePrecision and QZOFlavor::XYZ::DoublePrecision are mutually exclusive options\n"
            "Unknown flavor (c) for format(XYZ) in set oflavor .");
  EXPECT_EQ(out.GetFormatFlavor(QZFormat::XYZ), 0x4003u);  // the default stays
}

TEST(FlavorTest, DefaultsAreTheTablesAndPassValidation) {
  // Indexed by format code. Codes that can't be read have a value here too, such as 0x4000 for
  // code 10.
  const std::uint32_t input[QZFormat::MAXFORMAT] = {
      0x4000, 0x4000, 0x4000, 0x7F16, 0x4000, 0x4000, 0x4000, 0x4001, 0x4000, 0x4000, 0x4000, 0x401F, 0x4000, 0x4000,
      0x4000, 0x4000, 0x4000, 0x4000, 0x4001, 0x4000, 0x4000, 0x4000, 0x4001, 0x4000, 0x41FF, 0x4000, 0x403F, 0x4000};
  // The zeros at 0, 17 and 19 belong to codes for which the validation table accepts no output
  // mask.
  const std::uint32_t output[QZFormat::MAXFORMAT] = {
      0,      0x407D, 0x4117, 0x6744, 0x400F, 0x4024, 0x407D, 0x401F, 0x4117, 0x4064, 0x4001, 0x4003, 0x4000, 0x4002,
      0x4000, 0x4001, 0x4000, 0,      0x4001, 0,      0x4082, 0x4082, 0x4001, 0x4397, 0x4000, 0x4000, 0x4000, 0x507D};
  QZSystem::QZErrorCapture capture;
  qzmolistream in;
  qzmolostream out;
  EXPECT_TRUE(in.SetDefaultFlavors());
  EXPECT_TRUE(out.SetDefaultFlavors());
  for (unsigned format = 0; format < QZFormat::MAXFORMAT; ++format) {
    EXPECT_EQ(QZGetDefaultIFlavor(format), input[format]) << format;
    EXPECT_EQ(QZGetDefaultOFlavor(format), output[format]) << format;
    // The stream answers 0 for a code it can't read, even where the free function gives a default:
    // code 10 has 0x4000 there and 0 here.
    EXPECT_EQ(in.GetFormatFlavor(format), QZIsReadableFormat(format) ? input[format] : 0u) << format;
    EXPECT_EQ(out.GetFormatFlavor(format), QZIsWritableFormat(format) ? output[format] : 0u) << format;
  }
  // One past the last code the free function still answers 0x4000, while a stream asked for the
  // same code answers 0 with a message.
  EXPECT_EQ(QZGetDefaultIFlavor(28), 0x4000u);
  EXPECT_EQ(capture.Text(), "");
}

TEST(FlavorTest, StreamsRefuseWhatValidationRefuses) {
  QZSystem::QZErrorCapture capture;
  qzmolistream in;
  qzmolostream out;
  EXPECT_FALSE(in.SetFlavor(QZFormat::CDX, 0x4000));
  EXPECT_TRUE(in.SetFlavor(QZFormat::CDX, 0x4001));
  EXPECT_FALSE(in.SetFlavor(QZFormat::MF, 0x4000));
  EXPECT_FALSE(out.SetFlavor(QZFormat::PDB, 0x6744 | 0x8000));
  EXPECT_TRUE(out.SetFlavor(QZFormat::SMI, 0x407D | 0x8000));
  EXPECT_FALSE(out.SetFlavor(QZFormat::SKC, 0x4000));
  // Six calls, four refusals, four messages in call order. The input side prints the mask in
  // decimal (0x4000 is 16384) and the format as a number; the output side prints hex (0x6744 with
  // 0x8000 is e744) and the format's name.
  EXPECT_EQ(capture.Text(),
            "Unknown flavor (16384) for format (18) in set iflavor.\n"
            "Unknown file format (10) in set iflavor.\n"
            "Unknown flavor (e744) for format(PDB) in set oflavor .\n"
            "Unknown file format (MDL ISIS Sketch File) in set oflavor.");
  EXPECT_EQ(in.GetFormatFlavor(QZFormat::CDX), 0x4001u);
  // The refused 0xE744 has not replaced the default.
  EXPECT_EQ(out.GetFormatFlavor(QZFormat::PDB), 0x6744u);
  EXPECT_EQ(out.GetFormatFlavor(QZFormat::SMI), 0x407Du | 0x8000u);
}

TEST(FlavorTest, AFlavorOfAnUnknownCodeIsZero) {
  QZSystem::QZErrorCapture capture;
  qzmolistream in;
  EXPECT_EQ(in.GetFormatFlavor(28), 0u);
  EXPECT_EQ(capture.Text(), "format (28) is larger than QZFormat::MAXFORMAT");
}

// The caller owns the iterator that GetAtoms returns, hence the unique_ptr.
unsigned AromaticAtoms(const QZMolBase& mol) {
  unsigned n = 0;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) n += it->Target()->IsAromatic() ? 1 : 0;
  return n;
}

// Never returns null: a SMILES that fails to parse is reported, and the molecule is returned all
// the same.
std::unique_ptr<QZGraphMolecule> Parsed(const char* smiles) {
  auto mol = std::make_unique<QZGraphMolecule>();
  EXPECT_TRUE(QZParseSmiles(*mol, smiles, nullptr)) << smiles;
  return mol;
}

TEST(AromaticityFlavorTest, OneModelBitPicksTheModelElseTheCallersDefault) {
  // Two or more model bits count as none: 0x18000 and 0xF8000 fall back to the caller's Tripos.
  // Bits below 0x8000 have no say in the model, so 0x43FFF is still Korvane.
  const struct {
    std::uint32_t flavor;
    unsigned model;
  } cases[] = {
      {0x8000, AromaticityModel::MDL},       {0x10000, AromaticityModel::MMFF},   {0x20000, AromaticityModel::Tripos},
      {0x40000, AromaticityModel::Korvane},  {0x80000, AromaticityModel::Daylight}, {0, AromaticityModel::Tripos},
      {0x4000, AromaticityModel::Tripos},    {0x18000, AromaticityModel::Tripos}, {0xF8000, AromaticityModel::Tripos},
      {0x43FFF, AromaticityModel::Korvane},
  };
  for (const auto& c : cases) {
    // A new molecule for each case, since flags left by the previous model could affect the next
    // result.
    auto mol = Parsed("c1cc[nH]c1");  // aromatic for Korvane, Daylight and MMFF only
    QZApplyAromaticityFlavor(*mol, c.flavor, AromaticityModel::Tripos, true, 0, false);
    // The recorded model tells apart cases that the atom count can't, as three of the models give
    // the same five aromatic atoms.
    EXPECT_EQ(mol->GetData<unsigned>(QZSystem::QZTagAromaticModel), c.model) << std::hex << c.flavor;
    const bool aromatic = c.model == AromaticityModel::Korvane || c.model == AromaticityModel::Daylight ||
                          c.model == AromaticityModel::MMFF;
    EXPECT_EQ(AromaticAtoms(*mol), aromatic ? 5u : 0u) << std::hex << c.flavor;
  }
}

TEST(AromaticityFlavorTest, MMFFLooksAtRingsOfUpToSixAtoms) {
  const char* const azulene = "C1=CC2=CC=CC=CC2=C1";  // aromatic only as the ten-atom perimeter
  auto mol = Parsed(azulene);
  // The ring size argument is 0 here, yet no atom is aromatic: the model bit brings its own limit
  // of six.
  QZApplyAromaticityFlavor(*mol, 0x10000, AromaticityModel::Korvane, true, 0, false);
  EXPECT_EQ(AromaticAtoms(*mol), 0u);
  // The caller's default model comes with the caller's options.
  mol = Parsed(azulene);
  // With no model bit the caller's 0 applies and sets no limit, so the ten-atom perimeter counts;
  // the 6 passed further down shuts it out again.
  QZApplyAromaticityFlavor(*mol, 0, AromaticityModel::MMFF, true, 0, false);
  EXPECT_EQ(AromaticAtoms(*mol), 10u);
  mol = Parsed(azulene);
  QZApplyAromaticityFlavor(*mol, 0, AromaticityModel::MMFF, true, 6, false);
  EXPECT_EQ(AromaticAtoms(*mol), 0u);
}

TEST(AromaticityFlavorTest, Bit14PerceivesRingsFirst) {
  auto mol = Parsed("c1ccccc1");
  QZAssignAromaticFlags(*mol, AromaticityModel::Korvane);
  // Clears the ring flag by hand, so that finding it set later proves that a call perceived rings.
  mol->SetPerceived(PerceivedFlag::Rings, false);
  // Guards the setup: had clearing the rings dropped aromaticity too, the next call would have to
  // perceive again.
  ASSERT_TRUE(mol->IsPerceived(PerceivedFlag::Aromaticity));
  // Aromaticity under the same model is not perceived again, and so no rings either.
  QZApplyAromaticityFlavor(*mol, 0x40000, AromaticityModel::Korvane, true, 0, false);
  EXPECT_FALSE(mol->IsPerceived(PerceivedFlag::Rings));
  // 0x44000 is the same model bit plus 0x4000, so the ring flag can only come from bit 14.
  QZApplyAromaticityFlavor(*mol, 0x44000, AromaticityModel::Korvane, true, 0, false);
  EXPECT_TRUE(mol->IsPerceived(PerceivedFlag::Rings));
}

}  // namespace
}  // namespace QZChem
