#include "chem/cif/mmcif_read.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/internal/chem_comp.h"
#include "chem/cif/internal/mmcif_records.h"
#include "chem/cif/internal/stated_data.h"
#include "chem/cif/mmcif_names.h"
#include "chem/io/mol_istream.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol_factory.h"
#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"
#include "chem/perceive/connectivity.h"
#include "chem/model/cif_block.h"
#include "chem/model/mol.h"
#include "chem/model/tag_data.h"
#include "system/error_handler.h"
#include "system/string_edit.h"
#include "system/string_split.h"

namespace QZChem {

bool QZReadChemCompBlock(qzmolistream& /*stream*/, QZMolBase& mol, const std::string& blockName,
                         const std::string& blockText) {
  QZSystem::QZGlobalErrorHandler.Debug("Reading datablock: %s", blockName.c_str());
  try {
    QZChemComp comp;
    if (!QZParseChemCompFile(blockText, comp)) {
      QZSystem::QZGlobalErrorHandler.Warning(
          "Content does not follow the expected form for a chemical component CIF file.");
      return false;
    }
    if (comp.name.empty()) {
      std::vector<std::string> pieces;
      QZSystem::QZSplitString(pieces, blockName, "_", true);
      comp.name = pieces.size() >= 2 ? pieces[1] : blockName;
    }
    if (!QZChemCompToMolecule(mol, comp)) return false;
    QZCIFMetadata header(blockText);
    header.RemoveCategory("_chem_comp_atom.");
    header.RemoveCategory("_chem_comp_bond.");
    QZSetCIFBlock(mol, header.ToText());
    return true;
  } catch (const std::exception& error) {
    QZSystem::QZGlobalErrorHandler.Warning(
        "Failed to parse Chem Comp file, header data is potentially incomplete or corrupted: %s", error.what());
  }
  return false;
}

namespace {

using QZSystem::QZGlobalErrorHandler;

constexpr unsigned kReadAllAltLocs = 0x40;

std::string PaddedResidueName(const std::string& name) {
  return name.size() < 3 ? std::string(3 - name.size(), ' ') + name : name;
}

bool ReadsAltLoc(char altLoc, unsigned flavor) {
  return (flavor & kReadAllAltLocs) != 0 || altLoc == '\0' || altLoc == ' ' || altLoc == 'A' || altLoc == '!';
}

// The six values times 10^4, rounded; false when their trace is 0 or a value does not
// fit an int.
bool AnisouValues(const float (&u)[6], int (&out)[6]) {
  if (u[0] + u[1] + u[2] == 0.0f) return false;
  for (int i = 0; i < 6; ++i) {
    const double value = std::round(static_cast<double>(u[i]) * 10000.0);
    if (!(value >= INT_MIN && value <= INT_MAX)) return false;
    out[i] = static_cast<int>(value);
  }
  return true;
}

double Finite(double value) { return std::isnan(value) ? 0.0 : value; }

QZResidue MakeResidue(const QZMMCIFAtomRecord& record, int modelNumber, int fragment) {
  QZResidue residue;
  residue.SetName(PaddedResidueName(record.residueName));
  residue.SetOccupancy(record.occupancy);
  residue.SetBFactor(record.bFactor);
  residue.SetResidueNumber(record.seqNum);
  residue.SetSerialNumber(record.serial);
  residue.SetModelNumber(modelNumber);
  residue.SetFragmentNumber(fragment);
  residue.SetAltLoc(record.altLoc != '\0' ? record.altLoc : ' ');
  residue.SetInsertCode(record.insertCode);
  residue.SetHetero(record.hetero);
  residue.SetSeqIndex(record.labelSeq);
  residue.SetSubChainID(record.subChain);
  residue.SetChainID(record.chain);
  residue.SetEntityID(record.entity);
  return residue;
}

// With markStated the atom is marked when the file gives its charge (stated_data.h).
void AddAtom(QZMolBase& mol, const QZMMCIFAtomRecord& record, const QZResidue& residue, bool markStated) {
  QZAtomBase* atom = mol.NewAtom(record.atomicNum);
  if (atom == nullptr) return;
  QZSetPaddedAtomName(*atom, record.name);
  const double xyz[3] = {Finite(record.x), Finite(record.y), Finite(record.z)};
  mol.SetCoords(atom, xyz);
  atom->SetFormalCharge(record.charge);
  if (markStated && record.chargeStated) QZMarkStatedCharge(*atom);
  int u[6];
  if (AnisouValues(record.aniso, u)) QZSetANISOU(*atom, u[0], u[1], u[2], u[3], u[4], u[5]);
  QZAtomSetResidue(*atom, residue);
}

// The atoms of a molecule by the addresses `_struct_conn` partners give: by label
// numbering and by author numbering, each with chain, atom name and alternate location.
class PartnerIndex {
 public:
  explicit PartnerIndex(const QZMolBase& mol) {
    std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
    for (; it->IsValid(); it->Next()) {
      QZAtomBase* atom = it->Target();
      const QZResidue& r = QZAtomGetResidue(*atom);
      const std::string name = QZSystem::QZTrimSpaces(atom->GetName());
      const std::size_t at = atoms_.size();
      atoms_.push_back(atom);
      byLabel_[Key(r.GetSeqIndex(), ' ', r.GetChainID(), r.GetName(), name, r.GetAltLoc())].push_back(at);
      byAuthor_[Key(r.GetResidueNumber(), r.GetInsertCode(), r.GetChainID(), r.GetName(), name, r.GetAltLoc())]
          .push_back(at);
    }
  }

