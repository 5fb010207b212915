#include "chem/cif/internal/cif_numbers.h"

#include <charconv>
#include <cmath>

#include "chem/cif/crystal_records.h"

namespace QZChem::Cif {

namespace {

// Room for any double in plain notation with up to 17 decimals.
constexpr std::size_t kBufferSize = 400;

// The shortest round-trip text, in plain notation between 1e-5 and 1e15 in magnitude.
template <typename T>
std::string Shortest(T value) {
  char buffer[kBufferSize];
  const T magnitude = std::fabs(value);
  const bool plain = magnitude == 0 || (magnitude >= T(1e-5) && magnitude < T(1e15));
  const auto [end, error] = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                  : std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

double Parsed(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string ShortestNumberText(double value) { return Shortest(value); }

std::string StoredCoordinateText(double value) {
  const auto single = static_cast<float>(value);
  return std::isfinite(value) && static_cast<double>(single) == value ? Shortest(single) : Shortest(value);
}

std::string CellAngleText(double radians) {
  // The degrees read were within a few units in the last place of the product: the
  // shortest text of the doubles there whose product is the angle again.
  const double degrees = radians * kCifDegreesPerRadian;
  std::string best;
  if (std::isfinite(degrees)) {
    double below = degrees, above = degrees;
    for (int step = 0; step < 4; ++step) {
      below = std::nextafter(below, -HUGE_VAL);
      above = std::nextafter(above, HUGE_VAL);
    }
    for (double candidate = below; candidate <= above; candidate = std::nextafter(candidate, HUGE_VAL)) {
      std::string text = Shortest(candidate);
      if (Parsed(text) * kCifRadiansPerDegree == radians && (best.empty() || text.size() < best.size()))
        best = std::move(text);
    }
  }
  return best.empty() ? Shortest(degrees) : best;
}

std::string FixedText(double value, int decimals) {
  char buffer[kBufferSize];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return Shortest(value);
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace QZChem::Cif
