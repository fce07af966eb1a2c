/*
 * Drives a clip page's commands through Clip::OnCommand, the page's menus and pointer input.
 * Dialogs are scripted: each answer is pushed before the command that asks, and
 * env.dialogs.Asked() records the questions in order. Most tests build a detached root, run a
 * command, then check the clip records, the returned flags or pixels composed with
 * ComposeArrangement. A few use a root made with a fake window, for timers, the composite view,
 * skins and the help viewer. Factories().generator is shared between tests, so the tests that set
 * it put it back to null at the end.
 */
#include "ui/clip_page.h"

#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/global_settings.h"
#include "app/ids.h"
#include "app/surface_manager.h"
#include "media/generators.h"
#include "render/compositor.h"
#include "render/registry.h"
#include "tests/support/fake_window.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using test::PlainClip;

/// Every clip made in these tests gets its page.
class ClipPageCommands : public ::testing::Test {
 protected:
  // Registers pages so that PageOf returns a page for each clip made in these tests.
  ClipPageCommands() { RegisterClipPages(); }
};

// Make start and make end must stay inside the sub-clips' span (0..4000) and apart from each
// other. For example, once make end is 3000, a start of 3000 is refused, as are an end of 500 (the
// make start) and 4001. A refused value leaves flags at 0 and the record unchanged.
TEST_F(ClipPageCommands, MakeRangeCommandsAndTheAutoAdjustRule) {
  test::TestEnv env;
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 4000));
  root->Apply();
  int flags = 0;
  // With auto adjust on, a typed make start holds only until the container is fitted again.
  env.dialogs.Push(ScriptedAnswer::Number(500));
  // Handled (true) even though auto adjust reverts the typed value straight away.
  EXPECT_TRUE(root->OnCommand(nullptr, 351, &flags));
  EXPECT_EQ(root->Record().make_start, 0);
  EXPECT_EQ(root->Record().make_end, 4000);
  root->SetAutoAdjust(false);
  env.dialogs.Push(ScriptedAnswer::Number(500));
  root->OnCommand(nullptr, 351, &flags);
  // Each call overwrites flags. That is why the refused cases read 0 after an earlier 0x80.
  EXPECT_EQ(flags, 0x80);
  // Moving the make start leaves the sub-clip where it was.
  EXPECT_EQ(root->SubClip(0)->GetStart(), 0);
  EXPECT_EQ(root->Record().make_start, 500);
  env.dialogs.Push(ScriptedAnswer::Number(3000));
  root->OnCommand(nullptr, 352, &flags);
  EXPECT_EQ(root->Record().make_end, 3000);
  // Out of the allowed span: nothing changes.
  struct Case {
    StringId command;
    double value;
  };
  for (const Case k : {Case{351, 3000}, Case{351, -1}, Case{352, 500}, Case{352, 4001}}) {
    env.dialogs.Push(ScriptedAnswer::Number(k.value));
    root->OnCommand(nullptr, k.command, &flags);
    EXPECT_EQ(flags, 0) << k.command << " " << k.value;
  }
  EXPECT_EQ(root->Record().make_start, 500);
  EXPECT_EQ(root->Record().make_end, 3000);
  // Turning auto adjust back on fits the make range to the sub-clips again, 0..4000.
  root->OnCommand(nullptr, 340, &flags);  // auto adjust on again
  EXPECT_TRUE(root->AutoAdjust());
  EXPECT_EQ(root->Record().make_start, 0);
  EXPECT_EQ(root->Record().make_end, 4000);
}

// The quantize setting gives a step of about 33 ms. Forward goes from 1000 to 1033, and two steps
// back give 967.
TEST_F(ClipPageCommands, BackwardAndForewardMoveByOneGridStep) {
  auto root = Clip::MakeDetachedRoot();
  GridSettings g;
  g.quantize = 634;  // Sec/30
  root->Grid().SetSettings(g);
  root->SetCurrentTime(1000);
  int flags = 0;
  root->OnCommand(nullptr, 348, &flags);
  EXPECT_EQ(root->CurrentTime(), 1033);
  root->OnCommand(nullptr, 347, &flags);
  root->OnCommand(nullptr, 347, &flags);
  EXPECT_EQ(root->CurrentTime(), 967);
  EXPECT_EQ(flags, 0x80);
}

