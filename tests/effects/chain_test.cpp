/*
 * Tests the menus for adding effects and the menu for each chain entry. They check which items a
 * clip or a root is offered, how AddEffect appends the picked type to the video or audio chain and
 * makes it current, and how the entry menu reorders or deletes effects. Each test owns a TestEnv
 * whose scripted dialogs hold queued menu answers and record every menu shown. So the order is:
 * push the answer, make the call, then inspect Asked(). ChainFixture registers the effects and
 * builds a root holding one sub-arrangement; the tests edit that sub-arrangement's chain.
 */
#include "effects/chain.h"

#include <gtest/gtest.h>

#include "effects/catalogue.h"
#include "effects/effect.h"
#include "effects/registration.h"
#include "model/clip.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

/// The ids of a menu level, 0 for separators.
std::vector<int> Ids(const std::vector<MenuItem>& items) {
  // Only the given level is flattened; submenu ids are not gathered, so tests pass nested levels
  // in explicitly.
  std::vector<int> ids;
  for (const MenuItem& item : items) ids.push_back(item.id);
  return ids;
}

// Returns the first item with that id, or nullptr; the pointer points into `items` and is valid
// only while that vector lives.
const MenuItem* Find(const std::vector<MenuItem>& items, int id) {
  for (const MenuItem& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

// Reads only the video chain, in chain order, which is what the reorder cases compare against.
std::vector<StringId> Types(const Clip& clip) {
  std::vector<StringId> types;
  for (int i = 0; i < clip.VideoEffects().Count(); ++i) types.push_back(clip.VideoEffects().At(i)->Type());
  return types;
}

/// A root with one sub-arrangement whose video chain holds effects of `types`.
struct ChainFixture {
  explicit ChainFixture(std::initializer_list<StringId> types = {}) {
    // Registration happens before any effect is created from a type id below.
    RegisterEffects();
    root->AddSubClip(test::SubArrangement("inner"));
    // The default initializer of `root` has already run before this body, so the sub-arrangement
    // can be added here; `clip` is owned by `root` and lives only as long as the fixture.
    clip = root->SubClip(0);
    // `true` selects the video chain; the effects are built with the clip as owner and appended in
    // the order given.
    for (StringId type : types) clip->AppendEffect(true, CreateVideoEffect(type, clip, nullptr, nullptr));
  }
  std::unique_ptr<Clip> root = Clip::MakeDetachedRoot();
  Clip* clip = nullptr;
};

TEST(AddEffectMenu, ClipsGetEverySubmenuAndTheExtraOutput) {
  test::TestEnv env;
  const auto menu = AddEffectMenu(true, false);
  // Eight top-level entries; the 0 at index 6 is the separator checked below.
  EXPECT_EQ(Ids(menu), (std::vector<int>{105, 75, 77, 251, 442, 271, 0, 182}));
  EXPECT_EQ(menu[0].label, "Basic Effects");
  EXPECT_EQ(Ids(menu[0].submenu), (std::vector<int>{103, 106, 111, 300, 301}));
  EXPECT_EQ(menu[0].submenu[0].label, "Opacity");
  EXPECT_EQ(Ids(menu[1].submenu),
            (std::vector<int>{28, 130, 29, 131, 546, 547, 30, 288, 548, 549, 31, 289, 247, 248, 181, 241, 244, 243}));
  EXPECT_EQ(Ids(menu[2].submenu), (std::vector<int>{78, 149, 72}));
  // Only the size of this submenu is checked, not its ids.
  EXPECT_EQ(menu[3].submenu.size(), 18u);
  EXPECT_EQ(Ids(menu[4].submenu), (std::vector<int>{439, 440, 443, 449}));
  EXPECT_EQ(Ids(menu[5].submenu), (std::vector<int>{282, 266, 297, 419, 675}));
  EXPECT_EQ(Ids(menu[5].submenu[4].submenu), (std::vector<int>{676, 679}));
  EXPECT_EQ(menu[5].submenu[4].label, "Frames");
  EXPECT_TRUE(menu[6].IsSeparator());
  EXPECT_EQ(menu[7].label, "Extra Output");
}

TEST(AddEffectMenu, RootLeavesOutKeysKeySmootherAndExtraOutput) {
  test::TestEnv env;
  // Compared with the clip menu, the root's drops two top-level ids and the separator, and its
  // submenu under 77 loses 78.
  const auto menu = AddEffectMenu(true, true);
  EXPECT_EQ(Ids(menu), (std::vector<int>{105, 77, 251, 442, 271}));
  EXPECT_EQ(Ids(Find(menu, 77)->submenu), (std::vector<int>{149, 72}));
  EXPECT_EQ(Find(menu, 251)->submenu.size(), 18u);
  EXPECT_EQ(Ids(Find(menu, 271)->submenu), (std::vector<int>{282, 266, 297, 419, 675}));

  // The audio menu is the same single entry whether or not the chain belongs to the root.
  for (bool root : {false, true}) {
    const auto audio = AddEffectMenu(false, root);
    EXPECT_EQ(Ids(audio), std::vector<int>{142});
    EXPECT_EQ(audio[0].label, "Volume/Pan");
  }
}

TEST(AddEffect, ChosenTypeIsAppendedAttachedAndCurrent) {
  test::TestEnv env;
  ChainFixture f({106});
  // A non-zero time and a selected first entry let the test see that the new effect takes the
  // clip's time and replaces the selection as current.
  f.root->SetCurrentTime(700);
  f.clip->SelectEffect(false, 0);
  env.dialogs.Push(ScriptedAnswer::Menu(266));
  int flags = 0;
  flags = AddEffect(*f.clip, true);  // the clip page's "Add Video Effect"
  // The same 0x80 value comes back whether or not an effect was added, as the later tests show.
  EXPECT_EQ(flags, 0x80);
  EXPECT_EQ(Types(*f.clip), (std::vector<StringId>{106, 266}));
  TimedObject* added = f.clip->VideoEffects().At(1);
  EXPECT_EQ(f.clip->VideoEffects().Current(), added);
  EXPECT_EQ(f.clip->EffectPanel(), 2);
  EXPECT_EQ(added->Parent(), f.clip);
  EXPECT_EQ(dynamic_cast<Effect*>(added)->Owner(), f.clip);
  EXPECT_EQ(added->CurrentTime(), f.clip->CurrentTime());
  EXPECT_EQ(added->Variables().CurrentTime(), f.clip->CurrentTime());
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  // The menu shown from a clip's video page is exactly the clip menu, not the root's.
  EXPECT_EQ(Ids(env.dialogs.Asked()[0].menu), Ids(AddEffectMenu(true, false)));

  env.dialogs.Push(ScriptedAnswer::Menu(kEffectVolumePan));
  flags = AddEffect(*f.clip, false);  // "Add Audio Effect"
  EXPECT_EQ(flags, 0x80);
  ASSERT_EQ(f.clip->AudioEffects().Count(), 1);
  EXPECT_EQ(f.clip->AudioEffects().Current(), f.clip->AudioEffects().At(0));
  EXPECT_TRUE(dynamic_cast<Effect&>(*f.clip->AudioEffects().At(0)).IsAudio());
  EXPECT_EQ(Ids(env.dialogs.Asked()[1].menu), std::vector<int>{142});
}

TEST(AddEffect, RootOffersItsOwnMenu) {
  test::TestEnv env;
  ChainFixture f;
  env.dialogs.Push(ScriptedAnswer::Menu(103));
  EXPECT_EQ(AddEffect(*f.root, true), 0x80);
  ASSERT_EQ(f.root->VideoEffects().Count(), 1);
  EXPECT_EQ(f.root->VideoEffects().At(0)->Type(), 103);
  EXPECT_EQ(Ids(env.dialogs.Asked()[0].menu), (std::vector<int>{105, 77, 251, 442, 271}));
}

// For 0 nothing is queued, so the dialog runs with no scripted answer; a heading id and an audio
// type id are answered but add nothing. Each of the three attempts still shows one menu.
TEST(AddEffect, NothingIsAddedButTheAnswerIsAlwaysRedraw) {
  test::TestEnv env;
  ChainFixture f;
  // Dismissed, a submenu heading, a type of the other chain.
  for (int answer : {0, 105, 142}) {
    if (answer != 0) env.dialogs.Push(ScriptedAnswer::Menu(answer));
    EXPECT_EQ(AddEffect(*f.clip, true), 0x80) << answer;
  }
  EXPECT_EQ(f.clip->VideoEffects().Count(), 0);
  EXPECT_EQ(env.dialogs.Asked().size(), 3u);

  // Filling the chain to kMaxEffects directly, not through AddEffect, so the next call meets a
  // full chain.
  for (int i = 0; i < kMaxEffects; ++i) {
    ASSERT_TRUE(f.clip->AppendEffect(true, CreateVideoEffect(103, f.clip, nullptr, nullptr)));
  }
  env.dialogs.ClearAsked();
  env.dialogs.Push(ScriptedAnswer::Menu(106));
  EXPECT_EQ(AddEffect(*f.clip, true), 0x80);
  EXPECT_EQ(f.clip->VideoEffects().Count(), kMaxEffects);
  EXPECT_TRUE(env.dialogs.Asked().empty());  // a full chain offers no menu
  // The queued answer stays unused because no menu was shown.
  EXPECT_EQ(env.dialogs.Pending(), 1u);
}

TEST(EffectChainMenu, OffersOnlyTheMovesThatExist) {
  test::TestEnv env;
  struct Case {
    int index, count;
    std::vector<int> ids;
  };
  // Per the cases, 33 and 37 appear only when the entry has one before it, 34 and 35 only when it
  // has one after it; the separator and 36 (Delete) are always there.
  const Case cases[] = {
      {0, 5, {34, 35, 0, 36}},
      {2, 5, {33, 37, 34, 35, 0, 36}},
      {4, 5, {33, 37, 0, 36}},
      {0, 1, {0, 36}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ids(EffectChainEntryMenu(c.index, c.count)), c.ids) << c.index << " of " << c.count;
  }
  EXPECT_EQ(EffectChainEntryMenu(2, 5)[0].label, "First");
  EXPECT_EQ(EffectChainEntryMenu(2, 5).back().label, "Delete");
}

TEST(EffectChainMenu, MovesAndDeletes) {
  test::TestEnv env;
  // Five entries 1 … 5, told apart by their types.
  constexpr StringId e1 = 103, e2 = 106, e3 = 111, e4 = 300, e5 = 301;
  struct Case {
    int index;
    int command;
    std::vector<StringId> order;
  };
  // The last case queues no answer, so the menu is dismissed and the order must stay as built.
  const Case cases[] = {
      {2, kCmdChainFirst, {e3, e1, e2, e4, e5}}, {2, kCmdChainSooner, {e1, e3, e2, e4, e5}},
      {2, kCmdChainLater, {e1, e2, e4, e3, e5}}, {2, kCmdChainLast, {e1, e2, e4, e5, e3}},
      {2, kCmdChainDelete, {e1, e2, e4, e5}},    {0, kCmdChainLast, {e2, e3, e4, e5, e1}},
      {4, kCmdChainFirst, {e5, e1, e2, e3, e4}}, {3, 0, {e1, e2, e3, e4, e5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.command));
    // A fresh fixture for each case keeps earlier moves from carrying over.
    ChainFixture f({e1, e2, e3, e4, e5});
    // The entry is captured before the command so its identity can be checked at its new place.
    TimedObject* chosen = f.clip->VideoEffects().At(c.index);
    if (c.command != 0) env.dialogs.Push(ScriptedAnswer::Menu(c.command));
    const int flags = EffectChainMenu(*f.clip, true, c.index);
    EXPECT_NE(flags & 0x80, 0);
    EXPECT_EQ(Types(*f.clip), c.order);
    EXPECT_EQ(Ids(env.dialogs.Asked().back().menu), Ids(EffectChainEntryMenu(c.index, 5)));
    // The entry is current; after a delete the first remaining one is.
    EXPECT_EQ(f.clip->VideoEffects().Current(), c.command == kCmdChainDelete ? f.clip->VideoEffects().At(0) : chosen);
  }
}

TEST(EffectChainMenu, AudioChainAndBadIndexes) {
  test::TestEnv env;
  ChainFixture f;
  f.clip->AppendEffect(false, CreateAudioEffect(kEffectVolumePan, f.clip, nullptr, nullptr));
  // Index 0 on the empty video chain and index 1 past the one-entry audio chain both return 0
  // without showing a menu.
  EXPECT_EQ(EffectChainMenu(*f.clip, true, 0), 0);
  EXPECT_EQ(EffectChainMenu(*f.clip, false, 1), 0);
  EXPECT_TRUE(env.dialogs.Asked().empty());
  env.dialogs.Push(ScriptedAnswer::Menu(kCmdChainDelete));
  EffectChainMenu(*f.clip, false, 0);
  EXPECT_EQ(f.clip->AudioEffects().Count(), 0);
  // Deleting the only entry leaves no current effect.
  EXPECT_EQ(f.clip->AudioEffects().Current(), nullptr);
}

}  // namespace
}  // namespace corvex
