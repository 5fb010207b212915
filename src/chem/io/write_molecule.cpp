#include "chem/io/write_molecule.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/format_handlers.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/comment_data.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol_handle.h"
#include "chem/model/perceived.h"
#include "chem/model/sd_data.h"
#include "chem/perceive/chirality.h"
#include "chem/perceive/stereo_3d.h"
#include "system/error_handler.h"

namespace QZChem {

using QZPlatform::qzostream;
using QZSystem::QZGlobalErrorHandler;

namespace {

// The registered descriptor of the code, or one that writes nothing.
const QZFormatDescriptor& DescriptorOf(unsigned format) {
  static const QZFormatDescriptor none{};
  const QZFormatDescriptor* descriptor = QZFindFormat(format);
  return descriptor != nullptr ? *descriptor : none;
}

// What the format says of the molecule's size: a QZWriteCode.
unsigned CheckAtomLimit(const QZFormatDescriptor& descriptor, const QZMolBase& mol) {
  return descriptor.atomLimit != nullptr ? descriptor.atomLimit(mol) : QZWriteCode::Written;
}

// The code of a molecule whose records were written (written: every one of them): a
// failed device first, then what the format says of the molecule's size, then a record
// its writer refused.
unsigned RecordsOutcome(qzmolostream& out, const QZFormatDescriptor& descriptor, const QZMolBase& mol, bool written) {
  if (!out.CheckWritten()) return QZWriteCode::StreamNotValid;
  if (const unsigned limit = CheckAtomLimit(descriptor, mol); limit != QZWriteCode::Written) return limit;
  return written ? QZWriteCode::Written : QZWriteCode::RecordNotWritten;
}

// The code of a whole-molecule writer, unless the device failed under it.
unsigned WholeOutcome(qzmolostream& out, unsigned code) {
  return out.CheckWritten() ? code : QZWriteCode::StreamNotValid;
}

// The chiral flag of an object as -1 (absent), 0 or 1.
int SavedChiralFlag(const QZMolBase& object) {
  if (!QZMDLHasChiralFlag(object)) return -1;
  return object.GetData<bool>(QZGetMDLChiralFlagTag()) ? 1 : 0;
}

void RestoreChiralFlag(QZMolBase& object, int saved) {
  if (saved < 0)
    object.DeleteData(QZGetMDLChiralFlagTag());
  else
    QZMDLSetChiralFlag(object, saved != 0);
}

// What writing one conformer at a time changes on the molecule, saved when made and put
// back when it ends: title, comment, active conformer and the chiral flags of the
// molecule and of its active conformer.
class MolWriteState {
 public:
  explicit MolWriteState(QZMCMolBase& mol)
      : mol_(mol),
        comment_(QZGetCommentData(mol)),
        title_(mol.GetMolTitle()),
        active_(mol.GetActive()),
        molChiral_(SavedChiralFlag(mol)),
        activeChiral_(active_ != nullptr ? SavedChiralFlag(*active_) : -1) {}
  MolWriteState(const MolWriteState&) = delete;
  MolWriteState& operator=(const MolWriteState&) = delete;

  ~MolWriteState() {
    QZSetCommentData(mol_, comment_);
    mol_.SetTitle(title_);
    if (active_ != nullptr) mol_.SetActive(active_);
    RestoreChiralFlag(mol_, molChiral_);
    if (active_ != nullptr && activeChiral_ >= 0) QZMDLSetChiralFlag(*active_, activeChiral_ != 0);
  }

  QZConfBase* SavedActive() const { return active_; }

  // Makes the conformer active and gives the molecule its title, comment and chiral flag.
  void Apply(QZConfBase& conf) {
    mol_.SetTitle(title_);
    mol_.SetActive(&conf);
    QZSetCommentData(mol_, QZGetCommentData(conf));
    if (conf.HasTitle()) mol_.SetTitle(conf.GetTitle());
    if (QZMDLHasChiralFlag(conf))
      QZMDLSetChiralFlag(mol_, conf.GetData<bool>(QZGetMDLChiralFlagTag()));
    else
      QZMDLClearParity(mol_);
  }

 private:
  QZMCMolBase& mol_;
  std::string comment_;
  std::string title_;
  QZConfBase* active_;
  int molChiral_;
  int activeChiral_;
};

// Gives the molecule the SD data of a conformer after its own for one record, and puts
// its own back, alone, after the record and when it ends. Only a conformer with SD data
// changes the molecule's: the molecule's own are copied aside at the first such one.
class OwnSDData {
 public:
  explicit OwnSDData(QZMCMolBase& mol) : mol_(mol) {}
  OwnSDData(const OwnSDData&) = delete;
  OwnSDData& operator=(const OwnSDData&) = delete;
  ~OwnSDData() { Restore(); }

