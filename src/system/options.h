#pragma once
// QZOptions: a named group of parameters and child groups. The group owns both lists;
// it is made with a number of empty entries that its owner fills in place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/parameter.h"

namespace QZSystem {

class QZOptions {
 public:
  QZOptions(const std::string& name, std::size_t numParameters, std::size_t numChildren);
  QZOptions& operator=(const QZOptions&) = delete;
  virtual ~QZOptions() = default;

  // Every option group here is valid as it stands.
  virtual bool IsValid() const { return true; }
  // A copy with copies of every parameter and child, owned by the caller.
  virtual QZOptions* CreateCopy() const = 0;

  const std::string& GetName() const { return name_; }

  // Three values the group carries beside its title: a second text (empty), a list of
  // texts (empty) and an integer (0). Nothing here reads them; a copy of the group gets
  // its own copies.
  const std::string& GetExtraText() const { return extraText_; }
  void SetExtraText(const std::string& text) { extraText_ = text; }
  const std::vector<std::string>& GetExtraTexts() const { return extraTexts_; }
  void SetExtraTexts(const std::vector<std::string>& texts) { extraTexts_ = texts; }
  std::int32_t GetExtraInt() const { return extraInt_; }
  void SetExtraInt(std::int32_t value) { extraInt_ = value; }

  std::size_t GetNumParameters() const { return parameters_.size(); }
  // The parameter in entry i; null for an empty entry or beyond the end.
  QZParameter* GetParameter(std::size_t i) const { return i < parameters_.size() ? parameters_[i].get() : nullptr; }
  // Stores the parameter in entry i, deleting what it held; false beyond the end.
  bool SetParameter(std::size_t i, std::unique_ptr<QZParameter> parameter);

  std::size_t GetNumChildren() const { return children_.size(); }
  QZOptions* GetChild(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  bool SetChild(std::size_t i, std::unique_ptr<QZOptions> child);

 protected:
  // Copies the name, the extra texts and integer, and fills the lists with CreateCopy of
  // every entry; empty entries stay empty.
  QZOptions(const QZOptions& other);

 private:
  std::vector<std::unique_ptr<QZParameter>> parameters_;
  std::vector<std::unique_ptr<QZOptions>> children_;
  std::string name_;
  std::string extraText_;
  std::vector<std::string> extraTexts_;
  std::int32_t extraInt_ = 0;
};

}  // namespace QZSystem
