// libFuzzer target for the SMILES reader and writer: any text must be read or refused
// with a report, never crash, hang or leak. What a molecule reader does after a
// successful parse (small-ring stereo clean-up, aromaticity with the default model) runs
// too, and chirality perception and the ring-stereo atoms on whatever the reader built;
// every molecule read is then written under a flavor chosen by the input and the text
// read back (canonical text must not change when written again from it, nor when the
// molecule's atoms and bonds come in another order, shuffled by a seed taken from the
// input), and written as SLN with the writer's flags from the last byte.
//
// The first byte chooses the options (bit 0 keep aromatic bond orders, bit 1 strict,
// bit 2 extended title), whether the text is read a second time into the same molecule
// (bit 3: appending to a molecule that already holds atoms and groups) and whether
// chirality perception marks carbon only (bit 4); its three high bits choose which atoms
// and bonds are deleted below. The second byte chooses the SMILES writer's flavor (bit 0
// isotopes, 1 hydrogens, 2 R groups and atom maps, 3 atom stereo, 4 bond stereo, 5
// canonical order, 6 Kekulé form with explicit bonds and bracketed hydrogens, 7
// attachment labels, dummy names and stereo groups). The rest is the SMILES.
//
// Each molecule then goes through the compact molecule (kind 3): the conversion,
// Compress, UnCompress, and deletions with a purge, done on the graph molecule too. At
// every step both must hold the same counts and the same neighbours for each atom; a
// difference stops the run.
//
// Each molecule also becomes a database molecule, graph kind 2 and, through QZMol,
// multi-conformer kind 5, and goes through Compress and UnCompress cycles with an edit
// (title, SD item, atom and bond) between them, a Compress that has nothing to write, and
// a copy made while compressed. After every cycle the molecule must hold what it held
// before it: counts, each atom's neighbours, title, SD data, groups and the number of
// generic items.
//
// A copy of each molecule of up to kLayoutLimit atoms is laid out in 2D (macrocycle
// switch from bit 2 of the last byte): every atom must get finite coordinates with z = 0
// and the molecule dimension 2. With the switch on, the hexagon patches of the macrocycle
// layout are built from the input too: up to 12 cells from pairs of the SMILES bytes, a
// few defects, and a spiral and starting shapes for a ring size from the second byte; their
// outlines must end within their bound, and congruence must hold both ways (and for a
// turned and shifted copy). A copy of each molecule with stereo goes through the
// writers' layout with its stereo checks and repairs (also on a drawing with every atom
// on one point) and through the writers' 2D preparation with each of its switches.
//
// A copy of each molecule read goes through residue perception, from nothing and then
// keeping every field it has, and its residues are listed.
//
// The three heavy checks (database forms, compact form, residue perception) reach most of
// the library, and each run of them costs the fuzzer far more than the reading: the two
// low bits of the last byte choose which run (0 database forms, 1 compact form, 2 residue
// perception, 3 all three), and only for SMILES of up to kHeavyLimit bytes. Inputs longer
// than kMaxInput bytes are skipped: a longer SMILES only repeats what a shorter one
// reaches, but the limit still takes the 5,000-atom chain of the seeds, which the screen
// features must walk without deep recursion. Recommended: -max_len=256.
//
// A copy of every molecule read is prepared for screening and counted by the molecule
// twin of every counted screen feature (paths, rings, branches, fragments and
// neighbourhoods included).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "chem/depict/hex_shape.h"
#include "chem/depict/layout_2d.h"
#include "chem/depict/layout_stereo.h"
#include "chem/formats/mdl_writer.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mini_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_handle.h"
#include "chem/model/predicates.h"
#include "chem/model/residue.h"
#include "chem/model/residue_atoms.h"
#include "chem/model/sd_data.h"
#include "chem/model/stereo_kinds.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/stereo_depiction.h"
#include "chem/residue/perceive_residues.h"
#include "chem/screen/screen_prepare.h"
#include "chem/screen/screen_twins.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/sln_writer.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_handler.h"

