/*
 * Tests the plug-in host: finding writers in the folder beside the program, loading them by file
 * name compared without regard to case, and turning away bad libraries with a reason in the
 * skipped list. It also covers the table's limit, clearing, the choose menu built from what each
 * writer takes, the writer listing, and the settings every OutputWriter stores. PluginFolderTest
 * copies prebuilt plug-ins from CORVEX_TEST_PLUGINS into PluginFolder(), then calls Discover or
 * Load on its own host. Menu answers are scripted through env.dialogs, which also records each
 * question asked, so no user is needed. BareWriter checks the stored settings with no library
 * loaded.
 */
#include "export/plugin_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace corvex {
namespace {

namespace fs = std::filesystem;

/// What each test plug-in is, by file name.
struct PluginFacts {
  // The writer's name as the plug-in reports it; audio and video are the kinds it takes, used to
  // build the menu each choose case expects.
  const char* label;
  bool audio;
  bool video;
};
// Only the four files that load; every other file CopyAll writes is expected to be skipped or, for
// the upper-case copy, ignored.
const std::map<std::string, PluginFacts> kLoadable = {
    {"rmwriter.so", {"RealMedia(tm)", true, true}},
    {"awriter.so", {"Second movie", true, true}},
    {"wavewriter.so", {"Wave sound", true, false}},
    {"recorder.so", {"Recorder", false, true}},
};

/// A program folder whose "plugins" folder holds the chosen test plug-ins and anything else written there.
class PluginFolderTest : public ::testing::Test {
 protected:
  // copy_file throws when the target exists, so each test copies a given name at most once.
  void Copy(const std::vector<std::string>& names) {
    fs::create_directories(PluginFolder());
    for (const std::string& name : names) {
      fs::copy_file(fs::path(CORVEX_TEST_PLUGINS) / name, fs::path(PluginFolder()) / name);
    }
  }
  void CopyAll() {
    // RMWriter.so differs from rmwriter.so only in case, so discovery meets a name that is already
    // taken.
    Copy({"rmwriter.so", "RMWriter.so", "awriter.so", "wavewriter.so", "recorder.so", "noexport.so", "nullwriter.so"});
    // PluginFolder() ends in a slash, so plain concatenation lands inside it. This file has a
    // library's suffix but is text, so loading it fails.
    std::ofstream(PluginFolder() + "broken.so") << "not a library";
    // A file without the library suffix is neither loaded nor listed as skipped.
    std::ofstream(PluginFolder() + "notes.txt") << "not a plug-in";
    ASSERT_TRUE(FileExists(PluginFolder() + "broken.so"));
  }
  std::vector<std::string> LoadedNames() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < host.Count(); ++i) names.push_back(host.At(i).file_name);
    return names;
  }
  // Returns Count() when the name is absent; callers add 1 to get the menu id.
  std::size_t IndexOf(const std::string& file_name) const {
    for (std::size_t i = 0; i < host.Count(); ++i) {
      if (host.At(i).file_name == file_name) return i;
    }
    return host.Count();
  }

  test::TestEnv env;
  PluginHost host;
};

TEST_F(PluginFolderTest, PluginsAreLookedForBesideTheProgram) {
  EXPECT_EQ(PluginFolder(), env.ProgramDir() + "plugins/");
}

