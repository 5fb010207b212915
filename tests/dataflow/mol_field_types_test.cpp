// The molecule field types: their registration at load, molecule and molecule-list
// values of real molecules, their JSON forms, and list bytes that must not be trusted.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chem/io/mol_string.h"
#include "chem/json/mol_json.h"
#include "chem/model/atom.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "dataflow/mol_field_types.h"
#include "dataflow/record.h"
#include "dataflow/record_v1.h"
#include "system/error_capture.h"

namespace QZDataFlow {
namespace {

using QZChem::QZMol;

// Find returns a pointer that is dereferenced without a check, so the handler has to be registered
// before a test calls this. The registration test looks the names up itself and can therefore
// report a null.
const QZFieldTypeHandler& MolType() { return *QZGetFieldTypeRegistry().Find("Chem.Mol"); }
const QZFieldTypeHandler& MolVecType() { return *QZGetFieldTypeRegistry().Find("Chem.MolVec"); }

QZMol Smiles(const std::string& text) {
  QZMol mol(1);
  QZChem::QZReadSmiles(*mol, text);
  return mol;
}

// Element and charge of every atom, in order, and the bond count.
std::string Summary(const QZChem::QZMCMolBase& mol) {
  // Two neutral carbons and a neutral oxygen joined by two bonds give "2:6/0 6/0 8/0 ", so a lost
  // charge, a lost bond or a changed atom order shows up as a plain string difference.
  std::string s = std::to_string(mol.NumBonds()) + ":";
  // The unique_ptr frees the iterator on return.
  std::unique_ptr<QZChem::QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    s += std::to_string(atoms->Target()->GetAtomicNum()) + "/" + std::to_string(atoms->Target()->GetFormalCharge()) +
         " ";
  return s;
}

// True when the bytes are one or more complete gzip members.
bool GzipIsWhole(const QZBytes& bytes) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib accept only a gzip wrapper, so a raw deflate or zlib
  // stream fails here.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  std::vector<Bytef> out(1 << 16);
  int result = Z_OK;
  // The output is thrown away by reusing one buffer. Cut input cannot loop for ever: once inflate
  // makes no more progress it returns Z_BUF_ERROR, which ends the loop.
  while (result == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    result = inflate(&z, Z_NO_FLUSH);
  }
  inflateEnd(&z);
  // Z_STREAM_END means that the member's checksum and length matched. inflate stops at the end of
  // the first member, so bytes after it leave avail_in above 0 and give false.
  return result == Z_STREAM_END && z.avail_in == 0;
}

std::vector<std::string> NciSmiles(std::size_t count) {
  std::ifstream in("/usr/share/RDKit/Data/NCI/first_5K.smi");
  std::vector<std::string> smiles;
  // The count is tested before getline, so no line is read beyond the last one wanted. A line
  // without a space is taken whole, because find then returns npos. If the file cannot be opened
  // the result is empty, which the round trip test takes as its sign to skip.
  for (std::string line; smiles.size() < count && std::getline(in, line);)
    if (!line.empty()) smiles.push_back(line.substr(0, line.find(' ')));
  return smiles;
}

TEST(MolFieldTypesTest, RegisteredAtLoad) {
  const QZFieldTypeHandler* mol = QZGetFieldTypeRegistry().Find("Chem.Mol");
  const QZFieldTypeHandler* list = QZGetFieldTypeRegistry().Find("Chem.MolVec");
  ASSERT_NE(mol, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(mol->GetTypeName(), "Chem.Mol");
  EXPECT_TRUE(mol->IsObjectType());
  EXPECT_FALSE(list->IsObjectType());
  EXPECT_FALSE(list->IsPrimitiveType());
  // The type is not among the built-in ones, so the record writer can reach it only through the
  // registry.
  EXPECT_EQ(QZGetBuiltinFieldType("Chem.Mol"), nullptr);
  EXPECT_EQ(QZVarnMolType().GetTypeName(), "Chem.Mol");
}

TEST(MolFieldTypesTest, JSONForms) {
  QZMol empty(1);
  EXPECT_EQ(MolType().BytesToJSON(QZBytes{}), QZChem::QZMolToJSON(*empty));
  // No bytes at all and a list of no elements are different values: the first is null, the second,
  // a single zero count, is [].
  EXPECT_EQ(MolVecType().BytesToJSON(QZBytes{}), "null");
  EXPECT_EQ(MolVecType().BytesToJSON(QZBytes{0x00}), "[]");
  QZOptionalMols mols;
  mols.emplace_back(Smiles("CCO"));
  mols.emplace_back(std::nullopt);
  const std::string json = MolVecType().BytesToJSON(QZEncodeMolVector(mols));
  // The element is a whole molecule document, inserted as it is.
  ASSERT_TRUE(json.starts_with("[{\"type\":\"mol\"")) << json;
  EXPECT_NE(json.find("\"smiles\":\"CCO\""), std::string::npos);
  EXPECT_TRUE(json.ends_with("]}],\"conformers\":[{\"active\":true}]},null]")) << json;

  // Reading expects an object with the list under "value", while writing gives a bare array. That
  // is why the array written above is refused below. In the second case 0x01 is the count and 0x80
  // marks the absent element.
  EXPECT_EQ(MolVecType().JSONToBytes("{\"value\": []}"), (QZBytes{0x00}));
  EXPECT_EQ(MolVecType().JSONToBytes("{\"value\": [null]}"), (QZBytes{0x01, 0x80}));
  {
    QZSystem::QZErrorCapture capture;
    EXPECT_TRUE(MolVecType().JSONToBytes(json).empty());
    EXPECT_EQ(capture.Text(), "JSON: Top level document must be an object");
  }
  {
    QZSystem::QZErrorCapture capture;
    EXPECT_TRUE(MolVecType().JSONToBytes("{\"other\": []}").empty());
    EXPECT_EQ(capture.Text(), "JSON: missing required attribute, key: value");
  }
  {
    QZSystem::QZErrorCapture capture;
    EXPECT_TRUE(MolType().JSONToBytes("not json").empty());
  }
}

TEST(MolFieldTypesTest, ListBytesAreNotTrusted) {
  struct Case {
    const char* what;
    QZBytes bytes;
  };
  // A header of 0x80 plus n announces n little-endian bytes of a signed number, and 0x80 alone
  // marks an absent element. So 0x81 0xFF is -1, and 0x88 with its eight bytes is the largest
  // 64-bit count, which must be refused before anything is reserved for it.
  const std::vector<Case> refused = {
      {"negative count", {0x81, 0xFF}},
      {"count beyond the bytes", {0x05, 0x80, 0x80}},
      {"huge count", {0x88, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"bad count header", {0x89}},
      {"bad element header", {0x02, 0x80, 0x89, 0x00}},
      {"truncated element header", {0x02, 0x80, 0x82, 0x01}},
      {"cut count", {0x82, 0x01}},
      {"element longer than the bytes left", {0x01, 0x05, 0x1F}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    QZOptionalMols mols;
    // One element is put in beforehand to show that a refused list leaves the caller's vector as
    // it was.
    mols.emplace_back(std::nullopt);
    EXPECT_FALSE(QZDecodeMolVector(c.bytes, mols));
    EXPECT_EQ(mols.size(), 1u);
  }
  QZOptionalMols mols;
  // An element that is no molecule is a new empty one.
  {
    QZSystem::QZErrorCapture capture;
    // Two elements: 0x80 is the absent one, then a length of 2 with the bytes 0x41 0x42. The
    // lengths add up, so the list is accepted although the second element is no molecule.
    ASSERT_TRUE(QZDecodeMolVector(QZBytes{0x02, 0x80, 0x02, 0x41, 0x42}, mols));
  }
  ASSERT_EQ(mols.size(), 2u);
  EXPECT_FALSE(mols[0]);
  ASSERT_TRUE(mols[1]);
  EXPECT_EQ((*mols[1])->NumAtoms(), 0u);
}

TEST(MolFieldTypesTest, RealMoleculesRoundTrip) {
  const std::vector<std::string> smiles = NciSmiles(300);
  if (smiles.empty()) GTEST_SKIP() << "rdkit-data is not installed";
  QZOptionalMols list;
  std::vector<std::string> expected;
  for (std::size_t k = 0; k < smiles.size(); ++k) {
    SCOPED_TRACE(smiles[k]);
    QZMol mol = Smiles(smiles[k]);
    const QZBytes bytes = QZEncodeMolecule(*mol);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(GzipIsWhole(bytes));
    QZMol back(1);
    ASSERT_TRUE(QZChem::QZReadMoleculeFromString(*back, 14, 0, true, std::string(bytes.begin(), bytes.end())));
    // The summaries are compared, not the bytes, so only atoms, charges and bond count have to
    // survive.
    EXPECT_EQ(Summary(*back), Summary(*mol));

    const std::string json = MolType().BytesToJSON(bytes);
    // The comparison is made on the JSON text after a full turn through bytes, which does not ask
    // the two encodings to be the same bytes.
    EXPECT_EQ(MolType().BytesToJSON(MolType().JSONToBytes(json)), json);

    // The size is tested once per molecule, but a turn can add two entries. At k = 87 the list
    // holds 99, and as 87 % 7 is 3 it gets an absent entry and a molecule, ending at 101 when the
    // data has that many molecules.
    if (list.size() < 100) {
      if (k % 7 == 3) {
        list.emplace_back(std::nullopt);
        expected.push_back("absent");
      }
      // The summary has to be taken before the next line moves the molecule away.
      expected.push_back(Summary(*mol));
      list.emplace_back(std::move(mol));
    }
  }
  QZOptionalMols decoded;
  ASSERT_TRUE(QZDecodeMolVector(QZEncodeMolVector(list), decoded));
  std::vector<std::string> got;
  for (const auto& mol : decoded) got.push_back(mol ? Summary(**mol) : "absent");
  EXPECT_EQ(got, expected);
}

TEST(MolFieldTypesTest, PendingMoleculesAreEncodedThroughTheRegistry) {
  QZRecord record;
  const std::uint32_t one = record.SetPendingValue(QZField<QZMol>("mol"), std::make_shared<QZMol>(Smiles("c1ccccc1")));
  auto list = std::make_shared<QZOptionalMols>();
  list->emplace_back(std::nullopt);
  const std::uint32_t many = record.SetPendingValue(QZField<QZOptionalMols>("mols"), list);
  // Called for its side effect: writing stores the encoded bytes of pending values in the record's
  // values, where they are looked up below.
  QZWriteRecordV1(record);
  QZMol back(1);
  const QZBytes& bytes = record.Impl().values.at(one);
  ASSERT_TRUE(QZChem::QZReadMoleculeFromString(*back, 14, 0, true, std::string(bytes.begin(), bytes.end())));
  EXPECT_EQ(back->NumAtoms(), 6u);
  EXPECT_EQ(record.Impl().values.at(many), (QZBytes{0x01, 0x80}));
}

}  // namespace
}  // namespace QZDataFlow
