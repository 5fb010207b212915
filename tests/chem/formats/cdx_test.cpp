// ChemDraw CDX documents built byte by byte: reading, writing, the record cutter and the
// title scan, and the bounds on lengths, counts and nesting taken from the file.

#include "chem/formats/cdx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "chem/formats/cdx_test_util.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mol_builder.h"
#include "chem/model/stereo_kinds.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;
using Testing::Atoms;
using Testing::Bonds;
using Testing::ByteWriter;
using Testing::CDXDoc;

// Builds small CDX documents in memory and runs them through the reader, the writer, the record
// cutter and the title scan. The two helpers Read and Write hold an error capture around one call,
// so a test can compare the result, the bytes and the reported messages together. Reader tests
// assemble nested objects whose bonds refer to nodes by id, and then inspect the molecule. Writer
// tests look at raw bytes or feed them back to the reader. Malformed input is made by cutting a
// good document short or by giving a property a false length or count.
constexpr unsigned kFragment = 0x8003;
// 1966080 is 30 * 65536, so 30 points in the file stand for 1.54 A, and one fixed-point step is
// about 8e-7 A.
constexpr int kBond = 1966080;  // 1.54 A in 2D points of 16.16 fixed point

struct ReadResult {
  bool ok = false;
  std::string messages;
};

// The capture must be alive before the read starts and until its text is taken, or the messages
// would be missed. The molecule may hold atoms even when ok is false.
ReadResult Read(const std::string& bytes, QZMolBase& mol, std::uint32_t flavor = 0x4001) {
  QZPlatform::qzisstream in;
  in.open(bytes);
  QZErrorCapture capture;
  ReadResult r;
  r.ok = QZReadCDXDocument(in, mol, flavor);
  r.messages = capture.Text();
  return r;
}

// Returns whatever reached the stream, also after a refusal, so that a test can check that nothing
// was written. Both pointers are optional.
std::string Write(const QZMolBase& mol, bool* ok = nullptr, std::string* messages = nullptr) {
  QZPlatform::qzosstream out;
  QZErrorCapture capture;
  const bool written = QZWriteCDXFile(out, mol);
  if (ok != nullptr) *ok = written;
  if (messages != nullptr) *messages = capture.Text();
  return out.str();
}

// Ethane as a page with one fragment, ended properly.
std::string Ethane(const char* version = "0100") {
  // The three end tags close the fragment, the page and the document, in that order. Tests that
  // cut 2 or 5 bytes off the end rely on this layout and on end tags of two bytes.
  return CDXDoc(version).Begin(0x8001, 1).Begin(kFragment, 2).Node(3, 0, 0).Node(4, kBond, 0).Bond(5, 3, 4).End().End().End().Bytes();
}

