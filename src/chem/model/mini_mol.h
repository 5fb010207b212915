#pragma once
// QZMiniMol: the compact molecule, molecule kind 3 of the factory. It holds many
// molecules in memory cheaply: its atoms and bonds are small records (mini_atom.h) whose
// bonds are chained by 16-bit indices; coordinates, energy and dimension are generic data
// in a tag-data container under "MiniMolTagDataTag" (items "MiniMolAtomCoordsTag", a
// float array of three per atom index, "MiniMolDimensionTag" and "MiniMolEnergyTag").
//
// Two storage modes. Uncompressed (after construction, Clear, a conversion and
// UnCompress), atoms and bonds are pooled objects listed by pointer and the molecule can
// be edited; deletion marks and PurgeDeleted frees. Compressed (after Compress), atoms
// and bonds are values in two arrays, deleted ones are gone and every index is the array
// position; adding and deleting atoms and bonds is refused with a warning, everything
// else works. Only MDL stereo groups (types 1 to 3) survive a change of mode, and only
// with their atoms. Pointers to atoms and bonds, and iterators, taken before a change of
// mode or a purge are invalid after it.
//
// Limits: at most 65536 atoms, 32768 bonds and 255 bonds per atom; NewAtom and NewBond
// beyond them warn and answer null. A conversion (the constructor from a molecule,
// Assign) refuses with a warning a molecule beyond a limit, with a bond from an atom to
// itself, or with a value the packed fields cannot hold (see mini_atom.h).
//
// Unlike the graph molecule: SetEnergy marks nothing perceived, SetTitle keeps the whole
// title, NewAtom from an atomic number keeps the perceived flags, and OrderAtoms and
// OrderBonds are errors.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/mini_atom.h"
#include "chem/model/mol.h"
#include "system/mem_pool.h"
#include "system/type_id.h"

namespace QZChem {

class QZMiniMol final : public QZMolBase, public QZSystem::QZPoolAllocated<QZMiniMol> {
 public:
  static constexpr unsigned kMaxAtoms = 65536;
  static constexpr unsigned kMaxBonds = 32768;
  // The bit of the perceived-flag word that is set while the molecule is compressed
  // (IsPerceived answers it; SetPerceived and ClearPerceived leave it).
  static constexpr unsigned kCompressedFlag = 0x10000;

  // An empty, uncompressed molecule without atom or bond list.
  QZMiniMol() noexcept = default;
  // The conversion of any molecule: generic data, title, live atoms and bonds
  // (renumbered from 0 in the source's order), coordinates unless all are 0, perceived
  // flags, atom and bond stereo, groups and dimension. Uncompressed. A source that does
  // not fit leaves the molecule empty after a warning.
  explicit QZMiniMol(const QZMolBase& source);
  // A copy in the other molecule's storage mode.
  QZMiniMol(const QZMiniMol& other);
  QZMiniMol& operator=(const QZMiniMol&) = delete;
  ~QZMiniMol() override;

  static std::uint64_t TypeId();
  // The conversion of the source, or null after the warning when it does not fit.
  static std::unique_ptr<QZMiniMol> FromMolecule(const QZMolBase& source);

  void Clear() override;
  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override;
  QZMiniMol* CreateMolCopy() const override { return new QZMiniMol(*this); }
  // The conversion of the source. False, and nothing changed, when it does not fit.
  bool Assign(const QZMolBase& source) override;
  bool Compress() override;
  bool UnCompress() override;
  bool IsCompressed() const { return (flags_ & kCompressedFlag) != 0; }

  unsigned NumAtoms() const override;
  unsigned NumBonds() const override;
  unsigned Count(unsigned kind) const override;

  bool SetEnergy(double energy) override;
  bool SetEnergy(float energy) override;
  bool SetTitle(const std::string& title) override;
  bool SetTitle(const char* title) override;
  // Three values per atom index below GetMaxAtomIdx, stored as floats.
  bool SetCoords(const long double* xyz) override;
  bool SetCoords(const double* xyz) override;
  bool SetCoords(const float* xyz) override;
  bool SetCoords(const QZPlatform::QZHalfFloat* xyz) override;
  // One atom's values; false for an index at or beyond GetMaxAtomIdx.
  bool SetCoords(const QZAtomBase* atom, const long double* xyz) override;
  bool SetCoords(const QZAtomBase* atom, const double* xyz) override;
  bool SetCoords(const QZAtomBase* atom, const float* xyz) override;
  bool SetCoords(const QZAtomBase* atom, const QZPlatform::QZHalfFloat* xyz) override;
  void ClearCoords() override;
  double GetEnergy() const override;
  // The lengths of the atom and bond lists (deleted entries included).
  unsigned GetMaxAtomIdx() const override;
  unsigned GetMaxBondIdx() const override;
  const char* GetTitle() const override { return title_.c_str(); }
  QZAtomBase* GetAtom(const QZAtomPred& pred) const override;
  QZBondBase* GetBond(const QZAtomBase* a, const QZAtomBase* b) const override;
  QZBondBase* GetBond(const QZBondPred& pred) const override;
  // Without a stored coordinate array: zeros and false.
  bool GetCoords(long double* xyz) const override;
  bool GetCoords(double* xyz) const override;
  bool GetCoords(float* xyz) const override;
  bool GetCoords(QZPlatform::QZHalfFloat* xyz) const override;
  // Zeros and false when the stored array does not reach the atom.
  bool GetCoords(const QZAtomBase* atom, long double* xyz) const override;
  bool GetCoords(const QZAtomBase* atom, double* xyz) const override;
  bool GetCoords(const QZAtomBase* atom, float* xyz) const override;
  bool GetCoords(const QZAtomBase* atom, QZPlatform::QZHalfFloat* xyz) const override;

