// The RealMedia writer against a recording engine (every call it makes, in order) and against the real
// engine library (a file that is a RealMedia file).
#include "realmedia_writer.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "realmedia_options.h"
#include "tests/support/temp_folder.h"

namespace corvex::rm {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------------------
// The options and their rules.

std::array<std::uint8_t, kTargetCount> Targets(std::initializer_list<Target> on) {
  // Builds the per-target flag array from a list, with 1 at each listed target's enum position and
  // 0 elsewhere.
  std::array<std::uint8_t, kTargetCount> targets = {};
  for (Target t : on) targets[static_cast<std::size_t>(t)] = 1;
  return targets;
}

// A fresh options record is single rate, targets 56K alone, and has audio content 2 and video
// quality 0.
TEST(RealMediaOptions, DefaultsAreSingleRateFor56KMusicNormal) {
  const RealMediaOptions options;
  EXPECT_EQ(options.multi_rate, 0);
  EXPECT_EQ(options.targets, Targets({k56K}));
  EXPECT_EQ(options.audio_content, 2);
  EXPECT_EQ(options.video_quality, 0);
}

// In single rate with two ticks, the rule falls back to 56K rather than keeping either tick. An
// empty set becomes 56K in both modes. A lone non-default tick, or all seven in multi rate, is
// kept unchanged.
TEST(RealMediaOptions, TheTargetRuleKeepsOneTargetInSingleRateAndNeverNone) {
  struct Case {
    bool multi;
    std::array<std::uint8_t, kTargetCount> in, out;
  };
  const Case cases[] = {
      {false, Targets({k28K, k512K}), Targets({k56K})},
      {true, Targets({k28K, k512K}), Targets({k28K, k512K})},
      {false, Targets({}), Targets({k56K})},
      {true, Targets({}), Targets({k56K})},
      {false, Targets({k384K}), Targets({k384K})},
      {true, Targets({k28K, k56K, kDualIsdn, kCorporateLan, k256K, k384K, k512K}),
       Targets({k28K, k56K, kDualIsdn, kCorporateLan, k256K, k384K, k512K})},
  };
  for (const Case& c : cases) {
    RealMediaOptions record;
    record.multi_rate = c.multi ? 1 : 0;
    record.targets = c.in;
    RealMediaOptionsRules::ApplyTargetRule(record);
    EXPECT_EQ(record.targets, c.out) << "multi " << c.multi;
  }
}

/// The dialog opened on `record`, with the user's clicks still to come.
struct Dialog {
  // `record` must be declared before `rules`, because rules is built with a reference to it and
  // members are built in declaration order.
  RealMediaOptions record;
  RealMediaOptionsRules rules{record};
  /// The user flips a check box, and the dialog tells the rules.
  void Click(Target target) {
    // Flips the shown box before notifying the rules, so TargetClicked sees the state after the
    // click.
    auto& checked = rules.mutable_controls().checked[static_cast<std::size_t>(target)];
    checked = !checked;
    rules.TargetClicked(target);
  }
  std::array<bool, kTargetCount> Shown() const { return rules.controls().checked; }
};

std::array<bool, kTargetCount> Checked(std::initializer_list<Target> on) {
  std::array<bool, kTargetCount> checked = {};
  for (Target t : on) checked[static_cast<std::size_t>(t)] = true;
  return checked;
}

// Opened applies the target rule to the record and then fills the controls, so two ticks in single
// rate show as 56K alone.
TEST(RealMediaOptions, OpeningShowsTheRecordAfterTheRule) {
  Dialog d;
  d.record.targets = Targets({k28K, k512K});
  d.rules.Opened();
  EXPECT_EQ(d.Shown(), Checked({k56K}));
  EXPECT_FALSE(d.rules.controls().multi_rate);
  EXPECT_EQ(d.rules.controls().audio_selection, 2);
  EXPECT_EQ(d.rules.controls().video_selection, 0);

  Dialog multi;
  multi.record.multi_rate = 1;
  multi.record.targets = Targets({k28K, k512K});
  multi.rules.Opened();
  EXPECT_EQ(multi.Shown(), Checked({k28K, k512K}));
  EXPECT_TRUE(multi.rules.controls().multi_rate);
}

TEST(RealMediaOptions, InSingleRateAClickChoosesThatTargetAlone) {
  Dialog d;
  d.rules.Opened();
  d.Click(k512K);
  EXPECT_EQ(d.Shown(), Checked({k512K}));
  EXPECT_EQ(d.record.targets, Targets({k512K}));
  // Clicking the one ticked box cannot untick it.
  d.Click(k512K);
  EXPECT_EQ(d.Shown(), Checked({k512K}));
}

// Trace: opening shows 56K. Switching to multi and ticking 28K and 512K gives {28K, 56K, 512K}.
// Unticking 56K and 28K leaves {512K}. Unticking 512K empties the set, and the rule brings 56K
// back, both in the record and on screen.
TEST(RealMediaOptions, InMultiRateClicksAddAndRemoveAndTheLastUntickBrings56KBack) {
  Dialog d;
  d.rules.Opened();
  d.rules.RateClicked(true);
  d.Click(k28K);
  d.Click(k512K);
  EXPECT_EQ(d.record.targets, Targets({k28K, k56K, k512K}));
  d.Click(k56K);
  d.Click(k28K);
  EXPECT_EQ(d.record.targets, Targets({k512K}));
  d.Click(k512K);
  EXPECT_EQ(d.record.targets, Targets({k56K}));
  EXPECT_EQ(d.Shown(), Checked({k56K}));
}

// Leaving multi rate with two ticks applies the single-rate rule, which gives 56K and not the
// first of the ticks.
TEST(RealMediaOptions, BackToSingleRateWithSeveralTargetsLeaves56K) {
  Dialog d;
  d.record.multi_rate = 1;
  d.record.targets = Targets({k256K, k384K});
  d.rules.Opened();
  d.rules.RateClicked(false);
  EXPECT_EQ(d.record.multi_rate, 0);
  EXPECT_EQ(d.record.targets, Targets({k56K}));
}

// Values that match no list item show as selection -1. Reading controls back turns -1 into the
// fallbacks, 2 for audio and 0 for video, and the same happens for a later change to -1.
TEST(RealMediaOptions, ListsWithoutASelectionReadAsTheirFallbacks) {
  Dialog d;
  d.record.audio_content = 9;   // no item carries it
  d.record.video_quality = -1;  // nor this
  d.rules.Opened();
  EXPECT_EQ(d.rules.controls().audio_selection, -1);
  EXPECT_EQ(d.rules.controls().video_selection, -1);
  // Any click reads every control back.
  d.rules.RateClicked(false);
  EXPECT_EQ(d.record.audio_content, kAudioFormatFallback);
  EXPECT_EQ(d.record.video_quality, kVideoQualityFallback);
  EXPECT_EQ(kAudioFormatFallback, 2);
  EXPECT_EQ(kVideoQualityFallback, 0);

  d.rules.AudioFormatChanged(3);
  d.rules.VideoQualityChanged(2);
  EXPECT_EQ(d.record.audio_content, 3);
  EXPECT_EQ(d.record.video_quality, 2);
  d.rules.AudioFormatChanged(-1);
  EXPECT_EQ(d.record.audio_content, 2);
}

// ---------------------------------------------------------------------------------------------------------
// The writer and the recording engine.

const std::string kRecorder = CORVEX_RECORDING_ENGINE;
// Both library paths come from build definitions.
const std::string kRealEngine = CORVEX_REAL_ENGINE;

/// The recording engine's own exports, from the same loaded library the writer uses.
struct RecorderControls {
  // dlopen on an already loaded path returns the same handle and raises its count, so these
  // exports reach the same statics the writer's engine logs into, and dlclose only drops that
  // count.
  RecorderControls() : module(dlopen(kRecorder.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!module) return;
    reset = reinterpret_cast<decltype(reset)>(dlsym(module, "RecordingEngineReset"));
    log = reinterpret_cast<decltype(log)>(dlsym(module, "RecordingEngineLog"));
    live = reinterpret_cast<decltype(live)>(dlsym(module, "RecordingEngineLiveObjects"));
    last_sample = reinterpret_cast<decltype(last_sample)>(dlsym(module, "RecordingEngineLastSample"));
    access_path = reinterpret_cast<decltype(access_path)>(dlsym(module, "RecordingEngineAccessPath"));
  }
  ~RecorderControls() {
    if (module) dlclose(module);
  }
  // getline drops the final newline, so the log gives no empty last entry.
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void* module;
  void (*reset)(const char*, const char*, int, int) = nullptr;
  const char* (*log)() = nullptr;
  int (*live)() = nullptr;
  const std::uint8_t* (*last_sample)(std::size_t*) = nullptr;
  const char* (*access_path)() = nullptr;
};

class RecordedWriter : public ::testing::Test {
 protected:
  // The recording library's state lasts for the whole process, so each test starts by clearing
  // refusals, missing pins and the log left by earlier tests.
  void SetUp() override {
    ASSERT_NE(controls_.module, nullptr) << dlerror();
    controls_.reset("", "", 0, 0);
  }
  /// A writer on the recording engine with the settings of a make, the record cleared after construction.
  std::unique_ptr<RealMediaWriter> Configured(bool video, bool audio, int width = 320, int height = 240) {
    // Constructing the writer already logs SetDLLAccessPath and RMACreateRMBuildEngine, so tests
    // count the record before Open to look only at later calls.
    auto writer = std::make_unique<RealMediaWriter>(kRecorder.c_str());
    writer->SetFileName("/tmp/made.rm");
    writer->SetVideoOn(video);
    writer->SetWidth(width);
    writer->SetHeight(height);
    writer->SetFramesPerSecond(15);
    writer->SetAudioOn(audio);
    return writer;
  }
  // Drops the first `from` calls; `from` must not exceed the current count.
  std::vector<std::string> CallsSince(std::size_t from) const {
    std::vector<std::string> calls = controls_.Calls();
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end());
  }
  RecorderControls controls_;
};

