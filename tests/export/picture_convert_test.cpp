// The build engine's colour conversion, checked byte for byte against the plain formulas on every path:
// odd and even sizes, both pixel sizes, rows top down and bottom up, and nothing written outside the planes.
#include "engine/picture_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace corvex::rm {
namespace {

/// The planes the plain formulas give, each row `width` (or half of it, rounded up) wide.
struct Planes {
  std::vector<std::uint8_t> luma, u, v;
};

Planes Reference(const std::vector<std::uint8_t>& pixels, int pixel_bytes, int width, int height, bool bottom_up) {
  const int row_bytes = width * pixel_bytes;
  // Pixel (x, y) of the picture as shown, clamped to its edges.
  const auto at = [&](int x, int y, int channel) {
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    const int stored_row = bottom_up ? height - 1 - y : y;
    return static_cast<int>(pixels[static_cast<std::size_t>(stored_row * row_bytes + x * pixel_bytes + channel)]);
  };
  Planes out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int b = at(x, y, 0), g = at(x, y, 1), r = at(x, y, 2);
      out.luma.push_back(static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16));
    }
  }
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; x += 2) {
      int sum[3];
      for (int c = 0; c < 3; ++c) sum[c] = at(x, y, c) + at(x + 1, y, c) + at(x, y + 1, c) + at(x + 1, y + 1, c);
      const int b = sum[0], g = sum[1], r = sum[2];
      out.u.push_back(static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128));
      out.v.push_back(static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 512) >> 10) + 128));
    }
  }
  return out;
}

/// Runs the conversion into planes wider and taller than needed, filled with a marker, and returns the used
/// area; `spill` counts marker bytes that were overwritten outside it.
Planes Convert(const std::vector<std::uint8_t>& pixels, int pixel_bytes, int width, int height, bool bottom_up,
               int& spill) {
  constexpr std::uint8_t kMarker = 0xA5;
  constexpr int kMargin = 40;
  const int half_width = (width + 1) / 2, half_height = (height + 1) / 2;
  const int pitch[3] = {width + kMargin, half_width + kMargin, half_width + kMargin};
  std::vector<std::uint8_t> store[3] = {
      std::vector<std::uint8_t>(static_cast<std::size_t>(pitch[0] * (height + 2)), kMarker),
      std::vector<std::uint8_t>(static_cast<std::size_t>(pitch[1] * (half_height + 2)), kMarker),
      std::vector<std::uint8_t>(static_cast<std::size_t>(pitch[2] * (half_height + 2)), kMarker)};
  std::uint8_t* const planes[3] = {store[0].data(), store[1].data(), store[2].data()};
  const std::ptrdiff_t row_bytes = static_cast<std::ptrdiff_t>(width) * pixel_bytes;
  const std::uint8_t* top = bottom_up ? pixels.data() + row_bytes * (height - 1) : pixels.data();
  BgrToYuv420(top, bottom_up ? -row_bytes : row_bytes, pixel_bytes, width, height, planes, pitch);

  Planes out;
  spill = 0;
  const int widths[3] = {width, half_width, half_width};
  const int heights[3] = {height, half_height, half_height};
  std::vector<std::uint8_t>* used[3] = {&out.luma, &out.u, &out.v};
  for (int p = 0; p < 3; ++p) {
    for (int y = 0; y < heights[p] + 2; ++y) {
      for (int x = 0; x < pitch[p]; ++x) {
        const std::uint8_t byte = store[p][static_cast<std::size_t>(y * pitch[p] + x)];
        if (x < widths[p] && y < heights[p]) {
          used[p]->push_back(byte);
        } else if (byte != kMarker) {
          ++spill;
        }
      }
    }
  }
  return out;
}

TEST(PictureConvert, MatchesThePlainFormulasForEverySizeAndLayout) {
  std::vector<int> sizes;
  for (int s = 1; s <= 33; ++s) sizes.push_back(s);
  sizes.insert(sizes.end(), {63, 64, 65, 322, 800});
  std::mt19937 random(7);
  for (int width : sizes) {
    for (int height : sizes) {
      // The large sizes with each other only in one direction: enough rows to cross every path.
      if (width > 65 && height > 65) continue;
      for (int pixel_bytes : {3, 4}) {
        for (bool bottom_up : {false, true}) {
          std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * pixel_bytes));
          // Half the pictures use only the extreme values, where a sum that overflows would show.
          const bool extremes = (width + height) % 2 == 0;
          for (std::uint8_t& byte : pixels) {
            const std::uint32_t n = random();
            byte = extremes ? static_cast<std::uint8_t>((n & 1) ? 255 - (n >> 1 & 1) : (n >> 1 & 1))
                            : static_cast<std::uint8_t>(n);
          }
          int spill = 0;
          const Planes got = Convert(pixels, pixel_bytes, width, height, bottom_up, spill);
          const Planes want = Reference(pixels, pixel_bytes, width, height, bottom_up);
          SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << pixel_bytes << " bytes, "
                                          << (bottom_up ? "bottom up" : "top down"));
          ASSERT_EQ(got.luma, want.luma);
          ASSERT_EQ(got.u, want.u);
          ASSERT_EQ(got.v, want.v);
          ASSERT_EQ(spill, 0);
        }
      }
    }
  }
}

TEST(PictureConvert, KnownColoursGiveTheirStudioRangeValues) {
  struct Case {
    std::uint8_t b, g, r;
    std::uint8_t y, u, v;
  };
  const Case cases[] = {
      {0, 0, 0, 16, 128, 128},  {255, 255, 255, 235, 128, 128}, {0, 0, 255, 82, 90, 240},
      {0, 255, 0, 144, 54, 34}, {255, 0, 0, 41, 240, 110},
  };
  for (const Case& c : cases) {
    // 40 wide, so that the vector path takes the first 32 columns and the plain path the rest.
    constexpr int kWidth = 40;
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < kWidth * 2; ++i) pixels.insert(pixels.end(), {c.b, c.g, c.r});
    int spill = 0;
    const Planes got = Convert(pixels, 3, kWidth, 2, false, spill);
    EXPECT_EQ(got.luma, std::vector<std::uint8_t>(kWidth * 2, c.y));
    EXPECT_EQ(got.u, std::vector<std::uint8_t>(kWidth / 2, c.u));
    EXPECT_EQ(got.v, std::vector<std::uint8_t>(kWidth / 2, c.v));
    EXPECT_EQ(spill, 0);
  }
}

}  // namespace
}  // namespace corvex::rm
