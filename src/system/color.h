#pragma once
// QZColor: four 8-bit channels, red, green, blue and alpha (255 opaque, 0 fully
// transparent), with the text form of the display styles: "#" followed by two
// hexadecimal digits each for red, green, blue and, optionally, alpha.

#include <array>
#include <cstdint>
#include <string>

namespace QZSystem {

class QZColor {
 public:
  // Opaque white.
  constexpr QZColor() noexcept = default;
  // Channel values above 255 are limited to 255, with one Warning per call.
  constexpr QZColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue) : QZColor(red, green, blue, 255) {}
  constexpr QZColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
      : red_(Limit(red)), green_(Limit(green)), blue_(Limit(blue)), alpha_(Limit(alpha)) {
    if (red > 255 || green > 255 || blue > 255 || alpha > 255) WarnLimited();
  }
  // White, then SetText.
  explicit QZColor(const std::string& text) { SetText(text); }

  bool operator==(const QZColor& other) const = default;

  std::uint8_t GetRed() const noexcept { return red_; }
  std::uint8_t GetGreen() const noexcept { return green_; }
  std::uint8_t GetBlue() const noexcept { return blue_; }
  std::uint8_t GetAlpha() const noexcept { return alpha_; }
  // The four channels in one word, red in the lowest byte and alpha in the highest.
  std::uint32_t GetRGBA() const noexcept {
    return red_ | static_cast<std::uint32_t>(green_) << 8 | static_cast<std::uint32_t>(blue_) << 16 |
           static_cast<std::uint32_t>(alpha_) << 24;
  }

  // "#rrggbb", or "#rrggbbaa" with withAlpha; lower-case digits.
  std::string GetText(bool withAlpha) const;
  // Reads "#rrggbb" (alpha 255) or "#rrggbbaa", digits of either case. A text of
  // another length or without the "#" is refused with a Warning and changes nothing.
  // A pair that is not two hexadecimal digits is refused with a Warning as well, after
  // the channels were read: red, green and blue become 255, alpha keeps what was read
  // (0 when it was the bad pair). True when the whole text was read.
  bool SetText(const std::string& text);

 private:
  static constexpr std::uint8_t Limit(std::uint32_t value) noexcept {
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
  }
  static void WarnLimited();

  std::uint8_t red_ = 255;
  std::uint8_t green_ = 255;
  std::uint8_t blue_ = 255;
  std::uint8_t alpha_ = 255;
};

// The named colours of the display styles, fixed at load (constant-initialised).
inline constexpr std::size_t QZPredefinedColorCount = 61;
extern const std::array<QZColor, QZPredefinedColorCount> QZPredefinedColors;

}  // namespace QZSystem
