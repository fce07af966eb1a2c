/*
 * Tests the clip tree. Each clip keeps a working record beside a backup record: Apply commits the
 * working state to the backup, and Undo restores from it only while the clip is pending. The root
 * owns the sub-clips, the selection, the workspace surface and the current time, which reaches
 * each clip through its start and offset. A root made with a window runs preview jobs on a worker.
 * The tests replace Jobs().preview with counting lambdas and wait for the worker to go idle before
 * reading the counts. A time mapper variable turns a clip's local time into its source's time.
 */
#include "model/clip.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cstring>

#include "tests/support/fake_window.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using test::PlainClip;

// A new clip is pending, yet its record and backup record already match byte for byte.
TEST(Clip, NewPlainClipDefaults) {
  Clip c;
  EXPECT_EQ(c.GetStart(), 0);
  EXPECT_EQ(c.GetLength(), 10000);
  EXPECT_EQ(c.GetOffset(), 0);
  EXPECT_TRUE(c.Pending());
  EXPECT_FALSE(c.IsContainer());
  EXPECT_EQ(c.MovieSource(), nullptr);
  EXPECT_EQ(c.AviSource(), nullptr);
  EXPECT_EQ(c.WaveSource(), nullptr);
  EXPECT_EQ(c.Picture(), nullptr);
  const ClipRecord& r = c.Record();
  EXPECT_EQ(r.audio_format, 95);
  EXPECT_EQ(r.video_format, 82);
  EXPECT_EQ(r.frame_rate, 134);
  EXPECT_EQ(r.make_audio, 1);
  EXPECT_EQ(r.auto_adjust, 1);
  EXPECT_EQ(r.audio_master_index, -1);
  EXPECT_EQ(c.FrameRate(), 15);
  EXPECT_EQ(std::memcmp(&c.Record(), &c.BackupRecord(), sizeof(ClipRecord)), 0);
}

// Frame buffers are made only on request and drop whenever the video format changes. The new
// format is written to both the record and the backup, and index kFrameBufferCount is out of
// range.
TEST(Clip, ContainerPicturesAreMadeAtItsFormatOnlyWhenAskedFor) {
  auto c = Clip::MakeContainer();
  ASSERT_TRUE(c->IsContainer());
  EXPECT_EQ(c->FrameRect(), (Rect{0, 0, 320, 240}));
  for (int i = 0; i < kFrameBufferCount; ++i) {
    EXPECT_EQ(c->FrameBuffer(i), nullptr);  // a container that is not composed holds no pictures
    ASSERT_TRUE(c->MakeFrameBuffer(i));
    EXPECT_EQ(c->FrameBuffer(i)->Width(), 320);
    EXPECT_EQ(c->FrameBuffer(i)->Height(), 240);
  }
  EXPECT_FALSE(c->MakeFrameBuffer(kFrameBufferCount));
  EXPECT_TRUE(c->SetVideoFormat(321));
  EXPECT_EQ(c->FrameBuffer(kFrameOutput), nullptr);  // pictures of the old size went
  ASSERT_TRUE(c->MakeFrameBuffer(kFrameOutput));
  EXPECT_EQ(c->FrameBuffer(kFrameOutput)->Width(), 720);
  EXPECT_EQ(c->FrameBuffer(kFrameOutput)->Height(), 480);
  EXPECT_EQ(c->FrameRect(), (Rect{0, 0, 720, 480}));
  EXPECT_EQ(c->Record().video_format, 321);
  EXPECT_EQ(c->BackupRecord().video_format, 321);
  EXPECT_EQ(c->Picture(), c->FrameBuffer(kFrameOutput));  // a sub-arrangement shows its composite
  EXPECT_TRUE(c->SetVideoFormat(12345));                  // unknown ids fall back to 320 × 240
  EXPECT_EQ(c->FrameRect().Width(), 320);
  Clip plain;
  EXPECT_FALSE(plain.MakeFrameBuffer(kFrameOutput));  // only arrangements have them
}

TEST(Clip, NamesAreUtf8AndOlderWesternBytesAreConverted) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  // A stored name that is not valid UTF-8 is read as the Western code page and converted for
  // display. Valid UTF-8 and plain ASCII come back unchanged.
  for (const Case c : {Case{"W\xC3\xB6rld", "W\xC3\xB6rld"},   // UTF-8 as the program writes it
                       Case{"W\xF6rld", "W\xC3\xB6rld"},          // ö in the Western code page
                       Case{"\x80 5", "\xE2\x82\xAC 5"},          // € at 0x80 of that code page
                       Case{"caf\xE9 \x93x\x94", "caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D"},
                       Case{"plain", "plain"}}) {
    Clip clip;
    // Copies the terminator too, so the raw record name is exactly the case's bytes.
    std::memcpy(clip.Record().name, c.stored, std::strlen(c.stored) + 1);
    EXPECT_EQ(clip.Name(), c.shown) << c.stored;
  }
  Clip written;
  written.SetName("W\xC3\xB6rld");
  EXPECT_STREQ(written.Record().name, "W\xC3\xB6rld");  // written as UTF-8
}

