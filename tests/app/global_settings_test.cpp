/*
 * Tests GlobalSettings, each test on its own TestEnv whose Restart starts the next run over the
 * same settings file. Translation files with a [Translation] section change single texts of the
 * built-in string table, and saving writes one back. Language commands pick the language folder
 * the texts are reloaded from. Help file names and URLs follow that folder. Preference items have
 * defaults, are written to a SettingsStore under section names built from their group path, and
 * are read back only when the stored version keys match.
 */
#include "app/global_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/file_io.h"
#include "tests/support/odd_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(Translation, OneKeyChangesOneTextAndEmptyKeepsBuiltIn) {
  test::TestEnv env;
  GlobalSettings& s = env.Settings();
  // The empty value for 590 keeps the built-in "Error". The loop checks that every other slot
  // still holds its built-in text, with a null built-in compared as an empty string.
  const std::string path = env.WriteFile(env.Path("t.skn"), "[Translation]\n412=Unter-Arrangement\n590=\n");
  ASSERT_TRUE(s.LoadTranslation(path));
  EXPECT_EQ(s.Text(412), "Unter-Arrangement");
  EXPECT_EQ(s.Text(590), "Error");
  for (int id = 1; id <= kStringSlots; ++id) {
    if (id == 412) continue;
    const char* b = BuiltInText(id);
    ASSERT_EQ(s.Text(id), b ? b : "") << id;
  }
}

TEST(Translation, MissingFileLeavesTableUnchanged) {
  test::TestEnv env;
  GlobalSettings& s = env.Settings();
  s.Strings().Set(412, "changed");
  // A missing file returns false and must not reset texts that were changed earlier.
  EXPECT_FALSE(s.LoadTranslation(env.Path("none.skn")));
  EXPECT_EQ(s.Text(412), "changed");
}

TEST(Translation, SaveWritesOnlyTextsThatDifferFromBuiltIn) {
  test::TestEnv env;
  GlobalSettings& s = env.Settings();
  const std::string path = env.Path("out.skn");
  // Old content is written first so the test shows that saving replaces the file rather than
  // adding to it.
  env.WriteFile(path, "old content that must go\n");
  ASSERT_TRUE(s.SaveTranslation(path));
  EXPECT_EQ(env.ReadFile(path), "");  // nothing differs: a file with no keys
  s.Strings().Set(412, "Unter-Arrangement");
  s.Strings().Set(411, "Zeile eins\nZeile zwei");
  s.Strings().Set(6, "an id without a built-in text is not saved");
  s.Strings().Set(590, "");
  ASSERT_TRUE(s.SaveTranslation(path));
  // Neither id 6, which has no built-in text, nor the empty text of 590 is saved. Keys come out in
  // rising id order, and a line break is written as a backslash followed by n.
  EXPECT_EQ(env.ReadFile(path), "[Translation]\n411=Zeile eins\\nZeile zwei\n412=Unter-Arrangement\n");
  // And it reads back to the same texts, line break included.
  test::TestEnv other;
  ASSERT_TRUE(other.Settings().LoadTranslation(path));
  EXPECT_EQ(other.Settings().Text(411), "Zeile eins\nZeile zwei");
}