// The first answer stores the current time 4200 in locator 3, and the second jumps back to it from
// 100. Locator 8 returns 0, with no answer queued for it.
TEST_F(ClipPageCommands, LocatorsStoreAndGo) {
  test::TestEnv env;
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 9000));
  root->SetCurrentTime(4200);
  env.dialogs.Push(ScriptedAnswer::Menu(472));
  EXPECT_EQ(PageOf(*root)->LocatorMenu(3), 0x80);
  EXPECT_EQ(root->Record().locators[3], 4200);
  root->SetCurrentTime(100);
  env.dialogs.Push(ScriptedAnswer::Menu(192));
  PageOf(*root)->LocatorMenu(3);
  EXPECT_EQ(root->CurrentTime(), 4200);
  EXPECT_EQ(PageOf(*root)->LocatorMenu(8), 0);
}

// Checks the exact order of the video and audio format menus. The chosen video entry gives a
// 640-wide frame, and the frame rate choice gives 30.
TEST_F(ClipPageCommands, FormatChoosersOfferTheTablesInOrder) {
  test::TestEnv env;
  auto root = Clip::MakeDetachedRoot();
  int flags = 0;
  env.dialogs.Push(ScriptedAnswer::Menu(85));
  root->OnCommand(nullptr, 356, &flags);
  EXPECT_EQ(root->FrameRect().Width(), 640);
  std::vector<int> ids;
  for (const MenuItem& m : env.dialogs.Asked().back().menu) ids.push_back(m.id);
  EXPECT_EQ(ids, (std::vector<int>{80, 81, 82, 639, 640, 83, 84, 85, 86, 321, 320}));
  env.dialogs.Push(ScriptedAnswer::Menu(136));
  root->OnCommand(nullptr, 358, &flags);
  EXPECT_EQ(root->FrameRate(), 30);
  // A cancelled audio chooser leaves the audio format at 95.
  env.dialogs.Push(ScriptedAnswer::Cancel());
  root->OnCommand(nullptr, 357, &flags);
  EXPECT_EQ(root->Record().audio_format, 95);
  ids.clear();
  for (const MenuItem& m : env.dialogs.Asked().back().menu) ids.push_back(m.id);
  EXPECT_EQ(ids, (std::vector<int>{93, 92, 121, 120, 91, 90, 122, 95}));
}

// The root's picture and visibility are derived from its children. Hiding its only child makes the
// root invisible and inaudible, but the root still reports a picture.
TEST_F(ClipPageCommands, MutesToggleAndDerivedTests) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 1000));
  Clip* a = root->SubClip(0);
  EXPECT_FALSE(root->HasPicture());
  a->SetPicture(Surface::Create(4, 4));
  EXPECT_TRUE(a->HasPicture());
  EXPECT_TRUE(root->HasPicture());
  EXPECT_TRUE(root->Visible());
  int flags = 0;
  a->OnCommand(nullptr, 369, &flags);
  EXPECT_EQ(flags, 0x10);
  EXPECT_FALSE(a->Visible());
  EXPECT_FALSE(root->Visible());
  EXPECT_TRUE(root->HasPicture());
  EXPECT_FALSE(root->Audible());
}

