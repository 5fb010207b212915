#pragma once
// Metadata of a data-flow record or field: a set of flags (bare ids, such as
// "Flags.Readonly" or a unit) and a list of attributes (an id with a typed value, such as
// "Display.Values.Precision" = 3). Ids and their rules are in meta_ids.h.
//
// Flags are kept ascending without duplicates; a unit flag replaces the unit flag held
// before. Attributes are kept sorted by id and then by their value bytes (unsigned, a
// shorter prefix first); an id may hold several values, even equal ones. A value is stored
// in its byte form (byte_forms.h) without a type mark or a length: integers (32-bit,
// widened with their sign) as varints, doubles as their 8 bytes, texts with their length.
// The id's 16-bit group decides the form, so the typed operations ignore an id whose group
// does not take values of their type; this is also how a reader knows how to read a value.
//
// Nothing here reports: what cannot be applied is ignored. Every operation but the
// destructor returns the object, for chaining; QZRecordMeta and QZFieldMeta return
// themselves with their own type.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dataflow/byte_forms.h"

namespace QZDataFlow {

struct QZMetaAttribute {
  std::uint32_t id = 0;
  QZBytes value;  // the encoded value

  friend bool operator==(const QZMetaAttribute&, const QZMetaAttribute&) = default;
  friend auto operator<=>(const QZMetaAttribute&, const QZMetaAttribute&) = default;
};

class QZMeta {
 public:
  QZMeta() = default;
  QZMeta(const QZMeta&) = default;
  QZMeta& operator=(const QZMeta&) = default;
  virtual ~QZMeta() = default;

  // Adds a flag, first removing the flags of its exclusive group (QZMetaGroupMask); a flag
  // already present changes nothing.
  virtual QZMeta& AddFlag(std::uint32_t id);
  // AddFlag for each id in list order: of two units in one list the later one stays.
  virtual QZMeta& AddFlags(std::span<const std::uint32_t> ids);
  virtual QZMeta& RemoveFlag(std::uint32_t id);
  // Replaces every value of the id by this one, when the id's group takes the type.
  virtual QZMeta& SetAttribute(std::uint32_t id, std::int32_t value);
  virtual QZMeta& SetAttribute(std::uint32_t id, double value);
  virtual QZMeta& SetAttribute(std::uint32_t id, std::string_view value);
  // Adds one more value to the id, when the id's group takes the type.
  virtual QZMeta& AddAttribute(std::uint32_t id, std::int32_t value);
  virtual QZMeta& AddAttribute(std::uint32_t id, double value);
  virtual QZMeta& AddAttribute(std::uint32_t id, std::string_view value);
  // Removes every entry of the id whose bytes equal the value in the given type's form,
  // whatever the id's group.
  virtual QZMeta& RemoveAttribute(std::uint32_t id, std::int32_t value);
  virtual QZMeta& RemoveAttribute(std::uint32_t id, double value);
  virtual QZMeta& RemoveAttribute(std::uint32_t id, std::string_view value);
  // Removes every entry of the id.
  virtual QZMeta& ClearAttribute(std::uint32_t id);

  const std::vector<std::uint32_t>& flags() const { return flags_; }
  const std::vector<QZMetaAttribute>& attributes() const { return attributes_; }

  // Copies of the entries of the id in stored order; id 0 gives all entries.
  std::vector<QZMetaAttribute> GetAttributes(std::uint32_t id) const;
  // True when every flag of this object is one of the other's and every attribute entry
  // of this object is one of the other's (same id, same bytes).
  bool IsSubsetOf(const QZMeta& other) const;
  // Adds the other's flags (AddFlag, with its group rule), then, for each id the other
  // holds, replaces this object's entries of it with the other's last entry of it.
  void Merge(const QZMeta& other);

 private:
  // Appends the id unless present, first removing the flags of its group; leaves the
  // sorting to the caller. False when the id was present.
  bool InsertFlag(std::uint32_t id);
  // Replaces every value of the id by already encoded bytes.
  void SetAttribute(std::uint32_t id, QZBytes encoded);
  void InsertAttribute(std::uint32_t id, QZBytes encoded);
  // True when an entry was removed.
  bool RemoveEncoded(std::uint32_t id, const QZBytes& encoded);

  std::vector<std::uint32_t> flags_;
  std::vector<QZMetaAttribute> attributes_;
};

// Metadata whose operations return the object with its own type; the kinds only tell
// record metadata and field metadata apart.
template <class Kind>
class QZTypedMeta final : public QZMeta {
 public:
  QZTypedMeta& AddFlag(std::uint32_t id) override { return Self(QZMeta::AddFlag(id)); }
  QZTypedMeta& AddFlags(std::span<const std::uint32_t> ids) override { return Self(QZMeta::AddFlags(ids)); }
  QZTypedMeta& RemoveFlag(std::uint32_t id) override { return Self(QZMeta::RemoveFlag(id)); }
  QZTypedMeta& SetAttribute(std::uint32_t id, std::int32_t v) override { return Self(QZMeta::SetAttribute(id, v)); }
  QZTypedMeta& SetAttribute(std::uint32_t id, double v) override { return Self(QZMeta::SetAttribute(id, v)); }
  QZTypedMeta& SetAttribute(std::uint32_t id, std::string_view v) override {
    return Self(QZMeta::SetAttribute(id, v));
  }
  QZTypedMeta& AddAttribute(std::uint32_t id, std::int32_t v) override { return Self(QZMeta::AddAttribute(id, v)); }
  QZTypedMeta& AddAttribute(std::uint32_t id, double v) override { return Self(QZMeta::AddAttribute(id, v)); }
  QZTypedMeta& AddAttribute(std::uint32_t id, std::string_view v) override {
    return Self(QZMeta::AddAttribute(id, v));
  }
  QZTypedMeta& RemoveAttribute(std::uint32_t id, std::int32_t v) override {
    return Self(QZMeta::RemoveAttribute(id, v));
  }
  QZTypedMeta& RemoveAttribute(std::uint32_t id, double v) override { return Self(QZMeta::RemoveAttribute(id, v)); }
  QZTypedMeta& RemoveAttribute(std::uint32_t id, std::string_view v) override {
    return Self(QZMeta::RemoveAttribute(id, v));
  }
  QZTypedMeta& ClearAttribute(std::uint32_t id) override { return Self(QZMeta::ClearAttribute(id)); }

 private:
  QZTypedMeta& Self(QZMeta&) { return *this; }
};

struct QZRecordMetaKind;
struct QZFieldMetaKind;
// The metadata of a record, and of each of its fields.
using QZRecordMeta = QZTypedMeta<QZRecordMetaKind>;
using QZFieldMeta = QZTypedMeta<QZFieldMetaKind>;

}  // namespace QZDataFlow