  // The first atom of the molecule that is the partner and is not the atom to skip.
  QZAtomBase* Find(const QZMMCIFPartnerRecord& p, const QZMMCIFPartnerRecord* skip) const {
    if (!p.atomFound) return nullptr;
    const std::string name = QZSystem::QZTrimSpaces(p.atomName);
    std::size_t best = atoms_.size();
    const auto consider = [&](const std::unordered_map<std::string, std::vector<std::size_t>>& index,
                              const std::string& key) {
      const auto it = index.find(key);
      if (it == index.end()) return;
      for (std::size_t at : it->second) {
        if (at >= best) break;
        if (Matches(*atoms_[at], p) && (skip == nullptr || !Matches(*atoms_[at], *skip))) {
          best = at;
          break;
        }
      }
    };
    if (p.labelSeq != -1) consider(byLabel_, Key(p.labelSeq, ' ', p.chain, p.residueName, name, p.altLoc));
    if (p.hasSeqNum) consider(byAuthor_, Key(p.seqNum, p.insertCode, p.chain, p.residueName, name, p.altLoc));
    return best < atoms_.size() ? atoms_[best] : nullptr;
  }

  static bool Matches(const QZAtomBase& atom, const QZMMCIFPartnerRecord& p) {
    if (!p.atomFound) return false;
    const QZResidue& r = QZAtomGetResidue(atom);
    if (r.GetChainID() != p.chain || r.GetName() != p.residueName || r.GetAltLoc() != p.altLoc ||
        !QZHasPaddedAtomName(atom, p.atomName))
      return false;
    return (p.labelSeq != -1 && p.labelSeq == r.GetSeqIndex()) ||
           (p.hasSeqNum && p.seqNum == r.GetResidueNumber() && p.insertCode == r.GetInsertCode());
  }

 private:
  static std::string Key(int number, char code, const std::string& chain, const std::string& residue,
                         const std::string& atom, char altLoc) {
    std::string key = std::to_string(number);
    key += '\x1f';
    key += code;
    for (const std::string* part : {&chain, &residue, &atom}) {
      key += '\x1f';
      key += *part;
    }
    key += '\x1f';
    key += altLoc;
    return key;
  }

