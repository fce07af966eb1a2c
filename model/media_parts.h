// What a clip holds of its media without knowing how it is read: the movie, AVI and wave sources, the
// generator of a generated clip, and the factories that make effects from their types. The media and
// effects layers fill these in; the model only owns and asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/string_table.h"
#include "platform/surface.h"

namespace corvex {

class Application;
class Clip;
class SurfaceManager;
class TimedObject;

/// The format record of a source's sound, laid out as in a wave file's "fmt " chunk (18 bytes).
struct PcmFormat {
  std::uint16_t tag = 0;  ///< 1 = PCM
  std::uint16_t channels = 0;
  std::uint32_t samples_per_second = 0;
  std::uint32_t average_bytes_per_second = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;
  std::uint16_t extra_size = 0;

  /// The PCM format of `rate` frames per second of `channels` samples of `bits` bits.
  static PcmFormat Of(std::uint32_t rate, int channels, int bits) {
    PcmFormat f;
    f.tag = 1;
    f.channels = static_cast<std::uint16_t>(channels);
    f.samples_per_second = rate;
    f.bits_per_sample = static_cast<std::uint16_t>(bits);
    f.block_align = static_cast<std::uint16_t>(channels * bits / 8);
    f.average_bytes_per_second = rate * f.block_align;
    return f;
  }

  /// PCM of 8 or 16 bits in 1 or 2 channels: what the mixer can use.
  bool Usable() const {
    return tag == 1 && (bits_per_sample == 8 || bits_per_sample == 16) && (channels == 1 || channels == 2);
  }
};

/// A movie, AVI or wave source of a clip: the reader that the import chose for its file. Frames are drawn
/// into the source's own surface, sound comes in blocks of one second of the source's own format.
class MediaSource {
 public:
  enum class Kind { kAvi, kWave, kMovie };

  virtual ~MediaSource() = default;
  virtual Kind SourceKind() const { return Kind::kMovie; }
  /// True when frames can be read (the frame surface exists).
  virtual bool HasVideo() const = 0;
  /// True when sound of a usable format can be read.
  virtual bool HasAudio() const = 0;
  /// Length in ms.
  virtual std::int32_t LengthMs() const = 0;
  /// Length in seconds as the source knows it (the movie reader's own measure); the others give ms / 1000.
  virtual double LengthSeconds() const { return LengthMs() / 1000.0; }

  /// The surface frames are drawn into: the file's frame size, alpha 0; nullptr without video.
  virtual Surface* FrameSurface() { return nullptr; }
  /// Draws the frame shown at source time `t` (ms) into the frame surface. False when it cannot; the surface
  /// then keeps the picture it had.
  virtual bool ReadFrame(std::int32_t /*t*/) { return false; }

  /// The sound's format record; all zero without sound.
  virtual const PcmFormat& AudioFormat() const {
    static const PcmFormat none;
    return none;
  }
  /// The size of the one-second block: the format's average bytes per second; 0 without sound.
  virtual std::size_t AudioBlockBytes() const { return 0; }
  /// Reads the second of sound that starts at (t / 1000) × 1000 ms into the source's own block (silence
  /// where the file has nothing) and returns the block, or nullptr when there is nothing to read at `t`.
  virtual const std::uint8_t* ReadAudio(std::int32_t /*t*/) { return nullptr; }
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
  /// Shows a line on an arrangement's status line (the renderer keeps it); nothing when unset.
  void (*show_status)(Clip& arrangement, const std::string& text) = nullptr;
  /// "Get Audio Envelope": turns the sound of the arrangement's current clip into keys of its
  /// envelope through the mixer; false when it cannot. Unset, the command is offered but cannot run.
  bool (*audio_envelope)(Clip& arrangement) = nullptr;
};
/// The factories in use; none are set until the effects and media layers register theirs.
ModelFactories& Factories();

}  // namespace corvex
