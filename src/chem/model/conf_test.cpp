/*
 * Decides how a read record enters a multi-conformer molecule: one with atoms gains a conformer,
 * while an empty one takes over the record and is then trimmed by KeepLastOf.
 */
#include "chem/model/conf_test.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "chem/model/group_data.h"
#include "chem/model/mdl_chiral_flag.h"
#include "system/base_data.h"
#include "system/iterator.h"

namespace QZChem {

namespace {

// Keeps the last item of each tag, in the order of the tags; every other item goes.
void KeepLastOf(QZSystem::QZBase& object, std::initializer_list<unsigned> tags) {
  // Holds copies, because the originals do not survive the Clear below.
  std::vector<std::unique_ptr<QZSystem::QZBaseData>> kept;
  for (unsigned tag : tags) {
    const QZSystem::QZBaseData* last = nullptr;
    std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> items(object.GetDataIterByTag(tag));
    // Later items overwrite the pointer: with A, B and C under one tag, C is kept.
    for (; items->IsValid(); items->Next()) last = items->Target();
    if (last != nullptr) kept.emplace_back(last->CreateCopy());
  }
  // The qualified name bypasses any override, so only the base part is cleared and the molecule's
  // atoms stay.
  object.QZSystem::QZBase::Clear();
  for (const auto& item : kept) object.AddBaseData(*item);
}

}  // namespace

bool QZConfTestBase::UsesMatching() const { return true; }

bool QZDefaultConfTest::MatchesMolecule(const QZMolBase&, const QZMolBase&) const { return false; }

bool QZDefaultConfTest::UsesMatching() const { return false; }

bool QZDefaultConfTest::MergeRecord(QZMCMolBase& mol, QZMolBase& record) const {
  if (!record.HasAtoms()) return false;
  if (mol.HasAtoms()) return mol.NewConf(static_cast<const QZMolBase*>(&record)) != nullptr;
  if (&mol != &record) mol.Assign(static_cast<const QZMolBase&>(record));
  // Trimming must follow Assign, which brings in the record's title and data.
  mol.SetTitle("");
  KeepLastOf(mol, {QZGetMDLChiralFlagTag(), QZGetGroupTag()});
  return true;
}

}  // namespace QZChem
