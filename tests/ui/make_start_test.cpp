/*
 * Tests the make, stop and play commands of a root clip shown in a FakeWindow. Scripted answers
 * pick a writer from the plug-in menu and then a file; the root's worker makes the file on another
 * thread, and the interface thread then opens the file or reports the failure. The fixture copies
 * two test plug-ins into PluginFolder, rediscovers the plug-ins, and records the recorder's menu
 * id and its RecordingWriterSwitch function; the tests vary the arguments they pass to that
 * function. WaitForMake must follow each started make before its results are checked.
 */
#include "ui/make_start.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/preferences.h"
#include "app/string_table.h"
#include "export/plugin_host.h"
#include "media/generators.h"
#include "media/import.h"
#include "platform/messages.h"
#include "render/registry.h"
#include "tests/support/fake_window.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"
#include "ui/clip_page.h"

namespace corvex {
namespace {

namespace fs = std::filesystem;

/// A window's root with one gradient clip, and the recording writer (first) and a sound writer in the
/// program's plug-ins.
class MakeStart : public ::testing::Test {
 protected:
  MakeStart() {
    RegisterClipPages();
    RegisterRenderers();
    RegisterMakeJob();
    fs::create_directories(PluginFolder());
    // The copies overwrite any left from an earlier fixture, so each test starts from the built
    // test plug-ins.
    for (const char* name : {"recorder.so", "wavewriter.so"}) {
      fs::copy_file(fs::path(CORVEX_TEST_PLUGINS) / name, fs::path(PluginFolder()) / name,
                    fs::copy_options::overwrite_existing);
    }
    // Clearing before Discover leaves the list holding only what is in the folder now; the
    // destructor clears it again.
    AppPlugins().Clear();
    AppPlugins().Discover(PluginFolder());
    for (std::size_t i = 0; i < AppPlugins().Count(); ++i) {
      if (AppPlugins().At(i).file_name == "recorder.so") {
        // Menu ids are the plug-in index plus one, which leaves 0 free: if recorder.so is at index
        // 0, its id is 1, and Menu(0) dismisses the menu.
        recorder_item = static_cast<int>(i) + 1;
        switch_ =
            reinterpret_cast<void (*)(bool, bool, int)>(AppPlugins().At(i).library.Symbol("RecordingWriterSwitch"));
      }
    }
    root = Clip::MakeRoot(&window, nullptr, nullptr, nullptr);
    auto clip = std::make_unique<Clip>();
    MakeGenerator(*clip, kTypeGradient);
    // A 1000 ms gradient gives the project pictures and no sound, which the refusal of a
    // sound-only make relies on.
    clip->SetRange(0, 1000);
    root->AddSubClip(std::move(clip));
    root->Apply();
  }
  ~MakeStart() override {
    // The root is released first and the plug-in list after it, the reverse of the order in which
    // they were set up.
    root.reset();
    AppPlugins().Clear();
  }

  /// Waits until the worker's make has ended and lets the interface thread handle what follows it.
  void WaitForMake() {
    // Gives up after 30 seconds, so a stuck worker fails the assertion instead of hanging the
    // test.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Making(*root) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(Making(*root));
    // Without this, the opened list and the failure message would still be empty when the tests
    // check them.
    QCoreApplication::processEvents();
  }

