// Molecule documents: the written text, the defaults and clamps, the reader's checks and
// the round trip.

#include "chem/json/mol_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "chem/json/generic_data_json.h"
#include "chem/json/json_document.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/conformer.h"
#include "chem/model/group.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_style.h"
#include "chem/model/style_data.h"
#include "chem/model/perceived.h"
#include "chem/model/residue.h"
#include "chem/model/sd_data.h"
#include "chem/model/tag_data.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/write_smiles.h"
#include "json_test_util.h"
#include "system/error_capture.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using QZSystem::QZErrorCapture;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Ethanol as built by hand: C, C, O with 3, 2, 1 implicit hydrogens, nothing perceived.
void BuildEthanol(QZMolBase& mol) {
  QZAtomBase* c1 = mol.NewAtom(6);
  QZAtomBase* c2 = mol.NewAtom(6);
  QZAtomBase* o = mol.NewAtom(8);
  // The hydrogen counts are given by hand because the exact text compared later includes them.
  c1->SetImplicitHCount(3);
  c2->SetImplicitHCount(2);
  o->SetImplicitHCount(1);
  mol.NewBond(c1, c2, 1);
  mol.NewBond(c2, o, 1);
  // Anything still marked as perceived could add members to the document, which the test compares
  // character by character.
  mol.ClearPerceived();
}

// The atoms still belong to the molecule, and a const molecule hands out atoms that can be
// changed, so tests use this both to inspect and to edit. Position i in the result is taken to be
// atoms[i] of the document.
std::vector<QZAtomBase*> AtomsOf(const QZMolBase& mol) {
  std::vector<QZAtomBase*> atoms;
  const std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  return atoms;
}

// As with the atoms, the pointers are borrowed from the molecule and must not outlive it.
std::vector<QZBondBase*> BondsOf(const QZMolBase& mol) {
  std::vector<QZBondBase*> bonds;
  const std::unique_ptr<QZBondIter> it(mol.GetBonds());
  for (; it->IsValid(); it->Next()) bonds.push_back(it->Target());
  return bonds;
}

// Independent of atom order, so it compares structure, including the stereo marks, and not the way
// the molecule was built.
std::string Canonical(const QZMolBase& mol) {
  std::string out;
  QZWriteCanonicalSmiles(out, mol);
  return out;
}

// A document with the given members after "type" and "version".
std::string Doc(const std::string& members) {
  // The members are raw JSON text without outer braces, and the comma is added only when there are
  // some. For example "title":3 gives {"type":"mol","version":"0.91","title":3}.
  return R"({"type":"mol","version":"0.91")" + (members.empty() ? "" : "," + members) + "}";
}

// ------------------------------------------------------------------------ writing

TEST(MolJSONWriterTest, EmptyAndEthanolDocuments) {
  QZMol empty;
  // Even without atoms a QZMol has one conformer, which is written and marked active. The graph
  // document below has no "conformers" member.
  EXPECT_EQ(QZWriteMCMolJSONString(*empty), R"({"type":"mol","version":"0.91","conformers":[{"active":true}]})");

  QZGraphMol ethanol;
  BuildEthanol(*ethanol);
  // The hydrogen counts 3, 2 and 1 occur once each, and here the tie falls on 1, so the oxygen
  // does not repeat its count. Carbon and single bonds are not written at all, which leaves "atno"
  // on the oxygen only.
  EXPECT_EQ(QZWriteGraphMolJSONString(*ethanol),
            R"({"type":"mol","version":"0.91","atomdefaults":{"imphcount":1},"atoms":[{"imphcount":3},)"
            R"({"imphcount":2},{"atno":8}],"bonds":[{"atoms":[0,1]},{"atoms":[1,2]}]})");
}

TEST(MolJSONWriterTest, DefaultsAreTheCommonValues) {
  // Four carbons with two hydrogens, one with three: the default is 2.
  QZGraphMol ring;
  ASSERT_TRUE(QZReadSmiles(*ring, "C1CCCC1"));
  AtomsOf(*ring)[2]->SetImplicitHCount(3);
  const std::string text = QZWriteGraphMolJSONString(*ring);
  EXPECT_TRUE(Has(text, R"("atomdefaults":{"imphcount":2})")) << text;
  // An atom whose values all equal the defaults shrinks to an empty object, but it keeps its place
  // because bonds refer to atoms by index.
  EXPECT_TRUE(Has(text, R"("atoms":[{},{},{"imphcount":3},{},{}])")) << text;

  // Three ring bonds and three chain bonds: the default is "ring", each chain bond says not.
  QZGraphMol mixed;
  ASSERT_TRUE(QZReadSmiles(*mixed, "C1CC1CCC"));
  ASSERT_EQ(mixed->NumBonds(), 6u);
  const std::string split = QZWriteGraphMolJSONString(*mixed);
  EXPECT_TRUE(Has(split, R"("bonddefaults":{"ring":true})")) << split;
  unsigned chainBonds = 0;
  // Each search starts one character after the last hit, so the loop counts the bonds that state
  // "ring":false. The defaults say true and are not counted.
  for (std::size_t at = split.find(R"("ring":false)"); at != std::string::npos;
       at = split.find(R"("ring":false)", at + 1))
    ++chainBonds;
  EXPECT_EQ(chainBonds, 3u) << split;
}

TEST(MolJSONWriterTest, OutOfRangeValuesAreClampedWithAWarning) {
  QZGraphMol mol;
  QZAtomBase* a = mol->NewAtom(6);
  QZAtomBase* b = mol->NewAtom(6);
  // Order 5 is one above the largest value written, 4, and the charge of -40 below lies under the
  // lower bound of -32. Both are replaced in the text, and each warning names the element by its
  // path in the document.
  mol->NewBond(a, b, 5);
  b->SetFormalCharge(-40);
  QZErrorCapture capture;
  const std::string text = QZWriteGraphMolJSONString(*mol);
  EXPECT_TRUE(Has(text, R"("order":4)")) << text;
  EXPECT_TRUE(Has(text, R"("formalcharge":-32)")) << text;
  EXPECT_TRUE(Has(capture.Text(), "JSON: bonds[0].order has an invalid value, using 4 instead")) << capture.Text();
  EXPECT_TRUE(Has(capture.Text(), "JSON: atoms[1].formalcharge has an invalid value, using -32 instead"))
      << capture.Text();
}

