#pragma once
// The rules that metadata ids carry. An id is 32 bits: the top byte names a group
// (0x01 record-level, 0x02 annotation, 0x03 source, 0x04 flags, 0x05 hints, 0x06 display,
// 0x07 relations, 0x08 units, 0x09 limits, 0x0A constraints), the second byte a subgroup,
// and the low 16 bits the entry within the subgroup, counted from 1. The top 16 bits of an
// id (id & 0xFFFF0000) are its 16-bit group; they decide which kind of value, if any, an
// attribute of that id holds, and so how its stored bytes are read.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>

namespace QZDataFlow {

// The 16-bit groups whose ids take integer, double or text attribute values; ids of any
// other group only serve as flags.
inline constexpr std::array<std::uint32_t, 1> QZMetaIntAttributeGroups = {0x06020000};
inline constexpr std::array<std::uint32_t, 1> QZMetaDoubleAttributeGroups = {0x09000000};
inline constexpr std::array<std::uint32_t, 5> QZMetaStringAttributeGroups = {0x02000000, 0x03000000, 0x07000000,
                                                                             0x07010000, 0x01000000};

// True when the id's 16-bit group is the 16-bit group of one of the entries.
bool QZMetaGroupAccepts(std::span<const std::uint32_t> groups, std::uint32_t id);

// Flag groups of which a metadata object holds one flag at a time: the units.
inline constexpr std::array<std::uint32_t, 1> QZMetaExclusiveFlagGroups = {0x08000000};
// Flags that at most one field of a record carries: "Hints.Chem.PrimaryMol", "Flags.ID".
inline constexpr std::array<std::uint32_t, 2> QZRecordUniqueFlags = {0x05010001, 0x04000001};

// The mask under which a new flag replaces the flags it equals: 0xFF000000 for an id in
// an exclusive group (a unit flag replaces every other unit flag), 0 for ids outside
// them, and 0xFFFFFFFF for a group's own id, which replaces nothing but itself.
std::uint32_t QZMetaGroupMask(std::uint32_t id);
// 0xFFFFFFFF for a record-unique flag, else 0.
std::uint32_t QZRecordUniqueFlagMask(std::uint32_t id);

// The names of the 199 field and record metadata ids ("Flags.Readonly" is 0x04000007), and
// of the 3 record-level ids (0x01000001 "Flags.ID", "Flags.Annotation", "Flags.IsSchema").
const std::map<std::uint32_t, std::string_view>& QZMetaIdNames();
const std::map<std::uint32_t, std::string_view>& QZRecordMetaIdNames();

}  // namespace QZDataFlow
