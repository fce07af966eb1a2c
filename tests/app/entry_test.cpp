/*
 * Checks the program entry through an injected environment, which provides the window factory, the
 * desktop size, the message loop, project-type registration and the surface-manager factory.
 * RunEntry places the main window in the middle quarter of the desktop or where the last run left
 * it, runs the loop and returns its result, or returns a fixed exit code when the window or the
 * surface manager cannot be made. The command-line project is opened only for a regular file whose
 * path ends in .tap, in any case.
 */
#include "app/entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/application.h"
#include "app/window_placement.h"
#include "tests/support/fake_window.h"
#include "tests/support/odd_files.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(Entry, WindowPlacementIsTheMiddleQuarterOfTheDesktop) {
  // The middle quarter starts a quarter of the way in and spans half the size, with integer
  // division: for 1023 by 767, left = 1023 / 4 = 255 and right = 255 + 1023 / 2 = 766, top = 191
  // and bottom = 191 + 383 = 574.
  EXPECT_EQ(MainWindowPlacement(Rect{0, 0, 1280, 1024}), (Rect{320, 256, 960, 768}));
  EXPECT_EQ(MainWindowPlacement(Rect{0, 0, 1023, 767}), (Rect{255, 191, 766, 574}));
}

/// An environment whose window is a fake one that the test keeps an eye on.
struct FakeEntry {
  FakeEntry() {
    // Records where the window is created and keeps a raw pointer to it; the entry owns the
    // window, so the pointer is used only inside the loop hook.
    env.create_window = [this](const std::string& t, const Rect& placement) {
      created_at = placement;
      auto w = std::make_unique<test::FakeWindow>(placement.Width(), placement.Height());
      w->title = t;
      window = w.get();
      return w;
    };
    env.desktop = Rect{0, 0, 1280, 960};
    env.run_message_loop = [this](HostWindow& w) {
      loop_ran = true;
      app_in_loop = static_cast<Application*>(w.UserData());
      // The window is gone once the entry returns; how it was shown is noted while it stands.
      shown_maximised = window->shown;
      shown_normal = window->shown_normal;
      // RunEntry is expected to return this loop result unchanged.
      return 7;
    };
    env.register_project_type = [this] { registered = true; };
  }
  EntryEnvironment env;
  test::FakeWindow* window = nullptr;
  Rect created_at;
  bool shown_maximised = false;
  bool shown_normal = false;
  bool loop_ran = false;
  bool registered = false;
  Application* app_in_loop = nullptr;
};

TEST(Entry, NormalRunShowsStartupLinesAndReturnsTheQuitCode) {
  test::TestEnv t;
  FakeEntry e;
  EXPECT_EQ(RunEntry(e.env), 7);
  EXPECT_TRUE(e.loop_ran);
  // The project type is registered on a normal run, and no dialog is shown.
  EXPECT_TRUE(e.registered);
  ASSERT_NE(e.app_in_loop, nullptr);
  EXPECT_TRUE(t.dialogs.Asked().empty());
}

TEST(Entry, NoWindowGivesMinusOne) {
  test::TestEnv t;
  FakeEntry e;
  e.env.create_window = [](const std::string&, const Rect&) { return std::unique_ptr<HostWindow>(); };
  // When no window can be created the entry returns kExitNoWindow without running the loop.
  EXPECT_EQ(RunEntry(e.env), kExitNoWindow);
  EXPECT_FALSE(e.loop_ran);
}

TEST(Entry, FailedSurfaceManagerShowsMessage411AndGivesMinus411) {
  test::TestEnv t;
  FakeEntry e;
  // The factory reports one startup line and then fails.
  e.env.surface_manager = [](const StartupReporter& report) -> std::unique_ptr<SurfaceManager> {
    report(21);
    return nullptr;
  };
  // A failed surface manager returns kExitNoSurfaces after one OK message box, before the project
  // type is registered and before the loop runs.
  EXPECT_EQ(RunEntry(e.env), kExitNoSurfaces);
  EXPECT_FALSE(e.loop_ran);
  EXPECT_FALSE(e.registered);
  ASSERT_EQ(t.dialogs.Asked().size(), 1u);
  EXPECT_EQ(t.dialogs.Asked()[0].caption, "Error");
  EXPECT_EQ(t.dialogs.Asked()[0].text, "Unable to run Corvex Media Compositor. \nExiting Now!");
  EXPECT_EQ(t.dialogs.Asked()[0].buttons, MessageButtons::kOk);
}

