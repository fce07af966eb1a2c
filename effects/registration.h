// Hands the effects to the model: the two effect factories.
#pragma once

namespace corvex {

/// Gives the model the video and the audio effect factory.
void RegisterEffects();

}  // namespace corvex