TEST(CDXWriter, HeaderScaleAndRefusals) {
  auto mol = Testing::BuildMol({6, 8}, {{0, 1}});
  mol->SetDimension(2);
  const double a[3] = {1.54, 0.0, 0.0}, b[3] = {0.0, 0.0, 0.0};
  mol->SetCoords(Atoms(*mol)[0], a);
  mol->SetCoords(Atoms(*mol)[1], b);
  bool ok = false;
  const std::string bytes = Write(*mol, &ok);
  ASSERT_TRUE(ok);
  // The header takes 28 bytes: 8 of magic and version, 4 of byte-order mark and 16 zeros. A
  // document with atoms must be longer.
  ASSERT_GT(bytes.size(), 28u);
  EXPECT_EQ(bytes.substr(0, 8), "VjCD0100");
  EXPECT_EQ(bytes.substr(8, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(bytes.substr(12, 16), std::string(16, '\0'));
  // The first node's 2D position: tag 0x0200, length 8, y then x.
  const std::size_t at = bytes.find(std::string("\x00\x02\x08\x00", 4));
  // The value starts 4 bytes after the tag, and y fills its first 4 bytes, so x is at offset 8.
  ASSERT_NE(at, std::string::npos);
  std::int32_t x = 0;
  std::memcpy(&x, bytes.data() + at + 8, 4);
  EXPECT_EQ(x, kBond);

  // 1.0 A in 3D is 65536.
  mol->SetDimension(3);
  const double c[3] = {1.0, 0.0, 0.0};
  mol->SetCoords(Atoms(*mol)[0], c);
  const std::string threeD = Write(*mol, &ok);
  // The 3D position has tag 0x0201 and length 12. Unlike the 2D one it starts with x, directly
  // after the 4 bytes of tag and length.
  const std::size_t at3 = threeD.find(std::string("\x01\x02\x0c\x00", 4));
  ASSERT_NE(at3, std::string::npos);
  std::memcpy(&x, threeD.data() + at3 + 4, 4);
  EXPECT_EQ(x, 65536);

  // A coordinate that does not fit 32 bits after scaling is refused.
  const double far[3] = {40000.0, 0.0, 0.0};
  // The dimension is still 3, so the scaled value would be 40000 * 65536 = 2621440000, above the
  // 32-bit maximum of 2147483647.
  mol->SetCoords(Atoms(*mol)[0], far);
  std::string messages;
  Write(*mol, &ok, &messages);
  EXPECT_FALSE(ok);
  EXPECT_NE(messages.find("out of range"), std::string::npos) << messages;

  QZGraphMolecule empty;
  Write(empty, &ok, &messages);
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "QZWriteCDXFile: molecule not written because noatoms were found");
}

// A coordinate that is not finite is refused, in 2D and in 3D, and the refusal leaves the
// output as it was: no header, no cut document after the documents already written.
TEST(CDXWriter, RefusedMoleculeWritesNothing) {
  auto good = Testing::BuildMol({6, 8}, {{0, 1}});
  good->SetDimension(2);
  const double a[3] = {1.54, 0.0, 0.0}, b[3] = {0.0, 0.0, 0.0};
  good->SetCoords(Atoms(*good)[0], a);
  good->SetCoords(Atoms(*good)[1], b);
  bool ok = false;
  const std::string first = Write(*good, &ok);
  ASSERT_TRUE(ok);

  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const unsigned dimension : {2u, 3u}) {
    for (const double bad : {inf, -inf, nan}) {
      for (const int which : {0, 1}) {  // the first atom, or the last after a whole node
        auto mol = Testing::BuildMol({6, 8}, {{0, 1}});
        mol->SetDimension(dimension);
        // Only y is bad, so a range check made on x alone would let this molecule through.
        const double c[3] = {1.0, 0.0, 0.0}, d[3] = {0.0, bad, 0.0};
        mol->SetCoords(Atoms(*mol)[which], d);
        mol->SetCoords(Atoms(*mol)[1 - which], c);
        std::string messages;
        EXPECT_EQ(Write(*mol, &ok, &messages), "") << dimension << " " << bad << " " << which;
        EXPECT_FALSE(ok);
        EXPECT_EQ(messages, "QZWriteCDXFile: molecule not written because a coordinate is out of range");

        // One stream takes a good, a refused and again a good molecule. The result must be exactly
        // two copies of the good document, which shows both that the refusal added no bytes and
        // that the stream can still be written to.
        QZPlatform::qzosstream out;
        QZErrorCapture capture;
        ASSERT_TRUE(QZWriteCDXFile(out, *good));
        EXPECT_FALSE(QZWriteCDXFile(out, *mol));
        ASSERT_TRUE(QZWriteCDXFile(out, *good));
        EXPECT_EQ(out.str(), first + first);
      }
    }
  }
}

