#pragma once
// Round trips of multi-conformer molecules through their record, for the record tests.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chem/binary/mc_mol_records.h"
#include "chem/model/conformer.h"
#include "chem/model/mol_handle.h"
#include "mol_test_util.h"
#include "qzb_test_util.h"

namespace QZChem::Testing {

inline std::vector<QZConfBase*> ConfList(const QZMCMolBase& mol) {
  std::vector<QZConfBase*> confs;
  std::unique_ptr<QZConfIter> it(mol.GetConfs());
  for (; it->IsValid(); it->Next()) confs.push_back(it->Target());
  return confs;
}

// Expects the read molecule to hold what the written one held: the graph, and per
// conformer its coordinates bit for bit in the stored precision, its energy as a float,
// its title and dimension; and the same active conformer.
inline void ExpectSameConformers(const QZMCMolBase& written, const QZMCMolBase& read) {
  EXPECT_EQ(Canonical(read), Canonical(written));
  // A molecule title that its active conformer repeats is carried by the conformer.
  EXPECT_STREQ(read.GetTitle(), written.GetTitle());
  const std::vector<QZConfBase*> a = ConfList(written);
  const std::vector<QZConfBase*> b = ConfList(read);
  ASSERT_EQ(a.size(), b.size());
  const std::size_t atoms = written.NumAtoms();
  ASSERT_EQ(written.GetMaxAtomIdx(), atoms);  // dense molecules: arrays compare as they are
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    const void* x = nullptr;
    const void* y = nullptr;
    const unsigned storage = a[i]->GetCoordStorage(x);
    ASSERT_EQ(b[i]->GetCoordStorage(y), storage);
    const std::size_t width = storage == 4 ? 2 : storage == 1 ? 4 : 8;
    EXPECT_EQ(std::memcmp(x, y, 3 * atoms * width), 0);
    EXPECT_EQ(b[i]->GetEnergy(), static_cast<double>(static_cast<float>(a[i]->GetEnergy())));
    EXPECT_EQ(b[i]->HasTitle(), a[i]->HasTitle());
    if (a[i]->HasTitle()) {
      EXPECT_STREQ(b[i]->GetTitle(), a[i]->GetTitle());
    }
    EXPECT_EQ(b[i]->GetDimension(), a[i]->GetDimension());
    EXPECT_EQ(b[i] == read.GetActive(), a[i] == written.GetActive());
  }
}

// Writes the molecule with the handler, reads it into a new molecule of the kind and
// compares; answers the bytes written.
inline std::string ExpectRoundTrip(const QZMCMolBase& mol, unsigned kind, const QZBinaryIOHandler& handler) {
  const std::string bytes = Written([&](auto& out) { EXPECT_TRUE(QZWriteBinaryMCMolecule(out, mol, handler)); });
  QZMol back(kind);
  auto in = Input(bytes);
  EXPECT_EQ(QZReadBinaryMCMolecule(*in, *back, handler), QZBSuccess);
  ExpectSameConformers(mol, *back);
  return bytes;
}

}  // namespace QZChem::Testing
