/*
 * Checks the AVI, wave and movie readers against files made with the ffmpeg command and against
 * wave files built byte by byte. Media() makes generated files lazily, once per run, in one shared
 * folder. DecodedSound() has ffmpeg decode a file's sound so that the readers' one-second blocks
 * can be compared with it byte for byte, with silence past the end. The frame tests use pictures
 * whose grey level encodes their index, read back by FrameNumber. They check ReaderActivity
 * counters to tell decoding on from seeking.
 */
#include "media/readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/media/media_builders.h"
#include "tests/support/bytes.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

using test::Bytes;
using test::MakeWithFfmpeg;
using test::Put16;
using test::Put32;
using test::ReadBytes;
using test::WriteBytes;

// ---------------------------------------------------------------------------------------------------------
// Media made with the ffmpeg command, each file once per run, into one temporary folder.

/// Grey pictures that carry their own number: frame n of `kFrames` at `kFps` has luma 16 + 5 n, so it
/// decodes to grey of about 5.82 n.
constexpr int kFps = 5;
// 40 pictures at 5 per second: 200 ms each, 8000 ms in all.
constexpr int kFrames = 40;
constexpr int kFrameMs = 1000 / kFps;
// The filter's r=5 and d=8 must match kFps and kFrames × kFrameMs, or the frame tests' expected
// numbers shift.
#define NUMBERED_FRAMES "-f lavfi -i \"color=c=black:s=32x24:r=5:d=8,format=yuv420p,geq=lum=16+5*N:cb=128:cr=128\" "
#define PICTURES "-f lavfi -i testsrc=size=64x48:rate=10 "
#define SINE_22050 "-f lavfi -i sine=frequency=440:sample_rate=22050 "
// Two different channels, so that swapped or dropped channels show.
#define TWO_TONES "-f lavfi -i \"aevalsrc=0.5*sin(440*2*PI*t)|0.4*sin(331*2*PI*t+t*t):s=44100:d=7.5\" "

struct Recipe {
  const char* name;
  const char* arguments;  ///< everything but the output file
};

// Media() looks recipes up by name. ffmpeg picks the container from the output name's extension,
// except for the raw .264 stream, which names its format with -f h264.
constexpr Recipe kRecipes[] = {
    {"mjpeg_s16_stereo.avi", PICTURES SINE_22050 "-t 2 -c:v mjpeg -c:a pcm_s16le -ac 2"},
    {"raw_u8_mono.avi", PICTURES SINE_22050 "-t 2 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_u8 -ac 1"},
    {"mjpeg_u8_stereo.avi", PICTURES SINE_22050 "-t 2 -c:v mjpeg -c:a pcm_u8 -ac 2"},
    {"mjpeg_s16_mono.avi", PICTURES SINE_22050 "-t 2 -c:v mjpeg -c:a pcm_s16le -ac 1"},
    {"mjpeg_mp3.avi", PICTURES SINE_22050 "-t 2 -c:v mjpeg -c:a libmp3lame"},
    {"sound_only.avi", SINE_22050 "-t 2 -c:a pcm_s16le -ac 2"},
    {"u8_mono_22050.wav", SINE_22050 "-t 2 -c:a pcm_u8 -ac 1"},
    {"s16_stereo_44100.wav", "-f lavfi -i sine=frequency=440:sample_rate=44100 -t 2 -c:a pcm_s16le -ac 2"},
    {"h264_aac.mp4", PICTURES SINE_22050 "-t 2 -c:v libx264 -pix_fmt yuv420p -c:a aac"},
    {"h264_aac_faststart.mp4", PICTURES SINE_22050 "-t 2 -c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart"},
    {"vp8_vorbis.webm", PICTURES SINE_22050 "-t 2 -c:v libvpx -c:a libvorbis"},
    {"mpeg2_mp2.mpg", PICTURES SINE_22050 "-t 2 -c:v mpeg2video -c:a mp2 -ar 44100"},
    {"tone.mp3", SINE_22050 "-t 2 -c:a libmp3lame"},
    {"picture.png", PICTURES "-frames:v 1"},
    {"picture.jpg", PICTURES "-frames:v 1"},
    {"picture.bmp", PICTURES "-frames:v 1"},
    {"picture.gif", PICTURES "-frames:v 1"},
    {"picture_in.mkv", PICTURES "-frames:v 1 -c:v png"},
    // Numbered pictures in the containers and codecs the frame tests go through.
    {"numbered_mjpeg.avi", NUMBERED_FRAMES "-c:v mjpeg -q:v 2"},
    {"numbered_raw.avi", NUMBERED_FRAMES "-c:v rawvideo -pix_fmt bgr24"},
    {"numbered_h264.mp4", NUMBERED_FRAMES "-c:v libx264 -qp 0 -g 10 -bf 2"},
    {"numbered_h264.mkv", NUMBERED_FRAMES "-c:v libx264 -qp 0 -g 10 -bf 2"},
    {"numbered_h264.ts", NUMBERED_FRAMES "-c:v libx264 -qp 0 -g 10 -bf 2"},
    {"numbered_h264_offset.mp4", NUMBERED_FRAMES "-c:v libx264 -qp 0 -g 10 -output_ts_offset 3"},
    {"numbered_mpeg2.mpg", NUMBERED_FRAMES "-c:v mpeg2video -q:v 1 -g 10 -bf 2"},
    {"numbered_vp9.webm", NUMBERED_FRAMES "-c:v libvpx-vp9 -lossless 1 -g 10"},
    {"numbered_wmv2.wmv", NUMBERED_FRAMES "-c:v wmv2 -q:v 1 -g 10"},
    {"numbered_flv1.flv", NUMBERED_FRAMES "-c:v flv1 -q:v 1 -g 10"},
    {"numbered_h264.264", NUMBERED_FRAMES "-c:v libx264 -qp 0 -g 10 -bf 2 -f h264"},
    {"numbered_theora.ogv", NUMBERED_FRAMES "-c:v libtheora -q:v 10 -g 10"},
    // Sound whose decoded samples are known: lossless, or decoded the same way by the ffmpeg command.
    {"two_tones_flac.mkv", TWO_TONES "-c:a flac"},
    {"two_tones_pcm.mov", TWO_TONES "-c:a pcm_s16le"},
    {"two_tones.mp3", TWO_TONES "-c:a libmp3lame"},
    {"two_tones_aac.mp4", TWO_TONES "-c:a aac"},
    {"mono_37000.mka", "-f lavfi -i sine=frequency=440:sample_rate=37000 -t 1.5 -c:a flac"},
    {"surround.mka", "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1.5 -ac 6 -c:a flac"},
};

