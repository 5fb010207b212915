#pragma once
// Plain bags of generic data, used for nested values, and raw JSON text kept as a value.

#include <cstdint>
#include <string>
#include <utility>

#include "system/base.h"

namespace QZSystem {
class QZContainer;
class QZHeader;
class JSONString;
}  // namespace QZSystem

QZ_TYPE_NAME(QZSystem::QZContainer, "class QZSystem::QZContainer");
QZ_TYPE_NAME(QZSystem::QZHeader, "class QZSystem::QZHeader");
QZ_TYPE_NAME(QZSystem::JSONString, "class QZSystem::JSONString");

namespace QZSystem {

class QZContainer : public QZBase {
 public:
  std::uint64_t GetTypeId() const override { return QZTypeId<QZContainer>; }
  bool IsOfType(std::uint64_t id) const override { return id == QZTypeId<QZContainer> || IsBaseType(id); }
  QZContainer* CreateCopy() const override { return new QZContainer(*this); }
};

// A container whose value, QZBaseDataT<QZHeader>, has a type id of its own. As an object
// it is a QZContainer: same type id, same type test, and its copy is a QZContainer.
class QZHeader : public QZContainer {};

// Raw JSON text kept as a value when no handler maps an object.
class JSONString {
 public:
  JSONString() = default;
  explicit JSONString(std::string text) : text_(std::move(text)) {}

  const std::string& GetText() const noexcept { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace QZSystem
