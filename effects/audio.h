// Audio effects: "Volume/Pan", the one effect of the audio chains.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/effect.h"
#include "effects/variables.h"

namespace corvex {

/// What "Volume/Pan" declares: audio effects have no effect rectangle.
inline constexpr VariableDecl kVolumePanVariables[] = {
    kEffectVariablesHeading,
    {"IDS_VOLUME", kVarVolume, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_PAN", kVarPan, -1, 1, 0, -1, -1, kVarOrdinary},
};

/// Audio frames between two evaluations of an audio effect's variables: 10 ms at 44,100 Hz.
inline constexpr std::size_t kAudioStepFrames = 441;
/// The time those frames take, in ms.
inline constexpr std::int32_t kAudioStepMs = 10;

/// "Volume/Pan": scales the sound and moves it between the two channels.
class VolumePanEffect : public Effect {
 public:
  using Effect::Effect;
  bool IsAudio() const override { return true; }
  /// Writes every frame scaled by the volume and its channel's pan gain, truncated toward zero; the variables
  /// follow their keys in 10-ms steps from the effect's current time. Returns 1.
  int ProcessAudio(const std::int16_t* source, std::int16_t* destination, std::size_t bytes) override;
};

}  // namespace corvex
