/*
 * Builds sample molecules, takes typed ownership of molecules handed over as raw pointers, reads
 * back coordinates and item counts, and makes the database handlers fail on demand. To test a
 * failing Compress or UnCompress, a FailingWriter or FailingReader is given to SwappedFunction,
 * which exchanges it for the registered function with the same tag and type. The handler is shared
 * by the whole process, so the exchange reaches other molecules that use it too, until the scope
 * closes and the saved clone goes back.
 */
#pragma once
// Helpers of the database molecule tests.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chem/binary/db_mc_mol.h"
#include "chem/binary/db_mol.h"
#include "chem/binary/internal/db_support.h"
#include "chem/model/mol_factory.h"
#include "mol_data_compare.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"

namespace QZChem::Testing {

// Takes ownership of mol, which must not be null because its type is read first.
inline std::unique_ptr<QZDBMolecule> AsDBMol(QZMolBase* mol) {
  EXPECT_EQ(mol->GetTypeId(), QZDBMolecule::TypeId());
  return std::unique_ptr<QZDBMolecule>(static_cast<QZDBMolecule*>(mol));
}

inline std::unique_ptr<QZDBMCMolTmplt> AsDBMC(QZMCMolBase* mol) {
  EXPECT_EQ(mol->GetTypeId(), QZDBMCMolTmplt::TypeId());
  return std::unique_ptr<QZDBMCMolTmplt>(static_cast<QZDBMCMolTmplt*>(mol));
}

// A graph molecule from SMILES with 3D coordinates (distinct per atom), a title, an SD
// item and an int item.
inline QZGraphMol Sample(const std::string& smiles, const std::string& title = "sample") {
  QZGraphMol mol = Smiles(smiles);
  std::vector<float> xyz(3 * mol->GetMaxAtomIdx());
  // Multiples of 0.25 this small are exact in float, so tests can compare with ==. Atom 0 gets
  // (-1.5, -1.25, -1) and atom 1 gets (-0.75, -0.5, -0.25).
  for (std::size_t i = 0; i < xyz.size(); ++i) xyz[i] = 0.25f * static_cast<float>(i) - 1.5f;
  mol->SetCoords(xyz.data());
  mol->SetDimension(3);
  mol->SetTitle(title);
  QZAddSDData(*mol, "source", "test");
  mol->SetData<int>("count", 7);
  return mol;
}

inline std::vector<float> Coords(const QZMolBase& mol) {
  std::vector<float> xyz(3 * mol.GetMaxAtomIdx());
  mol.GetCoords(xyz.data());
  return xyz;
}

// The items of an object by tag, counting each tag's items.
inline std::size_t CountItems(const QZSystem::QZBase& object, const char* tag) {
  std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> it(object.GetDataIterByTag(tag));
  std::size_t n = 0;
  for (; it->IsValid(); it->Next()) ++n;
  return n;
}

// Puts a replacement in place of the first function of a process-wide database handler
// with the same tag and type for the life of the scope.
template <class Fxn>
class SwappedFunction {
 public:
  SwappedFunction(QZDBHandler which, const Fxn& replacement)
      : handler_(const_cast<QZBinaryIOHandler&>(QZGetDBHandler(which))) {
    if constexpr (std::is_base_of_v<QZReadFxnBase, Fxn>) {
      // Cloned before the exchange so that the destructor has the original to put back. A reader
      // with this tag and type must already be registered.
      original_ = handler_.FindReader(replacement.GetTag(), replacement.GetType())->Clone();
      EXPECT_TRUE(handler_.ReplaceReader(replacement));
    } else {
      // Tags are compared as strings because equal tags may sit at different addresses.
      for (const auto& writer : handler_.GetWriters())
        if (writer->GetType() == replacement.GetType() && std::string(writer->GetTag()) == replacement.GetTag()) {
          original_ = writer->Clone();
          break;
        }
      // Without a match the && stops before ReplaceWriter, so the handler stays as it was and the
      // expectation fails.
      EXPECT_TRUE(original_ != nullptr && handler_.ReplaceWriter(replacement));
    }
  }
  ~SwappedFunction() {
    if constexpr (std::is_base_of_v<QZReadFxnBase, Fxn>)
      handler_.ReplaceReader(*original_);
    else
      handler_.ReplaceWriter(*original_);
  }

 private:
  QZBinaryIOHandler& handler_;
  std::unique_ptr<std::conditional_t<std::is_base_of_v<QZReadFxnBase, Fxn>, QZReadFxnBase, QZWriteFxnBase>> original_;
};

// Record functions that fail.
template <class T>
class FailingWriter final : public QZWriteFxn<T> {
 public:
  explicit FailingWriter(const char* tag) : tag_(tag) {}
  const char* GetTag() const override { return tag_; }
  std::unique_ptr<QZWriteFxnBase> Clone() const override { return std::make_unique<FailingWriter>(*this); }
  bool Write(QZPlatform::qzostream&, const T&, const QZBinaryIOHandler&) const override { return false; }

 private:
  // Only the pointer is kept, so the text must outlive this object and its clones, as a string
  // literal does.
  const char* tag_;
};

template <class T>
class FailingReader final : public QZReadFxn<T> {
 public:
  explicit FailingReader(const char* tag) : tag_(tag) {}
  const char* GetTag() const override { return tag_; }
  std::unique_ptr<QZReadFxnBase> Clone() const override { return std::make_unique<FailingReader>(*this); }
  QZBReturn Read(QZPlatform::qzistream& in, T&, std::uint64_t length, const QZBinaryIOHandler&) const override {
    // Consumes the record's length bytes before failing, so the stream stands after the record and
    // the return code alone reports the failure.
    std::string skipped(length, '\0');
    in.read(skipped.data(), length);
    return QZBIncorrectSize;
  }

 private:
  const char* tag_;
};

}  // namespace QZChem::Testing