namespace {

namespace SMI = QZChem::QZOFlavor::SMI;

using QZChem::QZAtomBase;
using QZChem::QZBondBase;
using QZChem::QZMolBase;

// Each atom's neighbours by index, sorted (the compact chains list them in another order).
std::vector<std::vector<unsigned>> Neighbours(const QZMolBase& mol) {
  std::vector<std::vector<unsigned>> out;
  std::unique_ptr<QZChem::QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* atom = atoms->Target();
    std::vector<unsigned>& nbrs = out.emplace_back();
    std::unique_ptr<QZChem::QZAtomIter> it(atom->GetAtoms());
    for (; it->IsValid(); it->Next()) nbrs.push_back(it->Target()->GetIdx());
    if (nbrs.size() != atom->GetExplicitDegree()) std::abort();
    std::sort(nbrs.begin(), nbrs.end());
  }
  return out;
}

void ExpectSame(const QZMolBase& graph, const QZMolBase& mini) {
  if (graph.NumAtoms() != mini.NumAtoms() || graph.NumBonds() != mini.NumBonds()) std::abort();
  if (Neighbours(graph) != Neighbours(mini)) std::abort();
}

// Every stride-th element of the iterator, which it then deletes.
template <class T>
std::vector<T*> EveryNth(QZSystem::QZIterBase<T>* iter, unsigned stride, unsigned first) {
  std::unique_ptr<QZSystem::QZIterBase<T>> owned(iter);
  std::vector<T*> picked;
  for (unsigned i = 0; owned->IsValid(); owned->Next(), ++i)
    if (i % stride == first) picked.push_back(owned->Target());
  return picked;
}

// Deletes every stride-th atom and every (stride + 1)-th remaining bond, then purges.
void DeleteAndPurge(QZMolBase& mol, unsigned stride) {
  for (QZAtomBase* atom : EveryNth(mol.GetAtoms(), stride, 0)) mol.DeleteAtom(atom);
  for (QZBondBase* bond : EveryNth(mol.GetBonds(), stride + 1, 1)) mol.DeleteBond(bond);
  mol.PurgeDeleted();
}

void CheckCompactForm(QZMolBase& graph, unsigned stride) {
  const std::unique_ptr<QZMolBase> mini(QZChem::QZNewMolCopy(graph, 3));
  // A molecule the compact kind cannot hold comes back as a graph copy.
  if (mini->GetTypeId() != QZChem::QZMiniMol::TypeId()) return;
  ExpectSame(graph, *mini);
  mini->Compress();
  ExpectSame(graph, *mini);
  mini->UnCompress();
  ExpectSame(graph, *mini);
  DeleteAndPurge(graph, stride);
  DeleteAndPurge(*mini, stride);
  ExpectSame(graph, *mini);
  mini->Compress();
  ExpectSame(graph, *mini);
}

// What a database molecule must keep across a cycle.
struct Carried {
  unsigned atoms = 0, bonds = 0, groups = 0;
  std::size_t items = 0;
  std::vector<std::vector<unsigned>> neighbours;
  std::string title;
  std::vector<std::pair<std::string, std::string>> sd, activeSD;

  bool operator==(const Carried&) const = default;
};

std::vector<std::pair<std::string, std::string>> SDPairs(const QZSystem::QZBase& object) {
  std::unique_ptr<QZSystem::QZIterBase<QZChem::QZSDDataPair>> pairs(QZChem::QZGetSDDataPairCopies(object));
  std::vector<std::pair<std::string, std::string>> out;
  for (; pairs->IsValid(); pairs->Next()) out.emplace_back(pairs->Target()->tag, pairs->Target()->value);
  return out;
}

