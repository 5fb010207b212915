#pragma once
// The database molecule, QZMolTmplt<QZMolBaseDBImpl>, molecule kind 2 of the factory
// (QZNewMol(2), QZNewMolCopy(m, 2)). While it holds its atom/bond store it behaves as a
// graph molecule; Compress gives the store up and keeps the molecule as its binary
// image (the bytes of one "QZMolBase" record), UnCompress builds a store again from the
// image. Nothing decodes implicitly: the owner calls UnCompress before it reads or edits
// the molecule and Compress when done.
//
// The image holds everything the binary format carries: atoms, bonds, coordinates,
// title, energy, groups and the molecule's generic data. Compress moves the generic data
// into the image (a compressed molecule holds none of its own) and UnCompress restores it
// once; items without a binary form are dropped, as by any binary write.
//
// Compress writes a new image only when there is none yet or the molecule is modified:
// changed through the molecule since the image was last read or written (every
// operation that changes atoms, bonds, coordinates, title, energy, dimension, perceived
// flags, order, groups or generic data; a tag-data container's items count as the
// molecule's). Edits made only through an atom, bond or group object are not seen: after
// such an edit call SetModified. A failed write keeps the molecule decoded and answers
// false; a failed read answers false and keeps what was read.
//
// A compressed molecule answers every operation that needs the store as an empty
// molecule would, after the warning "%s called on a compressed molecule" (changes are
// refused); Clear, Assign, the copies, generic data (items given to a compressed
// molecule are kept and written next time), the group questions (no groups), Compress
// and UnCompress work in both states. Copies of a compressed molecule are compressed with
// the same image.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/store_holder.h"
#include "system/type_id.h"

namespace QZChem {
class QZMolBaseDBImpl;
template <>
class QZMolTmplt<QZMolBaseDBImpl>;
using QZDBMolecule = QZMolTmplt<QZMolBaseDBImpl>;
}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZDBMolecule, "class QZChem::QZMolTmplt<class QZChem::QZMolBaseDBImpl>");

namespace QZChem {

// The database part: the store behind a pointer (null while compressed), the modified
// mark and the image.
class QZMolBaseDBImpl : public QZStoreHeld<QZGraphStore> {
 public:
  // The bytes of the last written image; empty before the first writing Compress.
  const std::string& GetImage() const noexcept { return image_; }

 protected:
  explicit QZMolBaseDBImpl(QZMolBase* owner) : QZStoreHeld<QZGraphStore>(owner) {}

  std::string image_;
  // The generic-data fingerprint when the image was last read or written.
  std::vector<std::uint64_t> seen_;
};

template <>
class QZMolTmplt<QZMolBaseDBImpl> final : public QZMolStoreOps<QZMolBase, QZGraphStore, QZMolBaseDBImpl> {
  using Ops = QZMolStoreOps<QZMolBase, QZGraphStore, QZMolBaseDBImpl>;

 public:
  // Empty, uncompressed, not modified.
  QZMolTmplt();
  // A copy of any molecule (generic data, atoms, bonds, coordinates, groups, title,
  // energy, dimension, perceived flags), modified.
  explicit QZMolTmplt(const QZMolBase& source);
  // The same state: a compressed source gives a compressed copy with the same image.
  QZMolTmplt(const QZMolTmplt& source);
  QZMolTmplt& operator=(const QZMolTmplt&) = delete;
  ~QZMolTmplt() override;

  static constexpr std::uint64_t TypeId() { return QZSystem::QZTypeId<QZMolTmplt>; }

  // Uncompressed and empty, with an empty image.
  void Clear() override;
  std::uint64_t GetTypeId() const override { return TypeId(); }
  // True for its own id and QZMolBase's, not for the graph molecule's.
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZMolBase::IsOfType(id); }
  QZMolTmplt* CreateMolCopy() const override { return new QZMolTmplt(*this); }
  // Also on a compressed molecule, which is uncompressed (empty) first.
  bool Assign(const QZMolBase& source) override;

  // True at once when compressed. Writes the image when there is none or the molecule is
  // modified (false, with nothing dropped, when the write fails), then drops the store,
  // the groups and the generic data.
  bool Compress() override;
  // True at once when uncompressed. Reads the image into a new store; false when the
  // reader reports a failure.
  bool UnCompress() override;

  QZGroupBase* NewGroup(unsigned type, const QZAtomBondSet& members) override;
  QZGroupBase* NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms,
                        const std::vector<QZBondBase*>& bonds) override;
  QZGroupBase* NewGroup(unsigned type, const std::vector<QZBondBase*>& bonds) override;
  QZGroupBase* NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms) override;
  bool DeleteGroup(QZGroupBase* group) override;

  // Whether the next Compress writes a new image.
  bool IsModified() const;
  // Marks the molecule changed (for edits made through its atoms, bonds or groups).
  void SetModified() noexcept { modified_ = true; }

 private:
  // The current generic-data fingerprint.
  std::vector<std::uint64_t> Fingerprint() const;
  // Makes the image the state seen: not modified.
  void MarkCurrent();
};

}  // namespace QZChem