// The startup callback receives its lines in the order checked. The window gets timer 1 at 500,
// and the root's worker and tooltip are set up.
TEST_F(ClipPageCommands, RootWithWindowStartsTimerAndReportsStartup) {
  test::TestEnv env;
  test::FakeWindow window;
  std::vector<StringId> lines;
  auto root = Clip::MakeRoot(&window, nullptr, nullptr, [&lines](StringId id) { lines.push_back(id); });
  EXPECT_EQ(lines, (std::vector<StringId>{574, 323, 584, 555, 560, 556, 593, 220}));
  EXPECT_EQ(window.timers.at(1), 500);
  EXPECT_NE(root->GetWorker(), nullptr);
  EXPECT_TRUE(root->ShowTooltip(342, 0, 0, 5, 5));
  EXPECT_EQ(root->Frame()->Tip().text, 342);
  // Destroying the root removes timer 1 from the fake window.
  root.reset();
  EXPECT_EQ(window.timers.count(1), 0u);
}

// A clip lists each child once and holds at most 256. Adding one already listed still returns
// true. A child never listed is refused once the list is full.
TEST_F(ClipPageCommands, ChildrenAreKeptOnceAndAtMost256) {
  std::vector<std::unique_ptr<Element>> elements;  // outlive the clip that lists them
  Clip c;
  for (int i = 0; i < 300; ++i) elements.push_back(std::make_unique<Element>());
  int added = 0;
  for (auto& e : elements) added += c.AddChild(e.get()) ? 1 : 0;
  EXPECT_TRUE(c.AddChild(elements[0].get()));  // already there counts as success
  // At most, not exactly, 256 are accepted from the 300.
  EXPECT_LE(added, 256);
  EXPECT_FALSE(c.AddChild(elements[299].get()));
}

// A generated clip goes in at the current time on lane 0. The existing clip it overlaps moves to
// lane 1, and the new clip becomes the current clip.
TEST_F(ClipPageCommands, NewMediaClipGeneratedClipsAreAddedAtTheCurrentTimeOnLaneZero) {
  test::TestEnv env;
  Factories().generator = CreateGenerator;
  auto root = Clip::MakeDetachedRoot();
  root->SetVideoFormat(80);  // 160 × 120
  root->AddSubClip(test::PlainClip("existing", 0, 5000, 0));
  root->Apply();
  root->SetCurrentTime(1000);
  env.dialogs.Push(ScriptedAnswer::Menu(kTypeGradient));
  int flags = 0;
  ASSERT_TRUE(root->OnCommand(nullptr, 387, &flags));
  ASSERT_EQ(root->SubClipCount(), 2);
  Clip* added = root->SubClip(1);
  EXPECT_EQ(added->Type(), kTypeGradient);
  EXPECT_EQ(added->GetStart(), 1000);
  EXPECT_EQ(added->Record().track, 0);
  EXPECT_EQ(root->SubClip(0)->Record().track, 1);  // it overlapped, so the others moved down
  EXPECT_EQ(root->CurrentClip(), added);
  std::vector<int> offered;
  for (const MenuItem& m : env.dialogs.Asked().back().menu) offered.push_back(m.id);
  EXPECT_EQ(offered, (std::vector<int>{172, 568, 0, 412}));
  // The gradient shows at once: its clip variables make it opaque and full-frame.
  root->SetCurrentTime(1000);
  // kComposeMake writes the output frame buffer that the pixel is read from.
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(root->FrameBuffer(kFrameOutput)->PixelAt(0, 0), 0xFFFEFEFEu);
  // A sub-arrangement is a container with its variables and the name of its type.
  env.dialogs.Push(ScriptedAnswer::Menu(kTypeSubArrangement));
  root->OnCommand(nullptr, 387, &flags);
  Clip* sub = root->SubClip(2);
  EXPECT_TRUE(sub->IsContainer());
  EXPECT_EQ(sub->Name(), "Sub Arrangement");
  // FindById gives an index of 0 or more when the variable is declared.
  EXPECT_GE(sub->Variables().FindById(kVarClipTimeMapper), 0);
  Factories().generator = nullptr;
}

