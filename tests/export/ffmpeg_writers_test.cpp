// The FFmpeg writer plug-ins the program delivers, loaded from the program's own plugins folder and driven
// as a make drives them; what they made is read back with ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "export/plugin_host.h"
#include "tests/support/temp_folder.h"
#include "writer_options.h"

namespace corvex {
namespace {

// At 30 fps frames are 33 or 34 ms apart and the last ends on no whole millisecond of 1000/30: a file
// clocked in milliseconds would report an average rate a little off 30/1.
constexpr double kFps = 30;
// The rate as ffprobe prints r_frame_rate and avg_frame_rate, compared as text.
constexpr const char* kRate = "30/1";
constexpr int kFrames = 45;  // 1,500 ms
// The make starts well into the project: the files must still start at 0.
constexpr std::int32_t kStartMs = 5000;

// Frame i's time in project milliseconds, rounded down: frame 1 is 5033, frame 2 is 5066, frame 13
// is 5433, and frame 45, the end of the last frame, is 6500.
std::int32_t FrameTime(int i) {
  return kStartMs + static_cast<std::int32_t>(std::floor(i * 1000.0 / kFps));
}
// The 44.1 kHz sample index of a time counted from kStartMs, multiplying before the integer
// division so 33 ms gives 14553 / 10 = 1455; blocks cut between successive values meet exactly,
// with no gap or overlap.
std::int64_t SampleAt(std::int32_t ms) {
  return static_cast<std::int64_t>(ms - kStartMs) * 441 / 10;
}

// The same lookup as in the dialog test: discovery runs once per host, and an unknown file name
// gives nullptr.
OutputWriter* WriterOf(PluginHost& host, const std::string& file_name) {
  if (host.Count() == 0) host.Discover(CORVEX_PLUGINS);
  for (std::size_t i = 0; i < host.Count(); ++i) {
    if (host.At(i).file_name == file_name) return host.At(i).writer;
  }
  return nullptr;
}

/// Everything a command prints on its standard output.
std::string Output(const std::string& command) {
  std::string out;
  // A failed popen yields an empty string, which the callers' checks then see as no output.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  // Reads in 64 KiB pieces until fread returns 0, so binary output such as raw frames arrives
  // intact, zero bytes included.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

/// ffprobe's flat listing, with frames counted: "streams.stream.0.codec_name" → "h264".
std::map<std::string, std::string> Probe(const std::string& path) {
  std::map<std::string, std::string> fields;
  // -count_frames decodes every frame so that nb_read_frames is filled in, and -of flat prints one
  // key=value line per field.
  const std::string text = Output("ffprobe -v error -count_frames -show_streams -show_format -of flat '" + path + "'");
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    // Quoted values lose their quotes: streams.stream.0.codec_name="h264" stores h264, while
    // unquoted numbers are kept as printed.
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    fields[line.substr(0, equals)] = value;
  }
  return fields;
}

/// The ffprobe prefix ("streams.stream.N.") of the first stream of `type`, or empty.
std::string StreamOf(const std::map<std::string, std::string>& probe, const std::string& type) {
  // Only stream indices 0 to 3 are tried; the files made here have at most two streams.
  for (int i = 0; i < 4; ++i) {
    const std::string prefix = "streams.stream." + std::to_string(i) + ".";
    const auto found = probe.find(prefix + "codec_type");
    if (found != probe.end() && found->second == type) return prefix;
  }
  return {};
}

double Number(const std::map<std::string, std::string>& probe, const std::string& key) {
  const auto found = probe.find(key);
  // A missing key gives NaN, which equals no number, so an EXPECT_EQ on an absent field fails
  // rather than passing as 0.
  return found == probe.end() ? NAN : std::atof(found->second.c_str());
}

/// A smooth BGRA picture that moves a little with `index`, with an alpha that varies everywhere; the bytes
/// past the width in each row are filled too, so a writer that reads them shows it.
std::vector<std::uint8_t> Picture(int width, int height, int row_length, int index) {
  // Padding bytes keep 0xEE; only the first width pixels of each row are overwritten below.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(row_length) * height * 4, 0xEE);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * row_length + x) * 4];
      p[0] = static_cast<std::uint8_t>(40 + x * 150 / width);
      p[1] = static_cast<std::uint8_t>(60 + y * 120 / height + index);
      p[2] = static_cast<std::uint8_t>(30 + (x + y) * 100 / (width + height) + index * 2);
      // The narrowing casts keep the low 8 bits, so the alpha sum, up to 562 at 90 by 60, wraps
      // around.
      p[3] = static_cast<std::uint8_t>(x * 3 + y * 5 + index * 7);
    }
  }
  return pixels;
}

