// Turning a source's own PCM (8 or 16 bits, one or two channels, any rate) into the 16-bit stereo samples at
// 44,100 Hz that the mixer and the player work in. Shared so that both hear the same source frame at the same
// output sample.
#pragma once

#include <cstdint>

#include "model/media_parts.h"

namespace corvex {

/// Output frames per second; a frame is two 16-bit samples, left first.
inline constexpr std::int64_t kStereoRate = 44100;

/// Converts `count` output frames from one block of a source: the first from the block's frame `frame` with
/// `remainder` / 44,100 of a source frame already passed, each next one `rate` / 44,100 source frames later.
using PcmConvertFunction = void (*)(const std::uint8_t* block, std::int64_t frame, std::int64_t remainder,
                                    std::int64_t rate, std::int16_t* out, std::int64_t count);

/// The converter for a usable format (PcmFormat::Usable); nullptr for any other.
PcmConvertFunction PcmConverterFor(const PcmFormat& format);

}  // namespace corvex