TEST(MolJSONWriterTest, AtomFields) {
  QZGraphMol mol;
  QZAtomBase* r = mol->NewAtom(0);
  r->SetMapIdx(2);
  // The same map index takes one of two forms: with the RGroups flag an atom of atomic number 0
  // writes it as a one-element "rgroup" array, without the flag as a plain "mapidx".
  EXPECT_TRUE(Has(QZWriteGraphMolJSONString(*mol, QZMolJSONFlag::Atoms | QZMolJSONFlag::RGroups),
                  R"({"atno":0,"rgroup":[2]})"));
  EXPECT_TRUE(Has(QZWriteGraphMolJSONString(*mol, QZMolJSONFlag::Atoms), R"({"atno":0,"mapidx":2})"));

  // Two atoms of one residue, with their own occupancies; a third in the default residue.
  QZGraphMol protein;
  QZResidue ala;
  ala.SetName("ALA");
  ala.SetResidueNumber(7);
  ala.SetChainID("A");
  QZAtomBase* n = protein->NewAtom(7);
  QZAtomBase* ca = protein->NewAtom(6);
  QZAtomBase* x = protein->NewAtom(6);
  // This copy differs from ala in occupancy only. Occupancy is written on the atom and not in the
  // residue entry, so both atoms must share one entry in "residues".
  QZResidue withOccupancy = ala;
  withOccupancy.SetOccupancy(0.5f);
  QZAtomSetResidue(*n, ala);
  QZAtomSetResidue(*ca, withOccupancy);
  QZResidue unl;
  unl.SetResidueNumber(3);
  QZAtomSetResidue(*x, unl);
  const std::string text = QZWriteGraphMolJSONString(*protein);
  // Either order of the two residue entries is accepted. The index expected on the atoms is then
  // worked out from the order found, so the test does not depend on how the writer sorts them.
  EXPECT_TRUE(Has(text, R"("residues":[{"resnumber":3},{"resnumber":7,"resname":"ALA","chain":"A"}])") ||
              Has(text, R"("residues":[{"resnumber":7,"resname":"ALA","chain":"A"},{"resnumber":3}])"))
      << text;
  const bool alaFirst = Has(text, R"("residues":[{"resnumber":7)");
  const std::string alaIndex = alaFirst ? R"("resindex":0)" : R"("resindex":1)";
  EXPECT_TRUE(Has(text, R"({"atno":7,)" + alaIndex + "}")) << text;
  // The carbon leaves out "atno" because 6 is the default, so its object starts with the residue
  // index. The nitrogen, whose occupancy was not set, has no such member.
  EXPECT_TRUE(Has(text, "{" + alaIndex + R"(,"occupancy":0.5})")) << text;
}

TEST(MolJSONWriterTest, TextsAreEscapedOnlyWhenAsked) {
  QZGraphMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "C>>O"));
  mol->SetTitle("x<3");
  const std::string plain = QZWriteGraphMolJSONString(*mol, QZMolJSONFlag::Smiles);
  // Escaping applies to the title but must leave the SMILES alone: the ">>" of a reaction would no
  // longer be valid SMILES if it were replaced by entities.
  const std::string escaped = QZWriteGraphMolJSONString(*mol, QZMolJSONFlag::Smiles | QZMolJSONFlag::EscapeAngles);
  EXPECT_TRUE(Has(plain, R"("title":"x<3")")) << plain;
  EXPECT_TRUE(Has(escaped, R"("title":"x&lt;3")")) << escaped;
  EXPECT_TRUE(Has(escaped, R"("smiles":"C>>O")")) << escaped;
}

TEST(MolJSONWriterTest, CoordinatesAndConformers) {
  QZMol mol;
  QZAtomBase* a = mol->NewAtom(6);
  QZAtomBase* b = mol->NewAtom(8);
  mol->NewBond(a, b, 1);
  // Three floats for each of the two atoms. The values test rounding to five decimals: 1.234567
  // becomes 1.23457, and -0.000004 becomes 0.0 with no minus sign left over.
  const float first[] = {1.234567f, -0.000004f, 2.5f, 3.0f, 0.0f, 0.0f};
  // A new QZMol already has a conformer. It is removed first so that the three added below are the
  // only ones, and the iterator's second position is the second of them.
  mol->DeleteConfs();
  for (int i = 0; i < 3; ++i) ASSERT_NE(mol->NewConf(first), nullptr);
  std::unique_ptr<QZConfIter> confs(mol->GetConfs());
  confs->Next();
  mol->SetActive(confs->Target());
  confs->Target()->SetTitle("second");
  const std::string text = QZWriteMCMolJSONString(*mol);
  EXPECT_TRUE(Has(text, R"("coords":[[1.23457,0.0,2.5],[3.0,0.0,0.0]])")) << text;
  EXPECT_TRUE(Has(text, R"("conformers":[{"dimension":3,)")) << text;
  EXPECT_TRUE(Has(text, R"(},{"active":true,"title":"second","dimension":3,)")) << text;
  // The first and last positions agree, so "active" occurs once: inactive conformers leave the
  // member out instead of writing false.
  EXPECT_EQ(text.find(R"("active")"), text.rfind(R"("active")")) << text;
}

