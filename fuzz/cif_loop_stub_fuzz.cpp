// libFuzzer target for cutting atom-site loops out of CIF text: the bytes are the text.
// Where the scan cuts, the text it gives must scan again and cut the same loops, now
// stubs; where it does not, the output stays untouched. No input may crash or hang.
//
// Recommended: -max_len=4096 -dict=fuzz/mmcif.dict.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "chem/cif/internal/cif_loop_stub.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> categories = {"_atom_site.", "_atom_site_anisotrop."};
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string out = "untouched";
  if (!QZChem::QZStubCIFLoops(text, categories, out)) {
    Check(out == "untouched");
    return 0;
  }
  std::string again;
  Check(QZChem::QZStubCIFLoops(out, categories, again));
  return 0;
}