/// The folder the media live in, made on first use and removed when the test program ends.
test::TempFolder& Shelf() {
  // A function-local static, so it is made on the first call and destroyed at program exit.
  static test::TempFolder folder;
  return folder;
}

/// The path of the recipe's file, made with ffmpeg the first time.
std::string Media(const std::string& name) {
  // Marks names already asked for, so each file is made at most once per run.
  static std::map<std::string, bool> made;
  const std::string path = Shelf().Path(name);
  if (made.count(name)) return path;
  const auto recipe =
      std::find_if(std::begin(kRecipes), std::end(kRecipes), [&](const Recipe& r) { return name == r.name; });
  // An unknown name adds a failure and returns a path where no file was made.
  if (recipe == std::end(kRecipes)) {
    ADD_FAILURE() << "no recipe for " << name;
    return path;
  }
  EXPECT_TRUE(MakeWithFfmpeg(recipe->arguments, path)) << recipe->arguments;
  // The name is marked even when ffmpeg fails, so later calls return the same path without trying
  // again.
  made[name] = true;
  return path;
}

/// The samples of the file's first sound stream as the ffmpeg command decodes them, in `format` ("s16le",
/// "u8") without changing rate or channels.
Bytes DecodedSound(const std::string& name, const std::string& format) {
  const std::string out = Shelf().Path(name + "." + format);
  // -map 0:a:0 picks the first sound stream. Raw output with the matching pcm codec and no -ar or
  // -ac keeps the stream's rate and channels. The path sits in single quotes, so it must not
  // contain one.
  const std::string arguments = "-i '" + Media(name) + "' -map 0:a:0 -f " + format + " -c:a pcm_" + format;
  EXPECT_TRUE(MakeWithFfmpeg(arguments, out)) << arguments;
  return ReadBytes(out);
}

// ---------------------------------------------------------------------------------------------------------
// Wave files written by the test, byte by byte.

struct WaveSpec {
  // The defaults describe 8 kHz, 8-bit mono PCM (tag 1) with an 18-byte format chunk. Fields set
  // to -1 are derived in WaveFile.
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t bits = 8;
  std::uint32_t fmt_size = 18;  ///< 16 leaves out the extra-size field
  std::int64_t average = -1;    ///< bytes per second; -1: rate × block alignment
  // -1: channels × bits / 8, for example 2 × 16 / 8 = 4.
  std::int32_t block_align = -1;
  std::int64_t claimed_data = -1;  ///< the data chunk's size field; -1: the bytes given
  bool odd_chunk_first = false;    ///< an odd-sized chunk (and its pad byte) before "fmt "
  bool data_first = false;         ///< the data chunk before "fmt "
};

/// Data bytes that differ from each other and from silence.
Bytes Noise(std::size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on every run, so expected slices can be rebuilt from the
  // same call.
  std::mt19937 random(seed);
  Bytes b(size);
  for (auto& v : b) v = static_cast<std::uint8_t>(random());
  return b;
}

// Builds a RIFF/WAVE file from the spec. With the defaults and 4000 data bytes, the layout is a
// 12-byte header, a 26-byte format chunk at 12 (size field at 16) and a data chunk at 38. The RIFF
// size field holds 4046 − 8 = 4038.
Bytes WaveFile(const WaveSpec& w, const Bytes& data) {
  const std::uint16_t align = static_cast<std::uint16_t>(w.block_align >= 0 ? w.block_align : w.channels * w.bits / 8);
  Bytes fmt;
  fmt.insert(fmt.end(), {'f', 'm', 't', ' '});
  Put32(fmt, w.fmt_size);
  Put16(fmt, w.tag);
  Put16(fmt, w.channels);
  Put32(fmt, w.rate);
  Put32(fmt, static_cast<std::uint32_t>(w.average >= 0 ? w.average : std::int64_t{w.rate} * align));
  Put16(fmt, align);
  Put16(fmt, w.bits);
  // The extra-size field is written as 0 only when the declared size leaves room for it.
  if (w.fmt_size >= 18) Put16(fmt, 0);
  // Pads or cuts the chunk to its declared size, plus a pad byte when that size is odd. A declared
  // size of 14 keeps 22 bytes, dropping the bits field; 16 keeps 24, dropping the extra-size
  // field.
  fmt.resize(8 + w.fmt_size + (w.fmt_size & 1), 0);
  Bytes chunk;
  chunk.insert(chunk.end(), {'d', 'a', 't', 'a'});
  // claimed_data changes only the size field; the bytes actually written are always `data`.
  Put32(chunk, static_cast<std::uint32_t>(w.claimed_data >= 0 ? w.claimed_data : std::int64_t(data.size())));
  chunk.insert(chunk.end(), data.begin(), data.end());

  Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  // A LIST chunk that declares 3 bytes, followed by its pad byte, so a reader must round odd sizes
  // up to skip it.
  if (w.odd_chunk_first) out.insert(out.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'x', 'y', 'z', 0});
  if (w.data_first) out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), fmt.begin(), fmt.end());
  if (!w.data_first) out.insert(out.end(), chunk.begin(), chunk.end());
  // The RIFF size counts everything after its own 8-byte header, so it is written once all chunks
  // are in place.
  test::Poke32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
  return out;
}