TEST(MolJSONWriterTest, DefaultFlagsLeaveOutStylesSmilesAndPartialCharges) {
  QZGraphMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CC(=O)O"));
  AtomsOf(*mol)[0]->SetPartialCharge(0.25);
  QZ3DMolStyle style;
  ASSERT_TRUE(style.SetIntField(QZ3DMolStyle::AtomStyle, 1));
  ASSERT_TRUE(QZSetStyleList(*mol, {style}));
  const std::string text = QZWriteGraphMolJSONString(*mol, QZMolJSONFlag::Default);
  // The molecule really has a style list and a partial charge, so their absence from the text is
  // due to the flags and not to missing data. The check that follows asks for the charge and gets
  // it.
  for (const char* key : {"\"styles\"", "\"smiles\"", "\"partialcharge\""}) EXPECT_FALSE(Has(text, key)) << text;
  EXPECT_TRUE(Has(QZWriteGraphMolJSONString(*mol, QZMolJSONFlag::Default | QZMolJSONFlag::PartialCharges),
                  R"("partialcharge":0.25)"));
}

// Bromochlorofluoroiodomethane with its fluorine above the carbon and the other three
// below, as one conformer of the given handedness (the mirror image for the other).
void BuildTetrahedralCentre(QZMCMolBase& mol, bool mirrored) {
  // The text after the space becomes the title, which the expected document contains. The ASSERT
  // macros return from this helper only, not from the calling test.
  ASSERT_TRUE(QZReadSmiles(mol, "FC(Cl)(Br)I centre"));
  // Changing the sign of every z reflects the molecule in the xy plane, which swaps the handedness
  // and keeps all distances. The coordinates are in SMILES order: F, C, Cl, Br, I.
  const float z = mirrored ? -1.0f : 1.0f;
  const float xyz[] = {0.0f, 0.0f, 1.0f * z,     0.0f,   0.0f,    0.0f,         0.943f, 0.0f, -0.333f * z,
                       -0.471f, 0.816f, -0.333f * z, -0.471f, -0.816f, -0.333f * z};
  // Drops the conformer the SMILES reader left, so that the one with these coordinates is the only
  // conformer and ends up active.
  mol.DeleteConfs();
  ASSERT_NE(mol.NewConf(xyz), nullptr);
  mol.SetDimension(3);
  mol.ClearPerceived();  // as a reader of 3D records leaves it: no stereo yet
}

// The data-flow document of a 3D molecule: aromaticity, chirality and the centre's
// handedness from its coordinates, in the document and in its SMILES.
TEST(MolJSONWriterTest, MolToJSONTakesStereoFrom3DCoordinates) {
  // The arguments top and rest are sign texts, "-" or empty, placed before the z values: top for
  // the fluorine's 1.0, rest for the 0.333 of the three lower atoms. The two mirror images thus
  // share one template.
  const auto document = [](const char* smiles, const char* stereo, const char* top, const char* rest) {
    return std::string(R"({"type":"mol","version":"0.91","title":"centre","smiles":")") + smiles +
           R"(","perceived":{"flags":["atombondrings","aromaticity","atomstereo","bondstereo","chiral"]},)"
           R"("atoms":[{"atno":9},{"chiral":true,"stereo":")" + stereo +
           R"("},{"atno":17},{"atno":35},{"atno":53}],"bonds":[{"atoms":[0,1]},{"atoms":[1,2]},{"atoms":[1,3]},)"
           R"({"atoms":[1,4]}],"conformers":[{"active":true,"dimension":3,"coords":[[0.0,0.0,)" + top +
           R"(1.0],[0.0,0.0,0.0],[0.943,0.0,)" + rest + R"(0.333],[-0.471,0.816,)" + rest +
           R"(0.333],[-0.471,-0.816,)" + rest + R"(0.333]]}]})";
  };
  for (const bool mirrored : {false, true}) {
    QZMol mol;
    BuildTetrahedralCentre(*mol, mirrored);
    QZErrorCapture capture;
    EXPECT_EQ(QZMolToJSON(*mol), mirrored ? document("[C@@](F)(Cl)(Br)I", "Right", "-", "")
                                          : document("[C@](F)(Cl)(Br)I", "Left", "", "-"));
    EXPECT_EQ(capture.Text(), "");
  }
}

TEST(MolJSONWriterTest, LargeMoleculesGetANonCanonicalSmiles) {
  QZGraphMol mol;
  // One oxygen and 499 carbons make 500 atoms, a size at which the writer no longer produces
  // canonical SMILES.
  ASSERT_TRUE(QZReadSmiles(*mol, "O" + std::string(499, 'C')));
  ASSERT_EQ(mol->NumAtoms(), 500u);
  std::string expected;
  QZWriteSmiles(expected, *mol, 0x103D);
  ASSERT_EQ(expected.front(), 'O');  // input order; the canonical text starts elsewhere
  // The closing quote is part of the text searched for, so the whole SMILES must match and not
  // just its beginning.
  EXPECT_TRUE(Has(QZWriteGraphMolJSONString(*mol, QZMolJSONFlag::Smiles), "\"smiles\":\"" + expected + "\""));
}

TEST(MolJSONWriterTest, ReservedNamesGetALeadingUnderscoreAndReadBack) {
  for (const QZJSONReservedKeys keys :
       {QZJSONMolReservedKeys(), QZJSONConfReservedKeys(), QZJSONAtomReservedKeys(), QZJSONBondReservedKeys()})
    EXPECT_TRUE(QZJSONReservedKeysSorted(keys));
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CC"));
  // These data names are also members the document uses itself at the same level. Written
  // unchanged, a data item called "order" on a bond would be confused with the bond order.
  mol->SetData<std::string>("perceived", "m");
  AtomsOf(*mol)[0]->SetData<std::string>("partialcharge", "a");
  BondsOf(*mol)[0]->SetData<std::string>("order", "b");
  const std::string text = QZWriteMCMolJSONString(*mol);
  for (const char* key : {R"("_perceived":"m")", R"("_partialcharge":"a")", R"("_order":"b")"})
    EXPECT_TRUE(Has(text, key)) << text;
  QZMol back;
  ASSERT_TRUE(QZReadMCMolJSON(*back, text.c_str())) << text;
  // The reader has to take the underscore off again, so the data is found under its original name.
  EXPECT_EQ(back->GetData<std::string>("perceived"), "m");
  EXPECT_EQ(AtomsOf(*back)[0]->GetData<std::string>("partialcharge"), "a");
  EXPECT_EQ(BondsOf(*back)[0]->GetData<std::string>("order"), "b");
  // The bond order stays 1, which shows that the data item named "order" was not taken for it.
  EXPECT_EQ(BondsOf(*back)[0]->GetOrder(), 1u);
}

