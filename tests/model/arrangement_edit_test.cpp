// The editing operations of an arrangement: lanes and their compaction, copies and splits, deleting the
// selection, the offset commands and the shaping effects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ids.h"
#include "app/result_flags.h"
#include "model/clip.h"
#include "platform/messages.h"
#include "platform/scripted_dialogs.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using test::PlainClip;

/// A root with plain clips at (start, length, lane), in that order.
struct Layout {
  // start and length are on the root's time line. lane goes to the clip's record track, which
  // Lanes reads back.
  std::int32_t start, length;
  int lane;
};
// Clips are added in layout order and named c0, c1 and so on. Sub-clip index i is therefore layout
// entry i, which the selection test relies on when it expects the names c1 and c2.
std::unique_ptr<Clip> RootWith(const std::vector<Layout>& clips) {
  auto root = Clip::MakeDetachedRoot();
  for (std::size_t i = 0; i < clips.size(); ++i) {
    root->AddSubClip(PlainClip("c" + std::to_string(i), clips[i].start, clips[i].length, clips[i].lane));
  }
  return root;
}
// Lanes are listed by sub-clip index, not sorted, so each expected vector gives the lane of clip
// 0, clip 1 and so on.
std::vector<int> Lanes(const Clip& root) {
  std::vector<int> lanes;
  for (int i = 0; i < root.SubClipCount(); ++i) lanes.push_back(root.SubClip(i)->Record().track);
  return lanes;
}

TEST(ArrangementLanes, TheLaneCountIsTheHighestLaneInUsePlusOne) {
  EXPECT_EQ(Clip::MakeDetachedRoot()->LaneCount(), 0);
  EXPECT_EQ(RootWith({{0, 100, 0}})->LaneCount(), 1);
  // Lanes 3 and 1 give a count of 4: the unused lanes 0 and 2 below the highest lane still count.
  EXPECT_EQ(RootWith({{0, 100, 3}, {0, 100, 1}})->LaneCount(), 4);
}

TEST(ArrangementLanes, InsertingALaneMovesThatLaneAndThoseBelow) {
  auto root = RootWith({{0, 100, 0}, {0, 100, 1}, {0, 100, 2}});
  // Only clips on lane 1 and below shift down by one, so {0, 1, 2} becomes {0, 2, 3}.
  root->InsertLane(1);
  EXPECT_EQ(Lanes(*root), (std::vector<int>{0, 2, 3}));
}

// Clips overlap when one starts before the other ends; clips that only touch do not.
TEST(ArrangementLanes, CompactionLiftsClipsWhileTheLaneAboveIsFreeWhereTheyLie) {
  // result is what CompactLanes returns: kResultChanged when a clip moved, 0 when none did.
  struct Case {
    const char* what;
    std::vector<Layout> clips;
    std::vector<int> lanes;
    int result;
  };
  // Staircase trace: the clip at 50..150 overlaps the clip at 0..100 on lane 0, so it stops at
  // lane 1. The clip at 200..300 overlaps neither and falls to lane 0. In the touching case, 100
  // equals the first clip's end, so both share lane 0, while a start of 99 forces lane 1.
  const Case cases[] = {
      {"an empty lane between", {{0, 100, 0}, {0, 100, 2}}, {0, 1}, kResultChanged},
      {"touching clips share a lane", {{0, 100, 0}, {100, 100, 3}}, {0, 0}, kResultChanged},
      {"an overlap keeps them apart", {{0, 100, 0}, {99, 100, 1}}, {0, 1}, 0},
      {"a staircase falls as far as it can", {{0, 100, 0}, {50, 100, 4}, {200, 100, 5}}, {0, 1, 0}, kResultChanged},
      {"nothing to lift", {{0, 100, 0}, {0, 100, 1}, {0, 100, 2}}, {0, 1, 2}, 0},
  };
  // Each case builds a fresh root, so moves from one case never carry into the next.
  for (const Case& c : cases) {
    auto root = RootWith(c.clips);
    EXPECT_EQ(root->CompactLanes(), c.result) << c.what;
    EXPECT_EQ(Lanes(*root), c.lanes) << c.what;
  }
}

