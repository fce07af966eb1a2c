#include "picture_convert.h"

#include <immintrin.h>

#include <algorithm>

namespace corvex::rm {

namespace {

// The formulas, in integers: luma from one pixel, colour from the sums of a 2 × 2 block.
inline std::uint8_t Luma(int blue, int green, int red) {
  return static_cast<std::uint8_t>(((66 * red + 129 * green + 25 * blue + 128) >> 8) + 16);
}
inline std::uint8_t BlueDifference(int blue, int green, int red) {
  return static_cast<std::uint8_t>(((-38 * red - 74 * green + 112 * blue + 512) >> 10) + 128);
}
inline std::uint8_t RedDifference(int blue, int green, int red) {
  return static_cast<std::uint8_t>(((112 * red - 94 * green - 18 * blue + 512) >> 10) + 128);
}

/// One pair of rows, from column `from` (even) to the end: the plain formulas. `luma1` is null when the
/// second row is the first one repeated.
void ConvertRowsPlain(const std::uint8_t* row0, const std::uint8_t* row1, int pixel_bytes, int from, int width,
                      std::uint8_t* luma0, std::uint8_t* luma1, std::uint8_t* u, std::uint8_t* v) {
  for (int x = from; x < width; ++x) {
    const std::uint8_t* p = row0 + pixel_bytes * x;
    luma0[x] = Luma(p[0], p[1], p[2]);
    if (luma1) {
      const std::uint8_t* q = row1 + pixel_bytes * x;
      luma1[x] = Luma(q[0], q[1], q[2]);
    }
  }
  for (int x = from / 2; x < (width + 1) / 2; ++x) {
    const int left = pixel_bytes * 2 * x;
    const int right = pixel_bytes * std::min(2 * x + 1, width - 1);
    int sum[3];
    for (int c = 0; c < 3; ++c) sum[c] = row0[left + c] + row0[right + c] + row1[left + c] + row1[right + c];
    u[x] = BlueDifference(sum[0], sum[1], sum[2]);
    v[x] = RedDifference(sum[0], sum[1], sum[2]);
  }
}

/// Two 16-bit factors side by side in each 32-bit lane, as the multiply-add takes them.
__attribute__((target("avx2"))) inline __m256i FactorPair(int low, int high) {
  return _mm256_set1_epi32(
      static_cast<int>((static_cast<std::uint32_t>(high) << 16) | static_cast<std::uint16_t>(low)));
}

/// Converts a pair of rows of `kBytes`-byte pixels 32 at a time; returns how many pixels it did. Each 128-bit half of
/// the registers holds 16 pixels, because the byte shuffles work within halves; the packing steps at the end
/// put the halves back in order. Every sum is the plain formula's: luma fits 16 bits (at most
/// 220 × 255 + 128), the colour sums are taken in 32 bits.
template <int kBytes>
__attribute__((target("avx2"))) int ConvertRowsAvx2(const std::uint8_t* row0, const std::uint8_t* row1, int width,
                                                    std::uint8_t* luma0, std::uint8_t* luma1, std::uint8_t* u,
                                                    std::uint8_t* v) {
  // mask[channel][load]: which byte of the load gives pixel j of that channel (0x80: none).
  __m256i mask[3][kBytes];
  for (int channel = 0; channel < 3; ++channel) {
    for (int load = 0; load < kBytes; ++load) {
      alignas(16) std::uint8_t picks[16];
      for (int j = 0; j < 16; ++j) {
        const int at = kBytes * j + channel - 16 * load;
        picks[j] = at >= 0 && at < 16 ? static_cast<std::uint8_t>(at) : 0x80;
      }
      mask[channel][load] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(picks)));
    }
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i one = _mm256_set1_epi16(1);
  const __m256i luma_red = _mm256_set1_epi16(66);
  const __m256i luma_green = _mm256_set1_epi16(129);
  const __m256i luma_blue = _mm256_set1_epi16(25);
  const __m256i luma_round = _mm256_set1_epi16(128);
  const __m256i luma_offset = _mm256_set1_epi16(16);
  const __m256i u_red_green = FactorPair(-38, -74);
  const __m256i u_blue_round = FactorPair(112, 512);
  const __m256i v_red_green = FactorPair(112, -94);
  const __m256i v_blue_round = FactorPair(-18, 512);
  const __m256i chroma_offset = _mm256_set1_epi32(128);
  const std::uint8_t* const rows[2] = {row0, row1};
  std::uint8_t* const lumas[2] = {luma0, luma1};
  int x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256i sums[3] = {zero, zero, zero};
    for (int r = 0; r < 2; ++r) {
      const std::uint8_t* p = rows[r] + kBytes * x;
      // The low half takes pixels 0 to 15, the high half 16 to 31.
      __m256i loads[kBytes];
      for (int load = 0; load < kBytes; ++load) {
        loads[load] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 16 * (kBytes + load)),
                                          reinterpret_cast<const __m128i*>(p + 16 * load));
      }
      __m256i bytes[3];
      for (int c = 0; c < 3; ++c) {
        bytes[c] = _mm256_shuffle_epi8(loads[0], mask[c][0]);
        for (int load = 1; load < kBytes; ++load) {
          bytes[c] = _mm256_or_si256(bytes[c], _mm256_shuffle_epi8(loads[load], mask[c][load]));
        }
        sums[c] = _mm256_add_epi16(sums[c], _mm256_maddubs_epi16(bytes[c], ones));
      }
      if (!lumas[r]) continue;
      __m256i luma[2];
      for (int h = 0; h < 2; ++h) {
        __m256i wide[3];
        for (int c = 0; c < 3; ++c) {
          wide[c] = h == 0 ? _mm256_unpacklo_epi8(bytes[c], zero) : _mm256_unpackhi_epi8(bytes[c], zero);
        }
        __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(wide[2], luma_red), luma_round);
        sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(wide[1], luma_green));
        sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(wide[0], luma_blue));
        luma[h] = _mm256_add_epi16(_mm256_srli_epi16(sum, 8), luma_offset);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(lumas[r] + x), _mm256_packus_epi16(luma[0], luma[1]));
    }
    // sums: blue, green, red of each 2 × 2 block, 16 blocks.
    __m256i u32[2];
    __m256i v32[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i red_green =
          h == 0 ? _mm256_unpacklo_epi16(sums[2], sums[1]) : _mm256_unpackhi_epi16(sums[2], sums[1]);
      const __m256i blue_one = h == 0 ? _mm256_unpacklo_epi16(sums[0], one) : _mm256_unpackhi_epi16(sums[0], one);
      const __m256i us =
          _mm256_add_epi32(_mm256_madd_epi16(red_green, u_red_green), _mm256_madd_epi16(blue_one, u_blue_round));
      const __m256i vs =
          _mm256_add_epi32(_mm256_madd_epi16(red_green, v_red_green), _mm256_madd_epi16(blue_one, v_blue_round));
      u32[h] = _mm256_add_epi32(_mm256_srai_epi32(us, 10), chroma_offset);
      v32[h] = _mm256_add_epi32(_mm256_srai_epi32(vs, 10), chroma_offset);
    }
    // 64-bit quarters: u 0-7, v 0-7, u 8-15, v 8-15, put in order u, u, v, v.
    const __m256i uv = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(_mm256_packs_epi32(u32[0], u32[1]), _mm256_packs_epi32(v32[0], v32[1])),
        _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x / 2), _mm256_castsi256_si128(uv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x / 2), _mm256_extracti128_si256(uv, 1));
  }
  return x;
}

}  // namespace