// The block is compared as a fixed-length string so the zeros between and after entries count as
// well.
TEST_F(RecordedWriter, ConstructionHandsTheEngineItsFoldersAndCreatesIt) {
  RealMediaWriter writer(kRecorder.c_str());
  EXPECT_TRUE(writer.Available());
  EXPECT_STREQ(writer.name, "RealMedia(tm)");
  EXPECT_EQ(controls_.Calls(), (std::vector<std::string>{"SetDLLAccessPath", "RMACreateRMBuildEngine"}));
  const std::string block(controls_.access_path(), kAccessPathBlockSize);
  EXPECT_EQ(block, AccessPathBlock(ProgramFolder()));
}

// Each entry is key, '=', the folder, "./" and a zero, and one more zero ends the list; the rest
// of the 2,048 bytes is zero. With a 702-character folder each entry takes about 716 bytes, so the
// fourth cannot fit.
TEST(RealMediaAccessPath, FourEntriesEachEndingInZeroThenOneMore) {
  std::string want;
  for (const char* key : {"DT_Plugins", "DT_Codecs", "DT_EncSDK", "DT_Common"}) {
    want += std::string(key) + "=/opt/corvex/./" + '\0';
  }
  want += '\0';
  const std::string block = AccessPathBlock("/opt/corvex/");
  ASSERT_EQ(block.size(), kAccessPathBlockSize);
  EXPECT_EQ(block.substr(0, want.size()), want);
  EXPECT_EQ(block.find_first_not_of('\0', want.size()), std::string::npos);
  // A folder too long for four entries keeps the block well formed: whole entries and two zeros at the end.
  const std::string long_block = AccessPathBlock("/" + std::string(700, 'x') + "/");
  ASSERT_EQ(long_block.size(), kAccessPathBlockSize);
  EXPECT_EQ(long_block.substr(0, 11), "DT_Plugins=");
  EXPECT_EQ(long_block.find("DT_Common"), std::string::npos);
  EXPECT_EQ(long_block.substr(kAccessPathBlockSize - 2), std::string(2, '\0'));
}