  QZAtomBase* NewAtom(const QZAtomBase& source) override;
  QZAtomBase* NewAtom(unsigned atomicNum) override;
  QZBondBase* NewBond(QZAtomBase* begin, QZAtomBase* end, unsigned order) override;
  bool DeleteAtom(QZAtomBase* atom) override;
  bool DeleteBond(QZBondBase* bond) override;
  // Compressed: false for every element.
  bool IsDeleted(const QZBondBase* bond) const override;
  bool IsDeleted(const QZAtomBase* atom) const override;
  bool PurgeDeleted() override;
  // Not available: an error (fatal while error-is-fatal is on), false.
  bool OrderAtoms(const std::vector<QZAtomBase*>& order) override;
  bool OrderBonds(const std::vector<QZBondBase*>& order) override;

  QZAtomIter* GetAtoms(const QZAtomPred& pred) const override;
  QZAtomIter* GetAtoms() const override;
  QZBondIter* GetBonds(const QZBondPred& pred) const override;
  QZBondIter* GetBonds() const override;

  bool SetDimension(unsigned dimension) override;
  unsigned GetDimension() const override;
  bool IsPerceived(unsigned flags) const override { return (flags_ & flags) != 0; }
  bool SetPerceived(unsigned flags, bool on) override;
  void ClearPerceived() override { flags_ &= kCompressedFlag; }

 private:
  friend class QZMiniAtom;
  friend class QZMiniBond;
  struct Editable;
  struct Compact;

  using AtomPtrs = std::vector<QZMiniAtom*>;
  using BondPtrs = std::vector<QZMiniBond*>;
  using AtomArray = std::vector<QZMiniAtom>;
  using BondArray = std::vector<QZMiniBond>;

  // The lists in the form of the current mode; null while there is no list.
  AtomPtrs* AtomPointers() const { return static_cast<AtomPtrs*>(atoms_); }
  BondPtrs* BondPointers() const { return static_cast<BondPtrs*>(bonds_); }
  AtomArray* AtomValues() const { return static_cast<AtomArray*>(atoms_); }
  BondArray* BondValues() const { return static_cast<BondArray*>(bonds_); }
  // The warning "<caller>: QZMiniMol cannot hold <what>".
  static void WarnCannotHold(const char* caller, const char* what);
  // The bond at a list position (either mode).
  QZMiniBond* BondAt(std::int16_t pos) const;
  // Whether the bond sits at its index in the bond list.
  bool HoldsBond(const QZMiniBond* bond) const;

  // New members of the groups that a change of mode keeps: each group with the new
  // atoms of its atoms.
  using GroupPlan = std::vector<std::pair<QZGroupBase*, std::vector<QZAtomBase*>>>;

  // True, after the warning "<method> method is not allowed in compressed mode!", while
  // the molecule is compressed.
  bool RefusedWhileCompressed(const char* method) const;
  // Gives a new atom its place at the end of the list; null after a warning naming the
  // caller when the list is full.
  QZMiniAtom* Adopt(std::unique_ptr<QZMiniAtom> atom, const char* caller);
  // The atom of this molecule, or null for a null atom, a deleted one or another
  // molecule's.
  QZMiniAtom* OwnAtom(const QZAtomBase* atom) const;
  // Gives the copy of a bond the ends of the original, through a table of new atoms by
  // old atom index.
  static void LinkLike(QZMiniBond& copy, const QZBondBase& original, QZAtomBase* const* table, std::size_t count);
  // The conversion: makes this molecule a copy of the source and answers null, or
  // answers why the source does not fit and changes nothing.
  const char* Convert(const QZMolBase& source);
  void CopyCompressed(const QZMiniMol& other);
  // Takes the lists of the storage; the old lists are freed.
  void Install(Editable&& lists) noexcept;
  void Install(Compact&& lists) noexcept;
  void FreeStorage() noexcept;
  // Marks every group deleted: they hold atoms that are about to go.
  void DropAllGroups();
  // For a change of mode, while the old atoms exist: deletes the groups that are not
  // MDL stereo groups (with a warning) and the deleted ones, and maps the atoms of the
  // others through the table of new atoms by old index (their bonds are dropped, with a
  // warning). ApplyGroups then gives the groups their new members.
  GroupPlan PlanGroups(QZAtomBase* const* table, std::size_t count);
  void ApplyGroups(const GroupPlan& plan);
  // Moves each atom's coordinates from its old index to the new index of its entry in
  // the table (by old index; null for atoms that went).
  bool RemapCoords(QZAtomBase* const* table, std::size_t count, std::size_t kept);
  template <class T>
  bool SetCoordsOf(const T* xyz);
  template <class T>
  bool SetAtomCoords(const QZAtomBase* atom, const T* xyz);
  template <class T>
  bool GetCoordsOf(T* xyz) const;
  template <class T>
  bool GetAtomCoords(const QZAtomBase* atom, T* xyz) const;

  // The lists, owned, each null until its first element: vectors of pooled element
  // pointers while uncompressed, vectors of element values while compressed; the mode
  // bit of flags_ says which.
  void* atoms_ = nullptr;
  void* bonds_ = nullptr;
  // Perceived flags and the mode bit.
  std::uint32_t flags_ = 0;
  std::string title_;
};

static_assert(sizeof(QZMiniMol) <= 72, "a compact molecule fits the 72-byte pool cells");

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZMiniMol, "class QZChem::QZMiniMol");