// The 1024 × 768 workspace belongs to the root, and a clip two levels down gets the same pointer
// back through its parents.
TEST(Clip, TheRootHoldsTheWorkspaceForEveryClipBelowIt) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(test::SubArrangement("sub"));
  root->SubClip(0)->AddSubClip(PlainClip("deep", 0, 100));
  PageSurface* workspace = root->GetWorkspaceSurface();
  ASSERT_NE(workspace, nullptr);
  EXPECT_EQ(workspace->Width(), 1024);
  EXPECT_EQ(workspace->Height(), 768);
  EXPECT_EQ(root->SubClip(0)->SubClip(0)->GetWorkspaceSurface(), workspace);
  Clip alone;
  EXPECT_EQ(alone.GetWorkspaceSurface(), nullptr);  // a clip outside a project has none
}

TEST(Clip, ActiveSpanIncludesBothEnds) {
  auto c = PlainClip("a", 1000, 500);
  struct Case {
    std::int32_t t;
    bool active;
  };
  // Both start 1000 and end 1500, which is start plus length, count as active.
  for (const Case k : {Case{999, false}, Case{1000, true}, Case{1250, true}, Case{1500, true}, Case{1501, false}}) {
    EXPECT_EQ(c->ActiveAt(k.t), k.active) << k.t;
  }
  // Here start plus length is larger than the int32 range, yet the largest int32 time is expected
  // to count as active.
  auto far = PlainClip("far", 2147483000, 10000);
  EXPECT_TRUE(far->ActiveAt(2147483647));
}

// SetOffset(200) moves the start from 1000 to 1200 and cuts the length from 3000 to 2800, so the
// end stays at 4000. It writes all three values to the record as well.
TEST(Clip, SetOffsetKeepsTheEnd) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 1000, 3000));
  Clip* c = root->SubClip(0);
  c->SetRange(1000, 3000);  // AddSubClip fitted the container; place the clip again
  EXPECT_EQ(c->SetOffset(200), 0x10);
  EXPECT_EQ(c->GetStart(), 1200);
  EXPECT_EQ(c->GetLength(), 2800);
  EXPECT_EQ(c->GetOffset(), 200);
  EXPECT_EQ(c->GetStart() + c->GetLength(), 4000);
  EXPECT_EQ(c->Record().start, 1200);
  EXPECT_EQ(c->Record().length, 2800);
  EXPECT_EQ(c->Record().offset, 200);
}

// A clip's time is the root time minus its start plus its offset: 2500 − 1000 + 0 = 1500. Its
// variable set sees the same time.
TEST(Clip, TimePropagatesWithOffsetAndStart) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 5000));
  Clip* c = root->SubClip(0);
  c->SetStart(1000);
  c->SetOffset(0);
  root->SetCurrentTime(2500);
  EXPECT_EQ(c->CurrentTime(), 1500);
  EXPECT_EQ(c->Variables().CurrentTime(), 1500);
}

// Undo while pending brings back the backup for every field except the start. The moved start of
// 500 survives, while track and mute revert to 0 and the pending flag clears.
TEST(Clip, UndoKeepsAMoveButRevertsOtherRecordFields) {
  auto c = PlainClip("a", 0, 1000);
  c->Apply();
  c->SetStart(500);
  c->Record().track = 3;
  c->Record().audio_mute = 1;
  c->SetPending(true);
  EXPECT_EQ(c->Undo(), 0x80);
  EXPECT_EQ(c->GetStart(), 500);
  EXPECT_EQ(c->Record().start, 500);
  EXPECT_EQ(c->Record().track, 0);
  EXPECT_EQ(c->Record().audio_mute, 0);
  EXPECT_FALSE(c->Pending());
}

// Editing the record directly does not mark the clip pending, so Undo leaves that edit in place.
TEST(Clip, UndoWithoutPendingChangesLeavesTheRecord) {
  auto c = PlainClip("a", 0, 1000);
  c->Apply();
  c->Record().track = 2;
  EXPECT_FALSE(c->Pending());
  c->Undo();
  EXPECT_EQ(c->Record().track, 2);
}

