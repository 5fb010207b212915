/*
 * Checks how molecule styles are written to JSON and read back, at three levels: a single style, a
 * colorer, and a molecule with its style list and the atom and conformer ids that index it. The
 * helpers run a read under an error capture and hand back both result and messages, so the tests
 * can compare exact texts. Failing reads are also checked for what they leave behind: an unchanged
 * style or colorer, or a molecule that keeps, partly replaces or loses its styles.
 */
#include "chem/json/styles_json.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "chem/json/json_writer.h"
#include "chem/model/conformer.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_style.h"
#include "chem/model/style_data.h"
#include "chem/model/mol_builder.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZColor;
using Style = QZ3DMolStyle;
using Testing::Atoms;
using Testing::BuildMCMol;
using Testing::BuildMol;

std::string StyleText(const Style& style) {
  QZMolJSONWriter writer;
  QZWriteStyleJSON(style, writer);
  return std::string(writer.GetText());
}

// Reads one style object; the messages go to messages.
bool ReadStyle(const std::string& text, Style& style, std::string& messages) {
  QZSystem::QZErrorCapture capture;
  rapidjson::Document document;
  document.Parse(text.c_str());
  // The short circuit keeps a document that failed to parse away from the reader; the result is
  // false in both cases, so a caller can tell them apart only by the messages.
  const bool read = !document.HasParseError() && QZReadStyleJSON(document, style);
  messages = capture.Text();
  return read;
}

// Parses a styles text into the molecule; the messages go to messages.
bool Parse(QZMolBase& mol, const std::string& text, std::string& messages) {
  QZSystem::QZErrorCapture capture;
  // With false the parse does not clear the styles beforehand, which the checks on surviving
  // styles in ParseStylesText need.
  const bool read = QZParseStylesJSON(mol, text, false);
  messages = capture.Text();
  return read;
}

Style IntStyle(unsigned field, int value) {
  Style style;
  style.SetIntField(field, value);
  return style;
}

TEST(StylesJSONTest, IntFieldsAsKeywordsOrNumbers) {
  Style style = IntStyle(Style::AtomStyle, 2);
  style.SetIntField(Style::SurfaceAlpha, 50);
  style.SetIntField(Style::AtomInteraction, 3);
  style.SetStringField(Style::LabelText, "a \"b\"");
  // The text follows an order of its own, not that of the calls: atominteraction is set after
  // surfacealpha but comes before it. Value 2 of atomstyle has a keyword, while 3 of
  // atominteraction has none and becomes a quoted number.
  EXPECT_EQ(StyleText(style),
            R"({"atomstyle":"cpk","atominteraction":"3","surfacealpha":"50","labeltext":"a \"b\""})");
  Style back;
  std::string messages;
  ASSERT_TRUE(ReadStyle(StyleText(style), back, messages)) << messages;
  EXPECT_TRUE(back == style);

  // Keyword, number and signed number read alike; each field has its own keywords.
  for (const char* text : {"cpk", "2", "+2", " 2"}) {
    SCOPED_TRACE(text);
    Style read;
    ASSERT_TRUE(ReadStyle(std::string(R"({"atomstyle":")") + text + "\"}", read, messages));
    EXPECT_TRUE(read == IntStyle(Style::AtomStyle, 2));
  }
  ASSERT_TRUE(ReadStyle(R"({"labeltype":"element","gridtype":"electrostatic"})", back, messages));
  EXPECT_EQ(back.GetIntField(Style::LabelType), 2);
  EXPECT_EQ(back.GetIntField(Style::GridType), 1);

  // -1 is written as its unsigned text and reads back.
  EXPECT_EQ(StyleText(IntStyle(Style::LabelPrecision, -1)), R"({"labelprecision":"4294967295"})");
  ASSERT_TRUE(ReadStyle(StyleText(IntStyle(Style::LabelPrecision, -1)), back, messages));
  EXPECT_TRUE(back == IntStyle(Style::LabelPrecision, -1));

  // Neither a keyword of the field nor a number; not a string at all.
  struct Bad {
    const char* text;
    const char* message;
  };
  // A string with a wrong value is reported with the stylelist prefix, a member of the wrong JSON
  // type with its bare key. "CPK" shows that keywords are case-sensitive, and "cpk" is refused for
  // hydrogenvis because it belongs to atomstyle.
  const Bad bad[] = {
      {R"({"atomstyle":"CPK"})", "stylelist.atomstyle has an invalid value"},
      {R"({"hydrogenvis":"cpk"})", "stylelist.hydrogenvis has an invalid value"},
      {R"({"surfacealpha":"-1"})", "stylelist.surfacealpha has an invalid value"},
      {R"({"surfacealpha":"4294967296"})", "stylelist.surfacealpha has an invalid value"},
      {R"({"atomstyle":2})", "JSON: expects type of: string, key: atomstyle"},
      {R"({"labeltext":1})", "JSON: expects type of: string, key: labeltext"},
      {R"({"atomcolorer":"element"})", "JSON: must be an object type, key: atomcolorer"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    // Holds a field that no text of the table names, so a failing read that cleared the style or
    // stored part of it would be noticed.
    Style untouched = IntStyle(Style::GridType, 1);
    EXPECT_FALSE(ReadStyle(b.text, untouched, messages));
    EXPECT_EQ(messages, b.message);
    EXPECT_TRUE(untouched == IntStyle(Style::GridType, 1));
  }
  // Other members are passed over.
  ASSERT_TRUE(ReadStyle(R"({"unknown":[1],"atomstyle":"stick"})", back, messages));
  // back held labelprecision -1 from an earlier read; equality with a style of one field shows
  // that a read replaces the former fields and does not merge.
  EXPECT_TRUE(back == IntStyle(Style::AtomStyle, 4));
}