/// Noise no encoder can make small, for filling the output fast.
std::vector<std::uint8_t> Noise(int width, int height, unsigned seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (auto& byte : pixels) {
    // A linear congruential step in unsigned arithmetic, which wraps modulo 2^32; the top byte is
    // kept because the low bits of such a generator repeat with short periods.
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return pixels;
}

/// A 16-bit stereo sine pair (440 Hz left, 660 Hz right) for the samples [first, first + frames).
std::vector<std::int16_t> Sound(std::int64_t first, std::int64_t frames) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
  for (std::int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(first + i) / 44100.0;
    // Samples are interleaved left, right; amplitudes of 8000 and 6000 stay far inside the 16-bit
    // range.
    samples[static_cast<std::size_t>(i) * 2] =
        static_cast<std::int16_t>(std::lround(8000 * std::sin(6.2831853 * 440 * t)));
    samples[static_cast<std::size_t>(i) * 2 + 1] =
        static_cast<std::int16_t>(std::lround(6000 * std::sin(6.2831853 * 660 * t)));
  }
  return samples;
}

struct Made {
  std::vector<std::uint8_t> pixels;  // every frame's rows, packed without row padding
  // Interleaved stereo samples, in the order they were handed to the writer.
  std::vector<std::int16_t> samples;
};

/// Drives `writer` through the frames [first_frame, end_frame) of a make as the make loop does; fails the
/// test when a call fails.
Made MakeWith(OutputWriter& writer, const std::string& path, bool video, bool audio, int width, int height,
              int row_length, int first_frame = 0, int end_frame = kFrames) {
  Made made;
  // All settings are given before Open, in the order the make loop gives them.
  EXPECT_EQ(writer.SetFileName(path.c_str()), 1);
  writer.SetVideoOn(video);
  writer.SetAudioOn(audio);
  writer.SetWidth(width);
  writer.SetHeight(height);
  writer.SetFramesPerSecond(kFps);
  EXPECT_EQ(writer.Open(nullptr), 1);
  for (int i = first_frame; i < end_frame; ++i) {
    const std::int32_t t = FrameTime(i);
    if (video) {
      const std::vector<std::uint8_t> pixels = Picture(width, height, row_length, i);
      // ExportFrame carries the width, the height, the row length in pixels and the pixel pointer;
      // the vector outlives the call.
      const ExportFrame frame{width, height, row_length, pixels.data()};
      EXPECT_EQ(writer.WriteVideoFrame(t, &frame), 1) << "frame " << i;
      // Only the first width pixels of each row are kept, so made.pixels has the same packed
      // layout as ffmpeg's rawvideo output: 90 pixels of 92 here, which is 360 of 368 bytes.
      for (int y = 0; y < height; ++y) {
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * row_length * 4;
        made.pixels.insert(made.pixels.end(), row, row + width * 4);
      }
    }
    if (audio) {
      const std::int64_t first = SampleAt(t);
      // Each block runs up to the next frame's sample: frame 0 covers SampleAt(5000) = 0 to
      // SampleAt(5033) = 1455, so 1455 stereo frames, or 2910 values.
      const std::vector<std::int16_t> block = Sound(first, SampleAt(FrameTime(i + 1)) - first);
      // The length is in bytes: 2910 int16 values are 5820 bytes.
      EXPECT_EQ(writer.WriteAudioBlock(t, block.data(), static_cast<std::int32_t>(block.size() * 2)), 1);
      made.samples.insert(made.samples.end(), block.begin(), block.end());
    }
  }
  EXPECT_EQ(writer.Close(), 1);
  return made;
}

