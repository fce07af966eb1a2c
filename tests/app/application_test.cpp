/*
 * Checks what an Application does over a fake window: while it is built it reports startup lines
 * and draws them into a band along the bottom of the page, together with any built-in logo and
 * title pictures, and it loads translated texts. After that, WindowProc hands each message to the
 * application stored as the window's user data, which lays the root element out again, routes
 * mouse and key input to the deepest control, drives the frame's tooltip and help topic, passes
 * menu commands to the root, and on destroy stores the window's place and posts the quit. The
 * fixtures declare the environment first and the application last, so the application is destroyed
 * before the window and the environment it uses.
 */
#include "app/application.h"

#include <gtest/gtest.h>

#include "app/window_placement.h"
#include "platform/surface.h"
#include "tests/support/fake_window.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

// The exact startup lines in their reported order; the first test compares the whole list, so
// adding, dropping or reordering a startup report breaks it.
const std::vector<StringId> kStartupLines{21, 22, 152, 202, 203, 573, 574, 323, 584, 555, 560, 556, 593, 220};

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    // Filling the page white before the application is built lets the tests tell every pixel the
    // application drew from the ones it left alone.
    window.Page().Fill(0xFFFFFFFFu);
    app = std::make_unique<Application>(&window, SurfaceManager::Create, 0x409);
  }
  test::TestEnv env;
  test::FakeWindow window{640, 480};
  std::unique_ptr<Application> app;
};

// The window is 480 rows high and the band starts at row 440, so it covers the bottom 40 rows; row
// 439 must keep the white fill.
TEST_F(AppTest, StartupLinesInOrderDrawnIntoTheBottomBand) {
  EXPECT_EQ(app->StartupLines(), kStartupLines);
  // At least one window update per startup line is expected, so each line has to be pushed to the
  // screen as it is reported.
  EXPECT_GE(window.updates, static_cast<int>(kStartupLines.size()));
  const PageSurface& page = window.Page();
  EXPECT_EQ(page.PixelAt(5, 439), 0xFFFFFFFFu);  // above the band: untouched
  EXPECT_EQ(page.PixelAt(5, 440), 0xFF000000u);  // the band
  // Masking off the alpha byte means any pixel whose colour part is not black counts as text drawn
  // on the black band.
  bool text_drawn = false;
  for (int y = 440; y < 480 && !text_drawn; ++y) {
    for (int x = 0; x < 200; ++x) text_drawn |= (page.PixelAt(x, y) & 0xFFFFFFu) != 0;
  }
  EXPECT_TRUE(text_drawn);
  // WindowProc finds the application through this user data, so it has to be set during
  // construction.
  EXPECT_EQ(window.UserData(), app.get());
  // Construction also registers timer 1 with the value 500; the timer tests below send WM_TIMER
  // with this id.
  EXPECT_EQ(window.timers.at(1), 500);
}

// The factory stores the two pictures under the built-in keys before it returns the table, so they
// are present while the startup screen is drawn.
TEST(AppStartup, TheLogoAndTheTitleAreDrawnWithTheStartupLines) {
  test::TestEnv env;
  test::FakeWindow window{640, 480};
  window.Page().Fill(0xFFFFFFFFu);
  // The picture table gets the two built-in pictures as it starts, as the program's loads them.
  const SurfaceManagerFactory with_pictures = [](const StartupReporter& report) {
    auto table = SurfaceManager::Create(report);
    auto logo = Surface::Create(2, 2);
    FillRectangle(logo.get(), 0, 0, 2, 2, 0x00123456u);  // a JPEG's alpha 0: drawn all the same
    table->SetPicture(kBuiltInLogoKey, std::move(logo));
    auto title = Surface::Create(2, 2);
    FillRectangle(title.get(), 0, 0, 2, 2, 0x00654321u);
    table->SetPicture(kBuiltInTitleKey, std::move(title));
    return table;
  };
  Application app(&window, with_pictures, 0x409);
  const Rect client{0, 0, 640, 480};
  const Rect logo = LogoRect(client);
  const Rect title = TitleRect(client);
  // The pixel one step inside each rectangle must hold the picture's colour with alpha 0xFF, even
  // though the stored picture has alpha 0.
  EXPECT_EQ(window.Page().PixelAt(logo.left + 1, logo.top + 1), 0xFF123456u);
  EXPECT_EQ(window.Page().PixelAt(title.left + 1, title.top + 1), 0xFF654321u);
  EXPECT_EQ(window.Page().PixelAt(5, 5), 0xFFFFFFFFu);  // the rest stays as it was
}

