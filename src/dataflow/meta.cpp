/*
 * Edits and queries two vectors, one of flag ids and one of encoded attribute entries, and leaves
 * both sorted after each public call. A typed value must pass the test of its id's group, is
 * turned into bytes by an encoder and then goes to the private insert, which finds its sorted
 * place. Removal encodes its value the same way and compares bytes. The subset test uses a binary
 * search on the attributes, so code that changes them has to keep their order.
 */
#include "dataflow/meta.h"

#include <algorithm>
#include <utility>

#include "dataflow/meta_ids.h"

namespace QZDataFlow {

namespace {

// Setting, adding and removing share these encoders. Removal compares bytes, so a form changed for
// one of them alone would leave stored values that no removal matches.
QZBytes EncodeInt(std::int32_t value) {
  QZBytes bytes;
  QZByteWriter(bytes).WriteVarint(value);
  return bytes;
}

QZBytes EncodeDouble(double value) {
  QZBytes bytes;
  QZByteWriter(bytes).WriteDouble(value);
  return bytes;
}

QZBytes EncodeText(std::string_view value) {
  QZBytes bytes;
  QZByteWriter(bytes).WriteString(value);
  return bytes;
}

// The three group lists have no entry in common, so an id passes at most one of these tests:
// 0x06020002 takes an integer, and a double or a text for it is ignored.
bool IntId(std::uint32_t id) { return QZMetaGroupAccepts(QZMetaIntAttributeGroups, id); }
bool DoubleId(std::uint32_t id) { return QZMetaGroupAccepts(QZMetaDoubleAttributeGroups, id); }
bool TextId(std::uint32_t id) { return QZMetaGroupAccepts(QZMetaStringAttributeGroups, id); }

}  // namespace

bool QZMeta::InsertFlag(std::uint32_t id) {
  // A linear search, because the flags may be unsorted here: AddFlags sorts only after its last
  // insertion.
  if (std::find(flags_.begin(), flags_.end(), id) != flags_.end()) return false;
  // With 0x08010001 held, adding 0x08060002 gives the mask 0xFF000000. Both ids become 0x08000000
  // under it, so the old unit goes. A mask of 0 has to skip this step, since under it all flags
  // would look equal and be erased.
  if (const std::uint32_t mask = QZMetaGroupMask(id))
    std::erase_if(flags_, [&](std::uint32_t f) { return (f & mask) == (id & mask); });
  flags_.push_back(id);
  return true;
}

QZMeta& QZMeta::AddFlag(std::uint32_t id) {
  if (InsertFlag(id)) std::sort(flags_.begin(), flags_.end());
  return *this;
}

QZMeta& QZMeta::AddFlags(std::span<const std::uint32_t> ids) {
  for (const std::uint32_t id : ids) InsertFlag(id);
  std::sort(flags_.begin(), flags_.end());
  return *this;
}

QZMeta& QZMeta::RemoveFlag(std::uint32_t id) {
  std::erase(flags_, id);
  return *this;
}

void QZMeta::InsertAttribute(std::uint32_t id, QZBytes encoded) {
  QZMetaAttribute entry{id, std::move(encoded)};
  // The search only reads the entry and std::move is just a cast, so the bytes are intact
  // whichever argument is evaluated first; the move itself happens inside insert.
  attributes_.insert(std::upper_bound(attributes_.begin(), attributes_.end(), entry), std::move(entry));
}

void QZMeta::SetAttribute(std::uint32_t id, QZBytes encoded) {
  ClearAttribute(id);
  InsertAttribute(id, std::move(encoded));
}

QZMeta& QZMeta::SetAttribute(std::uint32_t id, std::int32_t value) {
  if (IntId(id)) SetAttribute(id, EncodeInt(value));
  return *this;
}

QZMeta& QZMeta::SetAttribute(std::uint32_t id, double value) {
  if (DoubleId(id)) SetAttribute(id, EncodeDouble(value));
  return *this;
}

QZMeta& QZMeta::SetAttribute(std::uint32_t id, std::string_view value) {
  if (TextId(id)) SetAttribute(id, EncodeText(value));
  return *this;
}

QZMeta& QZMeta::AddAttribute(std::uint32_t id, std::int32_t value) {
  if (IntId(id)) InsertAttribute(id, EncodeInt(value));
  return *this;
}

QZMeta& QZMeta::AddAttribute(std::uint32_t id, double value) {
  if (DoubleId(id)) InsertAttribute(id, EncodeDouble(value));
  return *this;
}

QZMeta& QZMeta::AddAttribute(std::uint32_t id, std::string_view value) {
  if (TextId(id)) InsertAttribute(id, EncodeText(value));
  return *this;
}

// There is no group test here, unlike in the set and add operations: a value of the wrong type
// simply matches nothing unless its bytes happen to be equal.
bool QZMeta::RemoveEncoded(std::uint32_t id, const QZBytes& encoded) {
  return std::erase_if(attributes_, [&](const QZMetaAttribute& a) { return a.id == id && a.value == encoded; }) > 0;
}

QZMeta& QZMeta::RemoveAttribute(std::uint32_t id, std::int32_t value) {
  RemoveEncoded(id, EncodeInt(value));
  return *this;
}

QZMeta& QZMeta::RemoveAttribute(std::uint32_t id, double value) {
  RemoveEncoded(id, EncodeDouble(value));
  return *this;
}

QZMeta& QZMeta::RemoveAttribute(std::uint32_t id, std::string_view value) {
  RemoveEncoded(id, EncodeText(value));
  return *this;
}

QZMeta& QZMeta::ClearAttribute(std::uint32_t id) {
  std::erase_if(attributes_, [id](const QZMetaAttribute& a) { return a.id == id; });
  return *this;
}

std::vector<QZMetaAttribute> QZMeta::GetAttributes(std::uint32_t id) const {
  // No value group has zero in its top 16 bits, so the typed operations never store an entry under
  // id 0, which leaves it free to mean all entries.
  if (id == 0) return attributes_;
  std::vector<QZMetaAttribute> found;
  for (const QZMetaAttribute& a : attributes_)
    if (a.id == id) found.push_back(a);
  return found;
}

bool QZMeta::IsSubsetOf(const QZMeta& other) const {
  const auto& theirFlags = other.flags_;
  const auto& theirs = other.attributes_;
  // An empty object is a subset of any other, and an entry held twice here needs only one equal
  // entry there.
  return std::all_of(flags_.begin(), flags_.end(),
                     [&](std::uint32_t f) { return std::find(theirFlags.begin(), theirFlags.end(), f) != theirFlags.end(); }) &&
         std::all_of(attributes_.begin(), attributes_.end(),
                     [&](const QZMetaAttribute& a) { return std::binary_search(theirs.begin(), theirs.end(), a); });
}

void QZMeta::Merge(const QZMeta& other) {
  if (&other == this) {
    // Merging an object into itself walks a copy, so that the entries it rewrites stay put.
    const QZMeta copy = other;
    Merge(copy);
    return;
  }
  for (const std::uint32_t id : other.flags_) AddFlag(id);
  std::sort(flags_.begin(), flags_.end());
  // Each pass clears the id before it inserts, so when the other object holds two entries of one
  // id, the second pass removes what the first one stored.
  for (const QZMetaAttribute& entry : other.attributes_) {
    ClearAttribute(entry.id);
    InsertAttribute(entry.id, entry.value);
  }
}

}  // namespace QZDataFlow