// A key set after the last Apply is dropped by Undo. Once Apply has committed it, Undo keeps 0.25.
TEST(Clip, ApplyCommitsVariablesAndUndoRevertsThem) {
  auto c = test::SubArrangement("s");
  c->Apply();
  c->Variables().SetKey(45, 0, 0.25);
  c->SetPending(true);
  c->Undo();
  EXPECT_EQ(c->Variables().At(c->Variables().FindById(45)).KeyCount(), 0);
  c->Variables().SetKey(45, 0, 0.25);
  c->Apply();
  c->SetPending(true);
  c->Undo();
  EXPECT_DOUBLE_EQ(c->Variables().ValueAt(45, 0), 0.25);
}

// Each added clip becomes current and the sole selection. It is applied, takes its parent's grid
// settings and gets its parent set. The container keeps its length of 10000 until Apply fits it to
// the longest end, 2000.
TEST(Clip, AddSubClipSelectsAppliesAndCopiesTheGrid) {
  auto root = Clip::MakeDetachedRoot();
  GridSettings g;
  g.quantize = 164;
  g.beats_per_minute = 120;
  root->Grid().SetSettings(g);
  EXPECT_EQ(root->AddSubClip(PlainClip("a", 0, 1000)), 0x80);
  EXPECT_EQ(root->AddSubClip(PlainClip("b", 0, 2000)), 0x80);
  Clip* b = root->SubClip(1);
  EXPECT_EQ(root->CurrentClip(), b);
  EXPECT_EQ(root->SelectionCount(), 1);
  EXPECT_EQ(root->SelectionAt(0), b);
  EXPECT_FALSE(b->Pending());
  EXPECT_EQ(b->Grid().Settings().quantize, 164);
  EXPECT_EQ(b->Parent(), root.get());
  EXPECT_EQ(root->GetLength(), 10000);  // adding does not fit the container; applying does
  root->Apply();
  EXPECT_EQ(root->GetLength(), 2000);
}

// At kMaxSubClips the container refuses another clip with 0 and its count stays the same.
TEST(Clip, ContainerRefusesThe513thSubClip) {
  auto root = Clip::MakeDetachedRoot();
  for (int i = 0; i < kMaxSubClips; ++i) ASSERT_EQ(root->AddSubClip(PlainClip("c", 0, 100)), 0x80);
  EXPECT_EQ(root->AddSubClip(PlainClip("one too many", 0, 100)), 0);
  EXPECT_EQ(root->SubClipCount(), kMaxSubClips);
}

// After the adds, c is current and alone in the selection. Making a current adds it beside c,
// giving two, and making it current again adds no duplicate.
TEST(Clip, SelectionRules) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 1000));
  root->AddSubClip(PlainClip("b", 0, 1000));
  root->AddSubClip(PlainClip("c", 0, 1000));
  Clip* a = root->SubClip(0);
  Clip* c = root->SubClip(2);
  root->SetCurrentClip(a);
  EXPECT_EQ(root->CurrentClip(), a);
  EXPECT_EQ(root->SelectionCount(), 2);
  root->SetCurrentClip(a);
  EXPECT_EQ(root->SelectionCount(), 2);  // no duplicates
  // Clearing the selection makes the first sub-clip current and the only one selected.
  root->ClearSelection();
  EXPECT_EQ(root->CurrentClip(), a);  // the first sub-clip
  EXPECT_EQ(root->SelectionCount(), 1);
  // Deleting the current clip c leaves a current again.
  root->SetCurrentClip(c);
  root->DeleteSubClip(c);
  EXPECT_EQ(root->SubClipCount(), 2);
  EXPECT_EQ(root->CurrentClip(), a);
}

// Deleting the clip that was audio master leaves the root with no master.
TEST(Clip, DeletingTheAudioMasterLeavesNone) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 1000));
  root->SetAudioMaster(root->SubClip(0));
  root->DeleteSubClip(root->SubClip(0));
  EXPECT_EQ(root->AudioMaster(), nullptr);
  EXPECT_EQ(root->SubClipCount(), 0);
}