  test::TestEnv env;
  test::FakeWindow window;
  std::unique_ptr<Clip> root;
  int recorder_item = 0;
  void (*switch_)(bool, bool, int) = nullptr;
};

TEST_F(MakeStart, AMakeAsksWriterFileAndOptionsThenMakesAndOpensTheFile) {
  ASSERT_TRUE(root->Visible());
  ASSERT_NE(recorder_item, 0);
  ASSERT_TRUE(switch_);
  // These arguments let the recorder make its file; the failure test passes 3 as the last one
  // instead.
  switch_(false, true, 0);
  fs::create_directories(env.Path("my.dir"));
  env.dialogs.Push(ScriptedAnswer::Menu(recorder_item));
  env.dialogs.Push(ScriptedAnswer::File(env.Path("my.dir/clip.avi")));
  int flags = 0;
  ASSERT_TRUE(root->OnCommand(&window, kCmdMakeVideo, &flags));
  WaitForMake();
  const std::vector<Question>& asked = env.dialogs.Asked();
  ASSERT_EQ(asked.size(), 2u);
  // Only writers that take pictures are offered for a picture make without sound.
  ASSERT_EQ(asked[0].kind, QuestionKind::kMenu);
  ASSERT_EQ(asked[0].menu.size(), 1u);
  EXPECT_EQ(asked[0].menu[0].label, "Recorder");
  EXPECT_EQ(asked[1].kind, QuestionKind::kFile);
  EXPECT_EQ(asked[1].caption, "Recorder");
  EXPECT_EQ(asked[1].text, "*.rec");
  EXPECT_TRUE(asked[1].save);
  // The save question offers the writer's filter and starts from an empty path.
  EXPECT_EQ(asked[1].path, "");
  // The name takes the writer's extension, is made, and is opened as the preference says.
  EXPECT_TRUE(fs::exists(env.Path("my.dir/clip.rec")));
  ASSERT_EQ(env.opened.size(), 1u);
  EXPECT_EQ(env.opened[0], env.Path("my.dir/clip.rec"));
  // The page was asked to show the progress.
  EXPECT_GT(window.PostedCount(), 0u);

  // With the preference off the made file is not opened.
  Settings().SetValue(pref::kOpenWhenMade, 0);
  env.dialogs.Push(ScriptedAnswer::Menu(recorder_item));
  // A name with no extension, such as "second", gets .rec appended.
  env.dialogs.Push(ScriptedAnswer::File(env.Path("second")));
  root->OnCommand(&window, kCmdMakeVideo, &flags);
  WaitForMake();
  EXPECT_TRUE(fs::exists(env.Path("second.rec")));
  EXPECT_EQ(env.opened.size(), 1u);
}

TEST_F(MakeStart, ADeclinedQuestionStartsNothing) {
  switch_(false, true, 0);
  struct Case {
    const char* what;
    std::vector<ScriptedAnswer> answers;
    std::size_t questions;
  };
  const std::vector<Case> cases = {
      {"menu dismissed", {ScriptedAnswer::Menu(0)}, 1},
      {"file cancelled", {ScriptedAnswer::Menu(recorder_item), ScriptedAnswer::Cancel()}, 2},
      {"empty name", {ScriptedAnswer::Menu(recorder_item), ScriptedAnswer::File("")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env.dialogs.ClearAsked();
    for (const ScriptedAnswer& a : c.answers) env.dialogs.Push(a);
    int flags = 0;
    root->OnCommand(&window, kCmdMakeVideo, &flags);
    // Each declined question ends the command with flags 0x80 and no make, after exactly as many
    // questions as there were scripted answers.
    EXPECT_EQ(flags, 0x80);
    EXPECT_FALSE(Making(*root));
    EXPECT_EQ(env.dialogs.Asked().size(), c.questions);
  }
  EXPECT_TRUE(env.opened.empty());
}

TEST_F(MakeStart, RefusalsOnlyRedraw) {
  int flags = 0;
  // Sound alone from a project without sound.
  root->OnCommand(&window, kCmdMakeAudio, &flags);
  EXPECT_EQ(flags, 0x80);
  // A held worker.
  root->Hold();
  root->OnCommand(&window, kCmdMakeVideo, &flags);
  root->Release();
  // Muted pictures leave nothing to make.
  root->SubClip(0)->Record().video_mute = 1;
  root->OnCommand(&window, kCmdMakeVideo, &flags);
  root->SubClip(0)->Record().video_mute = 0;
  // No window.
  auto detached = Clip::MakeDetachedRoot();
  auto clip = std::make_unique<Clip>();
  MakeGenerator(*clip, kTypeGradient);
  detached->AddSubClip(std::move(clip));
  detached->OnCommand(nullptr, kCmdMakeVideo, &flags);
  EXPECT_TRUE(env.dialogs.Asked().empty());
  // No plug-ins at all.
  AppPlugins().Clear();
  root->OnCommand(&window, kCmdMakeVideo, &flags);
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST_F(MakeStart, AFailedMakeSaysSoAndOpensNothing) {
  // A last argument of 3 makes the make fail. That adds a third question, a message captioned with
  // the make command's text, and leaves no broken.rec.
  switch_(false, true, 3);
  env.dialogs.Push(ScriptedAnswer::Menu(recorder_item));
  env.dialogs.Push(ScriptedAnswer::File(env.Path("broken")));
  int flags = 0;
  root->OnCommand(&window, kCmdMakeVideo, &flags);
  WaitForMake();
  const std::vector<Question>& asked = env.dialogs.Asked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].kind, QuestionKind::kMessage);
  EXPECT_EQ(asked[2].caption, Text(kCmdMakeVideo));
  EXPECT_EQ(asked[2].text, Text(kTextMakeFailed));
  EXPECT_FALSE(fs::exists(env.Path("broken.rec")));
  EXPECT_TRUE(env.opened.empty());
}

TEST_F(MakeStart, StopAndEscapeAskTheWorkerToStop) {
  int flags = 0;
  root->OnCommand(&window, kCmdStop, &flags);
  EXPECT_EQ(root->StopFlag().load(), 1);
  root->StopFlag().store(0);
  // Escape stops only while the worker runs a make or a playback.
  root->View()->OnMouse(&window, WM_KEYUP, 0, 0, VK_ESCAPE);
  EXPECT_EQ(root->StopFlag().load(), 0);
  // The bit is set by hand and cleared right after, so no real make runs.
  root->BusyBits().fetch_or(kBusyMaking);
  root->View()->OnMouse(&window, WM_KEYUP, 0, 0, VK_ESCAPE);
  root->BusyBits().fetch_and(~kBusyMaking);
  EXPECT_EQ(root->StopFlag().load(), 1);
}

// "Play" on a clip with sound hands the clip to the worker's playback; a clip without media plays nothing.
TEST_F(MakeStart, PlayHandsTheClipToThePlayback) {
  const std::string tone = env.Path("tone.wav");
  ASSERT_TRUE(test::MakeWithFfmpeg("-f lavfi -i sine=sample_rate=44100 -t 0.5 -c:a pcm_s16le", tone));
  std::string reason;
  auto sound = ImportNewClip(*root, tone, &reason);
  ASSERT_NE(sound, nullptr) << reason;
  Clip* clip = sound.get();
  root->AddSubClip(std::move(sound));
  std::atomic<Clip*> played{nullptr};
  // The jobs are saved and restored later. The playback job is replaced by one that records the
  // clip, clears it and clears kBusyPlaying, so the busy bits return to 0 when it ends.
  const WorkerJobs saved = Jobs();
  Jobs().playback = [&played](Clip& r) {
    played = r.ClipToPreview();
    r.SetClipToPreview(nullptr);
    r.BusyBits().fetch_and(~kBusyPlaying);
  };
  int flags = 0;
  // SubClip(0) is the fixture's gradient, so every busy bit must still be clear right after.
  root->SubClip(0)->OnCommand(&window, kCmdPlay, &flags);
  EXPECT_EQ(root->BusyBits().load(), 0);
  ASSERT_TRUE(clip->OnCommand(&window, kCmdPlay, &flags));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Polls for up to 20 seconds, then waits for the worker to go idle before the jobs are restored,
  // so the lambda and played are no longer in use.
  while (root->BusyBits().load() != 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  root->GetWorker()->WaitUntilIdle();
  Jobs() = saved;
  EXPECT_EQ(played.load(), clip);
}

}  // namespace
}  // namespace corvex
