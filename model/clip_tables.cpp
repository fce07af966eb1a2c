#include "model/clip_tables.h"

namespace corvex {

VideoFormat VideoFormatSize(StringId id) {
  for (const VideoFormat& f : kVideoFormats) {
    if (f.id == id) return f;
  }
  return VideoFormat{id, 320, 240};
}

int FramesPerSecond(StringId id) {
  for (const FrameRate& r : kFrameRates) {
    if (r.id == id) return r.fps;
  }
  return 10;
}

AudioFormat AudioFormatOf(StringId id) {
  for (const AudioFormat& f : kAudioFormats) {
    if (f.id == id) return f;
  }
  return kAudioFormats[0];
}

bool IsKnownAudioFormat(StringId id) {
  for (const AudioFormat& f : kAudioFormats) {
    if (f.id == id) return true;
  }
  return false;
}

std::uint32_t ColourGroupAt(const VariableSet& set, StringId red, StringId green, StringId blue, StringId alpha,
                            std::int32_t t) {
  const auto channel = [&](StringId id) -> std::uint32_t {
    double v = set.ValueAt(id, t);
    // NaN cannot come from a key (loading refuses it), but a clamp that lets it through would be UB below.
    if (!(v > 0)) v = 0;
    if (v > 1) v = 1;
    return static_cast<std::uint32_t>(v * 255.0);
  };
  return channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

}  // namespace corvex