TEST(Translation, OddLanguageFileGivesTheBuiltInTextsAndOneLine) {
  using namespace std::chrono_literals;
  for (test::OddFile kind : test::kOddFiles) {
    // Locale 0x0407 makes 7 the language folder, so each odd file becomes its default.skn. Loading
    // must finish within five seconds, bring back the built-in 590 and print exactly one stderr
    // line starting "corvex: ignoring <path>: ".
    test::TestEnv env(0x0407);
    std::filesystem::create_directories(env.ProgramDir() + "7");
    const std::string path = test::MakeOddFile(kind, env.ProgramDir() + "7/default.skn");
    GlobalSettings& s = env.Settings();
    s.Strings().Set(590, "changed");
    testing::internal::CaptureStderr();
    test::RunWithin(5s, std::string("loading a language file that is a ") + test::OddFileName(kind), [&] {
      s.LoadDefaults();
      s.ResetSkin();
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.Text(590), "Error") << test::OddFileName(kind);
    EXPECT_EQ(err.rfind("corvex: ignoring " + path + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST(Translation, SaveThatFailsHalfWayKeepsTheOldFile) {
  test::TestEnv env;
  GlobalSettings& s = env.Settings();
  const std::string path = env.WriteFile(env.Path("skins/mine.skn"), "[Translation]\n412=kept\n");
  for (StringId id = 400; id < 500; ++id) s.Strings().Set(id, "a text that differs from the built-in one");
  // Any write over 64 bytes puts only 64 on disk and then fails with ENOSPC, so the save breaks
  // partway through. The old file must stay intact, and the folder must hold only that one entry
  // afterwards. The hook is cleared before the checks so that later writes behave normally.
  SetFileWriteHook([](int fd, const void* data, std::size_t size) -> long {
    if (size > 64) {
      ::write(fd, data, 64);
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  });
  std::string reason;
  const bool saved = s.SaveTranslation(path, &reason);
  SetFileWriteHook({});
  EXPECT_FALSE(saved);
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_EQ(env.ReadFile(path), "[Translation]\n412=kept\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env.Path("skins")), {}), 1);
  // A missing folder is reported with the errno text.
  EXPECT_FALSE(s.SaveTranslation(env.Path("no/such/folder/x.skn"), &reason));
  EXPECT_EQ(reason, "No such file or directory");
}

TEST(Language, CommandsPickTheLanguageAndReloadTexts) {
  test::TestEnv env(0x0407);
  env.WriteFile(env.ProgramDir() + "7/default.skn", "[Translation]\n590=Fehler\n");
  env.WriteFile(env.ProgramDir() + "9/default.skn", "[Translation]\n590=Error\n");
  GlobalSettings& s = env.Settings();
  EXPECT_EQ(s.Language(), 7);  // the locale's primary language
  // The language commands return 0x80: 646 picks 9, 647 picks 7, and 125 goes back to the locale's
  // primary language. A non-language id such as 412 returns 0 and changes nothing.
  EXPECT_EQ(s.SetLanguage(646), 0x80);
  EXPECT_EQ(s.Language(), 9);
  EXPECT_EQ(s.Text(590), "Error");
  EXPECT_EQ(s.SetLanguage(647), 0x80);
  EXPECT_EQ(s.Text(590), "Fehler");
  EXPECT_EQ(s.LanguageFolder(), env.ProgramDir() + "7/");
  EXPECT_EQ(s.SetLanguage(646), 0x80);
  EXPECT_EQ(s.SetLanguage(125), 0x80);  // Default: the locale 0x0407
  EXPECT_EQ(s.Language(), 7);
  EXPECT_EQ(s.SetLanguage(412), 0);
  EXPECT_EQ(s.Language(), 7);
  // The choice holds in the next run.
  s.SetLanguage(646);
  // A restart with the same locale still gives 9, so the choice was stored.
  EXPECT_EQ(env.Restart(0x0407).Language(), 9);
}

TEST(Language, LocaleFromEnvironment) {
  // Both variables are cleared so that LANG decides. Masking with 0x3FF keeps only the primary
  // language, and "C" gives 0x0409.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  test::ScopedEnv lang("LANG", "de_DE.UTF-8");
  EXPECT_EQ(UserLocaleFromEnvironment(), 0x0407);
  setenv("LANG", "en_GB.UTF-8", 1);
  EXPECT_EQ(UserLocaleFromEnvironment() & 0x3FF, 9);
  setenv("LANG", "C", 1);
  EXPECT_EQ(UserLocaleFromEnvironment(), 0x0409);
}

TEST(HelpNames, FollowTheLanguageFolder) {
  test::TestEnv env;
  GlobalSettings& s = env.Settings();
  // The name is the language folder, the letter, the id as seven zero-padded digits and the
  // suffix. The URL puts the base in front of it.
  EXPECT_EQ(s.HelpFileName('h', 591, ".txt"), "9/h0000591.txt");
  EXPECT_EQ(s.HelpUrl("http://example.invalid/help/", 'h', 12, ".htm"), "http://example.invalid/help/9/h0000012.htm");
}

TEST(Preferences, SectionNamesForNestedGroups) {
  EXPECT_EQ(SectionForPath({}), "temporary keys");
  const std::string top = SectionForPath({561});
  // Each group adds a 21-character part whose first seven characters are its id in hexadecimal
  // (561 → 0000231). Nested parts are joined by a backslash, so two groups give 21 + 1 + 21 = 43
  // characters. ValueName uses the same form (312 → 0000138).
  ASSERT_EQ(top.size(), 21u);
  EXPECT_EQ(top.substr(0, 7), "0000231");
  const std::string nested = SectionForPath({561, 562});
  ASSERT_EQ(nested.size(), 43u);
  EXPECT_EQ(nested.substr(0, 22), top + "\\");
  EXPECT_EQ(nested.substr(22, 7), "0000232");
  // The same scheme gives the same names every time, and different groups differ in the drawn parts.
  EXPECT_EQ(SectionForPath({561, 562}), nested);
  EXPECT_NE(SectionForPath({562}).substr(7), SectionForPath({563}).substr(7));
  const std::string two_deep = SectionForPath({561, 617, 342});
  EXPECT_EQ(std::count(two_deep.begin(), two_deep.end(), '\\'), 2);
  EXPECT_EQ(ValueName(312), "0000138");
}

TEST(Preferences, DefaultsOfTheGlobalItems) {
  test::TestEnv env;
  GlobalSettings& s = env.Settings();
  struct Case {
    StringId id;
    int value;
  };
  for (const Case c : {Case{335, 0}, Case{475, 1}, Case{476, 0}, Case{485, 1}, Case{486, 0}, Case{312, 1}, Case{567, 1},
                       Case{645, 9}, Case{480, 1}, Case{564, 0}, Case{571, 1}}) {
    EXPECT_EQ(s.Value(c.id), c.value) << c.id;
  }
  // Items 478, 479 and 545 are empty text items in kOutputInfo. Item 480 is found there but not
  // when kLayout is named, so the search keeps to the given group.
  for (StringId text_id : {478, 479, 545}) {
    const PrefItem* item = s.FindItem(text_id, pref::kOutputInfo);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, PrefKind::kText);
    EXPECT_EQ(item->text, "");
  }
  EXPECT_NE(s.FindItem(480, pref::kOutputInfo), nullptr);
  EXPECT_EQ(s.FindItem(480, pref::kLayout), nullptr);
}

TEST(Preferences, FlagNumberTextAndColourRoundTripThroughTheStore) {
  test::TestEnv env;
  {
    GlobalSettings& s = env.Settings();
    s.LoadDefaults();  // first run: writes the version, reads nothing
    s.SetValue(312, 0);
    s.SetValue(335, 1);
    s.FindItem(545)->text = "Ada Author";
    s.SetSkinColour(342, 618, 0xFF0000);
    s.SetSkinPicture(555, "/pics/back.png");
    s.WritePreferences(true);
  }
  SettingsStore raw(env.settings_path);
  // The version keys are "2" and "22". The cleared flag 312 is stored as an empty string, 335 as
  // "1", and the colour as a decimal number.
  EXPECT_EQ(raw.Read("user", "big"), "2");
  EXPECT_EQ(raw.Read("user", "small"), "22");
  EXPECT_EQ(raw.Read(SectionForPath({561, 562}), ValueName(312)), "");
  EXPECT_EQ(raw.Read(SectionForPath({561, 562}), ValueName(335)), "1");
  EXPECT_EQ(raw.Read(SectionForPath({561, 563}), ValueName(545)), "Ada Author");
  EXPECT_EQ(raw.Read(SectionForPath({561, 617, 342}), ValueName(618)), std::to_string(0xFF0000));

  GlobalSettings& again = env.Restart();
  again.LoadDefaults();
  EXPECT_EQ(again.Value(312), 0);
  EXPECT_EQ(again.Value(335), 1);
  EXPECT_EQ(again.FindItem(545)->text, "Ada Author");
  EXPECT_EQ(again.SkinColour(342, 618), 0xFF0000);
  EXPECT_EQ(again.SkinPicture(555), "/pics/back.png");
}

TEST(Preferences, StartModeWritesOnlyMissingValues) {
  test::TestEnv env;
  GlobalSettings& s = env.Settings();
  const std::string layout = SectionForPath({561, 562});
  // A stored empty value is kept by WritePreferences(false), which only adds missing keys.
  // WritePreferences(true) overwrites all of them.
  s.Store().Write(layout, ValueName(312), "");
  s.WritePreferences(false);
  EXPECT_EQ(s.Store().Read(layout, ValueName(312)), "");   // kept
  EXPECT_EQ(s.Store().Read(layout, ValueName(475)), "1");  // added
  s.WritePreferences(true);
  EXPECT_EQ(s.Store().Read(layout, ValueName(312)), "1");  // all items overwrite
}

TEST(Preferences, AValueNeverStoredKeepsItsDefault) {
  test::TestEnv env;
  {
    SettingsStore store(env.settings_path);
    // Only the matching version keys are stored, so each item keeps its default.
    store.Write("user", "big", "2");
    store.Write("user", "small", "22");
  }
  GlobalSettings& s = env.Restart();
  s.LoadDefaults();  // no translation file, so nothing wrote the items first
  EXPECT_EQ(s.Value(312), 1);
  EXPECT_EQ(s.Value(571), 1);
}

TEST(Preferences, OtherVersionInStoreIsReplacedAndNotRead) {
  test::TestEnv env;
  {
    SettingsStore store(env.settings_path);
    // Version 1 and 5 differ from 2 and 22, so the stored empty 312 is ignored and the version
    // keys are written anew.
    store.Write("user", "big", "1");
    store.Write("user", "small", "5");
    store.Write(SectionForPath({561, 562}), ValueName(312), "");
  }
  GlobalSettings& s = env.Restart();
  s.LoadDefaults();
  EXPECT_EQ(s.Value(312), 1);
  EXPECT_EQ(s.Store().Read("user", "big"), "2");
  EXPECT_EQ(s.Store().Read("user", "small"), "22");
}

TEST(Preferences, TextValuesAreCutTo255Characters) {
  test::TestEnv env;
  {
    SettingsStore store(env.settings_path);
    store.Write("user", "big", "2");
    store.Write("user", "small", "22");
    // A 400-character stored text is read back cut to 255.
    store.Write(SectionForPath({561, 563}), ValueName(478), std::string(400, 'c'));
  }
  GlobalSettings& s = env.Restart();
  s.LoadDefaults();
  EXPECT_EQ(s.FindItem(478)->text.size(), 255u);
}

TEST(Preferences, ResetSkinRestoresSkinGroupsButNotLayout) {
  test::TestEnv env;
  GlobalSettings& s = env.Settings();
  // ResetSkin clears skin pictures and colours and restores built-in texts, but it leaves the
  // layout value 335 as it is.
  s.SetSkinPicture(342, "/x.png");
  s.SetSkinColour(555, 619, 0x123456);
  s.SetValue(335, 1);
  s.Strings().Set(342, "Anwenden");
  s.ResetSkin();
  EXPECT_EQ(s.SkinPicture(342), "");
  EXPECT_EQ(s.SkinColour(555, 619), kNoColour);
  EXPECT_EQ(s.Value(335), 1);
  EXPECT_EQ(s.Text(342), "Apply");
}

TEST(Preferences, EveryPageControlHasASkinGroup) {
  test::TestEnv env;
  GlobalSettings& s = env.Settings();
  // Every page caption has a skin group. Id 412 has none, so setting its picture fails.
  for (StringId caption : kClipPageCaptions) EXPECT_NE(s.SkinGroup(caption), nullptr) << caption;
  EXPECT_EQ(s.SkinGroup(412), nullptr);
  EXPECT_FALSE(s.SetSkinPicture(412, "/x.png"));
}

}  // namespace
}  // namespace corvex