/// `size` bytes of `bytes` from `from`, with `fill` where they run out.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t size, std::uint8_t fill) {
  Bytes out(size, fill);
  // When `from` is past the end, nothing is copied and the result is all `fill`.
  if (from < bytes.size()) std::copy_n(bytes.begin() + from, std::min(size, bytes.size() - from), out.begin());
  return out;
}

Bytes BlockOf(const std::uint8_t* block, std::size_t size) {
  // A null block becomes empty Bytes, so comparing it with an expected slice fails instead of
  // dereferencing null.
  return block ? Bytes(block, block + size) : Bytes();
}

// ---------------------------------------------------------------------------------------------------------
// Which reader takes which file

using Opener = std::unique_ptr<MediaSource> (*)(const std::string&);

// A reader's name for failure messages and its opener; kReaders lists them in import order.
struct ReaderEntry {
  const char* name;
  Opener open;
};
/// In the order the import tries them.
const ReaderEntry kReaders[] = {{"AVI", OpenAviReader}, {"wave", OpenWavReader}, {"movie", OpenMovieReader}};

// Reads the top byte of each pixel as alpha; every picture a reader hands out must leave it at
// zero.
bool AlphaIsZero(const Surface& s) {
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      if (s.PixelAt(x, y) >> 24) return false;
    }
  }
  return true;
}

// Tries every file with each of the three readers. The first reader that accepts it is then
// checked for picture size, sound format, block size and a length of about two seconds.
TEST(MediaReaders, EachFileIsTakenByTheReadersMeantForIt) {
  struct Case {
    const char* file;
    bool avi, wave, movie;  ///< which readers accept it
    int width, height;      ///< the picture of the first reader that accepts it; 0 without
    PcmFormat sound;        ///< its sound format; channels 0 without sound
  };
  const PcmFormat none{};
  // Average bytes per second is rate × block alignment, for example 22050 × 4 = 88200 for 16-bit
  // stereo.
  const PcmFormat u8_mono_22050{1, 1, 22050, 22050, 1, 8, 0};
  const PcmFormat s16_stereo_22050{1, 2, 22050, 88200, 4, 16, 0};
  const PcmFormat s16_stereo_44100{1, 2, 44100, 176400, 4, 16, 0};
  const PcmFormat s16_mono_22050{1, 1, 22050, 44100, 2, 16, 0};
  const PcmFormat s16_mono_44100{1, 1, 44100, 88200, 2, 16, 0};
  const Case cases[] = {
      {"mjpeg_s16_stereo.avi", true, false, true, 64, 48, s16_stereo_22050},
      {"raw_u8_mono.avi", true, false, true, 64, 48, u8_mono_22050},
      {"mjpeg_u8_stereo.avi", true, false, true, 64, 48, none},
      {"mjpeg_s16_mono.avi", true, false, true, 64, 48, none},
      {"mjpeg_mp3.avi", true, false, true, 64, 48, none},
      {"sound_only.avi", false, false, true, 0, 0, s16_stereo_22050},
      {"u8_mono_22050.wav", false, true, true, 0, 0, u8_mono_22050},
      {"s16_stereo_44100.wav", false, true, true, 0, 0, s16_stereo_44100},
      {"h264_aac.mp4", false, false, true, 64, 48, s16_mono_22050},
      {"vp8_vorbis.webm", false, false, true, 64, 48, s16_mono_22050},
      {"mpeg2_mp2.mpg", false, false, true, 64, 48, s16_mono_44100},
      {"tone.mp3", false, false, true, 0, 0, s16_mono_22050},
      {"picture.png", false, false, false, 0, 0, none},
      {"picture.jpg", false, false, false, 0, 0, none},
      {"picture.bmp", false, false, false, 0, 0, none},
      {"picture.gif", false, false, false, 0, 0, none},
      {"picture_in.mkv", false, false, false, 0, 0, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Media(c.file);
    const bool expected[] = {c.avi, c.wave, c.movie};
    std::unique_ptr<MediaSource> first;
    for (int r = 0; r < 3; ++r) {
      auto source = kReaders[r].open(path);
      EXPECT_EQ(source != nullptr, expected[r]) << kReaders[r].name << " reader";
      // `first` keeps the earliest accepting reader in kReaders order; later ones are only checked
      // for acceptance.
      if (source && !first) first = std::move(source);
    }
    if (!first) continue;
    EXPECT_EQ(first->HasVideo(), c.width > 0);
    if (c.width > 0) {
      Surface* s = first->FrameSurface();
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->Width(), c.width);
      EXPECT_EQ(s->Height(), c.height);
      EXPECT_TRUE(first->ReadFrame(500));
      EXPECT_TRUE(AlphaIsZero(*s));
    }
    const bool sound = c.sound.channels != 0;
    EXPECT_EQ(first->HasAudio(), sound);
    const PcmFormat& f = first->AudioFormat();
    EXPECT_EQ(f.channels, c.sound.channels);
    // Channels and bits are compared even without sound, where the expected values are zero.
    EXPECT_EQ(f.bits_per_sample, c.sound.bits_per_sample);
    if (sound) {
      EXPECT_EQ(f.tag, 1);
      EXPECT_EQ(f.samples_per_second, c.sound.samples_per_second);
      EXPECT_EQ(f.average_bytes_per_second, c.sound.average_bytes_per_second);
      EXPECT_EQ(f.block_align, c.sound.block_align);
    }
    // A block is one second of sound, so its size equals bytes per second; without sound it is 0.
    EXPECT_EQ(first->AudioBlockBytes(), sound ? c.sound.average_bytes_per_second : 0u);
    EXPECT_EQ(first->ReadAudio(0) != nullptr, sound);
    EXPECT_NEAR(first->LengthMs(), 2000, 100);
  }
}