// ffmpeg makes a 12.5 s tone. Imported at 3000, it gets length 12500, and the root grows from
// 10000 to 3000 + 12500 = 15500 to hold it.
TEST_F(ClipPageCommands, ImportVideoClipAddsTheFileAtTheCurrentTimeForItsLength) {
  test::TestEnv env;
  RegisterRenderers();
  const std::string tone = env.Path("tone.wav");
  ASSERT_TRUE(test::MakeWithFfmpeg("-f lavfi -i sine -t 12.5 -c:a pcm_s16le", tone));
  auto root = Clip::MakeDetachedRoot();
  root->SetLength(10000);
  root->Apply();
  root->SetCurrentTime(3000);
  env.dialogs.Push(ScriptedAnswer::File(tone));
  int flags = 0;
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdImportVideoClip, &flags));
  EXPECT_NE(flags, 0);
  ASSERT_EQ(root->SubClipCount(), 1);
  const Clip* added = root->SubClip(0);
  EXPECT_EQ(added->Name(), "tone.wav");
  EXPECT_EQ(added->GetStart(), 3000);
  EXPECT_EQ(added->GetLength(), 12500);
  EXPECT_EQ(added->Record().track, 0);
  EXPECT_EQ(root->GetLength(), 15500);  // the arrangement grew to hold it
  const Question& asked = env.dialogs.Asked().front();
  EXPECT_EQ(asked.caption, "Import Video Clip/Picture");
  EXPECT_EQ(asked.text, "*.avi;*.mov;*.wav;*.png;*.jpg;*.gif;*.bmp;*.mpg;*.mpeg;*.asf;*.tap");

  // A file no reader takes is explained; a cancelled dialog, or a missing file not located, is not.
  const std::string junk = env.WriteFile(env.Path("junk.mov"), "not a movie at all");
  env.dialogs.ClearAsked();
  env.dialogs.Push(ScriptedAnswer::File(junk));
  root->OnCommand(nullptr, kCmdImportVideoClip, &flags);
  // Two questions: the file question and then the explanation.
  ASSERT_EQ(env.dialogs.Asked().size(), 2u);
  EXPECT_EQ(env.dialogs.Asked()[1].text, "no reader accepts " + junk);
  env.dialogs.ClearAsked();
  // No answer is queued, so the file question is the only one asked.
  root->OnCommand(nullptr, kCmdImportVideoClip, &flags);
  EXPECT_EQ(env.dialogs.Asked().size(), 1u);
  // An address cannot be imported yet: the message says so, and nothing is added.
  env.dialogs.ClearAsked();
  // The answer is an http address. The command asks once, explains with a message, and adds
  // nothing.
  env.dialogs.Push(ScriptedAnswer::Text("http://example.invalid/clip.avi"));
  root->OnCommand(nullptr, kCmdImportClipUrl, &flags);
  ASSERT_EQ(env.dialogs.Asked().size(), 2u);
  EXPECT_EQ(env.dialogs.Asked()[0].caption, "Import Clip URL");
  EXPECT_EQ(env.dialogs.Asked()[1].text, "Clips from an address (http://, ftp://) cannot be imported yet.");
  EXPECT_EQ(root->SubClipCount(), 1);
}