Carried CarriedBy(const QZMolBase& mol, const QZChem::QZMolBase* active) {
  Carried c;
  c.atoms = mol.NumAtoms();
  c.bonds = mol.NumBonds();
  c.groups = mol.NumGroups();
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> items(mol.GetDataIter());
  for (; items->IsValid(); items->Next()) ++c.items;
  c.neighbours = Neighbours(mol);
  c.title = mol.GetTitle();
  c.sd = SDPairs(mol);
  if (active != nullptr) c.activeSD = SDPairs(*active);
  return c;
}

// A title, an SD item and a carbon bonded to the first atom.
void EditDatabaseMolecule(QZMolBase& mol, unsigned round) {
  mol.SetTitle("cycle " + std::to_string(round));
  QZChem::QZAddSDData(mol, "cycle", std::to_string(round));
  QZAtomBase* first = nullptr;
  {
    std::unique_ptr<QZChem::QZAtomIter> atoms(mol.GetAtoms());
    if (atoms->IsValid()) first = atoms->Target();
  }
  QZAtomBase* added = mol.NewAtom(6);
  if (first != nullptr) mol.NewBond(first, added, 1);
}

// Cycles of Compress and UnCompress; `active` gives the active conformer of a
// multi-conformer molecule (null for kind 2).
template <class Active>
void CheckDatabaseCycles(QZMolBase& db, const QZMolBase& graph, Active active) {
  const auto carried = [&] { return CarriedBy(db, active()); };
  // Items with no binary form go with the first image; from then on nothing may change.
  Check(db.Compress() && !db.HasAtoms() && db.UnCompress());
  Check(db.NumAtoms() == graph.NumAtoms() && db.NumBonds() == graph.NumBonds());
  Check(Neighbours(db) == Neighbours(graph));
  Carried before = carried();
  Check(db.Compress() && db.Compress() && db.UnCompress());
  Check(carried() == before);
  for (unsigned round = 0; round < 2; ++round) {
    EditDatabaseMolecule(db, round);
    before = carried();
    Check(db.Compress() && db.UnCompress());
    Check(carried() == before);
    // Nothing to write: the store goes and comes back from the same image.
    Check(db.Compress() && db.NumGroups() == 0 && db.UnCompress());
    Check(carried() == before);
  }
  // A copy of a compressed molecule is compressed and holds the same molecule.
  Check(db.Compress());
  const std::unique_ptr<QZMolBase> copy(static_cast<QZMolBase*>(db.CreateCopy()));
  Check(!copy->HasAtoms() && copy->UnCompress() && db.UnCompress());
  Check(Neighbours(*copy) == before.neighbours && SDPairs(*copy) == before.sd && carried() == before);
}

void CheckDatabaseForms(const QZMolBase& graph) {
  const std::unique_ptr<QZMolBase> db(QZChem::QZNewMolCopy(graph, 2));
  CheckDatabaseCycles(*db, graph, [] { return nullptr; });
  QZChem::QZMol mc(graph, 5);
  CheckDatabaseCycles(*mc, graph, [&] { return mc->GetActive(); });
}

std::uint32_t FlavorOf(std::uint8_t byte) {
  const std::uint32_t bits[8] = {
      SMI::Isotopes,
      SMI::Hydrogens,
      SMI::RGroups | SMI::AtomMaps,
      SMI::AtomStereo,
      SMI::BondStereo,
      SMI::Canonical,
      SMI::Kekule | SMI::ExplicitBonds | SMI::BracketHydrogens,
      SMI::AttachmentLabels | SMI::DummyAtomNames | SMI::StereoGroups,
  };
  std::uint32_t flavor = 0;
  for (int i = 0; i < 8; ++i)
    if ((byte >> i & 1) != 0) flavor |= bits[i];
  return flavor;
}

