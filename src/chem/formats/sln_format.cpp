// Tripos SLN (code 16): in the format table as written only, but neither read nor
// written yet; a registered writer is written one record per conformer.

#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"

namespace QZChem {

namespace {

constexpr QZFormatDescriptor kSLN{
    .code = QZFormat::SLN,
    .record = {"Tripos SLN", {"sln"}, false, true, 0x4000, 0x4000, QZFormatBitsRule::Subset(0),
               QZFormatBitsRule::Subset(0), false},
    .multiWrite = QZMultiWrite::EachConformer,
};

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kSLN);

}  // namespace

}  // namespace QZChem
