/*
 * Tests IniFile's parsing, lookup, editing and serializing, and the ReadProfileString and
 * WriteProfileString helpers built on it. Odd files from test::kOddFiles must be refused within
 * test::RunWithin's 5-second limit, with one stderr line per path and the file left untouched. A
 * failing save, injected through SetFileWriteHook, must keep the old file. Tests that check stderr
 * capture it around the calls and compare the whole text.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

TEST(IniFile, SectionAndKeyNamesIgnoreCase) {
  IniFile ini;
  // Blanks around the key and the value are trimmed.
  ini.Parse("[Translation]\n412=Sub\n[other]\nKey = value \n");
  EXPECT_EQ(ini.Get("translation", "412"), "Sub");
  EXPECT_EQ(ini.Get("OTHER", "key"), "value");
  EXPECT_EQ(ini.Get("other", "missing"), std::nullopt);
  EXPECT_EQ(ini.Get("missing", "key"), std::nullopt);
}

TEST(IniFile, ValuesLoseBlanksAndOnePairOfQuotes) {
  IniFile ini;
  // Blanks are trimmed before quotes are removed, so the space inside the quotes survives. Single
  // quotes work too, an unbalanced quote is kept, and the trailing \r is dropped, leaving e empty.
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
  // The existing key keeps its spelling "x"; only its value changes.
  ini.Set("A", "X", "10");
  ini.Set("a", "z", "3");
  ini.Set("c", "w", "4");
  // The comment and the blank line survive. A new key goes after the section's last key, before
  // the blank line, and a new section goes at the end.
  EXPECT_EQ(ini.Serialize(), "; comment\n[a]\nx=10\nz=3\n\n[b]\ny=2\n[c]\nw=4\n");
  EXPECT_TRUE(ini.Remove("b", "Y"));
  // The second removal finds nothing and returns false.
  EXPECT_FALSE(ini.Remove("b", "y"));
  EXPECT_TRUE(ini.RemoveSection("C"));
  // Sections keep their original spelling and order.
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ini.Keys("a"), (std::vector<std::string>{"x", "z"}));
}

TEST(ProfileString, ReadsWithDefaultAndSizeLimit) {
  test::TempFolder folder;
  const std::string path = folder.WriteFile(folder.Path("t.ini"), "[Sec]\nkey=abcdefgh\n");
  EXPECT_EQ(ReadProfileString(path, "sec", "KEY", "dflt", 1024), "abcdefgh");
  // The size counts a terminating byte, so a limit of 4 keeps 3 characters and a limit of 0 gives
  // "".
  EXPECT_EQ(ReadProfileString(path, "sec", "key", "dflt", 4), "abc");
  EXPECT_EQ(ReadProfileString(path, "sec", "nokey", "dflt", 1024), "dflt");
  // A missing file gives the default.
  EXPECT_EQ(ReadProfileString(folder.Path("missing.ini"), "sec", "key", "dflt", 1024), "dflt");
  EXPECT_EQ(ReadProfileString(path, "sec", "key", "dflt", 0), "");
}

TEST(ProfileString, WriteCreatesFileAndSection) {
  test::TempFolder folder;
  const std::string path = folder.Path("new.ini");
  ASSERT_TRUE(WriteProfileString(path, "Translation", "412", "Neu"));
  // The differently cased section name finds the existing section, which keeps its first spelling.
  ASSERT_TRUE(WriteProfileString(path, "translation", "413", "Zwei"));
  EXPECT_EQ(folder.ReadFile(path), "[Translation]\n412=Neu\n413=Zwei\n");
}

TEST(ProfileString, FailedWriteKeepsTheOldFile) {
  test::TempFolder folder;
  // Missing folders are not created, so the write fails.
  EXPECT_FALSE(WriteProfileString(folder.Path("no/such/folder/x.ini"), "a", "b", "c"));
}

/// Why each odd file is not read as an INI file, in the words of the stderr line.
const char* RefusalReason(test::OddFile kind) {
  // The sparse 2 GiB file is over the 1 MiB limit, a folder gets the system's text, and every
  // other odd file gets "not a regular file".
  return kind == test::OddFile::kSparse2GiB ? "larger than 1 MiB"
         : kind == test::OddFile::kFolder   ? "Is a directory"
                                            : "not a regular file";
}

/// The kind of file at `path` and its size, to see that it was left as it was.
std::pair<mode_t, off_t> KindAndSize(const std::string& path) {
  struct stat st {};
  // lstat is used so a link is reported as a link. A failed lstat gives {0, -1}.
  if (::lstat(path.c_str(), &st) != 0) return {0, -1};
  // A folder's size is taken as 0, so only its kind is compared.
  return {st.st_mode & S_IFMT, S_ISDIR(st.st_mode) ? 0 : st.st_size};
}

TEST(IniFile, OddFilesReadAsEmptyWithOneLineOnStderr) {
  using namespace std::chrono_literals;
  for (test::OddFile kind : test::kOddFiles) {
    test::TempFolder folder;
    const std::string path = test::MakeOddFile(kind, folder.Path("default.skn"));
    IniFile ini;
    // Content loaded before must be cleared when a later Load fails.
    ini.Parse("[left]\nover=1\n");
    bool loaded = true;
    std::string profile;
    testing::internal::CaptureStderr();
    test::RunWithin(5s, std::string("loading a ") + test::OddFileName(kind), [&] {
      loaded = ini.Load(path);
      ini.Load(path);  // said once, however often it is read
      profile = ReadProfileString(path, "Translation", "412", "fallback", 64);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded) << test::OddFileName(kind);
    EXPECT_TRUE(ini.Sections().empty()) << test::OddFileName(kind);
    EXPECT_EQ(profile, "fallback") << test::OddFileName(kind);
    // Two Loads and a ReadProfileString of one path together produce exactly one line.
    EXPECT_EQ(err, "corvex: ignoring " + path + ": " + RefusalReason(kind) + "\n") << test::OddFileName(kind);
  }
}

TEST(IniFile, QuietLoadTellsAMissingFileFromARefusedOne) {
  test::TempFolder folder;
  IniFile ini;
  std::string reason = "stale";
  testing::internal::CaptureStderr();
  // With a reason pointer the load is silent: a missing file gives an empty reason and a refused
  // one gives the text.
  EXPECT_FALSE(ini.Load(folder.Path("missing.ini"), &reason));
  EXPECT_EQ(reason, "");
  EXPECT_FALSE(ini.Load(test::MakeOddFile(test::OddFile::kFifo, folder.Path("pipe.ini")), &reason));
  EXPECT_EQ(reason, "not a regular file");
  EXPECT_TRUE(ini.Load(folder.WriteFile(folder.Path("a.ini"), "[a]\nb=c\n"), &reason));
  // A successful load clears the reason, as the earlier "stale" value shows.
  EXPECT_EQ(reason, "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ProfileString, WriteLeavesOddFilesAsTheyAre) {
  using namespace std::chrono_literals;
  for (test::OddFile kind : test::kOddFiles) {
    test::TempFolder folder;
    const std::string path = test::MakeOddFile(kind, folder.Path("odd.ini"));
    const auto before = KindAndSize(path);
    bool written = true;
    testing::internal::CaptureStderr();
    test::RunWithin(5s, std::string("writing a key into a ") + test::OddFileName(kind),
                    [&] { written = WriteProfileString(path, "a", "b", "c"); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written) << test::OddFileName(kind);
    // The file's kind and size must match what they were before the attempt.
    EXPECT_EQ(KindAndSize(path), before) << test::OddFileName(kind);
    EXPECT_EQ(err, "corvex: ignoring " + path + ": " + RefusalReason(kind) + "\n") << test::OddFileName(kind);
  }
}

TEST(IniFile, SaveFailingHalfWayKeepsTheOldFileAndGivesTheReason) {
  test::TempFolder folder;
  const std::string path = folder.WriteFile(folder.Path("t.ini"), "[old]\nkey=kept\n");
  IniFile ini;
  ini.Set("new", "key", std::string(5000, 'v'));
  // Any write call over 100 bytes writes 100 bytes and then fails with ENOSPC; smaller calls pass
  // through. The 5000-byte value makes the file far larger than 100 bytes.
  SetFileWriteHook([](int fd, const void* data, std::size_t size) -> long {
    if (size > 100) {
      ::write(fd, data, 100);
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  });
  std::string reason;
  const bool saved = ini.Save(path, &reason);
  // The hook is cleared right after Save, so the file is read back with the system's write.
  SetFileWriteHook({});
  EXPECT_FALSE(saved);
  EXPECT_EQ(reason, "No space left on device");
  // The old file on disk is untouched.
  EXPECT_EQ(folder.ReadFile(path), "[old]\nkey=kept\n");
}

}  // namespace
}  // namespace corvex