TEST(MolJSONWriterTest, StylesTravelWithTheirAtomsAndConformers) {
  QZMol mol;
  ASSERT_TRUE(QZReadSmiles(*mol, "CCO"));
  // Reading the SMILES leaves one conformer. Two copies of it make three, so the two Next calls
  // further down reach the last one.
  ASSERT_NE(mol->NewConf(mol->GetActive()), nullptr);
  ASSERT_NE(mol->NewConf(mol->GetActive()), nullptr);
  QZ3DMolStyle base;
  ASSERT_TRUE(base.SetIntField(QZ3DMolStyle::AtomStyle, 2));
  QZ3DMolStyle label;
  ASSERT_TRUE(label.SetStringField(QZ3DMolStyle::LabelText, "x<y"));
  // Style IDs are positions in this list: 0 is base and 1 is label. The atom and the conformer
  // given ID 1 below both refer to the label style.
  ASSERT_TRUE(QZSetStyleList(*mol, {base, label}));
  QZSetStyleAtomID(*AtomsOf(*mol)[2], 1);
  std::unique_ptr<QZConfIter> confs(mol->GetConfs());
  confs->Next();
  confs->Next();
  QZSetStyleAtomID(*confs->Target(), 1);

  EXPECT_FALSE(Has(QZWriteMCMolJSONString(*mol), "\"styles\""));
  const std::string text = QZWriteMCMolJSONString(*mol, QZMolJSONFlag::Default | QZMolJSONFlag::Styles);
  ASSERT_TRUE(Has(text, R"("styles":{)")) << text;
  QZMol back;
  ASSERT_TRUE(QZReadMCMolJSON(*back, text.c_str())) << text;
  EXPECT_TRUE(QZGetStyleList(*back) == QZGetStyleList(*mol));
  EXPECT_EQ(QZGetStyleAtomID(*AtomsOf(*back)[2]), 1u);
  // An atom that was given no ID reads as 0 and so uses the first style in the list.
  EXPECT_EQ(QZGetStyleAtomID(*AtomsOf(*back)[0]), 0u);
  std::unique_ptr<QZConfIter> backConfs(back->GetConfs());
  backConfs->Next();
  backConfs->Next();
  EXPECT_EQ(QZGetStyleAtomID(*backConfs->Target()), 1u);
  // Writing the molecule again must give the same text, which catches style data lost in places
  // the checks above do not look at.
  EXPECT_EQ(QZWriteMCMolJSONString(*back, QZMolJSONFlag::Default | QZMolJSONFlag::Styles), text);

  QZMol plain;
  ASSERT_TRUE(QZReadSmiles(*plain, "CC"));
  // Even with the flags 0x7FFF, a molecule without styles gets no "styles" member. The same holds
  // for an empty list, since the reader refuses an empty "stylelist" and the document could not be
  // read back.
  EXPECT_FALSE(Has(QZWriteMCMolJSONString(*plain, 0x7FFF), "styles"));
  ASSERT_TRUE(QZSetStyleList(*plain, {}));  // an empty list, which no reader takes
  EXPECT_FALSE(Has(QZWriteMCMolJSONString(*plain, 0x7FFF), "styles"));
  QZErrorCapture capture;
  QZMol bad;
  EXPECT_FALSE(QZReadMCMolJSON(*bad, Doc(R"("atoms":[{}],"styles":{"stylelist":[]})").c_str()));
}

// ------------------------------------------------------------------------ reading

struct ReadCase {
  // A complete document, not just the members that Doc takes, so that cases with a wrong or
  // missing "type" or "version" can be expressed too.
  std::string text;
  // True also covers documents that are accepted with a warning, for example after a value was
  // clamped.
  bool reads;
  const char* warning;  // part of the captured text, or null
};

void ExpectCases(const std::vector<ReadCase>& cases) {
  // Each case gets a new capture and a new molecule, so a message from one case cannot satisfy the
  // next. The checks do not stop at a failure, and a null warning means the messages are not
  // looked at, not that there must be none.
  for (const ReadCase& c : cases) {
    QZErrorCapture capture;
    QZMol mol;
    EXPECT_EQ(QZReadMCMolJSON(*mol, c.text.c_str()), c.reads) << c.text << "\n" << capture.Text();
    if (c.warning != nullptr) {
      EXPECT_TRUE(Has(capture.Text(), c.warning)) << c.text << "\n" << capture.Text();
    }
  }
}

TEST(MolJSONReaderTest, DocumentLevelChecks) {
  // The version is not simply compared as a number: "00.1" is refused although 0.1 would be below
  // 0.91. Errors in the members listed here, such as an unknown perception name or an SD pair of
  // the wrong size, fail the whole read instead of being skipped.
  ExpectCases({
      {R"({"type":"mol","version":"0"})", true, nullptr},
      {R"({"type":"mol","version":"0.5"})", true, nullptr},
      {R"({"type":"mol","version":"0.91"})", true, nullptr},
      {R"({"type":"mol","version":"1.0"})", false, "not compatible with current reader version"},
      {R"({"type":"mol","version":"00.1"})", false, "not compatible with current reader version"},
      {R"({"type":"mol","version":""})", false, "not compatible with current reader version"},
      {R"({"type":"mol"})", false, "JSON: missing required attribute, key: version"},
      {R"({"version":"0.91"})", false, "missing required attribute, key: type"},
      {R"({"type":"container","version":"0.91"})", false, R"(JSON: Top level document must be "type":"mol")"},
      {R"([{"type":"mol","version":"0.91"}])", false, "JSON: Top level document must be an object"},
      {"{", false, "JSON: parse error offset"},
      {Doc(R"("perceived":{"flags":["rings"]})"), false, "JSON: perceived[0] has an unrecognized perception: 'rings'"},
      {Doc(R"("perceived":{"flags":[1]})"), false, "JSON: perceived[0] must be a string"},
      {Doc(R"("sddata":[["a"]])"), false, "sddata[0] must be an array of size 2"},
      {Doc(R"("sddata":[["a",1]])"), false, "sddata[0] data pairs must be an array of strings"},
      {Doc(R"("sddata":["a"])"), false, "sddata[0] attribute must have an array type"},
      {Doc(R"("title":3)"), false, "JSON: expects type of: string, key: title"},
      {Doc(R"("styles":[])"), false, "must be an object type, key: styles"},
  });
}