  std::vector<QZAtomBase*> atoms_;
  std::unordered_map<std::string, std::vector<std::size_t>> byLabel_;
  std::unordered_map<std::string, std::vector<std::size_t>> byAuthor_;
};

void AddConnectionBonds(QZMolBase& mol, const std::vector<QZMMCIFConnectionRecord>& connections) {
  if (connections.empty()) return;
  const unsigned before = mol.NumBonds();
  // Built on the first connection that needs it: files whose connections are all metal
  // coordinations and hydrogen bonds need none.
  std::optional<PartnerIndex> index;
  for (const QZMMCIFConnectionRecord& connection : connections) {
    if (!connection.partner1.residueFound || !connection.partner2.residueFound) continue;
    if (connection.type == QZMMCIFConnectionType::MetalCoordination) {
      QZGlobalErrorHandler.Debug("Ignoring metal bond link record");
      continue;
    }
    if (connection.type == QZMMCIFConnectionType::HydrogenBond) {
      QZGlobalErrorHandler.Debug("Ignoring hydrogen bond link record");
      continue;
    }
    if (!index) index.emplace(mol);
    QZAtomBase* a1 = index->Find(connection.partner1, nullptr);
    QZAtomBase* a2 = index->Find(connection.partner2, &connection.partner1);
    if (a1 == nullptr || a2 == nullptr || !QZFormLinkBond(a1, a2, mol))
      QZGlobalErrorHandler.Debug("Failed to find atoms matching LINK %s", connection.name.c_str());
  }
  if (mol.NumBonds() > before)
    QZGlobalErrorHandler.Debug("Generated %i bonds from LINK records", static_cast<int>(mol.NumBonds() - before));
}

// The bond orders connections state, over those of the components: a bond within a
// residue whose order differs from its component's (or that its component lacks) is
// written as a connection of that order. The bond is made when it is not there (within a
// residue only: between residues QZFormLinkBond judges), and its order is the file's.
void ApplyStatedConnectionOrders(QZMolBase& mol, const std::vector<QZMMCIFConnectionRecord>& connections) {
  std::optional<PartnerIndex> index;
  for (const QZMMCIFConnectionRecord& connection : connections) {
    if (connection.order == 0 || !connection.partner1.residueFound || !connection.partner2.residueFound) continue;
    if (!index) index.emplace(mol);
    QZAtomBase* a1 = index->Find(connection.partner1, nullptr);
    QZAtomBase* a2 = index->Find(connection.partner2, &connection.partner1);
    if (a1 == nullptr || a2 == nullptr || a1 == a2) continue;
    QZBondBase* bond = mol.GetBond(a1, a2);
    if (bond == nullptr) {
      if (!QZSameResidue(QZAtomGetResidue(*a1), QZAtomGetResidue(*a2))) continue;
      bond = mol.NewBond(a1, a2, connection.order);
      if (bond == nullptr) continue;
    }
    bond->SetOrder(connection.order);
    bond->SetData<bool>(QZGetMMCIFSpecBondFlagTag(), true);
  }
}

void AddComponentBonds(QZMolBase& mol, const std::vector<QZChemComp>& comps) {
  if (comps.empty()) return;
  const unsigned before = mol.NumBonds();
  // The components of each name, in block order, so that a residue meets only its own.
  std::unordered_map<std::string, std::vector<QZChemComp>> byName;
  for (const QZChemComp& comp : comps) byName[comp.name].push_back(comp);
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZAtomIter> it(mol.GetAtoms());
  for (; it->IsValid(); it->Next()) atoms.push_back(it->Target());
  std::size_t start = 0;
  while (start < atoms.size()) {
    const QZResidue& residue = QZAtomGetResidue(*atoms[start]);
    std::size_t end = start + 1;
    while (end < atoms.size() && QZSameResidue(QZAtomGetResidue(*atoms[end]), residue)) ++end;
    const auto named = byName.find(residue.GetName());
    if (named != byName.end()) {
      const std::vector<QZAtomBase*> run(atoms.begin() + static_cast<std::ptrdiff_t>(start),
                                         atoms.begin() + static_cast<std::ptrdiff_t>(end));
      QZApplyChemCompBonds(mol, run, named->second, residue);
    }
    start = end;
  }
  if (mol.NumBonds() > before)
    QZGlobalErrorHandler.Debug("Generated %i bonds from chem_comp_bond records",
                               static_cast<int>(mol.NumBonds() - before));
}

// The amide bonds: an N and a C (by their PDB atom names) closer than 1.5 A, not yet
// bonded, in residues numbered one apart (chains are not compared) and not of two
// different alternate locations. The N atoms are filed by residue number and by cell
// (1.5 A wide), so that each C meets only the N atoms of the two numbers beside its own
// in the cells around it. The candidates are counted before any pair is tried: atoms
// piled more densely than in any structure, with more candidates than the budget, get no
// amide bonds and a warning, as bonding by distance refuses them.
class AmideBonds {
 public:
  explicit AmideBonds(QZMolBase& mol) : mol_(mol) {}