// One writer, one stream choice, and what ffprobe should report for it; audio-only rows leave the
// picture fields zero or empty.
struct Case {
  const char* plugin;
  const char* name;
  bool video;
  bool audio;
  const char* extension;
  int width;
  int height;
  int row_length;
  const char* video_codec;
  const char* pixel_format;
  /// What ffprobe reports: 4:2:0 pictures of odd size are stored one column or row larger.
  int stored_width;
  int stored_height;
  const char* audio_codec;
  int sample_rate;
};

// Row lengths of 92 with widths of 90 or 91 leave padding that must not reach the file; 91 by 61
// is stored as 92 by 62 in 4:2:0, while the BGRA FFV1 rows keep their size.
const Case kCases[] = {
    {"mp4h264.so", "MPEG-4 H.264/AAC", true, true, ".mp4", 90, 60, 92, "h264", "yuv420p", 90, 60, "aac", 44100},
    {"mp4h264.so", "MPEG-4 H.264/AAC", true, false, ".mp4", 91, 61, 92, "h264", "yuv420p", 92, 62, "", 0},
    {"mp4h264.so", "MPEG-4 H.264/AAC", false, true, ".m4a", 0, 0, 0, "", "", 0, 0, "aac", 44100},
    {"webmvp9.so", "WebM VP9/Opus", true, true, ".webm", 64, 48, 64, "vp9", "yuv420p", 64, 48, "opus", 48000},
    {"webmvp9.so", "WebM VP9/Opus", false, true, ".webm", 0, 0, 0, "", "", 0, 0, "opus", 48000},
    {"ffv1flac.so", "Lossless FFV1/FLAC", true, true, ".mkv", 90, 60, 92, "ffv1", "bgra", 90, 60, "flac", 44100},
    {"ffv1flac.so", "Lossless FFV1/FLAC", true, false, ".mkv", 64, 48, 64, "ffv1", "bgra", 64, 48, "", 0},
    {"ffv1flac.so", "Lossless FFV1/FLAC", false, true, ".mka", 0, 0, 0, "", "", 0, 0, "flac", 44100},
};

TEST(FfmpegWriters, MakeFilesFfprobeReadsAsMade) {
  PluginHost host;
  test::TempFolder folder;
  int index = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.plugin) + " video " + std::to_string(c.video) + " audio " + std::to_string(c.audio));
    OutputWriter* writer = WriterOf(host, c.plugin);
    ASSERT_NE(writer, nullptr);
    EXPECT_STREQ(writer->name, c.name);
    EXPECT_TRUE(writer->SupportsVideo());
    EXPECT_TRUE(writer->SupportsAudio());
    // The extension depends on the streams: audio-only MP4 gives .m4a, audio-only FFV1/FLAC gives
    // .mka, and WebM stays .webm.
    EXPECT_STREQ(writer->DefaultExtension(c.video, c.audio), c.extension);
    // The make writes under a temporary name: the container must not depend on it.
    const std::string path = folder.Path(".made" + std::to_string(index++) + c.extension + ".making");
    MakeWith(*writer, path, c.video, c.audio, c.width, c.height, c.row_length);

    const auto probe = Probe(path);
    // 45 frames at 30 fps last 1.5 s; up to one frame's length of difference is allowed.
    EXPECT_NEAR(Number(probe, "format.duration"), kFrames / kFps, 1.0 / kFps);
    const std::string v = StreamOf(probe, "video");
    // A stream appears exactly when the case turned it on.
    EXPECT_EQ(v.empty(), !c.video);
    if (!v.empty()) {
      EXPECT_EQ(probe.at(v + "codec_name"), c.video_codec);
      EXPECT_EQ(probe.at(v + "pix_fmt"), c.pixel_format);
      EXPECT_EQ(Number(probe, v + "width"), c.stored_width);
      EXPECT_EQ(Number(probe, v + "height"), c.stored_height);
      // nb_read_frames is only present because Probe passes -count_frames.
      EXPECT_EQ(Number(probe, v + "nb_read_frames"), kFrames);
      EXPECT_EQ(probe.at(v + "r_frame_rate"), kRate);
      EXPECT_EQ(probe.at(v + "avg_frame_rate"), kRate);
      // Timestamps must count from the make's first frame, not from the 5000 ms project time.
      EXPECT_NEAR(Number(probe, v + "start_time"), 0.0, 0.0005);
    }
    const std::string a = StreamOf(probe, "audio");
    EXPECT_EQ(a.empty(), !c.audio);
    if (!a.empty()) {
      EXPECT_EQ(probe.at(a + "codec_name"), c.audio_codec);
      EXPECT_EQ(Number(probe, a + "sample_rate"), c.sample_rate);
      EXPECT_EQ(Number(probe, a + "channels"), 2);
    }
  }
}

