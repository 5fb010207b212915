// libFuzzer target for the Huffman decoder and the torsion coordinate records: any bytes
// must decode or be refused, never crash, hang, leak or allocate what a count claims.
//
// The first byte picks what the rest is fed to: 0-2 a decoder of float, double or half
// symbols, which then decodes as many symbols as the next two bytes say; 3 and up one
// of the six torsion record readers, into a small molecule with two rotor axes and two
// reference conformers, whose result is then written by every torsion writer.
//
//   build/fuzz/bin/huffman_fuzz -rss_limit_mb=256 -max_len=4096 CORPUS fuzz/corpus/huffman

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "chem/binary/huffman.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/rotor_offset.h"
#include "chem/binary/torsion_records.h"
#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"
#include "chem/smiles/read_smiles.h"
#include "platform/memory_stream.h"
#include "system/error_handler.h"

using namespace QZChem;

namespace {

template <class T>
void Decode(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const unsigned count = data[0] | (unsigned{data[1]} << 8);
  QZPlatform::qzisstream& in = Input(data + 2, size - 2);
  QZHuffmanDecoder<T> decoder(in);
  T symbol;
  unsigned decoded = 0;
  while (decoded < count && decoder.Decode(symbol)) ++decoded;
  Check(decoder.IsValid() || decoded == 0);
  Check(decoder.BitsAhead() <= 64 + 8);
}

const QZBinaryIOHandler& Handler() {
  static const std::unique_ptr<QZBinaryIOHandler> handler = [] {
    auto h = std::make_unique<QZBinaryIOHandler>();
    QZBinaryIOHandler::SetupChemHandlers(*h, false, false);
    h->SetMaxRecordSize(1 << 20);
    return h;
  }();
  return *handler;
}

QZMol RotorMol(unsigned kind) {
  QZMol mol(kind);
  QZReadSmiles(*mol, "CCCCO");
  std::unique_ptr<QZBondIter> bonds(mol->GetBonds());
  bonds->Next();
  bonds->Target()->SetData(QZGetRotorTagId(), QZRotorPair(1, 2));
  bonds->Next();
  bonds->Target()->SetData(QZGetRotorTagId(), QZRotorPair(3, 2));
  const double reference[30] = {-1.2, 0.9, 0.1, 0, 0, 0, 0, 0, 1.5, 1.3, 0.8, 2.0, 1.2, 2.2, 1.7,
                                -1.0, 1.1, 0.0, 0, 0, 0, 0, 0, 1.5, 1.1, 1.0, 2.1, 2.4, 0.6, 2.6};
  mol->AddBaseData(
      std::make_unique<QZSystem::QZBaseDataTPtr<double*>>(QZGetMCMolRotorCartTagId(), reference, 30));
  return mol;
}

template <class Reader>
void ReadTorsions(unsigned kind, const std::uint8_t* data, std::size_t size) {
  QZMol mol = RotorMol(kind);
  QZPlatform::qzisstream& in = Input(data, size);
  const QZBReturn result = Reader().Read(in, *mol, size, Handler());
  Check(result == QZBSuccess || result == QZBIncorrectSize || result == QZBCorruptHeader ||
        result == QZBEndOfFile);
  Check(mol->NumConfs() >= 1);
  static const auto out = std::make_unique<QZPlatform::qzosstream>();
  std::vector<std::unique_ptr<QZWriteFxn<QZMCMolBase>>> writers;
  writers.push_back(std::make_unique<QZMCMolConfTorsionsWriteFxn>());
  writers.push_back(std::make_unique<QZMCMolConfTorsionsDoubleWriteFxn>());
  writers.push_back(std::make_unique<QZMCMolConfTorsionsHalfFloatWriteFxn>());
  writers.push_back(std::make_unique<QZMCMolConfTorsionsCompressedWriteFxn>());
  writers.push_back(std::make_unique<QZMCMolConfTorsionsDoubleCompressedWriteFxn>());
  writers.push_back(std::make_unique<QZMCMolConfTorsionsHalfFloatCompressedWriteFxn>());
  for (const auto& writer : writers) {
    out->clear();
    writer->Write(*out, *mol, Handler());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  switch (mode % 9) {
    case 0:
      Decode<float>(data, size);
      break;
    case 1:
      Decode<double>(data, size);
      break;
    case 2:
      Decode<QZPlatform::QZHalfFloat>(data, size);
      break;
    case 3:
      ReadTorsions<QZMCMolConfTorsionsReadFxn>(1, data, size);
      break;
    case 4:
      ReadTorsions<QZMCMolConfTorsionsDoubleReadFxn>(2, data, size);
      break;
    case 5:
      ReadTorsions<QZMCMolConfTorsionsHalfFloatReadFxn>(4, data, size);
      break;
    case 6:
      ReadTorsions<QZMCMolConfTorsionsCompressedReadFxn>(1, data, size);
      break;
    case 7:
      ReadTorsions<QZMCMolConfTorsionsDoubleCompressedReadFxn>(3, data, size);
      break;
    default:
      ReadTorsions<QZMCMolConfTorsionsHalfFloatCompressedReadFxn>(4, data, size);
      break;
  }
  return 0;
}
