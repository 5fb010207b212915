// Molecules held as generic data: written as "mol" documents, read back as
// multi-conformer molecules.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "chem/json/generic_data_json.h"
#include "chem/json/json_document.h"
#include "chem/json/json_handler.h"
#include "chem/json/mol_json.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "json_test_util.h"
#include "system/base_data.h"
#include "system/container.h"
#include "system/error_capture.h"
#include "system/type_id.h"

namespace QZChem {
namespace {

using QZSystem::QZBaseData;
using QZSystem::QZContainer;
using QZSystem::QZTypeId;

// Canonical text does not depend on atom order, so equal strings mean the molecule read back is
// the one that was stored.
std::string Canonical(const QZMolBase& mol) {
  std::string out;
  QZWriteCanonicalSmiles(out, mol);
  return out;
}

// Collects each item under one name, in iteration order. The iterator is freed here but the items
// still belong to the object, so the pointers are valid only while that object lives and keeps
// them.
std::vector<const QZBaseData*> ItemsOf(const QZSystem::QZBase& object, const char* name) {
  std::vector<const QZBaseData*> items;
  const std::unique_ptr<QZSystem::QZIterBase<QZBaseData>> it(object.GetDataIterByTag(name));
  for (; it->IsValid(); it->Next()) items.push_back(it->Target());
  return items;
}

// The cast is unchecked: the caller must already know that the item holds a QZMol. An item holding
// a vector or a QZGraphMol would give undefined behaviour.
const QZMol& MolOf(const QZBaseData& item) { return static_cast<const QZSystem::QZBaseDataT<QZMol>&>(item).GetValue(); }

TEST(MolJSONHandlersTest, AreRegisteredUnderTheirNames) {
  const QZJSONHandlerBase* mc = QZGetJSONHandler("mol");
  ASSERT_NE(mc, nullptr);
  EXPECT_EQ(mc->GetItemTypeId(), QZTypeId<QZMol>);
  EXPECT_EQ(mc->GetVectorTypeId(), QZTypeId<std::vector<QZMol>>);
  EXPECT_EQ(mc->GetDefaultFlags(), 0x4397u);
  // Graph molecules have a handler of their own, found by type when writing, yet their documents
  // say "mol". Reading therefore goes to the other handler, and a direct Read call here must fail
  // with an internal error.
  const QZJSONHandlerBase* graph = QZGetJSONHandler("unused_mol");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->GetItemTypeId(), QZTypeId<QZGraphMol>);
  EXPECT_EQ(QZGetJSONItemHandler(QZTypeId<QZGraphMol>), graph);
  EXPECT_EQ(QZGetJSONItemHandler(QZTypeId<QZMol>), mc);

  QZSystem::QZErrorCapture capture;
  QZContainer target;
  rapidjson::Document document;
  ASSERT_TRUE(QZJSONParseDocument(document, R"({"type":"mol","version":"0.91"})"));
  EXPECT_FALSE(graph->Read(target, "m", document));
  EXPECT_NE(capture.Text().find("JSON: Internal error, graphmol Read handler called"), std::string::npos);
}

TEST(MolJSONHandlersTest, VReadStoresOneVectorOrSeparateItems) {
  const std::string a = R"({"type":"mol","version":"0.91","title":"a","atoms":[{}]})";
  const std::string b = R"({"type":"mol","version":"0.91","title":"b","atoms":[{"atno":8}]})";
  const std::string bad = R"({"type":"mol","version":"9"})";
  const QZJSONHandlerBase& handler = *QZGetJSONHandler("mol");

  // ASSERT_TRUE returns from this lambda only, so after a failed parse the test body still goes on
  // to the handler calls.
  const auto parse = [](const std::string& text, rapidjson::Document& document) {
    document.Parse(text.c_str());
    ASSERT_TRUE(document.IsArray()) << text;
  };
  rapidjson::Document three;
  parse("[" + a + "," + b + "," + a + "]", three);
  QZContainer vector;
  // The last argument picks the storage: false puts the whole array into one item holding a vector
  // of three molecules, true stores three items under the same name.
  ASSERT_TRUE(handler.VRead(vector, "m", three, false));
  ASSERT_EQ(ItemsOf(vector, "m").size(), 1u);
  const auto& mols = static_cast<const QZSystem::QZBaseDataT<std::vector<QZMol>>&>(*ItemsOf(vector, "m")[0]);
  ASSERT_EQ(mols.GetValue().size(), 3u);
  EXPECT_STREQ(mols.GetValue()[1]->GetTitle(), "b");

  QZContainer separate;
  ASSERT_TRUE(handler.VRead(separate, "m", three, true));
  const std::vector<const QZBaseData*> items = ItemsOf(separate, "m");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_STREQ(MolOf(*items[2])->GetTitle(), "a");

  QZSystem::QZErrorCapture capture;
  rapidjson::Document broken;
  parse("[" + a + "," + bad + "," + b + "]", broken);
  QZContainer partly;
  // Separate items are stored as they are read: "a" is already in the container when the version
  // "9" element fails, and "b" is never reached. In vector mode the same failure stores nothing.
  EXPECT_FALSE(handler.VRead(partly, "m", broken, true));
  ASSERT_EQ(ItemsOf(partly, "m").size(), 1u);
  EXPECT_STREQ(MolOf(*ItemsOf(partly, "m")[0])->GetTitle(), "a");
  QZContainer none;
  EXPECT_FALSE(handler.VRead(none, "m", broken, false));
  EXPECT_TRUE(ItemsOf(none, "m").empty());
}

TEST(MolJSONHandlersTest, AGraphMoleculeComesBackAsAMultiConformerMolecule) {
  QZContainer container;
  QZGraphMol graph;
  ASSERT_TRUE(QZReadSmiles(*graph, "C[C@H](O)c1ccccc1"));
  graph->SetTitle("held");
  container.SetData<QZGraphMol>("g", graph);
  QZMol mc;
  ASSERT_TRUE(QZReadSmiles(*mc, "CCN"));
  container.SetData<std::vector<QZMol>>("v", {mc, mc});

  const std::string text = JSONTest::ContainerText(container);
  // The graph molecule is written as an ordinary "mol" document, so its type is not recorded. That
  // is why the item read back has the type QZMol, and why the comparison goes through canonical
  // SMILES.
  EXPECT_NE(text.find(R"("g":{"type":"mol","version":"0.91","title":"held")"), std::string::npos) << text;
  QZContainer back;
  ASSERT_TRUE(JSONTest::ReadContainerText(text, back)) << text;
  const std::vector<const QZBaseData*> items = ItemsOf(back, "g");
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0]->GetTypeId(), QZTypeId<QZMol>);
  EXPECT_EQ(Canonical(*MolOf(*items[0])), Canonical(*graph));
  ASSERT_EQ(ItemsOf(back, "v").size(), 1u);
  EXPECT_EQ(ItemsOf(back, "v")[0]->GetTypeId(), (QZTypeId<std::vector<QZMol>>));
}

}  // namespace
}  // namespace QZChem
