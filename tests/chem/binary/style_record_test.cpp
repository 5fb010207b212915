/*
 * Checks the record that carries a molecule's styles as JSON text behind a tag and a length.
 * Styled molecules are written alone and inside whole molecule records, and the JSON made from the
 * molecule read back must equal the original text. Graph and multi-conformer molecules have
 * separate writers that use the same tag, so the tests also make sure that only one of them
 * writes. Damaged payloads show which failures keep the old styles and which remove them.
 */
#include "chem/binary/style_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/record_framing.h"
#include "chem/model/atom.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_style.h"
#include "chem/model/style_data.h"
#include "qzb_test_util.h"

namespace QZChem {
namespace {

using Style = QZ3DMolStyle;
using Testing::Input;
using Testing::Written;

Style Cpk() {
  Style style;
  style.SetIntField(Style::AtomStyle, 2);
  return style;
}

// Two carbons, the second on style 1 of {cpk, hidden}.
template <class Mol>
void AddStyled(Mol& mol) {
  mol.NewAtom(6);
  QZAtomBase* second = mol.NewAtom(6);
  Style hidden;
  hidden.SetIntField(Style::AtomStyle, 6);
  QZSetStyleList(mol, {Cpk(), hidden});
  QZSetStyleAtomID(*second, 1);
}

std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping hits would count too.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The messages of the previous call are replaced, so a test sees just those of its latest read.
QZBReturn ReadStyles(QZMolBase& mol, const std::string& payload, std::string& messages) {
  const auto handler = Testing::ChemHandler();
  const auto in = Input(payload);
  QZSystem::QZErrorCapture capture;
  const QZBReturn result = QZMolStyleReadFxn().Read(*in, mol, payload.size(), *handler);
  messages = capture.Text();
  return result;
}

TEST(StyleRecordTest, GraphMoleculeRecordHoldsTheText) {
  QZGraphMol mol;
  AddStyled(*mol);
  const auto handler = Testing::ChemHandler();
  const std::string text = QZStylesJSONString(*mol);
  // With an empty text the comparison below would hold for a bare header and prove little.
  ASSERT_FALSE(text.empty());
  const std::string record =
      Written([&](QZPlatform::qzostream& out) { EXPECT_TRUE(QZMolStyleWriteFxn().Write(out, *mol, *handler)); });
  const std::string header = Written([&](QZPlatform::qzostream& out) {
    QZBWriteTag(out, "QZStyleList2");
    QZBWriteDataLength(out, static_cast<std::uint32_t>(text.size()));
  });
  EXPECT_EQ(record, header + text);

  // Through the molecule record, into a fresh molecule.
  const std::string bytes =
      Written([&](QZPlatform::qzostream& out) { EXPECT_TRUE(QZWriteBinaryObjectByType(out, *mol, *handler)); });
  // A second copy would mean that more than one writer had handled the styles.
  EXPECT_EQ(Count(bytes, "QZStyleList2"), 1u);
  QZGraphMol back;
  EXPECT_EQ(QZReadBinaryMolecule(*Input(bytes), *back, *handler), QZBSuccess);
  EXPECT_EQ(QZStylesJSONString(*back), text);

  // No styles, or an empty list (which would not read back): no record.
  for (bool emptyList : {false, true}) {
    QZGraphMol plain;
    plain->NewAtom(6);
    // A list that is set but empty must be treated like no list at all.
    if (emptyList) QZSetStyleList(*plain, {});
    EXPECT_EQ(Written([&](QZPlatform::qzostream& out) { EXPECT_TRUE(QZMolStyleWriteFxn().Write(out, *plain, *handler)); }),
              "");
  }
}

TEST(StyleRecordTest, MultiConformerMoleculesWriteTheirOwnRecord) {
  QZMol mol;
  AddStyled(*mol);
  mol->NewConf();
  std::unique_ptr<QZConfIter> confs(mol->GetConfs());
  // Moves on to the conformer with index 1, so the style map in the text has to name that index
  // and not 0.
  confs->Next();
  QZSetStyleAtomID(*confs->Target(), 1);
  const auto handler = Testing::ChemHandler();

  // The graph writer passes over it, inside the multi-conformer record too.
  EXPECT_EQ(Written([&](QZPlatform::qzostream& out) { EXPECT_TRUE(QZMolStyleWriteFxn().Write(out, *mol, *handler)); }),
            "");
  const std::string text = QZStylesJSONString(*mol);
  EXPECT_NE(text.find("\"confstylemap\":[{\"styleid\":1,\"conformers\":[1]}]"), std::string::npos) << text;
  EXPECT_EQ(Written([&](QZPlatform::qzostream& out) { EXPECT_TRUE(QZMCMolStyleWriteFxn().Write(out, *mol, *handler)); }),
            Written([&](QZPlatform::qzostream& out) {
              QZBWriteTag(out, "QZStyleList2");
              QZBWriteDataLength(out, static_cast<std::uint32_t>(text.size()));
            }) + text);
  // The flags go to SetupChemHandlers, and the same handler writes and reads each time. The tag is
  // searched for only when the first flag is off; the other setups are judged by the styles that
  // come back.
  for (const auto& setup : {std::make_pair(false, false), std::make_pair(true, false), std::make_pair(true, true)}) {
    QZBinaryIOHandler compressing;
    QZBinaryIOHandler::SetupChemHandlers(compressing, setup.first, setup.second);
    const std::string bytes = Written(
        [&](QZPlatform::qzostream& out) { EXPECT_TRUE(QZWriteBinaryMCMolecule(out, *mol, compressing)); });
    if (!setup.first) {
      EXPECT_EQ(Count(bytes, "QZStyleList2"), 1u);
    }
    QZMol back;
    EXPECT_EQ(QZReadBinaryMCMolecule(*Input(bytes), *back, compressing), QZBSuccess);
    EXPECT_EQ(QZStylesJSONString(*back), text);
  }
}

// The steps share one molecule, and their order matters: the first three must leave the styles as
// they were, while the styles object of the wrong kind removes them and so comes last.
TEST(StyleRecordTest, ReadFailures) {
  QZGraphMol mol;
  AddStyled(*mol);
  const std::vector<Style> before = QZGetStyleList(*mol);
  std::string messages;

  EXPECT_EQ(ReadStyles(*mol, "", messages), QZBSuccess);
  EXPECT_EQ(QZGetStyleList(*mol), before);

  // Not JSON: 2, the styles stay.
  EXPECT_EQ(ReadStyles(*mol, "stylelist", messages), QZBCheckFailed);
  EXPECT_EQ(messages, "JSON parse error offset 0: Invalid value.");
  EXPECT_EQ(QZGetStyleList(*mol), before);

  // A cut payload: 4.
  {
    const auto handler = Testing::ChemHandler();
    const auto in = Input("{}");
    // The text is valid JSON, but 5 bytes are announced and 2 are there, so the length and not the
    // parser causes the failure.
    EXPECT_EQ(QZMolStyleReadFxn().Read(*in, *mol, 5, *handler), QZBIncorrectSize);
    EXPECT_EQ(QZGetStyleList(*mol), before);
  }

  // JSON that is not a styles object: 2, the styles go.
  EXPECT_EQ(ReadStyles(*mol, "{\"stylelist\":\"cpk\"}", messages), QZBCheckFailed);
  EXPECT_EQ(messages, "JSON: must be an array type, key: stylelist");
  // Here the text parses and fails later, on the kind of value, and by then the old styles are
  // gone. Text that does not parse leaves them alone.
  EXPECT_FALSE(QZHasStyles(*mol));

  // Inside a molecule record: a fresh molecule is left without styles.
  const auto handler = Testing::ChemHandler();
  // Builds the nesting by hand: a style record whose three bytes are not JSON, wrapped in a
  // molecule record whose length covers the inner tag, length and payload together.
  const std::string record = Written([&](QZPlatform::qzostream& out) {
    QZBWriteTag(out, "QZStyleList2");
    QZBWriteDataLength(out, std::uint32_t{3});
    QZBWriteBytes(out, "{]}", 3);
  });
  const std::string molRecord = Written([&](QZPlatform::qzostream& out) {
    QZBWriteTag(out, "QZMolBase");
    QZBWriteDataLength(out, static_cast<std::uint32_t>(record.size()));
    QZBWriteBytes(out, record.data(), record.size());
  });
  QZGraphMol back;
  {
    QZSystem::QZErrorCapture capture;
    // The failure of the inner record becomes the result for the whole molecule.
    EXPECT_EQ(QZReadBinaryMolecule(*Input(molRecord), *back, *handler), QZBCheckFailed);
  }
  EXPECT_FALSE(QZHasStyles(*back));
}

}  // namespace
}  // namespace QZChem
