/*
 * Installs the video and audio effect factories into the model's shared factory record.
 */
#include "effects/registration.h"

#include "effects/catalogue.h"
#include "model/media_parts.h"

namespace corvex {

void RegisterEffects() {
  ModelFactories& factories = Factories();
  factories.video_effect = &CreateVideoEffect;
  factories.audio_effect = &CreateAudioEffect;
}

}  // namespace corvex
