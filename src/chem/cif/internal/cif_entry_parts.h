#pragma once
// The parts of the CIF entry that the entry's tests replace: the block readers and
// writers it chooses between, and the perception steps run after a read.

#include <cstdint>
#include <string>

namespace QZChem {

class QZMolBase;
class qzmolistream;
class qzmolostream;

struct QZCIFBlockReaders {
  bool (*crystal)(qzmolistream&, QZMolBase&, const std::string& name, const std::string& text, std::uint32_t flavor);
  bool (*mmcif)(qzmolistream&, QZMolBase&, const std::string& name, const std::string& text, unsigned flavor);
  bool (*chemComp)(qzmolistream&, QZMolBase&, const std::string& name, const std::string& text);
};
const QZCIFBlockReaders& QZDefaultCIFBlockReaders();
bool QZReadCIFDataBlock(qzmolistream& in, QZMolBase& mol, unsigned flavor, const QZCIFBlockReaders& readers);

struct QZCIFBlockWriters {
  bool (*mmcif)(qzmolostream&, const QZMolBase&, std::uint32_t flavor);
  bool (*crystal)(qzmolostream&, QZMolBase&, std::uint32_t flavor);
};
const QZCIFBlockWriters& QZDefaultCIFBlockWriters();
bool QZWriteCIFMolecule(qzmolostream& out, QZMolBase& mol, unsigned flavor, const QZCIFBlockWriters& writers);

// What the streams' write dispatch calls for code 24: a molecule with residue records
// goes to the entry with the stream's code-26 flavor, any other with the flavor given.
bool QZWriteCIFRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor, const QZCIFBlockWriters& writers);
// For code 26: residues perceived (keeping every field) where the molecule has none,
// else its atoms put in residue order; then the entry.
bool QZWriteMMCIFRecord(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor, const QZCIFBlockWriters& writers);

// The perception after a read, each step when its flavor bit is set: for mmCIF data (or
// any molecule with residue records) 0x10 connectivity, 0x8 ring flags, 0x4 bond orders,
// 0x2 hydrogen counts, 0x1 formal charges, 0x20 secondary structure, then always the
// marks of what the file states cleared and deleted atoms and bonds purged; for
// small-molecule data 0x8 to 0x1 only. The default steps perceive bond orders and
// charges only where the file leaves them open (stated_data.h).
struct QZCIFReadSteps {
  void (*connectivity)(QZMolBase&);
  void (*ringFlags)(QZMolBase&);
  void (*bondOrders)(QZMolBase&);
  void (*hydrogenCounts)(QZMolBase&);
  void (*formalCharges)(QZMolBase&);
  void (*secondaryStructure)(QZMolBase&);
  void (*clearSpecBondFlags)(QZMolBase&);
  void (*purge)(QZMolBase&);
};
const QZCIFReadSteps& QZDefaultCIFReadSteps();
void QZRunCIFReadSteps(QZMolBase& mol, bool macromolecular, std::uint32_t flavor, const QZCIFReadSteps& steps);

// What the streams' read dispatch calls for codes 24 and 26: the entry, then the steps
// (whatever the entry answered), macromolecular when the stream is at code 26 afterwards
// or the molecule has residue records.
bool QZReadCIFRecord(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor, const QZCIFBlockReaders& readers,
                     const QZCIFReadSteps& steps);

}  // namespace QZChem