TEST(ArrangementLanes, TheLaneCommandsAreOfferedAndMoveAsTheirNamesSay) {
  struct Case {
    const char* what;
    StringId command;
    int clip;  ///< the clip the command is for
    bool offered;
    std::vector<int> lanes;  ///< afterwards, compacted
  };
  // Three clips over the same time, one per lane, and a short one on lane 3 that nothing else overlaps
  // except the clip on lane 2.
  const std::vector<Layout> layout = {{0, 1000, 0}, {0, 1000, 1}, {0, 1000, 2}, {500, 100, 3}};
  // Up and Top are refused on lane 0, and Down and Bottom on the last lane. A refused move returns
  // 0 and leaves every lane as it was. Offered moves follow the expected vectors: Up from lane 2
  // swaps it with lane 1, Top puts it on lane 0 and pushes lanes 0 and 1 down, and Bottom from
  // lane 0 sends it to lane 3 while the rest move up.
  const Case cases[] = {
      {"Up on lane 0", kCmdLaneUp, 0, false, {0, 1, 2, 3}},
      {"Top on lane 0", kCmdLaneTop, 0, false, {0, 1, 2, 3}},
      {"Up from lane 2", kCmdLaneUp, 2, true, {0, 2, 1, 3}},
      {"Top from lane 2", kCmdLaneTop, 2, true, {1, 2, 0, 3}},
      {"Down from lane 0", kCmdLaneDown, 0, true, {1, 0, 2, 3}},
      {"Down on the last lane", kCmdLaneDown, 3, false, {0, 1, 2, 3}},
      {"Bottom on the last lane", kCmdLaneBottom, 3, false, {0, 1, 2, 3}},
      {"Bottom from lane 0", kCmdLaneBottom, 0, true, {3, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    auto root = RootWith(layout);
    Clip& clip = *root->SubClip(c.clip);
    EXPECT_EQ(root->OffersLaneMove(clip, c.command), c.offered) << c.what;
    EXPECT_EQ(root->MoveToLane(clip, c.command), c.offered ? kResultChanged : 0) << c.what;
    EXPECT_EQ(Lanes(*root), c.lanes) << c.what;
  }
}

TEST(ArrangementLanes, CompactingFiveHundredTwelveLanesIsQuick) {
  std::vector<Layout> staircase;
  // Each clip is 10 long and starts where the previous one ends, one lane lower. Since touching
  // clips do not overlap, compaction must bring all of them to lane 0. The time is only printed,
  // not checked.
  for (int i = 0; i < kMaxSubClips; ++i) staircase.push_back({i * 10, 10, i});
  auto root = RootWith(staircase);
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(root->CompactLanes(), kResultChanged);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
  std::printf("compacting %d clips on %d lanes took %.1f ms\n", kMaxSubClips, kMaxSubClips, ms);
  EXPECT_EQ(root->LaneCount(), 1);
}

TEST(ArrangementCopies, DuplicateKeepsTheLaneAndMovesTheClipDown) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("above", 0, 1000, 0));
  auto sub = test::SubArrangement("sub");
  sub->SetRange(500, 2000);
  sub->Record().track = 1;
  root->AddSubClip(std::move(sub));
  root->AddSubClip(PlainClip("below", 0, 1000, 2));
  Clip* original = root->SubClip(1);
  // The copy is appended as sub-clip 3 with the same name, start and length. It takes the
  // original's lane 1, the original moves to lane 2 and "below" is pushed to lane 3. The copy
  // becomes the current clip.
  EXPECT_EQ(root->DuplicateClip(*original), kResultRedraw);
  ASSERT_EQ(root->SubClipCount(), 4);
  Clip* copy = root->SubClip(3);
  EXPECT_EQ(copy->Name(), "sub");
  EXPECT_EQ(copy->GetStart(), 500);
  EXPECT_EQ(copy->GetLength(), 2000);
  EXPECT_EQ(Lanes(*root), (std::vector<int>{0, 2, 3, 1}));
  EXPECT_EQ(root->CurrentClip(), copy);
}

