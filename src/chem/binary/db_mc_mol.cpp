/*
 * Switches a float multi-conformer molecule between live stores and a binary image. Compress
 * writes the image if needed and drops the stores; UnCompress makes empty stores and reads the
 * image into them. Changes are tracked by the modified_ flag together with a fingerprint of the
 * generic data, which MarkCurrent records.
 */
#include "chem/binary/db_mc_mol.h"

#include <memory>

#include "chem/binary/internal/db_support.h"
#include "chem/binary/mc_mol_records.h"
#include "platform/memory_stream.h"

namespace QZChem {

template class QZMCMolOps<float, QZMCStoresHeld<float>>;

QZDBMCMolTmplt::QZDBMCMolTmplt() {
  NewConf();
  // MarkCurrent clears modified_, so the flag has to be set after it.
  MarkCurrent();
  modified_ = true;
}

QZDBMCMolTmplt::QZDBMCMolTmplt(const QZMolBase& source) {
  if (source.IsOfType(QZSystem::QZTypeId<QZMCMolBase>))
    Copy(static_cast<const QZMCMolBase&>(source), nullptr, nullptr);
  else
    Ops::Assign(source);
  MarkCurrent();
  modified_ = true;
}

QZDBMCMolTmplt::QZDBMCMolTmplt(const QZDBMCMolTmplt& source) {
  image_ = source.image_;
  if (source.IsCompressed()) {
    confs_.reset();
    molStore_.reset();
    // The cast selects the base assignment, which brings over the generic data; this class's own
    // assignment is deleted.
    static_cast<QZSystem::QZBase&>(*this) = source;
    modified_ = source.modified_;
    return;
  }
  Copy(source, nullptr, nullptr);
  MarkCurrent();
  // IsModified also covers data changes found only by the source's fingerprint, which the fresh
  // fingerprint taken here would hide.
  modified_ = source.IsModified();
}

QZDBMCMolTmplt::~QZDBMCMolTmplt() = default;

void QZDBMCMolTmplt::Decode() {
  if (!IsCompressed()) return;
  molStore_ = std::make_unique<QZGraphStore>(this);
  confs_ = std::make_unique<QZMCMolImpl<float>>();
}

void QZDBMCMolTmplt::Clear() {
  Decode();
  std::string().swap(image_);
  Ops::Clear();
}

bool QZDBMCMolTmplt::Assign(const QZMolBase& source) {
  Decode();
  return Ops::Assign(source);
}

bool QZDBMCMolTmplt::Assign(const QZMCMolBase& source, QZAtomBase** atomMap, QZBondBase** bondMap) {
  Decode();
  return Ops::Assign(source, atomMap, bondMap);
}

bool QZDBMCMolTmplt::Compress() {
  if (IsCompressed()) return true;
  // An unmodified molecule with neither atoms nor image skips the write; UnCompress then gives it
  // just one empty conformer.
  if (IsModified() || (image_.empty() && NumAtoms() != 0)) {
    auto out = std::make_unique<QZPlatform::qzosstream>();
    if (!QZWriteBinaryMCMolecule(*out, *this, QZGetDBHandler(QZDBHandler::WriteMCMol))) return false;
    image_ = out->str();
  }
  ClearData();
  confs_.reset();
  molStore_.reset();
  modified_ = false;
  std::vector<std::uint64_t>().swap(seen_);
  return true;
}

bool QZDBMCMolTmplt::UnCompress() {
  if (!IsCompressed()) return true;
  // Data given to the compressed molecule is not in the image.
  const bool keptData = QZHasAnyData(*this);
  // Whether data was kept had to be asked before the read, which puts the image's own data on the
  // same molecule.
  Decode();
  NewConf();
  QZBReturn result = QZBSuccess;
  if (!image_.empty()) {
    auto in = std::make_unique<QZPlatform::qzisstream>();
    if (in->open(image_.data(), image_.size(), false)) {
      result = QZReadBinaryMCMolecule(*in, *this, QZGetDBHandler(QZDBHandler::ReadMCMol));
    }
  }
  MarkCurrent();
  modified_ = keptData;
  return result == QZBSuccess;
}

// The fingerprint needs the conformer store, so it is compared only while uncompressed.
bool QZDBMCMolTmplt::IsModified() const { return modified_ || (!IsCompressed() && Fingerprint() != seen_); }

std::vector<std::uint64_t> QZDBMCMolTmplt::Fingerprint() const {
  std::vector<std::uint64_t> print;
  QZAppendDataFingerprint(*this, print);
  for (const QZConfBase* conf : ConfsView().All()) QZAppendDataFingerprint(*conf, print);
  return print;
}

void QZDBMCMolTmplt::MarkCurrent() {
  seen_ = Fingerprint();
  modified_ = false;
}

}  // namespace QZChem