// The tag, rate, bytes per second and alignment are kept as the stream states them. Channels and
// bits are zero, so the format is not Usable and no block is read.
TEST(AviReader, SoundTheMixerCannotTakeKeepsItsFiguresWithoutChannels) {
  // 8-bit stereo and 16-bit mono have a scale (block alignment) of 2, which the classic library's readers
  // never delivered; the picture plays without sound.
  for (const char* file : {"mjpeg_u8_stereo.avi", "mjpeg_s16_mono.avi"}) {
    SCOPED_TRACE(file);
    auto source = OpenAviReader(Media(file));
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->HasVideo());
    EXPECT_FALSE(source->HasAudio());
    const PcmFormat& f = source->AudioFormat();
    EXPECT_EQ(f.tag, 1);
    EXPECT_EQ(f.block_align, 2);
    EXPECT_EQ(f.samples_per_second, 22050u);
    EXPECT_EQ(f.average_bytes_per_second, 44100u);
    EXPECT_EQ(f.channels, 0);
    EXPECT_EQ(f.bits_per_sample, 0);
    EXPECT_FALSE(f.Usable());
    EXPECT_EQ(source->ReadAudio(0), nullptr);
  }
}

TEST(MediaReaders, RandomBytesAndOddFilesAreRefusedByAll) {
  test::TempFolder folder;
  std::vector<std::string> paths = {WriteBytes(folder.Path("random.avi"), Noise(64 * 1024, 7)),
                                    WriteBytes(folder.Path("empty.avi"), {}),
                                    WriteBytes(folder.Path("riff_only.wav"), {'R', 'I', 'F', 'F'})};
  for (const test::OddFile kind : test::kOddFiles) {
    paths.push_back(test::MakeOddFile(kind, folder.Path(std::string("odd_") + test::OddFileName(kind) + ".avi")));
  }
  for (const std::string& path : paths) {
    for (const ReaderEntry& reader : kReaders) {
      SCOPED_TRACE(path + ", " + reader.name + " reader");
      // Each open must finish within 60 seconds, so a reader that loops on a bad file fails
      // instead of hanging the run.
      test::RunWithin(std::chrono::seconds(60), path, [&] { EXPECT_EQ(reader.open(path), nullptr); });
    }
  }
}

// ---------------------------------------------------------------------------------------------------------
// Wave files

TEST(WavReader, AReadReturnsTheWholeSecondThatHoldsTheTime) {
  test::TempFolder folder;
  struct Case {
    std::uint16_t channels, bits;
    std::int32_t time;
    std::size_t second;
  };
  // For {2, 16, 2500, 2}: a second is 8000 × 2 × 2 = 32000 bytes, and 2500 ms falls in second 2,
  // so the block is bytes 64000 to 95999. 999 ms still reads second 0, and 1000 ms reads second 1.
  const Case cases[] = {{2, 16, 2500, 2}, {1, 8, 2500, 2}, {2, 8, 0, 0}, {1, 16, 999, 0}, {1, 16, 1000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) +
                 " bits, t = " + std::to_string(c.time));
    const std::size_t second = 8000u * c.channels * c.bits / 8;
    // Seeds differ per case, so one layout's data cannot pass for another's.
    const Bytes data = Noise(3 * second, c.channels * 100 + c.bits);
    auto wave = OpenWavReader(
        WriteBytes(folder.Path("three_seconds.wav"), WaveFile({.channels = c.channels, .bits = c.bits}, data)));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->LengthMs(), 3000);
    ASSERT_EQ(wave->AudioBlockBytes(), second);
    EXPECT_EQ(BlockOf(wave->ReadAudio(c.time), second), Slice(data, c.second * second, second, 0));
  }
}