  // Appends the conformer's SD data to the molecule's.
  void Add(const QZConfBase& conf) {
    if (!conf.HasData(QZGetSDDataTag())) return;  // nothing to append
    if (!saved_) {
      QZCopySDData(copy_, mol_);
      saved_ = true;
    }
    changed_ = true;
    QZCopySDData(mol_, conf);
  }

  void Restore() {
    if (!changed_) return;
    QZDeleteSDData(static_cast<QZSystem::QZBase&>(mol_));  // the molecule's, not its conformers'
    QZCopySDData(mol_, copy_);
    changed_ = false;
  }

 private:
  // A bare holder of generic data.
  class Holder final : public QZSystem::QZBase {
   public:
    std::uint64_t GetTypeId() const override { return QZSystem::QZTypeId<QZSystem::QZBase>; }
    bool IsOfType(std::uint64_t id) const override { return IsBaseType(id); }
    Holder* CreateCopy() const override { return new Holder(*this); }
  };

  QZMCMolBase& mol_;
  Holder copy_;
  bool saved_ = false;    // copy_ holds the molecule's own SD data
  bool changed_ = false;  // the molecule's SD data has a conformer's appended
};

// Puts back a format's flavor on the stream when it ends.
class WriteFlavorGuard {
 public:
  WriteFlavorGuard(qzmolostream& out, unsigned format) : out_(out), format_(format), saved_(out.GetFormatFlavor(format)) {}
  WriteFlavorGuard(const WriteFlavorGuard&) = delete;
  WriteFlavorGuard& operator=(const WriteFlavorGuard&) = delete;
  ~WriteFlavorGuard() {
    if (armed_) out_.SetFlavor(format_, saved_);
  }

  std::uint32_t Saved() const { return saved_; }
  void Set(std::uint32_t flavor) { armed_ = out_.SetFlavor(format_, flavor) || armed_; }

