/*
 * Checks SettingsStore, which keeps values by section and key in an ini-style file. The tests
 * cover a missing file and the folders leading to it, nested batches that delay saving, settings
 * paths that are unusual kinds of file, and a path whose folder cannot be created. Each test uses
 * its own temporary folder, and stderr is captured where the store reports problems.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

TEST(SettingsStore, MissingReadsEmptyAndWritesPersist) {
  test::TempFolder folder;
  // None of the nested folders exist yet, and the writes below are expected to persist anyway.
  const std::string path = folder.Path("cfg/pellamy.works/settings.ini");
  {
    SettingsStore store(path);
    EXPECT_EQ(store.Read("user", "big"), "");
    EXPECT_FALSE(store.Has("user", "big"));
    store.Write("user", "big", "2");
    // A section containing a backslash and an empty value: Has still reports the key, while Read
    // alone cannot tell it apart from a missing one.
    store.Write("0000231\\x", "000014f", "");
  }
  // The first store is destroyed, so this one reads what was saved to the file.
  SettingsStore again(path);
  // Section and key lookups ignore case.
  EXPECT_EQ(again.Read("USER", "BIG"), "2");
  EXPECT_TRUE(again.Has("0000231\\x", "000014f"));
  EXPECT_EQ(again.Read("0000231\\x", "000014f"), "");
}

TEST(SettingsStore, ABatchSavesOnceAtItsOutermostEnd) {
  test::TempFolder folder;
  const std::string path = folder.Path("settings.ini");
  SettingsStore store(path);
  store.BeginBatch();
  store.Write("a", "one", "1");
  store.BeginBatch();
  store.Write("a", "two", "2");
  store.EndBatch();
  // The file reads as empty because nothing has been saved yet.
  EXPECT_EQ(folder.ReadFile(path), "");  // nothing saved while the outer batch is open
  EXPECT_EQ(store.Read("a", "two"), "2");
  store.EndBatch();
  // The saved form is [section], then key=value lines in the order written.
  EXPECT_EQ(folder.ReadFile(path), "[a]\none=1\ntwo=2\n");
  // After the extra EndBatch, writes save straight away again.
  store.EndBatch();  // one end too many changes nothing
  store.Write("a", "three", "3");
  EXPECT_EQ(folder.ReadFile(path), "[a]\none=1\ntwo=2\nthree=3\n");
}

TEST(SettingsStore, OddSettingsFileGivesDefaultsWithOneLineAndIsNotReplaced) {
  using namespace std::chrono_literals;
  for (const test::OddFile kind : test::kOddFiles) {
    const struct {
      test::OddFile kind;
      const char* reason;
    } c{kind, test::OddFileReason(kind)};
    test::TempFolder folder;
    const std::string path = test::MakeOddFile(c.kind, folder.Path("settings.ini"));
    // lstat rather than stat, so a symbolic link is inspected itself and not its target.
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    std::unique_ptr<SettingsStore> store;
    testing::internal::CaptureStderr();
    // The time limit turns an open that never returns into a test failure.
    test::RunWithin(5s, std::string("opening settings that are a ") + test::OddFileName(c.kind), [&] {
      store = std::make_unique<SettingsStore>(path);
      store->Write("user", "big", "2");
      store->Write("user", "small", "22");
      // Reload after the writes shows that values written this run are not read back from the odd
      // file.
      store->Reload();
    });
    const std::string err = testing::internal::GetCapturedStderr();
    // Exactly one line is expected for all the calls, naming the path and the reason for that kind
    // of file.
    EXPECT_EQ(err, "corvex: ignoring " + path + ": " + c.reason +
                       "; starting with the default settings, changes are not saved\n")
        << test::OddFileName(c.kind);
    EXPECT_EQ(store->Read("user", "big"), "") << test::OddFileName(c.kind);
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    // Unchanged type, inode and size show the file was neither replaced nor rewritten.
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << test::OddFileName(c.kind);
    EXPECT_EQ(after.st_ino, before.st_ino) << test::OddFileName(c.kind);
    EXPECT_EQ(after.st_size, before.st_size) << test::OddFileName(c.kind);
  }
}

TEST(SettingsStore, AValueThatCannotBeSavedStaysForTheRunAndIsReportedOnce) {
  test::TempFolder folder;
  // A plain file named cfg blocks the folder that the settings path needs.
  folder.WriteFile(folder.Path("cfg"), "a file where the folder should be");
  const std::string path = folder.Path("cfg/pellamy.works/settings.ini");
  SettingsStore store(path);
  testing::internal::CaptureStderr();
  store.Write("user", "big", "2");
  store.Write("user", "small", "22");
  // Two failed writes produce a single message.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "corvex: cannot write " + path + ": Not a directory\n");
  // Values that cannot be saved are still kept in memory for the run.
  EXPECT_EQ(store.Read("user", "big"), "2");
  EXPECT_EQ(store.Read("user", "small"), "22");
}

}  // namespace
}  // namespace corvex
