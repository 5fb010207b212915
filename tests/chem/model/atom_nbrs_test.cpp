#include "chem/model/atom_nbrs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;

// An atom class of its own on the graph record: the range lists its bonds through the
// iterator instead of reading the records.
class OtherAtom final : public QZAtomRecordT<QZAtomBase, QZAtomBaseImpl> {
  using Base = QZAtomRecordT<QZAtomBase, QZAtomBaseImpl>;

 public:
  OtherAtom(QZMolBase* parent, unsigned idx) : Base(parent, idx) {}
  OtherAtom(const QZAtomBase& source, QZMolBase* parent) : Base(source, parent) {}
  static constexpr std::uint64_t TypeId() { return 0x5eed; }
  std::uint64_t GetTypeId() const override { return TypeId(); }
  bool IsOfType(std::uint64_t id) const override { return id == TypeId() || QZAtomBase::IsOfType(id); }
  OtherAtom* CreateCopy() const override { return nullptr; }
};

class OtherMol final : public QZMolStoreOps<QZMolBase, QZMolBaseImpl<OtherAtom, QZGraphBond>> {
 public:
  std::uint64_t GetTypeId() const override { return 0x5eee; }
  bool IsOfType(std::uint64_t) const override { return false; }
  QZMolBase* CreateMolCopy() const override { return nullptr; }
};

// The links of every atom, as "bond>neighbour" indices, checked against the bond
// iterator and GetNbr.
std::string Links(const QZMolBase& mol) {
  std::string out;
  for (const QZAtomBase* atom : Atoms(mol)) {
    std::vector<QZBondBase*> bonds = Testing::Drain(atom->GetBonds());
    std::size_t i = 0;
    for (const QZNbrLink link : QZAtomNbrs(*atom)) {
      EXPECT_EQ(link.bond, i < bonds.size() ? bonds[i] : nullptr);
      ++i;
      EXPECT_EQ(link.nbr, link.bond->GetNbr(atom));
      EXPECT_EQ(link.bondIdx, link.bond->GetIdx());
      EXPECT_EQ(link.nbrIdx, link.nbr != nullptr ? link.nbr->GetIdx() : QZBondBase::kInvalidIdx);
      out += std::to_string(link.bondIdx) + ">" + std::to_string(link.nbrIdx) + " ";
    }
    EXPECT_EQ(i, bonds.size());
    out += "| ";
  }
  return out;
}

// A ring of four with a tail; the same edits on a graph molecule and on one of the
// other atom class give the same links.
template <class Mol>
std::vector<std::string> Edited(Mol& mol) {
  std::vector<QZAtomBase*> a;
  for (unsigned z : {6u, 7u, 8u, 6u, 17u}) a.push_back(mol.NewAtom(z));
  const unsigned ends[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}};
  for (const auto& e : ends) mol.NewBond(a[e[0]], a[e[1]], 1);
  mol.NewBond(a[4], nullptr, 1);  // a bond without its other end
  std::vector<std::string> states{Links(mol)};
  const std::vector<QZBondBase*> b = Bonds(mol);
  a[3]->ReorderBonds({b[4], b[2]});
  states.push_back(Links(mol));
  mol.DeleteBond(b[2]);  // marked only: skipped while listed
  states.push_back(Links(mol));
  mol.DeleteAtom(a[0]);
  mol.PurgeDeleted();
  states.push_back(Links(mol));
  return states;
}

TEST(AtomNbrsTest, RecordsAndIteratorsGiveTheSameLinks) {
  QZGraphMolecule graph;
  OtherMol other;
  const std::vector<std::string> expected = Edited(graph);
  EXPECT_EQ(Edited(other), expected);
  EXPECT_EQ(expected[0], "0>1 3>3 | 0>0 1>2 | 1>1 2>3 | 2>2 3>0 4>4 | 4>3 5>4294967295 | ");
  EXPECT_EQ(expected[2], "0>1 3>3 | 0>0 1>2 | 1>1 | 4>4 3>0 | 4>3 5>4294967295 | ");
}

// Iterators stay valid when the range moves, as in a stack of search frames.
TEST(AtomNbrsTest, IteratorsSurviveMovingTheRange) {
  QZGraphMolecule graph;
  OtherMol other;
  for (QZMolBase* mol : {static_cast<QZMolBase*>(&graph), static_cast<QZMolBase*>(&other)}) {
    QZAtomBase* c = mol->NewAtom(6u);
    for (unsigned i = 0; i < 6; ++i) mol->NewBond(c, mol->NewAtom(1u), 1);
    QZAtomNbrs nbrs(*c);
    QZAtomNbrs::iterator next = nbrs.begin();
    ++next;
    std::vector<QZAtomNbrs> moved;
    moved.push_back(std::move(nbrs));
    unsigned rest = 0;
    for (; next != moved.back().end(); ++next) {
      EXPECT_EQ((*next).nbrIdx, rest + 2);
      ++rest;
    }
    EXPECT_EQ(rest, 5u);
  }
}

}  // namespace
}  // namespace QZChem
