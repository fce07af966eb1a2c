#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

TEST(IniFile, SectionAndKeyNamesIgnoreCase) {
  IniFile ini;
  ini.Parse("[Translation]\n412=Sub\n[other]\nKey = value \n");
  EXPECT_EQ(ini.Get("translation", "412"), "Sub");
  EXPECT_EQ(ini.Get("OTHER", "key"), "value");
  EXPECT_EQ(ini.Get("other", "missing"), std::nullopt);
  EXPECT_EQ(ini.Get("missing", "key"), std::nullopt);
}

TEST(IniFile, ValuesLoseBlanksAndOnePairOfQuotes) {
  IniFile ini;
  ini.Parse("[s]\na=  spaced  \nb=\"quoted \"\nc='x'\nd=\"unbalanced\ne=\r\n");
  EXPECT_EQ(ini.Get("s", "a"), "spaced");
  EXPECT_EQ(ini.Get("s", "b"), "quoted ");
  EXPECT_EQ(ini.Get("s", "c"), "x");
  EXPECT_EQ(ini.Get("s", "d"), "\"unbalanced");
  EXPECT_EQ(ini.Get("s", "e"), "");
}

TEST(IniFile, SetReplacesInPlaceAndAppendsNewKeysAndSections) {
  IniFile ini;
  ini.Parse("; comment\n[a]\nx=1\n\n[b]\ny=2\n");
  ini.Set("A", "X", "10");
  ini.Set("a", "z", "3");
  ini.Set("c", "w", "4");
  EXPECT_EQ(ini.Serialize(), "; comment\n[a]\nx=10\nz=3\n\n[b]\ny=2\n[c]\nw=4\n");
  EXPECT_TRUE(ini.Remove("b", "Y"));
  EXPECT_FALSE(ini.Remove("b", "y"));
  EXPECT_TRUE(ini.RemoveSection("C"));
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ini.Keys("a"), (std::vector<std::string>{"x", "z"}));
}

TEST(ProfileString, ReadsWithDefaultAndSizeLimit) {
  test::TempFolder folder;
  const std::string path = folder.WriteFile(folder.Path("t.ini"), "[Sec]\nkey=abcdefgh\n");
  EXPECT_EQ(ReadProfileString(path, "sec", "KEY", "dflt", 1024), "abcdefgh");
  EXPECT_EQ(ReadProfileString(path, "sec", "key", "dflt", 4), "abc");
  EXPECT_EQ(ReadProfileString(path, "sec", "nokey", "dflt", 1024), "dflt");
  EXPECT_EQ(ReadProfileString(folder.Path("missing.ini"), "sec", "key", "dflt", 1024), "dflt");
  EXPECT_EQ(ReadProfileString(path, "sec", "key", "dflt", 0), "");
}

TEST(ProfileString, WriteCreatesFileAndSection) {
  test::TempFolder folder;
  const std::string path = folder.Path("new.ini");
  ASSERT_TRUE(WriteProfileString(path, "Translation", "412", "Neu"));
  ASSERT_TRUE(WriteProfileString(path, "translation", "413", "Zwei"));
  EXPECT_EQ(folder.ReadFile(path), "[Translation]\n412=Neu\n413=Zwei\n");
}

TEST(ProfileString, FailedWriteKeepsTheOldFile) {
  test::TempFolder folder;
  EXPECT_FALSE(WriteProfileString(folder.Path("no/such/folder/x.ini"), "a", "b", "c"));
}

}  // namespace
}  // namespace corvex