TEST(FfmpegWriters, LosslessWriterGivesBackEveryByteAndSample) {
  PluginHost host;
  OutputWriter* writer = WriterOf(host, "ffv1flac.so");
  ASSERT_NE(writer, nullptr);
  test::TempFolder folder;
  const std::string path = folder.Path("exact.mkv");
  const Made made = MakeWith(*writer, path, true, true, 90, 60, 92);
  // Decodes the video to packed BGRA on standard output, one frame after another, so it lines up
  // with made.pixels frame for frame.
  const std::string pixels = Output("ffmpeg -v error -i '" + path + "' -map 0:v -f rawvideo -pix_fmt bgra -");
  ASSERT_EQ(pixels.size(), made.pixels.size());
  // The string holds char, which is signed on many platforms, so each byte is compared as uint8_t.
  EXPECT_TRUE(std::equal(made.pixels.begin(), made.pixels.end(), pixels.begin(),
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
  const std::string sound = Output("ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -");
  // s16le uses two bytes per value, so the decoded audio must be twice the number of int16 values
  // made.
  ASSERT_EQ(sound.size(), made.samples.size() * 2);
  EXPECT_EQ(std::memcmp(sound.data(), made.samples.data(), sound.size()), 0);
}

TEST(FfmpegWriters, H264PicturesComeBackCloseToTheComposedOnes) {
  PluginHost host;
  OutputWriter* writer = WriterOf(host, "mp4h264.so");
  ASSERT_NE(writer, nullptr);
  test::TempFolder folder;
  const std::string path = folder.Path("near.mp4");
  const Made made = MakeWith(*writer, path, true, false, 90, 60, 92);
  // Only the first frame is decoded; it is compared with the first 90 * 60 * 4 bytes of
  // made.pixels, which are frame 0.
  const std::string pixels = Output("ffmpeg -v error -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt bgra -");
  const std::size_t bytes = 90 * 60 * 4;
  ASSERT_EQ(pixels.size(), bytes);
  for (int channel = 0; channel < 3; ++channel) {  // alpha is not kept in 4:2:0
    double error = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < bytes; i += 4) {
      error += std::abs(static_cast<int>(static_cast<std::uint8_t>(pixels[i])) - static_cast<int>(made.pixels[i]));
    }
    // The mean absolute difference per pixel must stay under 3 of 255 for each of blue, green and
    // red.
    EXPECT_LT(error / (90 * 60), 3.0) << "channel " << channel;
  }
}

/// The time of every video packet ffprobe reads from `input` (its options and file), in order.
std::vector<double> PacketTimes(const std::string& input) {
  std::vector<double> times;
  const std::string text =
      Output("ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 " + input + " | sort -g");
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // Empty lines are skipped so that they add no time of 0.
    if (end > at) times.push_back(std::atof(text.substr(at, end - at).c_str()));
    at = end + 1;
  }
  return times;
}

