// libFuzzer target for the JSON readers: any bytes must be parsed or refused, never
// crash, hang, leak or recurse without bound. A document that parses is read as generic
// data and as a "container" object; what was read is written, and the written text
// must parse again.
//
//   build/fuzz/bin/json_fuzz -rss_limit_mb=1024 -max_len=4096 -dict=fuzz/json.dict \
//       CORPUS fuzz/corpus/json
//
// (Every new key becomes a tag name for the life of the process, so memory grows
// slowly over a long run.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <rapidjson/document.h>

#include "fuzz_support.h"
#include "chem/json/generic_data_json.h"
#include "chem/json/json_document.h"
#include "system/container.h"
#include "system/error_handler.h"

using namespace QZChem;

namespace {

void WriteAndParseAgain(const QZSystem::QZContainer& container) {
  QZMolJSONWriter writer;
  QZWriteContainerJSON(container, writer, QZJSONFlagEscapeAngles);
  const std::string text(writer.GetText());
  rapidjson::Document again;
  Check(QZJSONParseDocument(again, text.c_str()));
  QZSystem::QZContainer read;
  QZReadContainerJSON(read, again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();
  const std::string text(reinterpret_cast<const char*>(data), size);
  rapidjson::Document document;
  if (!QZJSONParseDocument(document, text.c_str())) return 0;

  QZSystem::QZContainer data1;
  QZReadJSONData(data1, document, QZJSONContainerReservedKeys());
  WriteAndParseAgain(data1);

  QZSystem::QZContainer container;
  QZReadContainerJSON(container, document);
  WriteAndParseAgain(container);
  return 0;
}
