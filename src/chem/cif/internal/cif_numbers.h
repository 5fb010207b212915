#pragma once
// Numbers as the CIF writers write them: the shortest text that reads back to the value
// the molecule or its crystal data hold, with no digits beyond what that value needs
// ("4.231", not "4.23099995"). Kept to C++17: the gemmi writing source includes it.

#include <string>

namespace QZChem::Cif {

// The shortest text that reads back to the double.
std::string ShortestNumberText(double value);

// The shortest text that reads back to a coordinate as a molecule holds it: a value that a
// float holds exactly (the coordinates of single-precision molecules) as that float's
// shortest text, any other as the double's.
std::string StoredCoordinateText(double value);

// A cell angle held in radians as degrees: the shortest text whose number, taken to
// radians as the crystal reader takes it, is the angle again ("90" for pi/2).
std::string CellAngleText(double radians);

// The fewest decimals of a value in plain notation, trailing zeros and a bare point
// dropped and "-0" written "0": 0.5 with 3 decimals is "0.5", 3.35e-24 with 4 is "0".
std::string FixedText(double value, int decimals);

}  // namespace QZChem::Cif
