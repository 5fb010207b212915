/*
 * Looks up a ready-made 2D layout for a ring system. A copy of the molecule is reduced to a plain
 * key form, its canonical SMILES is searched for among sorted keys, and the position found selects
 * the stored molecule in the database. Coordinates then travel back by pairing atoms in canonical
 * order and following a map from the copy to the caller's atoms, so the caller's molecule changes
 * only in that last step. Separately, the creator options get a binary reader and writer, which a
 * static initializer hands over for registration with handlers.
 */
#include "chem/depict/ring_dictionary.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "chem/binary/io_handler.h"
#include "chem/binary/payload_stream.h"
#include "chem/binary/record_framing.h"
#include "chem/binary/record_functions.h"
#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mdl_bond_stereo_marks.h"
#include "chem/model/mdl_chiral_flag.h"
#include "chem/model/mol.h"
#include "chem/model/mol_handle.h"
#include "chem/model/sd_data.h"
#include "chem/perceive/canon_rank.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/smiles/write_smiles.h"
#include "system/iterator.h"

namespace QZChem {

namespace {

constexpr const char* kOptionsTag = "QZ2DRingDictionaryCreatorOptions";
constexpr const char* kOptionsDataTag = "QZBaseQZ2DRingDictionaryCreatorOptions";
constexpr unsigned kTetrahedral = 57;
constexpr unsigned kCisTrans = 64;

class OptionsReadFxn final : public QZReadFxn<QZ2DRingDictionaryCreatorOptions> {
 public:
  const char* GetTag() const override { return kOptionsTag; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<OptionsReadFxn>(); }
  // A setting is true exactly when its byte is 't'. A payload shorter than the four
  // settings gives 4 and changes nothing.
  QZBReturn Read(QZPlatform::qzistream& in, QZ2DRingDictionaryCreatorOptions& options, std::uint64_t length,
                 const QZBinaryIOHandler& handler) const override {
    return QZBWithPayload(in, length, handler.GetMaxRecordSize(), [&](QZBPayloadStream& p) -> QZBReturn {
      if (p.Remaining() < QZ2DRingDictionaryCreatorOptions::kCount) return QZBIncorrectSize;
      for (std::size_t i = 0; i < QZ2DRingDictionaryCreatorOptions::kCount; ++i) {
        std::uint8_t byte = 0;
        // The result needs no check, because the size test above has already ensured that all four
        // bytes are there.
        p.TakeByte(byte);
        options.Set(i, byte == 't');
      }
      return QZBSuccess;
    });
  }
};

class OptionsWriteFxn final : public QZWriteFxn<QZ2DRingDictionaryCreatorOptions> {
 public:
  const char* GetTag() const override { return kOptionsTag; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<OptionsWriteFxn>(); }
  bool Write(QZPlatform::qzostream& out, const QZ2DRingDictionaryCreatorOptions& options,
             const QZBinaryIOHandler&) const override {
    std::uint8_t bytes[QZ2DRingDictionaryCreatorOptions::kCount];
    for (std::size_t i = 0; i < QZ2DRingDictionaryCreatorOptions::kCount; ++i) bytes[i] = options.Get(i) ? 't' : 'f';
    return QZBWriteTag(out, kOptionsTag) && QZBWriteDataLength(out, std::uint64_t{sizeof bytes}) &&
           QZBWriteBytes(out, bytes, sizeof bytes);
  }
};

// The initializer runs for its side effect while the library's static objects are set up; the
// variable itself is never read.
[[maybe_unused]] const bool kRegistered = [] {
  QZRegisterBinaryDefaultInitializer(&QZRegister2DRingDictionaryOptionsIO);
  return true;
}();

// Gives the reference atom that cis/trans stereo needs at one end of a bond, or null when the bond
// is the atom's only one.
QZAtomBase* FirstOtherNeighbour(const QZAtomBase& atom, const QZAtomBase& other) {
  for (QZAtomBase* n : QZSystem::QZDrainIter(atom.GetAtoms()))
    if (n != &other) return n;
  return nullptr;
}

}  // namespace

bool QZRegister2DRingDictionaryOptionsIO(QZBinaryIOHandler& handler) {
  handler.AddWriter(OptionsWriteFxn());
  handler.AddReader(OptionsReadFxn());
  QZBinaryIOHandler::AddDataFunctions<QZ2DRingDictionaryCreatorOptions>(handler, kOptionsDataTag);
  return true;
}

QZ2DRingDictionary& QZGet2DRingDictionary() {
  static QZ2DRingDictionary dictionary;
  return dictionary;
}

int QZFindSortedKey(const std::vector<std::string>& keys, std::string_view key) {
  // The binary search is valid only on sorted keys and yields the first key not less than the one
  // sought, hence the equality test after it. With keys C1CC1 and C1CCC1, looking for C1CC stops
  // at index 0, differs there and gives -1.
  const auto it = std::lower_bound(keys.begin(), keys.end(), key,
                                   [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
  if (it == keys.end() || *it != key) return -1;
  return static_cast<int>(it - keys.begin());
}

int QZ2DRingDictionary::FindKey(std::string_view key) const { return QZFindSortedKey(keys_, key); }

// The order of steps matters: hydrogens go first so that they don't count as neighbours, and bond
// orders are settled before the atom pass, which derives element and hydrogen count from them.
void QZNormalizeRingDictionaryKey(QZMolBase& mol, bool keepRingStereo) {
  QZMakeHydrogensImplicit(mol, false, false, false);
  for (QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) {
    if (atom->GetAtomicNum() != 1) continue;
    for (QZAtomBase* n : QZSystem::QZDrainIter(atom->GetAtoms())) n->SetImplicitHCount(n->GetImplicitHCount() + 1);
    mol.DeleteAtom(atom);
  }
  // Collected only after the hydrogens are deleted, so the list holds no bond to them.
  std::vector<QZBondBase*> bonds;
  for (std::unique_ptr<QZBondIter> it(mol.GetBonds()); it->IsValid(); it->Next()) bonds.push_back(it->Target());
  for (QZBondBase* bond : bonds) {
    bond->SetAromatic(false);
    // A kept bond loses its aromatic flag but not its order, so a ring double bond still counts in
    // the atom pass below.
    if (keepRingStereo && bond->IsInRing() && bond->HasStereoSpecified(kCisTrans)) continue;
    bond->SetOrder(1);
  }
  for (QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms())) {
    atom->SetFormalCharge(0);
    atom->SetAromatic(false);
    atom->SetIsotope(0);
    atom->SetMapIdx(0);
    unsigned doubles = 0;
    for (std::unique_ptr<QZBondIter> it(atom->GetBonds()); it->IsValid(); it->Next())
      if (it->Target()->GetOrder() == 2) ++doubles;
    const unsigned d = atom->GetExplicitDegree();
    // Each double bond adds one to the neighbour count, which gives the valence used. Two
    // neighbours with one double bond make 3, so carbon with 4 - 1 - 2 = 1 hydrogen; four single
    // bonds make carbon with none; a sum of 5 turns to iron. The test also keeps the unsigned
    // subtraction from wrapping.
    if (doubles + d < 5) {
      atom->SetAtomicNum(6);
      atom->SetImplicitHCount(4 - doubles - d);
    } else {
      atom->SetAtomicNum(26);
      atom->SetImplicitHCount(0);
    }
  }
  for (QZAtomBase* atom : QZSystem::QZDrainIter(mol.GetAtoms()))
    if (atom->HasStereoSpecified(kTetrahedral)) atom->SetStereo(QZSystem::QZDrainIter(atom->GetAtoms()), kTetrahedral, 0);
  for (QZBondBase* bond : bonds) {
    if (bond->IsDeleted()) continue;
    if (keepRingStereo && (bond->IsInRing() || bond->HasStereoSpecified(kCisTrans))) continue;
    QZAtomBase* b = bond->GetBeginAtom();
    QZAtomBase* e = bond->GetEndAtom();
    QZAtomBase* nb = FirstOtherNeighbour(*b, *e);
    QZAtomBase* ne = FirstOtherNeighbour(*e, *b);
    // Both ends need another neighbour as reference, so bonds to terminal atoms are passed over.
    if (nb != nullptr && ne != nullptr) bond->SetStereo({nb, ne}, kCisTrans, 0);
  }
  QZMDLClearParity(mol);
  QZClearMDLBondStereoMarks(mol);
  QZDeleteSDData(mol);
}

bool QZ2DRingDictionary::AssignCoords(QZMolBase& mol) const {
  QZGraphMol key(mol);
  // Each atom of the copy remembers the atom it was copied from (the copy keeps the order).
  std::unordered_map<const QZAtomBase*, QZAtomBase*> origin;
  {
    const std::vector<QZAtomBase*> from = QZSystem::QZDrainIter(mol.GetAtoms());
    const std::vector<QZAtomBase*> to = QZSystem::QZDrainIter(key->GetAtoms());
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) origin.emplace(to[i], from[i]);
  }
  std::string smiles;
  // The key that keeps ring cis/trans bonds is tried first, being the more specific. The second
  // attempt can reduce the same copy further, since normalizing only removes detail.
  QZNormalizeRingDictionaryKey(*key, true);
  QZWriteCanonicalSmiles(smiles, *key);
  int index = FindKey(smiles);
  if (index < 0) {
    QZNormalizeRingDictionaryKey(*key, false);
    QZWriteCanonicalSmiles(smiles, *key);
    index = FindKey(smiles);
  }
  if (index < 0) return false;
  // Puts the copy's atoms in canonical order so that they can be paired by position with the
  // stored atoms. The origin map is keyed by atom pointer, not index, and so survives the
  // reordering.
  QZCanonicalizeAtomOrder(*key);
  QZGraphMol stored(1);
  // The key's position doubles as the record number, so keys and database records must stay in the
  // same order.
  if (!database_.GetMolecule(*stored, static_cast<std::uint32_t>(index)) || stored->NumAtoms() != mol.NumAtoms())
    return false;
  const std::vector<QZAtomBase*> from = QZSystem::QZDrainIter(stored->GetAtoms());
  const std::vector<QZAtomBase*> to = QZSystem::QZDrainIter(key->GetAtoms());
  bool assigned = false;
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
    const auto it = origin.find(to[i]);
    if (it == origin.end()) continue;
    double xyz[3];
    stored->GetCoords(from[i], xyz);
    mol.SetCoords(it->second, xyz);
    assigned = true;
  }
  return assigned;
}

}  // namespace QZChem
