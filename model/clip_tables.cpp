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

}  // namespace corvex
