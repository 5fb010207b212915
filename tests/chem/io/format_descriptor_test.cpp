#include "chem/io/format_descriptor.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/mol_ostream.h"
#include "chem/io/read_molecule.h"
#include "chem/io/tokenizer.h"
#include "chem/io/write_molecule.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "platform/stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

// Puts back the descriptor of a code when it ends.
class ScopedFormat {
 public:
  // The old descriptor is looked up in the initializer list, before the body registers the new
  // one. The code must be in range, as the lookup gives null otherwise and the destructor
  // dereferences it.
  explicit ScopedFormat(const QZFormatDescriptor& descriptor)
      : saved_(QZFindFormat(descriptor.code)) {
    EXPECT_TRUE(QZRegisterFormat(descriptor));
  }
  ~ScopedFormat() { QZRegisterFormat(*saved_); }

 private:
  // A pointer, not a copy: the restore relies on the old descriptor staying unchanged while the
  // new one is registered.
  const QZFormatDescriptor* saved_;
};

// Prints the flavor it was handed, which makes the effect of PlusOne visible in the output.
bool WriteAtoms(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  out.GetStream() << mol.GetTitle() << " " << std::to_string(mol.NumAtoms()) << " " << std::to_string(flavor) << "\n";
  return true;
}

void WriteEnd(QZPlatform::qzostream& os, const QZMolBase&) { os << "end\n"; }

unsigned TooBig(const QZMolBase& mol) { return mol.NumAtoms() > 2 ? QZWriteCode::TooManyPDBAtoms : 0; }

std::uint32_t PlusOne(std::uint32_t flavor, const QZMCMolBase&) { return flavor | 0x1; }

// Takes one line and reports success without touching the molecule, which gives the dispatch an
// empty record.
bool ReadNothing(qzmolistream& in, QZMolBase&, std::uint32_t) {
  std::string line;
  in.GetStream().getline(line);
  return true;
}

// A format filled in by its descriptor alone: the dispatch does what the descriptor says
// for a code it has never heard of (16 stands in for a new one).
TEST(FormatDescriptorTest, TheDispatchFollowsARegisteredDescriptor) {
  const QZFormatDescriptor format{
      .code = QZFormat::SLN,
      .record = {"Test format", {"tst"}, true, true, 0x4000, 0x4000, QZFormatBitsRule::Subset(0x3),
                 QZFormatBitsRule::Subset(0x3), false},
      .read = &ReadNothing,
      .write = &WriteAtoms,
      .multiRead = QZMultiRead::Single,
      .multiWrite = QZMultiWrite::EachConformer,
      .writeFlavor = &PlusOne,
      .atomLimit = &TooBig,
      .afterRecord = &WriteEnd,
      .keepEmptyRecords = 0x2,
  };
  const ScopedFormat scoped(format);
  EXPECT_STREQ(QZGetFormatString(QZFormat::SLN), "Test format");
  // Registered as tst, so the lookup ignores case.
  EXPECT_EQ(QZGetFileFormat("TST"), QZFormat::SLN);
  EXPECT_TRUE(QZIsReadableFormat(QZFormat::SLN));
  // Bit 0x2 lies within the subset 0x3; the 0x4 in the next mask does not.
  EXPECT_TRUE(QZIsValidOFlavor(QZFormat::SLN, 0x4002));
  EXPECT_FALSE(QZIsValidOFlavor(QZFormat::SLN, 0x4004));
  EXPECT_EQ(QZCreateTokenizer(QZFormat::SLN, 0), nullptr);

  QZMol mol(1);
  ASSERT_TRUE(QZReadSmiles(*mol, "CCO ethanol"));
  // A second conformer, so that EachConformer has two records to write.
  mol->NewConf(mol->GetActive());
  qzmolostream out;
  out.openstring();
  ASSERT_TRUE(out.SetFormat(QZFormat::SLN));
  QZSystem::QZErrorCapture capture;
  // Three atoms exceed the limit of two, but the code is just returned: both records are still
  // written, as the next check shows.
  EXPECT_EQ(QZWriteMolecule(out, *mol), QZWriteCode::TooManyPDBAtoms);
  // PlusOne turns 0x4000 into 0x4001, which is 16385, and WriteEnd follows each conformer's
  // record.
  EXPECT_EQ(out.GetString(), "ethanol 3 16385\nend\nethanol 3 16385\nend\n");
  EXPECT_EQ(out.GetFormatFlavor(QZFormat::SLN), 0x4000u);  // the stream's flavor is put back

  // An empty record counts under the flavor's keep-empty bit only.
  for (const std::uint32_t flavor : {0x4000u, 0x4002u}) {
    qzmolistream in;
    ASSERT_TRUE(in.SetFormat(QZFormat::SLN));
    ASSERT_TRUE(in.SetFlavor(QZFormat::SLN, flavor));
    in.openstring("a\nb\n");
    QZMol read(1);
    EXPECT_EQ(in.ReadGraphMol(*read), flavor == 0x4002u) << flavor;
  }
  EXPECT_EQ(capture.Text(), "");
}

TEST(FormatDescriptorTest, CodesOutOfRangeAreRefused) {
  // All else is left empty, though the code alone is reason enough to refuse it.
  QZFormatDescriptor format{};
  format.code = QZFormat::MAXFORMAT;
  EXPECT_FALSE(QZRegisterFormat(format));
  EXPECT_EQ(QZFindFormat(QZFormat::MAXFORMAT), nullptr);
  EXPECT_EQ(QZFindFormatRecord(QZFormat::MAXFORMAT), nullptr);
  ASSERT_NE(QZFindFormat(QZFormat::UNDEFINED), nullptr);
  EXPECT_EQ(QZFindFormat(QZFormat::UNDEFINED)->multiRead, QZMultiRead::None);
}

// Replacing the handlers of a code leaves the rest of its descriptor as it was.
TEST(FormatDescriptorTest, ReplacedHandlersKeepTheDescriptor) {
  const QZFormatDescriptor* before = QZFindFormat(QZFormat::XYZ);
  const QZFormatHandlers saved = QZSetFormatHandlers(QZFormat::XYZ, {nullptr, &WriteAtoms});
  // The same pointer as before: the handlers are exchanged inside the descriptor, with no new one
  // registered.
  EXPECT_EQ(QZFindFormat(QZFormat::XYZ), before);
  EXPECT_EQ(QZGetFormatHandlers(QZFormat::XYZ).write, &WriteAtoms);
  // Put back by hand, since no scope object does it here and later tests use the same table.
  QZSetFormatHandlers(QZFormat::XYZ, saved);
  EXPECT_EQ(QZGetFormatHandlers(QZFormat::XYZ).read, before->read);
}

}  // namespace
}  // namespace QZChem