// Clips at 2000..3500 and 2500..4000 shift back by the earliest start, 2000, to 0 and 500. The
// length becomes 4000 − 2000 = 2000, and the make range 0..2000 is written to the record and the
// backup.
TEST(Clip, FitToContentsMovesClipsAndSetsTheMakeRange) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 1000));
  root->AddSubClip(PlainClip("b", 0, 1000));
  root->SubClip(0)->SetRange(2000, 1500);
  root->SubClip(1)->SetRange(2500, 1500);
  EXPECT_TRUE(root->FitToContents());
  EXPECT_EQ(root->SubClip(0)->GetStart(), 0);
  EXPECT_EQ(root->SubClip(1)->GetStart(), 500);
  EXPECT_EQ(root->GetLength(), 2000);
  EXPECT_EQ(root->Record().make_start, 0);
  EXPECT_EQ(root->Record().make_end, 2000);
  EXPECT_EQ(root->BackupRecord().make_end, 2000);
  // A container with no sub-clips has nothing to fit, so FitToContents returns false.
  auto empty = Clip::MakeContainer();
  EXPECT_FALSE(empty->FitToContents());
}

// With auto-adjust off, the make range 500..6000 sets the frame rather than the clips. Everything
// shifts by 500, the clip at 1000 lands at 500, and the length becomes 6000 − 500 = 5500.
TEST(Clip, FitToContentsWithAutoAdjustOffKeepsAndMovesTheMakeRange) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 1000));
  root->SetAutoAdjust(false);
  root->Record().make_start = 500;
  root->Record().make_end = 6000;
  root->SubClip(0)->SetRange(1000, 1000);
  root->FitToContents();
  EXPECT_EQ(root->SubClip(0)->GetStart(), 500);  // the make start at 500 is the new 0
  EXPECT_EQ(root->Record().make_start, 0);
  EXPECT_EQ(root->Record().make_end, 5500);
  EXPECT_EQ(root->GetLength(), 5500);
}

// Fitting cuts the length to 1000, and the time of 5000 is pulled back to that end.
TEST(Clip, FitToContentsBringsTheTimeBackIntoTheRange) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 1000));
  root->SetCurrentTime(5000);
  root->FitToContents();
  EXPECT_EQ(root->CurrentTime(), 1000);
}

// The audio format reaches the sub-arrangement's record and backup. An unknown frame-rate id still
// gives 10 fps, while the record keeps 999.
TEST(Clip, FormatsAndFrameRates) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(test::SubArrangement("inner"));
  root->SetAudioFormat(93);
  EXPECT_EQ(root->Record().audio_format, 93);
  EXPECT_EQ(root->SubClip(0)->Record().audio_format, 93);
  EXPECT_EQ(root->SubClip(0)->BackupRecord().audio_format, 93);
  struct Case {
    StringId id;
    int fps;
  };
  for (const Case k : {Case{128, 1}, Case{136, 30}, Case{638, 24}, Case{999, 10}}) {
    root->SetFrameRate(k.id);
    EXPECT_EQ(root->FrameRate(), k.fps) << k.id;
    EXPECT_EQ(root->Record().frame_rate, k.id);
  }
}

// Reset brings the root back to an empty, unnamed container with the default length and no current
// clip.
TEST(Clip, ResetEmptiesTheTree) {
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(PlainClip("a", 0, 1000));
  root->SetName("project");
  root->Reset();
  EXPECT_EQ(root->SubClipCount(), 0);
  EXPECT_EQ(root->Name(), "");
  EXPECT_EQ(root->CurrentClip(), nullptr);
  EXPECT_EQ(root->GetLength(), 10000);
  EXPECT_TRUE(root->IsContainer());
}

// Adds and deletes, the deletes always from the middle index, while the worker walks the whole
// tree for each preview that SetCurrentTime asks for.
TEST(Clip, TheWorkerNeverMeetsAClipBeingAddedOrDeleted) {
  test::TestEnv env;
  test::FakeWindow window;
  std::atomic<int> walked{0};
  // A preview walks the whole tree, as a composition does.
  Jobs().preview = [&walked](Clip& root) {
    for (int i = 0; i < root.SubClipCount(); ++i) walked += root.SubClip(i)->Record().track >= 0 ? 1 : 0;
  };
  {
    // The inner scope destroys the root after the worker is idle and before the preview hook is
    // cleared. The hook's captured counter therefore outlives every job.
    auto root = Clip::MakeRoot(&window, nullptr, nullptr, nullptr);
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 10; ++i) {
        root->AddSubClip(PlainClip("c", i * 10, 100));
        root->SetCurrentTime(i);  // asks for a preview
      }
      while (root->SubClipCount() > 0) {
        root->DeleteSubClip(root->SubClip(root->SubClipCount() / 2));
        root->SetCurrentTime(round);
      }
    }
    root->GetWorker()->WaitUntilIdle();
  }
  Jobs().preview = nullptr;
  EXPECT_GT(walked.load(), 0);
}