TEST(CDXReader, ReadsThenWritesA2DMoleculeBack) {
  QZGraphMolecule mol;
  // The title belongs to the document object, so it comes before the page begins. Its text starts
  // with a 16-bit count of style runs, here 0, followed by the characters.
  const std::string doc = CDXDoc()
                              .Prop(0x0008, ByteWriter().U16(0).Raw("ethanol").Bytes())
                              .Begin(0x8001, 1)
                              .Begin(kFragment, 2)
                              .Node(3, 0, 0)
                              .Node(4, kBond, kBond / 2)
                              .Node(5, 2 * kBond, 0, 8)
                              .Bond(6, 3, 4)
                              .Bond(7, 4, 5)
                              .End()
                              .End()
                              .End()
                              .Bytes();
  const ReadResult r = Read(doc, mol);
  ASSERT_TRUE(r.ok) << r.messages;
  EXPECT_STREQ(mol.GetTitle(), "ethanol");
  EXPECT_EQ(mol.GetDimension(), 2u);
  ASSERT_EQ(mol.NumAtoms(), 3u);
  ASSERT_EQ(mol.NumBonds(), 2u);
  // No node states a hydrogen count, so the reader fills each atom up to its usual valence: 3 for
  // the end carbon, 2 for the middle one and 1 for the oxygen.
  EXPECT_EQ(Atoms(mol)[0]->GetImplicitHCount(), 3u);
  EXPECT_EQ(Atoms(mol)[1]->GetImplicitHCount(), 2u);
  EXPECT_EQ(Atoms(mol)[2]->GetImplicitHCount(), 1u);
  double xyz[3];
  mol.GetCoords(Atoms(mol)[1], xyz);
  EXPECT_NEAR(xyz[0], 1.54, 1e-5);
  // y points down in the file: the middle atom, drawn lower, is mirrored above the others.
  double y0[3];
  mol.GetCoords(Atoms(mol)[0], y0);
  // The middle node lies kBond / 2 lower in the file, which is 15 points or 0.77 A, so its y must
  // come out smaller than that of the first atom.
  EXPECT_LT(xyz[1], y0[1]);

  QZGraphMolecule back;
  const ReadResult again = Read(Write(mol), back);
  ASSERT_TRUE(again.ok) << again.messages;
  ASSERT_EQ(back.NumAtoms(), 3u);
  EXPECT_STREQ(back.GetTitle(), "ethanol");
  for (unsigned i = 0; i < 3; ++i) {
    double p[3], q[3];
    mol.GetCoords(Atoms(mol)[i], p);
    back.GetCoords(Atoms(back)[i], q);
    // Coordinates are compared directly, without aligning the molecules, so neither direction may
    // shift the drawing. The tolerance of 1e-5 A leaves room for rounding to fixed-point steps.
    EXPECT_NEAR(p[0], q[0], 1e-5);
    EXPECT_NEAR(p[1], q[1], 1e-5);
  }
  EXPECT_EQ(Atoms(back)[2]->GetAtomicNum(), 8u);
  EXPECT_EQ(Atoms(back)[0]->GetImplicitHCount(), 3u);
}

TEST(CDXReader, HeaderVersionAndTruncation) {
  struct Case {
    std::string bytes;
    bool ok;
    unsigned atoms;
    const char* message;  // part of what is reported
  };
  const std::string ethane = Ethane();
  const Case cases[] = {
      {Ethane("0200"), true, 2, "Unrecognized CDX file version number"},
      {ethane.substr(0, ethane.size() - 2), true, 2, "Error: ReadData failed at position"},  // no final end tag
      {ethane.substr(0, ethane.size() - 5), false, 2, "Error: ReadData failed at position"},  // cut in the fragment
      {ethane.substr(0, 20), false, 0, "CDX file header truncated!"},
      {"VjXX" + ethane.substr(4), false, 0, "Incorrect CDX file magic number"},
  };
  for (const Case& c : cases) {
    QZGraphMolecule mol;
    const ReadResult r = Read(c.bytes, mol);
    EXPECT_EQ(r.ok, c.ok) << c.message;
    EXPECT_EQ(mol.NumAtoms(), c.atoms) << c.message;
    EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
  }
}