// Each case reaches Open through a different failure, and Open must return 0 instead of calling
// into a missing engine. The final live count of 0 shows that no path leaves engine objects
// behind.
TEST_F(RecordedWriter, WithoutAWorkingEngineTheWriterIsNotAvailable) {
  struct Case {
    const char* what;
    std::string path;
    bool fail_create;
  };
  const Case cases[] = {
      {"no library", "/nonexistent/RMBE3260.so", false},
      {"a library without the engine's exports", std::string(CORVEX_TEST_PLUGINS) + "/noexport.so", false},
      {"an engine that cannot be created", kRecorder, true},
  };
  for (const Case& c : cases) {
    controls_.reset("", "", c.fail_create ? 1 : 0, 0);
    RealMediaWriter writer(c.path.c_str());
    EXPECT_FALSE(writer.Available()) << c.what;
    writer.SetFileName("/tmp/x.rm");
    writer.SetVideoOn(true);
    writer.SetAudioOn(true);
    EXPECT_EQ(writer.Open(nullptr), 0) << c.what;
  }
  EXPECT_EQ(controls_.live(), 0);
}

// The extension depends only on whether pictures are on; sound alone gives .ra.
TEST_F(RecordedWriter, DefaultExtensionFollowsThePictures) {
  RealMediaWriter writer(kRecorder.c_str());
  EXPECT_STREQ(writer.DefaultExtension(true, true), ".rm");
  EXPECT_STREQ(writer.DefaultExtension(true, false), ".rm");
  EXPECT_STREQ(writer.DefaultExtension(false, true), ".ra");
  EXPECT_TRUE(writer.SupportsAudio());
  EXPECT_TRUE(writer.SupportsVideo());
}