// The window is only 25 rows high, fewer than the band's 40 rows, so the band has to start at row
// 0; row 0 at the last column must no longer be white.
TEST(AppStartup, LowWindowDrawsTheBandFromTheTop) {
  test::TestEnv env;
  test::FakeWindow window(300, 25);
  window.Page().Fill(0xFFFFFFFFu);
  Application app(&window, SurfaceManager::Create, 0x409);
  EXPECT_NE(window.Page().PixelAt(299, 0), 0xFFFFFFFFu);
}

TEST(AppStartup, GermanTextsAppearOnceTheRootLoadsThem) {
  test::TestEnv env(0x0407);
  // The skin file goes into folder 7 under the program directory, the folder the application reads
  // for language number 0x407; the line inside maps text 220 to its translation.
  env.WriteFile(env.ProgramDir() + "7/default.skn", "[Translation]\n220=Fertig!\n");
  test::FakeWindow window;
  Application app(&window, SurfaceManager::Create, 0x407);
  EXPECT_EQ(Text(220), "Fertig!");
}

// The bare window carries no application, so WindowProc returns 0 and posts no quit; -12345 is the
// quit code a fake window keeps when no quit was posted.
TEST_F(AppTest, WindowProcWithoutApplicationDoesNothing) {
  test::FakeWindow bare;
  EXPECT_EQ(WindowProc(bare, WM_DESTROY, 0, 0), 0);
  EXPECT_EQ(bare.quit_code, -12345);
}

// WM_SIZE lays the root out again to the new client size. While the window is minimised, neither
// WM_SIZE nor the timer changes the root, and the first timer after restoring picks up the current
// 320 by 200 size rather than the size carried by the last message.
TEST_F(AppTest, SizeAndTimerRelayoutUnlessMinimised) {
  window.Resize(800, 600);
  WindowProc(window, WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600));
  EXPECT_EQ(app->Root()->GetRect(), (Rect{0, 0, 800, 600}));
  window.Resize(320, 200);
  window.minimised = true;
  WindowProc(window, WM_SIZE, SIZE_MINIMIZED, 0);
  WindowProc(window, WM_TIMER, 1, 0);
  EXPECT_EQ(app->Root()->GetRect(), (Rect{0, 0, 800, 600}));
  window.minimised = false;
  WindowProc(window, WM_TIMER, 1, 0);
  EXPECT_EQ(app->Root()->GetRect(), (Rect{0, 0, 320, 200}));
}

TEST_F(AppTest, ActivateRelayoutsOnlyWhenActiveAndNotMinimised) {
  struct Case {
    unsigned state, minimised;
    bool relayout;
  };
  for (const Case c : {Case{WA_ACTIVE, 0, true}, Case{WA_CLICKACTIVE, 0, true}, Case{WA_INACTIVE, 0, false},
                       Case{WA_ACTIVE, 1, false}, Case{WA_CLICKACTIVE, 1, false}}) {
    // Emptying the root's rectangle before each case makes a non-empty rectangle afterwards the
    // proof that a relayout happened.
    app->Root()->SetRect(Rect{});
    // The activation state goes in the low word and the minimised flag in the high word, so only
    // the active and click-active states with flag 0 relayout.
    WindowProc(window, WM_ACTIVATE, MakeWParam(c.state, c.minimised), 0);
    EXPECT_EQ(!app->Root()->GetRect().IsEmpty(), c.relayout) << c.state << "/" << c.minimised;
  }
}

/// A control on the root page that records the coordinates it receives.
class Recorder : public Control {
 public:
  // Returns 0 after recording each message, so the application gets no result flags back from this
  // control.
  int OnMouse(HostWindow*, std::uint32_t message, int x, int y, WParam keys) override {
    seen.push_back({message, x, y, keys});
    return 0;
  }
  struct Seen {
    std::uint32_t message;
    int x, y;
    WParam keys;
  };
  std::vector<Seen> seen;
};

