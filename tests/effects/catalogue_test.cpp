#include "effects/catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "effects/audio.h"
#include "effects/keys.h"
#include "effects/registration.h"
#include "effects/variables.h"
#include "model/clip.h"
#include "platform/row_slicer.h"
#include "tests/support/effect_runner.h"
#include "tests/support/project_builders.h"
#include "tests/support/surface_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

/// Keys every variable after the effect rectangle three quarters of the way up its range: away from the
/// defaults and from the round values that can mean "no change".
void SetThreeQuartersUp(TimedObject& effect, const CatalogueEntry& entry) {
  for (std::span<const VariableDecl> group : entry.groups) {
    for (const VariableDecl& d : group) {
      if (d.kind != kVarHeading) effect.Variables().SetKey(d.key, 0, d.minimum + 0.75 * (d.maximum - d.minimum));
    }
  }
}

std::vector<std::string> KeyNames(const TimedObject& e) {
  std::vector<std::string> names;
  for (int i = 0; i < e.Variables().Count(); ++i) names.push_back(e.Variables().At(i).Key());
  return names;
}

TEST(EffectCatalogue, EachFactoryMakesOnlyItsOwnChainsTypes) {
  test::TestEnv env;
  EXPECT_EQ(CreateVideoEffect(142, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateAudioEffect(28, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateVideoEffect(9999, nullptr, nullptr, nullptr), nullptr);

  auto key = CreateVideoEffect(28, nullptr, nullptr, nullptr);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Type(), 28);
  EXPECT_NE(dynamic_cast<KeyColourEffect*>(key.get()), nullptr);
  EXPECT_EQ(KeyNames(*key),
            (std::vector<std::string>{"IDS_EFF_RECT", "IDS_EFF_L", "IDS_EFF_T", "IDS_EFF_R", "IDS_EFF_B",
                                      "IDS_RGBKEYVARS", "IDS_RED", "IDS_GREEN", "IDS_BLUE", "IDS_RED_TOLERANCE",
                                      "IDS_GREEN_TOLERANCE", "IDS_BLUE_TOLERANCE"}));

  auto volume = CreateAudioEffect(142, nullptr, nullptr, nullptr);
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(dynamic_cast<Effect&>(*volume).IsAudio());
  EXPECT_EQ(KeyNames(*volume), (std::vector<std::string>{"IDS_EFFECT_VARS", "IDS_VOLUME", "IDS_PAN"}));
}

TEST(EffectCatalogue, EveryEntryCreatesWithExactlyItsTables) {
  test::TestEnv env;
  Clip owner;
  std::set<std::pair<StringId, bool>> seen;
  int video = 0;
  for (const CatalogueEntry& entry : EffectCatalogue()) {
    SCOPED_TRACE(entry.type);
    EXPECT_TRUE(seen.insert({entry.type, entry.audio}).second);
    video += entry.audio ? 0 : 1;
    auto made = entry.audio ? CreateAudioEffect(entry.type, &owner, nullptr, nullptr)
                            : CreateVideoEffect(entry.type, &owner, nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    auto& effect = dynamic_cast<Effect&>(*made);
    EXPECT_EQ(effect.Type(), entry.type);
    EXPECT_EQ(effect.Owner(), &owner);
    EXPECT_EQ(effect.Parent(), &owner);
    EXPECT_EQ(effect.IsAudio(), entry.audio);
    ASSERT_EQ(effect.Variables().Count(), DeclaredVariableCount(entry));
    // Declaration order is what the project file and the panel see.
    int i = 0;
    if (!entry.audio) {
      for (const VariableDecl& d : kEffectRectangleVariables) EXPECT_EQ(effect.Variables().At(i++).Key(), d.key);
    }
    for (std::span<const VariableDecl> group : entry.groups) {
      for (const VariableDecl& d : group) {
        const Variable& v = effect.Variables().At(i++);
        EXPECT_EQ(v.Key(), d.key);
        EXPECT_EQ(v.Id(), d.id);
        EXPECT_EQ(v.Kind(), d.kind);
      }
    }
  }
  EXPECT_EQ(video, 55);
  EXPECT_EQ(seen.size(), 56u);
}

TEST(EffectCatalogue, DeclaresTheExpectedBoundsColoursAndKinds) {
  test::TestEnv env;
  struct Case {
    StringId type;
    const char* key;
    StringId id;
    double minimum, maximum, value;
    std::int32_t colour1, colour2, kind;
  };
  const Case cases[] = {
      {103, "IDS_EFF_R", 55, 0, 1, 1, -1, -1, kVarOrdinary},
      {103, "IDS_OPACITY", 104, -1, 1, 0, -1, -1, kVarOrdinary},
      {106, "IDS_ADJ_SATURATION", 240, 0, 1, 1, -1, -1, kVarOrdinary},
      {111, "IDS_MAP_BLUE_1", 117, 0, 1, 1, 0xFF0000, -1, kVarOrdinary},
      {28, "IDS_RED", 38, 0, 1, 0, 0x0000FF, -1, kVarOrdinary},
      {29, "IDS_RED", 38, 0, 1, 0, 0x0000FF, -1, kVarHidden},
      {131, "IDS_BLUE", 40, 0, 1, 0, 0xFF0000, -1, kVarHidden},
      {29, "IDS_CHROMA_TOLERANCE", 242, 0, 1, 0.1, 0x0000FF, 0xFF0000, kVarOrdinary},
      {254, "IDS_GREEN", 39, 0, 1, 0, 0x00FF00, -1, kVarHidden},
      {254, "IDS_ADJ_OPACITY", 110, -1, 1, 0, -1, -1, kVarOrdinary},
      {419, "IDS_GREEN", 39, 0, 1, 0, 0x00FF00, -1, kVarOrdinary},
      {282, "IDS_SMOOTHING", 277, 0.7, 0.99, 0.7, -1, -1, kVarOrdinary},
      {149, "IDS_MATRIX_SIZE", 73, 3, 32, 3, -1, -1, kVarOrdinary},
      {443, "IDS_ROTX_TOP_FREQ", 448, 0.1, 10, 1, -1, -1, kVarOrdinary},
      {679, "IDS_FRAME_SIZE", 685, 0, 0.25, 0.1, -1, -1, kVarOrdinary},
      {181, "IDS_RADIUS_2", 188, 0, 1, 0.25, -1, -1, kVarOrdinary},
      {182, "IDS_DST_RECT", 423, 0, 0, 0, -1, -1, kVarHeading},
      {182, "IDS_DST_L", 49, -20, 20, 0, -1, -1, kVarOrdinary},
      {182, "IDS_DST_B", 52, -20, 20, 1, -1, -1, kVarOrdinary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.key);
    auto e = CreateVideoEffect(c.type, nullptr, nullptr, nullptr);
    ASSERT_NE(e, nullptr);
    const int index = e->Variables().Find(c.key);
    ASSERT_GE(index, 0);
    const Variable& v = e->Variables().At(index);
    EXPECT_EQ(v.Id(), c.id);
    EXPECT_EQ(v.Minimum(), c.minimum);
    EXPECT_EQ(v.Maximum(), c.maximum);
    EXPECT_EQ(v.Default(), c.value);
    EXPECT_EQ(v.Colour1(), c.colour1);
    EXPECT_EQ(v.Colour2(), c.colour2);
    EXPECT_EQ(v.Kind(), c.kind);
  }
  auto extra = CreateVideoEffect(kEffectExtraOutput, nullptr, nullptr, nullptr);
  EXPECT_EQ(extra->Variables().Count(), 5 + 9 + 5);
  EXPECT_EQ(extra->Variables().At(5).Key(), "IDS_MAPVARS_01");
}

// The effects still to be written. Each one that gets written leaves this list (and is marked kDone in the
// catalogue); when the list is empty every effect does its work.
TEST(EffectCatalogue, TheTypesNotYetWrittenAreExactlyThese) {
  test::TestEnv env;
  const std::vector<StringId> unfinished = UnfinishedEffectTypes();
  std::cout << unfinished.size() << " effect types not yet written:\n";
  for (StringId type : unfinished) std::cout << "  " << type << " " << Text(type) << "\n";
  EXPECT_EQ(unfinished, std::vector<StringId>{});
}

// A finished effect must do something to some input, and one not yet written must leave it alone: the
// catalogue's marks cannot drift from the code. Every variable after the effect rectangle is set three
// quarters of the way up its range, away from the defaults and from the round values that can mean "no change".
TEST(EffectCatalogue, FinishedTypesChangeTheirInputAndTheOthersLeaveIt) {
  test::TestEnv env;
  // Three rows so that a frame, at most a third of the height, has room for one ring.
  const std::vector<std::uint32_t> pixels = {0x40102030, 0x80F0E0D0, 0xC0405060,  //
                                             0x20A0B0C0, 0xFF000000, 0x00FFFFFF,  //
                                             0xFF7F8081, 0x01020304, 0xE0C0A080};
  const std::vector<std::int16_t> sound = {1000, -2000, 3000, -4000, 12000, 8000, -300, 20000};
  for (const CatalogueEntry& entry : EffectCatalogue()) {
    SCOPED_TRACE(std::to_string(entry.type) + " " + Text(entry.type));
    auto made = CreateEffect(entry.type, entry.audio, nullptr, nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    SetThreeQuartersUp(*made, entry);
    // Where three quarters up the range happens to leave this small picture as it is, a value that does not.
    struct Override {
      StringId type;
      StringId variable;
      double value;
    };
    const Override overrides[] = {
        {kEffectWipe, kVarProgress, -0.5},
        // Tolerances of 191 put every pixel inside the windows: an inverted key then cuts nothing, and an
        // "Adjust With" effect through a plain key has nothing left to adjust. The picture is nearly grey, so
        // only a chroma tolerance of 0 tells its U and V from the grey key colour's.
        {kEffectRgbKeyInverted, kVarRedTolerance, 0.1},
        {kEffectChromaKeyInverted, kVarChromaTolerance, 0},
        {kEffectRgbKeyColour, kVarRedTolerance, 0.1},
        {kEffectChromaKeyColour, kVarChromaTolerance, 0},
        {kEffectChromaKeyColourExcluded, kVarChromaTolerance, 0},
        // The range 191 … 191 holds none of the picture's brightnesses: the plain keys cut nothing, and the
        // effects adjusting through the inverted ones adjust nothing.
        {kEffectBrightnessKey, kVarBrightness1, 0},
        {kEffectRedKey, kVarBrightness1, 0},
        {kEffectGreenKey, kVarBrightness1, 0},
        {kEffectBlueKey, kVarBrightness1, 0},
        {kEffectAdjustBrightnessKeyInverted, kVarBrightness1, 0},
        {kEffectRedColourExcludedKey, kVarBrightness1, 0},
        {kEffectGreenColourExcluded, kVarBrightness1, 0},
        {kEffectBlueColourExcludedKey, kVarBrightness1, 0},
        // Three pixels wide, the rectangle's outer limit is trunc(1 × 0.75) = 0: nothing inside to adjust.
        {kEffectRectangleInside, kVarSize1, 1},
    };
    for (const Override& o : overrides) {
      if (o.type == entry.type) made->Variables().SetKey(o.variable, 0, o.value);
    }
    auto& effect = dynamic_cast<Effect&>(*made);
    const bool done = entry.state == EffectState::kDone;
    if (entry.audio) {
      std::vector<std::int16_t> out = sound;
      const int written = effect.ProcessAudio(sound.data(), out.data(), sound.size() * sizeof(std::int16_t));
      EXPECT_EQ(written != 0, done);
      EXPECT_EQ(written != 0 && out != sound, done);
    } else {
      auto source = test::SurfaceOf(3, pixels);
      auto destination = test::SurfaceOf(3, pixels);
      EXPECT_EQ(effect.Process(source.get(), destination.get(), 0, 0, 3, 3), 1);
      EXPECT_EQ(test::PixelsOf(*destination) != pixels, done);
    }
  }
}

TEST(EffectRecord, EveryTypeReadsBackWhatItWrote) {
  test::TestEnv env;
  for (const CatalogueEntry& entry : EffectCatalogue()) {
    SCOPED_TRACE(entry.type);
    auto make = [&] {
      return entry.audio ? CreateAudioEffect(entry.type, nullptr, nullptr, nullptr)
                         : CreateVideoEffect(entry.type, nullptr, nullptr, nullptr);
    };
    auto saved = make();
    const Variable& last = saved->Variables().At(saved->Variables().Count() - 1);
    const double middle = (last.Minimum() + last.Maximum()) / 2;
    ASSERT_TRUE(saved->Variables().SetKey(last.Key(), 250, middle));
    const auto bytes = test::SavedBytes(*saved);
    ASSERT_FALSE(bytes.empty());

    auto loaded = make();
    std::FILE* f = test::StreamOf(bytes);
    EXPECT_EQ(loaded->Load(f), 1);
    std::fclose(f);
    EXPECT_DOUBLE_EQ(loaded->Variables().ValueAt(last.Key(), 250), middle);
    EXPECT_EQ(test::SavedBytes(*loaded), bytes);
  }
}

TEST(EffectRecord, ChromaKeyKeepsItsHiddenKeyColour) {
  test::TestEnv env;
  auto saved = CreateVideoEffect(29, nullptr, nullptr, nullptr);
  saved->Variables().SetKey(38, 0, 0.2);
  saved->Variables().SetKey(38, 1000, 0.8);
  saved->Variables().SetKey(40, 500, 1.0);
  saved->Variables().SetKey(242, 0, 0.3);
  const auto bytes = test::SavedBytes(*saved);

  auto loaded = CreateVideoEffect(29, nullptr, nullptr, nullptr);
  std::FILE* f = test::StreamOf(bytes);
  ASSERT_EQ(loaded->Load(f), 1);
  std::fclose(f);
  const Variable* red = loaded->Variables().ById(38);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->Kind(), kVarHidden);
  ASSERT_EQ(red->KeyCount(), 2);
  EXPECT_EQ(red->KeyAt(1).time, 1000);
  EXPECT_DOUBLE_EQ(loaded->GetValueAt(500, 38), 0.5);
  EXPECT_DOUBLE_EQ(loaded->GetValueAt(0, 40), 1.0);
  EXPECT_EQ(loaded->Variables().ById(39)->KeyCount(), 0);
  EXPECT_DOUBLE_EQ(loaded->GetValueAt(0, 242), 0.3);
  EXPECT_EQ(loaded->GetValue(9999), 0.0);
}

TEST(EffectRecord, ClipWithEffectsReloadsThroughTheRegisteredFactories) {
  test::TestEnv env;
  RegisterEffects();
  auto root = Clip::MakeDetachedRoot();
  root->AddSubClip(test::SubArrangement("inner"));
  Clip* inner = root->SubClip(0);
  for (StringId type : {29, 103, kEffectExtraOutput, 266}) {
    ASSERT_TRUE(inner->AppendEffect(true, CreateVideoEffect(type, inner, nullptr, nullptr)));
  }
  ASSERT_TRUE(inner->AppendEffect(false, CreateAudioEffect(kEffectVolumePan, inner, nullptr, nullptr)));
  inner->VideoEffects().At(0)->Variables().SetKey(40, 300, 0.75);
  inner->AudioEffects().At(0)->Variables().SetKey(kVarPan, 0, -0.5);
  ASSERT_TRUE(root->AppendEffect(true, CreateVideoEffect(106, root.get(), nullptr, nullptr)));
  const auto bytes = test::SavedBytes(*root);

  auto loaded = Clip::MakeDetachedRoot();
  std::FILE* f = test::StreamOf(bytes);
  EXPECT_EQ(loaded->Load(f), 1);
  std::fclose(f);
  ASSERT_EQ(loaded->VideoEffects().Count(), 1);
  EXPECT_EQ(loaded->VideoEffects().At(0)->Type(), 106);
  ASSERT_EQ(loaded->SubClipCount(), 1);
  Clip* again = loaded->SubClip(0);
  ASSERT_EQ(again->VideoEffects().Count(), 4);
  const StringId types[] = {29, 103, kEffectExtraOutput, 266};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(again->VideoEffects().At(i)->Type(), types[i]);
    EXPECT_EQ(dynamic_cast<Effect*>(again->VideoEffects().At(i))->Owner(), again);
  }
  ASSERT_EQ(again->AudioEffects().Count(), 1);
  EXPECT_TRUE(dynamic_cast<Effect&>(*again->AudioEffects().At(0)).IsAudio());
  EXPECT_DOUBLE_EQ(again->VideoEffects().At(0)->GetValueAt(300, 40), 0.75);
  EXPECT_DOUBLE_EQ(again->AudioEffects().At(0)->GetValueAt(0, kVarPan), -0.5);
  EXPECT_EQ(again->VideoEffects().Current(), again->VideoEffects().At(0));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(test::SavedBytes(*again->VideoEffects().At(i)), test::SavedBytes(*inner->VideoEffects().At(i))) << i;
  }
  EXPECT_EQ(test::SavedBytes(*again->AudioEffects().At(0)), test::SavedBytes(*inner->AudioEffects().At(0)));
}

