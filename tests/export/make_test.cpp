#include "export/make.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/file_names.h"
#include "export/make_job.h"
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

MakeRequest Request(const std::string& output, std::int32_t start, std::int32_t end, int fps, bool video, bool audio) {
  MakeRequest request;
  request.output = output;
  request.start = start;
  request.end = end;
  request.fps = fps;
  request.video = video;
  request.audio = audio;
  return request;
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
  const MakeOutcome outcome = RunMake(*root, *writer, Request(target, 0, 2500, 15, true, true));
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
  const MakeOutcome outcome = RunMake(*root, *writer, Request(made, 0, 2500, 15, false, true));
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
  const MakeOutcome nowhere = RunMake(*root, *writer, Request(env.Path("no/folder/x.wav"), 0, 2500, 15, false, true));
  EXPECT_FALSE(nowhere.made);
  EXPECT_NE(nowhere.reason.find("does not exist"), std::string::npos);
  const std::atomic<int> stop{1};
  const MakeOutcome stopped = RunMake(*root, *writer, Request(made, 0, 2500, 15, false, true), &stop);
  EXPECT_FALSE(stopped.made);
  EXPECT_EQ(Bytes(made), ours);
  EXPECT_FALSE(fs::exists(env.Path(".made.wav.making")));
  // An empty range has nothing to make.
  EXPECT_FALSE(RunMake(*root, *writer, Request(made, 100, 100, 15, false, true)).made);
}

/// The recording test writer, its log and its switches.
class Recorder {
 public:
  explicit Recorder(PluginHost& host) {
    entry_ = EntryIn(host, std::string(CORVEX_TEST_PLUGINS) + "/", "recorder.so");
    if (!entry_) return;
    log_ = reinterpret_cast<const char* (*)()>(entry_->library.Symbol("RecordingWriterLog"));
    clear_ = reinterpret_cast<void (*)()>(entry_->library.Symbol("RecordingWriterClear"));
    switch_ = reinterpret_cast<void (*)(bool, bool, int)>(entry_->library.Symbol("RecordingWriterSwitch"));
  }
  bool Ready() const { return entry_ && log_ && clear_ && switch_; }
  OutputWriter& Writer() const { return *entry_->writer; }
  /// Forgets the calls so far and sets the switches.
  void Reset(bool audio, bool makes_file, int fail_at = 0) {
    clear_();
    switch_(audio, makes_file, fail_at);
  }
  /// The write calls and Close since the last reset, one a line.
  std::vector<std::string> Writes() const {
    std::istringstream lines(log_());
    std::vector<std::string> calls;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("Write", 0) == 0 || line == "Close") calls.push_back(line);
    }
    return calls;
  }

 private:
  const PluginEntry* entry_ = nullptr;
  const char* (*log_)() = nullptr;
  void (*clear_)() = nullptr;
  void (*switch_)(bool, bool, int) = nullptr;
};

std::unique_ptr<Clip> SmallRoot() {
  auto root = Clip::MakeDetachedRoot();
  root->SetVideoFormat(80);  // 160 × 120
  return root;
}

/// Makes through the recording writer.
class RecordedMake : public ::testing::Test {
 protected:
  RecordedMake() : recorder(host) { RegisterRenderers(); }
  void SetUp() override { ASSERT_TRUE(recorder.Ready()); }

  test::TestEnv env;
  PluginHost host;
  Recorder recorder;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each frame's picture and then its sound, at the frame's time; the sound of a frame runs to the next
// frame's first sample, so the lengths add up to the range's samples.
TEST_F(RecordedMake, EveryFrameCarriesItsPictureThenItsSound) {
  recorder.Reset(true, true);
  auto root = SmallRoot();
  const MakeOutcome outcome = RunMake(*root, recorder.Writer(), Request(env.Path("a.rec"), 0, 2500, 15, true, true));
  ASSERT_TRUE(outcome.made) << outcome.reason;
  const std::vector<std::string> calls = recorder.Writes();
  ASSERT_EQ(calls.size(), 37u * 2 + 1);
  const MakeTiming timing = MakeTimingOf(0, 2500, 15);
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < 37; ++i) {
    const std::string t = std::to_string(timing.FrameTime(static_cast<std::int64_t>(i)));
    EXPECT_EQ(calls[2 * i].rfind("WriteVideoFrame " + t + " ", 0), 0u) << calls[2 * i];
    const std::string sound = calls[2 * i + 1];
    ASSERT_EQ(sound.rfind("WriteAudioBlock " + t + " ", 0), 0u) << sound;
    bytes += std::stoul(sound.substr(sound.rfind(' ') + 1));
  }
  EXPECT_EQ(calls[72], "WriteVideoFrame 2432 160x120/160 first=0");
  EXPECT_EQ(calls[73], "WriteAudioBlock 2432 11996");
  EXPECT_EQ(bytes, 110250u * 4);
  EXPECT_TRUE(fs::exists(env.Path("a.rec")));
}