TEST(MolJSONReaderTest, AtomChecks) {
  // A number of the right kind but out of range is clamped with a warning: atno 150 becomes 119.
  // The wrong kind fails the read: -1 is not unsigned and 1.0 is not an integer. Bad "rgroup" and
  // "anisou" contents only warn. "Sideways" passes on the atom with atno 1, where stereo is not
  // examined, and fails on the other.
  ExpectCases({
      {Doc(R"("atoms":[{"atno":150}])"), true, "JSON: atoms[0].atno has an invalid value, using 119 instead"},
      {Doc(R"("atoms":[{"atno":-1}])"), false, "expects type of: unsigned, key: atno"},
      {Doc(R"("atoms":[{"formalcharge":1.0}])"), false, "expects type of: integer, key: formalcharge"},
      {Doc(R"("atoms":[{"atno":1,"stereo":"Sideways","chiral":7}])"), true, nullptr},
      {Doc(R"("atoms":[{"stereo":"Sideways"}])"), false, nullptr},
      {Doc(R"("atoms":[3])"), false, "JSON: atoms[0] must be an object"},
      {Doc(R"("atoms":[{"imphcount":12}])"), true, "JSON: atoms[0].imphcount has an invalid value, using 9 instead"},
      {Doc(R"("atoms":[{"partialcharge":40.0}])"), true, "atoms[0].partialcharge has an invalid value, using 32"},
      {Doc(R"("atomdefaults":{"atno":300},"atoms":[{}])"), true,
       "JSON: atomdefaults.atno has an invalid value, using 119 instead"},
      {Doc(R"("atomdefaults":[],"atoms":[{}])"), false, nullptr},
      {Doc(R"("atoms":[{"rgroup":["x"]}])"), true, "JSON: atoms[0].rgroup array value not unsigned, ignored"},
      {Doc(R"("atoms":[{"anisou":[1,2]}])"), true, "has invalid anisou value; must be array of six ints"},
  });

  QZErrorCapture capture;
  QZMol mol;
  // The first atom tests precedence: "rgroup" wins over "mapidx" and only its first element
  // counts, so the map index is 3 and not 4 or 1. An empty "rgroup" array leaves the index at 0.
  ASSERT_TRUE(QZReadMCMolJSON(*mol, Doc(R"("atoms":[{"atno":0,"rgroup":[3,4],"mapidx":1},{"rgroup":[]}])").c_str()));
  EXPECT_EQ(AtomsOf(*mol)[0]->GetMapIdx(), 3u);
  EXPECT_EQ(AtomsOf(*mol)[1]->GetMapIdx(), 0u);
  EXPECT_TRUE(Has(capture.Text(), "JSON: atoms[0].rgroup has a multi-value array, reading first element only"));
  EXPECT_TRUE(Has(capture.Text(), "JSON: atoms[0] has both mapidx and rgroup, ignoring mapidx"));
}

// Charges are clamped at the bounds alike by the atoms and the atom defaults; a partial
// charge that is not a number becomes the lower bound.
TEST(MolJSONReaderTest, ChargesClampAtTheirBounds) {
  const struct {
    std::string members;
    // The charges expected on the atom after reading; a charge the document does not mention is
    // expected to be 0. Here, unlike in ReadCase, a null warning means that nothing at all may be
    // reported, which pins down 32 and -32 as allowed values.
    int formal;
    double partial;
    const char* warning;
  } cases[] = {
      {R"("atoms":[{"formalcharge":32,"partialcharge":32.0}])", 32, 32.0, nullptr},
      {R"("atoms":[{"formalcharge":-32,"partialcharge":-32.0}])", -32, -32.0, nullptr},
      {R"("atoms":[{"formalcharge":33}])", 32, 0.0, "JSON: atoms[0].formalcharge has an invalid value, using 32 "},
      {R"("atoms":[{"partialcharge":NaN}])", 0, -32.0, "atoms[0].partialcharge has an invalid value, using -32.0"},
      {R"("atoms":[{"partialcharge":Infinity}])", 0, 32.0, "atoms[0].partialcharge has an invalid value, using 32.0"},
      {R"("atoms":[{"partialcharge":-Infinity}])", 0, -32.0, "atoms[0].partialcharge has an invalid value, using -32"},
      {R"("atomdefaults":{"formalcharge":-40},"atoms":[{}])", -32, 0.0,
       "JSON: atomdefaults.formalcharge has an invalid value, using -32 instead"},
      {R"("atomdefaults":{"partialcharge":NaN},"atoms":[{}])", 0, -32.0,
       "JSON: atomdefaults.partialcharge has an invalid value, using -32.0"},
      {R"("atomdefaults":{"partialcharge":1e9},"atoms":[{}])", 0, 32.0,
       "JSON: atomdefaults.partialcharge has an invalid value, using 32.0"},
  };
  for (const auto& c : cases) {
    const std::string text = Doc(c.members);
    QZErrorCapture capture;
    QZMol mol;
    ASSERT_TRUE(QZReadMCMolJSON(*mol, text.c_str())) << text << "\n" << capture.Text();
    // The atom is looked up with at(), so a document that yields no atoms throws instead of
    // reading past the end of the vector.
    const QZAtomBase& atom = *AtomsOf(*mol).at(0);
    EXPECT_EQ(atom.GetFormalCharge(), c.formal) << text;
    // Exact comparison works because the bounds are exactly representable. A NaN that got through
    // would fail as well, since NaN is not equal to anything.
    EXPECT_EQ(atom.GetPartialCharge(), c.partial) << text;
    if (c.warning != nullptr)
      EXPECT_TRUE(Has(capture.Text(), c.warning)) << text << "\n" << capture.Text();
    else
      EXPECT_EQ(capture.Text(), "") << text;
  }

  // The writer clamps the formal charge the same way.
  QZErrorCapture capture;
  QZMol mol;
  mol->NewAtom(6)->SetFormalCharge(-50);
  EXPECT_TRUE(Has(QZWriteMCMolJSONString(*mol), R"("formalcharge":-32)"));
  EXPECT_TRUE(Has(capture.Text(), "JSON: atoms[0].formalcharge has an invalid value, using -32 instead"));
}