TEST(FfmpegWriters, PartsOfAMakeJoinIntoWhatOneRunGives) {
  PluginHost host;
  test::TempFolder folder;
  for (const auto& [plugin, extension] :
       {std::pair{"mp4h264.so", ".mp4"}, std::pair{"webmvp9.so", ".webm"}, std::pair{"ffv1flac.so", ".mkv"}}) {
    SCOPED_TRACE(plugin);
    OutputWriter* writer = WriterOf(host, plugin);
    ASSERT_NE(writer, nullptr);
    const std::string whole = folder.Path(std::string("whole") + extension);
    MakeWith(*writer, whole, true, false, 64, 48, 64);
    // The make cut at frame 13, whose time (433 ms in) is no whole number of milliseconds of a frame.
    constexpr int kCut = 13;
    const std::string head = folder.Path(std::string("head") + extension);
    const std::string tail = folder.Path(std::string("tail") + extension);
    // The head takes frames 0 to 12 and the tail frames 13 to 44; each is written as its own file,
    // with the writer opened again.
    MakeWith(*writer, head, true, false, 64, 48, 64, 0, kCut);
    MakeWith(*writer, tail, true, false, 64, 48, 64, kCut, kFrames);
    // The concat list gives each part its length from the frame times: (5433 - 5000) / 1000 =
    // 0.433 s for the head and (6500 - 5433) / 1000 = 1.067 s for the tail, printed by
    // std::to_string with six decimals.
    const std::string list = folder.WriteFile(
        folder.Path(std::string("list") + extension + ".txt"),
        "file '" + head + "'\nduration " + std::to_string((FrameTime(kCut) - FrameTime(0)) / 1000.0) + "\nfile '" +
            tail + "'\nduration " + std::to_string((FrameTime(kFrames) - FrameTime(kCut)) / 1000.0) + "\n");
    const std::vector<double> one_run = PacketTimes("'" + whole + "'");
    // -safe 0 lets the concat demuxer take the absolute paths in the list.
    const std::vector<double> joined = PacketTimes("-f concat -safe 0 -i '" + list + "'");
    ASSERT_EQ(one_run.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(joined.size(), one_run.size());
    // Joined packets may differ from the one-run packets by at most 1.5 ms.
    for (std::size_t i = 0; i < one_run.size(); ++i) EXPECT_NEAR(joined[i], one_run[i], 0.0015) << "frame " << i;
  }
}

TEST(FfmpegWriters, RefuseWhatCannotBeWrittenAndSayWhenFinishingFailed) {
  PluginHost host;
  test::TempFolder folder;
  for (const char* plugin : {"mp4h264.so", "webmvp9.so", "ffv1flac.so"}) {
    SCOPED_TRACE(plugin);
    OutputWriter* writer = WriterOf(host, plugin);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->Close(), 1);  // nothing open: nothing to do

    writer->SetVideoOn(true);
    writer->SetAudioOn(true);
    writer->SetWidth(160);
    writer->SetHeight(120);
    writer->SetFramesPerSecond(kFps);
    // A path under a folder that does not exist: SetFileName accepts it, Open refuses, a frame is
    // then refused, Close reports nothing to finish, and no folder gets created.
    const std::string missing = folder.Path("no/such/folder/x.out");
    ASSERT_EQ(writer->SetFileName(missing.c_str()), 1);
    EXPECT_EQ(writer->Open(nullptr), 0);
    const std::vector<std::uint8_t> noise = Noise(160, 120, 7);
    const ExportFrame frame{160, 120, 160, noise.data()};
    EXPECT_EQ(writer->WriteVideoFrame(0, &frame), 0);
    EXPECT_EQ(writer->Close(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("no")));

    // A device that is always full. Where the header already reaches the device (MP4 writes it through)
    // Open refuses; otherwise the frames or the trailer fail, and Close must say so.
    ASSERT_EQ(writer->SetFileName("/dev/full"), 1);
    if (writer->Open(nullptr) == 0) {
      EXPECT_STREQ(plugin, "mp4h264.so");
      continue;
    }
    int refused = 0;
    // 1470 stereo frames, which is 44100 / 30, one frame's worth of sound, reused for every frame.
    const std::vector<std::int16_t> sound = Sound(0, 1470);
    // The loop stops at the first refusal; each frame of noise is different, so the encoder cannot
    // shrink repeats.
    for (int i = 0; i < kFrames && refused == 0; ++i) {
      const std::vector<std::uint8_t> pixels = Noise(160, 120, static_cast<unsigned>(i));
      const ExportFrame noisy{160, 120, 160, pixels.data()};
      if (!writer->WriteVideoFrame(FrameTime(i), &noisy)) ++refused;
      if (!writer->WriteAudioBlock(FrameTime(i), sound.data(), static_cast<std::int32_t>(sound.size() * 2))) {
        ++refused;
      }
    }
    // Only the lossless writer is required to refuse a write before Close.
    if (std::string(plugin) == "ffv1flac.so") {
      EXPECT_GT(refused, 0);  // lossless noise overflows any buffer
    }
    // Finishing on a full device fails, so Close returns 0.
    EXPECT_EQ(writer->Close(), 0);
    EXPECT_EQ(writer->Close(), 1);  // and it is closed all the same
  }
}

