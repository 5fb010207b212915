/*
 * Matches a ring system against a sorted table of ready layouts and copies the layout found onto
 * its atoms. QZFindRingTemplate strips the molecule to a coarse form, writes its canonical SMILES
 * and searches the table with it, coarsening further after a miss. QZApplyRingTemplate takes the
 * index and hands the entry's coordinates to QZPlaceRingTemplateGeometry. Both calls must get the
 * same molecule, unchanged in between, since coordinates belong to atoms by their canonical
 * position in the form that gave the hit.
 */
#include "chem/depict/ring_templates.h"

#include <cstring>
#include <memory>
#include <vector>

#include "chem/depict/internal/ring_template_table.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/rings.h"
#include "chem/search/query_mol.h"
#include "chem/search/sub_search.h"
#include "chem/smiles/write_smiles.h"
#include "system/error_handler.h"
#include "system/iterator.h"

namespace QZChem {

namespace {

constexpr std::uint32_t kKeyFlavor = 64;        // canonical, nothing else
constexpr std::uint32_t kStereoKeyFlavor = 80;  // canonical with cis/trans marks
constexpr unsigned kCisTrans = 64;              // the stereo kind of double bonds

// Element class of the key: C, N (N, P, As), O (O, S, Se, Te) or Fe (the rest).
unsigned ElementClass(unsigned atomicNum) {
  switch (atomicNum) {
    case 6:
      return 6;
    case 7:
    case 15:
    case 33:
      return 7;
    case 8:
    case 16:
    case 34:
    case 52:
      return 8;
    default:
      return 26;
  }
}

unsigned Floor0(int v) { return v < 0 ? 0u : static_cast<unsigned>(v); }

// The implicit hydrogens of a normalised carbon: 4 - neighbours (0 from four on), less
// its double bonds when that does not go below 0.
unsigned CarbonHydrogens(const QZAtomBase& atom, bool lessDoubleBonds) {
  // Three neighbours and one double bond give 1 - 1 = 0. Four neighbours and one double bond would
  // give 0 - 1, so the 0 stays as it is.
  const int h = static_cast<int>(Floor0(4 - static_cast<int>(atom.GetExplicitDegree())));
  const int d = lessDoubleBonds ? static_cast<int>(QZCountDoubleBonds(atom)) : 0;
  return h - d >= 0 ? static_cast<unsigned>(h - d) : static_cast<unsigned>(h);
}

int LookupWith(const QZMolBase& mol, std::uint32_t flavor, std::string& smiles) {
  QZWriteSmiles(smiles, mol, flavor);
  return QZLookupRingTemplate(smiles);
}

// The stereo key is written with warnings held back: the writer may complain about
// marks the normalised system cannot keep.
int LookupStereoKey(const QZMolBase& mol, std::string& smiles) {
  auto& handler = QZSystem::QZGlobalErrorHandler;
  const std::uint32_t level = handler.GetLevel();
  handler.SetLevel(QZSystem::QZErrorLevel::Error);
  const int index = LookupWith(mol, kStereoKeyFlavor, smiles);
  handler.SetLevel(level);
  return index;
}

}  // namespace

unsigned QZCountDoubleBonds(const QZAtomBase& atom) {
  unsigned n = 0;
  for (std::unique_ptr<QZBondIter> it(atom.GetBonds()); it->IsValid(); it->Next())
    if (it->Target()->GetOrder() == 2) ++n;
  return n;
}

bool QZNormalizeRingSystemBonds(QZMolBase& mol) {
  QZAssignRingFlags(mol);
  bool kept = false;
  for (QZBondBase* bond : QZSystem::QZDrainIter(mol.GetBonds())) {
    bond->SetAromatic(false);
    // In a ring of 8 such a bond stays double, in a ring of 7 it becomes single. A kept bond has
    // still lost its aromatic flag.
    if (bond->GetOrder() == 2 && bond->HasStereoSpecified(kCisTrans) && QZBondSmallestRingSize(*bond) > 7) {
      kept = true;
      continue;
    }
    bond->SetOrder(1);
  }
  return kept;
}

bool QZNormalizeRingSystemAtoms(QZMolBase& mol) {
  bool hetero = false;
  for (QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) {
    atom->SetAromatic(false);
    atom->SetFormalCharge(0);
    atom->SetIsotope(0);
    const unsigned element = ElementClass(atom->GetAtomicNum());
    atom->SetAtomicNum(element);
    if (element != 6) hetero = true;
    const int degree = static_cast<int>(atom->GetExplicitDegree());
    int h = 0;
    if (element == 6) h = 4 - degree;
    else if (element == 7) h = 3 - degree;
    else if (element == 8) h = 2 - degree;
    h = static_cast<int>(Floor0(h));
    // Runs after the bonds are normalised, so only kept cis/trans bonds still cost a hydrogen: a
    // carbon with two neighbours and one such bond gets 2 - 1 = 1.
    const int d = static_cast<int>(QZCountDoubleBonds(*atom));
    atom->SetImplicitHCount(static_cast<unsigned>(h - d >= 0 ? h - d : h));
  }
  return hetero;
}

bool QZNitrogenToCarbon(QZMolBase& mol) {
  bool other = false;
  for (QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) {
    const unsigned z = atom->GetAtomicNum();
    if (z == 7) {
      atom->SetAtomicNum(6);
      // The count must follow the element: a nitrogen with two neighbours goes from 1 hydrogen to
      // 2, like a carbon in the same place.
      atom->SetImplicitHCount(CarbonHydrogens(*atom, true));
    } else if (z != 6) {
      other = true;
    }
  }
  return other;
}

bool QZAllAtomsToCarbon(QZMolBase& mol) {
  for (QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) {
    if (atom->GetAtomicNum() == 6) continue;
    atom->SetAtomicNum(6);
    atom->SetImplicitHCount(CarbonHydrogens(*atom, false));
  }
  return false;
}

void QZSaturateDoubleBonds(QZMolBase& mol) {
  for (QZBondBase* bond : QZSystem::QZDrainIter(mol.GetBonds())) {
    if (bond->GetOrder() != 2) continue;
    bond->SetOrder(1);
    // Gives back the hydrogen the double bond had cost at each end, so that the plain key can
    // match a ring of single bonds.
    for (QZAtomBase* end : {bond->GetBeginAtom(), bond->GetEndAtom()})
      end->SetImplicitHCount(end->GetImplicitHCount() + 1);
  }
}

int QZLookupRingTemplate(std::string_view smiles) {
  const std::span<const QZRingTemplateEntry> entries = QZRingTemplateEntries();
  int low = 0;
  // Signed bounds let an empty table start with high at -1, which skips the loop.
  int high = static_cast<int>(entries.size()) - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const std::string_view key(entries[static_cast<std::size_t>(middle)].smiles);
    const int c = smiles.compare(key);
    if (c == 0) return middle;
    if (c < 0) high = middle - 1;
    else low = middle + 1;
  }
  return -1;
}