TEST(MolJSONReaderTest, BondChecks) {
  // Three atoms, so the valid bond ends are 0 to 2. The trailing comma lets the bond members
  // follow directly.
  const std::string atoms = R"("atoms":[{},{},{}],)";
  // A bond whose ends are missing, out of range or the same atom fails the read, because it cannot
  // be built. The order is clamped to 0 through 4 instead: -2 becomes 0 and 9 becomes 4. A
  // negative order is thus tolerated where a negative atomic number is not.
  ExpectCases({
      {Doc(atoms + R"("bonds":[{"atoms":[0,5]}])"), false,
       "JSON: bonds[0].atoms array contains an invalid index to atoms"},
      {Doc(atoms + R"("bonds":[{"atoms":[0]}])"), false, "JSON: bonds[0].atoms must have an array length of 2"},
      {Doc(atoms + R"("bonds":[{"atoms":[0,-1]}])"), false, "JSON: bonds[0].atoms must be an array of unsigned ints"},
      {Doc(atoms + R"("bonds":[{"atoms":[1,1]}])"), false, "JSON: bonds[0].atoms must join two different atoms"},
      {Doc(atoms + R"("bonds":[{}])"), false, "JSON: missing required attribute, key: atoms"},
      {Doc(atoms + R"("bonds":[{"atoms":[0,1],"order":-2}])"), true,
       "JSON: bonds[0].order has an invalid value, using 0 instead"},
      {Doc(atoms + R"("bonds":[{"atoms":[0,1],"stereo":"Up"}])"), false, nullptr},
      {Doc(atoms + R"("bonddefaults":{"order":9},"bonds":[{"atoms":[0,1]}])"), true,
       "JSON: bonddefaults.order has an invalid value, using 4 instead"},
  });
}

TEST(MolJSONReaderTest, DataResiduesAndOddValues) {
  QZErrorCapture capture;
  QZMol mol;
  ASSERT_TRUE(QZReadMCMolJSON(*mol, Doc(R"("sddata":[["a","1"],["a","2"]],)"
                                        R"("residues":[{"resnumber":4,"chain":"AB","resname":"GLY"}],)"
                                        R"("atoms":[{"resindex":0,"x":3},{"resnumber":9}],)"
                                        R"("conformers":[{"dimension":1,"coords":[[1],[2]]}])")
                                        .c_str()))
      << capture.Text();
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetSDDataPairCopies(*mol));
  ASSERT_TRUE(pairs->IsValid());
  // The name "a" occurs twice in the document. The later value replaces the earlier one, so a
  // single pair with the value "2" is left.
  EXPECT_EQ(pairs->Target()->value, "2");
  pairs->Next();
  EXPECT_FALSE(pairs->IsValid());
  const std::vector<QZAtomBase*> atoms = AtomsOf(*mol);
  // Only the first character of the chain "AB" is kept.
  EXPECT_EQ(QZAtomGetResidue(*atoms[0]).GetChainID(), "A");
  EXPECT_EQ(QZAtomGetResidue(*atoms[0]).GetName(), "GLY");
  // An atom can also carry residue values itself, without pointing into "residues".
  EXPECT_EQ(QZAtomGetResidue(*atoms[1]).GetResidueNumber(), 9);
  // A member the reader does not know, here "x", is kept as generic data on the atom under its own
  // name.
  EXPECT_EQ(atoms[0]->GetData<double>("x"), 3.0);
  // A dimension of 1 is accepted but comes out as 0, whereas the cases below show that 4 fails the
  // read.
  EXPECT_EQ(mol->GetActive()->GetDimension(), 0u);

  // Coordinates are checked strictly: one row for each atom, as many numbers in a row as the
  // dimension says, and numbers only. Groups are treated more leniently: one with a bad atom
  // index, an unknown type or no type gives a warning, and the molecule is still read.
  ExpectCases({
      {Doc(R"("residues":[{}],"atoms":[{"resindex":1}])"), false, "JSON: atoms[0] has an invalid residue index"},
      {Doc(R"("residues":[3],"atoms":[{}])"), false, "JSON: residues[0] must be an object"},
      {Doc(R"("atoms":[{}],"conformers":[{"dimension":4,"coords":[[1,2,3,4]]}])"), false, nullptr},
      {Doc(R"("atoms":[{}],"conformers":[{"dimension":3,"coords":[[1,2]]}])"), false,
       "JSON: conformers[0].coords[0] array length must be equal to mol.dimension"},
      {Doc(R"("atoms":[{}],"conformers":[{"dimension":3,"coords":[]}])"), false,
       "JSON: conformers[0].coords array length does not match the number of atoms"},
      {Doc(R"("atoms":[{}],"conformers":[{"dimension":2,"coords":[[1,"a"]]}])"), false,
       "JSON: conformers[0].coords[0][1] must be a number"},
      {Doc(R"("conformers":[3])"), false, "JSON: conformers[0] must be an object"},
      {Doc(R"("atoms":[{}],"conformers":[{"groups":[{"gtype":"abs","atoms":[1]}]}])"), true,
       "JSON: groups[0].atoms must be an array of unsigned ints"},
      {Doc(R"("atoms":[{}],"conformers":[{"groups":[{"gtype":"odd","atoms":[0]}]}])"), true,
       "JSON: Invalid group type: odd, skipping group"},
      {Doc(R"("atoms":[{}],"conformers":[{"groups":[{"atoms":[0]}]}])"), true,
       "JSON: No group type provided, skipping group"},
  });

  QZErrorCapture aromodel;
  QZMol perceived;
  // An unknown aromaticity model does not fail the read. The aromaticity flag is still set, the
  // model falls back to 0 and a message is reported.
  ASSERT_TRUE(QZReadMCMolJSON(*perceived, Doc(R"("perceived":{"flags":["aromaticity"],"aromodel":"Odd"})").c_str()));
  EXPECT_TRUE(perceived->IsPerceived(PerceivedFlag::Aromaticity));
  EXPECT_EQ(perceived->GetData<unsigned>(QZSystem::QZTagAromaticModel), 0u);
  EXPECT_FALSE(aromodel.Text().empty());
}