// The output information of the settings describes the made file when tags are written, and each make
// replaces what the previous make told the writer.
TEST_F(RecordedMake, TheMadeFileIsDescribedFromTheOutputInformation) {
  auto root = SmallRoot();
  root->SetName("holiday.tap");
  GlobalSettings& settings = env.Settings();
  settings.FindItem(pref::kAuthor)->text = "An Author";
  settings.FindItem(pref::kCopyright)->text = "(c) 2026 An Author";
  settings.FindItem(pref::kComments)->text = "";
  settings.SetValue(pref::kWriteTags, 1);
  const MakeDescription described = DescriptionFromSettings(*root);
  EXPECT_EQ(described.title, "holiday");
  EXPECT_EQ(described.author, "An Author");
  EXPECT_EQ(described.copyright, "(c) 2026 An Author");
  EXPECT_EQ(described.comment, "");

  recorder.Reset(true, true);
  MakeRequest request = Request(env.Path("d.rec"), 0, 500, 10, true, false);
  request.description = described;
  ASSERT_TRUE(RunMake(*root, recorder.Writer(), request).made);
  const OutputWriter& writer = recorder.Writer();
  const char* text = nullptr;
  ASSERT_TRUE(writer.GetTitle(text));
  EXPECT_STREQ(text, "holiday");
  ASSERT_TRUE(writer.GetAuthor(text));
  EXPECT_STREQ(text, "An Author");
  ASSERT_TRUE(writer.GetCopyright(text));
  EXPECT_STREQ(text, "(c) 2026 An Author");
  EXPECT_FALSE(writer.GetComment(text)) << "an empty comment leaves the writer's own";

  settings.SetValue(pref::kWriteTags, 0);
  request.description = DescriptionFromSettings(*root);
  EXPECT_EQ(request.description.title, "");
  EXPECT_EQ(request.description.author, "");
  ASSERT_TRUE(RunMake(*root, recorder.Writer(), request).made);
  EXPECT_FALSE(writer.GetTitle(text));
  EXPECT_FALSE(writer.GetAuthor(text));
  EXPECT_FALSE(writer.GetCopyright(text));
}

// A span of frames is exactly that part of the whole make's calls; a span outside the make makes nothing.
TEST_F(RecordedMake, AFrameSpanGivesItsFramesAsTheWholeMakeGivesThem) {
  auto root = SmallRoot();
  recorder.Reset(true, true);
  ASSERT_TRUE(RunMake(*root, recorder.Writer(), Request(env.Path("whole.rec"), 0, 2500, 15, true, true)).made);
  std::vector<std::string> whole = recorder.Writes();
  whole.pop_back();  // Close
  struct Span {
    std::int64_t first, end;
    bool fits;
  };
  for (const Span& span : {Span{0, 37, true}, Span{0, 10, true}, Span{10, 20, true}, Span{36, 37, true},
                           Span{37, 38, false}, Span{5, 5, false}, Span{10, 3, false}, Span{0, 38, false}}) {
    SCOPED_TRACE(std::to_string(span.first) + ":" + std::to_string(span.end));
    recorder.Reset(true, true);
    MakeRequest request = Request(env.Path("part.rec"), 0, 2500, 15, true, true);
    request.first_frame = span.first;
    request.end_frame = span.end;
    const MakeOutcome outcome = RunMake(*root, recorder.Writer(), request);
    EXPECT_EQ(outcome.made, span.fits) << outcome.reason;
    if (!span.fits) {
      EXPECT_NE(outcome.reason.find("not within the make's 37 frames"), std::string::npos) << outcome.reason;
      EXPECT_TRUE(recorder.Writes().empty());
      continue;
    }
    std::vector<std::string> part = recorder.Writes();
    part.pop_back();
    const std::vector<std::string> expected(whole.begin() + span.first * 2, whole.begin() + span.end * 2);
    EXPECT_EQ(part, expected);
    EXPECT_EQ(outcome.frames, span.end - span.first);
  }
}