// Open walks all four pins, asking each for the input-pin interface and its type through a
// 256-byte buffer, then enables only audio and video. Next it sets the clip switches, the targets,
// the output name and the program name; the program name is a 7-byte buffer, its text plus a zero.
// Then come each pin's format and sample, and last PrepareToEncode.
TEST_F(RecordedWriter, OpenSetsTheEncoderUpInItsOrder) {
  auto writer = Configured(true, true);
  const std::size_t before = controls_.Calls().size();
  ASSERT_EQ(writer->Open(nullptr), 1);
  const std::string pin = "QueryInterface(InputPin)";
  const std::vector<std::string> want = {
      "GetPinEnumerator",
      "First",
      pin,
      "GetOutputMimeType(256->audio/x-pn-realaudio)",
      "Next",
      pin,
      "GetOutputMimeType(256->video/x-pn-realvideo)",
      "Next",
      pin,
      "GetOutputMimeType(256->application/x-pn-realevent)",
      "Next",
      pin,
      "GetOutputMimeType(256->application/x-pn-imagemap)",
      "Next",
      "SetPinEnabled(\"audio/x-pn-realaudio\",1)",
      "SetPinEnabled(\"video/x-pn-realvideo\",1)",
      "SetPinEnabled(\"application/x-pn-realevent\",0)",
      "SetPinEnabled(\"application/x-pn-imagemap\",0)",
      "SetRealTimeEncoding(0)",
      "SetVariableBitRate(0)",
      "GetClipProperties",
      "SetComment(\"made with Corvex by https://www.pellamy.works/\")",
      "SetAllowSaving(1)",
      "SetPerfectPlay(1)",
      "SetLiveBroadcast(0)",
      "SetCropToCodecSize(0)",
      "SetWriteDescription(1)",
      "GetTargetSettings",
      "QueryInterface(TargetSettings)",
      "SetVideoQuality(0)",
      "SetAudioContent(2)",
      "RemoveAllAudiences",
      "AddAudience(1)",
      "SetOutputFilename(\"/tmp/made.rm\")",
      "QueryInterface(ClassFactory)",
      "QueryInterface(EngineProperties)",
      "CreateInstance(Buffer)",
      "QueryInterface(Buffer)",
      "Set(7)",
      "QueryInterface(Buffer)",
      "SetProperty(\"Generated By\",\"Corvex\\0\")",
      "GetPinProperties(audio/x-pn-realaudio)",
      "QueryInterface(AudioPinProperties)",
      "SetNumChannels(2)",
      "SetSampleRate(44100)",
      "SetSampleSize(16)",
      "CreateInstance(MediaSample)",
      "QueryInterface(MediaSample)",
      "GetPinProperties(video/x-pn-realvideo)",
      "QueryInterface(VideoPinProperties)",
      "SetFrameWidth(320)",
      "SetFrameHeight(240)",
      "SetRowsTopDown(0)",
      "SetFourBytePixels(0)",
      "SetFrameRate(15)",
      "CreateInstance(MediaSample)",
      "QueryInterface(MediaSample)",
      "PrepareToEncode",
  };
  EXPECT_EQ(CallsSince(before), want);
  // The pins, samples and settings are held until Close, which gives them all back.
  const std::size_t open_calls = controls_.Calls().size();
  EXPECT_EQ(writer->Close(), 1);
  EXPECT_EQ(CallsSince(open_calls), std::vector<std::string>{"DoneEncoding"});
  // After Close the writer still holds the engine, which goes only when the writer is destroyed.
  EXPECT_EQ(controls_.live(), 1);  // the engine
  writer.reset();
  EXPECT_EQ(controls_.live(), 0);
}

