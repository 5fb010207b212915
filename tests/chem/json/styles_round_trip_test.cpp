// Random style lists through every form they are stored in: the styles text, the binary
// style record of graph and multi-conformer molecules, and Python's json module.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/json/json_test_util.h"
#include "chem/json/styles_json.h"
#include "chem/model/conformer.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_style.h"
#include "chem/model/style_data.h"
#include "platform/memory_stream.h"

namespace QZChem {
namespace {

using QZSystem::QZColor;
using Style = QZ3DMolStyle;

// Every scheme type that reads back as itself ("atomcolor" reads as 200, so 108 does
// not), and a type without a scheme.
constexpr int kSchemes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                            100, 101, 102, 103, 104, 105, 106, 107, 200};

// One engine serves all draws, so a draw added, removed or moved shifts the ones after it. A seed
// gives the same lists only with the same compiler and standard library: the distributions and the
// order in which arguments are evaluated are left to them.
class StyleGenerator {
 public:
  explicit StyleGenerator(unsigned seed) : random_(seed) {}

  // The default limits are 0 and the largest int, so no negative number is drawn.
  int Int() { return std::uniform_int_distribution<int>()(random_); }
  bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
  // n must be at least 1; with 0 the upper limit n - 1 would wrap round to the largest unsigned.
  unsigned Below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

  std::string Text() {
    // Piece 0 stands for a NUL byte.
    static const char* const pieces[] = {"",   "a",  "Z",    "\x01",    "\x1f",          " ",  "\"",
                                         "\\", "\n", "\t", "/", "\xc3\xa9", "\xe2\x86\x92", "<b>"};
    std::string text;
    for (unsigned n = Below(6); n != 0; --n) {
      const unsigned pick = Below(std::size(pieces));
      // += with a C string stops at the first NUL, so that byte has to be appended as a character.
      if (pick == 0)
        text.push_back('\0');
      else
        text += pieces[pick];
    }
    return text;
  }

  double Double() {
    // Whole numbers must still read back as doubles, the two extreme values test the exponent, and
    // the last case scales a fraction by 2^0 to 2^59. Infinities and NaN do not arise.
    switch (Below(4)) {
      case 0: return static_cast<double>(Int() % 100);
      case 1: return std::uniform_real_distribution<double>(-1e6, 1e6)(random_);
      case 2: return Chance(50) ? 1e-300 : -2.5e300;
      default: return std::ldexp(std::uniform_real_distribution<double>(0, 1)(random_), Int() % 60);
    }
  }

  QZColor Color() {
    const std::uint32_t word = static_cast<std::uint32_t>(Int());
    // Int() leaves the top bit clear, so a word such as 0x12345678 gives 0x78, 0x56, 0x34 and an
    // alpha of 0x12, at most 127. The forced 255 brings in full alpha, which is written without
    // its digits.
    return QZColor(word & 0xff, (word >> 8) & 0xff, (word >> 16) & 0xff, Chance(50) ? 255 : word >> 24);
  }

  QZ3DMolColorer Colorer() {
    QZ3DMolColorer colorer = QZMakeColorer(kSchemes[Below(std::size(kSchemes))]);
    // The tag is written only for this scheme; set on another one it would be lost in the text.
    if (colorer.GetType() == QZColorScheme::GenericData) colorer.SetPropertyTag(Text());
    if (Chance(50)) colorer.SetDefaultColor(Color());
    for (unsigned n = Below(4); n != 0; --n) {
      // All three kinds are added whatever the scheme, so the later equality needs adding and
      // reading to accept the same kinds.
      colorer.AddDoubleColor(Double(), Color());
      colorer.AddIntColor(Int(), Color());
      colorer.AddStringColor(Text(), Color());
    }
    return colorer;
  }

  Style MakeStyle() {
    const QZ3DMolStyleNames& names = QZGet3DMolStyleNames();
    Style style;
    // The loops rely on the int fields running from 0 to LabelPrecision and the colorer fields
    // from AtomColorer to LabelColorer; a field outside these ranges goes untested.
    for (unsigned field = 0; field <= Style::LabelPrecision; ++field) {
      if (!Chance(40)) continue;
      // A keyword value where the field has one, else any number.
      int value = static_cast<int>(Below(30));
      // Chance is drawn only for a value without a keyword, so a change to the keywords also
      // shifts the later draws.
      if (names.ValueName(field, value) == nullptr && Chance(50)) value = Int();
      style.SetIntField(field, value);
    }
    for (unsigned field : {Style::LabelText, Style::LabelDataTag})
      if (Chance(30)) style.SetStringField(field, Text());
    for (unsigned field = Style::AtomColorer; field <= Style::LabelColorer; ++field)
      if (Chance(40)) style.SetColorerField(field, Colorer());
    return style;
  }

  std::vector<Style> MakeList() {
    // One to five styles and never none, because the reader refuses an empty list.
    std::vector<Style> styles(1 + Below(5));
    for (Style& style : styles) style = MakeStyle();
    // A single style without fields would mean no styles.
    if (styles.size() == 1 && !styles[0].HasAnyField()) styles[0].SetIntField(Style::AtomStyle, 2);
    return styles;
  }

