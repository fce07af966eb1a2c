#include "render/audio_mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/global_settings.h"
#include "app/ids.h"
#include "effects/catalogue.h"
#include "effects/effect.h"
#include "model/clip.h"
#include "render/clip_state.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

// ---------------------------------------------------------------------------------------------------------
// A source of known sound

/// The value of channel `channel` of source frame `frame` as the source stores it (8-bit values unsigned).
using SampleFunction = std::function<int(std::int64_t frame, int channel)>;

/// A pattern that differs from frame to frame and between the channels, so an output sample tells which source
/// frame and channel it came from.
SampleFunction Pattern(int bits) {
  if (bits == 8) return [](std::int64_t f, int c) { return static_cast<int>((f * 7 + c * 50 + 3) & 0xFF); };
  return [](std::int64_t f, int c) { return static_cast<int>(((f * 37 + c * 12345 + 11) & 0xFFFF) - 32768); };
}

/// Every sample the same stored value.
SampleFunction Level(int value) {
  return [value](std::int64_t, int) { return value; };
}

/// A wave source made up in memory: PCM of any rate, 8 or 16 bits, mono or stereo, whose seconds are written
/// from a sample function when read. It counts its reads by second.
class FakeSound : public MediaSource {
 public:
  FakeSound(std::uint32_t rate, int channels, int bits, SampleFunction samples = nullptr)
      : samples_(samples ? std::move(samples) : Pattern(bits)) {
    SetFormat(rate, channels, bits);
  }

  Kind SourceKind() const override { return Kind::kWave; }
  bool HasVideo() const override { return false; }
  bool HasAudio() const override { return format_.Usable(); }
  std::int32_t LengthMs() const override { return 3600000; }
  const PcmFormat& AudioFormat() const override { return format_; }
  std::size_t AudioBlockBytes() const override { return format_.average_bytes_per_second; }

  const std::uint8_t* ReadAudio(std::int32_t t) override {
    const std::int64_t second = t / 1000;
    ++reads_[second];
    ++read_calls_;
    const std::int64_t frame_bytes = format_.block_align;
    for (std::int64_t i = 0; i < format_.samples_per_second; ++i) {
      for (int c = 0; c < format_.channels; ++c) {
        const int v = samples_(second * format_.samples_per_second + i, c);
        std::uint8_t* p = block_.data() + i * frame_bytes + c * (format_.bits_per_sample / 8);
        p[0] = static_cast<std::uint8_t>(v & 0xFF);
        if (format_.bits_per_sample == 16) p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
      }
    }
    return block_.data();
  }

  void SetFormat(std::uint32_t rate, int channels, int bits) {
    format_ = corvex::PcmFormat::Of(rate, channels, bits);
    block_.assign(format_.average_bytes_per_second, 0);
  }

  /// What the mixer makes of channel `c` (0 left, 1 right) of source frame `f`: 16-bit as it is, 8-bit spread
  /// over the 16-bit range, mono on both channels; silence before the source's start.
  std::int16_t Output(std::int64_t f, int c) const {
    if (f < 0) return 0;
    const int v = samples_(f, format_.channels == 2 ? c : 0);
    return static_cast<std::int16_t>(format_.bits_per_sample == 8 ? v * 255 - 32640 : v);
  }

  const std::map<std::int64_t, int>& Reads() const { return reads_; }
  int ReadCalls() const { return read_calls_; }
  void ForgetReads() {
    reads_.clear();
    read_calls_ = 0;
  }