// Whether two atoms of atomic number 0 share a map index an attachment label can carry:
// written as labels, "&1" twice reads back as one bond.
bool RepeatedLabel(const QZMolBase& mol) {
  std::vector<bool> seen(100, false);
  std::unique_ptr<QZChem::QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const unsigned map = atoms->Target()->GetMapIdx();
    if (atoms->Target()->GetAtomicNum() != 0 || map == 0 || map > 99) continue;
    if (seen[map]) return true;
    seen[map] = true;
  }
  return false;
}

// Whether a bond joins atoms of two reaction roles: the text writes it inside one section,
// and the atom across it reads back with that section's role.
bool BondAcrossRoles(const QZMolBase& mol) {
  std::unique_ptr<QZChem::QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZAtomBase* begin = bonds->Target()->GetBeginAtom();
    const QZAtomBase* end = bonds->Target()->GetEndAtom();
    if (begin != nullptr && end != nullptr && begin->GetRxnRole() != end->GetRxnRole()) return true;
  }
  return false;
}

// Whether a hydrogen atom has more than one bond (a bridge or a ring member).
bool BondedHydrogen(const QZMolBase& mol) {
  std::unique_ptr<QZChem::QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (atoms->Target()->GetAtomicNum() == 1 && atoms->Target()->GetExplicitDegree() > 1) return true;
  return false;
}

// A copy of the molecule with its atoms and bonds in an order shuffled from the seed.
std::unique_ptr<QZChem::QZGraphMolecule> Shuffled(const QZMolBase& mol, std::uint32_t seed) {
  auto copy = std::make_unique<QZChem::QZGraphMolecule>(mol);
  std::mt19937 random(seed);
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZChem::QZAtomIter> ai(copy->GetAtoms());
  for (; ai->IsValid(); ai->Next()) atoms.push_back(ai->Target());
  std::shuffle(atoms.begin(), atoms.end(), random);
  copy->OrderAtoms(atoms);
  std::vector<QZBondBase*> bonds;
  std::unique_ptr<QZChem::QZBondIter> bi(copy->GetBonds());
  for (; bi->IsValid(); bi->Next()) bonds.push_back(bi->Target());
  std::shuffle(bonds.begin(), bonds.end(), random);
  copy->OrderBonds(bonds);
  return copy;
}

// Writes the molecule under the flavor and reads the text back. Canonical text must come
// out the same when written again from what it reads back as, and when written from a
// copy of the molecule in another atom and bond order (when `stable` holds). Left
// out: the Kekulé form, whose double bonds are the ones the molecule holds and depend on
// the input; molecules read with aromatic bond orders kept, where an aromatic bond
// between atoms that are not aromatic reads back as a single bond; attachment labels of
// one map index written twice; reactions with a bond across two roles; reactions read a
// second time into the molecule that already held them, whose components within a role
// are not yet ordered canonically; and hydrogen atoms with two or more bonds, whose
// stereo neighbours are not yet ordered canonically.
void WriteAndReadBack(const QZMolBase& mol, std::uint32_t flavor, bool stable, bool appended, std::uint32_t seed) {
  std::string written;
  QZChem::QZWriteSmiles(written, mol, flavor);
  QZChem::QZSmilesParseOptions back;
  back.quiet = true;
  back.extendedTitle = true;
  QZChem::QZGraphMolecule again;
  if (!QZChem::QZReadSmiles(again, written, &back)) return;
  std::string rewritten;
  QZChem::QZWriteSmiles(rewritten, again, flavor);
  if ((flavor & SMI::AttachmentLabels) != 0 && RepeatedLabel(mol)) stable = false;
  if (mol.IsRxn() && (appended || BondAcrossRoles(mol))) stable = false;
  if (BondedHydrogen(mol)) stable = false;
  if (!stable || (flavor & SMI::Canonical) == 0 || (flavor & SMI::Kekule) != 0) return;
  if (rewritten != written) std::abort();
  std::string renumbered;
  QZChem::QZWriteSmiles(renumbered, *Shuffled(mol, seed), flavor);
  if (renumbered != written) std::abort();
}

