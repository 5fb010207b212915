// The stereo operations of atoms and bonds. Values are stored under tag 57 (atom) and 64
// (bond); kind 65 asks for the element's own kind.
//
// Setting a value other than 0 and reading values relative to a caller's neighbour order
// come with the stereo module; until then they store nothing and read 0.

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "system/tags.h"

namespace QZChem {

namespace {

constexpr unsigned kEitherKind = 65;

bool ClearStereo(QZSystem::QZBase& element, unsigned kind, unsigned ownKind) {
  if (kind == ownKind)
    element.DeleteData(ownKind);
  else
    element.SetData<int>(kind, 0);
  return true;
}

bool HasStereo(const QZSystem::QZBase& element, unsigned kind, unsigned ownKind) {
  const unsigned tag = kind == kEitherKind ? ownKind : kind;
  return element.HasData(tag) && element.GetData<int>(tag) != 0;
}

}  // namespace

bool QZAtomBase::SetStereo(const std::vector<QZAtomBase*>&, unsigned kind, unsigned value) {
  if (value == 0) return ClearStereo(*this, kind, QZSystem::QZTagAtomStereo);
  return false;
}

unsigned QZAtomBase::GetStereo(const std::vector<QZAtomBase*>&, unsigned) const { return 0; }

bool QZAtomBase::HasStereoSpecified(unsigned kind) const {
  return HasStereo(*this, kind, QZSystem::QZTagAtomStereo);
}

bool QZBondBase::SetStereo(const std::vector<QZAtomBase*>&, unsigned kind, unsigned value) {
  if (value == 0) return ClearStereo(*this, kind, QZSystem::QZTagBondStereo);
  return false;
}

unsigned QZBondBase::GetStereo(const std::vector<QZAtomBase*>&, unsigned) const { return 0; }

bool QZBondBase::HasStereoSpecified(unsigned kind) const {
  return HasStereo(*this, kind, QZSystem::QZTagBondStereo);
}

}  // namespace QZChem
