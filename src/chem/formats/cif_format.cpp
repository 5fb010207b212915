// CIF (code 24) and mmCIF (26): records are data blocks, the conformers of a molecule
// the blocks the stream's conformer test gathers, and each conformer one block when
// written. Neither has a reader or writer yet: they go in the descriptors here.

#include <cstdint>
#include <memory>

#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/tokenizer.h"

namespace QZChem {

namespace {

using Rule = QZFormatBitsRule;

std::unique_ptr<QZTokenizerBase> CIFTokenizer(std::uint32_t) { return std::make_unique<QZCIFTokenizer>(); }

constexpr QZFormatDescriptor kCIF{
    .code = QZFormat::CIF,
    .record = {"Crystallographic Information File (CIF)", {"cif"}, true, true, 0x41FF, 0x4000, Rule::Only(0x1FF),
               Rule::Subset(0), false},
    .tokenizer = &CIFTokenizer,
    .multiRead = QZMultiRead::Gather,
    .multiWrite = QZMultiWrite::EachConformer,
};

// No extension names it: it is chosen only by setting its code.
constexpr QZFormatDescriptor kMMCIF{
    .code = QZFormat::MMCIF,
    .record = {"Macromolecular CIF", {}, true, true, 0x403F, 0x4000, Rule::Subset(0x7F), Rule::Subset(0x1), false},
    .tokenizer = &CIFTokenizer,
    .multiRead = QZMultiRead::Gather,
    .multiWrite = QZMultiWrite::EachConformer,
};

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kCIF) && QZRegisterFormat(kMMCIF);

}  // namespace

}  // namespace QZChem
