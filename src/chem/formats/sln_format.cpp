// Tripos SLN (code 16, written only): one line per conformer, the molecule in SLN with
// its title as the trailing name attribute. The flavor has no format bits; its generic
// bits choose the aromaticity model (Tripos when none is chosen).

#include <cstdint>
#include <string>

#include "chem/io/flavor.h"
#include "chem/io/format.h"
#include "chem/io/format_descriptor.h"
#include "chem/io/mol_ostream.h"
#include "chem/model/mol.h"
#include "chem/perceive/aromaticity.h"
#include "chem/smiles/sln_writer.h"
#include "platform/stream.h"

namespace QZChem {

namespace {

// The SLN of the molecule as one line; the writer always gets the name flag, whatever the
// flavor. A molecule without atoms writes its name attribute alone (or an empty line).
bool WriteSLNLine(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor) {
  QZApplyAromaticityFlavor(mol, flavor, AromaticityModel::Tripos, true, 0, false);
  thread_local std::string text;  // keeps its storage from record to record
  QZWriteSLN(text, mol, QZSLNFlag::Name);
  QZPlatform::qzostream& os = out.GetStream();
  os.write(text);
  os << '\n';
  return true;
}

constexpr QZFormatDescriptor kSLN{
    .code = QZFormat::SLN,
    .record = {"Tripos SLN", {"sln"}, false, true, QZGenericFlavor::PerceiveRings, QZGenericFlavor::PerceiveRings,
               QZFormatBitsRule::Subset(0), QZFormatBitsRule::Subset(0), false},
    .write = &WriteSLNLine,
    .multiWrite = QZMultiWrite::EachConformer,
};

[[maybe_unused]] const bool kRegistered = QZRegisterFormat(kSLN);

}  // namespace

}  // namespace QZChem