 private:
  SampleFunction samples_;
  PcmFormat format_;
  std::vector<std::uint8_t> block_;
  std::map<std::int64_t, int> reads_;
  int read_calls_ = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Builders

struct Placement {
  std::int32_t start;
  std::int32_t length;
  std::int32_t offset = 0;
};

/// Places a clip: its offset first (which moves its start and length), then its range.
void Place(Clip& clip, const Placement& p) {
  clip.SetOffset(p.offset);
  clip.SetRange(p.start, p.length);
}

/// A sound clip of `sound` placed in `parent`; returns the clip, and the source through `source`.
Clip* AddSound(Clip& parent, const std::string& name, const Placement& p, std::unique_ptr<FakeSound> sound,
               FakeSound** source = nullptr) {
  auto clip = test::PlainClip(name, 0, 1000);
  Place(*clip, p);
  if (source) *source = sound.get();
  clip->SetSources(nullptr, nullptr, std::move(sound));
  Clip* c = clip.get();
  parent.AddSubClip(std::move(clip));
  return c;
}

/// An empty sub-arrangement placed in `parent`.
Clip* AddArrangement(Clip& parent, const std::string& name, const Placement& p) {
  auto sub = test::SubArrangement(name);
  Place(*sub, p);
  Clip* s = sub.get();
  parent.AddSubClip(std::move(sub));
  return s;
}

std::unique_ptr<Clip> Root(std::int32_t length = 600000) {
  auto root = Clip::MakeDetachedRoot();
  root->SetRange(0, length);
  return root;
}

/// The times of the frames of a make at `fps` frames per second from `from` to `to` ms.
std::vector<std::int32_t> FrameTimes(std::int32_t from, std::int32_t to, int fps) {
  std::vector<std::int32_t> times;
  for (std::int64_t k = 0;; ++k) {
    const std::int32_t t = from + static_cast<std::int32_t>(k * 1000 / fps);
    times.push_back(t);
    if (t >= to) break;
  }
  return times;
}

/// What a make does for the intervals between consecutive `times`: sets the time, clears the mix, loads, mixes;
/// the mixes one after another. The work buffers hold rubbish on entry, as the previous interval leaves them.
std::vector<std::int16_t> MixIntervals(Clip& root, const std::vector<std::int32_t>& times, bool* mixed = nullptr) {
  constexpr std::size_t kBufferSamples = 352800 / 2;
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> mix(kBufferSamples), a(kBufferSamples), b(kBufferSamples);
  if (mixed) *mixed = true;
  for (std::size_t i = 0; i + 1 < times.size(); ++i) {
    root.SetCurrentTime(times[i]);
    const std::size_t bytes = IntervalBytes(times[i], times[i + 1]);
    std::fill(mix.begin(), mix.end(), 0);
    std::fill(a.begin(), a.end(), 0x3333);
    std::fill(b.begin(), b.end(), -0x3333);
    LoadAudio(root, 2);
    const bool r = MixAudio(root, mix.data(), a.data(), b.data(), times[i + 1] - times[i], bytes);
    if (mixed) *mixed = *mixed && r;
    out.insert(out.end(), mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(bytes / 2));
  }
  return out;
}

/// The sound of one clip on the grid from sample `first` on: silence outside grid samples [begin, end), and
/// there source frame floor((n − d) × R / 44,100).
std::vector<std::int16_t> Expected(const FakeSound& sound, std::int64_t first, std::size_t frames, std::int64_t d,
                                   std::int64_t begin, std::int64_t end) {
  std::vector<std::int16_t> out(2 * frames, 0);
  const std::int64_t rate = sound.AudioFormat().samples_per_second;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int64_t n = first + static_cast<std::int64_t>(i);
    if (n < begin || n >= end) continue;
    const std::int64_t num = (n - d) * rate;
    const std::int64_t f = num >= 0 ? num / 44100 : -((-num + 44099) / 44100);
    out[2 * i] = sound.Output(f, 0);
    out[2 * i + 1] = sound.Output(f, 1);
  }
  return out;
}

/// The first sample where two sound tracks differ, as text; "" when they are the same.
std::string FirstDifference(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want) {
  if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i]) {
      return "frame " + std::to_string(i / 2) + (i % 2 ? " right: " : " left: ") + std::to_string(got[i]) +
             " instead of " + std::to_string(want[i]);
    }
  }
  return "";
}

// ---------------------------------------------------------------------------------------------------------
// The grid

TEST(MixGrid, GridSamplesAndIntervalLengthsComeFromOneFloor) {
  struct Case {
    std::int64_t t;
    std::int64_t sample;
  };
  const Case cases[] = {{0, 0},
                        {5, 220},
                        {10, 441},
                        {66, 2910},
                        {133, 5865},
                        {1000, 44100},
                        {-1, -45},
                        {-5, -221},
                        {-1000, -44100},
                        {2147483647, 94704028832},
                        {-2147483648LL, -94704028877}};
  for (const Case& c : cases) EXPECT_EQ(GridSample(c.t), c.sample) << c.t;
  struct Interval {
    std::int32_t from, to;
    std::size_t bytes;
  };
  const Interval intervals[] = {{0, 66, 11640}, {66, 133, 11820}, {133, 200, 11820}, {200, 200, 0}, {300, 200, 0}};
  for (const Interval& i : intervals) EXPECT_EQ(IntervalBytes(i.from, i.to), i.bytes) << i.from << " " << i.to;
}