// Multi rate with three ticks sends RemoveAllAudiences followed by one AddAudience per ticked
// target in target order; this test checks only the three calls right after the clear.
TEST_F(RecordedWriter, TheOptionsAndTheDescriptionReachTheEngine) {
  auto writer = Configured(true, true);
  writer->options().multi_rate = 1;
  writer->options().targets = Targets({k28K, kDualIsdn, k512K});
  writer->options().audio_content = 3;
  writer->options().video_quality = 2;
  writer->SetTitle("The Title");
  writer->SetAuthor("An Author");
  writer->SetCopyright("(c) 2026");
  writer->SetComment("my comment");
  ASSERT_EQ(writer->Open(nullptr), 1);
  const std::vector<std::string> calls = controls_.Calls();
  const auto has = [&calls](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  for (const char* call : {"SetTitle(\"The Title\")", "SetAuthor(\"An Author\")", "SetCopyright(\"(c) 2026\")",
                           "SetComment(\"my comment\")", "SetVideoQuality(2)", "SetAudioContent(3)"}) {
    EXPECT_TRUE(has(call)) << call;
  }
  const auto from = std::find(calls.begin(), calls.end(), "RemoveAllAudiences");
  ASSERT_NE(from, calls.end());
  EXPECT_EQ(std::vector<std::string>(from + 1, from + 4),
            (std::vector<std::string>{"AddAudience(0)", "AddAudience(3)", "AddAudience(8)"}));
}

// A 260-character name goes over as an empty string while 259 characters go over whole, so the
// limit lies between them; the writer can also be opened again after Close.
TEST_F(RecordedWriter, ANameTooLongForTheEngineIsPassedAsEmpty) {
  auto writer = Configured(true, false);
  writer->SetFileName(("/tmp/" + std::string(255, 'n')).c_str());  // 260 characters
  ASSERT_EQ(writer->Open(nullptr), 1);
  const std::vector<std::string> calls = controls_.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetOutputFilename(\"\")"), calls.end());
  writer->Close();
  writer->SetFileName(("/tmp/" + std::string(254, 'n')).c_str());  // 259 characters
  ASSERT_EQ(writer->Open(nullptr), 1);
  const std::vector<std::string> again = controls_.Calls();
  EXPECT_NE(std::find(again.begin(), again.end(), "SetOutputFilename(\"/tmp/" + std::string(254, 'n') + "\")"),
            again.end());
}

