// Audio effects: "Volume/Pan", the one effect of the audio chains.
#pragma once

#include "effects/effect.h"
#include "effects/variables.h"

namespace corvex {

/// What "Volume/Pan" declares: audio effects have no effect rectangle.
inline constexpr VariableDecl kVolumePanVariables[] = {
    kEffectVariablesHeading,
    {"IDS_VOLUME", kVarVolume, 0, 1, 1, -1, -1, kVarOrdinary},
    {"IDS_PAN", kVarPan, -1, 1, 0, -1, -1, kVarOrdinary},
};

/// "Volume/Pan": scales the sound and moves it between the two channels.
class VolumePanEffect : public Effect {
 public:
  using Effect::Effect;
  bool IsAudio() const override { return true; }
};

}  // namespace corvex
