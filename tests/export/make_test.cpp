#include "export/make.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "export/make_timing.h"
#include "export/plugin_host.h"
#include "media/import.h"
#include "render/registry.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

namespace fs = std::filesystem;

const PluginEntry* EntryIn(PluginHost& host, const std::string& folder, const std::string& file) {
  host.Discover(folder);
  for (std::size_t i = 0; i < host.Count(); ++i) {
    if (host.At(i).file_name == file) return &host.At(i);
  }
  return nullptr;
}

OutputWriter* WriterIn(PluginHost& host, const std::string& folder, const std::string& file) {
  const PluginEntry* entry = EntryIn(host, folder, file);
  return entry ? entry->writer : nullptr;
}

std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// The writer is called in time order: opened with the make's settings, one picture per frame at the
// frame's time, closed once. The recording writer makes no file, which the make reports.
TEST(Make, TheWriterGetsEveryFrameAtItsTime) {
  test::TestEnv env;
  RegisterRenderers();
  PluginHost host;
  const PluginEntry* recorder = EntryIn(host, std::string(CORVEX_TEST_PLUGINS) + "/", "recorder.so");
  ASSERT_NE(recorder, nullptr);
  OutputWriter* writer = recorder->writer;
  auto log = reinterpret_cast<const char* (*)()>(recorder->library.Symbol("RecordingWriterLog"));
  auto clear = reinterpret_cast<void (*)()>(recorder->library.Symbol("RecordingWriterClear"));
  ASSERT_TRUE(log && clear);
  clear();
  auto root = Clip::MakeDetachedRoot();
  root->SetVideoFormat(80);  // 160 × 120
  const std::string target = env.Path("made.rec");
  const MakeOutcome outcome = RunMake(*root, *writer, MakeRequest{target, 0, 2500, 15, true, true});
  std::istringstream lines(log());
  std::vector<std::string> calls;
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  // What the writer takes is asked first, then it is opened.
  ASSERT_EQ(calls.size(), 2u + 1u + 37u + 1u);
  EXPECT_EQ(calls[0], "SupportsVideo");
  EXPECT_EQ(calls[1], "SupportsAudio");
  calls.erase(calls.begin(), calls.begin() + 2);
  EXPECT_NE(calls.front().find("file=" + env.Path(".made.rec.making") + " video=1 audio=0 size=160x120 fps=15"),
            std::string::npos)
      << calls.front();
  const MakeTiming timing = MakeTimingOf(0, 2500, 15);
  for (int i = 0; i < 37; ++i) {
    EXPECT_EQ(calls[static_cast<std::size_t>(i) + 1].rfind(
                  "WriteVideoFrame " + std::to_string(timing.FrameTime(i)) + " 160x120/160", 0),
              0u)
        << calls[static_cast<std::size_t>(i) + 1];
  }
  EXPECT_EQ(calls.back(), "Close");
  EXPECT_EQ(calls[37].rfind("WriteVideoFrame 2432 ", 0), 0u);
  EXPECT_FALSE(outcome.made);
  EXPECT_EQ(outcome.frames, 37);
  EXPECT_FALSE(fs::exists(target));
}

// A sound-only make of a project with one 16-bit stereo 44,100 Hz clip gives back the clip's samples, none
// dropped or repeated, for as long as the range lasts.
TEST(Make, ASoundMakeGivesTheClipBackSampleForSample) {
  test::TestEnv env;
  RegisterRenderers();
  const std::string tone = env.Path("tone.wav");
  ASSERT_TRUE(test::MakeWithFfmpeg(
      "-f lavfi -i \"aevalsrc=sin(440*2*PI*t)*0.5|sin(523*2*PI*t)*0.4:s=44100\" -t 3 -c:a pcm_s16le", tone));
  auto root = Clip::MakeDetachedRoot();
  std::string reason;
  auto clip = ImportNewClip(*root, tone, &reason);
  ASSERT_NE(clip, nullptr) << reason;
  root->PlaceNewClip(std::move(clip), true);
  root->Apply();
  PluginHost host;
  OutputWriter* writer = WriterIn(host, CORVEX_PLUGINS, "wavpcm.so");
  ASSERT_NE(writer, nullptr);
  const std::string made = env.Path("made.wav");
  const MakeOutcome outcome = RunMake(*root, *writer, MakeRequest{made, 0, 2500, 15, false, true});
  ASSERT_TRUE(outcome.made) << outcome.reason;
  EXPECT_EQ(outcome.frames, 37);
  const std::vector<std::uint8_t> ours = Bytes(made);
  const std::vector<std::uint8_t> source = Bytes(tone);
  // Both files keep their sound after a 44-byte header (ffmpeg's may carry a LIST chunk: find "data").
  const auto data_of = [](const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 12; i + 8 <= b.size(); ++i) {
      if (std::memcmp(b.data() + i, "data", 4) == 0) return i + 8;
    }
    return b.size();
  };
  const std::size_t ours_at = data_of(ours), source_at = data_of(source);
  ASSERT_EQ(ours.size() - ours_at, 110250u * 4);  // 2.5 s of sample frames
  EXPECT_EQ(std::memcmp(ours.data() + ours_at, source.data() + source_at, 110250u * 4), 0);
  EXPECT_FALSE(fs::exists(env.Path(".made.wav.making")));

  // A missing folder fails at once; a make stopped before its first frame makes nothing. The target stays.
  const MakeOutcome nowhere =
      RunMake(*root, *writer, MakeRequest{env.Path("no/folder/x.wav"), 0, 2500, 15, false, true});
  EXPECT_FALSE(nowhere.made);
  EXPECT_NE(nowhere.reason.find("does not exist"), std::string::npos);
  const std::atomic<bool> stop{true};
  const MakeOutcome stopped = RunMake(*root, *writer, MakeRequest{made, 0, 2500, 15, false, true}, &stop);
  EXPECT_FALSE(stopped.made);
  EXPECT_EQ(Bytes(made), ours);
  EXPECT_FALSE(fs::exists(env.Path(".made.wav.making")));
  // An empty range has nothing to make.
  EXPECT_FALSE(RunMake(*root, *writer, MakeRequest{made, 100, 100, 15, false, true}).made);
}

}  // namespace
}  // namespace corvex