// The coordinates travel packed in lParam; negative values such as -5 and -7 must come back
// signed, so the unpacking has to sign-extend each 16-bit half.
TEST_F(AppTest, MouseMessagesArriveWithSignedCoordinatesAtTheDeepestControl) {
  Recorder r;
  ASSERT_TRUE(r.Attach(app->Root(), app->Surfaces(), app.get(), 342, 342));
  // The rectangle reaches into negative coordinates, so every point sent below still falls inside
  // the recorder.
  r.SetRect(Rect{-100, -100, 100, 100});
  WindowProc(window, WM_MOUSEMOVE, 0, MakeLParam(-5, -7));
  WindowProc(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MakeLParam(-60, 20));
  ASSERT_EQ(r.seen.size(), 2u);
  EXPECT_EQ(r.seen[0].x, -5);
  EXPECT_EQ(r.seen[0].y, -7);
  EXPECT_EQ(r.seen[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(r.seen[1].x, -60);
  EXPECT_EQ(r.seen[1].keys, MK_LBUTTON | MK_CONTROL);
  // Key releases and drops take the pointer position.
  window.cursor_pos = Point{-3, 4};
  // A key release carries no position of its own: x and y come from the window's cursor position,
  // and the key code arrives in the keys argument.
  WindowProc(window, WM_KEYUP, VK_F1, 0);
  ASSERT_EQ(r.seen.size(), 3u);
  EXPECT_EQ(r.seen[2].message, WM_KEYUP);
  EXPECT_EQ(r.seen[2].x, -3);
  EXPECT_EQ(r.seen[2].keys, VK_F1);
}

TEST_F(AppTest, F1OverAControlShowsItsTopicOnTheRoot) {
  Control c;
  ASSERT_TRUE(c.Attach(app->Root(), app->Surfaces(), app.get(), 342, 342));
  c.SetRect(Rect{10, 10, 100, 40});
  window.cursor_pos = Point{20, 20};
  // Before any F1 the frame shows topic 331; after F1 over the control, the control's help id 342
  // replaces it.
  EXPECT_EQ(app->Frame()->HelpTopic(), 331);
  WindowProc(window, WM_KEYUP, VK_F1, 0);
  EXPECT_EQ(app->Frame()->HelpTopic(), 342);
}

TEST_F(AppTest, ToolTipsFollowThePreferenceAndMovesAreTracked) {
  Element* root = app->Root();
  PageFrame* frame = app->Frame();
  // ShowTooltip on the root places the tip on the frame and returns true for a rectangle that has
  // area.
  EXPECT_TRUE(root->ShowTooltip(342, 0, 0, 10, 10));
  EXPECT_EQ(frame->Tip().text, 342);
  EXPECT_FALSE(root->ShowTooltip(343, 5, 5, 5, 10));  // empty rectangle clears it
  EXPECT_EQ(frame->Tip().text, 0);
  // Mouse moves mark the tip as moving and a button press clears the flag.
  WindowProc(window, WM_MOUSEMOVE, 0, MakeLParam(1, 1));
  EXPECT_TRUE(frame->Tip().moving);
  WindowProc(window, WM_LBUTTONDOWN, 0, MakeLParam(1, 1));
  EXPECT_FALSE(frame->Tip().moving);
  // With setting 312 at 0, ShowTooltip refuses to show a tip and mouse moves are no longer
  // tracked.
  Settings().SetValue(312, 0);
  EXPECT_FALSE(root->ShowTooltip(342, 0, 0, 10, 10));
  WindowProc(window, WM_MOUSEMOVE, 0, MakeLParam(1, 1));
  EXPECT_FALSE(frame->Tip().moving);
}

TEST_F(AppTest, DestroyDropsTheRootAndPostsQuitZero) {
  // WM_DESTROY releases the root and frame and posts quit code 0. Later messages have no root to
  // go to, so both WindowProc and the application's own OnMouse return 0.
  WindowProc(window, WM_DESTROY, 0, 0);
  EXPECT_EQ(app->Root(), nullptr);
  EXPECT_EQ(app->Frame(), nullptr);
  EXPECT_EQ(window.quit_code, 0);
  EXPECT_EQ(WindowProc(window, WM_MOUSEMOVE, 0, 0), 0);  // no root: nothing to forward to
  EXPECT_EQ(app->OnMouse(&window, WM_MOUSEMOVE, 0, 0, 0), 0);
}

/// A root that records the commands it is given and the result words it is asked to process.
class CommandRoot : public Element {
 public:
  // Writes the answer flags only when it claims the command, the same way a real root leaves
  // out_flags alone when it does not handle a command.
  bool OnCommand(HostWindow*, StringId command, int* out_flags) override {
    commands.push_back(command);
    if (handled) *out_flags = answer;
    return handled;
  }
  // Returns the flags unchanged, so the tests see exactly the word the application asked it to
  // process.
  int ProcessResult(int flags) override {
    processed.push_back(flags);
    return flags;
  }
  std::vector<StringId> commands;
  std::vector<int> processed;
  int answer = kResultChanged;
  bool handled = true;
};

class CommandTest : public ::testing::Test {
 protected:
  // The root factory keeps a raw pointer to the root it creates while the Application takes
  // ownership of it through RootParts; the pointer is valid only while the application lives. The
  // frame part is null.
  CommandTest() {
    app = std::make_unique<Application>(&window, SurfaceManager::Create, 0x409,
                                        [this](HostWindow*, SurfaceManager*, Application*, const StartupReporter&) {
                                          auto r = std::make_unique<CommandRoot>();
                                          root = r.get();
                                          return RootParts{std::move(r), nullptr};
                                        });
  }
  test::TestEnv env;
  test::FakeWindow window{640, 480};
  CommandRoot* root = nullptr;
  std::unique_ptr<Application> app;
};

TEST_F(CommandTest, AMenuCommandReachesTheRootAndItsResultIsProcessedAsAButtonsWouldBe) {
  ASSERT_NE(root, nullptr);
  // The command is the low word; the high word (where a control's notification would be) is ignored.
  for (const StringId command : {kCmdSaveProject, kCmdUndo, kCmdDeleteClip, kCmdHelpHome}) {
    root->commands.clear();
    root->processed.clear();
    // WindowProc returns 0 for WM_COMMAND whether or not the root handled the command.
    EXPECT_EQ(WindowProc(window, WM_COMMAND, MakeWParam(static_cast<unsigned>(command), 1), 0), 0);
    EXPECT_EQ(root->commands, std::vector<StringId>{command});
    // Like a button's, the page is laid out and drawn again whatever the command answered.
    EXPECT_EQ(root->processed, std::vector<int>{kResultChanged | kResultPageChanged});
  }
  // None of these commands closes the window; only the quit command does.
  EXPECT_FALSE(window.destroyed);
}

TEST_F(CommandTest, ACommandNobodyTakesIsNotProcessed) {
  // With the root declining the command, the application skips ProcessResult altogether.
  root->handled = false;
  WindowProc(window, WM_COMMAND, MakeWParam(static_cast<unsigned>(kCmdFullView), 0), 0);
  EXPECT_EQ(root->commands, std::vector<StringId>{kCmdFullView});
  EXPECT_TRUE(root->processed.empty());
}

TEST_F(CommandTest, QuitClosesTheWindowTheOrdinaryWayAndIsNoCommandOfTheRoot) {
  // The quit command closes the window and never reaches the root.
  WindowProc(window, WM_COMMAND, MakeWParam(static_cast<unsigned>(kCmdQuit), 0), 0);
  EXPECT_TRUE(window.destroyed);
  EXPECT_TRUE(root->commands.empty());
  EXPECT_EQ(window.quit_code, -12345);  // the quit comes with WM_DESTROY, once the window has closed
}

TEST_F(CommandTest, ClosingKeepsTheWindowsPlaceForTheNextRun) {
  // The placement is a normal rectangle plus a maximised flag; WM_DESTROY writes it into the
  // settings store.
  window.placement = WindowPlacement{Rect{50, 60, 850, 660}, true};
  WindowProc(window, WM_DESTROY, 0, 0);
  EXPECT_EQ(window.quit_code, 0);
  // Reading it back through a new store opened on the same path shows that the placement reached
  // the stored settings, not only the store held in memory.
  EXPECT_EQ(StoredWindowPlacement(SettingsStore(Settings().Store().Path())), window.placement);
}

TEST_F(CommandTest, AWindowWithoutAPlaceLeavesNoneStored) {
  // The default fake window has no placement, so WM_DESTROY writes nothing under the placement
  // section.
  WindowProc(window, WM_DESTROY, 0, 0);
  EXPECT_FALSE(Settings().Store().Has(kWindowPlacementSection, "left"));
}

}  // namespace
}  // namespace corvex
