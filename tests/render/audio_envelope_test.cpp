#include "render/audio_envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ids.h"
#include "media/import.h"
#include "model/clip.h"
#include "model/envelope.h"
#include "render/registry.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

/// A root arrangement whose make range keeps it 10 seconds long, with the sound file `path` imported as a clip
/// that starts at `start`.
struct SoundProject {
  std::unique_ptr<Clip> root = Clip::MakeDetachedRoot();
  Clip* clip = nullptr;

  SoundProject(const std::string& path, std::int32_t start) {
    root->SetRange(0, 10000);
    root->SetAutoAdjust(false);
    root->Record().make_start = 0;
    root->Record().make_end = 10000;
    root->SetRootTime(start);
    std::string reason;
    auto imported = ImportNewClip(*root, path, &reason);
    EXPECT_NE(imported, nullptr) << reason;
    if (!imported) return;
    clip = imported.get();
    root->PlaceNewClip(std::move(imported), true);
    root->Apply();
    root->SetRootTime(0);
  }
};

/// A stereo wave file of 600 ms: on the left a 440 Hz tone of half the full level for the first 300 ms, then
/// silence; the right stays silent, so the peak is found among the samples of both channels.
std::string ToneThenSilence(const test::TestEnv& env) {
  const std::string path = env.Path("tone_then_silence.wav");
  EXPECT_TRUE(test::MakeWithFfmpeg(
      "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)*lt(t\\,0.3)|0:s=44100:d=0.6\" -c:a pcm_s16le", path));
  return path;
}

TEST(AudioEnvelope, TheSoundOfTheCurrentClipBecomesEnvelopeKeysEvery15Ms) {
  test::TestEnv env;
  RegisterRenderers();
  SoundProject p(ToneThenSilence(env), 1000);
  ASSERT_NE(p.clip, nullptr);
  ASSERT_EQ(p.clip->GetLength(), 600);
  ASSERT_EQ(p.root->CurrentClip(), p.clip);
  ASSERT_TRUE(EnvelopeCommandOffered(*p.root, kCmdGetAudioEnvelope));
  p.root->SetRootTime(4321);
  ASSERT_TRUE(RunEnvelopeCommand(*p.root, kCmdGetAudioEnvelope));

  // One key every 15 ms from the clip's start to its end, in the arrangement's time.
  const Variable& envelope = p.root->Envelope();
  ASSERT_EQ(envelope.KeyCount(), 40);
  for (int i = 0; i < envelope.KeyCount(); ++i) {
    const KeyFrame& key = envelope.KeyAt(i);
    EXPECT_EQ(key.time, 1000 + 15 * i);
    // The tone, stretched by Full Range to the top of the envelope; the silence at its bottom.
    if (key.time < 1300) {
      EXPECT_NEAR(key.value, 1.0, 0.002) << key.time;
    } else {
      EXPECT_EQ(key.value, 0.0) << key.time;
    }
  }
  double loudest = 0;
  for (int i = 0; i < envelope.KeyCount(); ++i) loudest = std::max(loudest, envelope.KeyAt(i).value);
  EXPECT_EQ(loudest, 1.0);  // the loudest step is the top
  // Every clip has its time back.
  EXPECT_EQ(p.clip->CurrentTime(), 4321 - 1000);
  // The keys are a pending change of the arrangement: Undo takes them away.
  EXPECT_TRUE(p.root->Pending());
  p.root->Undo();
  EXPECT_EQ(p.root->Envelope().KeyCount(), 0);
}

TEST(AudioEnvelope, SoundPeakMeasuresFifteenMillisecondsOfTheMix) {
  test::TestEnv env;
  RegisterRenderers();
  SoundProject p(ToneThenSilence(env), 0);
  ASSERT_NE(p.clip, nullptr);
  struct Case {
    const char* what;
    std::int32_t time;
    double low;
    double high;
  } cases[] = {
      {"the tone at half the full level", 0, 0.499, 0.5},
      {"the tone later", 150, 0.499, 0.5},
      {"the silence", 300, 0.0, 0.0},
      {"the last step", 585, 0.0, 0.0},
      {"after the clip's end", 600, 0.0, 0.0},
      {"before its start", -15, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const double peak = SoundPeak(*p.clip, c.time);
    EXPECT_GE(peak, c.low) << c.what;
    EXPECT_LE(peak, c.high) << c.what;
  }
}

TEST(AudioEnvelope, KeysAreAddedToThoseTheEnvelopeHolds) {
  test::TestEnv env;
  RegisterRenderers();
  SoundProject p(ToneThenSilence(env), 0);
  ASSERT_NE(p.clip, nullptr);
  // A key between two steps stays and takes part in Full Range; one on a step is replaced.
  p.root->Envelope().SetKey(7, 0.25);
  p.root->Envelope().SetKey(30, 0.75);
  ASSERT_TRUE(RunEnvelopeCommand(*p.root, kCmdGetAudioEnvelope));
  EXPECT_EQ(p.root->Envelope().KeyCount(), 41);
  EXPECT_TRUE(p.root->Envelope().HasKeyAt(7));
  EXPECT_NEAR(p.root->Envelope().ValueAt(7), 0.5, 0.01);
  EXPECT_NEAR(p.root->Envelope().ValueAt(30), 1.0, 0.002);
}

TEST(AudioEnvelope, OnlyAClipWithSoundIsHeard) {
  test::TestEnv env;
  RegisterRenderers();
  // A silent file still has sound: the envelope is all 0 (Full Range finds nothing to stretch).
  const std::string quiet = env.Path("quiet.wav");
  ASSERT_TRUE(test::MakeWithFfmpeg("-f lavfi -i anullsrc=r=44100:cl=stereo -t 0.1 -c:a pcm_s16le", quiet));
  SoundProject p(quiet, 0);
  ASSERT_NE(p.clip, nullptr);
  ASSERT_TRUE(RunEnvelopeCommand(*p.root, kCmdGetAudioEnvelope));
  ASSERT_EQ(p.root->Envelope().KeyCount(), 7);
  for (int i = 0; i < p.root->Envelope().KeyCount(); ++i) EXPECT_EQ(p.root->Envelope().KeyAt(i).value, 0.0);

  // A muted clip is heard as silence.
  SoundProject muted(ToneThenSilence(env), 0);
  ASSERT_NE(muted.clip, nullptr);
  muted.clip->ToggleMute(false);
  ASSERT_TRUE(RunEnvelopeCommand(*muted.root, kCmdGetAudioEnvelope));
  EXPECT_EQ(muted.root->Envelope().ValueAt(0), 0.0);

  // A clip without sound: not offered, nothing happens.
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(test::PlainClip("still", 0, 1000));
  EXPECT_FALSE(EnvelopeCommandOffered(*root, kCmdGetAudioEnvelope));
  EXPECT_FALSE(RunEnvelopeCommand(*root, kCmdGetAudioEnvelope));
  EXPECT_FALSE(GetAudioEnvelope(*root));
  EXPECT_EQ(root->Envelope().KeyCount(), 0);
  // While a make runs the sound is the worker's.
  p.root->Envelope().ClearKeys();
  p.root->BusyBits().store(kBusyMaking);
  EXPECT_FALSE(GetAudioEnvelope(*p.root));
  EXPECT_EQ(p.root->Envelope().KeyCount(), 0);
  p.root->BusyBits().store(0);
}

}  // namespace
}  // namespace corvex
