// Real molecules through the graph-molecule record: each is read from SMILES, written,
// read back and compared atom by atom, bond by bond and by canonical SMILES with stereo.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "chem/binary/mol_records.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_handle.h"
#include "chem/model/stereo_kinds.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"
#include "system/error_handler.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::Canonical;
using Testing::ChemHandler;
using Testing::Drain;
using Testing::Images;
using Testing::OtherNeighbour;
using Testing::Input;
using Testing::Written;

// The first way the read molecule differs from the original, or "".
std::string Difference(const QZMolBase& original, const QZMolBase& read) {
  // Canonical SMILES does not depend on atom order, so it catches a changed structure or stereo
  // but not a reshuffled molecule. The loops below pair atoms and bonds by position and catch
  // that.
  if (Canonical(original) != Canonical(read)) return "canonical SMILES " + Canonical(read);
  const auto oa = Atoms(original);
  const auto ra = Atoms(read);
  // Equal counts must be settled first, because the loop indexes the read atoms with the
  // original's positions.
  if (oa.size() != ra.size()) return "atom count";
  for (std::size_t i = 0; i < oa.size(); ++i) {
    const QZAtomBase& o = *oa[i];
    const QZAtomBase& r = *ra[i];
    const std::string where = "atom " + std::to_string(i) + ": ";
    if (o.GetAtomicNum() != r.GetAtomicNum() || o.GetIsotope() != r.GetIsotope() ||
        o.GetFormalCharge() != r.GetFormalCharge() || o.GetImplicitHCount() != r.GetImplicitHCount() ||
        o.GetMapIdx() != r.GetMapIdx())
      return where + "element, isotope, charge, hydrogens or map";
    if (o.IsAromatic() != r.IsAromatic() || o.IsInRing() != r.IsInRing()) return where + "flags";
    // A stereo value only has meaning for a given order of neighbours. The original's order is
    // therefore taken once and translated to the read molecule's atoms through ra, so that both
    // sides answer the same question.
    const auto nbrs = Drain(o.GetAtoms());
    if (o.HasStereoSpecified(StereoKind::Atom) != r.HasStereoSpecified(StereoKind::Atom) ||
        o.GetStereo(nbrs, StereoKind::Atom) != r.GetStereo(Images(nbrs, ra), StereoKind::Atom))
      return where + "stereo";
  }
  const auto ob = Bonds(original);
  const auto rb = Bonds(read);
  if (ob.size() != rb.size()) return "bond count";
  for (std::size_t i = 0; i < ob.size(); ++i) {
    const QZBondBase& o = *ob[i];
    const QZBondBase& r = *rb[i];
    const std::string where = "bond " + std::to_string(i) + ": ";
    if (o.GetOrder() != r.GetOrder() || o.IsAromatic() != r.IsAromatic() || o.IsInRing() != r.IsInRing())
      return where + "order or flags";
    // The ends are compared with their direction, so a bond that comes back with begin and end
    // swapped counts as a difference.
    if (o.GetBeginIdx() != r.GetBeginIdx() || o.GetEndIdx() != r.GetEndIdx()) return where + "ends";
    // Bond stereo is asked relative to one further neighbour on each side of the bond. If either
    // end has none, the value comparison is skipped and only the specified flag is compared.
    QZAtomBase* atBegin = OtherNeighbour(o.GetBeginAtom(), o.GetEndAtom());
    QZAtomBase* atEnd = OtherNeighbour(o.GetEndAtom(), o.GetBeginAtom());
    if (o.HasStereoSpecified(StereoKind::Bond) != r.HasStereoSpecified(StereoKind::Bond)) return where + "stereo";
    if (atBegin != nullptr && atEnd != nullptr &&
        o.GetStereo({atBegin, atEnd}, StereoKind::Bond) != r.GetStereo(Images({atBegin, atEnd}, ra), StereoKind::Bond))
      return where + "stereo";
  }
  return "";
}

// Counts for one list of SMILES. The stereo counts come from the molecules as parsed, before
// writing, so they tell how much stereo the data put to the test.
struct Tally {
  unsigned molecules = 0, failures = 0, stereoAtoms = 0, stereoBonds = 0;
  unsigned hydrogenHydrides = 0;  // molecules left out, see below
};

// A hydrogen atom is always written as the bare symbol "H", which carries no hydrogens:
// a hydrogen atom with hydrogens of its own ("[HH]") does not come back as it was.
bool HasHydrogenWithHydrogens(const QZMolBase& mol) {
  for (const QZAtomBase* atom : Atoms(mol))
    if (atom->GetAtomicNum() == 1 && atom->GetImplicitHCount() != 0) return true;
  return false;
}

