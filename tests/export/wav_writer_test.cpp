// The "WAV PCM" plug-in the program delivers, loaded from the program's own plugins folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/plugin_host.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

// Scans the CORVEX_PLUGINS folder and returns the writer of the plug-in whose file is wavpcm.so,
// or nullptr when none is found.
OutputWriter* WavWriterOf(PluginHost& host) {
  host.Discover(CORVEX_PLUGINS);
  for (std::size_t i = 0; i < host.Count(); ++i) {
    if (host.At(i).file_name == "wavpcm.so") return host.At(i).writer;
  }
  return nullptr;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Reads four bytes as a little-endian unsigned value; the top byte is cast first because a byte
  // of 128 or more shifted 24 places as an int would overflow.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(WavWriter, StoresTheBlocksAsTheyComeBehindACompleteHeader) {
  PluginHost host;
  OutputWriter* writer = WavWriterOf(host);
  ASSERT_NE(writer, nullptr);
  EXPECT_STREQ(writer->name, "WAV PCM");
  EXPECT_TRUE(writer->SupportsAudio());
  EXPECT_FALSE(writer->SupportsVideo());
  EXPECT_STREQ(writer->DefaultExtension(false, true), ".wav");

  test::TempFolder folder;
  const std::string path = folder.Path("made.wav");
  ASSERT_EQ(writer->SetFileName(path.c_str()), 1);
  writer->SetAudioOn(true);
  ASSERT_EQ(writer->Open(nullptr), 1);
  // Blocks of the lengths a make gives its frames, each a different ramp.
  std::vector<std::int16_t> all;
  // Each block's length in bytes is frames × 4 (two channels of 16 bits), and the lengths 0 and 1
  // cover empty and tiny blocks.
  for (const int frames : {2954, 2910, 2999, 0, 1}) {
    std::vector<std::int16_t> block(static_cast<std::size_t>(frames) * 2);
    // The ramp is offset by the frame count, so for frames = 1 the samples are -1 and 6.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::int16_t>(i * 7 - frames);
    ASSERT_EQ(writer->WriteAudioBlock(0, block.data(), frames * 4), 1);
    all.insert(all.end(), block.begin(), block.end());
  }
  // Six bytes is one and a half frames of four bytes, so the writer refuses it.
  EXPECT_EQ(writer->WriteAudioBlock(0, all.data(), 6), 0);  // not whole sample frames
  ASSERT_EQ(writer->Close(), 1);

  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // 2954 + 2910 + 2999 + 0 + 1 = 8864 frames, which is 17728 samples or 35456 bytes.
  const std::size_t data = all.size() * 2;
  ASSERT_EQ(bytes.size(), 44 + data);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // The RIFF size counts everything after its own eight bytes.
  EXPECT_EQ(Le32(bytes, 4), 36 + data);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(bytes, 24), 44100u);
  // The byte rate is 44100 frames per second × 4 bytes per frame.
  EXPECT_EQ(Le32(bytes, 28), 44100u * 4);
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(Le32(bytes, 40), data);
  EXPECT_EQ(std::memcmp(bytes.data() + 44, all.data(), data), 0);

  // A file that cannot be made is refused at once.
  ASSERT_EQ(writer->SetFileName((folder.Path("no/such/folder") + "/x.wav").c_str()), 1);
  EXPECT_EQ(writer->Open(nullptr), 0);
  // Once the open has failed, writing is refused too.
  EXPECT_EQ(writer->WriteAudioBlock(0, all.data(), 4), 0);
}

}  // namespace
}  // namespace corvex