TEST_F(PluginFolderTest, DiscoveryLoadsTheFirstPluginFirstAndEveryOtherNameOnce) {
  CopyAll();
  host.Discover(PluginFolder());
  const std::vector<std::string> names = LoadedNames();
  // Four of the seven library files load, rmwriter.so first; the order of the rest is not checked,
  // hence the set.
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "rmwriter.so");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"rmwriter.so", "awriter.so", "wavewriter.so", "recorder.so"}));
  // The upper-case copy matches a loaded name and is neither loaded nor reported.
  std::set<std::string> skipped;
  for (const SkippedPlugin& s : host.Skipped()) skipped.insert(fs::path(s.path).filename().string());
  EXPECT_EQ(skipped, (std::set<std::string>{"noexport.so", "nullwriter.so", "broken.so"}));
  for (std::size_t i = 0; i < host.Count(); ++i) {
    const PluginEntry& entry = host.At(i);
    ASSERT_NE(entry.writer, nullptr);
    EXPECT_NE(entry.create, nullptr);
    EXPECT_TRUE(entry.library.IsOpen());
    EXPECT_STREQ(entry.writer->name, kLoadable.at(entry.file_name).label) << entry.file_name;
  }
  // Load failures go only to the skipped list; no dialog is shown.
  EXPECT_TRUE(env.dialogs.Asked().empty()) << "failures are silent";
}

TEST_F(PluginFolderTest, WithoutTheFirstPluginTheFolderOrderAlone) {
  Copy({"awriter.so"});
  host.Discover(PluginFolder());
  EXPECT_EQ(LoadedNames(), std::vector<std::string>{"awriter.so"});
  host.Discover(PluginFolder());  // a second search finds only names already taken
  EXPECT_EQ(LoadedNames(), std::vector<std::string>{"awriter.so"});
}

TEST_F(PluginFolderTest, AMissingFolderLoadsNothing) {
  host.Discover(env.ProgramDir() + "nowhere");
  EXPECT_EQ(host.Count(), 0u);
}

TEST_F(PluginFolderTest, LoadComparesFileNamesWithoutRegardToCase) {
  Copy({"rmwriter.so", "RMWriter.so"});
  // Loading this name first makes it the name that every later case-insensitive match returns.
  OutputWriter* first = host.Load(PluginFolder() + "rmwriter.so");
  ASSERT_NE(first, nullptr);
  const std::string cases[] = {
      PluginFolder() + "RMWriter.so",  // a real, different file
      PluginFolder() + "RMWRITER.SO",  // no such file: the name alone decides
      "elsewhere/rmwriter.so",        "C:rmwriter.so", "dir\\RmWriter.so",
  };
  // Each path's last component equals rmwriter.so ignoring case. Load gives back the loaded writer
  // without opening anything, even for a file that does not exist or a path with a drive prefix or
  // backslash.
  for (const std::string& path : cases) {
    EXPECT_EQ(host.Load(path), first) << path;
  }
  // No second entry was made and nothing counted as skipped.
  EXPECT_EQ(host.Count(), 1u);
  EXPECT_TRUE(host.Skipped().empty());
}

