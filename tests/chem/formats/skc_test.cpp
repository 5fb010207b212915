// ISIS sketch files built by hand, each read little- and big-endian.

#include "chem/formats/skc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chem/formats/cdx_test_util.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "platform/memory_stream.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::ByteWriter;

// A sketch in one byte order.
class Sketch {
 public:
  // The header's second and third bytes give the byte order: 3 then 0 for little-endian, 0 then 3
  // for big-endian. The writer is set to the same order, so header and records agree.
  explicit Sketch(bool little) : little_(little), w_(little) { w_.U8(1).U8(little ? 3 : 0).U8(little ? 0 : 3).U8(0); }
  // The 16-bit length counts its own two bytes as well as the payload: a one-byte payload has
  // length 3, an empty one has 2.
  Sketch& Rec(unsigned code, const std::string& payload) {
    w_.U8(code).U16(static_cast<unsigned>(payload.size() + 2)).Raw(payload);
    return *this;
  }
  ByteWriter Payload() const { return ByteWriter(little_); }
  Sketch& Object(unsigned type) { return Rec(3, Payload().U8(type).Bytes()); }
  // Carbon is the reader's default element, so record 23 is written only for others.
  Sketch& Atom(float x, float y, unsigned element = 6) {
    Object(33).Rec(22, Payload().F32(x).F32(y).Bytes());
    return element == 6 ? *this : Rec(23, Payload().U16(element).Bytes());
  }
  Sketch& Byte(unsigned code, unsigned value) { return Rec(code, Payload().U8(value).Bytes()); }
  // Indices start at 0 and count every object, bonds included: after one atom and one bond, the
  // next atom is object 2. The order record is left out for single bonds.
  Sketch& Bond(unsigned a, unsigned b, unsigned order = 1) {
    Object(32).Rec(39, Payload().U16(a).U16(b).Bytes());
    return order == 1 ? *this : Byte(40, order);
  }
  Sketch& Arrow(unsigned x1, unsigned y1, unsigned x2, unsigned y2) {
    return Object(14).Rec(13, Payload().U16(x1).U16(y1).U16(x2).U16(y2).Bytes()).Byte(56, 1).Byte(57, 4);
  }
  // The text length goes in a single byte, so the text can have at most 255 characters.
  Sketch& Counted(unsigned code, const std::string& text) {
    return Rec(code, Payload().U8(static_cast<unsigned>(text.size())).Raw(text).Bytes());
  }
  const std::string& Bytes() const { return w_.Bytes(); }

 private:
  bool little_;
  ByteWriter w_;
};

// The capture keeps the reader's messages out of the test output; only the result and the molecule
// are checked.
bool Read(const std::string& bytes, QZMolBase& mol) {
  QZPlatform::qzisstream in;
  in.open(bytes);
  QZSystem::QZErrorCapture quiet;
  return QZReadSKC(in, mol);
}