// Takes each SMILES through write, read and Difference, and reports every mismatch as a non-fatal
// failure. The global error level is raised for the run and put back before the return, so any new
// exit from the loop must still reach that restore.
Tally RoundTrip(const std::vector<std::string>& smiles) {
  const auto level = QZSystem::QZGlobalErrorHandler.GetLevel();
  QZSystem::QZGlobalErrorHandler.SetLevel(QZSystem::QZErrorLevel::Error);
  const auto handler = ChemHandler();
  Tally tally;
  for (const std::string& text : smiles) {
    QZGraphMol mol;
    // Text that does not parse is passed over without being counted. The callers' lower bounds on
    // molecules keep a run that skips nearly everything from passing.
    if (!QZReadSmiles(*mol, text)) continue;
    if (HasHydrogenWithHydrogens(*mol)) {
      ++tally.hydrogenHydrides;
      continue;
    }
    ++tally.molecules;
    // The flag adds 0 or 1, so this counts atoms with specified stereo.
    for (const QZAtomBase* atom : Atoms(*mol)) tally.stereoAtoms += atom->HasStereoSpecified(StereoKind::Atom);
    for (const QZBondBase* bond : Bonds(*mol)) tally.stereoBonds += bond->HasStereoSpecified(StereoKind::Bond);
    const std::string bytes = Written([&](auto& out) { QZWriteBinaryObjectByType(out, *mol, *handler); });
    QZGraphMol back;
    auto in = Input(bytes);
    const QZBReturn code = QZReadBinaryMolecule(*in, *back, *handler);
    // The molecules are compared only when the read succeeded. An empty reason means the round
    // trip held.
    const std::string why = code != QZBSuccess ? "code " + std::to_string(code) : Difference(*mol, *back);
    if (!why.empty()) {
      ++tally.failures;
      ADD_FAILURE() << text << ": " << why;
      // The loop stops at the eleventh failure, which keeps a broad breakage from flooding the
      // log. The tally then covers only part of the list.
      if (tally.failures > 10) break;
    }
  }
  QZSystem::QZGlobalErrorHandler.SetLevel(level);
  return tally;
}

// The fields of a line; a field in double quotes may hold the separator. Runs of
// blanks count as one separator.
std::vector<std::string> Fields(const std::string& line, char separator) {
  // Starting with one empty field keeps back() valid from the first character. The quotes
  // themselves are dropped: a,"b,c",d gives the three fields a, then b,c and then d.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      // With a blank as separator a new field starts only after a non-empty one, so leading blanks
      // vanish and two blanks act as one. With a comma every separator counts: a,,b keeps its
      // empty middle field, so later columns do not shift.
      if (separator != ' ' || !fields.back().empty()) fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// One field of each line after the first skip lines that is not a comment.
std::vector<std::string> Column(const char* path, std::size_t column, char separator, std::size_t skip = 0) {
  std::vector<std::string> out;
  // A file that cannot be opened yields no lines and so an empty result, which the tests take as a
  // reason to skip.
  std::ifstream in(path);
  std::size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    // The increment comes first in the condition, so skip counts lines of the file, blank and
    // comment lines included.
    if (number++ < skip || line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = Fields(line, separator);
    // Lines too short to have the column, or with nothing in it, add no entry, so positions in the
    // result are not line numbers.
    if (column < fields.size() && !fields[column].empty()) out.push_back(fields[column]);
  }
  return out;
}

TEST(MolRealDataTest, NciMolecules) {
  const char* path = "/usr/share/RDKit/Data/NCI/first_5K.smi";
  const auto smiles = Column(path, 0, ' ');
  if (smiles.empty()) GTEST_SKIP() << "rdkit-data is not installed: " << path;
  const Tally tally = RoundTrip(smiles);
  EXPECT_GT(tally.molecules, 4900u);
  EXPECT_EQ(tally.failures, 0u);
}

TEST(MolRealDataTest, WehiMolecules) {
  const char* path = "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv";
  const auto smiles = Column(path, 0, ',');
  if (smiles.empty()) GTEST_SKIP() << "rdkit-data is not installed: " << path;
  const Tally tally = RoundTrip(smiles);
  EXPECT_GT(tally.molecules, 1000u);
  EXPECT_EQ(tally.failures, 0u);
}

// PubChem examples with atom and bond stereo, charges and isotopes.
TEST(MolRealDataTest, PubChemExamples) {
  const char* path = "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/SubstructureFilter_HitTriaging_wPubChemExamples.csv";
  std::vector<std::string> smiles;
  // The file is read once per column, each time without its header line, and the molecules are
  // gathered column after column.
  for (const std::size_t column : {13, 15, 17, 19, 21})
    for (std::string& s : Column(path, column, ',', 1)) smiles.push_back(std::move(s));
  if (smiles.empty()) GTEST_SKIP() << "rdkit-data is not installed: " << path;
  const Tally tally = RoundTrip(smiles);
  EXPECT_GT(tally.molecules, 500u);
  // These bounds make sure that the stereo comparisons had real cases to work on.
  EXPECT_GT(tally.stereoAtoms, 50u);
  EXPECT_GT(tally.stereoBonds, 50u);
  EXPECT_EQ(tally.failures, 0u);
}

}  // namespace
}  // namespace QZChem
