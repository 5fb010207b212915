#pragma once
// Substructure screens: bit vectors whose bits stand for structural features of one
// screen type. A molecule can match a query only when its screen holds every bit of the
// query's screen, so screens are compared only within one type and one bit layout.
//
// A screen type is a process-wide record (ids 1, 2 and 3, see QZGetSubSearchScreenType)
// that lives until the process ends; screens and the screen creators (chem/screen) refer
// to it and never own it. A molecule's primary screen is a QZPrimarySubSearchScreen kept
// as its generic data under the tag "QZPrimarySubSearchScreen".

#include <cstdint>
#include <string>
#include <utility>

#include "system/bit_vector.h"
#include "system/type_id.h"

namespace QZChem {

class QZSubSearchScreenType {
 public:
  QZSubSearchScreenType(std::int32_t typeId, std::int32_t numBits, std::string name, std::uint16_t version)
      : typeId_(typeId), numBits_(numBits), name_(std::move(name)), version_(version) {}
  QZSubSearchScreenType(const QZSubSearchScreenType&) = delete;
  QZSubSearchScreenType& operator=(const QZSubSearchScreenType&) = delete;

  std::int32_t GetTypeId() const noexcept { return typeId_; }
  // The number of bits of every screen of the type.
  std::int32_t GetNumBits() const noexcept { return numBits_; }
  std::string GetName() const { return name_; }
  // The packed bit-layout version: major * 4096 + minor * 16 + patch.
  std::uint16_t GetVersion() const noexcept { return version_; }

 private:
  std::int32_t typeId_;
  std::int32_t numBits_;
  std::string name_;
  std::uint16_t version_;
};

// The packed form of a bit-layout version text "major.minor.patch": major * 4096 +
// minor * 16 + patch, cut to 16 bits. Fields are split at dots (runs of dots count as
// one), a field that is not an unsigned decimal number counts 0, and so does a missing
// one ("1.2" packs as "1.2.0"). No range is checked: a minor above 255 or a patch above
// 15 runs into the next field ("0.1.16" packs as "0.2.0").
std::uint16_t QZPackScreenVersion(const std::string& version);

// The ids of the three screen types.
inline constexpr bool QZIsMoleculeScreenType(std::int32_t typeId) noexcept { return typeId == 1; }
inline constexpr bool QZIsMDLScreenType(std::int32_t typeId) noexcept { return typeId == 2; }
inline constexpr bool QZIsSMARTSScreenType(std::int32_t typeId) noexcept { return typeId == 3; }

// The type record with the id at whatever version, or null; no message.
const QZSubSearchScreenType* QZFindSubSearchScreenType(std::int32_t typeId);

// The bit-layout versions of the three types. A screen stored at another version is
// refused, so a version moves on whenever what a bit of its type means changes: the MDL
// screen is at "0.9.1" (145) since its sulfur ring-neighbour bits at radius 2 and 3 are
// set; its screens stored at "0.9.0" lack them, where a query screen may now have them.
inline constexpr const char* QZMoleculeScreenVersion = "0.9.0";
inline constexpr const char* QZMDLScreenVersion = "0.9.1";
inline constexpr const char* QZSMARTSScreenVersion = "0.9.0";

// The type with the id, at the version; null after the warning
// "QZGetSubSearchScreenType() : cannot find screen type!" for an unknown id or
// "QZGetSubSearchScreenType() : screen type version mismatch!" when the versions differ.
// Known: 1 "Molecule SubSearch Screen" (768 bits) at 144, 2 "MDL SubSearch Screen" (896)
// at 145 and 3 "SMARTS SubSearch Screen" (896) at 144.
const QZSubSearchScreenType* QZGetSubSearchScreenType(std::int32_t typeId, std::uint16_t version);

// A screen: the bits and the type they belong to. A new screen has 32 clear bits and no
// type. Copies copy the bits and share the type.
class QZSubSearchScreen : public QZSystem::QZBitVector {
 public:
  QZSubSearchScreen() : QZBitVector(32) {}

  // True when the screen has a type.
  bool IsValid() const noexcept { return type_ != nullptr; }
  const QZSubSearchScreenType* GetScreenType() const noexcept { return type_; }
  // Binds the screen to the type (or to none); with a type the screen takes its bit
  // count. Every bit is cleared either way.
  void SetScreenType(const QZSubSearchScreenType* type);

 private:
  const QZSubSearchScreenType* type_ = nullptr;
};

// A molecule's primary screen; it differs from its base only in its class, by which
// generic data tells it apart.
class QZPrimarySubSearchScreen final : public QZSubSearchScreen {
 public:
  QZPrimarySubSearchScreen() = default;
  explicit QZPrimarySubSearchScreen(const QZSubSearchScreen& screen) : QZSubSearchScreen(screen) {}
};

// The process-wide default primary screen: 32 clear bits and no type, built on first
// use and never changed.
const QZPrimarySubSearchScreen& QZGetDefaultPrimarySubSearchScreen();

// The tag name under which a molecule keeps its primary screen, and its tag id (looked
// up once per process).
inline constexpr const char* QZPrimaryScreenTagName = "QZPrimarySubSearchScreen";
unsigned QZGetPrimaryScreenTagId();

}  // namespace QZChem

QZ_TYPE_NAME(QZChem::QZSubSearchScreen, "class QZChem::QZSubSearchScreen");
QZ_TYPE_NAME(QZChem::QZPrimarySubSearchScreen, "class QZChem::QZPrimarySubSearchScreen");