TEST(MolJSONReaderTest, InternalNamesOfTheWrongTypeAreNotCast) {
  QZErrorCapture capture;
  QZMol mol;
  // These names are given values of unexpected types: a number, texts, an array and a boolean.
  // They are read as ordinary data, so code that later looks for its own type under such a name
  // must check the type before casting.
  ASSERT_TRUE(QZReadMCMolJSON(*mol, Doc(R"("SDTagData":3,"QZStyleList2":"x","__rotorTag__":[1,2],)"
                                        R"("atoms":[{}],"conformers":[{"QZConfTorsion":true}])")
                                        .c_str()))
      << capture.Text();
  // The lookup finds an item called "SDTagData" of another type. It has to report the mismatch and
  // answer that there is no SD data.
  EXPECT_FALSE(QZHasSDData(*mol));
  EXPECT_TRUE(Has(capture.Text(), "data type mismatch found when using generic data")) << capture.Text();
  // The writer looks up the same names, so it must also pass over the mismatched items and still
  // produce a document that can be read.
  const std::string text = QZWriteMCMolJSONString(*mol, QZMolJSONFlag::DataFlow);
  EXPECT_FALSE(Has(text, "sddata")) << text;
  QZMol back;
  EXPECT_TRUE(QZReadMCMolJSON(*back, text.c_str())) << text;
}