TEST(WavReader, TheLastSecondIsFilledWithSilenceAndNothingIsReadPastTheEnd) {
  test::TempFolder folder;
  for (const std::uint16_t bits : {8, 16}) {
    SCOPED_TRACE(bits);
    const std::uint8_t silence = bits == 8 ? 128 : 0;
    // For 16 bits a second is 16000 bytes, and the 24000 data bytes are 1.5 seconds.
    const std::size_t second = 8000u * bits / 8;
    const Bytes data = Noise(second * 3 / 2, bits);  // 1.5 seconds
    auto wave = OpenWavReader(WriteBytes(folder.Path("one_and_a_half.wav"), WaveFile({.bits = bits}, data)));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->LengthMs(), 1500);
    // The block for second 1 is the last half second of data, then silence: 128 for unsigned 8-bit
    // and 0 for 16-bit.
    Bytes expected = Slice(data, second, second / 2, silence);
    expected.resize(second, silence);
    EXPECT_EQ(BlockOf(wave->ReadAudio(1000), second), expected);
    // 1499 ms still lies in second 1; 1500 ms is the end itself and gives null, as does a negative
    // time.
    EXPECT_EQ(BlockOf(wave->ReadAudio(1499), second), expected);
    EXPECT_EQ(wave->ReadAudio(1500), nullptr);
    EXPECT_EQ(wave->ReadAudio(-1), nullptr);
    // Reading second 0 after second 1 shows that going back works.
    EXPECT_EQ(BlockOf(wave->ReadAudio(0), second), Slice(data, 0, second, silence));
  }
}

TEST(WavReader, LengthIsTheDataInWholeMilliseconds) {
  test::TempFolder folder;
  struct Case {
    std::size_t data;
    std::uint32_t rate;
    std::int32_t length;
  };
  // Length is data × 1000 / bytes per second, cut to whole milliseconds: 12001 bytes at 8000 give
  // 1500.125, so 1500; 8007 gives 1000; 7 gives 0.
  const Case cases[] = {
      {12000, 8000, 1500}, {12001, 8000, 1500}, {8007, 8000, 1000}, {7, 8000, 0}, {22050, 22050, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    auto wave = OpenWavReader(WriteBytes(folder.Path("length.wav"), WaveFile({.rate = c.rate}, Noise(c.data, 1))));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->LengthMs(), c.length);
  }
}

TEST(WavReader, ClaimedSizesBeyondTheFileAreCutToWhatIsThere) {
  test::TempFolder folder;
  const Bytes data = Noise(3000, 3);
  // Each claimed size exceeds the 3000 bytes present. 0xFFFFFFFF is the largest value the 32-bit
  // field holds.
  for (const std::int64_t claimed : {std::int64_t{3001}, std::int64_t{0x7FFFFFFF}, std::int64_t{0xFFFFFFFF}}) {
    SCOPED_TRACE(claimed);
    auto wave = OpenWavReader(WriteBytes(folder.Path("cut.wav"), WaveFile({.claimed_data = claimed}, data)));
    ASSERT_NE(wave, nullptr);
    // 3000 bytes at 8000 per second: 375 ms.
    EXPECT_EQ(wave->LengthMs(), 375);
    // The block holds the 3000 real bytes, then 8-bit silence up to 8000.
    EXPECT_EQ(BlockOf(wave->ReadAudio(0), 8000), Slice(data, 0, 8000, 128));
    EXPECT_EQ(wave->ReadAudio(1000), nullptr);
  }
}