TEST(CDXReader, BondBeforeNodeAbbreviationsAndDisplay) {
  // A bond naming its nodes before they come uses the same atoms, without default H.
  {
    QZGraphMolecule mol;
    const std::string doc =
        CDXDoc().Begin(0x8001, 1).Begin(kFragment, 2).Bond(5, 3, 4).Node(3, 0, 0).Node(4, kBond, 0).End().End().End().Bytes();
    ASSERT_TRUE(Read(doc, mol).ok);
    ASSERT_EQ(mol.NumAtoms(), 2u);
    ASSERT_EQ(mol.NumBonds(), 1u);
    // Contrast this with the ethanol document, where the nodes come before their bonds and the
    // carbons do get hydrogens. The order of objects in the file therefore matters.
    for (const QZAtomBase* atom : Atoms(mol)) EXPECT_EQ(atom->GetImplicitHCount(), 0u);
  }
  // An abbreviation node: the outer bond moves to the atom at its connection point.
  {
    QZGraphMolecule mol;
    // Node 4 wraps fragment 10, in which connection point 11 is bonded to oxygen 12. The outer
    // bond 3-4 is resolved through 11 to become 3-12. Node 4, point 11 and the inner bond 13 leave
    // nothing behind, so one C-O bond between two atoms remains.
    const std::string doc = CDXDoc()
                                .Begin(0x8001, 1)
                                .Begin(kFragment, 2)
                                .Node(3, 0, 0)
                                .Begin(0x8004, 4)
                                .Prop16(0x0400, 5)  // a fragment node
                                .Begin(kFragment, 10)
                                .Begin(0x8004, 11)
                                .Prop16(0x0400, 12)  // external connection point
                                .End()
                                .Node(12, kBond, 0, 8)
                                .Bond(13, 11, 12)
                                .End()
                                .End()
                                .Bond(6, 3, 4)
                                .End()
                                .End()
                                .End()
                                .Bytes();
    const ReadResult r = Read(doc, mol);
    ASSERT_TRUE(r.ok) << r.messages;
    ASSERT_EQ(mol.NumAtoms(), 2u);
    ASSERT_EQ(mol.NumBonds(), 1u);
    const QZBondBase* bond = Bonds(mol)[0];
    EXPECT_EQ(bond->GetBeginAtom()->GetAtomicNum(), 6u);
    EXPECT_EQ(bond->GetEndAtom()->GetAtomicNum(), 8u);
  }
  // Display values: 4 and 7 swap the ends before the mark.
  struct Case {
    int display;
    bool swapped;
    int mark;
  };
  // A mark belongs to the begin atom of a bond, so a display value that puts the narrow end at the
  // other atom needs the ends exchanged. With display 4 the bond written as C to O is read as O to
  // C with a hash mark. Display 5 gives neither a swap a nor a mark.
  const Case cases[] = {{3, false, QZMDLBondMark::Hash},  {4, true, QZMDLBondMark::Hash},
                        {6, false, QZMDLBondMark::Wedge}, {7, true, QZMDLBondMark::Wedge},
                        {5, false, QZMDLBondMark::None}};
  for (const Case& c : cases) {
    QZGraphMolecule mol;
    const std::string doc = CDXDoc()
                                .Begin(0x8001, 1)
                                .Begin(kFragment, 2)
                                .Node(3, 0, 0)
                                .Node(4, kBond, 0, 8)
                                .Bond(5, 3, 4, 1, c.display)
                                .End()
                                .End()
                                .End()
                                .Bytes();
    ASSERT_TRUE(Read(doc, mol).ok);
    const QZBondBase* bond = Bonds(mol)[0];
    EXPECT_EQ(bond->GetBeginAtom()->GetAtomicNum(), c.swapped ? 8u : 6u) << c.display;
    EXPECT_EQ(QZGetMDLBondStereoMark(*bond), c.mark) << c.display;
  }
}

