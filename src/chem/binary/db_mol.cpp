/*
 * Keeps a graph molecule either as a live store or as the bytes of its binary record. Compress
 * reuses the existing image unless something changed, and UnCompress fills a new store from it.
 * Clear and Assign give a compressed molecule an empty store first, while the group operations
 * pass through Edit before they reach the base class.
 */
#include "chem/binary/db_mol.h"

#include <memory>
#include <utility>

#include "chem/binary/internal/db_support.h"
#include "chem/binary/mol_records.h"
#include "platform/memory_stream.h"

namespace QZChem {

QZMolTmplt<QZMolBaseDBImpl>::QZMolTmplt() { MarkCurrent(); }

QZMolTmplt<QZMolBaseDBImpl>::QZMolTmplt(const QZMolBase& source) {
  molStore_->Copy(source, true, true, nullptr, nullptr);
  modified_ = true;
}

QZMolTmplt<QZMolBaseDBImpl>::QZMolTmplt(const QZMolTmplt& source) {
  image_ = source.image_;
  if (source.IsCompressed()) {
    // A null store is what marks the molecule compressed, so the one made during construction has
    // to go.
    molStore_.reset();
    static_cast<QZSystem::QZBase&>(*this) = source;
  } else {
    molStore_->Copy(source, true, true, nullptr, nullptr);
  }
  // The copy has changed as much as its source since the image.
  MarkCurrent();
  modified_ = source.IsModified();
}

QZMolTmplt<QZMolBaseDBImpl>::~QZMolTmplt() = default;

void QZMolTmplt<QZMolBaseDBImpl>::Clear() {
  if (IsCompressed()) molStore_ = std::make_unique<QZGraphStore>(this);
  // Swapping with a temporary releases the memory, which clear() need not do.
  std::string().swap(image_);
  Ops::Clear();
}

bool QZMolTmplt<QZMolBaseDBImpl>::Assign(const QZMolBase& source) {
  if (IsCompressed()) molStore_ = std::make_unique<QZGraphStore>(this);
  return Ops::Assign(source);
}

bool QZMolTmplt<QZMolBaseDBImpl>::Compress() {
  if (IsCompressed()) return true;
  // A new empty molecule is unmodified but has no image, so it still writes one. After an
  // UnCompress without edits the old image is reused.
  if (image_.empty() || IsModified()) {
    auto out = std::make_unique<QZPlatform::qzosstream>();
    if (!QZWriteBinaryObjectByType(*out, *this, QZGetDBHandler(QZDBHandler::WriteMol))) return false;
    // The image is replaced only after a successful write, so a failure leaves the previous bytes
    // in place.
    image_ = out->str();
  }
  // The image holds the groups and the generic data; the groups name atoms of the store.
  ClearData();
  molStore_.reset();
  modified_ = false;
  std::vector<std::uint64_t>().swap(seen_);
  return true;
}

bool QZMolTmplt<QZMolBaseDBImpl>::UnCompress() {
  if (!IsCompressed()) return true;
  // Data given to the compressed molecule is not in the image.
  const bool keptData = QZHasAnyData(*this);
  molStore_ = std::make_unique<QZGraphStore>(this);
  if (image_.empty()) {
    // MarkCurrent resets the flag, so the earlier state is saved first and put back after it.
    const bool modified = modified_ || keptData;
    MarkCurrent();
    modified_ = modified;
    return true;
  }
  auto in = std::make_unique<QZPlatform::qzisstream>();
  QZBReturn result = QZBSuccess;
  if (in->open(image_.data(), image_.size(), false)) {
    result = QZReadBinaryMolecule(*in, *this, QZGetDBHandler(QZDBHandler::ReadMol));
  }
  MarkCurrent();
  // The fingerprint just taken already includes the kept data, so only this flag makes the next
  // Compress write it into the image.
  modified_ = keptData;
  return result == QZBSuccess;
}

// Groups are created by QZMolBase rather than by the store, so each overload asks Edit first; when
// that answers null, the result is null and the base is not called.
QZGroupBase* QZMolTmplt<QZMolBaseDBImpl>::NewGroup(unsigned type, const QZAtomBondSet& members) {
  return Edit("NewGroup") != nullptr ? QZMolBase::NewGroup(type, members) : nullptr;
}

QZGroupBase* QZMolTmplt<QZMolBaseDBImpl>::NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms,
                                                  const std::vector<QZBondBase*>& bonds) {
  return Edit("NewGroup") != nullptr ? QZMolBase::NewGroup(type, atoms, bonds) : nullptr;
}

QZGroupBase* QZMolTmplt<QZMolBaseDBImpl>::NewGroup(unsigned type, const std::vector<QZBondBase*>& bonds) {
  return Edit("NewGroup") != nullptr ? QZMolBase::NewGroup(type, bonds) : nullptr;
}

QZGroupBase* QZMolTmplt<QZMolBaseDBImpl>::NewGroup(unsigned type, const std::vector<QZAtomBase*>& atoms) {
  return Edit("NewGroup") != nullptr ? QZMolBase::NewGroup(type, atoms) : nullptr;
}

bool QZMolTmplt<QZMolBaseDBImpl>::DeleteGroup(QZGroupBase* group) {
  return Edit("DeleteGroup") != nullptr && QZMolBase::DeleteGroup(group);
}

bool QZMolTmplt<QZMolBaseDBImpl>::IsModified() const {
  // The flag is tested first, so the fingerprint is computed only when the flag is clear and the
  // molecule is uncompressed.
  return modified_ || (!IsCompressed() && Fingerprint() != seen_);
}

std::vector<std::uint64_t> QZMolTmplt<QZMolBaseDBImpl>::Fingerprint() const {
  std::vector<std::uint64_t> print;
  QZAppendDataFingerprint(*this, print);
  return print;
}

void QZMolTmplt<QZMolBaseDBImpl>::MarkCurrent() {
  seen_ = Fingerprint();
  modified_ = false;
}

}  // namespace QZChem