TEST(WavReader, FormatsAndLayoutsItTakesAndRefuses) {
  test::TempFolder folder;
  const Bytes data = Noise(16000, 5);
  struct Case {
    const char* name;
    WaveSpec spec;
    bool opens;
  };
  // 192000 × 2 × 2 = 768000 bytes per second is accepted; one more sample per second is refused.
  // The stated bytes per second must equal rate × alignment: 8001 against 8000 × 1 is refused, and
  // rate 0 makes it 0.
  const Case cases[] = {
      {"16-byte format chunk", {.fmt_size = 16}, true},
      {"odd chunk and its pad byte before the format", {.odd_chunk_first = true}, true},
      {"16-bit stereo at 48 kHz", {.channels = 2, .rate = 48000, .bits = 16}, true},
      {"192 kHz stereo 16-bit: the largest second", {.channels = 2, .rate = 192000, .bits = 16}, true},
      {"beyond 192 kHz stereo 16-bit", {.channels = 2, .rate = 192001, .bits = 16}, false},
      {"absurd bytes per second", {.average = 0xFFFFFFFF}, false},
      {"bytes per second disagreeing with the rate", {.average = 8001}, false},
      {"no bytes per second", {.rate = 0}, false},
      {"block alignment 0", {.block_align = 0}, false},
      {"float samples (tag 3)", {.tag = 3, .bits = 32}, false},
      {"extensible format (tag 0xFFFE)", {.tag = 0xFFFE}, false},
      {"24 bits", {.bits = 24}, false},
      {"6 channels", {.channels = 6, .bits = 16}, false},
      {"format chunk of 14 bytes", {.fmt_size = 14}, false},
      {"no data", {.claimed_data = 0}, false},
      {"data before the format", {.data_first = true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "no data" case writes a data chunk of zero bytes.
    const Bytes bytes = WaveFile(c.spec, c.spec.claimed_data == 0 ? Bytes() : data);
    auto wave = OpenWavReader(WriteBytes(folder.Path("format.wav"), bytes));
    EXPECT_EQ(wave != nullptr, c.opens);
    if (wave) {
      // A file that opens must also give a block at time 0.
      EXPECT_NE(wave->ReadAudio(0), nullptr);
    }
  }
}

TEST(WavReader, DamagedHeadersAreRefused) {
  test::TempFolder folder;
  // In this file the format chunk starts at 12 with its size at 16, and the data chunk starts at
  // 38. So 10 bytes cut inside the RIFF header, 30 inside the format chunk, and 12 + 26 exactly
  // before the data chunk.
  const Bytes good = WaveFile({}, Noise(4000, 9));
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"not RIFF", [](Bytes& b) { b[0] = 'X'; }},
      {"RIFF of AVI", [](Bytes& b) { std::memcpy(b.data() + 8, "AVI ", 4); }},
      {"cut inside the header", [](Bytes& b) { b.resize(10); }},
      {"cut inside the format chunk", [](Bytes& b) { b.resize(30); }},
      {"cut before the data chunk", [](Bytes& b) { b.resize(12 + 26); }},
      {"format chunk claiming 4 GB", [](Bytes& b) { test::Poke32(b, 16, 0xFFFFFFF0); }},
      {"no format chunk", [](Bytes& b) { std::memcpy(b.data() + 12, "junk", 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.damage(bytes);
    EXPECT_EQ(OpenWavReader(WriteBytes(folder.Path("damaged.wav"), bytes)), nullptr);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Pictures at source times

/// The number the picture in the surface carries; -1 when it is no flat grey.
int FrameNumber(const Surface& s) {
  // Blue is the low byte, then green, red and alpha on top.
  const std::uint32_t centre = s.PixelAt(s.Width() / 2, s.Height() / 2);
  const int b = centre & 0xFF, g = (centre >> 8) & 0xFF, r = (centre >> 16) & 0xFF;
  // The centre must be grey within 3 per channel with zero alpha, and both corners must match it
  // exactly, or the picture is no flat grey.
  if (std::abs(b - g) > 3 || std::abs(b - r) > 3 || (centre >> 24) != 0) return -1;
  if (s.PixelAt(0, 0) != centre || s.PixelAt(s.Width() - 1, s.Height() - 1) != centre) return -1;
  // Luma 16 + 5n expands to full range as 5n × 255 / 219; for n = 10 that is about 58.2, and 58 /
  // 5.82 rounds to 10.
  return static_cast<int>(std::lround(b / (5 * 255.0 / 219.0)));
}

/// The number of the picture drawn for time `t`; -2 when the read fails.
int FrameAt(MediaSource& source, std::int32_t t) {
  // -2 keeps a failed read apart from -1, a picture that is no flat grey.
  if (!source.ReadFrame(t)) return -2;
  return FrameNumber(*source.FrameSurface());
}

struct NumberedMovie {
  const char* file;
  Opener open;
};
// Each numbered movie with the reader that should open it. The offset file's timestamps start at 3
// s, yet the tests expect picture 0 at time 0.
const NumberedMovie kNumberedMovies[] = {
    {"numbered_mjpeg.avi", OpenAviReader},  {"numbered_raw.avi", OpenAviReader},
    {"numbered_h264.mp4", OpenMovieReader}, {"numbered_h264.mkv", OpenMovieReader},
    {"numbered_h264.ts", OpenMovieReader},  {"numbered_h264_offset.mp4", OpenMovieReader},
};

TEST(FrameReads, EachTimeShowsThePictureWhoseIntervalHoldsIt) {
  for (const NumberedMovie& m : kNumberedMovies) {
    SCOPED_TRACE(m.file);
    auto source = m.open(Media(m.file));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->HasVideo());
    // 40 × 200 = 8000 ms.
    EXPECT_EQ(source->LengthMs(), kFrames * kFrameMs);
    // Opening shows the first picture already.
    EXPECT_EQ(FrameNumber(*source->FrameSurface()), 0);
    // Forward through every boundary: the last millisecond of a picture, then the first of the next.
    EXPECT_EQ(FrameAt(*source, 0), 0);
    for (int n = 1; n < kFrames; ++n) {
      // For n = 1: 199 ms shows picture 0 and 200 ms shows picture 1.
      EXPECT_EQ(FrameAt(*source, n * kFrameMs - 1), n - 1) << "t = " << n * kFrameMs - 1;
      EXPECT_EQ(FrameAt(*source, n * kFrameMs), n) << "t = " << n * kFrameMs;
    }
    const ReaderActivity forward = ActivityOf(*source);
    // Reading forward through every boundary never seeks, and each picture is drawn once.
    EXPECT_EQ(forward.picture_seeks, 0);
    EXPECT_EQ(forward.pictures_drawn, kFrames);  // one drawing per picture, none for the repeated ones
    EXPECT_LE(forward.pictures_decoded, kFrames);
    // Past the end: the last picture; before the start: the first.
    EXPECT_EQ(FrameAt(*source, 60000), kFrames - 1);
    EXPECT_EQ(FrameAt(*source, -500), 0);
    // After jumping back to before the start, 1 ms still shows the first picture.
    EXPECT_EQ(FrameAt(*source, 1), 0);
  }
}

TEST(FrameReads, JumpsSeekAndTheSameTimeTwiceDecodesNothing) {
  for (const NumberedMovie& m : kNumberedMovies) {
    SCOPED_TRACE(m.file);
    auto source = m.open(Media(m.file));
    ASSERT_NE(source, nullptr);
    struct Step {
      std::int32_t t;
      int frame;
      bool seeks;
    };
    // Each expected picture is t / 200: 2599 gives 12 and 7399 gives 36. From 2599 to 7000 is 4401
    // ms forward, so it seeks; 1100 and 0 lie behind the current picture, and 7999 is 7999 ms
    // ahead of 0.
    const Step steps[] = {
        {1000, 5, false},                     // a short way forward decodes on
        {1000, 5, false},                     // the same time again
        {2599, 12, false}, {7000, 35, true},  // more than three seconds ahead
        {7399, 36, false}, {1100, 5, true},   // backwards
        {1399, 6, false},  {1399, 6, false}, {0, 0, true}, {7999, 39, true},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.t);
      const ReaderActivity before = ActivityOf(*source);
      EXPECT_EQ(FrameAt(*source, s.t), s.frame);
      const ReaderActivity after = ActivityOf(*source);
      EXPECT_EQ(after.picture_seeks > before.picture_seeks, s.seeks);
      // Compares with the previous step through pointer arithmetic on the array; the first step
      // has none.
      if (&s != steps && s.t == (&s - 1)->t) {
        EXPECT_EQ(after.pictures_decoded, before.pictures_decoded);
        EXPECT_EQ(after.pictures_drawn, before.pictures_drawn);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------------------
// Sound blocks

/// Expects the blocks of `seconds`, read in that order, to hold the decoded sound of those seconds exactly
/// (silence past its end).
void ExpectBlocks(MediaSource& source, const Bytes& sound, const std::vector<int>& seconds, std::uint8_t silence) {
  // Block sizes are one second, so block k must equal bytes k × size onward of the reference.
  const std::size_t size = source.AudioBlockBytes();
  for (const int k : seconds) {
    SCOPED_TRACE("second " + std::to_string(k));
    // Any time within the second reads the block that starts at the second.
    const std::uint8_t* block = source.ReadAudio(k * 1000 + (k * 337) % 1000);
    ASSERT_NE(block, nullptr);
    const Bytes expected = Slice(sound, k * size, size, silence);
    // The three-iterator std::mismatch reads exactly `size` bytes from `block`.
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), block);
    EXPECT_EQ(mismatch.first, expected.end())
        << "first difference at byte " << (mismatch.first - expected.begin()) << " of " << size;
  }
}

TEST(SoundReads, ConsecutiveBlocksAreTheDecodedSoundWithNothingDroppedOrRepeated) {
  struct Case {
    const char* file;
    int channels;
  };
  // Each file holds 7.5 s at 44100 Hz, so blocks 0 to 7 exist and block 7 is half silence.
  const Case cases[] = {
      {"two_tones_flac.mkv", 2}, {"two_tones_pcm.mov", 2}, {"two_tones.mp3", 2}, {"two_tones_aac.mp4", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto source = OpenMovieReader(Media(c.file));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->HasAudio());
    EXPECT_FALSE(source->HasVideo());
    EXPECT_EQ(source->AudioFormat().channels, c.channels);
    EXPECT_EQ(source->AudioFormat().samples_per_second, 44100u);
    const Bytes sound = DecodedSound(c.file, "s16le");
    ExpectBlocks(*source, sound, {0, 1, 2, 3, 4, 5, 6, 7}, 0);
    // Reading the seconds in order must not seek the sound.
    EXPECT_EQ(ActivityOf(*source).sound_seeks, 0);
    // 8000 ms lies past the 7.5-second end.
    EXPECT_EQ(source->ReadAudio(8000), nullptr);
    EXPECT_EQ(source->ReadAudio(-1), nullptr);
    EXPECT_NEAR(source->LengthSeconds(), 7.5, 0.06);
  }
}

TEST(SoundReads, BlocksAfterJumpsAreExactWhereTheContainerTimesSamplesExactly) {
  // Matroska keeps milliseconds only; its FLAC frames are placed on whole frame lengths.
  for (const char* file : {"two_tones_flac.mkv", "two_tones_pcm.mov"}) {
    SCOPED_TRACE(file);
    auto source = OpenMovieReader(Media(file));
    ASSERT_NE(source, nullptr);
    const Bytes sound = DecodedSound(file, "s16le");
    // The order repeats a second and jumps both ways, so at least four seeks must happen, and
    // every block must still match exactly.
    ExpectBlocks(*source, sound, {5, 1, 6, 0, 3, 3, 2, 7, 4}, 0);
    EXPECT_GE(ActivityOf(*source).sound_seeks, 4);
  }
}

TEST(SoundReads, AviSoundIsTheStreamsOwnPcm) {
  struct Case {
    const char* file;
    const char* format;
    std::uint8_t silence;
  };
  // Unsigned 8-bit silence is 128, signed 16-bit silence is 0.
  const Case cases[] = {{"raw_u8_mono.avi", "u8", 128}, {"mjpeg_s16_stereo.avi", "s16le", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto source = OpenAviReader(Media(c.file));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->HasAudio());
    const Bytes sound = DecodedSound(c.file, c.format);
    // Going back to second 0 after second 1 must give the same bytes again.
    ExpectBlocks(*source, sound, {0, 1, 0}, c.silence);
    // The files last two seconds, so 2000 ms is past the end.
    EXPECT_EQ(source->ReadAudio(2000), nullptr);
  }
}

TEST(SoundReads, MovieSoundIsSixteenBitMonoOrStereoAtAPlainRate) {
  struct Case {
    const char* file;
    std::uint16_t channels;
    std::uint32_t rate;
  };
  // The test expects the 37000 Hz mono file at 44100 Hz and the six-channel file as two channels
  // at its own 48000 Hz.
  const Case cases[] = {{"mono_37000.mka", 1, 44100}, {"surround.mka", 2, 48000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto source = OpenMovieReader(Media(c.file));
    ASSERT_NE(source, nullptr);
    const PcmFormat& f = source->AudioFormat();
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.bits_per_sample, 16);
    EXPECT_EQ(f.samples_per_second, c.rate);
    EXPECT_EQ(f.average_bytes_per_second, c.rate * c.channels * 2);
    EXPECT_EQ(source->AudioBlockBytes(), f.average_bytes_per_second);
    // One and a half seconds: two blocks, the second half silent at the end.
    const std::uint8_t* second = source->ReadAudio(1000);
    ASSERT_NE(second, nullptr);
    // Half a second plus a margin of 64 sample frames: for 44100 Hz mono, 88200 / 2 + 64 × 2 =
    // 44228 bytes, from which the block must be silent.
    const std::size_t half = f.average_bytes_per_second / 2 + 64 * f.block_align;
    EXPECT_TRUE(std::all_of(second + half, second + f.average_bytes_per_second, [](std::uint8_t v) { return v == 0; }));
    // The first quarter of the block must carry the tone, so the silence is not the whole block.
    EXPECT_FALSE(std::all_of(second, second + f.average_bytes_per_second / 4, [](std::uint8_t v) { return v == 0; }));
  }
}

// ---------------------------------------------------------------------------------------------------------
// Damaged files

/// A copy of a made file, changed by `damage`.
std::string Damaged(const test::TempFolder& folder, const char* file, const std::string& name,
                    const std::function<void(Bytes&)>& damage) {
  // The damaged copy is written into the caller's folder, leaving the shared media file untouched.
  Bytes bytes = ReadBytes(Media(file));
  damage(bytes);
  return WriteBytes(folder.Path(name), bytes);
}

TEST(MediaReaders, DamagedFilesAreRefusedOrPlayWhatIsReadable) {
  test::TempFolder folder;
  // kEither asserts nothing about opening; such files must only open or refuse within the time
  // limit and keep alpha at zero.
  enum Expect { kRefused, kOpens, kEither };
  struct Case {
    std::string path;
    Expect avi, movie;
  };
  const auto half = [](Bytes& b) { b.resize(b.size() / 2); };
  // Overwrites the middle third of the file with noise, leaving its start and end intact.
  const auto scribble = [](Bytes& b) {
    const Bytes noise = Noise(b.size() / 3, 11);
    std::copy(noise.begin(), noise.end(), b.begin() + static_cast<std::ptrdiff_t>(b.size() / 3));
  };
  const Case cases[] = {
      {Damaged(folder, "h264_aac.mp4", "cut.mp4", half), kRefused, kEither},  // the index is at the end
      {Damaged(folder, "h264_aac_faststart.mp4", "cut_faststart.mp4", half), kRefused, kOpens},
      {Damaged(folder, "h264_aac_faststart.mp4", "scribbled.mp4", scribble), kRefused, kEither},
      {Damaged(folder, "mjpeg_s16_stereo.avi", "cut.avi", half), kOpens, kOpens},
      {Damaged(folder, "mjpeg_s16_stereo.avi", "scribbled.avi", scribble), kEither, kEither},
      {Damaged(folder, "numbered_h264.mkv", "cut.mkv", half), kRefused, kOpens},
      {Damaged(folder, "numbered_h264.ts", "scribbled.ts", scribble), kRefused, kEither},
      {Damaged(folder, "vp8_vorbis.webm", "scribbled.webm", scribble), kRefused, kEither},
      {Damaged(folder, "two_tones_flac.mkv", "scribbled.mkv", scribble), kRefused, kEither},
      {Damaged(folder, "mjpeg_s16_stereo.avi", "mp4_named.avi", [](Bytes& b) { b = ReadBytes(Media("h264_aac.mp4")); }),
       kRefused, kOpens},
      {Media("sound_only.avi"), kRefused, kOpens},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The wave reader is expected to refuse every case here.
    const Expect expected[] = {c.avi, kRefused, c.movie};
    for (int r = 0; r < 3; ++r) {
      SCOPED_TRACE(kReaders[r].name);
      test::RunWithin(std::chrono::seconds(60), c.path, [&] {
        auto source = kReaders[r].open(c.path);
        if (expected[r] != kEither) {
          EXPECT_EQ(source != nullptr, expected[r] == kOpens);
        }
        if (!source) return;
        // Everything the mixer and the compositor may ask for, in an awkward order.
        for (const std::int32_t t : {0, 1500, 100, 7000, 999, -5, 3000, 200, 1800, 40}) {
          source->ReadFrame(t);
          source->ReadAudio(t);
        }
        if (source->FrameSurface()) {
          EXPECT_TRUE(AlphaIsZero(*source->FrameSurface()));
        }
      });
    }
  }
}

TEST(FrameReads, AFailedReadKeepsThePicture) {
  test::TempFolder folder;
  // A movie cut short: times past the readable part show the last picture that could be read.
  const std::string path = Damaged(folder, "numbered_h264.mkv", "cut.mkv", [](Bytes& b) { b.resize(b.size() / 2); });
  // The cut leaves roughly the first half of the 8-second movie readable.
  auto source = OpenMovieReader(path);
  ASSERT_NE(source, nullptr);
  const int last = FrameAt(*source, 7999);
  // The last picture read must come from beyond second 1 but before the final picture.
  EXPECT_GT(last, 5);
  EXPECT_LT(last, kFrames - 1);
  // Going back to 1000 ms still shows picture 5, and asking for 7999 ms again gives the same last
  // picture.
  EXPECT_EQ(FrameAt(*source, 1000), 5);
  EXPECT_EQ(FrameAt(*source, 7999), last);
}

}  // namespace
}  // namespace corvex