class ProbeRoot : public Element {
 public:
  // Counts every Load call and reports success only for an open file.
  int Load(std::FILE* f) override {
    ++loads;
    return f != nullptr;
  }
  int loads = 0;
};

TEST(Entry, CommandLineProjectRule) {
  test::TestEnv t;
  const std::string upper = t.WriteFile(t.Path("SHOW.TAP"), "x");
  const std::string lower = t.WriteFile(t.Path("show.tap"), "x");
  const std::string other = t.WriteFile(t.Path("show.txt"), "x");
  // The bare ".tap" file sits in a folder, so its full path is longer than ".tap" and passes the
  // extension check.
  const std::string bare = t.WriteFile(t.Path("dir/.tap"), "x");
  ProbeRoot root;
  EXPECT_TRUE(OpenCommandLineProject(&root, upper));
  EXPECT_TRUE(OpenCommandLineProject(&root, lower));
  EXPECT_FALSE(OpenCommandLineProject(&root, other));
  EXPECT_FALSE(OpenCommandLineProject(&root, ".tap"));
  EXPECT_FALSE(OpenCommandLineProject(&root, "tap"));
  // A missing file is refused without calling Load, as is a null root.
  EXPECT_FALSE(OpenCommandLineProject(&root, t.Path("missing.tap")));
  EXPECT_FALSE(OpenCommandLineProject(nullptr, lower));
  EXPECT_TRUE(OpenCommandLineProject(&root, bare));  // a path longer than ".tap" ending in it
  // Only the upper-case, lower-case and in-folder files reach Load.
  EXPECT_EQ(root.loads, 3);
}

TEST(Entry, ACommandLineProjectThatIsNoFileIsNotOpened) {
  using namespace std::chrono_literals;
  // A FIFO, a folder and a link to a device are all refused. RunWithin fails the check if opening
  // takes longer than 5 seconds, for example by blocking on the FIFO.
  for (test::OddFile kind : {test::OddFile::kFifo, test::OddFile::kFolder, test::OddFile::kLinkToDevZero}) {
    test::TestEnv t;
    const std::string path = test::MakeOddFile(kind, t.Path("odd.tap"));
    ProbeRoot root;
    bool opened = true;
    test::RunWithin(5s, std::string("opening a ") + test::OddFileName(kind),
                    [&] { opened = OpenCommandLineProject(&root, path); });
    EXPECT_FALSE(opened) << test::OddFileName(kind);
    EXPECT_EQ(root.loads, 0) << test::OddFileName(kind);
  }
}

TEST(Entry, WithNothingStoredTheWindowOpensMaximisedOverTheMiddleQuarter) {
  test::TestEnv t;
  FakeEntry e;
  RunEntry(e.env);
  // With no stored placement, the window is created over the middle quarter and shown maximised.
  EXPECT_EQ(e.created_at, MainWindowPlacement(e.env.desktop));
  EXPECT_TRUE(e.shown_maximised);
  EXPECT_FALSE(e.shown_normal);
}

TEST(Entry, TheWindowOpensWhereTheLastRunLeftIt) {
  struct Case {
    WindowPlacement stored;
    Rect opened_at;
  };
  for (const Case c : {Case{WindowPlacement{Rect{100, 90, 700, 590}, false}, Rect{100, 90, 700, 590}},
                       Case{WindowPlacement{Rect{40, 30, 840, 630}, true}, Rect{40, 30, 840, 630}},
                       Case{WindowPlacement{Rect{5000, 5000, 5600, 5400}, false}, Rect{680, 560, 1280, 960}}}) {
    test::TestEnv t;
    StoreWindowPlacement(Settings().Store(), c.stored);
    FakeEntry e;
    RunEntry(e.env);
    EXPECT_EQ(e.created_at, c.opened_at) << c.stored.normal.left;
    EXPECT_TRUE(e.loop_ran);
    // The stored maximised flag alone decides whether the window is shown maximised or normal.
    EXPECT_EQ(e.shown_maximised, c.stored.maximised) << c.stored.normal.left;
    EXPECT_EQ(e.shown_normal, !c.stored.maximised) << c.stored.normal.left;
  }
}

}  // namespace
}  // namespace corvex
