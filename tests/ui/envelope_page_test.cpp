// The envelope commands on the clip page: the command table, the envelope's menus and the release drag.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ids.h"
#include "model/envelope.h"
#include "render/registry.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"
#include "ui/clip_page.h"
#include "ui/import_command.h"

namespace corvex {
namespace {

using test::PlainClip;

// Registering the clip pages first lets PageOf find a page for each root; env_ supplies the
// scripted dialogs and the test paths.
class EnvelopePage : public ::testing::Test {
 protected:
  EnvelopePage() { RegisterClipPages(); }
  test::TestEnv env_;
};

// Collects the key values in key order and ignores their times.
std::vector<double> ValuesOf(const Variable& v) {
  std::vector<double> values;
  for (int i = 0; i < v.KeyCount(); ++i) values.push_back(v.KeyAt(i).value);
  return values;
}

// The ids of the items a question offered, in the order they were offered.
std::vector<int> MenuIds(const Question& asked) {
  std::vector<int> ids;
  for (const MenuItem& m : asked.menu) ids.push_back(m.id);
  return ids;
}

// Invert maps each value v to 1 − v (0.25 → 0.75), Full Range stretches the keys so the lowest
// becomes 0 and the highest 1, and an Invert with no keys is still handled but reports no flags.
TEST_F(EnvelopePage, TheCommandTableRunsOfferedCommandsOnArrangements) {
  struct Case {
    const char* what;
    StringId command;
    std::vector<double> keys;
    bool handled;
    int flags;
    std::vector<double> after;
  } cases[] = {
      {"Invert", kCmdInvert, {0.25, 1.0}, true, kResultRedraw, {0.75, 0.0}},
      {"Full Range", kCmdFullRange, {0.25, 0.5, 0.75}, true, kResultRedraw, {0.0, 0.5, 1.0}},
      {"Invert without keys: not offered", kCmdInvert, {}, true, 0, {}},
      {"a release of the last drag (none yet: 0 ms)", kCmdForwardRelease, {1.0, 0.0}, true, kResultRedraw, {1.0, 0.0}},
  };
  for (const Case& c : cases) {
    auto root = Clip::MakeDetachedRoot();
    // Keys are placed 500 ms apart, starting at 0.
    for (std::size_t i = 0; i < c.keys.size(); ++i) root->Envelope().SetKey(static_cast<int>(500 * i), c.keys[i]);
    // Starting at -1 shows whether the handler wrote flags at all, since the no-keys case expects
    // 0.
    int flags = -1;
    EXPECT_EQ(root->OnCommand(nullptr, c.command, &flags), c.handled) << c.what;
    EXPECT_EQ(flags, c.flags) << c.what;
    EXPECT_EQ(ValuesOf(root->Envelope()), c.after) << c.what;
  }
  // The commands belong to arrangements: a plain clip does not handle them.
  auto plain = PlainClip("p", 0, 1000);
  plain->Envelope().SetKey(0, 0.25);
  int flags = 0;
  // A plain clip returns false and leaves its key untouched.
  EXPECT_FALSE(plain->OnCommand(nullptr, kCmdInvert, &flags));
  EXPECT_EQ(plain->Envelope().KeyAt(0).value, 0.25);
}

TEST_F(EnvelopePage, TheEnvelopeMenuOffersWhatTheEnvelopeAllows) {
  auto root = Clip::MakeDetachedRoot();
  ClipPage* page = PageOf(*root);
  ASSERT_NE(page, nullptr);
  // Nothing to offer: no menu at all.
  EXPECT_EQ(page->EnvelopeMenu(), 0);
  EXPECT_TRUE(env_.dialogs.Asked().empty());
  root->Envelope().SetKey(0, 0.2);
  root->Envelope().SetKey(1000, 0.9);
  env_.dialogs.Push(ScriptedAnswer::Menu(kCmdInvert));
  EXPECT_EQ(page->EnvelopeMenu(), kResultRedraw);
  ASSERT_EQ(env_.dialogs.Asked().size(), 1u);
  // With two keys the menu offers Invert and Full Range, and the chosen Invert turns 0.2 into 0.8
  // and 0.9 into 0.1.
  EXPECT_EQ(MenuIds(env_.dialogs.Asked()[0]), (std::vector<int>{kCmdInvert, kCmdFullRange}));
  EXPECT_EQ(env_.dialogs.Asked()[0].menu[0].label, "Invert");
  EXPECT_NEAR(root->Envelope().KeyAt(0).value, 0.8, 1e-12);
  EXPECT_NEAR(root->Envelope().KeyAt(1).value, 0.1, 1e-12);
  // Cancelled: nothing happens.
  env_.dialogs.Push(ScriptedAnswer::Cancel());
  // A cancelled menu returns 0 and leaves the keys as they were.
  EXPECT_EQ(page->EnvelopeMenu(), 0);
  EXPECT_NEAR(root->Envelope().KeyAt(0).value, 0.8, 1e-12);
}

TEST_F(EnvelopePage, ADragSetsTheReleaseTimeAtTheStripsScale) {
  struct Case {
    const char* what;
    std::int32_t span;
    int dx;
    int width;
    StringId chosen;
    std::int32_t release;
    std::vector<double> after;
  } cases[] = {
      {"forward", 8000, 100, 1000, kCmdForwardRelease, 800, {1.0, 0.375, 0.0}},
      {"leftward, backward", 8000, -100, 1000, kCmdBackwardRelease, 800, {1.0, 0.0, 0.0}},
      {"both ways", 4000, 250, 1000, kCmdBidirectionalRelease, 1000, {1.0, 0.5, 0.0}},
      {"zero width changes nothing", 8000, 0, 1000, kCmdBidirectionalRelease, 0, {1.0, 0.0, 0.0}},
      // Before the page has a visible span, the strip stands for the whole length.
      {"no span yet", 0, 100, 1000, kCmdForwardRelease, 1000, {1.0, 0.5, 0.0}},
  };
  // The release equals |dx| / width × span: 100/1000 × 8000 = 800, and 250/1000 × 4000 = 1000;
  // with a span of 0 the length of 10000 is used, which gives 1000.
  for (const Case& c : cases) {
    auto root = Clip::MakeDetachedRoot();
    root->SetLength(10000);
    root->Record().view_span = c.span;
    root->Envelope().SetKey(0, 1.0);
    // With keys of 1.0 at 0 and 0.0 at 500, a forward release of 800 gives the middle key 1 −
    // 500/800 = 0.375, and a release of 1000 gives 0.5; a backward release leaves it at 0.
    root->Envelope().SetKey(500, 0.0);
    root->Envelope().SetKey(2000, 0.0);
    ClipPage* page = PageOf(*root);
    env_.dialogs.ClearAsked();
    env_.dialogs.Push(ScriptedAnswer::Menu(c.chosen));
    // The return value is not used here; the release is read back through ReleaseTime.
    page->EnvelopeDragMenu(c.dx, c.width);
    EXPECT_EQ(page->ReleaseTime(), c.release) << c.what;
    ASSERT_EQ(env_.dialogs.Asked().size(), 1u) << c.what;
    EXPECT_EQ(MenuIds(env_.dialogs.Asked()[0]),
              (std::vector<int>{kCmdForwardRelease, kCmdBackwardRelease, kCmdBidirectionalRelease}));
    const std::vector<double> got = ValuesOf(root->Envelope());
    ASSERT_EQ(got.size(), c.after.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.after[i], 1e-12) << c.what << " key " << i;
  }
  // Without keys there is nothing to release: no menu.
  auto root = Clip::MakeDetachedRoot();
  env_.dialogs.ClearAsked();
  // With no keys the drag returns 0 and nothing is asked.
  EXPECT_EQ(PageOf(*root)->EnvelopeDragMenu(100, 1000), 0);
  EXPECT_TRUE(env_.dialogs.Asked().empty());
}

TEST_F(EnvelopePage, ASubClipsOpacityGoesToTheClipStripAndBack) {
  RegisterRenderers();
  auto root = Clip::MakeDetachedRoot();
  root->SetLength(10000);
  root->SetAutoAdjust(false);
  root->Record().make_end = 10000;
  auto clip = PlainClip("c", 2000, 3000);
  clip->DeclareClipVariables(false);
  Clip* c = clip.get();
  root->AddSubClip(std::move(clip));
  // The opacity effect is added to the video chain and selected, so Current() returns it.
  c->AppendEffect(true, Factories().video_effect(kEffectOpacity, c, nullptr, nullptr));
  c->SelectEffect(true, 0);
  root->Apply();
  root->SetRootTime(2500);
  VariableSet& effect = c->Effects(true).Current()->Variables();
  // Opacity keys at 100 and 900 with values −1 and 1 show up on the strip at 2100 and 2900 with
  // values 0 and 1.
  effect.SetKey(kVarOpacity, 100, -1.0);
  effect.SetKey(kVarOpacity, 900, 1.0);
  ClipPage* page = PageOf(*root);

  // "To Clip Strip": the envelope gets 0 and 1 at the arrangement's times of the keys.
  env_.dialogs.Push(ScriptedAnswer::Menu(kCmdToClipStrip));
  EXPECT_NE(page->SubClipEnvelopeMenu(*c), 0);
  // Before any copy, the menu offers only To Clip Strip and Reset Envelope; afterwards From Clip
  // Strip is listed first.
  EXPECT_EQ(MenuIds(env_.dialogs.Asked().back()), (std::vector<int>{kCmdToClipStrip, kCmdResetEnvelope}));
  const Variable& envelope = root->Envelope();
  ASSERT_EQ(envelope.KeyCount(), 2);
  EXPECT_EQ(envelope.KeyAt(0).time, 2100);
  EXPECT_EQ(envelope.KeyAt(1).time, 2900);
  EXPECT_EQ(ValuesOf(envelope), (std::vector<double>{0.0, 1.0}));

  // Reshaped and copied back later on the time line: the key that falls before the clip's start is dropped.
  root->Envelope().SetKey(1500, 0.5);
  // Invert swaps the copied 0 and 1, so they come back as opacity 1 and −1, and the 0.5 key at
  // 1500 falls before the clip and is dropped.
  root->OnCommand(nullptr, kCmdInvert, nullptr);
  env_.dialogs.Push(ScriptedAnswer::Menu(kCmdFromClipStrip));
  EXPECT_NE(page->SubClipEnvelopeMenu(*c), 0);
  EXPECT_EQ(MenuIds(env_.dialogs.Asked().back()),
            (std::vector<int>{kCmdFromClipStrip, kCmdToClipStrip, kCmdResetEnvelope}));
  const Variable* opacity = effect.ById(kVarOpacity);
  ASSERT_EQ(opacity->KeyCount(), 2);
  EXPECT_EQ(opacity->KeyAt(0).time, 100);
  EXPECT_EQ(opacity->KeyAt(1).time, 900);
  EXPECT_EQ(ValuesOf(*opacity), (std::vector<double>{1.0, -1.0}));
  EXPECT_TRUE(root->Pending());

  // "Reset Envelope" through the command table acts on the current clip.
  int flags = 0;
  ASSERT_TRUE(root->OnCommand(nullptr, kCmdResetEnvelope, &flags));
  // A reset reports both changed and redraw and removes every opacity key.
  EXPECT_EQ(flags, kResultChanged | kResultRedraw);
  EXPECT_EQ(opacity->KeyCount(), 0);
}

TEST_F(EnvelopePage, GetAudioEnvelopeHearsTheImportedSound) {
  RegisterRenderers();
  const std::string tone = env_.Path("beeps.wav");
  // 200 ms of tone, 100 ms of silence, 200 ms of tone.
  ASSERT_TRUE(test::MakeWithFfmpeg(
      "-f lavfi -i \"aevalsrc=0.8*sin(2*PI*1000*t)*(lt(t\\,0.2)+gte(t\\,0.3)):s=44100:d=0.5\" -c:a pcm_s16le", tone));
  auto root = Clip::MakeDetachedRoot();
  root->Apply();
  std::string reason;
  ASSERT_NE(ImportClipInto(*root, tone, &reason), 0) << reason;
  // A key is set first because an envelope without keys gets no menu at all, as the empty-envelope
  // test shows.
  root->Envelope().SetKey(0, 0.5);
  env_.dialogs.Push(ScriptedAnswer::Menu(kCmdGetAudioEnvelope));
  EXPECT_NE(PageOf(*root)->EnvelopeMenu(), 0);
  EXPECT_EQ(MenuIds(env_.dialogs.Asked().back()), (std::vector<int>{kCmdInvert, kCmdFullRange, kCmdGetAudioEnvelope}));
  const Variable& envelope = root->Envelope();
  // 0 to 495 in steps of 15 ms gives 495/15 + 1 = 34 keys.
  ASSERT_EQ(envelope.KeyCount(), 34);  // 0, 15, … 495
  // 90 ms and 390 ms fall inside the two tones, and 240 ms falls in the silence between 200 ms and
  // 300 ms.
  EXPECT_NEAR(envelope.ValueAt(90), 1.0, 0.002);
  EXPECT_EQ(envelope.ValueAt(240), 0.0);
  EXPECT_NEAR(envelope.ValueAt(390), 1.0, 0.002);
}

}  // namespace
}  // namespace corvex