  void Make() {
    const unsigned before = mol_.NumBonds();
    Collect();
    if (carbons_.empty() || nitrogens_.empty()) return;
    File();
    const std::uint64_t budget = kCandidatesPerCarbon * carbons_.size() + kCandidatesExtra;
    std::uint64_t candidates = 0;
    for (const End& c : carbons_) {
      ForEachRange(c, [&](Range range) { candidates += range.second - range.first; });
      if (candidates > budget) {
        QZGlobalErrorHandler.Warning(
            "%zu N and C atoms are packed too densely to find amide bonds by distance (more than %llu candidate "
            "pairs); no amide bonds made",
            carbons_.size() + nitrogens_.size(), static_cast<unsigned long long>(budget));
        return;
      }
    }
    std::vector<std::pair<const End*, const End*>> found;
    for (const End& c : carbons_)
      ForEachRange(c, [&](Range range) {
        for (std::uint32_t k = range.first; k < range.second; ++k) {
          const End& n = nitrogens_[k];
          if (!Close(c, n) || !QZAtomsAltLocCompatible(*c.atom, *n.atom, true)) continue;
          found.push_back(c.order < n.order ? std::make_pair(&c, &n) : std::make_pair(&n, &c));
        }
      });
    // In the molecule's order, the earlier atom first.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
      return x.first->order != y.first->order ? x.first->order < y.first->order : x.second->order < y.second->order;
    });
    for (const auto& [a, b] : found)
      if (mol_.GetBond(a->atom, b->atom) == nullptr) mol_.NewBond(a->atom, b->atom, 1);
    if (mol_.NumBonds() > before)
      QZGlobalErrorHandler.Debug("Generated %i amide bonds", static_cast<int>(mol_.NumBonds() - before));
  }

 private:
  static constexpr double kCutoff = 1.5;
  // In a structure a C meets one or two N atoms in reach of its numbers, a few more where
  // chains of one numbering lie side by side.
  static constexpr std::uint64_t kCandidatesPerCarbon = 64;
  static constexpr std::uint64_t kCandidatesExtra = std::uint64_t{1} << 16;

  struct Cell {
    std::int64_t number;  // the residue number
    std::int64_t x, y, z;
    bool operator==(const Cell&) const = default;
    bool operator<(const Cell& o) const { return std::tie(number, x, y, z) < std::tie(o.number, o.x, o.y, o.z); }
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const {
      std::size_t h = std::hash<std::int64_t>()(c.number);
      for (const std::int64_t v : {c.x, c.y, c.z})
        h ^= std::hash<std::int64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
      return h;
    }
  };
  struct End {
    QZAtomBase* atom;
    float xyz[3];
    Cell cell;
    std::uint32_t order;  // the atom's place in the molecule
  };
  using Range = std::pair<std::uint32_t, std::uint32_t>;  // of the filed N atoms