void BgrToYuv420(const std::uint8_t* top_row, std::ptrdiff_t pitch, int pixel_bytes, int width, int height,
                 std::uint8_t* const planes[3], const int plane_pitch[3]) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  for (int y = 0; y < height; y += 2) {
    const bool pair = y + 1 < height;
    const std::uint8_t* row0 = top_row + y * pitch;
    // A last odd row stands in for the row below it.
    const std::uint8_t* row1 = pair ? row0 + pitch : row0;
    std::uint8_t* luma0 = planes[0] + static_cast<std::ptrdiff_t>(y) * plane_pitch[0];
    std::uint8_t* luma1 = pair ? luma0 + plane_pitch[0] : nullptr;
    std::uint8_t* u = planes[1] + static_cast<std::ptrdiff_t>(y / 2) * plane_pitch[1];
    std::uint8_t* v = planes[2] + static_cast<std::ptrdiff_t>(y / 2) * plane_pitch[2];
    int done = 0;
    if (avx2) {
      done = pixel_bytes == 3 ? ConvertRowsAvx2<3>(row0, row1, width, luma0, luma1, u, v)
                              : ConvertRowsAvx2<4>(row0, row1, width, luma0, luma1, u, v);
    }
    ConvertRowsPlain(row0, row1, pixel_bytes, done, width, luma0, luma1, u, v);
  }
}

}  // namespace corvex::rm