// Effects split their rows between threads; the picture must not depend on how. Each video effect runs at its
// defaults and with every variable three quarters up its range, on a random picture with transparent holes,
// over an area inside the surface, once on one thread and once on two; both surfaces must come out the same
// (the "Adjust With" effects key their source as scratch).
TEST(EffectThreads, EveryVideoEffectGivesTheSameBytesWithOneAndTwoThreads) {
  test::TestEnv env;
  constexpr int kW = 320, kH = 240;
  const std::vector<std::uint32_t> picture = test::RandomPixels(kW * kH, 11, 0.1);
  const Rect area{13, 9, kW - 7, kH - 5};
  for (const CatalogueEntry& entry : EffectCatalogue()) {
    if (entry.audio) continue;
    for (const bool defaults : {true, false}) {
      SCOPED_TRACE(std::to_string(entry.type) + " " + Text(entry.type) + (defaults ? " at its defaults" : ""));
      std::vector<std::uint32_t> results[2][2];
      for (const int threads : {1, 2}) {
        SetRenderThreads(threads);
        auto made = CreateEffect(entry.type, false, nullptr, nullptr, nullptr);
        if (!defaults) SetThreeQuartersUp(*made, entry);
        auto source = test::SurfaceOf(kW, picture);
        auto destination = test::SurfaceOf(kW, picture);
        EXPECT_EQ(dynamic_cast<Effect&>(*made).Process(source.get(), destination.get(), area.left, area.top, area.right,
                                                       area.bottom),
                  1);
        results[threads - 1][0] = test::PixelsOf(*source);
        results[threads - 1][1] = test::PixelsOf(*destination);
      }
      SetRenderThreads(1);
      EXPECT_TRUE(results[0][0] == results[1][0]) << "source differs";
      EXPECT_TRUE(results[0][1] == results[1][1]) << "destination differs";
    }
  }
}