TEST(FfmpegWriters, OpeningAgainFinishesTheFileBefore) {
  PluginHost host;
  OutputWriter* writer = WriterOf(host, "ffv1flac.so");
  ASSERT_NE(writer, nullptr);
  test::TempFolder folder;
  const std::string first = folder.Path("first.mkv");
  writer->SetVideoOn(true);
  writer->SetAudioOn(false);
  writer->SetWidth(64);
  writer->SetHeight(48);
  writer->SetFramesPerSecond(kFps);
  ASSERT_EQ(writer->SetFileName(first.c_str()), 1);
  ASSERT_EQ(writer->Open(nullptr), 1);
  const std::vector<std::uint8_t> pixels = Picture(64, 48, 64, 0);
  const ExportFrame frame{64, 48, 64, pixels.data()};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(writer->WriteVideoFrame(FrameTime(i), &frame), 1);
  const std::string second = folder.Path("second.mkv");
  // A second SetFileName and Open while the first file is still open; the first file must end up
  // complete, with its 3 frames readable.
  ASSERT_EQ(writer->SetFileName(second.c_str()), 1);
  ASSERT_EQ(writer->Open(nullptr), 1);
  // Time 0 in the second file, whose frames are counted separately from the first file's.
  ASSERT_EQ(writer->WriteVideoFrame(0, &frame), 1);
  ASSERT_EQ(writer->Close(), 1);
  const auto probe = Probe(first);
  EXPECT_EQ(Number(probe, StreamOf(probe, "video") + "nb_read_frames"), 3);
  const auto probe_second = Probe(second);
  EXPECT_EQ(Number(probe_second, StreamOf(probe_second, "video") + "nb_read_frames"), 1);
}

TEST(FfmpegWriters, OptionsStayAsTheyAreWithoutAWidgetApplication) {
  PluginHost host;
  test::TempFolder folder;
  // The tests run a QGuiApplication: no dialog can be shown, with or without an owner window.
  int owner = 0;
  for (const char* plugin : {"mp4h264.so", "webmvp9.so", "ffv1flac.so"}) {
    OutputWriter* writer = WriterOf(host, plugin);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->ShowOptions(nullptr), 1) << plugin;
    EXPECT_EQ(writer->ShowOptions(&owner), 1) << plugin;
  }
}

