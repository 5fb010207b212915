#pragma once
// The work buffers of the searches. Each thread keeps its own, one set per search
// running on it at once (a recursive SMARTS test searches inside a search), and lends
// them to every matcher it runs: so matchers hold no mutable state and any number of
// threads may search with one matcher. The buffers keep their capacity between calls,
// so a search over targets and queries no larger than earlier ones on the thread
// allocates nothing of its own; they are freed when the thread ends.
// Between searches every map entry is null and every used mark is 0.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZBondBase;

struct QZSearchScratch {
  // One live bond of a target atom, with the atom across it. Listed under a search-target
  // scope, it also carries what the matcher's filters read of the two (QZTargetFlag), so a
  // candidate is tested from its one record; elsewhere those are 0 and unread.
  struct Neighbour {
    QZBondBase* bond;
    QZAtomBase* atom;
    std::uint32_t idx;      // the neighbour's atom index
    std::uint32_t element;  // and its atomic number
    std::uint8_t atomFlags = 0;  // the neighbour's flags
    std::uint8_t degree = 0;     // and explicit degree, at most 255
    std::uint8_t bondFlags = 0;  // the bond's flags
  };
  // One live target atom, in target order (flags and degree as in Neighbour).
  struct TargetAtom {
    QZAtomBase* atom;
    std::uint32_t idx;
    std::uint32_t element;
    std::uint8_t atomFlags = 0;
    std::uint8_t degree = 0;
  };
  // The choice point of one plan step.
  struct Frame {
    std::uint32_t cursor;     // next candidate to try
    std::uint32_t begin;      // kExtend: the candidates' first entry in the neighbours
    std::uint32_t count;      // number of candidates
    std::uint32_t placedIdx;  // target atom index placed by this step
    const TargetAtom* roots;  // kRoot: the candidates
  };

  std::vector<QZAtomBase*> atomMap;        // by query atom index
  std::vector<std::uint32_t> atomMapIdx;   // index of the mapped target atom
  std::vector<QZBondBase*> bondMap;        // by query bond index
  std::vector<std::uint8_t> used;          // by target atom index
  std::vector<int> components;             // by target atom index, with component groups
  bool haveComponents = false;             // computed on first use in a call

  // Neighbours of the target atoms visited in this call, listed on first visit:
  // listed[i] == generation means neighbours[first[i] .. first[i] + count[i]).
  std::vector<std::uint32_t> listed;
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<Neighbour> neighbours;
  std::uint32_t generation = 0;

  std::vector<TargetAtom> targetAtoms;     // filled by the prefilter or the first root step
  bool haveTargetAtoms = false;

  std::vector<Frame> frames;               // by step number

  // Unique mode: per kept match the key of its target atom set (a hash, or on a small
  // target the set as a mask) and, with hashes, its sorted indices; once there are many,
  // an open-addressing table of them by key (entry + 1, 0 free).
  std::vector<std::uint64_t> keptHashes;
  std::vector<std::uint32_t> keptAtoms;
  std::vector<std::uint32_t> keptTable;
  std::vector<std::uint32_t> sorted;

  std::vector<QZAtomBase*> stereoList;     // neighbour lists of the stereo checks
  std::vector<QZAtomBase*> pathAtoms;      // ring path of the bond stereo check
};

// Lends the calling thread's next free scratch for the lifetime of the lease; leases
// end on the thread that took them, in reverse order (they live on the stack).
class QZScratchLease {
 public:
  QZScratchLease();
  QZScratchLease(const QZScratchLease&) = delete;
  QZScratchLease& operator=(const QZScratchLease&) = delete;
  ~QZScratchLease();

  QZSearchScratch& Get() const noexcept { return *scratch_; }
  // The scratches the calling thread keeps: the deepest nesting of its searches so far.
  static std::size_t ThreadScratchCount();

 private:
  QZSearchScratch* scratch_;
};

}  // namespace QZChem
