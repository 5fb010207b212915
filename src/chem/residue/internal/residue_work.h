#pragma once
// The per-atom work records of residue perception and the molecule graph it walks,
// shared by the perception and its template matcher.

#include <cstdint>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

namespace ResidueWork {

// One record per atom index (24 bytes).
struct Record {
  std::uint32_t roles;       // backbone roles the atom can still play
  std::int32_t number;       // residue number, 0 while none
  std::uint32_t chain;       // chain counter (1, 2, ...), 0 while none, kBlankChain for hetero groups
  std::uint16_t nameIndex;   // PDB atom-name index; nonzero marks the atom as placed
  std::uint8_t atomicNum;
  char residue[3];           // residue name, "UNK" at first
  char name[4];              // four-character atom name, empty (NULs) at first
};
static_assert(sizeof(Record) == 24, "work records take 24 bytes per atom");

inline constexpr std::uint32_t kBlankChain = 0xFFFFFFFFu;

// The molecule's atoms by index and their neighbours in neighbour order, with the bond
// order of each.
struct Graph {
  std::vector<QZAtomBase*> atoms;      // by atom index; null for unused indices
  std::vector<std::uint32_t> first;    // neighbours of atom i: [first[i], first[i + 1])
  std::vector<std::uint32_t> nbr;
  std::vector<std::uint8_t> order;
  std::vector<std::uint8_t> heavyDegree;  // bonds of nonzero order to atoms other than hydrogen

  unsigned Size() const { return static_cast<unsigned>(atoms.size()); }
  std::uint32_t Begin(unsigned i) const { return first[i]; }
  std::uint32_t End(unsigned i) const { return first[i + 1]; }
};

Graph BuildGraph(const QZMolBase& mol);


// Matches the side-chain templates from an alpha carbon, or the base templates from a
// C1' atom. On a match the matched atoms are named and take the start atom's residue
// number and chain; returns the template's three-character residue name, or null.
const char* MatchSideChain(const Graph& graph, Record* work, unsigned alpha);
const char* MatchBase(const Graph& graph, Record* work, unsigned c1);

}  // namespace ResidueWork
}  // namespace QZChem