using ffw::Family;
using ffw::WriterOptions;

TEST(FfmpegWriters, OptionDefaults) {
  // Defaults per family; the nine H.264 speed names are the ones the dialog's speed box lists.
  const WriterOptions x264(Family::kMp4H264);
  EXPECT_EQ(x264.quality(), 23);
  EXPECT_EQ(x264.speed(), "medium");
  EXPECT_EQ(x264.audio_kbps(), 160);
  EXPECT_EQ(x264.SpeedChoices(), (std::vector<std::string>{"ultrafast", "superfast", "veryfast", "faster", "fast",
                                                           "medium", "slow", "slower", "veryslow"}));
  const WriterOptions vp9(Family::kWebmVp9);
  EXPECT_EQ(vp9.quality(), 32);
  EXPECT_EQ(vp9.speed(), "4");
  EXPECT_EQ(vp9.SpeedChoices().size(), 9u);
  EXPECT_EQ(vp9.audio_kbps(), 128);
  const WriterOptions ffv1(Family::kFfv1Flac);
  // The lossless family has neither a quality nor an audio bit rate, which matches its dialog
  // having no spin box.
  EXPECT_FALSE(ffv1.HasQuality());
  EXPECT_FALSE(ffv1.HasAudioBitRate());
  EXPECT_STREQ(ffv1.layout().label, "Level 3, slices");
  EXPECT_EQ(ffv1.layout().level, 3);
  EXPECT_TRUE(ffv1.layout().slice_crc);
}

TEST(FfmpegWriters, OptionsAreClampedToTheirRanges) {
  struct Clamp {
    Family family;
    int crf_in, crf_out;
    int speed_in, speed_out;
    int kbps_in, kbps_out;
  };
  // Inputs outside a range land on its nearest end: H.264 quality 0 to 51, speed index 0 to 8,
  // audio 32 to 512 kbps; VP9 quality 0 to 63 and audio 16 to 510 kbps; in-range values stay as
  // given.
  const Clamp cases[] = {
      {Family::kMp4H264, -5, 0, -1, 0, 8, 32},    {Family::kMp4H264, 52, 51, 9, 8, 900, 512},
      {Family::kMp4H264, 18, 18, 2, 2, 192, 192}, {Family::kWebmVp9, 64, 63, 12, 8, 1000, 510},
      {Family::kWebmVp9, -1, 0, -3, 0, 1, 16},    {Family::kWebmVp9, 40, 40, 6, 6, 96, 96},
  };
  for (const Clamp& c : cases) {
    WriterOptions options(c.family);
    options.SetQuality(c.crf_in);
    options.SetSpeedIndex(c.speed_in);
    options.SetAudioKbps(c.kbps_in);
    EXPECT_EQ(options.quality(), c.crf_out);
    EXPECT_EQ(options.speed_index(), c.speed_out);
    EXPECT_EQ(options.audio_kbps(), c.kbps_out);
  }
  WriterOptions x264(Family::kMp4H264);
  // An unknown speed name is refused and leaves the current one in place.
  EXPECT_FALSE(x264.SetSpeed("warp"));
  EXPECT_EQ(x264.speed(), "medium");
  EXPECT_TRUE(x264.SetSpeed("veryslow"));
  EXPECT_EQ(x264.speed(), "veryslow");
  // Reset brings back the family defaults.
  x264.Reset();
  EXPECT_EQ(x264.speed(), "medium");
  WriterOptions ffv1(Family::kFfv1Flac);
  // The layout index is clamped to the table: 99 gives the last entry and -2 gives the first.
  ffv1.SetLayoutIndex(99);
  EXPECT_EQ(ffv1.layout_index(), static_cast<int>(WriterOptions::Layouts().size()) - 1);
  ffv1.SetLayoutIndex(-2);
  EXPECT_EQ(ffv1.layout_index(), 0);
}

}  // namespace
}  // namespace corvex
