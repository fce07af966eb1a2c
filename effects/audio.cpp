#include "effects/audio.h"

#include <algorithm>

#include "app/ids.h"
#include "app/time_math.h"

namespace corvex {

namespace {

/// The volume and the two channel gains at one time.
struct VolumePanGains {
  double volume;
  double left;
  double right;
};

VolumePanGains GainsAt(const Effect& effect, std::int32_t t) {
  double volume = effect.GetValueAt(t, kVarVolume);
  double pan = effect.GetValueAt(t, kVarPan);
  // A value a damaged file left undefined counts as silence and the centre: the truncation below needs a
  // number.
  if (volume != volume) volume = 0;
  if (pan != pan) pan = 0;
  return VolumePanGains{volume, 1 - std::max(pan, 0.0), 1 - std::max(-pan, 0.0)};
}

// The products never exceed the input in magnitude (volume and gains lie in 0 … 1), so the truncated value
// always fits a sample. The multiplications keep their order, sample × volume × gain, so that every result
// is the one the plain formula gives.
void ScaleFrames(const std::int16_t* in, std::int16_t* out, std::size_t frames, const VolumePanGains& g) {
  for (std::size_t i = 0; i < frames; ++i) {
    out[2 * i] = static_cast<std::int16_t>(static_cast<double>(in[2 * i]) * g.volume * g.left);
    out[2 * i + 1] = static_cast<std::int16_t>(static_cast<double>(in[2 * i + 1]) * g.volume * g.right);
  }
}

}  // namespace

int VolumePanEffect::ProcessAudio(const std::int16_t* source, std::int16_t* destination, std::size_t bytes) {
  const std::size_t frames = bytes / 4;
  std::int32_t t = CurrentTime();
  // The first frame takes the values at the block's start; the values are taken again after every frame whose
  // index is a multiple of 441, so frames 1 … 441 take those 10 ms later, 442 … 882 those 20 ms later, and so on.
  std::size_t done = std::min<std::size_t>(frames, 1);
  ScaleFrames(source, destination, done, GainsAt(*this, t));
  while (done < frames) {
    t = TimeSum(t, kAudioStepMs);
    const std::size_t run = std::min(kAudioStepFrames, frames - done);
    ScaleFrames(source + 2 * done, destination + 2 * done, run, GainsAt(*this, t));
    done += run;
  }
  return 1;
}

}  // namespace corvex