int QZFindRingTemplate(QZMolBase& mol, std::string& smiles) {
  const bool stereo = QZNormalizeRingSystemBonds(mol);
  bool hetero = QZNormalizeRingSystemAtoms(mol);
  if (stereo) {
    // Heteroatoms become carbon before the stereo look-up, so stereo keys describe a carbon
    // skeleton with its double bonds. Clearing hetero leaves just one plain look-up after a miss.
    if (QZNitrogenToCarbon(mol)) QZAllAtomsToCarbon(mol);
    hetero = false;
    const int index = LookupStereoKey(mol, smiles);
    if (index >= 0) return index;
    QZSaturateDoubleBonds(mol);
  }
  int index = LookupWith(mol, kKeyFlavor, smiles);
  // From here up to two coarser keys follow. A ring system of carbon and nitrogen alone stops
  // after the first of them, as the all-carbon step would change nothing.
  if (index >= 0 || !hetero) return index;
  const bool other = QZNitrogenToCarbon(mol);
  index = LookupWith(mol, kKeyFlavor, smiles);
  if (index >= 0 || !other) return index;
  QZAllAtomsToCarbon(mol);
  return LookupWith(mol, kKeyFlavor, smiles);
}

void QZPlaceRingTemplateGeometry(QZMolBase& mol, std::span<const float> xy, std::span<const std::int8_t> flags,
                                 const QZAtomBase* const* sources) {
  // Coordinate pair k belongs to canonical atom k, so the reordering has to come before the atom
  // list is taken.
  QZCanonicalizeAtomOrder(mol);
  const std::vector<QZAtomBase*> atoms = QZSystem::QZDrainIter(mol.GetAtoms());
  const std::size_t n = atoms.size();
  if (xy.size() < 2 * n) return;
  auto place = [&](QZAtomBase& atom, std::size_t k) {
    const float p[3] = {xy[2 * k], xy[2 * k + 1], 0.0f};
    mol.SetCoords(&atom, p);
  };
  // Substituents: how many more neighbours the source atom has than its copy.
  bool substituted = false;
  std::vector<int> extraByAtom(mol.GetMaxAtomIdx(), 0);
  for (std::size_t k = 0; k < n; ++k) {
    // With sources given, every map index must be a valid position in it. An atom with four
    // neighbours in the source and two in the copy counts as having 2 substituents.
    const QZAtomBase* source = sources != nullptr ? sources[atoms[k]->GetMapIdx()] : nullptr;
    const int d = source == nullptr ? 0
                                    : static_cast<int>(source->GetExplicitDegree()) -
                                          static_cast<int>(atoms[k]->GetExplicitDegree());
    extraByAtom[atoms[k]->GetIdx()] = d > 0 ? d : 0;
    if (d > 0) substituted = true;
  }
  if (flags.size() < n || !substituted) {
    for (std::size_t k = 0; k < n; ++k) place(*atoms[k], k);
    return;
  }
  std::unique_ptr<QZQMolBase> query;
  // The ring system is searched for in itself, so each match is an automorphism, another way to
  // lay the same template over the atoms.
  QZNewQMol(query, mol, 1);
  if (!query || !query->BuildExpressions(0x240, 0)) return;
  const QZSubSearch search(*query);
  bool any = false;
  long best = 0;
  for (std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>> matches(search.Match(mol, false));
       matches && matches->IsValid(); matches->Next()) {
    const QZMatchBase& match = *matches->Target();
    std::vector<QZAtomBase*> targets;
    for (std::unique_ptr<QZSystem::QZIterBase<QZAtomMatchPair>> pairs(match.GetAtoms()); pairs->IsValid();
         pairs->Next())
      targets.push_back(pairs->Target()->target);
    if (targets.size() != n) continue;
    long score = 0;
    for (std::size_t p = 0; p < n; ++p) {
      // Bit 0 of a flag is the angle mark; the other bits, sign included, weigh substituents at
      // that position. Flag 5 gives weight 4 and flag -3 gives weight -4, so an atom with two
      // substituents there adds 8 or -8.
      const int w = static_cast<std::int8_t>(flags[p] & ~1);
      if (w != 0 && targets[p] != nullptr) score += static_cast<long>(w) * extraByAtom[targets[p]->GetIdx()];
    }
    // The first match is taken whatever its score, as scores can be negative. Later ones must be
    // strictly better, and then overwrite the earlier positions and integer types.
    if (any && score <= best) continue;
    any = true;
    best = score;
    for (std::size_t p = 0; p < n; ++p) {
      if (targets[p] == nullptr) continue;
      place(*targets[p], p);
      targets[p]->SetIntType(flags[p] & 1);
    }
  }
}

