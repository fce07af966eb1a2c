#include "media/playback_media.h"

#include <algorithm>
#include <cstring>

#include "media/pcm_convert.h"
#include "media/readers.h"

namespace corvex {

namespace {

constexpr std::int64_t kMsPerSecond = 1000;
static_assert(kPlaybackRate == kStereoRate, "the player plays the converter's output as it is");

/// A reader of the import behind the player's interface. Sound is read a second at a time through the
/// source's own blocks; the converter places every source frame on the output grid as the mixer does.
class SourcePlayback : public PlaybackMedia {
 public:
  explicit SourcePlayback(std::unique_ptr<MediaSource> source)
      : source_(std::move(source)), convert_(source_->HasAudio() ? PcmConverterFor(source_->AudioFormat()) : nullptr) {}

  bool HasVideo() const override { return source_->HasVideo(); }
  bool HasAudio() const override { return convert_ != nullptr && source_->AudioFormat().samples_per_second > 0; }
  std::int32_t LengthMs() const override { return source_->LengthMs(); }

  bool ReadSamples(std::int64_t first_frame, int count, std::int16_t* out) override {
    if (!HasAudio() || count <= 0 || first_frame < 0) return false;
    const PcmFormat& format = source_->AudioFormat();
    const std::int64_t rate = format.samples_per_second;
    const std::int64_t frame_bytes = format.channels * format.bits_per_sample / 8;
    const std::int64_t block_frames =
        frame_bytes > 0
            ? std::min<std::int64_t>(rate, static_cast<std::int64_t>(source_->AudioBlockBytes()) / frame_bytes)
            : 0;
    const std::int64_t end = first_frame + count;
    for (std::int64_t n = first_frame; n < end;) {
      const std::int64_t position = n * rate;  // in 44,100ths of a source frame
      const std::int64_t frame = position / kStereoRate;
      const std::int64_t second = frame / rate;
      // Every second of the source spans exactly 44,100 output frames.
      const std::int64_t next = std::min(end, (second + 1) * kStereoRate);
      const std::uint8_t* block = source_->ReadAudio(static_cast<std::int32_t>(second * kMsPerSecond));
      std::int64_t held = n;
      if (block) {
        // A block shorter than a second (the end of the file) leaves the rest of that second silent.
        const std::int64_t block_end = ((second * rate + block_frames) * kStereoRate + rate - 1) / rate;
        held = std::min(next, block_end);
        if (held > n)
          convert_(block, frame - second * rate, position - frame * kStereoRate, rate, out + 2 * (n - first_frame),
                   held - n);
      }
      held = std::max(held, n);
      if (next > held)
        std::memset(out + 2 * (held - first_frame), 0,
                    static_cast<std::size_t>(next - held) * 2 * sizeof(std::int16_t));
      n = next;
    }
    return true;
  }

  Surface* FrameAt(std::int32_t ms) override {
    if (!source_->HasVideo()) return nullptr;
    source_->ReadFrame(ms);  // a failed read keeps the picture before, which is what a player shows
    return source_->FrameSurface();
  }

 private:
  std::unique_ptr<MediaSource> source_;
  PcmConvertFunction convert_;
};

}  // namespace

std::unique_ptr<PlaybackMedia> PlaybackMediaOf(std::unique_ptr<MediaSource> source) {
  if (!source) return nullptr;
  auto media = std::make_unique<SourcePlayback>(std::move(source));
  if (!media->HasVideo() && !media->HasAudio()) return nullptr;
  return media;
}

std::unique_ptr<PlaybackMedia> OpenPlaybackMedia(const std::string& path) {
  return PlaybackMediaOf(OpenMediaSource(path));
}

void RegisterPlaybackMedia() {
  SetPlaybackMediaOpener(&OpenPlaybackMedia);
}

}  // namespace corvex