// With pictures off, the video pin is disabled and its properties are never fetched, so no picture
// buffer exists and frames are refused. 2 × 2,940 samples of 16 bits make 11,760 bytes, which
// reach the audio pin unchanged at time 0.
TEST_F(RecordedWriter, ASoundOnlyMakeEnablesOnlyTheAudioPinAndRefusesPictures) {
  auto writer = Configured(false, true);
  EXPECT_STREQ(writer->DefaultExtension(false, true), ".ra");
  ASSERT_EQ(writer->Open(nullptr), 1);
  const std::vector<std::string> calls = controls_.Calls();
  const auto has = [&calls](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  EXPECT_TRUE(has("SetPinEnabled(\"audio/x-pn-realaudio\",1)"));
  EXPECT_TRUE(has("SetPinEnabled(\"video/x-pn-realvideo\",0)"));
  EXPECT_FALSE(has("GetPinProperties(video/x-pn-realvideo)"));
  EXPECT_EQ(writer->video_buffer(), nullptr);

  std::vector<std::uint8_t> pixels(320 * 240 * 4);
  const ExportFrame frame{320, 240, 320, pixels.data()};
  EXPECT_EQ(writer->WriteVideoFrame(0, &frame), 0);
  std::vector<std::int16_t> sound(2 * 2940);
  EXPECT_EQ(writer->WriteAudioBlock(0, sound.data(), static_cast<std::int32_t>(sound.size() * 2)), 1);
  EXPECT_EQ(controls_.Calls().back(), "Encode(audio/x-pn-realaudio,11760,0)");
}

// Each case refuses one step or leaves out one part. A failed Open must release every pin,
// property and sample it obtained, leaving only the engine alive, and later writes must fail. The
// audio-only cases make sure the audio pin is the one that is missing or refused.
TEST_F(RecordedWriter, OpenFailsAndGivesEverythingBackWhenAStepFails) {
  struct Case {
    const char* what;
    const char* refuse;
    const char* missing;
    int pin_without_interface;
    bool video, audio;
  };
  const Case cases[] = {
      {"no pin list", "GetPinEnumerator", "", 0, true, true},
      {"no video pin", "", "video/x-pn-realvideo", 0, true, true},
      {"no audio pin", "", "audio/x-pn-realaudio", 0, false, true},
      {"a pin without the pin interface", "", "", 1, true, true},
      {"no clip properties", "GetClipProperties", "", 0, true, true},
      {"no target settings", "GetTargetSettings", "", 0, true, true},
      {"the output name refused", "SetOutputFilename", "", 0, true, true},
      {"no audio pin properties", "GetPinProperties", "", 0, false, true},
      {"no samples", "CreateInstance", "", 0, true, false},
      {"preparing refused", "PrepareToEncode", "", 0, true, true},
  };
  for (const Case& c : cases) {
    controls_.reset(c.refuse, c.missing, 0, c.pin_without_interface);
    auto writer = Configured(c.video, c.audio);
    EXPECT_EQ(writer->Open(nullptr), 0) << c.what;
    EXPECT_EQ(controls_.live(), 1) << c.what << ": only the engine is left";
    std::vector<std::uint8_t> pixels(320 * 240 * 4);
    const ExportFrame frame{320, 240, 320, pixels.data()};
    EXPECT_EQ(writer->WriteVideoFrame(0, &frame), 0) << c.what;
  }
  // A video pin is not needed for sound alone, and refusals of the targets' values or of the program's name
  // do not stop the make.
  const Case fine[] = {
      {"no video pin for sound alone", "", "video/x-pn-realvideo", 0, false, true},
      {"the quality refused", "SetVideoQuality SetAudioContent AddAudience", "", 0, true, true},
      {"the program's name refused", "SetProperty", "", 0, true, true},
      {"the clip's switches refused", "SetAllowSaving SetComment SetRealTimeEncoding", "", 0, true, true},
  };
  // These refusals are logged but do not fail the make.
  for (const Case& c : fine) {
    controls_.reset(c.refuse, c.missing, 0, c.pin_without_interface);
    auto writer = Configured(c.video, c.audio);
    EXPECT_EQ(writer->Open(nullptr), 1) << c.what;
  }
}

// Open needs both settings given and at least one of them on; it returns 0 before calling the
// engine at all, so the record still holds only the two construction calls.
TEST_F(RecordedWriter, OpenNeedsTheContentSettings) {
  auto writer = std::make_unique<RealMediaWriter>(kRecorder.c_str());
  writer->SetFileName("/tmp/x.rm");
  EXPECT_EQ(writer->Open(nullptr), 0);  // neither setting given
  writer->SetVideoOn(false);
  EXPECT_EQ(writer->Open(nullptr), 0);  // audio not given
  writer->SetAudioOn(false);
  EXPECT_EQ(writer->Open(nullptr), 0);  // both off
  EXPECT_EQ(controls_.Calls(), (std::vector<std::string>{"SetDLLAccessPath", "RMACreateRMBuildEngine"}));
}

// A width of 322 with rows 324 pixels long checks that the padding is dropped. Each packed row is
// 322 × 3 = 966 bytes, giving 2,898 in total. Row 0 of the sample is the last source row, and the
// fourth byte of each pixel is left out.
TEST_F(RecordedWriter, APictureGoesOverBottomUpInThreeBytesAPixelWithABitmapHeaderInFront) {
  constexpr int kWidth = 322, kHeight = 3, kRowLength = 324;
  auto writer = Configured(true, false, kWidth, kHeight);
  ASSERT_EQ(writer->Open(nullptr), 1);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kRowLength) * kHeight * 4);
  // A varied byte pattern, so any misplaced byte fails the comparison.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 5);
  const ExportFrame frame{kWidth, kHeight, kRowLength, pixels.data()};
  ASSERT_EQ(writer->WriteVideoFrame(2432, &frame), 1);

  EXPECT_EQ(controls_.Calls().back(), "Encode(video/x-pn-realvideo,2898,2432)");
  std::size_t size = 0;
  const std::uint8_t* sample = controls_.last_sample(&size);
  ASSERT_EQ(size, 966u * kHeight);  // rows of 322 × 3 = 966 bytes, packed
  for (int row = 0; row < kHeight; ++row) {
    const std::uint8_t* in = pixels.data() + static_cast<std::size_t>(kHeight - 1 - row) * kRowLength * 4;
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(sample[static_cast<std::size_t>(row) * 966 + x * 3 + c], in[x * 4 + c]) << row << "," << x;
      }
    }
  }
  const std::uint8_t* header = writer->video_buffer();
  const auto u32 = [header](int at) {
    // The header is read as little-endian.
    return static_cast<std::uint32_t>(header[at] | header[at + 1] << 8 | header[at + 2] << 16 | header[at + 3] << 24);
  };
  EXPECT_EQ(u32(0), 40u);
  EXPECT_EQ(u32(4), static_cast<std::uint32_t>(kWidth));
  EXPECT_EQ(u32(8), static_cast<std::uint32_t>(kHeight));
  EXPECT_EQ(header[12] | header[13] << 8, 1);
  EXPECT_EQ(header[14] | header[15] << 8, 24);
  EXPECT_EQ(u32(16), 0u);
  // 966 rounds up to the next multiple of 4, 968, and three rows make 2,904.
  EXPECT_EQ(u32(20), 968u * kHeight);  // the image size counts rows padded to 968 bytes
  for (int at = 24; at < 40; ++at) EXPECT_EQ(header[at], 0) << at;
  // The pixels follow the header in the buffer.
  EXPECT_EQ(std::memcmp(header + kBitmapHeaderSize, sample, size), 0);
}

