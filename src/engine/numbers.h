#pragma once
// The number rules every game rule relies on: saturating float-to-int casts, rounding half to even and the
// shortest number text that reads back to the same value.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace garrison {

// Converts with truncation toward zero, clamping to the target's range; NaN gives 0.
template <class I>
I SaturatingCast(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
inline float RoundHalfEven(float v) { return std::nearbyint(v); }
inline int RoundToInt(float v) { return SaturatingCast<int>(std::nearbyint(v)); }
inline int FloorToInt(float v) { return SaturatingCast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return SaturatingCast<int>(std::ceil(v)); }

// The shortest text that parses back to `v` as a float, without an exponent for everyday magnitudes
// (1e-5 to 1e15): 0.1f gives "0.1", 3.0f gives "3", 1e20f gives "1E+20".
std::string FormatNumber(float v);
std::string FormatNumber(double v);

} // namespace garrison
