#pragma once
// QZResidue: the record that ties an atom to its macromolecular residue and carries the
// atom's per-atom crystallographic data. Every atom of a macromolecule holds its own
// copy as generic data under the fixed tag 35; atoms of one residue hold records with
// equal residue keys (model, chain, fragment, entity, number, insertion code, name).

#include <cstdint>
#include <string>
#include <utility>

#include "system/base.h"
#include "system/type_id.h"

namespace QZChem {

class QZAtomBase;
class QZMolBase;

class QZResidue {
 public:
  QZResidue() = default;

  const std::string& GetName() const noexcept { return name_; }
  float GetOccupancy() const noexcept { return occupancy_; }
  float GetBFactor() const noexcept { return bFactor_; }
  int GetResidueNumber() const noexcept { return residueNumber_; }
  int GetSerialNumber() const noexcept { return serialNumber_; }
  int GetModelNumber() const noexcept { return modelNumber_; }
  int GetFragmentNumber() const noexcept { return fragmentNumber_; }
  // Kind code in bits 0-7, helix or strand serial in bits 8-23, extra code in 24-31.
  int GetSecondaryStructure() const noexcept { return secondaryStructure_; }
  char GetAltLoc() const noexcept { return altLoc_; }
  char GetInsertCode() const noexcept { return insertCode_; }
  bool IsHetero() const noexcept { return hetero_; }
  // Position in the entity's sequence; -1 when unknown.
  int GetSeqIndex() const noexcept { return seqIndex_; }
  const std::string& GetSubChainID() const noexcept { return subChainID_; }
  const std::string& GetChainID() const noexcept { return chainID_; }
  const std::string& GetEntityID() const noexcept { return entityID_; }

  void SetName(std::string name) { name_ = std::move(name); }
  void SetOccupancy(float occupancy) noexcept { occupancy_ = occupancy; }
  void SetBFactor(float bFactor) noexcept { bFactor_ = bFactor; }
  void SetResidueNumber(int number) noexcept { residueNumber_ = number; }
  void SetSerialNumber(int number) noexcept { serialNumber_ = number; }
  void SetModelNumber(int number) noexcept { modelNumber_ = number; }
  void SetFragmentNumber(int number) noexcept { fragmentNumber_ = number; }
  void SetSecondaryStructure(int value) noexcept { secondaryStructure_ = value; }
  void SetAltLoc(char altLoc) noexcept { altLoc_ = altLoc; }
  void SetInsertCode(char insertCode) noexcept { insertCode_ = insertCode; }
  void SetHetero(bool hetero) noexcept { hetero_ = hetero; }
  void SetSeqIndex(int index) noexcept { seqIndex_ = index; }
  void SetSubChainID(std::string id) { subChainID_ = std::move(id); }
  void SetChainID(std::string id) { chainID_ = std::move(id); }
  void SetEntityID(std::string id) { entityID_ = std::move(id); }

 private:
  std::string name_ = "UNL";
  float occupancy_ = 1.0f;
  float bFactor_ = 20.0f;
  int residueNumber_ = 1;
  int serialNumber_ = 0;
  int modelNumber_ = 0;
  int fragmentNumber_ = 0;
  int secondaryStructure_ = 0;
  char altLoc_ = ' ';
  char insertCode_ = ' ';
  bool hetero_ = false;
  int seqIndex_ = -1;
  std::string subChainID_ = " ";
  std::string chainID_ = " ";
  std::string entityID_ = " ";
};

// The residue order: model, then chain (a chain of one blank orders after every other),
// fragment number (only when both are positive), entity (like the chain), residue
// number, insertion code, name. Residues of one model and chain that mix zero and
// positive fragment numbers can compare cyclically: sorts must tolerate that.
bool QZResidueLess(const QZResidue& a, const QZResidue& b);
// Neither orders before the other: the same residue, whatever the per-atom fields.
bool QZSameResidue(const QZResidue& a, const QZResidue& b);
// Same model and byte-identical chain identifiers.
bool QZResiduesInSameChain(const QZResidue& a, const QZResidue& b);
// Name, number, insertion code, chain, fragment and alternate location, joined by the
// separator.
std::string QZGetResidueLabel(const QZResidue& residue, std::string separator);

// One process-wide record of default values, for atoms without a residue.
const QZResidue& QZGetDefaultResidue();

// Stores a copy of the residue under the tag: replaces the first item with the tag
// (false, with the type-mismatch warning, when it holds another type) or appends one.
bool QZSetResidueData(QZSystem::QZBase& carrier, unsigned tag, const QZResidue& residue);

// The atom's residue record, or the default residue when it has none (or one of another
// type, after the type-mismatch warning).
const QZResidue& QZAtomGetResidue(const QZAtomBase& atom);
bool QZAtomSetResidue(QZAtomBase& atom, const QZResidue& residue);
// Gives the atom's residue record the secondary structure value, in place; the same as
// setting a changed copy of QZAtomGetResidue (so an atom without a record gets one).
bool QZAtomSetSecondaryStructure(QZAtomBase& atom, int value);
// The atom holds an item under tag 35, of any type.
bool QZHasResidue(const QZAtomBase& atom);
// Some atom of the molecule has a residue item.
bool QZHasResidues(const QZMolBase& mol);
// Removes the residue items of every atom.
void QZClearResidues(QZMolBase& mol);
// The two atoms' residues (the default one for an atom without) are the same residue.
bool QZAtomsInSameResidue(const QZAtomBase& a, const QZAtomBase& b);
// Equal alternate locations; with allowBlank also when exactly one of them is blank
// (space or tab).
bool QZAtomsAltLocCompatible(const QZAtomBase& a, const QZAtomBase& b, bool allowBlank);

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZResidue, "class QZChem::QZResidue");

// Residue items carry a fixed type id that predates the naming rule; keep it so that
// code comparing ids of residue items agrees across the toolkit.
template <>
inline constexpr std::uint64_t QZSystem::QZTypeId<QZChem::QZResidue> = 0x804be9a0a9631509ull;