 private:
  qzmolostream& out_;
  unsigned format_;
  std::uint32_t saved_;
  bool armed_ = false;
};

// The live conformers, in order (writers may not add or remove any).
std::vector<QZConfBase*> Conformers(const QZMCMolBase& mol) {
  std::vector<QZConfBase*> confs;
  std::unique_ptr<QZConfIter> it(mol.GetConfs());
  for (; it->IsValid(); it->Next()) confs.push_back(it->Target());
  return confs;
}

void WarnNotWritable(unsigned format) {
  QZGlobalErrorHandler.Warning("Format %s was not writable", QZGetFormatString(format));
}

// The value of an SD data item as written: no empty line inside, none at either end.
void WriteSDValue(qzostream& os, const std::string& value) {
  std::size_t i = 0;
  const std::size_t n = value.size();
  bool written = false;
  while (i < n) {
    while (i < n && (value[i] == '\n' || value[i] == '\r')) ++i;  // a run of line ends
    if (i == n) break;
    std::size_t end = i;
    while (end < n && value[end] != '\n' && value[end] != '\r') ++end;
    if (written) os << '\n';
    os.write(value.data() + i, end - i);
    written = true;
    i = end;
  }
  if (written) os << '\n';
}

}  // namespace

void QZWriteSDDataBlock(qzostream& os, const QZMolBase& mol) {
  std::unique_ptr<QZSystem::QZIterBase<QZSDDataPair>> pairs(QZGetSDDataPairCopies(mol));
  for (; pairs->IsValid(); pairs->Next()) {
    const QZSDDataPair& pair = *pairs->Target();
    os << "> <";
    os << pair.tag;
    os << ">\n";
    WriteSDValue(os, pair.value);
    os << '\n';
  }
  os << "$$$$\n";
}

void QZ3DToStereoForWriting(QZMolBase& mol, bool clearChiralFlag, const char* caller) {
  if (mol.GetDimension() != 3) return;
  if (clearChiralFlag) mol.SetPerceived(PerceivedFlag::Chirality, false);
  QZPerceiveChirality(mol, false);
  if (!QZ3DToBondStereo(mol))
    QZGlobalErrorHandler.Warning("QZ3DToBondStereo had a problem during %s when writing '%s'", caller, mol.GetTitle());
  if (!QZ3DToAtomStereo(mol))
    QZGlobalErrorHandler.Warning("QZ3DToAtomStereo had a problem during %s when writing '%s'", caller, mol.GetTitle());
}

bool qzmolostream::WriteByFormat(QZMolBase& mol) {
  if (!IsValid()) return false;
  const unsigned format = GetFormat();
  const std::uint32_t flavor = GetFormatFlavor(format);
  if (format == QZFormat::UNDEFINED || !QZIsWritableFormat(format)) {
    QZGlobalErrorHandler.Warning("Output molecule format not correctly defined.");
    return false;
  }
  const QZMolWriterFn write = QZGetFormatHandlers(format).write;
  if (write == nullptr) {
    WarnNotWritable(format);
    return false;
  }
  const QZFormatDescriptor& descriptor = DescriptorOf(format);
  bool written;
  {
    // A flush per record, not per line: each flush of a file is a system call.
    struct FlushAtEnd {
      qzostream& os;
      ~FlushAtEnd() { os.flush(); }
    } flushAtEnd{GetStream()};
    written = write(*this, mol, flavor);  // a writer that refuses says why itself
    // What ends a record is written in any case (the SD data block and "$$$$"), so that
    // the next one starts where a reader looks for it.
    if (descriptor.afterRecord != nullptr) descriptor.afterRecord(GetStream(), mol);
  }
  CheckAtomLimit(descriptor, mol);
  return CheckWritten() && written;
}

unsigned QZWriteMolecule(qzmolostream& out, QZMCMolBase& mol) {
  if (!out.IsValid()) return QZWriteCode::StreamNotValid;
  if (mol.NumConfs() == 0) {
    QZGlobalErrorHandler.Warning("QZWriteMolecule() : unable to write QZMCMolBase without any conformers!");
    return QZWriteCode::NoConformers;
  }
  const unsigned format = out.GetFormat();
  const QZFormatDescriptor& descriptor = DescriptorOf(format);
  const QZMolWriterFn write = QZGetFormatHandlers(format).write;
  if (descriptor.multiWrite == QZMultiWrite::None || write == nullptr) {
    WarnNotWritable(format);
    return QZWriteCode::NotWritable;
  }

  switch (descriptor.multiWrite) {
    case QZMultiWrite::ActiveConformer: {
      MolWriteState state(mol);
      QZConfBase* active = state.SavedActive();
      if (active == nullptr) {
        QZGlobalErrorHandler.Warning("Unable to write an QZMCMolBase without an active conformer specified.");
        return QZWriteCode::NoActiveConformer;
      }
      state.Apply(*active);
      const bool written = out.WriteByFormat(mol);
      return RecordsOutcome(out, descriptor, mol, written);
    }
    case QZMultiWrite::EachConformerWithSD: {
      MolWriteState state(mol);
      OwnSDData own(mol);
      bool written = true;
      for (QZConfBase* conf : Conformers(mol)) {
        state.Apply(*conf);
        own.Add(*conf);
        written = out.WriteByFormat(mol) && written;
        own.Restore();
      }
      return RecordsOutcome(out, descriptor, mol, written);
    }
    case QZMultiWrite::Whole:
      if (descriptor.writeWhole == nullptr) break;
      return WholeOutcome(out, descriptor.writeWhole(out, mol));
    case QZMultiWrite::EachConformer: {
      WriteFlavorGuard flavor(out, format);
      if (descriptor.writeFlavor != nullptr) {
        const std::uint32_t prepared = descriptor.writeFlavor(flavor.Saved(), mol);
        if (prepared != flavor.Saved()) flavor.Set(prepared);
      }
      MolWriteState state(mol);
      bool written = true;
      for (QZConfBase* conf : Conformers(mol)) {
        state.Apply(*conf);
        written = out.WriteByFormat(mol) && written;
      }
      return RecordsOutcome(out, descriptor, mol, written);
    }
    case QZMultiWrite::None:
      break;
  }
  WarnNotWritable(format);
  return QZWriteCode::NotWritable;
}

unsigned QZWriteConstMolecule(qzmolostream& out, const QZMCMolBase& mol) {
  if (mol.NumConfs() == 0) {
    QZGlobalErrorHandler.Warning("QZWriteConstMolecule() : unable to write QZMCMolBase without any conformers!");
    return QZWriteCode::NoConformers;
  }
  const unsigned format = out.GetFormat();
  const QZFormatDescriptor& descriptor = DescriptorOf(format);
  if (descriptor.writeConst != nullptr && QZGetFormatHandlers(format).write != nullptr) {
    if (!out.IsValid()) return QZWriteCode::StreamNotValid;
    if (const std::optional<unsigned> code = descriptor.writeConst(out, mol)) return WholeOutcome(out, *code);
  }
  QZMol copy(mol, 1);
  return QZWriteMolecule(out, *copy);
}

}  // namespace QZChem