// trans-but-2-ene drawn flat; a CIP label on any atom keeps cis/trans from the drawing.
std::string Butene(bool label) {
  CDXDoc doc;
  // In units of kBond the chain runs (0,0), (1,1), (2,0), (3,1). The end atoms lie on opposite
  // sides of the line through the double bond, so the drawing is trans.
  doc.Begin(0x8001, 1).Begin(kFragment, 2).Node(3, 0, 0).Node(4, kBond, kBond);
  // Node 5 is opened by hand because the label has to go inside it, before its end tag. Its
  // position property holds y = 0 first and then x = 2 * kBond.
  doc.Begin(0x8004, 5).Prop(0x0200, ByteWriter().U32(0).U32(2 * kBond).Bytes());
  if (label) doc.Prop8(0x0437, 2);
  doc.End().Node(6, 3 * kBond, kBond).Bond(7, 3, 4).Bond(8, 4, 5, 2).Bond(9, 5, 6);
  return doc.End().End().End().Bytes();
}

TEST(CDXReader, CIPLabelSuppressesCisTransFromCoordinates) {
  for (const bool label : {false, true}) {
    QZGraphMolecule mol;
    ASSERT_TRUE(Read(Butene(label), mol).ok);
    const QZBondBase* doubleBond = Bonds(mol)[1];
    ASSERT_EQ(doubleBond->GetOrder(), 2u);
    // The two documents differ only in the label, so the change in double-bond stereo can come
    // from nothing else.
    EXPECT_EQ(doubleBond->HasStereoSpecified(StereoKind::Bond), !label);
    // This data must not remain on an atom after the read, whether or not the file had a label.
    for (const QZAtomBase* atom : Atoms(mol)) EXPECT_FALSE(atom->HasData("CDX_CIP_Stereo"));
  }
}

TEST(CDXReader, BoundsOnLengthsCountsAndNesting) {
  // Puts raw object bytes into an otherwise valid page and fragment, so that a failure comes from
  // those bytes and not from their surroundings.
  const auto inFragment = [](const std::string& items) {
    return CDXDoc().Begin(0x8001, 1).Begin(kFragment, 2).Raw(items).End().End().End().Bytes();
  };
  // An element list of count 0 fails.
  {
    QZGraphMolecule mol;
    // CDXDoc starts with the file header. Dropping its 28 bytes leaves just the node, which can
    // then be placed inside another document.
    const std::string node = CDXDoc().Begin(0x8004, 3).Prop16(0x0403, 0).End().Bytes().substr(28);
    const ReadResult r = Read(inFragment(node), mol);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.messages.find("Error: ReadData failed due to 0 valued parameter"), std::string::npos);
  }
  // Style runs claiming more than the string property holds: an empty text, and exactly
  // the property is skipped (the next property is still read).
  {
    QZGraphMolecule mol;
    const std::string node = CDXDoc()
                                 .Begin(0x8004, 3)
                                 .Prop(0x0439, ByteWriter().U16(1000).Raw("12").Bytes())
                                 .Prop16(0x0402, 7)
                                 .End()
                                 .Bytes()
                                 .substr(28);
    const ReadResult r = Read(inFragment(node), mol);
    ASSERT_TRUE(r.ok) << r.messages;
    // Nitrogen comes from the property after the broken text. It is found only if the reader
    // resumes exactly at the end of the stated property length.
    EXPECT_EQ(Atoms(mol)[0]->GetAtomicNum(), 7u);
    EXPECT_EQ(Atoms(mol)[0]->GetData<std::string>("CDX Atom Number"), "");
  }
  // A fixed-size property longer than its value: the value, then the rest skipped.
  {
    QZGraphMolecule mol;
    const std::string node = CDXDoc()
                                 .Begin(0x8004, 3)
                                 .Prop(0x0421, ByteWriter().U8(0xFF).U32(0xDEADBEEF).Bytes())
                                 .Prop16(0x0402, 7)
                                 .End()
                                 .Bytes()
                                 .substr(28);
    ASSERT_TRUE(Read(inFragment(node), mol).ok);
    EXPECT_EQ(Atoms(mol)[0]->GetFormalCharge(), -1);
    EXPECT_EQ(Atoms(mol)[0]->GetAtomicNum(), 7u);
  }
  // A 32-bit length far beyond a short input fails without allocating it.
  {
    QZGraphMolecule mol;
    const std::string node =
        CDXDoc().Begin(0x8004, 3).Raw(ByteWriter().U16(0x0439).U16(0xFFFF).U32(0xFFFFFFF0).U16(0).Raw("x").Bytes()).Bytes().substr(28);
    EXPECT_FALSE(Read(inFragment(node), mol).ok);
  }
  // Nesting stops at depth 64.
  {
    CDXDoc doc;
    // All 70 objects are closed again below, and the document too, so the input is well formed and
    // depth alone makes the read fail.
    for (int i = 0; i < 70; ++i) doc.Begin(0x8002, static_cast<std::uint32_t>(i));
    for (int i = 0; i < 70; ++i) doc.End();
    QZGraphMolecule mol;
    const ReadResult r = Read(doc.End().Bytes(), mol);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.messages.find("ReadData"), std::string::npos);
  }
  // A bond from an atom to itself and a repeated bond are dropped.
  {
    QZGraphMolecule mol;
    const std::string doc = CDXDoc()
                                .Begin(0x8001, 1)
                                .Begin(kFragment, 2)
                                .Node(3, 0, 0)
                                .Node(4, kBond, 0)
                                .Bond(5, 3, 4)
                                .Bond(6, 4, 3, 2)
                                .Bond(7, 3, 3)
                                .End()
                                .End()
                                .End()
                                .Bytes();
    ASSERT_TRUE(Read(doc, mol).ok);
    EXPECT_EQ(mol.NumAtoms(), 2u);
    ASSERT_EQ(mol.NumBonds(), 1u);
    EXPECT_EQ(Bonds(mol)[0]->GetOrder(), 1u);
  }
}

