/*
 * Checks the process helpers of platform/system.h. These are the program folder and its test
 * override, the config folder taken from XDG_CONFIG_HOME, ShellOpen routed through a recording
 * hook, and SharedLibrary loading, symbol lookup and move.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/settings_store.h"
#include "tests/support/scoped_env.h"

namespace corvex {
namespace {

TEST(System, ProgramFolderEndsWithSlashAndCanBeRedirected) {
  const std::string real = ProgramFolder();
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(real.back(), '/');
  // The override gains the trailing slash, and an empty string restores the real folder.
  SetProgramFolderForTesting("/opt/corvex");
  EXPECT_EQ(ProgramFolder(), "/opt/corvex/");
  SetProgramFolderForTesting("");
  EXPECT_EQ(ProgramFolder(), real);
}

TEST(System, ConfigFolderFollowsXdg) {
  // ScopedEnv sets the variable only for this test. ConfigFolder returns it without a trailing
  // slash, and the settings path is built beneath it.
  test::ScopedEnv config("XDG_CONFIG_HOME", "/somewhere/config");
  EXPECT_EQ(ConfigFolder(), "/somewhere/config");
  EXPECT_EQ(SettingsStore::DefaultPath(), "/somewhere/config/pellamy.works/settings.ini");
}

TEST(System, ShellOpenIsRecordedInTests) {
  std::vector<std::string> opened;
  SetShellOpenHook([&opened](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  // With the hook set, ShellOpen returns the hook's answer and only records the target.
  EXPECT_TRUE(ShellOpen("/tmp/made.rm"));
  SetShellOpenHook(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"/tmp/made.rm"}));
}

TEST(System, SharedLibraryLoadsAndReportsFailure) {
  SharedLibrary lib;
  EXPECT_FALSE(lib.Open("/nonexistent/libnothing.so"));
  EXPECT_FALSE(lib.Error().empty());
  EXPECT_FALSE(lib.IsOpen());
  // libm.so.6 is the glibc math library, so this assumes a Linux host. Error() is printed if
  // loading fails.
  ASSERT_TRUE(lib.Open("libm.so.6")) << lib.Error();
  EXPECT_NE(lib.Symbol("cos"), nullptr);
  EXPECT_EQ(lib.Symbol("no_such_symbol_here"), nullptr);
  // The move hands the handle over and leaves lib closed.
  SharedLibrary moved = std::move(lib);
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_FALSE(lib.IsOpen());  // NOLINT(bugprone-use-after-move): the moved-from object is empty
}

}  // namespace
}  // namespace corvex