// ---------------------------------------------------------------------------------------------------------
// The load pass

// A clip whose offset is negative, at current time −500 ms (inside its span): the window starts at −1,000, the
// second before the source's start is silence in the source's own format and is not read.
TEST(MixLoad, AWindowBeforeTheSourcesStartHoldsSilence) {
  struct Case {
    std::uint32_t rate;
    int channels, bits;
    std::uint8_t silence;
  };
  const Case cases[] = {{44100, 2, 16, 0}, {22050, 1, 8, 128}, {11025, 2, 8, 128}, {22050, 1, 16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bits) + " bits");
    auto root = Root();
    FakeSound* sound = nullptr;
    Clip* clip =
        AddSound(*root, "early", {0, 5000, -1000}, std::make_unique<FakeSound>(c.rate, c.channels, c.bits), &sound);
    root->SetCurrentTime(500);
    ASSERT_EQ(clip->CurrentTime(), -500);
    EXPECT_TRUE(LoadAudio(*root, 2));
    const AudioBlockCache& cache = RenderStateOf(*clip).audio;
    EXPECT_EQ(cache.load_time, -500);
    EXPECT_EQ(cache.window_base, -1000);
    ASSERT_EQ(cache.active_count, 6);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(cache.active[static_cast<std::size_t>(k)]->start, -1000 + 1000 * k);
    const std::vector<std::uint8_t>& silent = cache.active[0]->data;
    ASSERT_EQ(silent.size(), sound->AudioBlockBytes());
    EXPECT_EQ(std::count(silent.begin(), silent.end(), c.silence), static_cast<std::ptrdiff_t>(silent.size()));
    EXPECT_EQ(sound->Reads(), (std::map<std::int64_t, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  }
}

// As time moves forward a make reads every second of a source once: the window moves by a second only when the
// current time crosses one. A seek far away fills all six blocks again; moving about inside one second reads
// nothing, and a clip long before its start is not loaded at all.
TEST(MixLoad, SecondsAreReadOnceWhileTimeMovesForward) {
  auto root = Root();
  FakeSound* sound = nullptr;
  AddSound(*root, "long", {0, 60000}, std::make_unique<FakeSound>(44100, 2, 16), &sound);
  MixIntervals(*root, FrameTimes(0, 10000, 15));
  std::map<std::int64_t, int> once;
  for (std::int64_t s = 0; s <= 14; ++s) once[s] = 1;  // the window reaches five seconds past the last frame
  EXPECT_EQ(sound->Reads(), once);

  struct Seek {
    std::int32_t to;
    int reads;
  };
  const Seek seeks[] = {{30000, 6}, {30999, 0}, {31000, 1}, {31999, 0}, {31000, 0}, {32000, 1}, {40000, 6}, {-3000, 0}};
  for (const Seek& s : seeks) {
    sound->ForgetReads();
    root->SetCurrentTime(s.to);
    LoadAudio(*root, 2);
    EXPECT_EQ(sound->ReadCalls(), s.reads) << s.to;
  }
}

// The blocks are made at the first load and kept; a source with another block size makes them again.
TEST(MixLoad, BlocksAreMadeOnceAndAgainWhenTheBlockSizeChanges) {
  auto root = Root();
  FakeSound* sound = nullptr;
  Clip* clip = AddSound(*root, "clip", {0, 60000}, std::make_unique<FakeSound>(44100, 2, 16), &sound);
  const AudioBlockCache& cache = RenderStateOf(*clip).audio;
  root->SetCurrentTime(0);
  LoadAudio(*root, 2);
  std::vector<const std::uint8_t*> made;
  for (const auto& block : cache.blocks) made.push_back(block.data.data());
  for (std::int32_t t = 0; t < 30000; t += 66) {
    root->SetCurrentTime(t);
    LoadAudio(*root, 2);
  }
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(cache.blocks[i].data.data(), made[i]) << i;

  sound->SetFormat(22050, 1, 8);
  sound->ForgetReads();
  LoadAudio(*root, 2);
  EXPECT_EQ(cache.block_bytes, 22050u);
  for (const auto& block : cache.blocks) EXPECT_EQ(block.data.size(), 22050u);
  EXPECT_EQ(sound->ReadCalls(), 6);  // what the blocks held was of the other size: read again
}

TEST(MixLoad, ContainersShowEachSubClipTheyLoad) {
  test::TestEnv env;
  Settings().SetValue(pref::kShowStatusMessages, 1);
  auto root = Root();
  Clip* inner = AddArrangement(*root, "Inner", {0, 10000});
  AddSound(*inner, "Seagulls", {0, 10000}, std::make_unique<FakeSound>(44100, 2, 16));
  root->SetCurrentTime(100);
  EXPECT_TRUE(LoadAudio(*root, 2));
  EXPECT_EQ(StatusTextOf(*root), "Processing: Reading Audio Inner");
  EXPECT_EQ(StatusTextOf(*inner), "Processing: Reading Audio Seagulls");
  Settings().SetValue(pref::kShowStatusMessages, 0);
}

// ---------------------------------------------------------------------------------------------------------
// The mix pass

// 22,050 Hz mono 8-bit for 66 ms: 2,910 output frames, each source frame twice, left equal to right.
TEST(MixPass, EightBitMonoIsSpreadOverSixteenBitsOnBothChannels) {
  auto root = Root();
  FakeSound* sound = nullptr;
  AddSound(*root, "mono", {0, 10000}, std::make_unique<FakeSound>(22050, 1, 8), &sound);
  bool mixed = false;
  const std::vector<std::int16_t> out = MixIntervals(*root, {0, 66}, &mixed);
  EXPECT_TRUE(mixed);
  ASSERT_EQ(out.size(), 2u * 2910);
  for (std::size_t i = 0; i < 2910; ++i) {
    ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
    ASSERT_EQ(out[2 * i], sound->Output(static_cast<std::int64_t>(i / 2), 0)) << i;
  }
  // The conversion's ends and middle.
  struct Case {
    int stored;
    std::int16_t out;
  };
  for (const Case& c : {Case{0, -32640}, Case{128, 0}, Case{255, 32385}, Case{1, -32385}}) {
    auto level_root = Root();
    AddSound(*level_root, "level", {0, 10000}, std::make_unique<FakeSound>(22050, 1, 8, Level(c.stored)));
    const std::vector<std::int16_t> level = MixIntervals(*level_root, {0, 66});
    EXPECT_EQ(std::count(level.begin(), level.end(), c.out), static_cast<std::ptrdiff_t>(level.size())) << c.stored;
  }
}

// Consecutive intervals of a make (66, 67, 67, 66, … ms at 15 frames per second) play every source frame on the
// grid, nothing dropped or repeated where intervals meet or where the source's seconds meet. A clip at 5 ms
// starts at grid sample floor(5 × 44.1) = 220.
TEST(MixPass, ConsecutiveIntervalsPlayTheSourceWithoutASeam) {
  struct Case {
    std::uint32_t rate;
    int channels, bits;
    Placement place;
  };
  const Case cases[] = {
      {44100, 2, 16, {5, 60000}},    {44100, 2, 16, {0, 60000, 250}}, {22050, 1, 8, {5, 60000}},
      {48000, 2, 16, {1234, 60000}}, {11025, 2, 8, {77, 60000, 33}},  {44100, 1, 16, {0, 60000, -700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz at " + std::to_string(c.place.start) + " offset " +
                 std::to_string(c.place.offset));
    auto root = Root();
    FakeSound* sound = nullptr;
    AddSound(*root, "clip", c.place, std::make_unique<FakeSound>(c.rate, c.channels, c.bits), &sound);
    const std::vector<std::int32_t> times = FrameTimes(0, 3100, 15);
    const std::vector<std::int16_t> out = MixIntervals(*root, times);
    const std::int64_t d = GridSample(c.place.start - c.place.offset);
    const std::vector<std::int16_t> want =
        Expected(*sound, 0, out.size() / 2, d, GridSample(c.place.start), GridSample(c.place.start + c.place.length));
    EXPECT_EQ(FirstDifference(out, want), "");
  }
  // The plain case spelled out: the source shifted by 220 samples.
  auto root = Root();
  FakeSound* sound = nullptr;
  AddSound(*root, "clip", {5, 60000}, std::make_unique<FakeSound>(44100, 2, 16), &sound);
  const std::vector<std::int16_t> out = MixIntervals(*root, FrameTimes(0, 2000, 15));
  ASSERT_EQ(out.size(), 2u * 88200);
  for (std::size_t n = 0; n < 88200; ++n) {
    const std::int64_t f = static_cast<std::int64_t>(n) - 220;
    ASSERT_EQ(out[2 * n], f < 0 ? 0 : sound->Output(f, 0)) << n;
    ASSERT_EQ(out[2 * n + 1], f < 0 ? 0 : sound->Output(f, 1)) << n;
  }
}

// A clip that begins or ends inside an interval sounds from its first sample to its last, not from the next
// interval on; the rest of the interval is silent.
TEST(MixPass, AClipStartsAndStopsAtItsOwnSamplesInsideAnInterval) {
  struct Case {
    Placement place;
    std::int64_t first_sample, end_sample;  // on the grid
  };
  const Case cases[] = {
      {{100, 100}, 4410, 8820},     // starts inside [66, 133), ends where [200, 266) begins
      {{150, 217}, 6615, 16184},    // ends at 367 ms: inside [333, 400)
      {{70, 30, 500}, 3087, 4410},  // a trimmed clip inside one interval
      {{0, 1}, 0, 44},              // one millisecond
      {{1066, 1}, 47010, 47054},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.place.start) + " for " + std::to_string(c.place.length));
    auto root = Root();
    FakeSound* sound = nullptr;
    AddSound(*root, "short", c.place, std::make_unique<FakeSound>(44100, 2, 16), &sound);
    const std::vector<std::int16_t> out = MixIntervals(*root, FrameTimes(0, 1200, 15));
    const std::int64_t d = GridSample(c.place.start - c.place.offset);
    EXPECT_EQ(FirstDifference(out, Expected(*sound, 0, out.size() / 2, d, c.first_sample, c.end_sample)), "");
    // The edges themselves: silence just before the first sample and from the end on.
    const auto at = [&out](std::int64_t n) { return out[static_cast<std::size_t>(2 * n)]; };
    if (c.first_sample > 0) {
      EXPECT_EQ(at(c.first_sample - 1), 0);
    }
    EXPECT_EQ(at(c.first_sample), sound->Output(c.first_sample - d, 0));
    EXPECT_EQ(at(c.end_sample - 1), sound->Output(c.end_sample - 1 - d, 0));
    EXPECT_EQ(at(c.end_sample), 0);
  }
}