// Writes fail before Open, for a frame larger than the opened size, for a null frame and after
// Close; only a matching frame between Open and Close succeeds.
TEST_F(RecordedWriter, WritesOutsideAnOpenEncoderOrOfTheWrongSizeFail) {
  auto writer = Configured(true, true);
  std::vector<std::uint8_t> pixels(320 * 240 * 4);
  const ExportFrame frame{320, 240, 320, pixels.data()};
  std::vector<std::int16_t> sound(2 * 100);
  EXPECT_EQ(writer->WriteVideoFrame(0, &frame), 0);
  EXPECT_EQ(writer->WriteAudioBlock(0, sound.data(), 400), 0);
  ASSERT_EQ(writer->Open(nullptr), 1);
  const ExportFrame larger{640, 480, 640, pixels.data()};
  EXPECT_EQ(writer->WriteVideoFrame(0, &larger), 0);
  EXPECT_EQ(writer->WriteVideoFrame(0, nullptr), 0);
  EXPECT_EQ(writer->WriteVideoFrame(0, &frame), 1);
  writer->Close();
  EXPECT_EQ(writer->WriteVideoFrame(66, &frame), 0);
  EXPECT_EQ(writer->WriteAudioBlock(66, sound.data(), 400), 0);
}

// With Encode refused, both writes return 0 even though Open succeeded.
TEST_F(RecordedWriter, ARefusedEncodeFailsTheWrite) {
  controls_.reset("Encode", "", 0, 0);
  auto writer = Configured(true, true);
  ASSERT_EQ(writer->Open(nullptr), 1);
  std::vector<std::uint8_t> pixels(320 * 240 * 4);
  const ExportFrame frame{320, 240, 320, pixels.data()};
  std::vector<std::int16_t> sound(2 * 100);
  EXPECT_EQ(writer->WriteVideoFrame(0, &frame), 0);
  EXPECT_EQ(writer->WriteAudioBlock(0, sound.data(), 400), 0);
}

// ---------------------------------------------------------------------------------------------------------
// The writer and the real engine.

class RealEngine : public ::testing::Test {
 protected:
  std::unique_ptr<RealMediaWriter> Configured(const std::string& path, int width, int height, bool audio = true) {
    auto writer = std::make_unique<RealMediaWriter>(kRealEngine.c_str());
    writer->SetFileName(path.c_str());
    writer->SetVideoOn(true);
    writer->SetWidth(width);
    writer->SetHeight(height);
    writer->SetFramesPerSecond(15);
    writer->SetAudioOn(audio);
    return writer;
  }
  // A missing file reads as an empty vector.
  std::vector<std::uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  test::TempFolder folder_;
  // dir_ is initialized after folder_ because it is declared later, which folder_.Root() needs.
  const std::string dir_ = folder_.Root();
};

// Fifteen frames at times i × 1000 / 15 (0, 66, 133, …), each with 2,940 stereo samples, which is
// 44,100 / 15, so one second of sound and pictures. The first pixel byte changes by 9 per frame so
// frames differ.
TEST_F(RealEngine, MakesARealMediaFileWithTheClipsFlags) {
  const std::string path = dir_ + "/made.rm";
  auto writer = Configured(path, 322, 242);
  ASSERT_TRUE(writer->Available());
  ASSERT_EQ(writer->Open(nullptr), 1);
  std::vector<std::uint8_t> pixels(324 * 242 * 4, 0);
  std::vector<std::int16_t> sound(2 * 2940, 1000);
  for (int i = 0; i < 15; ++i) {
    for (std::size_t p = 0; p < pixels.size(); p += 4) pixels[p] = static_cast<std::uint8_t>(p / 4 + i * 9);
    const ExportFrame frame{322, 242, 324, pixels.data()};
    const std::int32_t t = i * 1000 / 15;
    ASSERT_EQ(writer->WriteVideoFrame(t, &frame), 1) << i;
    ASSERT_EQ(writer->WriteAudioBlock(t, sound.data(), static_cast<std::int32_t>(sound.size() * 2)), 1) << i;
  }
  ASSERT_EQ(writer->Close(), 1);
  const std::vector<std::uint8_t> file = Read(path);
  ASSERT_GT(file.size(), 1000u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), ".RMF");
  EXPECT_EQ(std::string(file.begin() + 18, file.begin() + 22), "PROP");
  // The flags are read as a big-endian 16-bit value at offset 66.
  EXPECT_EQ(file[66] << 8 | file[67], 3) << "savable, perfect play, not live";
  // The engine takes the comment into the file.
  const std::string text(file.begin(), file.end());
  EXPECT_NE(text.find("made with Corvex by "), std::string::npos);
}