// A split movie clip plays exactly what the whole played: every frame around and across the cut composes
// to the same pixels, whether the cut is at the arrangement's current time or the page's command makes it.
TEST_F(ClipPageCommands, SplittingAMovieKeepsEveryFrame) {
  // The 4 s, 25 fps pattern is imported at 500 and shown from 300 ms into the movie. The clip is
  // then split at 1500, and frames are composed at the same times before and after the split.
  test::TestEnv env;
  RegisterRenderers();
  const std::string movie = env.Path("count.mkv");
  ASSERT_TRUE(test::MakeWithFfmpeg("-f lavfi -i testsrc=size=160x120:rate=25 -t 4 -c:v ffv1", movie));
  auto root = Clip::MakeDetachedRoot();
  root->SetVideoFormat(kVideo160x120);
  root->SetCurrentTime(500);
  env.dialogs.Push(ScriptedAnswer::File(movie));
  int flags = 0;
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdImportVideoClip, &flags));
  ASSERT_EQ(root->SubClipCount(), 1);
  root->SubClip(0)->SetOffset(300);  // the clip shows the movie from 300 ms on
  root->Apply();
  // 1480 and 1520 lie half a 40 ms frame either side of the cut, and 0 falls before the clip
  // starts at 500.
  const std::vector<std::int32_t> times = {0, 480, 1000, 1460, 1480, 1500, 1520, 2000, 3000, 4000};
  const auto frames = [&root, &times] {
    std::vector<std::vector<std::uint32_t>> pictures;
    for (std::int32_t t : times) {
      root->SetRootTime(t);
      ComposeArrangement(*root, kComposeMake);
      const Surface& out = *root->FrameBuffer(kFrameOutput);
      std::vector<std::uint32_t> pixels;
      // Every third pixel each way keeps each sample small but spread over the whole frame. For a
      // 160×120 output that is 54 × 40 = 2160 values.
      for (int y = 0; y < out.Height(); y += 3) {
        for (int x = 0; x < out.Width(); x += 3) pixels.push_back(out.PixelAt(x, y));
      }
      pictures.push_back(std::move(pixels));
    }
    return pictures;
  };
  const auto whole = frames();
  // Frames at 1000 and 2000 must differ, or equal frames after the split would prove nothing.
  ASSERT_NE(whole[2], whole[6]) << "the movie moves";
  root->SetRootTime(1500);
  // The split acts on the selected clip.
  root->SelectClip(root->SubClip(0), 0);
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdSplitAtCurrentTime, &flags));
  ASSERT_EQ(root->SubClipCount(), 2);
  EXPECT_EQ(root->SubClip(1)->GetStart(), 1500);
  const auto split = frames();
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(split[i], whole[i]) << "at " << times[i] << " ms";
}

// The page's container commands: a copy of the current clip on its lane, the shaping effects chosen.
TEST_F(ClipPageCommands, DuplicateAndTheShapingEffectsFromThePage) {
  // The duplicate goes in as sub-clip 1 on lane 0, and the original moves to lane 1. The offset
  // menu at root time 400 offers only "set to current time", and choosing it sets the offset to
  // 400.
  test::TestEnv env;
  Factories().generator = CreateGenerator;
  auto root = Clip::MakeDetachedRoot();
  env.dialogs.Push(ScriptedAnswer::Menu(kTypeGradient));
  int flags = 0;
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdNewMediaClip, &flags));
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdDuplicate, &flags));
  ASSERT_EQ(root->SubClipCount(), 2);
  EXPECT_EQ(root->SubClip(1)->Type(), kTypeGradient);
  EXPECT_EQ(root->SubClip(1)->Record().track, 0);
  EXPECT_EQ(root->SubClip(0)->Record().track, 1);
  EXPECT_TRUE(root->OnCommand(nullptr, kCmdWorkWithOpacities, &flags));
  EXPECT_EQ(flags & kResultRedraw, kResultRedraw);
  // The offset menu offers only what changes something.
  Clip& clip = *root->SubClip(0);
  root->SetRootTime(400);
  env.dialogs.ClearAsked();
  env.dialogs.Push(ScriptedAnswer::Menu(kCmdSetToCurrentTime));
  EXPECT_EQ(PageOf(clip)->OffsetMenu(), kResultChanged);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  ASSERT_EQ(env.dialogs.Asked()[0].menu.size(), 1u);
  EXPECT_EQ(env.dialogs.Asked()[0].menu[0].id, kCmdSetToCurrentTime);
  EXPECT_EQ(clip.Offset(), 400);
  Factories().generator = nullptr;
}