// Reading a colorer starts from the predefined colorer of its scheme and puts the default colour
// and the entries of the text on top, so expected values are built with QZMakeColorer and then
// changed the same way.
TEST(StylesJSONTest, Colorers) {
  // Every predefined entry of "element" is written, ints as integers, and reads back.
  Style style;
  style.SetColorerField(Style::AtomColorer, QZMakeColorer(QZColorScheme::Element));
  const std::string text = StyleText(style);
  // rfind from position 0 can match only at the start, so a result of 0 means the text begins with
  // this prefix. The rest of the colour map is covered by the count and the round trip below.
  EXPECT_EQ(text.rfind(R"({"atomcolorer":{"colorscheme":"element","defaultcolor":"#ff0080","colormap":[)"
                       R"({"valuetype":"integer","value":0,"color":"#ff8cff"},)",
                       0),
            0u)
      << text;
  std::size_t entries = 0;
  for (std::size_t at = text.find("\"integer\""); at != std::string::npos; at = text.find("\"integer\"", at + 1))
    ++entries;
  EXPECT_EQ(entries, 51u);
  Style back;
  std::string messages;
  ASSERT_TRUE(ReadStyle(text, back, messages)) << messages;
  EXPECT_TRUE(back == style);

  // Property tag (only for "genericdata"), a transparent default colour, entries of
  // every kind in double, int, string order; negative int keys read back.
  QZ3DMolColorer data = QZMakeColorer(QZColorScheme::GenericData);
  data.SetPropertyTag("charge");
  data.SetDefaultColor(QZColor(1, 2, 3, 4));
  // The doubles 0.0, 0.5 and 1.0 in the expected text are not added here but come with the scheme.
  data.AddIntColor(-1, QZColor(255, 0, 0));
  data.AddStringColor("b", QZColor(0, 0, 255));
  Style generic;
  generic.SetColorerField(Style::LabelColorer, data);
  // An alpha below full adds a fourth pair of digits: (1, 2, 3, 4) becomes #01020304, while (255,
  // 0, 0) becomes #ff0000.
  EXPECT_EQ(StyleText(generic),
            R"({"labelcolorer":{"colorscheme":"genericdata","propertytag":"charge","defaultcolor":"#01020304",)"
            R"("colormap":[{"valuetype":"double","value":0.0,"color":"#ff0000"},)"
            R"({"valuetype":"double","value":0.5,"color":"#ffffff"},)"
            R"({"valuetype":"double","value":1.0,"color":"#0000ff"},)"
            R"({"valuetype":"integer","value":-1,"color":"#ff0000"},)"
            R"({"valuetype":"string","value":"b","color":"#0000ff"}]}})");
  ASSERT_TRUE(ReadStyle(StyleText(generic), back, messages)) << messages;
  EXPECT_TRUE(back == generic);

  // A colorer without entries has no "colormap"; "atomcolor" reads as 200; entries of
  // a kind the scheme does not take and of unknown value types are passed over.
  ASSERT_TRUE(ReadStyle(R"({"atomcolorer":{"colorscheme":"atomcolor","colormap":[)"
                        R"({"valuetype":"integer","value":1,"color":"#000000"},)"
                        R"({"valuetype":"colour","value":1,"color":"#000000"}]}})",
                        back, messages))
      << messages;
  EXPECT_EQ(back.GetColorerField(Style::AtomColorer), QZMakeColorer(QZColorScheme::AtomColor));
  // The writer leaves the colour map out when there are no entries, which matters because the
  // reader refuses an empty array, as BadColorers shows.
  EXPECT_EQ(StyleText(back), R"({"atomcolorer":{"colorscheme":"atomcolor","defaultcolor":"#ff0080"}})");
  Style surface;
  surface.SetColorerField(Style::SurfaceColorer, QZMakeColorer(QZColorScheme::SurfaceAtomColor));
  ASSERT_TRUE(ReadStyle(StyleText(surface), back, messages));
  // The type changes from SurfaceAtomColor to AtomColor on the way through the text, so only the
  // type is compared and not the whole style.
  EXPECT_EQ(back.GetColorerField(Style::SurfaceColorer).GetType(), QZColorScheme::AtomColor);
  // A default colorer has no scheme name.
  Style unnamed;
  unnamed.SetColorerField(Style::AtomColorer, QZ3DMolColorer());
  EXPECT_EQ(StyleText(unnamed), R"({"atomcolorer":{"colorscheme":"Unknown","defaultcolor":"#000000"}})");

  // An unknown scheme becomes "element"; an entry replaces a predefined one.
  ASSERT_TRUE(ReadStyle(R"({"contourcolorer":{"colorscheme":"rainbow","defaultcolor":"#ff0800","colormap":[)"
                        R"({"valuetype":"integer","value":6,"color":"#00000080"}]}})",
                        back, messages));
  // The read has succeeded although there is a message: replacing the scheme is only reported.
  EXPECT_EQ(messages, "contourcolorer.colorscheme has incorrect value rainbow, setting to atomcolorer.element");
  QZ3DMolColorer expected = QZMakeColorer(QZColorScheme::Element);
  expected.SetDefaultColor(QZColor(255, 8, 0));
  expected.AddIntColor(6, QZColor(0, 0, 0, 128));
  EXPECT_EQ(back.GetColorerField(Style::ContourColorer), expected);
}

TEST(StylesJSONTest, BadColorers) {
  struct Bad {
    const char* colorer;
    const char* message;
  };
  // "#ff08" has too few digits and "#ff080g" has one that is not hexadecimal. "#1234567" has seven
  // valid digits; its message comes from QZColor::SetText, so it gets through the check that
  // reports the other two.
  const Bad bad[] = {
      {R"({})", "JSON: missing required attribute, key: colorscheme"},
      {R"({"colorscheme":"genericdata"})", "JSON: missing required attribute, key: propertytag"},
      {R"({"colorscheme":"solid","defaultcolor":"red"})", "atomcolorer.defaultcolor invalid html hexadecimal color"},
      {R"({"colorscheme":"solid","defaultcolor":"#ff08"})", "atomcolorer.defaultcolor invalid html hexadecimal color"},
      {R"({"colorscheme":"solid","defaultcolor":"#ff080g"})",
       "atomcolorer.defaultcolor invalid html hexadecimal color"},
      {R"({"colorscheme":"solid","defaultcolor":"#1234567"})",
       "QZColor::SetText(const std::string &text) - Invalid paramater '#1234567'"},
      {R"({"colorscheme":"solid","colormap":[]})", "atomcolorer.colormap must have at least one entry"},
      {R"({"colorscheme":"solid","colormap":[1]})", "atomcolorer.colormap[0] must be an object"},
      {R"({"colorscheme":"element","colormap":[{"valuetype":"integer","value":1,"color":"blue"}]})",
       "atomcolorer.color invalid html hexadecimal color"},
      {R"({"colorscheme":"element","colormap":[{"valuetype":"integer","value":1}]})",
       "JSON: missing required attribute, key: color"},
      {R"({"colorscheme":"element","colormap":[{"valuetype":"integer","value":1.5,"color":"#000000"}]})",
       "JSON: expects type of: integer, key: value"},
      {R"({"colorscheme":"bfactor","colormap":[{"valuetype":"double","value":"1","color":"#000000"}]})",
       "JSON: expects type of: Double, key: value"},
      {R"({"colorscheme":"bfactor","colormap":[{"valuetype":"double","value":NaN,"color":"#000000"}]})",
       "atomcolorer.colormap has an invalid value"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.colorer);
    QZ3DMolColorer colorer;
    rapidjson::Document document;
    // By default RapidJSON rejects NaN as a syntax error; without the flag the last row would stop
    // at the assertion below and never reach the reader.
    document.Parse<rapidjson::kParseNanAndInfFlag>(b.colorer);
    ASSERT_FALSE(document.HasParseError());
    QZSystem::QZErrorCapture capture;
    EXPECT_FALSE(QZReadColorerJSON(document, "atomcolorer", colorer));
    EXPECT_EQ(capture.Text(), b.message);
    EXPECT_EQ(colorer, QZ3DMolColorer());
  }
}

// A molecule with two styles, atom 1 and 2 on style 1, and conformer 1 of three on
// style 1 when it is a multi-conformer molecule.
template <class Mol>
void AddStyles(Mol& mol) {
  // The ids are positions in this list. Only atoms get an id here; StylesObject sets that of its
  // conformer itself.
  QZSetStyleList(mol, {IntStyle(Style::AtomStyle, 1), IntStyle(Style::HydrogenVis, 2)});
  const std::vector<QZAtomBase*> atoms = Atoms(mol);
  QZSetStyleAtomID(*atoms.at(1), 1);
  QZSetStyleAtomID(*atoms.at(2), 1);
}

TEST(StylesJSONTest, StylesObject) {
  auto mol = BuildMol({6, 7, 8}, {});
  EXPECT_EQ(QZStylesJSONString(*mol), "");
  AddStyles(*mol);
  const std::string text = QZStylesJSONString(*mol);
  EXPECT_EQ(text, R"({"atomstylemap":[{"styleid":1,"atoms":[1,2]}],)"
                  R"("stylelist":[{"atomstyle":"ballandstick"},{"hydrogenvis":"all"}]})");
  auto back = BuildMol({6, 7, 8}, {});
  std::string messages;
  ASSERT_TRUE(Parse(*back, text, messages)) << messages;
  EXPECT_EQ(QZGetStyleList(*back), QZGetStyleList(*mol));
  EXPECT_EQ(QZGetStyleAtomID(*Atoms(*back)[2]), 1u);
  // An atom missing from the map must get no data item at all; its id alone would not show this,
  // since it reads as 0 without one.
  EXPECT_FALSE(Atoms(*back)[0]->HasData(QZGetStyleAtomIDTag()));

  // Multi-conformer molecules name conformers by position.
  auto mc = BuildMCMol(1, {6, 7, 8}, {});
  mc->NewConf();
  mc->NewConf();
  AddStyles(*mc);
  std::unique_ptr<QZConfIter> confs(mc->GetConfs());
  confs->Next();
  QZSetStyleAtomID(*confs->Target(), 1);
  const std::string mcText = QZStylesJSONString(*mc);
  EXPECT_EQ(mcText, R"({"atomstylemap":[{"styleid":1,"atoms":[1,2]}],"confstylemap":[{"styleid":1,"conformers":[1]}],)"
                    R"("stylelist":[{"atomstyle":"ballandstick"},{"hydrogenvis":"all"}]})");
  auto mcBack = BuildMCMol(1, {6, 7, 8}, {});
  mcBack->NewConf();
  mcBack->NewConf();
  ASSERT_TRUE(Parse(*mcBack, mcText, messages)) << messages;
  EXPECT_EQ(QZStylesJSONString(*mcBack), mcText);

  // An empty list is written as such.
  QZSetStyleList(*back, {});
  EXPECT_EQ(QZStylesJSONString(*back), R"({"atomstylemap":[{"styleid":1,"atoms":[1,2]}],"stylelist":[]})");
}

// The reader first reads the list and checks the whole atom map, then stores both, and only then
// turns to the conformer map. A failure before the storing leaves the molecule as it was; one in
// the conformer map does not undo what is stored.
TEST(StylesJSONTest, ReadFailures) {
  // Where a read fails, and what the molecule holds afterwards.
  struct Bad {
    const char* text;
    const char* message;
    bool listStored;  // read failed after the list and the atoms' ids were stored
  };
  // Ids must be below the length of the list: 1 is refused with one style, 2 with two. The bare {}
  // serves as a second style that makes id 1 valid. With three conformers, positions 0 to 2 exist
  // and 3 is refused.
  const Bad bad[] = {
      {R"({})", "JSON: missing required attribute, key: stylelist", false},
      {R"([])", "JSON: missing required attribute, key: stylelist", false},
      {R"({"stylelist":{}})", "JSON: must be an array type, key: stylelist", false},
      {R"({"stylelist":[]})", "no styles were defined", false},
      {R"({"stylelist":[{"atomstyle":"cpk"}],"atomstylemap":[{"styleid":1,"atoms":[0]}]})",
       "styles.atomstylemap[0].styleid has an invalid value", false},
      {R"({"stylelist":[{"atomstyle":"cpk"},{}],"atomstylemap":[{"styleid":1,"atoms":[0,-1]}]})",
       "styles.atomstylemap[0].atoms has an invalid value", false},
      {R"({"stylelist":[{"atomstyle":"cpk"},{}],"atomstylemap":[{"styleid":1,"atoms":[0]},2]})",
       "styles.atomstylemap[1] must be an object", false},
      {R"({"stylelist":[{"atomstyle":"cpk"},{}],"atomstylemap":[{"atoms":[0]}]})",
       "JSON: missing required attribute, key: styleid", false},
      {R"({"stylelist":[{"atomstyle":"cpk"},{}],"atomstylemap":{}})", "JSON: must be an array type, key: atomstylemap",
       false},
      {R"({"stylelist":[{"atomstyle":"cpk"},{}],"atomstylemap":[{"styleid":1,"atoms":[0]}],)"
       R"("confstylemap":[{"styleid":1,"conformers":[3]}]})",
       "styles.confstylemap[0].conformers has an invalid value", true},
      {R"({"stylelist":[{"atomstyle":"cpk"},{}],"atomstylemap":[{"styleid":1,"atoms":[0]}],)"
       R"("confstylemap":[{"styleid":2,"conformers":[0]}]})",
       "styles.confstylemap[0].styleid has an invalid value", true},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    auto mol = BuildMCMol(1, {6, 7}, {});
    mol->NewConf();
    mol->NewConf();
    const std::vector<QZAtomBase*> atoms = Atoms(*mol);
    QZSetStyleList(*mol, {Style(), IntStyle(Style::GridType, 1)});
    QZSetStyleAtomID(*atoms[1], 1);
    const std::vector<Style> before = QZGetStyleList(*mol);
    rapidjson::Document document;
    document.Parse(b.text);
    QZSystem::QZErrorCapture capture;
    // The reader is called directly because QZParseStylesJSON removes the styles after such a
    // failure and would hide the state the reader leaves.
    EXPECT_FALSE(QZReadStylesJSON(*mol, document));
    EXPECT_EQ(capture.Text(), b.message);
    if (b.listStored) {
      EXPECT_EQ(QZGetStyleList(*mol), (std::vector<Style>{IntStyle(Style::AtomStyle, 2), Style()}));
      EXPECT_EQ(QZGetStyleAtomID(*atoms[0]), 1u);
    } else {
      EXPECT_EQ(QZGetStyleList(*mol), before);
      EXPECT_EQ(QZGetStyleAtomID(*atoms[0]), 0u);
      EXPECT_EQ(QZGetStyleAtomID(*atoms[1]), 1u);
    }
  }

  // Styles that do not read, or are not objects, are dropped and the later ones move up.
  auto mol = BuildMol({6, 7}, {});
  std::string messages;
  ASSERT_TRUE(Parse(*mol,
                    R"({"stylelist":[{"atomstyle":"x"},3,{"atomstyle":"cpk"},{"hydrogenvis":"off"}],)"
                    R"("atomstylemap":[{"styleid":1,"atoms":[1]}]})",
                    messages));
  // The index in the message counts positions in the text, 1 for the bare 3, while styleid refers
  // to the shortened list: of four elements two remain, and id 1 is the one with hydrogenvis.
  EXPECT_EQ(messages, "stylelist.atomstyle has an invalid value\nstyles.stylelist[1] must be an object");
  EXPECT_EQ(QZGetStyleList(*mol), (std::vector<Style>{IntStyle(Style::AtomStyle, 2), IntStyle(Style::HydrogenVis, 0)}));
  EXPECT_EQ(QZGetStyleAtomID(*Atoms(*mol)[1]), 1u);
}

TEST(StylesJSONTest, ParseStylesText) {
  auto mol = BuildMol({6, 7, 8}, {});
  AddStyles(*mol);
  const std::vector<Style> before = QZGetStyleList(*mol);
  std::string messages;

  // Not JSON: the styles stay.
  EXPECT_FALSE(Parse(*mol, R"({"stylelist":[)", messages));
  // The text is 14 characters long, so the offset points at its end, where a first element or a
  // closing bracket was due.
  EXPECT_EQ(messages, "JSON parse error offset 14: Invalid value.");
  EXPECT_EQ(QZGetStyleList(*mol), before);
  // The brackets are balanced, so 200 levels against a limit of 128 are the only reason for the
  // refusal.
  EXPECT_FALSE(Parse(*mol, std::string(200, '[') + std::string(200, ']'), messages));
  EXPECT_EQ(messages, "JSON: document nested deeper than 128 levels");
  EXPECT_EQ(QZGetStyleList(*mol), before);

  // JSON that is not a styles object: the styles go.
  EXPECT_FALSE(Parse(*mol, R"({"stylelist":[]})", messages));
  EXPECT_EQ(messages, "no styles were defined");
  // ReadFailures shows the reader leaving the molecule unchanged for this same text; the removal
  // of the list and the atom ids comes from the function around it.
  EXPECT_FALSE(QZHasStyles(*mol));
  EXPECT_FALSE(Atoms(*mol)[1]->HasData(QZGetStyleAtomIDTag()));

  // Clearing first; a single style without fields leaves no styles.
  AddStyles(*mol);
  ASSERT_TRUE(QZParseStylesJSON(*mol, R"({"stylelist":[{}]})", true));
  EXPECT_FALSE(QZHasStyles(*mol));
  EXPECT_FALSE(Atoms(*mol)[1]->HasData(QZGetStyleAtomIDTag()));
}

}  // namespace
}  // namespace QZChem
