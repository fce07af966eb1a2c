// Audio effects: "Volume/Pan", the one effect of the audio chains.
#pragma once

#include "effects/effect.h"

namespace corvex {

/// "Volume/Pan": scales the sound and moves it between the two channels.
class VolumePanEffect : public Effect {
 public:
  using Effect::Effect;
  bool IsAudio() const override { return true; }
};

}  // namespace corvex
