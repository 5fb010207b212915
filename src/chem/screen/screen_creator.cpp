/*
 * Gives the screen creators their common base: it settles which screen type a creator works with
 * and registers the features whose bits its patterns set. Each factory builds a description,
 * registers it with the layout to obtain a bit, and stores that bit in the record or pattern it
 * returns. The Add and Make variants only decide where the new pattern is kept. The layout is
 * constructed before any factory can run, and all of them share it.
 */
#include "chem/screen/screen_creator.h"

#include "chem/screen/screen_smarts.h"

namespace QZChem {
namespace {

// " (NX)": the count suffix of counted features.
std::string CountSuffix(std::int32_t count) { return " (" + std::to_string(static_cast<std::uint32_t>(count)) + "X)"; }

// The type id is not compared, because the candidate was already looked up by it.
bool SameType(const QZSubSearchScreenType& type, std::int32_t bitCount, const std::string& name,
              std::uint16_t version) {
  return type.GetNumBits() == bitCount && type.GetName() == name && type.GetVersion() == version;
}

}  // namespace

// For 4 atoms, radius 2 and count 3 this gives "4 min neighbors (radius 2) (3X)".
std::string QZScreenNeighbourDescription(std::uint32_t atoms, std::uint32_t radius, std::uint32_t count) {
  return std::to_string(atoms) + " min neighbors (radius " + std::to_string(radius) + ") (" + std::to_string(count) +
         "X)";
}

QZSubSearchScreenCreatorBase::QZSubSearchScreenCreatorBase(std::int32_t typeId, std::int32_t bitCount,
                                                           std::int32_t hashRanges, std::int32_t hashWidth,
                                                           std::span<const std::int32_t> permutation,
                                                           std::string name, const std::string& version)
    : layout_(static_cast<std::uint32_t>(bitCount), hashRanges, hashWidth, permutation) {
  const std::uint16_t packed = QZPackScreenVersion(version);
  const QZSubSearchScreenType* known = QZFindSubSearchScreenType(typeId);
  // A known type is borrowed only when bit count, name and version all agree. Otherwise the
  // creator owns a private type with the same id, so type_ is set either way while ownType_ stays
  // empty in the borrowed case. The name is moved only after the comparison has used it.
  if (known != nullptr && SameType(*known, bitCount, name, packed)) {
    type_ = known;
  } else {
    ownType_ = std::make_unique<const QZSubSearchScreenType>(typeId, bitCount, std::move(name), packed);
    type_ = ownType_.get();
  }
}

QZSubSearchScreenCreatorBase::~QZSubSearchScreenCreatorBase() = default;

std::vector<QZScreenFeatureBit> QZSubSearchScreenCreatorBase::MakeCountBits(
    const std::string& description, const std::vector<std::int32_t>& thresholds) {
  // A lone threshold of 1 keeps the plain description: "ring" with {1} registers "ring", while {1,
  // 2} registers "ring (1X)" and "ring (2X)". Changing this changes the text the feature is
  // registered under.
  if (thresholds.size() == 1 && thresholds[0] == 1) return {{layout_.RegisterFeature(description), 1, description}};
  std::vector<QZScreenFeatureBit> bits;
  bits.reserve(thresholds.size());
  for (const std::int32_t n : thresholds) {
    std::string counted = description + CountSuffix(n);
    // Registration comes before the move below, which empties the string into the record.
    const std::int32_t bit = layout_.RegisterFeature(counted);
    bits.push_back({bit, n, std::move(counted)});
  }
  return bits;
}

// The simplified SMARTS goes only into the description; the pattern itself is built from the text
// as given. Unlike MakeCountBits, a single threshold of 1 still gets its "(1X)" suffix here. Bits
// follow the order of the thresholds, and an empty list gives a pattern without bits.
std::unique_ptr<QZMultiScreenPattern> QZSubSearchScreenCreatorBase::NewMultiScreenPattern(
    const std::string& smarts, const std::string& prefix, const std::vector<std::int32_t>& thresholds) {
  const std::string described = prefix + QZSimplifyScreenSmarts(smarts);
  std::vector<QZScreenCountBit> bits;
  bits.reserve(thresholds.size());
  for (const std::int32_t n : thresholds) bits.push_back({layout_.RegisterFeature(described + CountSuffix(n)), n});
  return std::make_unique<QZMultiScreenPattern>(smarts, std::move(bits));
}

// Assigning to the slot destroys a pattern it already held.
void QZSubSearchScreenCreatorBase::MakeMultiScreenPattern(std::unique_ptr<QZMultiScreenPattern>& slot,
                                                          const std::string& smarts, const std::string& prefix,
                                                          const std::vector<std::int32_t>& thresholds) {
  slot = NewMultiScreenPattern(smarts, prefix, thresholds);
}

void QZSubSearchScreenCreatorBase::AddMultiScreenPattern(QZMultiScreenPatterns& patterns, const std::string& smarts,
                                                         const std::string& prefix,
                                                         const std::vector<std::int32_t>& thresholds) {
  patterns.push_back(NewMultiScreenPattern(smarts, prefix, thresholds));
}

// This list type also takes the single-bit patterns from AddScreenPatterns, so both kinds can
// stand in one list, in the order they were added.
void QZSubSearchScreenCreatorBase::AddMultiScreenPattern(QZScreenPatternList& patterns, const std::string& smarts,
                                                         const std::string& prefix,
                                                         const std::vector<std::int32_t>& thresholds) {
  patterns.push_back(NewMultiScreenPattern(smarts, prefix, thresholds));
}

// One bit and no count suffix: the feature is registered under the prefix and the simplified
// SMARTS alone.
std::unique_ptr<QZScreenPattern> QZSubSearchScreenCreatorBase::NewScreenPattern(const std::string& smarts,
                                                                                const std::string& prefix) {
  const std::int32_t bit = layout_.RegisterFeature(prefix + QZSimplifyScreenSmarts(smarts));
  return std::make_unique<QZScreenPattern>(smarts, bit);
}

// Patterns are registered and appended in the order of the texts, after those already in the list.
void QZSubSearchScreenCreatorBase::AddScreenPatterns(QZScreenPatterns& patterns, const std::string& prefix,
                                                     const std::vector<std::string>& smarts) {
  for (const std::string& text : smarts) patterns.push_back(NewScreenPattern(text, prefix));
}

void QZSubSearchScreenCreatorBase::AddScreenPatterns(QZScreenPatternList& patterns, const std::string& prefix,
                                                     const std::vector<std::string>& smarts) {
  for (const std::string& text : smarts) patterns.push_back(NewScreenPattern(text, prefix));
}

}  // namespace QZChem