  // Saturated far beyond any coordinate: such atoms share cells, and only the distance
  // test decides.
  static std::int64_t CellIndex(float value) {
    constexpr double kLimit = 1e12;
    return static_cast<std::int64_t>(std::clamp(std::floor(static_cast<double>(value) / kCutoff), -kLimit, kLimit));
  }

  void Collect() {
    std::uint32_t order = 0;
    std::unique_ptr<QZAtomIter> it(mol_.GetAtoms());
    for (; it->IsValid(); it->Next(), ++order) {
      QZAtomBase* atom = it->Target();
      const unsigned index = QZGetPDBAtomIndex(*atom);
      if (index != kNitrogen && index != kCarbon) continue;
      End end{atom, {0.0f, 0.0f, 0.0f}, {}, order};
      mol_.GetCoords(atom, end.xyz);
      if (!std::isfinite(end.xyz[0]) || !std::isfinite(end.xyz[1]) || !std::isfinite(end.xyz[2])) continue;
      end.cell = {QZAtomGetResidue(*atom).GetResidueNumber(), CellIndex(end.xyz[0]), CellIndex(end.xyz[1]),
                  CellIndex(end.xyz[2])};
      (index == kNitrogen ? nitrogens_ : carbons_).push_back(end);
    }
  }

  // The N atoms in the order of their cells, and the range of each cell.
  void File() {
    std::stable_sort(nitrogens_.begin(), nitrogens_.end(), [](const End& a, const End& b) { return a.cell < b.cell; });
    for (std::uint32_t k = 0; k < nitrogens_.size();) {
      std::uint32_t end = k + 1;
      while (end < nitrogens_.size() && nitrogens_[end].cell == nitrogens_[k].cell) ++end;
      cells_.emplace(nitrogens_[k].cell, Range{k, end});
      k = end;
    }
  }

  // The ranges of N atoms numbered one below and one above the C, in the 27 cells
  // around its own.
  template <class Visit>
  void ForEachRange(const End& c, Visit visit) const {
    for (const int step : {-1, 1})
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dz = -1; dz <= 1; ++dz) {
            const Cell near{c.cell.number + step, c.cell.x + dx, c.cell.y + dy, c.cell.z + dz};
            const auto found = cells_.find(near);
            if (found != cells_.end()) visit(found->second);
          }
  }

  // Strictly closer than the cutoff, the squares of the float differences summed in double.
  static bool Close(const End& a, const End& b) {
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double d = static_cast<double>(a.xyz[k]) - static_cast<double>(b.xyz[k]);
      sum += d * d;
    }
    return sum < kCutoff * kCutoff;
  }

  static constexpr unsigned kNitrogen = 1;  // " N  "
  static constexpr unsigned kCarbon = 3;    // " C  "

  QZMolBase& mol_;
  std::vector<End> carbons_;
  std::vector<End> nitrogens_;
  std::unordered_map<Cell, Range, CellHash> cells_;
};

// The block text appended to the stored header. Without a header container the text is
// set into an empty one placed first, not into a new container that is then copied in:
// the text, megabytes for a large entry, is copied once.
void AppendHeader(QZMolBase& mol, const std::string& text) {
  const unsigned tag = QZGetCIFBlockTag();
  if (!mol.HasData(tag)) mol.SetData<QZTagData>(tag, QZTagData());
  if (QZHasCIFBlock(mol))
    QZAppendCIFBlock(mol, text);
  else
    QZSetCIFBlock(mol, text);
}

}  // namespace

namespace {

// The molecule of each model in turn: the first into mol with the block text appended to
// its stored header, the others into the stream's pending queue. Chains keep their
// fragment numbers across models.
class ModelMolecules {
 public:
  ModelMolecules(qzmolistream& stream, QZMolBase& mol, const QZMMCIFStructureRecord& structure, unsigned flavor,
                 const std::string& blockText)
      : stream_(stream), mol_(mol), structure_(structure), flavor_(flavor), blockText_(blockText) {}