// The file's header carries the bit rate the engine chose: the fastest ticked audience's rate, shared
// between pictures and AC-3 sound by the kind of sound (AC-3 needs at least 32 kbit/s for stereo).
TEST_F(RealEngine, TheBitRateFollowsTheFastestTickedAudience) {
  struct Case {
    std::array<std::uint8_t, kTargetCount> targets;
    std::int32_t audio_content;
    bool video, audio;
    std::uint32_t bits_per_second;
  };
  const Case cases[] = {
      {Targets({k56K}), 2, true, true, 17000 + 32000},           // 34K: the pictures keep half
      {Targets({k28K, k512K}), 2, true, true, 322000 + 128000},  // 450K, 35 % for music
      {Targets({k512K}), 0, true, true, 338000 + 112000},        // 25 % for a voice
      {Targets({k512K}), 3, true, true, 258000 + 192000},        // 45 % for stereo music
      {Targets({kCorporateLan}), 2, true, false, 150000},        // pictures alone
      {Targets({kCorporateLan}), 2, false, true, 128000},        // sound alone: the best AC-3 rate
      {Targets({k28K}), 2, false, true, 32000},                  // within the audience
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/rate.rm";
    auto writer = std::make_unique<RealMediaWriter>(kRealEngine.c_str());
    writer->SetFileName(path.c_str());
    writer->SetVideoOn(c.video);
    writer->SetWidth(160);
    writer->SetHeight(120);
    writer->SetFramesPerSecond(10);
    writer->SetAudioOn(c.audio);
    writer->options().multi_rate = 1;
    writer->options().targets = c.targets;
    writer->options().audio_content = c.audio_content;
    ASSERT_EQ(writer->Open(nullptr), 1);
    std::vector<std::uint8_t> pixels(160 * 120 * 4, 90);
    // 4,410 stereo samples are 100 ms at 44,100 Hz, 17,640 bytes, which matches the 100 ms step
    // between writes.
    std::vector<std::int16_t> sound(2 * 4410, 0);
    const ExportFrame frame{160, 120, 160, pixels.data()};
    for (int i = 0; i < 3; ++i) {
      if (c.video) {
        ASSERT_EQ(writer->WriteVideoFrame(i * 100, &frame), 1);
      }
      if (c.audio) {
        ASSERT_EQ(writer->WriteAudioBlock(i * 100, sound.data(), 4410 * 4), 1);
      }
    }
    ASSERT_EQ(writer->Close(), 1);
    const std::vector<std::uint8_t> file = Read(path);
    ASSERT_GT(file.size(), 40u);
    // The file's header fields are big-endian, unlike the little-endian bitmap header.
    const auto u32 = [&file](std::size_t at) {
      return static_cast<std::uint32_t>(file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]);
    };
    EXPECT_EQ(u32(32), c.bits_per_second) << "audience " << int(c.targets[k512K]) << " content " << c.audio_content;
    // Removed so the next case does not find this case's file.
    fs::remove(path);
  }
}

// A fixed seed gives the same noise on every run. Close must report the failure and remove the
// partial file.
TEST_F(RealEngine, APictureTooLargeForAPacketFailsAndLeavesNoFile) {
  // Noise at the sharpest quality cannot be encoded into the 64 KB a RealMedia packet holds.
  const std::string path = dir_ + "/noise.rm";
  auto writer = Configured(path, 800, 600, false);
  writer->options().video_quality = 2;
  writer->options().targets = Targets({k512K});
  ASSERT_EQ(writer->Open(nullptr), 1);
  std::vector<std::uint8_t> pixels(800 * 600 * 4);
  std::mt19937 random(7);
  for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random());
  const ExportFrame frame{800, 600, 800, pixels.data()};
  // The engine encodes beside the caller, so the refusal may come with a later frame or with the close.
  for (int i = 0; i < 5; ++i) writer->WriteVideoFrame(i * 66, &frame);
  EXPECT_EQ(writer->Close(), 0);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace corvex::rm
