#include "effects/registration.h"

#include "effects/catalogue.h"
#include "effects/chain.h"
#include "model/media_parts.h"

namespace corvex {

void RegisterEffects() {
  ModelFactories& factories = Factories();
  factories.video_effect = &CreateVideoEffect;
  factories.audio_effect = &CreateAudioEffect;
  factories.add_effect = &AddEffect;
}

}  // namespace corvex