// A seed from the input's bytes.
std::uint32_t SeedOf(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// Lays out a copy of the molecule and checks the coordinates.
void CheckLayout(const QZMolBase& mol, bool macrocycles) {
  QZChem::QZGraphMolecule laid(mol);
  if (!QZChem::QZGenerate2DCoords(laid, macrocycles)) return;
  if (laid.NumAtoms() != 0 && laid.GetDimension() != 2) std::abort();
  std::unique_ptr<QZChem::QZAtomIter> atoms(laid.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    double xyz[3];
    laid.GetCoords(atoms->Target(), xyz);
    if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || xyz[2] != 0.0) std::abort();
  }
}

// Hexagon patches from the input bytes: outlines end, corner counts and outer points stay
// on the lattice, congruence is symmetric.
void CheckHexShapes(const std::uint8_t* data, std::size_t size) {
  using QZChem::QZHexShape;
  const auto checkOutline = [](const QZHexShape& shape) {
    const std::vector<QZChem::QZHexVertex> outline = shape.Outline();
    if (outline.size() > (3 * shape.Cells().size() + 3) * 2) std::abort();
    for (const int corners : shape.CornerProfile(outline))
      if (corners < 0 || corners > 3) std::abort();
    for (const QZChem::QZHexVertex& v : outline) {
      const QZChem::QZHexVertex out = shape.OuterPoint(v);
      if (std::abs(out.a + out.b + out.c) != 1) std::abort();
    }
  };
  QZHexShape shape;
  for (std::size_t i = 2; i + 1 < size && i < 26; i += 2)
    shape.AddCell({static_cast<int>(data[i] % 9) - 4, static_cast<int>(data[i + 1] % 9) - 4});
  for (unsigned d = 0; d < (data[0] >> 5) % 4; ++d) shape.AddDefect();
  checkOutline(shape);
  QZHexShape turned;
  for (const QZChem::QZHexCell& c : shape.Cells()) turned.AddCell({c.q + c.r + 3, -c.q - 2});
  if (!QZChem::QZHexShapesCongruent(shape, turned) || !QZChem::QZHexShapesCongruent(turned, shape)) std::abort();
  const std::vector<QZHexShape> variants = QZChem::QZHexShapeVariants(shape);
  for (const QZHexShape& v : variants) {
    checkOutline(v);
    if (QZChem::QZHexShapesCongruent(shape, v) != QZChem::QZHexShapesCongruent(v, shape)) std::abort();
  }
  const std::vector<QZHexShape> unique = QZChem::QZUniqueHexShapes(variants);
  for (std::size_t i = 1; i < unique.size(); ++i)
    if (QZChem::QZHexShapesCongruent(unique[0], unique[i]) != QZChem::QZHexShapesCongruent(unique[i], unique[0]))
      std::abort();
  const unsigned n = 9 + data[1] % 56;
  checkOutline(QZHexShape::MakeSpiral(n));
  for (const QZHexShape& candidate : QZChem::QZMakeHexShapeCandidates(n)) checkOutline(candidate);
}

bool HasStereo(const QZMolBase& mol) {
  std::unique_ptr<QZChem::QZAtomIter> atoms(mol.GetAtoms(QZChem::QZHasAtomStereoSpecified(QZChem::StereoKind::Atom)));
  if (atoms->IsValid()) return true;
  std::unique_ptr<QZChem::QZBondIter> bonds(mol.GetBonds(QZChem::QZHasBondStereoSpecified(QZChem::StereoKind::Bond)));
  return bonds->IsValid();
}