// A write that fails stops the make at once; the writer is still closed and the target keeps what it held.
TEST_F(RecordedMake, AFailedWriteStopsTheMakeAndKeepsTheTarget) {
  auto root = SmallRoot();
  const std::string target = env.Path("kept.rec");
  struct Case {
    int fail_at;
    std::int64_t frames_done;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{74, 36}}) {
    SCOPED_TRACE(c.fail_at);
    { std::ofstream(target) << "what the user had"; }
    recorder.Reset(true, true, c.fail_at);
    const MakeOutcome outcome = RunMake(*root, recorder.Writer(), Request(target, 0, 2500, 15, true, true));
    EXPECT_FALSE(outcome.made);
    EXPECT_NE(outcome.reason.find("could not write"), std::string::npos) << outcome.reason;
    EXPECT_EQ(outcome.frames, c.frames_done);
    const std::vector<std::string> calls = recorder.Writes();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(c.fail_at) + 1);
    EXPECT_EQ(calls.back(), "Close");
    EXPECT_EQ(ReadText(target), "what the user had");
    EXPECT_FALSE(fs::exists(env.Path(".kept.rec.making")));
  }
}

// The stop flag is looked at between frames. A stopped make keeps what it wrote unless asked not to.
TEST_F(RecordedMake, StoppingBetweenFramesKeepsWhatWasWrittenOnlyWhenAsked) {
  auto root = SmallRoot();
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    const std::string target = env.Path(keep ? "kept.rec" : "dropped.rec");
    recorder.Reset(false, true);
    std::atomic<int> stop{0};
    MakeRequest request = Request(target, 0, 2500, 15, true, false);
    request.keep_when_stopped = keep;
    request.on_frame = [&stop](std::int64_t done, std::int64_t total) {
      EXPECT_EQ(total, 37);
      if (done == 5) stop.store(1);
    };
    const MakeOutcome outcome = RunMake(*root, recorder.Writer(), request, &stop);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.frames, 5);
    EXPECT_EQ(outcome.made, keep) << outcome.reason;
    EXPECT_EQ(fs::exists(target), keep);
    EXPECT_EQ(recorder.Writes().size(), 6u);
  }
}

// The make runs on the root's worker, which is busy making until the job has ended.
TEST_F(RecordedMake, RunsOnTheWorkerAndEndsIdle) {
  RegisterMakeJob();
  recorder.Reset(false, true);
  auto root = SmallRoot();
  auto job = std::make_shared<MakeJob>();
  job->writer = &recorder.Writer();
  job->request = Request(env.Path("w.rec"), 0, 1000, 10, true, false);
  std::thread::id ran_on;
  bool busy_while_running = false;
  job->finished = [&](const MakeJob&) {
    ran_on = std::this_thread::get_id();
    busy_while_running = Making(*root);
  };
  ASSERT_TRUE(MakeOnWorker(*root, job));
  EXPECT_TRUE(job->outcome.made) << job->outcome.reason;
  EXPECT_EQ(job->outcome.frames, 10);
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_TRUE(busy_while_running);
  EXPECT_FALSE(Making(*root));
  // A make that is already running refuses another.
  root->BusyBits().fetch_or(kBusyMaking);
  EXPECT_FALSE(PostMake(*root, std::make_shared<MakeJob>()));
  root->BusyBits().fetch_and(~kBusyMaking);
}

TEST(MakeJob, TheChosenNameTakesTheWritersExtension) {
  struct Case {
    const char* chosen;
    const char* made;
  };
  for (const Case& c : {Case{"clip.avi", "clip.mp4"}, Case{"clip", "clip.mp4"},
                        Case{"/home/me/my.dir/clip", "/home/me/my.dir/clip.mp4"},
                        Case{"/home/me/my.dir/clip.x.avi", "/home/me/my.dir/clip.x.mp4"}, Case{"c:clip", "c:clip.mp4"},
                        Case{"a.b\\clip", "a.b\\clip.mp4"}, Case{"clip.", "clip.mp4"}, Case{".hidden", ".mp4"}}) {
    EXPECT_EQ(ForceExtension(c.chosen, ".mp4"), c.made) << c.chosen;
  }
}

TEST(MakeJob, FrameSpansAreTwoWholeNumbersAroundAColon) {
  const auto span = ParseFrameSpan("10:250");
  ASSERT_TRUE(span);
  EXPECT_EQ(span->first, 10);
  EXPECT_EQ(span->end, 250);
  for (const char* bad : {"", ":", "10", "10:", ":5", "-1:5", "1:2:3", "a:b", "1.5:3", " 1:2", "1234567890123:5"}) {
    EXPECT_FALSE(ParseFrameSpan(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvex
