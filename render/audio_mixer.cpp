#include "render/audio_mixer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "app/ids.h"
#include "effects/effect.h"
#include "media/pcm_convert.h"
#include "model/clip.h"
#include "platform/file_io.h"
#include "render/clip_state.h"
#include "render/progress.h"

namespace corvex {

namespace {

using Block = AudioBlockCache::Block;

/// Sources faster than this are not read: the sample arithmetic below stays far inside 64 bits.
constexpr std::int64_t kMaxSourceRate = 1000000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  return -FloorDiv(-a, b);
}

/// The source a clip's sound comes from: the first of its movie, AVI and wave sources that has sound.
MediaSource* SoundSourceOf(const Clip& clip) {
  for (MediaSource* source : {clip.MovieSource(), clip.AviSource(), clip.WaveSource()}) {
    if (source && source->HasAudio()) return source;
  }
  return nullptr;
}

/// Calls `f` for each audible sub-clip a container takes sound from: its audio master alone when it has one,
/// otherwise every sub-clip in order.
template <class F>
void ForEachSoundingSubClip(Clip& container, F f) {
  Clip* master = container.AudioMaster();
  // The audio master is not owned: it counts only while it names a sub-clip of this container.
  bool master_here = false;
  for (int i = 0; master && i < container.SubClipCount(); ++i)
    master_here = master_here || container.SubClip(i) == master;
  if (master_here) {
    if (master->Audible()) f(*master);
    return;
  }
  for (int i = 0; i < container.SubClipCount(); ++i) {
    Clip& sub = *container.SubClip(i);
    if (sub.Audible()) f(sub);
  }
}

// ---------------------------------------------------------------------------------------------------------
// The load pass

/// Whether a clip is loaded at its current time: it sounds now, or begins soon enough to sound in an interval
/// that starts now.
bool LoadsNow(const Clip& clip) {
  const std::int64_t now = clip.CurrentTime();
  const std::int64_t begin = clip.Offset();
  return begin - kMixLoadAheadMs <= now && now <= begin + clip.GetLength();
}

/// Makes the blocks at the source's block size when they have another, and forgets what they hold when they
/// held another source's seconds. A block that cannot be made stays without data and is never used.
void PrepareBlocks(AudioBlockCache& cache, const MediaSource& source, std::size_t bytes) {
  if (cache.block_bytes != bytes) {
    for (Block& block : cache.blocks) {
      block.start = AudioBlockCache::kEmpty;
      try {
        block.data.assign(bytes, 0);
      } catch (const std::bad_alloc&) {
        std::vector<std::uint8_t>().swap(block.data);
      }
    }
    cache.block_bytes = bytes;
    cache.active_count = 0;
  }
  if (cache.source != &source) {
    for (Block& block : cache.blocks) block.start = AudioBlockCache::kEmpty;
    cache.source = &source;
    cache.active_count = 0;
  }
}

/// Makes the six seconds from the clip's current time (rounded down to a second) the active window, reading
/// only those no block holds yet. False when no block could be spared for a second (the seconds found so far
/// stay active).
bool LoadWindow(Clip& clip, MediaSource& source) {
  const std::size_t bytes = source.AudioBlockBytes();
  if (bytes == 0) return false;
  AudioBlockCache& cache = RenderStateOf(clip).audio;
  PrepareBlocks(cache, source, bytes);
  const std::uint8_t silence = source.AudioFormat().bits_per_sample == 8 ? 128 : 0;
  const std::int32_t now = clip.CurrentTime();
  const std::int64_t base = FloorDiv(now, 1000) * 1000;
  cache.load_time = now;
  cache.window_base = static_cast<std::int32_t>(base);
  cache.active_count = 0;
  for (int k = 0; k < AudioBlockCache::kWindowBlocks; ++k) {
    const std::int64_t second = base + 1000 * k;
    // Model times end at the 32-bit range; there is nothing to hold beyond it.
    if (second > std::numeric_limits<std::int32_t>::max()) break;
    Block* found = nullptr;
    Block* spare = nullptr;
    for (Block& block : cache.blocks) {
      if (block.start == second) {
        found = &block;
        break;
      }
      // A block may be reused when it is empty or holds a second outside the window (up to 7 starts can lie
      // inside it, so of ten blocks one is always free).
      const bool outside = block.start == AudioBlockCache::kEmpty || block.start < base || block.start > base + 6000;
      if (!spare && outside && block.data.size() == bytes) spare = &block;
    }
    if (!found) {
      if (!spare) return false;
      // Seconds before the source's start are silence; so is a second the source has nothing for.
      const std::uint8_t* read = second >= 0 ? source.ReadAudio(static_cast<std::int32_t>(second)) : nullptr;
      if (read) {
        std::memcpy(spare->data.data(), read, bytes);
      } else {
        std::memset(spare->data.data(), silence, bytes);
        // Inside the file a missing second is a reader failure: the clip plays silence there, and says so
        // once rather than at every second.
        if (second >= 0 && second < source.LengthMs()) {
          WarnOnce("corvex: cannot read the sound of " + clip.MediaPath() + "; the clip plays silence where it fails");
        }
      }
      spare->start = static_cast<std::int32_t>(second);
      found = spare;
    }
    cache.active[static_cast<std::size_t>(k)] = found;
    cache.active_count = k + 1;
  }
  return true;
}

bool LoadClip(Clip& clip) {
  if (!clip.Audible()) return false;
  if (!LoadsNow(clip)) return true;
  if (clip.IsContainer()) {
    Progress progress(clip);
    ForEachSoundingSubClip(clip, [&progress](Clip& sub) {
      if (!LoadsNow(sub)) return;
      progress.Step(kTextReadingAudio, sub);
      LoadClip(sub);
    });
    return true;
  }
  MediaSource* source = SoundSourceOf(clip);
  return source && LoadWindow(clip, *source);
}

// ---------------------------------------------------------------------------------------------------------
// The mix pass

/// Grid samples begin … end − 1.
struct SampleRange {
  std::int64_t begin;
  std::int64_t end;
  bool Empty() const { return begin >= end; }
};

/// The interval being mixed and the buffers it is mixed in.
struct Interval {
  std::int64_t first;  ///< the grid sample of its first frame
  std::size_t frames;
  std::int16_t* mix;
  std::int16_t* work_a;
  std::int16_t* work_b;
};

/// The grid samples from a clip's start to its end, for a parent whose local time 0 lies at `parent_zero` (ms
/// of the arrangement's time), cut to `allowed`.
SampleRange SoundingRange(const Clip& clip, std::int64_t parent_zero, const SampleRange& allowed) {
  const std::int64_t start = parent_zero + clip.GetStart();
  return SampleRange{std::max(allowed.begin, GridSample(start)),
                     std::min(allowed.end, GridSample(start + clip.GetLength()))};
}

/// The data of the active block that holds source second `second`; nullptr when the window has none.
const std::uint8_t* ActiveBlock(const AudioBlockCache& cache, std::int64_t second) {
  const std::int64_t k = second - cache.window_base / 1000;
  if (k < 0 || k >= cache.active_count) return nullptr;
  const Block* block = cache.active[static_cast<std::size_t>(k)];
  return block->start == second * 1000 ? block->data.data() : nullptr;
}

/// Fills work buffer A with the clip's sound over the interval as 16-bit stereo: grid sample n plays source
/// frame floor((n − D) × R / 44,100) inside `sounding`, silence elsewhere and where no active block holds the
/// frame.
void FillFromCache(const AudioBlockCache& cache, const MediaSource& source, const PcmFormat& format, std::int64_t zero,
                   const SampleRange& sounding, const Interval& interval) {
  std::int16_t* const out = interval.work_a;
  const auto silence = [&](std::int64_t begin, std::int64_t end) {
    if (end > begin) {
      std::memset(out + 2 * (begin - interval.first), 0, static_cast<std::size_t>(end - begin) * kMixFrameBytes);
    }
  };
  const std::int64_t interval_end = interval.first + static_cast<std::int64_t>(interval.frames);
  silence(interval.first, sounding.begin);
  silence(sounding.end, interval_end);

  const std::int64_t rate = format.samples_per_second;
  const std::int64_t frame_bytes = format.channels * format.bits_per_sample / 8;
  const bool loaded = cache.source == &source && cache.block_bytes > 0;
  const std::int64_t block_frames =
      std::min<std::int64_t>(rate, static_cast<std::int64_t>(cache.block_bytes) / frame_bytes);
  const PcmConvertFunction convert = PcmConverterFor(format);
  const std::int64_t d = GridSample(zero);
  // One run per second of the source: every second spans exactly 44,100 grid samples.
  for (std::int64_t n = sounding.begin; n < sounding.end;) {
    const std::int64_t position = (n - d) * rate;  // in 44,100ths of a source frame
    const std::int64_t frame = FloorDiv(position, kMixRate);
    const std::int64_t second = FloorDiv(frame, rate);
    const std::int64_t next = std::min(sounding.end, d + (second + 1) * kMixRate);
    const std::uint8_t* block = loaded ? ActiveBlock(cache, second) : nullptr;
    std::int64_t held = n;
    if (block) {
      // A block shorter than a second of the source leaves the rest of that second silent.
      held = std::min(next, d + CeilDiv((second * rate + block_frames) * kMixRate, rate));
      if (held > n) {
        convert(block, frame - second * rate, position - frame * kMixRate, rate, out + 2 * (n - interval.first),
                held - n);
      }
    }
    silence(std::max(held, n), next);
    n = next;
  }
}

bool MixMediaClip(Clip& clip, Clip& arrangement, std::int64_t zero, const SampleRange& sounding,
                  const Interval& interval) {
  MediaSource* source = SoundSourceOf(clip);
  if (!source) return false;
  const PcmFormat& format = source->AudioFormat();
  if (!format.Usable() || format.samples_per_second == 0 || format.samples_per_second > kMaxSourceRate) return false;
  FillFromCache(RenderStateOf(clip).audio, *source, format, zero, sounding, interval);

  std::int16_t* current = interval.work_a;
  std::int16_t* other = interval.work_b;
  const EffectChain& chain = clip.AudioEffects();
  if (chain.Count() > 0) {
    Progress progress(arrangement);
    for (int i = 0; i < chain.Count(); ++i) {
      auto* effect = dynamic_cast<Effect*>(chain.At(i));
      if (!effect) continue;
      progress.Step(effect->Type(), clip);
      // The effect's steps count from the interval's start in the clip's local time.
      effect->SetCurrentTime(clip.CurrentTime());
      if (effect->ProcessAudio(current, other, interval.frames * kMixFrameBytes) != 0) std::swap(current, other);
    }
  }
  // Sums beyond the 16-bit range wrap around, as the output format's arithmetic does; nothing is clamped.
  std::int16_t* mix = interval.mix;
  for (std::size_t k = 0; k < 2 * interval.frames; ++k) {
    mix[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(mix[k]) + static_cast<std::uint16_t>(current[k]));
  }
  return true;
}

/// Mixes a clip whose parent's local time 0 lies at `parent_zero` ms of the arrangement, where the parent sounds
/// in `allowed`. `arrangement` is the container whose progress line shows the clip's steps.
bool MixClip(Clip& clip, Clip& arrangement, std::int64_t parent_zero, const SampleRange& allowed,
             const Interval& interval) {
  if (!clip.Audible()) return false;
  const SampleRange sounding = SoundingRange(clip, parent_zero, allowed);
  if (sounding.Empty()) return true;
  // The arrangement time at which the clip's local time is 0.
  const std::int64_t zero = parent_zero + clip.GetStart() - clip.Offset();
  if (clip.IsContainer()) {
    // A container's own audio effects are not run: its sound is only the sum of its sub-clips'.
    ForEachSoundingSubClip(clip, [&](Clip& sub) { MixClip(sub, clip, zero, sounding, interval); });
    return true;
  }
  return MixMediaClip(clip, arrangement, zero, sounding, interval);
}

}  // namespace

std::int64_t GridSample(std::int64_t t_ms) {
  return FloorDiv(t_ms * kMixRate, 1000);
}

std::size_t IntervalBytes(std::int32_t start_ms, std::int32_t end_ms) {
  const std::int64_t frames = GridSample(end_ms) - GridSample(start_ms);
  return frames > 0 ? static_cast<std::size_t>(frames) * kMixFrameBytes : 0;
}

bool LoadAudio(Clip& clip, int /*mode*/) {
  return LoadClip(clip);
}

bool MixAudio(Clip& clip, std::int16_t* mix, std::int16_t* work_a, std::int16_t* work_b, std::int32_t /*duration_ms*/,
              std::size_t length_bytes) {
  const Interval interval{GridSample(clip.CurrentTime()), length_bytes / kMixFrameBytes, mix, work_a, work_b};
  const SampleRange whole{interval.first, interval.first + static_cast<std::int64_t>(interval.frames)};
  // The clip's local time is the arrangement's time: its own zero lies at 0.
  return MixClip(clip, clip, static_cast<std::int64_t>(clip.Offset()) - clip.GetStart(), whole, interval);
}

}  // namespace corvex