// The layout for writers with its stereo checks and repairs, on a fresh drawing and on a
// crushed one (every atom on one point), and the writers' preparation with each
// combination of its two switches.
void CheckStereoLayout(const QZMolBase& mol) {
  if (!HasStereo(mol)) return;
  QZChem::QZGraphMolecule laid(mol);
  QZChem::QZLayout2DWithStereoCheck(laid);
  if (laid.NumAtoms() != 0) {
    const std::vector<double> origin(3 * (static_cast<std::size_t>(laid.GetMaxAtomIdx()) + 1), 0.0);
    laid.SetCoords(origin.data());
    laid.SetDimension(2);
    QZChem::QZRepairAtomStereoDepiction(laid);
    QZChem::QZRepairBondStereoDepiction(laid);
  }
  for (unsigned options = 0; options < 4; ++options) {
    QZChem::QZGraphMolecule written(mol);
    QZChem::QZGenerate2DForWriting(written, (options & 1) != 0, (options & 2) != 0);
  }
}

constexpr std::size_t kMaxInput = 8192;
constexpr unsigned kLayoutLimit = 300;
constexpr std::size_t kHeavyLimit = 256;

// A copy of the molecule prepared for screening goes through the molecule twin of every
// counted screen feature.
void CountScreenFeatures(const QZChem::QZGraphMolecule& mol) {
  static const std::vector<QZChem::Testing::Twin> twins = QZChem::Testing::MakeTwins();
  QZChem::QZGraphMolecule prepared(mol);
  QZChem::QZScreenSuppressHydrogens(prepared);
  QZChem::QZScreenPerceiveMolecule(prepared);
  for (const auto& twin : twins) twin.mol(prepared);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > kMaxInput) return 0;
  QZFuzzQuietWarnings();

  const std::uint8_t mode = data[0];
  const std::uint32_t flavor = FlavorOf(data[1]);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  QZChem::QZSmilesParseOptions options;
  options.keepAromaticBondOrders = (mode & 1) != 0;
  options.strict = (mode & 2) != 0;
  options.quiet = true;
  options.extendedTitle = (mode & 4) != 0;

  QZChem::QZGraphMolecule mol;
  const int rounds = (mode & 8) != 0 ? 2 : 1;
  bool read = false;
  for (int round = 0; round < rounds; ++round) read = QZChem::QZReadSmiles(mol, text, &options);
  QZChem::QZPerceiveChirality(mol, (mode & 16) != 0);
  {
    std::unique_ptr<QZChem::QZAtomIter> ring(QZChem::QZGetRingStereoAtoms(mol));
    for (; ring->IsValid(); ring->Next()) (void)ring->Target()->IsChiral();
  }
  std::string sln;
  QZChem::QZWriteSLN(sln, mol, data[size - 1]);
  if (read) WriteAndReadBack(mol, flavor, !options.keepAromaticBondOrders, rounds == 2, SeedOf(data, size));
  if (mol.NumAtoms() <= kLayoutLimit) {
    CheckLayout(mol, (data[size - 1] & 4) != 0);
    CheckStereoLayout(mol);
  }
  if ((data[size - 1] & 4) != 0) CheckHexShapes(data, size);
  if (read) CountScreenFeatures(mol);
  if (text.size() > kHeavyLimit) return 0;
  const unsigned heavy = data[size - 1] & 0x3;
  // Taken before the compact form's deletions.
  std::optional<QZChem::QZGraphMolecule> perceived;
  if (heavy >= 2) perceived.emplace(mol);
  if (heavy == 0 || heavy == 3) CheckDatabaseForms(mol);
  if (heavy == 1 || heavy == 3) CheckCompactForm(mol, 2 + (mode >> 5) % 5);
  if (heavy < 2) return 0;

  QZChem::QZPerceiveResidues(*perceived, 0);
  QZChem::QZPerceiveResidues(*perceived, QZChem::QZPerceiveResiduesKeep::All);
  std::unique_ptr<QZSystem::QZIterBase<QZChem::QZResidue>> residues(QZChem::QZGetResidues(*perceived));
  for (; residues->IsValid(); residues->Next()) (void)residues->Target()->GetResidueNumber();
  return 0;
}
