#pragma once
// QZSubSearchScreenCreatorBase: the base of the screen creators, one per screen type. A
// creator holds its screen type and the bit layout on which its constructor registers
// every feature of the screen, in a fixed order, through the helpers below; the records
// and patterns these return are what the creator later sets bits with.
//
// A creator of one of the system's types (ids 1, 2 and 3) is bound to that type's
// process-wide record (QZGetSubSearchScreenType), so that screens read from files and
// screens computed by the creator share one type; that takes an equal id, bit count, name
// and version. Any other creator owns a record of its own.
//
// Once built, a creator is only read: any number of threads may screen with it at once.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chem/screen/bit_layout.h"
#include "chem/screen/screen_pattern.h"
#include "chem/search/sub_search_screen.h"

namespace QZChem {

class QZMolBase;
class QZQMolBase;

// The description of the feature "at least `atoms` non-carbon atoms within `radius` bonds,
// found `count` times": "4 min neighbors (radius 1) (2X)".
std::string QZScreenNeighbourDescription(std::uint32_t atoms, std::uint32_t radius, std::uint32_t count);

class QZSubSearchScreenCreatorBase {
 public:
  QZSubSearchScreenCreatorBase(const QZSubSearchScreenCreatorBase&) = delete;
  QZSubSearchScreenCreatorBase& operator=(const QZSubSearchScreenCreatorBase&) = delete;
  virtual ~QZSubSearchScreenCreatorBase();

  // Whether the query can be screened; messageHead (null for none) heads the messages
  // that say why not.
  virtual bool CanScreenQuery(const QZQMolBase& query, const char* messageHead) const = 0;
  // Prepare a query or a molecule for screening.
  virtual bool PrepareQuery(QZQMolBase& query) const = 0;
  virtual bool PrepareMolecule(QZMolBase& mol) const = 0;
  // Fill the screen of a prepared query or molecule.
  virtual bool ScreenQuery(QZSubSearchScreen& screen, const QZQMolBase& query) const = 0;
  virtual bool ScreenMolecule(QZSubSearchScreen& screen, const QZMolBase& mol) const = 0;

  const QZSubSearchScreenType& GetScreenType() const noexcept { return *type_; }
  const QZScreenBitLayout& GetBitLayout() const noexcept { return layout_; }
  QZScreenBitLayout& GetBitLayout() noexcept { return layout_; }

 protected:
  // The layout over the permutation table (hash ranges first), then the screen type with
  // the packed version.
  QZSubSearchScreenCreatorBase(std::int32_t typeId, std::int32_t bitCount, std::int32_t hashRanges,
                               std::int32_t hashWidth, std::span<const std::int32_t> permutation, std::string name,
                               const std::string& version);

  // The bits of a counted feature, one per threshold, described "D (NX)" in threshold
  // order; a single threshold of 1 registers D itself.
  std::vector<QZScreenFeatureBit> MakeCountBits(const std::string& description,
                                                const std::vector<std::int32_t>& thresholds);
  // A pattern with one bit per threshold, described prefix + simplified SMARTS + " (NX)"
  // (the count suffix also for a single threshold of 1): into the slot (replacing what it
  // held), or appended.
  void MakeMultiScreenPattern(std::unique_ptr<QZMultiScreenPattern>& slot, const std::string& smarts,
                              const std::string& prefix, const std::vector<std::int32_t>& thresholds);
  void AddMultiScreenPattern(QZMultiScreenPatterns& patterns, const std::string& smarts, const std::string& prefix,
                             const std::vector<std::int32_t>& thresholds);
  void AddMultiScreenPattern(QZScreenPatternList& patterns, const std::string& smarts, const std::string& prefix,
                             const std::vector<std::int32_t>& thresholds);
  // One pattern per SMARTS, described prefix + simplified SMARTS.
  void AddScreenPatterns(QZScreenPatterns& patterns, const std::string& prefix,
                         const std::vector<std::string>& smarts);
  void AddScreenPatterns(QZScreenPatternList& patterns, const std::string& prefix,
                         const std::vector<std::string>& smarts);

 private:
  std::unique_ptr<QZScreenPattern> NewScreenPattern(const std::string& smarts, const std::string& prefix);
  std::unique_ptr<QZMultiScreenPattern> NewMultiScreenPattern(const std::string& smarts, const std::string& prefix,
                                                              const std::vector<std::int32_t>& thresholds);

  QZScreenBitLayout layout_;
  std::unique_ptr<const QZSubSearchScreenType> ownType_;  // for a type the system does not know
  const QZSubSearchScreenType* type_;
};

}  // namespace QZChem