TEST(MolJSONReaderTest, SmilesBuildsTheAtomsOfADocumentWithoutAtoms) {
  QZMol mol;
  // With no "atoms" member the SMILES supplies the atoms, in the order it lists them. The first
  // coordinate row therefore belongs to the oxygen, which gets x = 1.
  ASSERT_TRUE(QZReadMCMolJSON(*mol, Doc(R"("smiles":"OC","conformers":[{"dimension":2,"coords":[[1,2],[3,4]]}])")
                                        .c_str()));
  ASSERT_EQ(mol->NumAtoms(), 2u);
  float xyz[3];
  mol->GetCoords(AtomsOf(*mol)[0], xyz);
  EXPECT_EQ(AtomsOf(*mol)[0]->GetAtomicNum(), 8u);
  EXPECT_EQ(xyz[0], 1.0f);
  QZErrorCapture capture;
  QZMol bad;
  // A SMILES that cannot be parsed gives a warning only, and the read still succeeds.
  EXPECT_TRUE(QZReadMCMolJSON(*bad, Doc(R"("smiles":"C(")").c_str()));
  EXPECT_TRUE(Has(capture.Text(), "JSON: Failed to parse smiles"));
}

TEST(MolJSONReaderTest, AGraphMoleculeTakesTheActiveConformer) {
  // The third conformer is the active one, so a reader that simply took the first would give the
  // second atom x = 2 instead of 8.
  const std::string text = Doc(
      R"("atoms":[{},{}],"bonds":[{"atoms":[0,1]}],"conformers":[)"
      R"({"dimension":3,"coords":[[1,0,0],[2,0,0]],"groups":[{"gtype":"abs","atoms":[0]}]},)"
      R"({"dimension":3,"coords":[[5,0,0],[6,0,0]],"groups":[{"gtype":"or","atoms":[1]}]},)"
      R"({"active":true,"dimension":3,"coords":[[9,0,0],[8,0,1]],"groups":[{"gtype":"and","atoms":[1]}]}])");
  QZErrorCapture capture;
  QZGraphMol mol;
  ASSERT_TRUE(QZReadGraphMolJSON(*mol, text.c_str()));
  std::size_t warnings = 0;
  // The messages are counted one by one because the warning must come once for the whole molecule
  // and not once for each of the two conformers left out.
  for (const auto& message : capture.Messages())
    if (Has(message.text, "multiple conformers are ignored")) ++warnings;
  EXPECT_EQ(warnings, 1u);
  float xyz[3];
  mol->GetCoords(AtomsOf(*mol)[1], xyz);
  EXPECT_EQ(xyz[0], 8.0f);
  EXPECT_EQ(xyz[2], 1.0f);
  std::vector<unsigned> types;
  const std::unique_ptr<QZGroupIter> groups(mol->GetGroups());
  for (; groups->IsValid(); groups->Next()) types.push_back(groups->Target()->GetGroupType());
  // Two of the three groups remain. The active conformer holds only one, so a group from another
  // conformer is kept although its coordinates are not.
  EXPECT_EQ(types, (std::vector<unsigned>{1, 3}));
}

TEST(MolJSONReaderTest, NonFiniteCoordinatesReadBack) {
  QZMol mol;
  QZAtomBase* a = mol->NewAtom(6);
  const float xyz[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0f};
  mol->SetCoords(a, xyz);
  const std::string text = QZWriteMCMolJSONString(*mol);
  // NaN and Infinity are written as bare words, which standard JSON does not allow, so the reader
  // has to accept them as an extension.
  EXPECT_TRUE(Has(text, "[NaN,Infinity,1.0]")) << text;
  QZMol back;
  ASSERT_TRUE(QZReadMCMolJSON(*back, text.c_str())) << text;
  float read[3];
  back->GetCoords(AtomsOf(*back)[0], read);
  // NaN compares unequal even to itself, so an equality check could not be used here.
  EXPECT_TRUE(std::isnan(read[0]));
  EXPECT_TRUE(std::isinf(read[1]));
}

TEST(MolJSONWriterTest, DocumentsAreJSONThatOtherParsersRead) {
  std::vector<std::string> texts;
  for (const char* smiles : {"C[C@H](N)C(=O)O", "F/C=C/Cl", "[13CH3][O-].[Na+]", "C>>O", "c1ccccc1[*:2]"}) {
    QZMol mol;
    ASSERT_TRUE(QZReadSmiles(*mol, smiles));
    // Puts a quote, a backslash, a tab, a control character, a two-byte UTF-8 letter and angle
    // brackets into one string. The spaces after the hex escapes matter, because a hex escape
    // takes in all the hex digits that follow it.
    mol->SetTitle(std::string("q\"\\\t\x01 \xc3\xa9 <x> ") + smiles);
    QZAddSDData(*mol, "a\"b", "line\nline");
    // 1e300 is far beyond the range of a float, so the number must be written as a double.
    AtomsOf(*mol)[0]->SetData<double>("big", 1e300);
    for (const unsigned flags : {0x4397u, 0x57FFu, 0x7FFFu})
      texts.push_back(QZWriteMCMolJSONString(*mol, flags));
  }
  QZMol nonFinite;
  const float xyz[] = {std::numeric_limits<float>::quiet_NaN(), 1.0f, 2.0f};
  nonFinite->SetCoords(nonFinite->NewAtom(6), xyz);
  // Added last on purpose: the final check of the test looks at the last entry of strict and
  // expects this document to be the one that is not standard JSON.
  texts.push_back(QZWriteMCMolJSONString(*nonFinite));

  std::vector<bool> strict;
  for (const std::string& text : texts) {
    // One entry for each text, in the same order. It is true when the document has no NaN or
    // Infinity and so must pass a parser that follows the standard; the others skip the rapidjson
    // check below.
    strict.push_back(!Has(text, "NaN") && !Has(text, "Infinity"));
    if (!strict.back()) continue;
    rapidjson::Document standard;
    standard.Parse(text.c_str());
    EXPECT_FALSE(standard.HasParseError()) << text;
  }
  const std::vector<std::string> lines = JSONTest::PythonReads(texts, strict);
  // There must be one line for each text, otherwise the index used in the next loop would pair
  // lines with the wrong documents.
  ASSERT_EQ(lines.size(), texts.size());
  // A search from the right limited to position 0 matches only at the start, so this checks that
  // the line does not begin with ERROR.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].rfind("ERROR", 0), 0u) << texts[i];
  EXPECT_FALSE(strict.back());
}

// ------------------------------------------------------------------------ round trip

TEST(MolJSONRoundTripTest, MoleculesComeBackEqual) {
  const char* smiles[] = {"C[C@H](N)C(=O)O", "F/C=C/Cl", "c1ccncc1", "[NH4+].[Cl-]", "[13CH3][O-]"};
  for (const char* text : smiles) {
    QZMol mol;
    ASSERT_TRUE(QZReadSmiles(*mol, text));
    mol->SetTitle(text);
    QZAddSDData(*mol, "tag", "value");
    // The molecule and its conformer have separate titles. Different texts show that the reader
    // does not mix them up.
    mol->GetActive()->SetTitle("conf");
    AtomsOf(*mol)[0]->SetData<int>("label", 4);
    const std::string document = QZWriteMCMolJSONString(*mol);
    QZMol back;
    ASSERT_TRUE(QZReadMCMolJSON(*back, document.c_str())) << document;
    EXPECT_EQ(Canonical(*back), Canonical(*mol)) << document;
    EXPECT_STREQ(back->GetMolTitle(), text);
    EXPECT_STREQ(back->GetActive()->GetTitle(), "conf");
    EXPECT_TRUE(QZHasSDData(*back));
    EXPECT_EQ(AtomsOf(*back)[0]->GetData<int>("label"), 4);
    // Written again, the document is the same.
    EXPECT_EQ(QZWriteMCMolJSONString(*back), document);
    // The data-flow entry perceives what the document does not say.
    QZMol perceived;
    ASSERT_TRUE(QZMolFromJSON(*perceived, document));
    EXPECT_TRUE(perceived->IsPerceived(PerceivedFlag::Chirality));
    EXPECT_EQ(Canonical(*perceived), Canonical(*mol));
  }
}

TEST(MolJSONRoundTripTest, StereoApplyHelpersInvertTheStereoValues) {
  QZGraphMol mol;
  // Two stereo centres around a stereo double bond, so the values of atoms and bonds are tested
  // together, this time through the graph molecule's writer and reader.
  ASSERT_TRUE(QZReadSmiles(*mol, "C[C@@H](F)/C=C/[C@H](Cl)Br"));
  const std::string text = QZWriteGraphMolJSONString(*mol);
  // Either name will do here, as this only shows that the double bond's stereo was written at all.
  EXPECT_TRUE(Has(text, R"("stereo":"Trans")") || Has(text, R"("stereo":"Cis")")) << text;
  QZGraphMol back;
  ASSERT_TRUE(QZReadGraphMolJSON(*back, text.c_str()));
  // A centre or double bond read back the wrong way round would change the canonical SMILES, so
  // equality shows that the reader undoes what the writer did.
  EXPECT_EQ(Canonical(*back), Canonical(*mol));
  EXPECT_EQ(QZWriteGraphMolJSONString(*back), text);
}

}  // namespace
}  // namespace QZChem