void QZApplyRingTemplate(QZMolBase& mol, int index, const QZAtomBase* const* sources) {
  const std::span<const QZRingTemplateEntry> entries = QZRingTemplateEntries();
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
  const QZRingTemplateEntry& entry = entries[static_cast<std::size_t>(index)];
  const std::span<const float> coords = QZRingTemplateCoords();
  const std::span<const std::int8_t> flags = QZRingTemplateFlags();
  const std::size_t n = mol.NumAtoms();
  // coordStart counts floats, not atoms: with 100 and 8 atoms the range is floats 100 to 115. A
  // range outside the table leaves the molecule as it was.
  if (entry.coordStart < 0 || static_cast<std::size_t>(entry.coordStart) + 2 * n > coords.size()) return;
  const std::span<const float> xy = coords.subspan(static_cast<std::size_t>(entry.coordStart), 2 * n);
  std::span<const std::int8_t> f;
  // A negative flagStart means the template has no flags; f stays empty and atoms are placed by
  // canonical order alone.
  if (entry.flagStart >= 0 && static_cast<std::size_t>(entry.flagStart) + n <= flags.size())
    f = flags.subspan(static_cast<std::size_t>(entry.flagStart), n);
  QZPlaceRingTemplateGeometry(mol, xy, f, sources);
}

}  // namespace QZChem
