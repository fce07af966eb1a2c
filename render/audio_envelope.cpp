#include "render/audio_envelope.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "model/clip.h"
#include "model/envelope.h"
#include "render/audio_mixer.h"

namespace corvex {

namespace {
/// Whole frames a step's buffers hold: the 2,646 bytes rounded up to a frame.
constexpr std::size_t kStepSamples = (kEnvelopeStepBytes + kMixFrameBytes - 1) / kMixFrameBytes * 2;
}  // namespace

double SoundPeak(Clip& clip, std::int32_t parent_time) {
  std::array<std::int16_t, kStepSamples> mix{};
  std::array<std::int16_t, kStepSamples> work_a{};
  std::array<std::int16_t, kStepSamples> work_b{};
  clip.SetCurrentTime(parent_time);
  // A clip the mixer cannot hear (muted, or of a format it cannot read) leaves the buffer silent.
  if (LoadAudio(clip, 1)) MixAudio(clip, mix.data(), work_a.data(), work_b.data(), kEnvelopeStepMs, kEnvelopeStepBytes);
  int peak = 0;
  for (std::size_t i = 0; i < kEnvelopeMeasuredSamples; ++i) peak = std::max(peak, std::abs(static_cast<int>(mix[i])));
  return peak / 32768.0;
}

bool GetAudioEnvelope(Clip& arrangement) {
  Clip* clip = arrangement.CurrentClip();
  if (!arrangement.IsContainer() || !clip || !clip->HasSound()) return false;
  Clip* root = arrangement.RootClip();
  // The sound caches are the worker's: a make or a playback that uses them now is not waited for.
  if (root->BusyBits().load() != 0) return false;
  HostWindow* window = root->Window();
  if (window) window->SetCursor(CursorShape::kWait);
  arrangement.Hold();
  Variable& envelope = arrangement.Envelope();
  const double lo = envelope.Minimum();
  const double hi = envelope.Maximum();
  const std::int64_t end = static_cast<std::int64_t>(clip->GetStart()) + clip->GetLength();
  for (std::int64_t t = clip->GetStart(); t < end; t += kEnvelopeStepMs) {
    const auto time = static_cast<std::int32_t>(t);
    envelope.SetKey(time, lo + SoundPeak(*clip, time) * (hi - lo));
  }
  // The clip, and all below it, back at the arrangement's time.
  clip->SetCurrentTime(arrangement.CurrentTime());
  arrangement.Release();
  FullRange(envelope);
  if (window) window->SetCursor(CursorShape::kArrow);
  return true;
}

}  // namespace corvex