// Creating the root may already preview, so the worker is drained and the count reset before Hold
// is tested.
TEST(Clip, HoldStopsPreviewRequests) {
  test::TestEnv env;
  test::FakeWindow window;
  int previews = 0;
  Jobs().preview = [&previews](Clip&) { ++previews; };
  {
    auto root = Clip::MakeRoot(&window, nullptr, nullptr, nullptr);
    root->GetWorker()->WaitUntilIdle();
    previews = 0;
    root->Hold();
    EXPECT_EQ(root->HoldCount(), 1);
    root->SetCurrentTime(100);
    root->GetWorker()->WaitUntilIdle();
    EXPECT_EQ(previews, 0);
    // After Release, each time change gives one preview again.
    root->Release();
    root->SetCurrentTime(200);
    root->GetWorker()->WaitUntilIdle();
    EXPECT_EQ(previews, 1);
    root->BusyBits() = 1;  // a make runs: the request is still posted, to be picked up after the make
    root->SetCurrentTime(300);
    root->GetWorker()->WaitUntilIdle();
    EXPECT_EQ(previews, 2);
    root->BusyBits() = 0;
  }
  Jobs().preview = nullptr;
}

/// A source of a given length, with a picture stream.
class FakeSource : public MediaSource {
 public:
  explicit FakeSource(std::int32_t length) : length_(length) {}
  bool HasVideo() const override { return true; }
  bool HasAudio() const override { return false; }
  std::int32_t LengthMs() const override { return length_; }

 private:
  std::int32_t length_;
};

// Declaring clip variables with true adds the time mapper. It also moves the pre-effect opacity
// variable from index 11 to 12.
TEST(Clip, TimeMapperMapsLocalTimeToSourceTime) {
  Clip c;
  c.DeclareClipVariables(true);
  EXPECT_EQ(c.SourceTime(1234), 1234);  // no source: local time
  c.SetSources(nullptr, std::make_unique<FakeSource>(8000), nullptr);
  c.SetPicture(Surface::Create(2, 2));
  // Resetting the mapper makes two keys, the second at the source length of 8000, which maps 4000
  // to 4000.
  c.ResetTimeMapper();
  const Variable* mapper = c.Variables().ById(kVarClipTimeMapper);
  ASSERT_EQ(mapper->KeyCount(), 2);
  EXPECT_EQ(mapper->KeyAt(1).time, 8000);
  EXPECT_EQ(c.SourceTime(4000), 4000);
  // A value of 0.5 at 8000 halves the rate, so local 4000 maps to source 2000.
  c.Variables().SetKey(kVarClipTimeMapper, 8000, 0.5);  // play at half speed
  EXPECT_EQ(c.SourceTime(4000), 2000);
  // Without a mapper variable, local time passes through unchanged even with a source.
  Clip no_mapper;
  no_mapper.DeclareClipVariables(false);
  no_mapper.SetSources(nullptr, std::make_unique<FakeSource>(8000), nullptr);
  no_mapper.SetPicture(Surface::Create(2, 2));
  EXPECT_EQ(no_mapper.SourceTime(4000), 4000);
  EXPECT_EQ(c.Variables().FindById(kVarPreEffectOpacity), 12);
  EXPECT_EQ(no_mapper.Variables().FindById(kVarPreEffectOpacity), 11);
}

// The identity mapper gives every millisecond back, though the product is sometimes a rounding error short of
// it (3,000 × (920 / 3,000) is 919.99999…); a slower mapper still truncates.
TEST(Clip, TheIdentityMapperGivesEveryMillisecondBack) {
  // Every millisecond from 0 to each length must come back exactly.
  for (const std::int32_t length : {3000, 1000, 7919, 40000}) {
    Clip c;
    c.DeclareClipVariables(true);
    c.SetSources(nullptr, std::make_unique<FakeSource>(length), nullptr);
    c.SetPicture(Surface::Create(2, 2));
    c.ResetTimeMapper();
    for (std::int32_t t = 0; t <= length; ++t) ASSERT_EQ(c.SourceTime(t), t) << length;
  }
  Clip half;
  half.DeclareClipVariables(true);
  half.SetSources(nullptr, std::make_unique<FakeSource>(3000), nullptr);
  half.SetPicture(Surface::Create(2, 2));
  half.ResetTimeMapper();
  // At half speed the product is truncated: 3 gives 1.5, which is 1, and 1999 gives 999.5, which
  // is 999.
  half.Variables().SetKey(kVarClipTimeMapper, 3000, 0.5);
  EXPECT_EQ(half.SourceTime(3), 1);  // 1.5 ms
  EXPECT_EQ(half.SourceTime(1999), 999);
}

}  // namespace
}  // namespace corvex