 private:
  std::mt19937 random_;
};

// The style list, the atoms' and conformers' style ids (0 for none).
struct Styles {
  std::vector<Style> list;
  std::vector<unsigned> atoms;
  std::vector<unsigned> confs;
  // Vector comparison includes the lengths, so a missing atom or conformer counts as a difference.
  bool operator==(const Styles&) const = default;
};

Styles StylesOf(const QZMolBase& mol) {
  Styles styles{QZGetStyleList(mol), {}, {}};
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  // An atom without an id gives 0, the same as one set to style 0, so the two are not told apart.
  for (; atoms->IsValid(); atoms->Next()) styles.atoms.push_back(QZGetStyleAtomID(*atoms->Target()));
  if (mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)) {
    std::unique_ptr<QZConfIter> confs(static_cast<const QZMCMolBase&>(mol).GetConfs());
    for (; confs->IsValid(); confs->Next()) styles.confs.push_back(QZGetStyleAtomID(*confs->Target()));
  }
  return styles;
}

constexpr unsigned kAtoms = 6;
constexpr unsigned kConfs = 3;

// A molecule of the kind with the atoms and, for multi-conformer molecules, the
// conformers the styles refer to.
std::unique_ptr<QZMolBase> NewMolecule(bool multiConformer) {
  std::unique_ptr<QZMolBase> mol;
  if (multiConformer) {
    std::unique_ptr<QZMCMolBase> mc(QZNewMCMol(1));
    // Counts from 1 because the molecule starts with one conformer; two more make kConfs.
    for (unsigned i = 1; i < kConfs; ++i) mc->NewConf();
    mol = std::move(mc);
  } else {
    mol = std::make_unique<QZGraphMolecule>();
  }
  for (unsigned i = 0; i < kAtoms; ++i) mol->NewAtom(6 + i % 3);
  return mol;
}

void AddRandomStyles(QZMolBase& mol, StyleGenerator& random) {
  const std::vector<Style> list = random.MakeList();
  ASSERT_TRUE(QZSetStyleList(mol, list));
  // Ids are drawn from 0 to count - 1; the reader refuses anything beyond the list.
  const auto count = static_cast<unsigned>(list.size());
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (random.Chance(60)) QZSetStyleAtomID(*atoms->Target(), random.Below(count));
  if (!mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)) return;
  std::unique_ptr<QZConfIter> confs(static_cast<const QZMCMolBase&>(mol).GetConfs());
  for (; confs->IsValid(); confs->Next())
    if (random.Chance(60)) QZSetStyleAtomID(*confs->Target(), random.Below(count));
}

std::string WriteBinary(const QZMolBase& mol, const QZBinaryIOHandler& handler) {
  auto out = std::make_unique<QZPlatform::qzosstream>();
  const bool written = mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)
                           ? QZWriteBinaryMCMolecule(*out, static_cast<const QZMCMolBase&>(mol), handler)
                           : QZWriteBinaryObjectByType(*out, mol, handler);
  // EXPECT and not ASSERT, since the ASSERT macros need a function that returns void.
  EXPECT_TRUE(written);
  return out->str();
}

QZBReturn ReadBinary(const std::string& bytes, QZMolBase& mol, const QZBinaryIOHandler& handler) {
  auto in = std::make_unique<QZPlatform::qzisstream>();
  in->open(bytes.data(), bytes.size(), false);
  return mol.IsOfType(QZSystem::QZTypeId<QZMCMolBase>)
             ? QZReadBinaryMCMolecule(*in, static_cast<QZMCMolBase&>(mol), handler)
             : QZReadBinaryMolecule(*in, mol, handler);
}

TEST(StylesRoundTripTest, RandomStyleLists) {
  QZBinaryIOHandler handler;
  QZBinaryIOHandler::SetupChemHandlers(handler, false, false);
  std::vector<std::string> texts;
  std::vector<Styles> written;
  std::vector<bool> multi;
  for (unsigned seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE(seed);
    StyleGenerator random(seed);
    const bool multiConformer = seed % 2 == 1;
    const std::unique_ptr<QZMolBase> mol = NewMolecule(multiConformer);
    AddRandomStyles(*mol, random);
    const Styles expected = StylesOf(*mol);

    const std::string text = QZStylesJSONString(*mol);
    const std::unique_ptr<QZMolBase> fromText = NewMolecule(multiConformer);
    ASSERT_TRUE(QZParseStylesJSON(*fromText, text, true)) << text;
    EXPECT_TRUE(StylesOf(*fromText) == expected) << text;
    EXPECT_EQ(QZStylesJSONString(*fromText), text);

    const std::unique_ptr<QZMolBase> fromBinary = NewMolecule(multiConformer);
    // The binary record brings its own atoms and conformers, so the target is emptied; the JSON
    // text only names positions and needs them in place.
    fromBinary->Clear();
    ASSERT_EQ(ReadBinary(WriteBinary(*mol, handler), *fromBinary, handler), QZBSuccess) << text;
    EXPECT_TRUE(StylesOf(*fromBinary) == expected) << text;

    // Collected so that Python gets all texts in one call after the loop.
    texts.push_back(text);
    written.push_back(expected);
    multi.push_back(multiConformer);
  }

  // Python reads every text; what it read, dumped again, gives the same styles.
  const std::vector<std::string> lines = JSONTest::PythonReads(texts, std::vector<bool>(texts.size(), true));
  ASSERT_EQ(lines.size(), texts.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    ASSERT_NE(lines[i].rfind("ERROR", 0), 0u) << lines[i];
    // Must be of the same kind as the one written, or the conformer positions in the text would
    // have no target.
    const std::unique_ptr<QZMolBase> mol = NewMolecule(multi[i]);
    ASSERT_TRUE(QZParseStylesJSON(*mol, lines[i], true)) << lines[i];
    EXPECT_TRUE(StylesOf(*mol) == written[i]) << lines[i];
  }
}

}  // namespace
}  // namespace QZChem