TEST(SKCReader, HandMadeSketchesInBothByteOrders) {
  struct Case {
    const char* name;
    std::function<void(Sketch&)> build;
    bool ok;
    std::function<void(const QZMolBase&)> check;
  };
  const auto noCheck = [](const QZMolBase&) {};
  const Case cases[] = {
      {"title before the first object",
       [](Sketch& s) { s.Counted(64, "benzene").Atom(0, 0); }, true,
       [](const QZMolBase& m) { EXPECT_STREQ(m.GetTitle(), "benzene"); }},
      {"title after the first object", [](Sketch& s) { s.Atom(0, 0).Counted(64, "late"); }, false, noCheck},
      {"element 104 is unknown", [](Sketch& s) { s.Atom(0, 0, 104).Atom(240, 0, 103); }, true,
       [](const QZMolBase& m) {
         EXPECT_EQ(Atoms(m)[0]->GetAtomicNum(), 0u);
         EXPECT_EQ(Atoms(m)[1]->GetAtomicNum(), 103u);
       }},
      {"charge bytes 16 and 17", [](Sketch& s) { s.Atom(0, 0, 7).Byte(27, 17).Atom(240, 0).Byte(27, 16); }, true,
       [](const QZMolBase& m) {
         // The charge is the byte minus 16: 17 gives +1, and 16 gives 0. The nitrogen with +1 and
         // no bonds then takes four hydrogens.
         EXPECT_EQ(Atoms(m)[0]->GetFormalCharge(), 1);
         EXPECT_EQ(Atoms(m)[0]->GetImplicitHCount(), 4u);
         EXPECT_EQ(Atoms(m)[1]->GetFormalCharge(), 0);
       }},
      {"isotope byte 19 is the most abundant mass",
       [](Sketch& s) { s.Atom(0, 0).Byte(29, 19).Atom(240, 0).Byte(29, 20).Atom(480, 0, 1).Byte(29, 0); }, true,
       [](const QZMolBase& m) {
         // The mass number is the most abundant one plus the byte minus 19: for carbon 12 + 19 -
         // 19 = 12, and 12 + 20 - 19 = 13.
         EXPECT_EQ(Atoms(m)[0]->GetIsotope(), 12u);
         EXPECT_EQ(Atoms(m)[1]->GetIsotope(), 13u);
         EXPECT_EQ(Atoms(m)[2]->GetIsotope(), 0u);  // 1 + 0 - 19 is no mass number
       }},
      {"valence 15 leaves the default hydrogens off",
       [](Sketch& s) { s.Atom(0, 0).Byte(30, 15).Atom(240, 0).Atom(480, 0).Byte(30, 2); }, true,
       [](const QZMolBase& m) {
         // Byte 15 stands for valence zero, a missing record leaves carbon its usual four
         // hydrogens, and byte 2 on an unbonded atom gives two.
         EXPECT_EQ(Atoms(m)[0]->GetImplicitHCount(), 0u);
         EXPECT_EQ(Atoms(m)[1]->GetImplicitHCount(), 4u);
         EXPECT_EQ(Atoms(m)[2]->GetImplicitHCount(), 2u);
       }},
      {"a bond to a later atom is completed at the end",
       [](Sketch& s) { s.Atom(0, 0).Bond(0, 2, 2).Atom(240, 0, 8); }, true,
       [](const QZMolBase& m) {
         ASSERT_EQ(m.NumBonds(), 1u);
         EXPECT_EQ(Bonds(m)[0]->GetOrder(), 2u);
         EXPECT_EQ(Bonds(m)[0]->GetEndAtom()->GetAtomicNum(), 8u);
         // The double bond uses two of carbon's four valences, so the hydrogens must be counted
         // after the late bond is made.
         EXPECT_EQ(Atoms(m)[0]->GetImplicitHCount(), 2u);
       }},
      {"a bond to a missing object fails", [](Sketch& s) { s.Atom(0, 0).Bond(0, 5); }, false, noCheck},
      {"a bond to the same index fails", [](Sketch& s) { s.Atom(0, 0).Bond(0, 0); }, false, noCheck},
      {"a second bond between two atoms is not made",
       [](Sketch& s) { s.Atom(0, 0).Atom(240, 0).Bond(0, 1).Bond(1, 0, 2); }, true,
       [](const QZMolBase& m) {
         ASSERT_EQ(m.NumBonds(), 1u);
         EXPECT_EQ(Bonds(m)[0]->GetOrder(), 1u);
       }},
      {"records in two nested groups are skipped",
       [](Sketch& s) {
         // Code 19 opens a group and 20 closes it. Only the atom at depth two is dropped, the one
         // at depth one stays, which is why three atoms remain. The late title at depth two would
         // fail the read if it were not skipped.
         s.Atom(0, 0).Rec(19, "").Atom(240, 0).Rec(19, "").Atom(480, 0).Counted(64, "x").Rec(20, "").Rec(20, "");
         s.Atom(720, 0, 8);
       },
       true,
       [](const QZMolBase& m) {
         ASSERT_EQ(m.NumAtoms(), 3u);
         EXPECT_EQ(Atoms(m)[2]->GetAtomicNum(), 8u);
       }},
      {"an atom halfway between the arrow points is a reactant",
       [](Sketch& s) { s.Atom(240, 0).Atom(480, 0).Atom(900, 0).Arrow(0, 0, 480, 0); }, true,
       [](const QZMolBase& m) {
         EXPECT_TRUE(m.IsRxn());
         // The arrow runs from x = 0 to 480, so the middle is 240. The atom exactly there gets
         // role 1 (reactant), and those at 480 and 900 get role 3 (product).
         EXPECT_EQ(Atoms(m)[0]->GetRxnRole(), 1u);
         EXPECT_EQ(Atoms(m)[1]->GetRxnRole(), 3u);
         EXPECT_EQ(Atoms(m)[2]->GetRxnRole(), 3u);
       }},
      {"two complete arrows leave the molecule unsplit",
       [](Sketch& s) { s.Atom(0, 0).Atom(900, 0).Arrow(0, 0, 480, 0).Arrow(0, 0, 480, 0); }, true,
       [](const QZMolBase& m) {
         EXPECT_FALSE(m.IsRxn());
         EXPECT_EQ(Atoms(m)[0]->GetRxnRole(), 0u);
       }},
      {"a bond crossing the sides leaves no roles",
       [](Sketch& s) { s.Atom(0, 0).Atom(900, 0).Bond(0, 1).Arrow(0, 0, 900, 0); }, true,
       [](const QZMolBase& m) {
         // Splitting would put the two ends of one bond on different sides, so neither atom gets a
         // role.
         EXPECT_FALSE(m.IsRxn());
         EXPECT_EQ(Atoms(m)[1]->GetRxnRole(), 0u);
       }},
      {"a context-bound record elsewhere fails", [](Sketch& s) { s.Object(32).Byte(27, 17); }, false, noCheck},
      {"an unknown code is skipped", [](Sketch& s) { s.Atom(0, 0).Rec(0, "xyz").Atom(240, 0); }, true,
       [](const QZMolBase& m) { EXPECT_EQ(m.NumAtoms(), 2u); }},
  };
  for (const bool little : {true, false}) {
    for (const Case& c : cases) {
      Sketch s(little);
      c.build(s);
      QZGraphMolecule mol;
      // The added byte 1 ends the record list. Each case gets a new sketch and molecule, so
      // nothing carries over between byte orders.
      EXPECT_EQ(Read(s.Bytes() + "\x01", mol), c.ok) << c.name << (little ? " (little)" : " (big)");
      if (c.ok) c.check(mol);
    }
  }
}

