// libFuzzer target for the molecule document readers: any bytes are read as a
// multi-conformer and as a graph molecule, or refused, never crash, hang, leak or
// recurse without bound. What reads is written with the format's flags and with the
// data-flow flags, and each text must read again.
//
//   build/fuzz/bin/mol_json_fuzz -rss_limit_mb=2048 -max_len=8192 -dict=fuzz/mol_json.dict \
//       CORPUS fuzz/corpus/mol_json

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "chem/json/mol_json.h"
#include "chem/model/mol_handle.h"

using namespace QZChem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  const std::string text(reinterpret_cast<const char*>(data), size);

  QZMol mol;
  if (QZReadMCMolJSON(*mol, text.c_str())) {
    for (const unsigned flags : {QZMolJSONFlag::Default, QZMolJSONFlag::DataFlow}) {
      const std::string written = QZWriteMCMolJSONString(*mol, flags);
      QZMol again;
      Check(QZReadMCMolJSON(*again, written.c_str()));
    }
  }
  QZGraphMol graph;
  if (QZReadGraphMolJSON(*graph, text.c_str())) {
    for (const unsigned flags : {QZMolJSONFlag::Default, QZMolJSONFlag::DataFlow}) {
      const std::string written = QZWriteGraphMolJSONString(*graph, flags);
      QZGraphMol again;
      Check(QZReadGraphMolJSON(*again, written.c_str()));
    }
  }
  return 0;
}
