// Arithmetic on model times (signed 32-bit milliseconds). Values come from project files and can be anything,
// so sums and differences are taken in 64 bits and held to the 32-bit range instead of overflowing.
#pragma once

#include <cstdint>
#include <limits>

namespace corvex {

/// `v` held to the range of a model time.
constexpr std::int32_t ClampTime(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

/// a + b − c, held to the range.
constexpr std::int32_t TimeSum(std::int32_t a, std::int32_t b, std::int32_t c = 0) {
  return ClampTime(static_cast<std::int64_t>(a) + b - c);
}

}  // namespace corvex
