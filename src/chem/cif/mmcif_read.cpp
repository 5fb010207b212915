#include "chem/cif/mmcif_read.h"

#include <climits>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <string>
#include <vector>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/internal/chem_comp.h"
#include "chem/cif/internal/mmcif_records.h"
#include "chem/cif/mmcif_names.h"
#include "chem/io/mol_istream.h"
#include "chem/model/anisou.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol_factory.h"
#include "chem/model/pdb_names.h"
#include "chem/perceive/connectivity.h"
#include "chem/perceive/nearest_nbrs.h"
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

void AddAtom(QZMolBase& mol, const QZMMCIFAtomRecord& record, const QZResidue& residue) {
  QZAtomBase* atom = mol.NewAtom(record.atomicNum);
  if (atom == nullptr) return;
  QZSetPaddedAtomName(*atom, record.name);
  const double xyz[3] = {Finite(record.x), Finite(record.y), Finite(record.z)};
  mol.SetCoords(atom, xyz);
  atom->SetFormalCharge(record.charge);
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

void AddAmideBonds(QZMolBase& mol) {
  const unsigned before = mol.NumBonds();
  std::unique_ptr<QZNbrsIter> pairs(QZGetNearestNbrs(mol, 1.5));
  if (pairs == nullptr) return;
  std::vector<std::pair<QZAtomBase*, QZAtomBase*>> amides;
  for (; pairs->IsValid(); pairs->Next()) {
    QZAtomBase* a = pairs->Target()->first;
    QZAtomBase* b = pairs->Target()->second;
    const unsigned ia = QZGetPDBAtomIndex(*a);
    const unsigned ib = QZGetPDBAtomIndex(*b);
    if (!((ia == 1 && ib == 3) || (ia == 3 && ib == 1))) continue;
    const long long gap = static_cast<long long>(QZAtomGetResidue(*a).GetResidueNumber()) -
                          QZAtomGetResidue(*b).GetResidueNumber();
    if (gap == 1 || gap == -1) amides.emplace_back(a, b);
  }
  for (const auto& [a, b] : amides)
    if (mol.GetBond(a, b) == nullptr) mol.NewBond(a, b, 1);
  if (mol.NumBonds() > before)
    QZGlobalErrorHandler.Debug("Generated %i amide bonds", static_cast<int>(mol.NumBonds() - before));
}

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
      AddAtom(*built, record, MakeResidue(record, model.number, it->second));
    }
    if (models_++ == 0) {
      mol_.Assign(*built);
      AppendHeader(mol_, blockText_);
    } else {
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
    AddAmideBonds(mol);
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
