// libFuzzer target for the styles text: any bytes go to QZParseStylesJSON on a small
// multi-conformer molecule (four atoms, three conformers) and must be read or refused,
// never crash, hang or leak. Styles that were read are written as text and through the
// binary record; each must read into a fresh molecule and give the same text again.
//
//   build/fuzz/bin/styles_json_fuzz -rss_limit_mb=1024 -max_len=4096 -dict=fuzz/styles_json.dict \
//       CORPUS fuzz/corpus/styles_json

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "chem/binary/io_handler.h"
#include "chem/binary/mc_mol_records.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol_factory.h"
#include "chem/model/mol_style.h"
#include "chem/model/style_data.h"
#include "platform/memory_stream.h"

using namespace QZChem;

namespace {

std::unique_ptr<QZMCMolBase> SmallMolecule() {
  std::unique_ptr<QZMCMolBase> mol(QZNewMCMol(1));
  for (unsigned element : {6u, 7u, 8u, 6u}) mol->NewAtom(element);
  mol->NewConf();
  mol->NewConf();
  return mol;
}

const QZBinaryIOHandler& Handler() {
  static const auto handler = [] {
    auto h = std::make_unique<QZBinaryIOHandler>();
    QZBinaryIOHandler::SetupChemHandlers(*h, false, false);
    return h;
  }();
  return *handler;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto mol = SmallMolecule();
  if (!QZParseStylesJSON(*mol, text, true)) {
    // Refused text leaves the cleared molecule without styles.
    Check(!QZHasStyles(*mol));
    return 0;
  }
  // A list whose styles all failed is kept empty; it has no text that reads back.
  if (!QZHasStyles(*mol) || QZGetStyleList(*mol).empty()) return 0;
  const std::string written = QZStylesJSONString(*mol);

  const auto again = SmallMolecule();
  Check(QZParseStylesJSON(*again, written, true));
  Check(QZStylesJSONString(*again) == written);

  static const auto out = std::make_unique<QZPlatform::qzosstream>();
  out->clear();
  Check(QZWriteBinaryMCMolecule(*out, *mol, Handler()));
  const std::string bytes = out->str();
  std::unique_ptr<QZMCMolBase> read(QZNewMCMol(1));
  Check(QZReadBinaryMCMolecule(Input(bytes.data(), bytes.size()), *read, Handler()) == QZBSuccess);
  Check(QZStylesJSONString(*read) == written);
  return 0;
}
