// libFuzzer target for canonical ranking and the SMILES writer's vocabulary on any
// molecule the SMILES reader builds: hydrogen folding, attachment points, ranking with
// tie-breaking, tetrahedral marks, atom and bond tokens and QZCanonicalizeAtomOrder must
// never crash, hang or leak, and tie-breaking must leave class positions 0 .. n-1.
//
// The first two bytes are the writer's flavor (low byte first; bit 15 chooses the
// isotope ranking); the rest is the SMILES.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/perceive/canon_hydrogens.h"
#include "chem/perceive/canon_rank.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_flavor.h"
#include "chem/smiles/smiles_tokens.h"
#include "chem/smiles/smiles_writer_state.h"
#include "system/error_handler.h"

namespace {

using namespace QZChem;
namespace SMI = QZOFlavor::SMI;

void RankAndWrite(const QZMolBase& mol, std::uint32_t flavor, bool isotopes) {
  QZSmilesWriter writer(mol, flavor & SMI::All);
  QZCanonRanking& state = writer.ranking;
  if ((flavor & SMI::Hydrogens) != 0)
    QZCanonLoadImplicitHCounts(state);
  else
    QZCanonFoldExplicitHydrogens(state, (flavor & SMI::Isotopes) != 0, (flavor & SMI::AtomStereo) != 0,
                                 (flavor & SMI::BondStereo) != 0);
  if ((flavor & SMI::AttachmentLabels) != 0) writer.MarkAttachmentAtoms();
  state.AddAtomsInState(1u << CanonAtomState::Unvisited | 1u << CanonAtomState::AttachmentPoint);
  if (isotopes)
    QZCanonRankAtomsWithIsotopes(state);
  else
    QZCanonRankAtoms(state);
  state.ReleaseRingProfiles();
  QZCanonBreakTies(state, QZCanonCompareNeighbours);
  for (std::uint32_t p = 0; p < state.NumOrdered(); ++p) {
    const QZCanonAtomRecord& rec = state.AtomRecord(*state.Order()[p]);
    Check(rec.classPosition == static_cast<std::int32_t>(p) && rec.classSize == 1);
  }
  // Visit numbers in rank order, every ordinary bond crossed from its earlier atom.
  for (std::uint32_t p = 0; p < state.NumOrdered(); ++p)
    state.AtomRecord(*state.Order()[p]).visitNumber = static_cast<std::int32_t>(p + 1);
  std::int32_t bondVisit = 0;
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    QZCanonBondRecord& rec = state.BondRecord(*bond);
    const QZAtomBase* a = bond->GetBeginAtom();
    const QZAtomBase* b = bond->GetEndAtom();
    if (rec.kind != CanonBondKind::Ordinary || a == nullptr || b == nullptr) continue;
    const bool aFirst = state.AtomRecord(*a).visitNumber <= state.AtomRecord(*b).visitNumber;
    rec.visitNumber = ++bondVisit;
    rec.kind = static_cast<std::int32_t>((aFirst ? a : b)->GetIdx());
    rec.direction = static_cast<std::uint32_t>(bondVisit % 3);
  }
  writer.SetChiralityMarks();
  for (std::uint32_t p = 0; p < state.NumOrdered(); ++p) {
    const QZAtomBase& atom = *state.Order()[p];
    const QZCanonAtomRecord& rec = state.AtomRecord(atom);
    QZWriteSmilesAtom(writer.text, atom, rec.implicitHCount, rec.writerMark, flavor);
    std::unique_ptr<QZBondIter> own(atom.GetBonds());
    for (; own->IsValid(); own->Next())
      QZWriteSmilesBond(writer.text, *own->Target(), writer.BondDirection(atom, *own->Target()), flavor);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  QZFuzzQuietWarnings();

  const std::uint32_t flavor = data[0] | static_cast<std::uint32_t>(data[1]) << 8;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  QZSmilesParseOptions options;
  options.quiet = true;
  options.extendedTitle = true;
  QZGraphMolecule mol;
  if (!QZReadSmiles(mol, text, &options)) return 0;
  RankAndWrite(mol, flavor, (flavor & 0x8000) != 0);
  QZCanonicalizeAtomOrder(mol);
  return 0;
}
