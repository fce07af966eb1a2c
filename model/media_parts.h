// What a clip holds of its media without knowing how it is read: the movie, AVI and wave sources, the
// generator of a generated clip, and the factories that make effects from their types. The media and
// effects layers fill these in; the model only owns and asks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/string_table.h"

namespace corvex {

class Application;
class Clip;
class SurfaceManager;
class TimedObject;

/// A movie, AVI or wave source of a clip.
class MediaSource {
 public:
  virtual ~MediaSource() = default;
  virtual bool HasVideo() const = 0;
  virtual bool HasAudio() const = 0;
  /// Length in ms.
  virtual std::int32_t LengthMs() const = 0;
};

/// The text or gradient generator of a generated clip.
class ClipGenerator {
 public:
  virtual ~ClipGenerator() = default;
  virtual StringId Type() const = 0;
  /// Draws the picture from the clip's variables at its current time into the clip's source frame, making the
  /// frame first when the clip has none; false when it cannot be made.
  virtual bool Redraw() = 0;
  /// Lets go of what the generator keeps between frames beside the clip's picture (it is made again).
  virtual void ReleaseCaches() {}
  /// Appends the generator's lines to the clip information text.
  virtual void AppendInfo(std::string& text) const = 0;
};

/// Makes an effect of `type` for `owner`; nullptr when the type is not one it makes.
using EffectCreator = std::unique_ptr<TimedObject> (*)(StringId type, Clip* owner, Application* application,
                                                       SurfaceManager* surfaces);
/// Makes the generator of a generated clip type for `clip` (it may declare the clip's variables); nullptr
/// when it cannot be made.
using GeneratorCreator = std::unique_ptr<ClipGenerator> (*)(StringId type, Clip& clip);

/// Opens the media file of a clip (its sources, picture and variables); false when it cannot.
using MediaImporter = bool (*)(Clip& clip, const std::string& path);

/// The ways the model makes what it cannot make itself: effects, generators and media clips.
struct ModelFactories {
  EffectCreator video_effect = nullptr;
  EffectCreator audio_effect = nullptr;
  GeneratorCreator generator = nullptr;
  MediaImporter import_media = nullptr;
};
/// The factories in use; none are set until the effects and media layers register theirs.
ModelFactories& Factories();

}  // namespace corvex
