// Real 3D SD records through the graph-molecule record: read with the MDL reader,
// written, read back; the dimension and every float coordinate must come back bit for
// bit.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/mc_mol_test_util.h"
#include "chem/binary/mol_records.h"
#include "chem/binary/qzb_test_util.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "mdl_test_util.h"
#include "platform/file_stream.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

// Lays the coordinates out as x, y, z per atom, so four atoms give 12 floats. A GetCoords that
// returns false empties the vector, so zeros are not taken for coordinates. A molecule without
// atoms skips the call, since data() of an empty vector may be null.
std::vector<float> FloatCoords(const QZMolBase& mol) {
  std::vector<float> xyz(3 * static_cast<std::size_t>(mol.NumAtoms()));
  if (!xyz.empty() && !mol.GetCoords(xyz.data())) xyz.clear();
  return xyz;
}

TEST(MdlQzbRealDataTest, ThreeDimensionalRecordsKeepCoordinatesBitForBit) {
  const char* paths[] = {"/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
                         "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
                         "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"};
  // The error handler is shared by the whole process, so its level is kept before it is set to
  // Error for the reads.
  const auto level = QZSystem::QZGlobalErrorHandler.GetLevel();
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  const auto handler = Testing::ChemHandler();
  unsigned records = 0, threeD = 0;
  for (const char* path : paths) {
    auto file = std::make_unique<QZPlatform::qzifstream>();
    if (!file->rawopen(path)) GTEST_SKIP() << "rdkit-data is not installed: " << path;
    Testing::ReadResult read = Testing::ReadAllMDL(*file);
    for (const auto& mol : read.mols) {
      ++records;
      threeD += mol->GetDimension() == 3;
      const std::string bytes =
          Testing::Written([&](auto& out) { QZWriteBinaryObjectByType(out, *mol, *handler); });
      QZGraphMolecule back;
      auto in = Testing::Input(bytes);
      // Fatal on failure, as a molecule read in part gives nothing to compare.
      ASSERT_EQ(QZReadBinaryMolecule(*in, back, *handler), QZBSuccess) << path << ": " << mol->GetTitle();
      EXPECT_EQ(back.GetDimension(), mol->GetDimension()) << mol->GetTitle();
      const std::vector<float> before = FloatCoords(*mol);
      const std::vector<float> after = FloatCoords(back);
      // The memcmp below reads before.size() floats from both buffers, so equal sizes must be
      // settled first.
      ASSERT_EQ(before.size(), after.size()) << mol->GetTitle();
      // Bytes are compared rather than values: 0.0 and -0.0 are equal as floats but differ here,
      // and a NaN matches its own copy.
      EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(float)), 0) << mol->GetTitle();
    }
  }
  QZSystem::QZGlobalErrorHandler.SetLevel(level);
  // Lower bounds, so that a run in which few records were read or few were 3D does not pass.
  EXPECT_GT(records, 500u);
  EXPECT_GT(threeD, 400u);
}

// The same records as multi-conformer molecules of one conformer, in float, double and
// half precision, plain and compressed.
TEST(MdlQzbRealDataTest, ThreeDimensionalRecordsAsMultiConformerMolecules) {
  const auto level = QZSystem::QZGlobalErrorHandler.GetLevel();
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  auto file = std::make_unique<QZPlatform::qzifstream>();
  if (!file->rawopen("/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf")) GTEST_SKIP() << "rdkit-data is not installed";
  const Testing::ReadResult read = Testing::ReadAllMDL(*file);
  ASSERT_EQ(read.mols.size(), 365u);
  QZBinaryIOHandler plain, gzip, zstd;
  QZBinaryIOHandler::SetupChemHandlers(plain, false, false);
  QZBinaryIOHandler::SetupChemHandlers(gzip, true, false);
  QZBinaryIOHandler::SetupChemHandlers(zstd, true, true);
  for (const auto& graph : read.mols) {
    SCOPED_TRACE(graph->GetTitle());
    ASSERT_EQ(graph->GetDimension(), 3u);
    // Three kinds by three handlers make nine round trips a record, 3285 over the 365 records.
    for (const unsigned kind : {1u, 2u, 4u}) {
      const QZMol mol(*graph, kind);
      for (const QZBinaryIOHandler* handler : {&plain, &gzip, &zstd}) Testing::ExpectRoundTrip(*mol, kind, *handler);
    }
    // Stops at the first record that fails, which the trace names, as one fault could otherwise be
    // reported hundreds of times. A break, unlike a return, still reaches the line that restores
    // the level.
    if (HasFailure()) break;
  }
  QZSystem::QZGlobalErrorHandler.SetLevel(level);
}

}  // namespace
}  // namespace QZChem
