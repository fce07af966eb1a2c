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
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

using test::Bytes;
using test::Put16;
using test::Put32;
using test::ReadBytes;
using test::WriteBytes;

// ---------------------------------------------------------------------------------------------------------
// Wave files written by the test, byte by byte.

struct WaveSpec {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t bits = 8;
  std::uint32_t fmt_size = 18;  ///< 16 leaves out the extra-size field
  std::int64_t average = -1;    ///< bytes per second; -1: rate × block alignment
  std::int32_t block_align = -1;
  std::int64_t claimed_data = -1;  ///< the data chunk's size field; -1: the bytes given
  bool odd_chunk_first = false;    ///< an odd-sized chunk (and its pad byte) before "fmt "
  bool data_first = false;         ///< the data chunk before "fmt "
};

/// Data bytes that differ from each other and from silence.
Bytes Noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes b(size);
  for (auto& v : b) v = static_cast<std::uint8_t>(random());
  return b;
}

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
  if (w.fmt_size >= 18) Put16(fmt, 0);
  fmt.resize(8 + w.fmt_size + (w.fmt_size & 1), 0);
  Bytes chunk;
  chunk.insert(chunk.end(), {'d', 'a', 't', 'a'});
  Put32(chunk, static_cast<std::uint32_t>(w.claimed_data >= 0 ? w.claimed_data : std::int64_t(data.size())));
  chunk.insert(chunk.end(), data.begin(), data.end());

  Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  if (w.odd_chunk_first) out.insert(out.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'x', 'y', 'z', 0});
  if (w.data_first) out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), fmt.begin(), fmt.end());
  if (!w.data_first) out.insert(out.end(), chunk.begin(), chunk.end());
  test::Poke32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
  return out;
}

/// `size` bytes of `bytes` from `from`, with `fill` where they run out.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t size, std::uint8_t fill) {
  Bytes out(size, fill);
  if (from < bytes.size()) std::copy_n(bytes.begin() + from, std::min(size, bytes.size() - from), out.begin());
  return out;
}

Bytes BlockOf(const std::uint8_t* block, std::size_t size) {
  return block ? Bytes(block, block + size) : Bytes();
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
  const Case cases[] = {{2, 16, 2500, 2}, {1, 8, 2500, 2}, {2, 8, 0, 0}, {1, 16, 999, 0}, {1, 16, 1000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) +
                 " bits, t = " + std::to_string(c.time));
    const std::size_t second = 8000u * c.channels * c.bits / 8;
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
    const std::size_t second = 8000u * bits / 8;
    const Bytes data = Noise(second * 3 / 2, bits);  // 1.5 seconds
    auto wave = OpenWavReader(WriteBytes(folder.Path("one_and_a_half.wav"), WaveFile({.bits = bits}, data)));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->LengthMs(), 1500);
    Bytes expected = Slice(data, second, second / 2, silence);
    expected.resize(second, silence);
    EXPECT_EQ(BlockOf(wave->ReadAudio(1000), second), expected);
    EXPECT_EQ(BlockOf(wave->ReadAudio(1499), second), expected);
    EXPECT_EQ(wave->ReadAudio(1500), nullptr);
    EXPECT_EQ(wave->ReadAudio(-1), nullptr);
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
  for (const std::int64_t claimed : {std::int64_t{3001}, std::int64_t{0x7FFFFFFF}, std::int64_t{0xFFFFFFFF}}) {
    SCOPED_TRACE(claimed);
    auto wave = OpenWavReader(WriteBytes(folder.Path("cut.wav"), WaveFile({.claimed_data = claimed}, data)));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->LengthMs(), 375);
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
    const Bytes bytes = WaveFile(c.spec, c.spec.claimed_data == 0 ? Bytes() : data);
    auto wave = OpenWavReader(WriteBytes(folder.Path("format.wav"), bytes));
    EXPECT_EQ(wave != nullptr, c.opens);
    if (wave) {
      EXPECT_NE(wave->ReadAudio(0), nullptr);
    }
  }
}

TEST(WavReader, DamagedHeadersAreRefused) {
  test::TempFolder folder;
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

}  // namespace
}  // namespace corvex
