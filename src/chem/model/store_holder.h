#pragma once
// Where a molecule built on QZMolStoreOps keeps its store (QZMolBaseImpl).
//
// QZStoreInPlace: inside the molecule, always present; the editable molecules.
// QZStoreHeld: behind a pointer that is null while the molecule keeps itself in another
// form (compressed). Asked of a molecule without its store, an operation gives the
// warning "%s called on a compressed molecule" with its name: a question is answered as
// an empty molecule answers it, a change is refused (false, null, or nothing done). Every
// change that reaches the store sets the modified mark.
//
// Both offer the molecule operations the same three calls:
//   Present(operation)  true when the store is there (else the warning)
//   Edit(operation)     the store for a change, or null (after the warning)
//   Look(operation)     the store for a question, or an empty store (after the warning)

#include <memory>

namespace QZChem {

class QZMolBase;

// The warning "%s called on a compressed molecule".
void QZWarnCompressed(const char* operation);

template <class Store>
class QZStoreInPlace {
 public:
  const Store& GetStore() const noexcept { return molStore_; }
  Store& GetStore() noexcept { return molStore_; }

 protected:
  explicit QZStoreInPlace(QZMolBase* owner) noexcept : molStore_(owner) {}

  static constexpr bool Present(const char*) noexcept { return true; }
  Store* Edit(const char*) noexcept { return &molStore_; }
  const Store& Look(const char*) const noexcept { return molStore_; }

  Store molStore_;
};

template <class Store>
class QZStoreHeld {
 public:
  bool IsCompressed() const noexcept { return molStore_ == nullptr; }

 protected:
  explicit QZStoreHeld(QZMolBase* owner) : molStore_(std::make_unique<Store>(owner)) {}

  bool Present(const char* operation) const {
    if (molStore_ != nullptr) return true;
    QZWarnCompressed(operation);
    return false;
  }
  Store* Edit(const char* operation) {
    if (!Present(operation)) return nullptr;
    modified_ = true;
    return molStore_.get();
  }
  const Store& Look(const char* operation) const {
    if (Present(operation)) return *molStore_;
    static const Store empty(nullptr);
    return empty;
  }

  std::unique_ptr<Store> molStore_;
  // Set by every change through the molecule; the owner clears it.
  bool modified_ = false;
};

}  // namespace QZChem