TEST(CDXRecords, CutsDocumentsAndFindsTitles) {
  const std::string titled = CDXDoc()
                                 .Prop(0x0008, ByteWriter().U16(0).Raw("first").Bytes())
                                 .Begin(0x8001, 1)
                                 .Prop(0x0008, ByteWriter().U16(0).Raw("not the document's").Bytes())
                                 .End()
                                 .End()
                                 .Bytes();
  const std::string ethane = Ethane();
  QZPlatform::qzisstream in;
  // Three documents stand back to back with nothing between them, so the cutter has to find each
  // end by following the nested objects. The last one lacks its final end tag and is still
  // returned, as the reader also accepts it.
  in.open(titled + ethane + ethane.substr(0, ethane.size() - 2));
  std::vector<std::string> records;
  while (auto record = QZCDXReadRecord(in)) records.push_back(*record);
  ASSERT_EQ(records.size(), 3u);
  // Records are compared byte for byte. Each includes its header and can be read as a document by
  // itself.
  EXPECT_EQ(records[0], titled);
  EXPECT_EQ(records[1], ethane);
  EXPECT_EQ(records[2], ethane.substr(0, ethane.size() - 2));

  QZPlatform::qzisstream cut;
  cut.open(ethane.substr(0, ethane.size() - 5));
  // With the cut inside the fragment's end tag there is no whole page, and the result is null
  // rather than a partial record.
  EXPECT_EQ(QZCDXReadRecord(cut), nullptr);

  std::string title = "kept";
  QZPlatform::qzisstream one;
  one.open(records[0]);
  EXPECT_TRUE(QZCDXGetTitle(one, title));
  EXPECT_EQ(title, "first");
  QZPlatform::qzisstream none;
  none.open(records[1]);
  title = "kept";
  // A document without a title is not an error: the call returns true and leaves the caller's
  // string alone. False is for input that is not CDX, such as the wrong magic below.
  EXPECT_TRUE(QZCDXGetTitle(none, title));
  EXPECT_EQ(title, "kept");
  QZPlatform::qzisstream bad;
  bad.open(std::string("VjXX") + records[1].substr(4));
  EXPECT_FALSE(QZCDXGetTitle(bad, title));
}

}  // namespace
}  // namespace QZChem