TEST(SKCReader, PositionsHeaderAndShortRecords) {
  Sketch s(false);
  s.Atom(1440, 960, 8);
  QZGraphMolecule mol;
  ASSERT_TRUE(Read(s.Bytes() + "\x01", mol));
  double xyz[3];
  mol.GetCoords(Atoms(mol)[0], xyz);
  // The raw position (1440, 960) is not kept: a lone atom ends up at the origin.
  EXPECT_DOUBLE_EQ(xyz[0], 0.0);
  EXPECT_DOUBLE_EQ(xyz[1], 0.0);
  EXPECT_EQ(mol.GetDimension(), 2u);

  QZGraphMolecule bad;
  // The second and third bytes are both 3, which matches neither byte order. The explicit length
  // keeps the NUL byte in the string.
  EXPECT_FALSE(Read(std::string("\x01\x03\x03\x00", 4), bad));
  QZGraphMolecule truncated;
  // The last record is the two-byte element number, and dropping one byte leaves half of it.
  EXPECT_FALSE(Read(s.Bytes().substr(0, s.Bytes().size() - 1), truncated));  // element cut short
  QZGraphMolecule shortLength;
  // A length of 1 is less than the two bytes the length field itself takes, so the reader must
  // reject it before subtracting 2.
  EXPECT_FALSE(Read(std::string("\x01\x03\x00\x00\x03\x01\x00\x21\x00", 9), shortLength));
}

}  // namespace
}  // namespace QZChem
