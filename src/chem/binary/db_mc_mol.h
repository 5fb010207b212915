#pragma once
// The database multi-conformer molecule, QZDBMCMolTmplt, multi-conformer kind 5 of the
// factory (QZNewMCMol(5), QZNewMCMolCopy(m, 5)): the float multi-conformer molecule whose
// atom/bond store and conformer store can be given up, keeping the molecule as its
// binary image, one gzip-compressed "zQZMCMolBase" record (graph, every conformer with
// its coordinates, energy, title and data, and the molecule's generic data).
//
// Compress writes the image when the molecule is modified, or has atoms and no image
// yet, then drops both stores and the molecule's generic data (it lives in the image;
// items without a binary form are dropped, as by any binary write). A failed write keeps
// everything and answers false. UnCompress reads the image into new stores; a failed
// read answers false and keeps what was read.
//
// Modified: set by every change through the molecule (atoms, bonds, coordinates, title,
// energy, dimension, perceived flags, order, conformers, the active stack, groups) and
// by any change of the generic data of the molecule or of its conformers (SD data
// included). Edits made only through an atom, bond, group or conformer object (other
// than to a conformer's generic data) are not seen: call SetModified after them. A molecule from the factory starts modified, so its first
// Compress writes even without atoms; so does a copy of another kind of molecule.
//
// Compressed, the molecule answers every operation that needs its stores as an empty
// molecule without conformers would, after the warning "%s called on a compressed
// molecule" (changes are refused); HasAtoms (false), Clear, both Assign forms (they
// uncompress to an empty molecule first), the copies, generic data, Compress and
// UnCompress work in both states. Copies of a compressed molecule are compressed with the
// same image.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/mc_mol_tmplt.h"
#include "system/type_id.h"

namespace QZChem {
class QZDBMCMolTmplt;
}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZDBMCMolTmplt, "class QZChem::QZDBMCMolTmplt");

namespace QZChem {

class QZDBMCMolTmplt final : public QZMCMolOps<float, QZMCStoresHeld<float>> {
  using Ops = QZMCMolOps<float, QZMCStoresHeld<float>>;

 public:
  // No atoms and one empty active conformer; modified.
  QZDBMCMolTmplt();
  // Any molecule as the float multi-conformer molecule is built from it (a
  // multi-conformer source with every live conformer); modified.
  explicit QZDBMCMolTmplt(const QZMolBase& source);
  // The same state: a compressed source gives a compressed copy with the same image.
  QZDBMCMolTmplt(const QZDBMCMolTmplt& source);
  QZDBMCMolTmplt& operator=(const QZDBMCMolTmplt&) = delete;
  ~QZDBMCMolTmplt() override;

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZDBMCMolTmplt>; }

  // Uncompressed, no atoms, one empty active conformer, empty image.
  void Clear() override;
  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZMCMolBase::IsOfType(id); }
  QZDBMCMolTmplt* CreateCopy() const override { return new QZDBMCMolTmplt(*this); }
  bool Assign(const QZMolBase& source) override;
  bool Assign(const QZMCMolBase& source, QZAtomBase** atomMap, QZBondBase** bondMap) override;
  bool HasAtoms() const override { return !IsCompressed() && Ops::HasAtoms(); }

  bool Compress() override;
  bool UnCompress() override;

  // The bytes of the last written image; empty before the first writing Compress.
  const std::string& GetImage() const noexcept { return image_; }
  // Whether the next Compress writes a new image (given atoms or an image).
  bool IsModified() const;
  void SetModified() noexcept { modified_ = true; }

 private:
  // Empty stores for a compressed molecule about to be changed whole.
  void Decode();
  std::vector<std::uint64_t> Fingerprint() const;
  void MarkCurrent();

  std::string image_;
  std::vector<std::uint64_t> seen_;
};

}  // namespace QZChem

namespace QZChem {
extern template class QZMCMolOps<float, QZMCStoresHeld<float>>;
}  // namespace QZChem