// A surface another thread holds cannot be locked: every video effect then gives up (0) and leaves its
// destination as it was.
TEST(EffectLocks, AHeldSurfaceLeavesTheDestinationAsItWas) {
  test::TestEnv env;
  constexpr int kW = 40, kH = 30;
  const std::vector<std::uint32_t> picture = test::RandomPixels(kW * kH, 3, 0.1);
  SetSurfaceLockWait(std::chrono::milliseconds(5));
  for (const CatalogueEntry& entry : EffectCatalogue()) {
    if (entry.audio) continue;
    for (const bool hold_source : {false, true}) {
      SCOPED_TRACE(std::to_string(entry.type) + " " + Text(entry.type) + (hold_source ? ", source held" : ""));
      auto made = CreateEffect(entry.type, false, nullptr, nullptr, nullptr);
      SetThreeQuartersUp(*made, entry);
      auto source = test::SurfaceOf(kW, picture);
      auto destination = test::SurfaceOf(kW, picture);
      int result = -1;
      {
        SurfaceLock held(hold_source ? source.get() : destination.get());
        std::thread other([&] {
          result = dynamic_cast<Effect&>(*made).Process(source.get(), destination.get(), 2, 3, kW - 1, kH - 2);
        });
        other.join();
      }
      // An effect that works in place needs only its destination and may finish while the source is held;
      // one that gives up must leave the destination alone.
      if (!hold_source) {
        EXPECT_EQ(result, 0);
      }
      if (result == 0) {
        EXPECT_TRUE(test::PixelsOf(*destination) == picture);
      }
    }
  }
  SetSurfaceLockWait(std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace corvex
