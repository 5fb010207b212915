// libFuzzer target for the record tokenizers: the input is cut into records to the end,
// each record is titled, and every other one is skipped instead of read. Nothing may
// crash, hang, leak or allocate more than the input holds.
//
// The first byte chooses: bits 0-3 the tokenizer (SMILES, InChI, CSV, JSON, SD, PDB,
// XYZ, MacroModel, MOL2, CIF, CDX, binary 14 and 25, and SMILES again for the rest),
// bits 4-6 the PDB flags (TER, END, ENDM); for the binary formats bit 4 reads the input
// through gzip.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "chem/io/format.h"
#include "chem/io/tokenizer.h"
#include "platform/gzip_stream.h"

namespace {

constexpr unsigned kFormats[] = {
    QZChem::QZFormat::SMI,  QZChem::QZFormat::INCHI, QZChem::QZFormat::CSV,  QZChem::QZFormat::JSON,
    QZChem::QZFormat::SDF,  QZChem::QZFormat::PDB,   QZChem::QZFormat::XYZ,  QZChem::QZFormat::MMOD,
    QZChem::QZFormat::MOL2, QZChem::QZFormat::CIF,   QZChem::QZFormat::CDX,  QZChem::QZFormat::QZB,
    QZChem::QZFormat::QZZ,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  if (size == 0) return 0;
  const unsigned pick = data[0] & 0xF;
  const unsigned format = pick < std::size(kFormats) ? kFormats[pick] : QZChem::QZFormat::SMI;
  const std::unique_ptr<QZChem::QZTokenizerBase> tokenizer = QZChem::QZCreateTokenizer(format, (data[0] >> 4) & 0x7);
  Check(tokenizer != nullptr);
  QZPlatform::qzisstream& bytes = Input(data + 1, size - 1);
  const bool binary = format == QZChem::QZFormat::QZB || format == QZChem::QZFormat::QZZ;
  const bool gzip = binary && (data[0] & 0x10) != 0;
  std::unique_ptr<QZPlatform::qzigzstream> gz;
  if (gzip) gz = std::make_unique<QZPlatform::qzigzstream>(&bytes, false);
  QZPlatform::qzistream& in = gzip ? static_cast<QZPlatform::qzistream&>(*gz) : bytes;
  std::int64_t previousStart = -1;
  std::size_t total = 0;
  for (unsigned record = 0;; ++record) {
    if (record % 2 == 1) {
      if (!tokenizer->SkipRecord(in)) break;
      continue;
    }
    const std::unique_ptr<std::string> text = tokenizer->ReadRecord(in);
    if (text == nullptr) break;
    // Records follow one another and, but for what the MOL2 tokenizer puts back, come
    // from the input.
    const std::int64_t start = tokenizer->GetRecordStart();
    Check(start > previousStart && (gzip || start <= static_cast<std::int64_t>(size)));
    previousStart = start;
    total += text->size();
    Check(gzip || total <= 2 * size + 16 * (record + 1));
    tokenizer->GetTitle(*text);
  }
  Check(in.peek() < 0 || format == QZChem::QZFormat::XYZ || format == QZChem::QZFormat::MMOD ||
        format == QZChem::QZFormat::JSON || format == QZChem::QZFormat::CDX || binary);
  return 0;
}
