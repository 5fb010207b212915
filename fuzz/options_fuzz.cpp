// libFuzzer target for the readers of option and colour texts: any bytes must be read
// or refused, never crash, read past the buffer or leak.
//
// The bytes go whole to a bool parameter's ReadImage with their length (an image read
// is written again and must read back to the same lists), and as text to
// QZColor::SetText, SetValuesFromText and SetName.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "system/color.h"
#include "system/error_handler.h"
#include "system/parameter.h"

namespace {

std::vector<bool> Drain(QZSystem::QZIterBase<const bool>* iter) {
  std::vector<bool> out;
  for (; iter->IsValid(); iter->Next()) out.push_back(*iter->Target());
  delete iter;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QZFuzzQuietWarnings();

  QZSystem::QZBoolParameter parameter("-fuzz", false);
  const std::size_t consumed = parameter.ReadImage(data, size);
  if (consumed > size) std::abort();
  if (consumed > 1) {
    std::vector<std::uint8_t> image(parameter.GetImageSize());
    if (parameter.WriteImage(image.data()) != image.size()) std::abort();
    QZSystem::QZBoolParameter again("-again", true);
    if (again.ReadImage(image.data(), image.size()) != image.size()) std::abort();
    if (Drain(again.GetValues()) != Drain(parameter.GetValues()) ||
        Drain(again.GetDefaults()) != Drain(parameter.GetDefaults()))
      std::abort();
  }

  const std::string text(reinterpret_cast<const char*>(data), size);
  QZSystem::QZColor color;
  color.SetText(text);
  (void)color.GetText(true);
  parameter.SetValuesFromText(text);
  parameter.SetName(text);
  return 0;
}
