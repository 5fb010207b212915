/*
 * Converts colours to and from their "#" text and holds the table of predefined colours. Reading
 * checks the shape of the text first, then fills the channels pair by pair, and judges only
 * afterwards whether every pair was valid. Refused texts are reported through the global error
 * handler.
 */
#include "system/color.h"

#include "system/error_handler.h"
#include "system/string_convert.h"

namespace QZSystem {
namespace {

void AppendChannel(std::string& text, std::uint8_t channel) {
  // The number text carries no leading zero, so 10 needs one to become "0a" and keep two digits
  // per channel.
  if (channel < 16) text += '0';
  text += QZToString(static_cast<unsigned>(channel), 16);
}

// The value of two hexadecimal digits at text[at], or -1. Blanks and signs, which
// the integer parsers allow, are not digits here.
int ReadChannel(const std::string& text, std::size_t at) {
  const int high = QZDigitValue(text[at]);
  const int low = QZDigitValue(text[at + 1]);
  return high < 16 && low < 16 ? high * 16 + low : -1;
}

void WarnInvalid(const std::string& text) {
  QZGlobalErrorHandler.Warning("QZColor::SetText(const std::string &text) - Invalid paramater '%s'", text.c_str());
}

}  // namespace

void QZColor::WarnLimited() {
  QZGlobalErrorHandler.Warning("%s() accepts color values between 0 and 255. Values have been limited to this range.",
                               "QZColor");
}

std::string QZColor::GetText(bool withAlpha) const {
  std::string text = "#";
  AppendChannel(text, red_);
  AppendChannel(text, green_);
  AppendChannel(text, blue_);
  if (withAlpha) AppendChannel(text, alpha_);
  return text;
}

bool QZColor::SetText(const std::string& text) {
  if (text.empty()) {
    QZGlobalErrorHandler.Warning("QZColor::SetText(const std::string &text) - Empty paramater");
    return false;
  }
  if (text[0] != '#' || (text.size() != 7 && text.size() != 9)) {
    WarnInvalid(text);
    return false;
  }
  // A pair that does not read stores 0, as does the alpha of a text without one.
  std::uint8_t* const channels[] = {&red_, &green_, &blue_, &alpha_};
  // Seven characters run the loop for three pairs and keep this alpha; nine run it for four and
  // overwrite it.
  alpha_ = 255;
  bool valid = true;
  for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
    const int value = ReadChannel(text, 1 + 2 * i);
    // A bad pair does not stop the loop, so later channels are still read: "#12zz5680" ends as
    // white with alpha 128.
    valid = valid && value >= 0;
    *channels[i] = static_cast<std::uint8_t>(value >= 0 ? value : 0);
  }
  if (valid) return true;
  red_ = green_ = blue_ = 255;
  WarnInvalid(text);
  return false;
}

// An entry with a channel above 255 would call WarnLimited, which is not constexpr, and so fail to
// compile. Too few entries would compile and leave opaque white at the end, so keep
// QZPredefinedColorCount in step.
constinit const std::array<QZColor, QZPredefinedColorCount> QZPredefinedColors = {{
    {0, 0, 0},       {0, 0, 255},     {175, 214, 255}, {220, 175, 90},  {175, 117, 89},  {245, 175, 145},
    {0, 255, 255},   {0, 0, 128},     {102, 0, 0},     {0, 128, 128},   {0, 128, 0},     {64, 64, 64},
    {128, 0, 128},   {170, 85, 0},    {94, 0, 94},     {170, 0, 0},     {160, 0, 66},    {255, 76, 76},
    {128, 128, 0},   {255, 220, 70},  {0, 255, 0},     {46, 139, 87},   {152, 255, 179}, {180, 180, 180},
    {255, 0, 101},   {160, 160, 255}, {184, 160, 66},  {160, 255, 160}, {191, 191, 191}, {255, 140, 75},
    {255, 140, 255}, {255, 124, 112}, {170, 255, 0},   {192, 0, 192},   {255, 156, 0},   {112, 112, 255},
    {140, 112, 76},  {140, 255, 140}, {255, 112, 66},  {255, 0, 255},   {255, 112, 112}, {255, 255, 112},
    {79, 70, 0},     {69, 94, 69},    {83, 76, 66},    {255, 128, 0},   {140, 140, 135}, {255, 0, 128},
    {255, 171, 187}, {170, 0, 255},   {255, 0, 0},     {255, 69, 0},    {71, 71, 184},   {0, 250, 109},
    {240, 240, 235}, {58, 144, 255},  {255, 255, 255, 0}, {238, 130, 238}, {255, 255, 255}, {255, 255, 0},
    {246, 246, 117},
}};

}  // namespace QZSystem