TEST_F(PluginFolderTest, BadPluginsLeaveNoEntry) {
  CopyAll();
  struct Case {
    const char* file;
    const char* reason_part;
  };
  // An empty reason_part always matches, so those cases only check that a reason entry exists.
  const Case cases[] = {
      {"noexport.so", "CorvexExportPlugin"},
      {"nullwriter.so", "no writer"},
      {"broken.so", ""},
      {"missing.so", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host.Load(PluginFolder() + c.file), nullptr) << c.file;
    // A failed load adds no entry, whichever way it failed.
    EXPECT_EQ(host.Count(), 0u) << c.file;
    ASSERT_FALSE(host.Skipped().empty());
    EXPECT_EQ(host.Skipped().back().path, PluginFolder() + c.file);
    EXPECT_NE(host.Skipped().back().reason.find(c.reason_part), std::string::npos) << c.file;
  }
  // Exactly one skipped record per failed Load, a missing file included.
  EXPECT_EQ(host.Skipped().size(), std::size(cases));
  // A skipped name holds no place: a good plug-in still becomes the first entry.
  EXPECT_NE(host.Load(PluginFolder() + "awriter.so"), nullptr);
  EXPECT_EQ(LoadedNames(), std::vector<std::string>{"awriter.so"});
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

// kMaxPlugins + 1 copies of one library under distinct names: the table fills and the last one is
// skipped.
TEST_F(PluginFolderTest, TheTableHoldsAtMost127Plugins) {
  fs::create_directories(PluginFolder());
  for (std::size_t i = 0; i <= kMaxPlugins; ++i) {
    fs::copy_file(fs::path(CORVEX_TEST_PLUGINS) / "wavewriter.so",
                  fs::path(PluginFolder()) / ("w" + std::to_string(i) + ".so"));
  }
  host.Discover(PluginFolder());
  EXPECT_EQ(host.Count(), kMaxPlugins);
  ASSERT_EQ(host.Skipped().size(), 1u);
  EXPECT_EQ(host.Skipped()[0].reason, "too many plug-ins");
  // Names already in the table still find their writer.
  EXPECT_EQ(host.Load(PluginFolder() + host.At(5).file_name), host.At(5).writer);
}

// Clear empties both the table and the skipped list, and the same names load again afterwards, so
// no taken name survives it.
TEST_F(PluginFolderTest, ClearingClosesEveryLibrary) {
  CopyAll();
  host.Discover(PluginFolder());
  ASSERT_EQ(host.Count(), 4u);
  host.Clear();
  EXPECT_EQ(host.Count(), 0u);
  EXPECT_TRUE(host.Skipped().empty());
  host.Discover(PluginFolder());  // and the same files load again afterwards
  EXPECT_EQ(host.Count(), 4u);
}

TEST_F(PluginFolderTest, TheRecordingPluginReceivesExactlyTheHostsCalls) {
  Copy({"recorder.so"});
  OutputWriter* writer = host.Load(PluginFolder() + "recorder.so");
  ASSERT_NE(writer, nullptr);
  // The recorder exports its log and clear functions by name; they are cast to the signatures the
  // recorder defines.
  auto log = reinterpret_cast<const char* (*)()>(host.At(0).library.Symbol("RecordingWriterLog"));
  auto clear = reinterpret_cast<void (*)()>(host.At(0).library.Symbol("RecordingWriterClear"));
  ASSERT_NE(log, nullptr);
  ASSERT_NE(clear, nullptr);
  clear();

  // Configuring only stores fields; the writer sees them when it is opened.
  ASSERT_EQ(ConfigureWriter(*writer, "/tmp/out.rec", true, 320, 240, 29.97, false), 1);
  // The empty log shows ConfigureWriter calls none of the writer's methods.
  EXPECT_STREQ(log(), "");
  // Any pointer value serves as the owner; the log shows it passed through unchanged as 0x1234.
  void* const owner = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(writer->ShowOptions(owner), 1);
  EXPECT_EQ(writer->Open(owner), 1);
  // The first byte is 7 and the rest zero; with width 3, height 2 and row bytes 4 the log reads
  // "3x2/4 first=7".
  const std::uint8_t pixels[4 * 4 * 2] = {7};
  const ExportFrame frame{3, 2, 4, pixels};
  EXPECT_EQ(writer->WriteVideoFrame(40, &frame), 1);
  const std::uint8_t samples[8] = {};
  EXPECT_EQ(writer->WriteAudioBlock(40, samples, 8), 1);
  EXPECT_EQ(writer->Close(), 1);
  EXPECT_STREQ(writer->DefaultExtension(true, false), ".rec");
  EXPECT_STREQ(log(),
               "ShowOptions 0x1234\n"
               "Open 0x1234 file=/tmp/out.rec video=1 audio=0 size=320x240 fps=29.97\n"
               "WriteVideoFrame 40 3x2/4 first=7\n"
               "WriteAudioBlock 40 8\n"
               "Close\n"
               "DefaultExtension 1 0\n");

  // Choosing asks the writer what it takes, once per wanted kind it is asked about.
  clear();
  // Answer 1 picks the first offered id. With only video wanted, the log shows SupportsVideo and
  // no SupportsAudio.
  env.dialogs.Push(ScriptedAnswer::Menu(1));
  EXPECT_EQ(ChooseWriter(host, false, true), writer);
  EXPECT_STREQ(log(), "SupportsVideo\n");
}

TEST_F(PluginFolderTest, TheChooseMenuOffersTheWritersThatTakePartOfTheMake) {
  CopyAll();
  host.Discover(PluginFolder());
  ASSERT_EQ(host.Count(), 4u);
  struct Case {
    bool audio;
    bool video;
  };
  const Case cases[] = {{true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "audio " << c.audio << " video " << c.video);
    std::vector<std::pair<int, std::string>> expected;
    for (std::size_t i = 0; i < host.Count(); ++i) {
      const PluginFacts& facts = kLoadable.at(host.At(i).file_name);
      // A writer is offered when it takes any wanted kind, so the video-only recorder appears when
      // both are wanted. Its id is its table index plus 1.
      if ((c.video && facts.video) || (c.audio && facts.audio)) {
        expected.emplace_back(static_cast<int>(i) + 1, facts.label);
      }
    }
    env.dialogs.ClearAsked();
    // No answer is pushed, so the menu counts as dismissed and no writer comes back.
    EXPECT_EQ(ChooseWriter(host, c.audio, c.video), nullptr) << "the menu was dismissed";
    ASSERT_EQ(env.dialogs.Asked().size(), 1u);
    ASSERT_EQ(env.dialogs.Asked()[0].kind, QuestionKind::kMenu);
    std::vector<std::pair<int, std::string>> offered;
    for (const MenuItem& item : env.dialogs.Asked()[0].menu) offered.emplace_back(item.id, item.label);
    EXPECT_EQ(offered, expected);
  }
  // Nothing wanted: no menu and no writer.
  env.dialogs.ClearAsked();
  // With neither kind wanted there is no candidate, so no menu is asked.
  EXPECT_EQ(ChooseWriter(host, false, false), nullptr);
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST_F(PluginFolderTest, TheChosenItemGivesItsWriter) {
  CopyAll();
  host.Discover(PluginFolder());
  const int recorder = static_cast<int>(IndexOf("recorder.so")) + 1;
  const int wave = static_cast<int>(IndexOf("wavewriter.so")) + 1;
  struct Case {
    const char* what;
    bool audio;
    bool video;
    int answer;
    OutputWriter* expected;
  };
  // An answer counts only if it names an offered id: 0, -1, 99, and the recorder's id when only
  // sound is wanted, all give no writer.
  const Case cases[] = {
      {"first entry", true, true, 1, host.At(0).writer},
      {"audio writer", true, false, wave, host.At(static_cast<std::size_t>(wave - 1)).writer},
      {"video writer", false, true, recorder, host.At(static_cast<std::size_t>(recorder - 1)).writer},
      {"dismissed", true, true, 0, nullptr},
      {"an item not offered for sound", true, false, recorder, nullptr},
      {"beyond the table", true, true, 99, nullptr},
      {"negative", true, true, -1, nullptr},
  };
  for (const Case& c : cases) {
    env.dialogs.Push(ScriptedAnswer::Menu(c.answer));
    EXPECT_EQ(ChooseWriter(host, c.audio, c.video), c.expected) << c.what;
  }
  // Every pushed answer was used, so each case showed exactly one menu.
  EXPECT_EQ(env.dialogs.Pending(), 0u);
}

TEST_F(PluginFolderTest, ASingleCandidateIsStillOfferedAndNoCandidateAsksNothing) {
  Copy({"wavewriter.so"});
  host.Discover(PluginFolder());
  env.dialogs.Push(ScriptedAnswer::Menu(1));
  // A single candidate still gets a one-item menu rather than being picked silently.
  EXPECT_EQ(ChooseWriter(host, true, true), host.At(0).writer);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  EXPECT_EQ(env.dialogs.Asked()[0].menu.size(), 1u);
  env.dialogs.ClearAsked();
  // The wave writer takes no video, so there is no candidate and no question.
  EXPECT_EQ(ChooseWriter(host, false, true), nullptr);
  EXPECT_TRUE(env.dialogs.Asked().empty());
  PluginHost empty;
  EXPECT_EQ(ChooseWriter(empty, true, true), nullptr);
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST_F(PluginFolderTest, AWriterThatKeepsTheBaseWritesRefusesEveryWrite) {
  Copy({"wavewriter.so"});
  OutputWriter* writer = host.Load(PluginFolder() + "wavewriter.so");
  ASSERT_NE(writer, nullptr);
  const std::uint8_t pixels[16] = {};
  const ExportFrame frame{1, 1, 4, pixels};
  const std::int16_t samples[4] = {};
  // The wave writer does not override the two write methods, and the base versions return 0 at any
  // time, the largest 32-bit value included.
  for (const std::int32_t time_ms : {0, 40, 1000, 0x7FFFFFFF}) {
    EXPECT_EQ(writer->WriteVideoFrame(time_ms, &frame), 0) << time_ms;
    EXPECT_EQ(writer->WriteAudioBlock(time_ms, samples, sizeof samples), 0) << time_ms;
  }
}

TEST_F(PluginFolderTest, TheListingGivesNameKindsAndExtensions) {
  Copy({"rmwriter.so", "wavewriter.so", "recorder.so", "nullwriter.so"});
  host.Discover(PluginFolder());
  // Rows are keyed by file name; the skipped nullwriter.so gives no row, leaving three.
  std::map<std::string, WriterListing> rows;
  for (const WriterListing& row : ListWriters(host)) rows[row.file_name] = row;
  ASSERT_EQ(rows.size(), 3u);
  struct Case {
    const char* file;
    const char* name;
    bool audio;
    bool video;
    const char* video_extension;
    const char* audio_extension;
    const char* both_extension;
  };
  // An extension is empty for a kind, or combination, the writer does not take.
  const Case cases[] = {
      {"rmwriter.so", "RealMedia(tm)", true, true, ".rm", ".ra", ".rm"},
      {"wavewriter.so", "Wave sound", true, false, "", ".wav", ""},
      {"recorder.so", "Recorder", false, true, ".rec", "", ""},
  };
  for (const Case& c : cases) {
    const WriterListing& row = rows.at(c.file);
    EXPECT_EQ(row.name, c.name);
    EXPECT_EQ(row.audio, c.audio) << c.file;
    EXPECT_EQ(row.video, c.video) << c.file;
    EXPECT_EQ(row.video_extension, c.video_extension) << c.file;
    EXPECT_EQ(row.audio_extension, c.audio_extension) << c.file;
    EXPECT_EQ(row.both_extension, c.both_extension) << c.file;
  }
  const std::string text = FormatWriterList(host);
  // The text starts with the first loaded plug-in, and skipped files appear with their reason.
  EXPECT_EQ(text.rfind("rmwriter.so: RealMedia(tm) (video and audio) video .rm audio .ra both .rm\n", 0), 0u) << text;
  EXPECT_NE(text.find("wavewriter.so: Wave sound (audio) audio .wav\n"), std::string::npos) << text;
  EXPECT_NE(text.find("nullwriter.so: skipped, no writer\n"), std::string::npos) << text;
}

// --- The writer's own settings, without a plug-in ---

class BareWriter : public OutputWriter {
 public:
  // Fixed answers for these four members; everything else comes from OutputWriter unchanged.
  int Open(void*) override { return 1; }
  int Close() override { return 1; }
  std::uint8_t ShowOptions(void*) override { return 1; }
  const char* DefaultExtension(bool, bool) override { return ".x"; }
};

TEST(OutputWriterTest, ANewWriterHasNothingSet) {
  BareWriter writer;
  EXPECT_EQ(writer.name, nullptr);
  // A new writer's private bytes start zeroed.
  for (std::uint8_t b : writer.private_bytes) EXPECT_EQ(b, 0);
  const char* text = "untouched";
  bool flag = true;
  std::int32_t number = 77;
  double rate = 1.5;
  // Each getter returns false when its value was never set and leaves its out-argument untouched,
  // as the checks on text, flag, number and rate show.
  EXPECT_FALSE(writer.GetFileName(text));
  EXPECT_FALSE(writer.GetTitle(text));
  EXPECT_FALSE(writer.GetAuthor(text));
  EXPECT_FALSE(writer.GetCopyright(text));
  EXPECT_FALSE(writer.GetComment(text));
  EXPECT_STREQ(text, "untouched");
  EXPECT_FALSE(writer.GetVideoOn(flag));
  EXPECT_FALSE(writer.GetAudioOn(flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(writer.GetWidth(number));
  EXPECT_FALSE(writer.GetHeight(number));
  EXPECT_EQ(number, 77);
  EXPECT_FALSE(writer.GetFramesPerSecond(rate));
  EXPECT_EQ(rate, 1.5);
  EXPECT_FALSE(writer.SupportsAudio());
  EXPECT_FALSE(writer.SupportsVideo());
}

TEST(OutputWriterTest, ConfiguringRefusesOnlyAFileNameThatDoesNotFit) {
  struct Case {
    int length;  // -1: no name at all
    int result;
  };
  // Null and empty names are refused, lengths 1 to 499 are stored, and 500 or more are refused.
  const Case cases[] = {{-1, 0}, {0, 0}, {1, 1}, {259, 1}, {499, 1}, {500, 0}, {501, 0}, {2000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    BareWriter writer;
    const std::string name(c.length < 0 ? 0 : static_cast<std::size_t>(c.length), 'n');
    EXPECT_EQ(ConfigureWriter(writer, c.length < 0 ? nullptr : name.c_str(), true, 640, 480, 25.0, true), c.result);
    const char* stored = nullptr;
    EXPECT_EQ(writer.GetFileName(stored), c.result == 1);
    if (c.result == 1) {
      EXPECT_EQ(std::string(stored), name);
    } else {
      // A refused name leaves a fresh writer's file name empty.
      EXPECT_EQ(writer.file_name[0], '\0') << "nothing stored";
    }
    // The other settings are stored whatever the file name did.
    bool video = false, audio = false;
    std::int32_t width = 0, height = 0;
    double rate = 0;
    // Video, audio, size and rate are stored whether or not the name was taken.
    EXPECT_TRUE(writer.GetVideoOn(video) && video);
    EXPECT_TRUE(writer.GetAudioOn(audio) && audio);
    EXPECT_TRUE(writer.GetWidth(width) && width == 640);
    EXPECT_TRUE(writer.GetHeight(height) && height == 480);
    EXPECT_TRUE(writer.GetFramesPerSecond(rate) && rate == 25.0);
    // Nobody sets the descriptions: a writer falls back to its own.
    const char* title = nullptr;
    EXPECT_FALSE(writer.GetTitle(title));
  }
}

TEST(OutputWriterTest, AReconfiguredWriterKeepsTheLastValues) {
  BareWriter writer;
  ASSERT_EQ(ConfigureWriter(writer, "/a/first.rm", true, 320, 240, 30.0, false), 1);
  // A second configure overwrites every field, zero width included.
  ASSERT_EQ(ConfigureWriter(writer, "/b.rm", false, 0, 0, 12.5, true), 1);
  EXPECT_STREQ(writer.file_name, "/b.rm");
  EXPECT_EQ(writer.video_on, 0);
  EXPECT_EQ(writer.audio_on, 1);
  EXPECT_EQ(writer.width, 0);
  EXPECT_EQ(writer.frames_per_second, 12.5);
  // A refused name keeps the previous one, still marked as given.
  EXPECT_EQ(ConfigureWriter(writer, "", true, 1, 1, 1.0, true), 0);
  EXPECT_STREQ(writer.file_name, "/b.rm");
  EXPECT_EQ(writer.file_name_set, 1);
}

}  // namespace
}  // namespace corvex