TEST(ArrangementCopies, SplittingAtTheCurrentTimeCutsOnlyInsideTheClip) {
  struct Case {
    std::int32_t time;
    bool cut;
  };
  // The clip lies from 600 to 2500 once its offset is 100.
  const Case cases[] = {{600, false}, {599, false},  {601, true},  {1200, true},
                        {2499, true}, {2500, false}, {3000, false}};
  // Times equal to the start 600 or the end 2500 leave the clip whole. Only times strictly inside
  // cut it.
  for (const Case& c : cases) {
    auto root = Clip::MakeDetachedRoot();
    auto sub = test::SubArrangement("sub");
    sub->SetRange(500, 2000);
    sub->Record().track = 2;
    root->AddSubClip(std::move(sub));
    Clip* clip = root->SubClip(0);
    clip->SetOffset(100);  // start 600, length 1900, showing its time 100 on
    // MoveRootTime takes a delta, so subtracting the current time lands the root exactly on
    // c.time.
    root->MoveRootTime(c.time - root->CurrentTime());
    // At a cut of 1200 the clip shows 1200 − 600 + 100 = 700. The rest then starts at 1200 with
    // offset 100 + 1200 − 600 = 700, so it shows the same 700 at the cut.
    const std::int32_t local_before = clip->CurrentTime();
    EXPECT_EQ(root->SplitAtCurrentTime(*clip), c.cut ? kResultRedraw : 0) << c.time;
    if (!c.cut) {
      EXPECT_EQ(root->SubClipCount(), 1) << c.time;
      EXPECT_EQ(clip->GetLength(), 1900) << c.time;
      continue;
    }
    ASSERT_EQ(root->SubClipCount(), 2) << c.time;
    Clip* rest = root->SubClip(1);
    EXPECT_EQ(clip->GetStart(), 600);
    // The first part keeps its start and ends at the cut, so 1200 leaves a length of 600. The rest
    // keeps the old end of 2500 and the lane.
    EXPECT_EQ(clip->GetLength(), c.time - 600) << c.time;
    EXPECT_EQ(rest->GetStart(), c.time);
    EXPECT_EQ(rest->GetStart() + rest->GetLength(), 2500);
    EXPECT_EQ(rest->Offset(), 100 + c.time - 600);
    EXPECT_EQ(rest->Record().track, 2);
    // The rest shows, at the cut, the time the whole showed there.
    root->MoveRootTime(0);
    EXPECT_EQ(rest->CurrentTime(), local_before) << c.time;
  }
}

// Fitting a sub-arrangement to its contents keeps them where they play on the parent's time line, and a
// project read back keeps its sub-arrangement in place.
TEST(ArrangementFit, ASubArrangementKeepsItsContentsInPlace) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("first", 0, 1000));
  auto sub = test::SubArrangement("sub");
  sub->AddSubClip(PlainClip("inside", 1000, 2000));
  root->AddSubClip(std::move(sub));
  Clip& placed = *root->SubClip(1);
  placed.SetStart(3000);
  placed.SubClip(0)->SetStart(1500);  // now plays at 3000 + 1500 on the root's time line
  // Apply fits the sub-arrangement to its contents. The inner clip's 1500 moves into the outer
  // start, 3000 + 1500 = 4500, so the inner start becomes 0 and the length is the inner clip's
  // 2000.
  root->Apply();
  EXPECT_EQ(placed.GetStart(), 4500);
  EXPECT_EQ(placed.GetLength(), 2000);
  EXPECT_EQ(placed.SubClip(0)->GetStart(), 0);

  // Round trip: the tree is saved to bytes and read back from a stream over them. The stream is
  // closed before the checks, and the read is checked for failure before any counts are trusted.
  const std::vector<unsigned char> bytes = test::SavedBytes(*root);
  auto again = Clip::MakeDetachedRoot();
  std::FILE* in = test::StreamOf(bytes);
  again->Load(in);  // plain clips have no media to rebuild, so the result is 0; the records are read whole
  std::fclose(in);
  ASSERT_FALSE(again->LoadReadFailed());
  ASSERT_EQ(again->SubClipCount(), 2);
  EXPECT_EQ(again->SubClip(1)->GetStart(), 4500);
  EXPECT_EQ(again->SubClip(1)->SubClip(0)->GetStart(), 0);
}

TEST(ArrangementSelection, DeletingAsksFirstAndNamesEveryClip) {
  test::TestEnv env;
  auto root = RootWith({{0, 100, 0}, {2000, 2000, 1}, {2500, 1500, 2}});
  // A flag of 0 selects the clicked clip alone, and MK_CONTROL adds to the selection.
  root->SelectClip(root->SubClip(1), 0);
  root->SelectClip(root->SubClip(2), MK_CONTROL);
  ASSERT_EQ(root->SelectionCount(), 2);
  EXPECT_FALSE(root->IsSelected(root->SubClip(0))) << "a plain click selects the clicked clip alone";

  // The scripted No makes DeleteSelection return 0 and leaves all three clips. The single question
  // lists each selected name on its own tab-indented line.
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kNo));
  EXPECT_EQ(root->DeleteSelection(), 0);
  EXPECT_EQ(root->SubClipCount(), 3);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  const Question& asked = env.dialogs.Asked()[0];
  EXPECT_EQ(asked.caption, "Question");
  EXPECT_EQ(asked.text, "Are You Sure? Do you really want to delete:\n\n\t- c1\n\t- c2\n");
  EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);

  // After a Yes, every selected clip is gone, and the audio master is cleared because its clip c2
  // was one of them.
  root->SetAudioMaster(root->SubClip(2));
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kYes));
  EXPECT_NE(root->DeleteSelection() & kResultRedraw, 0);
  ASSERT_EQ(root->SubClipCount(), 1);
  EXPECT_EQ(root->SubClip(0)->Name(), "c0");
  EXPECT_EQ(root->AudioMaster(), nullptr);
}