  void Add(const QZMMCIFModelRecord& model) {
    std::unique_ptr<QZMolBase> built(QZNewMol(1));
    built->SetDimension(3);
    built->SetTitle(structure_.name);
    for (const QZMMCIFAtomRecord& record : model.atoms) {
      if (!ReadsAltLoc(record.altLoc, flavor_)) continue;
      const auto [it, added] =
          fragments_.emplace(std::make_pair(record.chain, record.entity), static_cast<int>(fragments_.size()) + 1);
      // The first model is perceived when read through the stream, which clears the marks.
      AddAtom(*built, record, MakeResidue(record, model.number, it->second), models_ == 0);
    }
    if (models_++ == 0) {
      mol_.Assign(*built);
      AppendHeader(mol_, blockText_);
    } else if (built->HasAtoms()) {
      // A later model none of whose atoms is read (all of other alternate locations) is
      // no molecule.
      stream_.PushPendingMol(std::move(built), 0);
    }
  }

 private:
  qzmolistream& stream_;
  QZMolBase& mol_;
  const QZMMCIFStructureRecord& structure_;
  const unsigned flavor_;
  const std::string& blockText_;
  std::map<std::pair<std::string, std::string>, int> fragments_;
  std::size_t models_ = 0;
};

}  // namespace

bool QZSameModelAtoms(const QZMolBase& a, const QZMolBase& b) {
  if (a.NumAtoms() != b.NumAtoms()) return false;
  const auto name = [](const QZAtomBase& atom) {
    const char* text = atom.GetName();
    return std::string_view(text != nullptr ? text : "");
  };
  std::unique_ptr<QZAtomIter> x(a.GetAtoms());
  std::unique_ptr<QZAtomIter> y(b.GetAtoms());
  for (; x->IsValid() && y->IsValid(); x->Next(), y->Next()) {
    const QZAtomBase& p = *x->Target();
    const QZAtomBase& q = *y->Target();
    if (p.GetAtomicNum() != q.GetAtomicNum() || name(p) != name(q)) return false;
    const QZResidue& r = QZAtomGetResidue(p);
    const QZResidue& s = QZAtomGetResidue(q);
    if (r.GetResidueNumber() != s.GetResidueNumber() || r.GetInsertCode() != s.GetInsertCode() ||
        r.GetAltLoc() != s.GetAltLoc() || r.GetName() != s.GetName() || r.GetChainID() != s.GetChainID())
      return false;
  }
  return !x->IsValid() && !y->IsValid();
}

bool QZReadMMCIFBlock(qzmolistream& stream, QZMolBase& mol, const std::string& blockName,
                      const std::string& blockText, unsigned flavor) {
  QZGlobalErrorHandler.Debug("Reading datablock: %s", blockName.c_str());
  try {
    QZMMCIFStructureRecord structure;
    std::vector<QZChemComp> comps;
    ModelMolecules molecules(stream, mol, structure, flavor, blockText);
    QZParseMMCIFBlock(blockText, structure, comps, [&](const QZMMCIFModelRecord& model) { molecules.Add(model); });
    // Bonds on the first model only.
    AddConnectionBonds(mol, structure.connections);
    AddComponentBonds(mol, comps);
    ApplyStatedConnectionOrders(mol, structure.connections);
    AmideBonds(mol).Make();
    return true;
  } catch (const QZCIFGrammarError& error) {
    QZGlobalErrorHandler.Warning("Failed to parse MMCIF file, header data is potentially incomplete or corrupted: %s",
                                 error.what());
  } catch (const std::exception& error) {
    QZGlobalErrorHandler.Warning("Failed to parse MMCIF file, file is potentially incomplete or corrupted: %s",
                                 error.what());
  }
  return false;
}

}  // namespace QZChem