// A clip inside a sub-arrangement keeps its place on the grid through both placements: its local time 0 lies at
// the sub-arrangement's start − offset plus its own start − offset; the sub-arrangement's span cuts it.
TEST(MixPass, NestedArrangementsAddUpTheirPlacements) {
  struct Case {
    Placement outer, inner;
    std::int64_t zero_ms;           // arrangement time of the inner clip's local time 0
    std::int64_t begin_ms, end_ms;  // where it sounds
  };
  const Case cases[] = {
      {{1000, 5000, 250}, {500, 3000, 100}, 1150, 1250, 4250},
      {{1000, 2000, 250}, {500, 3000, 100}, 1150, 1250, 3000},  // the sub-arrangement ends first
      {{2000, 5000, 1500}, {0, 3000, -200}, 700, 2000, 3500},   // the sub-arrangement starts inside its clip
      {{33, 4000}, {17, 2000, 5}, 45, 50, 2050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("zero at " + std::to_string(c.zero_ms));
    auto root = Root();
    Clip* outer = AddArrangement(*root, "outer", c.outer);
    FakeSound* sound = nullptr;
    AddSound(*outer, "inner", c.inner, std::make_unique<FakeSound>(44100, 2, 16), &sound);
    ASSERT_EQ(outer->GetStart(), c.outer.start);
    const std::vector<std::int16_t> out = MixIntervals(*root, FrameTimes(0, 4400, 15));
    const std::vector<std::int16_t> want =
        Expected(*sound, 0, out.size() / 2, GridSample(c.zero_ms), GridSample(c.begin_ms), GridSample(c.end_ms));
    EXPECT_EQ(FirstDifference(out, want), "");
  }
}

// Sums beyond the 16-bit range wrap around in two's complement; nothing is clamped.
TEST(MixPass, FullScaleClipsWrapAround) {
  struct Case {
    int a, b;
    std::int16_t sum;
  };
  const Case cases[] = {{32767, 32767, -2},  {32767, 1, -32768},     {-32768, -1, 32767},
                        {-32768, -32768, 0}, {20000, 20000, -25536}, {1000, -3000, -2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
    auto root = Root();
    AddSound(*root, "a", {0, 10000}, std::make_unique<FakeSound>(44100, 2, 16, Level(c.a)));
    AddSound(*root, "b", {0, 10000}, std::make_unique<FakeSound>(44100, 2, 16, Level(c.b)));
    const std::vector<std::int16_t> out = MixIntervals(*root, {0, 66});
    EXPECT_EQ(std::count(out.begin(), out.end(), c.sum), static_cast<std::ptrdiff_t>(out.size()));
  }
}

// An arrangement with an audio master sounds only of it, even when other clips have sound; an audio-muted clip or
// sub-arrangement adds nothing, whatever it holds.
TEST(MixPass, AudioMasterAndMutesChooseWhatSounds) {
  struct Case {
    const char* name;
    int master;  // index of the audio master among the root's clips, −1 for none
    int muted;   // index of a muted clip, −1 for none
    std::int16_t sum;
    bool audible;
  };
  // Clips: 0 = a clip of 100, 1 = a clip of 20, 2 = a sub-arrangement holding a clip of 3.
  const Case cases[] = {
      {"everything", -1, -1, 123, true},
      {"master 0", 0, -1, 100, true},
      {"master 1", 1, -1, 20, true},
      {"master is the sub-arrangement", 2, -1, 3, true},
      {"sub-arrangement muted", -1, 2, 120, true},
      {"clip 0 muted", -1, 0, 23, true},
      {"the muted master", 1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = Root();
    Clip* clips[3];
    clips[0] = AddSound(*root, "a", {0, 10000}, std::make_unique<FakeSound>(44100, 2, 16, Level(100)));
    clips[1] = AddSound(*root, "b", {0, 10000}, std::make_unique<FakeSound>(22050, 1, 16, Level(20)));
    clips[2] = AddArrangement(*root, "sub", {0, 10000});
    AddSound(*clips[2], "c", {0, 10000}, std::make_unique<FakeSound>(44100, 2, 16, Level(3)));
    if (c.master >= 0) root->SetAudioMaster(clips[c.master]);
    if (c.muted >= 0) clips[c.muted]->ToggleMute(false);
    bool mixed = false;
    const std::vector<std::int16_t> out = MixIntervals(*root, {1000, 1066, 1133}, &mixed);
    EXPECT_EQ(mixed, c.audible);
    EXPECT_EQ(std::count(out.begin(), out.end(), c.sum), static_cast<std::ptrdiff_t>(out.size()));
  }
}

TEST(MixPass, WhatIsNotAudibleAddsNothingAndReportsFalse) {
  std::vector<std::int16_t> mix(2 * 2910, 5), a(2 * 2910), b(2 * 2910);
  auto muted_root = Root();
  AddSound(*muted_root, "a", {0, 10000}, std::make_unique<FakeSound>(44100, 2, 16, Level(100)));
  muted_root->ToggleMute(false);
  auto silent_root = Root();
  silent_root->AddSubClip(test::PlainClip("no sound", 0, 10000));
  Clip plain;
  for (Clip* clip : {muted_root.get(), silent_root.get(), &plain}) {
    EXPECT_FALSE(LoadAudio(*clip, 2));
    EXPECT_FALSE(MixAudio(*clip, mix.data(), a.data(), b.data(), 66, 11640));
  }
  EXPECT_EQ(std::count(mix.begin(), mix.end(), 5), static_cast<std::ptrdiff_t>(mix.size()));
}

// Seconds the load pass did not bring in are silent: a mix without a load adds nothing, yet the clip counts.
TEST(MixPass, SecondsNotLoadedAreSilent) {
  auto root = Root();
  AddSound(*root, "a", {0, 10000}, std::make_unique<FakeSound>(44100, 2, 16, Level(100)));
  root->SetCurrentTime(0);
  std::vector<std::int16_t> mix(2 * 8820, 0), a(2 * 8820, 77), b(2 * 8820, 77);
  EXPECT_TRUE(MixAudio(*root, mix.data(), a.data(), b.data(), 66, 11640));
  EXPECT_EQ(std::count(mix.begin(), mix.end(), 0), static_cast<std::ptrdiff_t>(mix.size()));
  // Loaded at 0, the window reaches 6 s: an interval from 5,900 ms sounds up to 6,000 ms and is silent after.
  LoadAudio(*root, 2);
  root->SetCurrentTime(5900);
  EXPECT_TRUE(MixAudio(*root, mix.data(), a.data(), b.data(), 200, IntervalBytes(5900, 6100)));
  const std::size_t inside = static_cast<std::size_t>(GridSample(6000) - GridSample(5900));
  EXPECT_EQ(std::count(mix.begin(), mix.begin() + 2 * inside, 100), static_cast<std::ptrdiff_t>(2 * inside));
  EXPECT_EQ(std::count(mix.begin() + 2 * inside, mix.begin() + 2 * 8820, 0),
            static_cast<std::ptrdiff_t>(2 * (8820 - inside)));
}

// The clip's audio effects run in chain order, each from the interval's start in the clip's local time; the
// progress line names each effect and the clip. The arrangement's own chain is not run.
TEST(MixPass, AudioEffectsRunInChainOrderAtTheClipsLocalTime) {
  test::TestEnv env;
  Settings().SetValue(pref::kShowStatusMessages, 1);
  auto root = Root();
  Clip* clip = AddSound(*root, "Waves", {1000, 5000, 2000}, std::make_unique<FakeSound>(44100, 2, 16, Level(10000)));
  auto add = [clip](std::initializer_list<std::tuple<StringId, std::int32_t, double>> keys) {
    auto effect = CreateAudioEffect(kEffectVolumePan, clip, nullptr, nullptr);
    for (const auto& [id, t, v] : keys) effect->Variables().SetKey(id, t, v);
    ASSERT_TRUE(clip->AppendEffect(false, std::move(effect)));
  };
  // A volume ramp in the clip's local time (2,000 … 3,000 ms are its first second), then a pan to the left.
  add({{kVarVolume, 2000, 1}, {kVarVolume, 3000, 0}});
  add({{kVarPan, 0, -0.5}});
  auto master = CreateAudioEffect(kEffectVolumePan, root.get(), nullptr, nullptr);
  master->Variables().SetKey(kVarVolume, 0, 0);
  ASSERT_TRUE(root->AppendEffect(false, std::move(master)));

  const std::vector<std::int32_t> times = {1500, 1566, 1633};
  const std::vector<std::int16_t> out = MixIntervals(*root, times);
  EXPECT_EQ(StatusTextOf(*root), "Processing: Volume/Pan Waves");
  std::size_t frame = 0;
  for (std::size_t i = 0; i + 1 < times.size(); ++i) {
    const std::int32_t local = times[i] + 2000 - 1000;
    const std::size_t frames = IntervalBytes(times[i], times[i + 1]) / 4;
    for (std::size_t j = 0; j < frames; ++j, ++frame) {
      // Frame 0 of the interval at its start, then steps of 10 ms after frames 0, 441, 882, …
      const std::int32_t t = local + static_cast<std::int32_t>(10 * ((j + 440) / 441));
      // The ramp first (both channels alike), then the pan halves the right channel.
      const auto ramped = static_cast<std::int16_t>(10000 * (1 - (t - 2000) / 1000.0));
      ASSERT_NEAR(out[2 * frame], ramped, 1) << frame;
      ASSERT_NEAR(out[2 * frame + 1], static_cast<std::int16_t>(ramped * 0.5), 1) << frame;
    }
  }
  // The first frame of each interval exactly: the volume at the interval's local start.
  EXPECT_EQ(out[0], 5000);
  EXPECT_EQ(out[1], 2500);
  Settings().SetValue(pref::kShowStatusMessages, 0);
}

}  // namespace
}  // namespace corvex
