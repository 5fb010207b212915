// The SMILES line formats through the molecule streams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/io/format.h"
#include "chem/io/mol_istream.h"
#include "chem/io/read_molecule.h"
#include "chem/model/mol_handle.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

// A NUL byte is no part of a SMILES line: dropping it would read "CC\0O" as ethanol. The
// line is refused with its number and column, counted also as the last line, and the
// lines after it are read.
TEST(SmilesFormatTest, ALineWithANulByteIsRefused) {
  using namespace std::string_literals;
  const std::string text = "CCO ethanol\nCC\0O bad\n# note\nCCN amine\nC\0C last"s;
  for (const unsigned format : {QZFormat::SMI, QZFormat::CXSMILES}) {
    SCOPED_TRACE(format);
    qzmolistream in;
    ASSERT_TRUE(in.openstring(text));
    ASSERT_TRUE(in.SetFormat(format));
    QZSystem::QZErrorCapture capture;
    std::vector<std::string> titles;
    for (QZMol mol; QZReadMolecule(in, *mol);) titles.push_back(mol->GetTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"ethanol", "amine"}));
    EXPECT_EQ(in.GetErrorCount(), 3u);  // the comment line as before
    const std::string messages = capture.Text();
    EXPECT_NE(messages.find("SMILES line 2 holds a NUL byte at column 3; the record is refused"), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("SMILES line 5 holds a NUL byte at column 2; the record is refused"), std::string::npos)
        << messages;
  }
}

}  // namespace
}  // namespace QZChem
