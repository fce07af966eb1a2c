/*
 * Converts one block of 8- or 16-bit, mono or stereo PCM into 16-bit stereo output frames at
 * kStereoRate. Each output frame repeats the nearest earlier source frame, with no interpolation.
 * PcmConverterFor picks a template instance from a table by bit depth and channel count.
 */
#include "media/pcm_convert.h"

namespace corvex {

namespace {

template <int kBits, int kChannels>
void ConvertRun(const std::uint8_t* block, std::int64_t frame, std::int64_t remainder, std::int64_t rate,
                std::int16_t* out, std::int64_t count) {
  constexpr int kFrameBytes = kChannels * kBits / 8;
  for (std::int64_t i = 0; i < count; ++i) {
    // Each output frame copies source frame `frame`. remainder grows by `rate` per output frame,
    // and frame advances once for every 44,100. Example: at 22,050 Hz, each source frame is
    // emitted twice.
    const std::uint8_t* p = block + frame * kFrameBytes;
    std::int16_t left, right;
    if constexpr (kBits == 16) {
      // 16-bit samples are assembled little-endian.
      left = static_cast<std::int16_t>(p[0] | (p[1] << 8));
      right = kChannels == 2 ? static_cast<std::int16_t>(p[2] | (p[3] << 8)) : left;
    } else {
      // Unsigned 8-bit samples spread over the 16-bit range: 0 → −32,640, 128 → 0, 255 → 32,385.
      left = static_cast<std::int16_t>(p[0] * 255 - 32640);
      right = kChannels == 2 ? static_cast<std::int16_t>(p[1] * 255 - 32640) : left;
    }
    out[2 * i] = left;
    out[2 * i + 1] = right;
    remainder += rate;
    while (remainder >= kStereoRate) {
      remainder -= kStereoRate;
      ++frame;
    }
  }
}

/// By bits (8, 16) and channels (1, 2).
constexpr PcmConvertFunction kConverters[2][2] = {{&ConvertRun<8, 1>, &ConvertRun<8, 2>},
                                                  {&ConvertRun<16, 1>, &ConvertRun<16, 2>}};

}  // namespace

PcmConvertFunction PcmConverterFor(const PcmFormat& format) {
  if (!format.Usable()) return nullptr;
  return kConverters[format.bits_per_sample == 16][format.channels == 2];
}

}  // namespace corvex