// Delete asks first. "No" keeps both clips, yet the command still counts as handled, and "Yes"
// removes the selected clip. Full view sets the view to 0 and the whole length, returning 0 the
// second time because nothing changes.
TEST_F(ClipPageCommands, DeleteAsksThenTakesTheSelectionAndFullViewShowsTheWholeLength) {
  test::TestEnv env;
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(test::PlainClip("kept", 0, 4000, 0));
  root->AddSubClip(test::PlainClip("going", 1000, 2000, 1));
  root->Apply();
  int flags = 0;
  root->SelectClip(root->SubClip(1), 0);
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kNo));
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdDeleteClip, &flags));
  EXPECT_EQ(root->SubClipCount(), 2);
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kYes));
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdDeleteClip, &flags));
  EXPECT_NE(flags & kResultRedraw, 0);
  ASSERT_EQ(root->SubClipCount(), 1);
  EXPECT_EQ(root->SubClip(0)->Name(), "kept");
  EXPECT_EQ(env.dialogs.Asked().size(), 2u);

  root->Record().view_start = 500;
  root->Record().view_span = 1000;
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdFullView, &flags));
  EXPECT_EQ(flags, kResultRedraw);
  EXPECT_EQ(root->Record().view_start, 0);
  EXPECT_EQ(root->Record().view_span, root->GetLength());
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdFullView, &flags));
  EXPECT_EQ(flags, 0);  // already the full view
  // Both are arrangement commands: a plain clip's page leaves them alone.
  EXPECT_FALSE(root->SubClip(0)->OnCommand(nullptr, kCmdDeleteClip, &flags));
  EXPECT_FALSE(root->SubClip(0)->OnCommand(nullptr, kCmdFullView, &flags));
}

// The file is written as a BMP whatever ending the answer had. A 160×120 24-bit image has 480-byte
// rows, which need no padding, so its size is 54 + 480 × 120 = 57654 bytes.
TEST_F(ClipPageCommands, SaveCompositePictureFromTheClipPage) {
  test::TestEnv env;
  RegisterRenderers();
  auto root = Clip::MakeDetachedRoot();
  root->SetVideoFormat(80);
  auto c = test::PlainClip("still", 0, 1000);
  c->DeclareClipVariables(false);
  auto picture = Surface::Create(8, 8);
  FillRectangle(picture.get(), 0, 0, 8, 8, 0x0000FF00u);
  c->SetPicture(std::move(picture));
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  env.dialogs.Push(ScriptedAnswer::File(env.Path("composite.png")));
  int flags = 0;
  ASSERT_TRUE(root->OnCommand(nullptr, 649, &flags));
  ASSERT_TRUE(std::filesystem::exists(env.Path("composite.bmp")));  // the ending is made ".bmp"
  EXPECT_EQ(std::filesystem::file_size(env.Path("composite.bmp")), 54u + 160u * 3 * 120);
  EXPECT_EQ(env.dialogs.Asked().back().text, "*.bmp");
}

TEST_F(ClipPageCommands, AddEffectButtonsOfferTheCatalogueOfTheirChain) {
  test::TestEnv env;
  RegisterRenderers();
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 1000));
  Clip* a = root->SubClip(0);
  int flags = 0;
  env.dialogs.Push(ScriptedAnswer::Menu(103));  // Opacity
  // Each add-effect command offers the catalogue of its own chain and appends the chosen effect to
  // that chain only.
  ASSERT_TRUE(a->OnCommand(nullptr, 366, &flags));
  ASSERT_EQ(a->VideoEffects().Count(), 1);
  EXPECT_EQ(a->VideoEffects().At(0)->Type(), 103);
  env.dialogs.Push(ScriptedAnswer::Menu(142));  // Volume/Pan
  ASSERT_TRUE(a->OnCommand(nullptr, 365, &flags));
  ASSERT_EQ(a->AudioEffects().Count(), 1);
  EXPECT_EQ(a->AudioEffects().At(0)->Type(), 142);
  EXPECT_EQ(PageOf(*a)->ChildCount(), 2);  // both are shown on the clip's page
}