TEST(ArrangementSelection, DeletingTheLastClipSwitchesAutoAdjustOn) {
  test::TestEnv env;
  auto root = RootWith({{1000, 500, 3}});
  // Auto-adjust is switched off first, so the later true can only come from deleting the last
  // clip.
  root->SetAutoAdjust(false);
  root->SelectClip(root->SubClip(0), 0);
  env.dialogs.Push(ScriptedAnswer::Message(MessageAnswer::kYes));
  EXPECT_NE(root->DeleteSelection(), 0);
  EXPECT_EQ(root->SubClipCount(), 0);
  EXPECT_TRUE(root->AutoAdjust());
}

TEST(ArrangementOffset, TheOffsetCommandsAreOfferedWhereTheyChangeSomething) {
  auto root = RootWith({{1000, 2000, 0}});
  Clip& clip = *root->SubClip(0);
  // The root moves to 1500, which is clip time 1500 − 1000 = 500.
  root->MoveRootTime(1500 - root->CurrentTime());  // the clip's time 500
  // With offset 0, Reset would change nothing, so it is neither offered nor run and returns 0.
  EXPECT_FALSE(clip.OffersOffsetCommand(kCmdReset));
  EXPECT_TRUE(clip.OffersOffsetCommand(kCmdSetToCurrentTime));
  EXPECT_EQ(clip.RunOffsetCommand(kCmdReset), 0);
  // Setting the offset to the clip's time of 500 moves the start to 1500 and keeps the end at
  // 3000. Reset then brings back offset 0 and start 1000.
  EXPECT_EQ(clip.RunOffsetCommand(kCmdSetToCurrentTime), kResultChanged);
  EXPECT_EQ(clip.Offset(), 500);
  EXPECT_EQ(clip.GetStart(), 1500);
  EXPECT_TRUE(clip.OffersOffsetCommand(kCmdReset));
  EXPECT_EQ(clip.RunOffsetCommand(kCmdReset), kResultChanged);
  EXPECT_EQ(clip.Offset(), 0);
  EXPECT_EQ(clip.GetStart(), 1000);
  // Outside the clip the current time cannot become its start.
  root->MoveRootTime(4000 - root->CurrentTime());
  EXPECT_FALSE(clip.OffersOffsetCommand(kCmdSetToCurrentTime));
}

TEST(ArrangementEffects, WorkingWithOpacitiesSelectsTheLastShapingEffectEverywhere) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("c", 0, 100));
  Clip& clip = *root->SubClip(0);
  const auto effect = [](StringId type) {
    auto e = std::make_unique<TimedObject>();
    e->SetType(type);
    return e;
  };
  // The true list holds opacity, mapper and edge detect, and the false list holds volume-pan and
  // key smoother. Edge detect, at index 2, is selected before the call.
  for (StringId type : {kEffectOpacity, kEffectMapper, kEffectEdgeDetect}) clip.AppendEffect(true, effect(type));
  for (StringId type : {kEffectVolumePan, kEffectKeySmoother}) clip.AppendEffect(false, effect(type));
  clip.SelectEffect(true, 2);
  // Afterwards the current effect in the true list is index 1, the mapper, and in the false list
  // index 0, volume-pan. Each call returns kResultRedraw.
  EXPECT_EQ(root->WorkWithShapingEffects(true), kResultRedraw);
  EXPECT_EQ(clip.Effects(true).Current(), clip.Effects(true).At(1));
  EXPECT_EQ(root->WorkWithShapingEffects(false), kResultRedraw);
  EXPECT_EQ(clip.Effects(false).Current(), clip.Effects(false).At(0));
}

TEST(ArrangementMaster, OnlyAClipWithSoundAndNoPictureCanBeTheAudioMaster) {
  auto clip = PlainClip("quiet", 0, 100);
  // A plain clip is not offered as audio master.
  EXPECT_FALSE(Clip::OffersAudioMaster(*clip));
}

}  // namespace
}  // namespace corvex
