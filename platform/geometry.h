// Rectangles and points in client pixels.
#pragma once

#include <cstdint>

namespace corvex {

/// A point in client pixels.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

/// A rectangle in client pixels; right and bottom are exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  /// True when (x, y) lies inside: left <= x < right and top <= y < bottom.
  constexpr bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
  /// A rectangle is empty unless left < right and top < bottom.
  constexpr bool IsEmpty() const { return !(left < right && top < bottom); }
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace corvex