// An Opacity of −1 on the root leaves the made pixel with alpha 0. The composite view still shows
// its colour, drawn opaque. A second repaint, made while another thread holds the output lock,
// shows the last picture instead of waiting.
TEST_F(ClipPageCommands, TheCompositeViewShowsWhatTheMakeWritesEvenWhenItIsTransparent) {
  test::TestEnv env;
  RegisterRenderers();
  test::FakeWindow window;
  window.Resize(400, 300);
  auto root = Clip::MakeRoot(&window, nullptr, nullptr, nullptr);
  root->Hold();  // the test composes on its own thread
  root->SetVideoFormat(kVideo160x120);
  auto still = PlainClip("still", 0, 1000);
  still->DeclareClipVariables(false);
  auto picture = Surface::Create(4, 4);
  FillRectangle(picture.get(), 0, 0, 4, 4, 0xFF3366CCu);
  still->SetPicture(std::move(picture));
  root->AddSubClip(std::move(still));
  // A master Opacity of −1 leaves the made frame with alpha 0 and its colours.
  auto fade = Factories().video_effect(kEffectOpacity, root.get(), nullptr, nullptr);
  fade->Variables().SetKey(kVarOpacity, 0, -1.0);
  root->AppendEffect(true, std::move(fade));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  const std::uint32_t made = root->FrameBuffer(kFrameOutput)->PixelAt(80, 60);
  EXPECT_EQ(made >> 24, 0u);
  root->Layout(0, 0, 400, 300);
  PageOf(*root)->Repaint();
  const Rect view = PageOf(*root)->CompositeRect();
  ASSERT_FALSE(view.IsEmpty());
  // Same colour channels as the made pixel, with the top byte set.
  EXPECT_EQ(window.Page().PixelAt((view.left + view.right) / 2, (view.top + view.bottom) / 2), made | 0xFF000000u);

  // While the worker holds the output (it is making the next picture), a redraw does not wait for it: it
  // shows the picture it showed last.
  std::atomic<bool> held{false};
  std::atomic<bool> done{false};
  // The lock is held until done is set, and it is released when the lambda returns.
  std::thread worker([&] {
    SurfaceLock lock(root->FrameBuffer(kFrameOutput));
    held = true;
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  SetSurfaceLockWait(std::chrono::milliseconds(60000));  // a redraw that waited would hang here
  PageOf(*root)->Repaint();
  EXPECT_EQ(window.Page().PixelAt((view.left + view.right) / 2, (view.top + view.bottom) / 2), made | 0xFF000000u);
  done = true;
  worker.join();
  // The lock wait is set through a free function, not through this root, so it is set back to 1000
  // ms here.
  SetSurfaceLockWait(std::chrono::milliseconds(1000));
  root->Release();
}

// The stored path is written to the preferences, then a restart and a new application and root
// load the picture into the surface manager.
TEST_F(ClipPageCommands, AButtonsStoredSkinPictureIsThereAfterARestart) {
  test::TestEnv env;
  const std::string picture_path = env.Path("apply.bmp");
  auto picture = Surface::Create(3, 2);
  ASSERT_TRUE(SaveSurfaceAsBmp(picture.get(), picture_path));
  RegisterRenderers();
  ASSERT_TRUE(env.Settings().SetSkinPicture(kCmdApply, picture_path));
  env.Settings().WritePreferences(true);
  env.Restart();  // a new run: the stored preferences are not read yet
  test::FakeWindow window;
  Application app(&window, SurfaceManager::Create, 0x409);
  auto root = Clip::MakeRoot(&window, app.Surfaces(), &app, nullptr);
  EXPECT_TRUE(app.Surfaces()->HasPicture(kCmdApply));
  EXPECT_EQ(env.Settings().SkinPicture(kCmdApply), picture_path);
}

// Only the root's page has a help viewer. F1 over a page button shows that button's topic. Help
// Home works from any clip's page, Back returns to the previous topic, and Edit opens the topic
// file. A click on a link follows it, and the close area hides the viewer.
TEST_F(ClipPageCommands, HelpOpensTheViewerOnTheRootsPage) {
  test::TestEnv env;
  RegisterRenderers();
  test::FakeWindow window(800, 600);
  Application app(&window, SurfaceManager::Create, 0x409);
  Control button;  // made before the root, which lists it on its page until the root goes
  auto root = Clip::MakeRoot(&window, app.Surfaces(), &app, nullptr);
  ClipPage* page = PageOf(*root);
  ASSERT_NE(page, nullptr);
  HelpViewer* help = page->Help();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->EditAllowed());
  EXPECT_EQ(help->LocalBase(), env.ProgramDir());
  EXPECT_EQ(help->CurrentTopic(), 0);
  // F1 over a button of the page shows the button's topic.
  ASSERT_TRUE(button.Attach(root.get(), app.Surfaces(), &app, kCmdApply, kCmdApply));
  // F1 arrives as the key argument of WM_KEYUP.
  EXPECT_EQ(button.OnMouse(&window, WM_KEYUP, 0, 0, VK_F1), kResultRedraw);
  EXPECT_EQ(help->CurrentTopic(), kCmdApply);
  EXPECT_EQ(root->Frame()->HelpTopic(), kCmdApply);
  EXPECT_FALSE(help->GetRect().IsEmpty());  // laid out on the page when drawn
  // "Help Home" from any clip's page; "Back" and "Edit" then act on the viewer.
  root->AddSubClip(PlainClip("a", 0, 1000));
  int flags = 0;
  EXPECT_TRUE(root->SubClip(0)->OnCommand(&window, kCmdHelpHome, &flags));
  EXPECT_EQ(flags, kResultRedraw);
  EXPECT_EQ(help->CurrentTopic(), kCmdHelpHome);
  // Back returns to kCmdApply, the topic shown before Help Home.
  EXPECT_TRUE(root->OnCommand(&window, kCmdBack, &flags));
  EXPECT_EQ(help->CurrentTopic(), kCmdApply);
  EXPECT_TRUE(root->OnCommand(&window, kCmdEdit, &flags));
  // env.opened records the file the Edit command opened.
  EXPECT_EQ(env.opened, (std::vector<std::string>{help->TopicFilePath(kCmdApply)}));
  // A click on a link of the page goes to the viewer.
  root->OnCommand(&window, kCmdHelpHome, &flags);
  // The repaint lays out the viewer's lines, so Lines() and TextArea() have positions.
  page->Repaint();
  // When the variable is set, the drawn page is saved as an ARGB32 image at that path. The checks
  // do not depend on it.
  if (const char* shot = std::getenv("CORVEX_HELP_PAGE_SCREENSHOT")) {
    const PageSurface& drawn = window.Page();
    QImage(drawn.Bits(), drawn.Width(), drawn.Height(), drawn.BytePitch(), QImage::Format_ARGB32).save(shot);
  }
  const HelpLine& link = help->Lines().at(1);
  const Rect ta = help->TextArea();
  // Line positions are relative to the text area. The click lands one pixel inside the link's
  // start.
  root->OnMouse(&window, WM_LBUTTONDOWN, ta.left + link.x + 1, ta.top + link.y + 1, 0);
  EXPECT_EQ(help->CurrentTopic(), link.topic);
  // Its close area hides it; the page's own clicks then reach the page again.
  const Rect close = help->CloseArea();
  root->OnMouse(&window, WM_LBUTTONDOWN, close.left + 1, close.top + 1, 0);
  EXPECT_EQ(help->CurrentTopic(), 0);
  EXPECT_TRUE(help->GetRect().IsEmpty());
  // Only the root's page carries a viewer.
  if (ClipPage* sub_page = PageOf(*root->SubClip(0))) {
    EXPECT_EQ(sub_page->Help(), nullptr);
  }
}

}  // namespace
}  // namespace corvex
