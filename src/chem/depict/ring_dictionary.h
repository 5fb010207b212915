#pragma once
// The 2D ring dictionary: a process-wide store of ready-made ring-system layouts found
// by the canonical SMILES of a ring system's key form. The layout asks it before the
// built-in ring templates, but only while it is loaded; nothing in this library loads
// it, so it stays empty and unloaded.
//
// Its creator options have two records in the binary format, registered when the
// library loads: "QZ2DRingDictionaryCreatorOptions" (four bytes, 't' or 'f' per
// setting) and "QZBaseQZ2DRingDictionaryCreatorOptions" for options attached to any
// object as generic data.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chem/binary/io_handler.h"
#include "chem/io/mol_database.h"
#include "system/type_id.h"

namespace QZChem {
class QZ2DRingDictionaryCreatorOptions;
}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZ2DRingDictionaryCreatorOptions, "class QZChem::QZ2DRingDictionaryCreatorOptions");

namespace QZChem {

class QZMolBase;

// Four settings of the dictionary's creator, defaults false, true, true, true. Only
// their binary records are read here; their meaning belongs to the creator.
class QZ2DRingDictionaryCreatorOptions {
 public:
  static constexpr std::size_t kCount = 4;
  bool Get(std::size_t i) const { return i < kCount && settings_[i]; }
  void Set(std::size_t i, bool value) {
    if (i < kCount) settings_[i] = value;
  }
  bool operator==(const QZ2DRingDictionaryCreatorOptions&) const = default;

 private:
  std::array<bool, kCount> settings_{false, true, true, true};
};

// The options value has no generic data: records it does not know are skipped, not kept.
template <>
struct QZBKeepsUnknownRecords<QZ2DRingDictionaryCreatorOptions> : std::false_type {};

class QZ2DRingDictionary {
 public:
  QZ2DRingDictionary() = default;
  QZ2DRingDictionary(const QZ2DRingDictionary&) = delete;
  QZ2DRingDictionary& operator=(const QZ2DRingDictionary&) = delete;

  bool IsLoaded() const { return loaded_; }
  const QZ2DRingDictionaryCreatorOptions& Options() const { return options_; }
  // The position of the key, or -1: byte order, a shorter key first when it is a prefix.
  int FindKey(std::string_view key) const;
  // Gives the ring-system copy the coordinates of its stored layout; false on a miss, a
  // failed read or a stored layout of another atom count.
  bool AssignCoords(QZMolBase& mol) const;

 private:
  bool loaded_ = false;
  QZ2DRingDictionaryCreatorOptions options_;
  QZMolDatabase database_;
  std::vector<std::string> keys_;
};

// The position of the key among keys sorted in byte order (a prefix before the longer
// key), or -1; a key that is only a prefix of a stored one is no hit.
int QZFindSortedKey(const std::vector<std::string>& keys, std::string_view key);

// The process's dictionary, made on first use.
QZ2DRingDictionary& QZGet2DRingDictionary();

// Reduces a molecule copy to the dictionary's key form: hydrogens folded, single bonds
// (ring cis/trans bonds kept when keepRingStereo), every atom carbon (iron with five or
// more neighbours and double bonds), stereo, MDL marks and SD data dropped.
void QZNormalizeRingDictionaryKey(QZMolBase& mol, bool keepRingStereo);

// Registers the options' two records with the handler; true.
bool QZRegister2DRingDictionaryOptionsIO(QZBinaryIOHandler& handler);

}  // namespace QZChem
