/*
 * Tests how the .tap project type is registered in the user's XDG data folder. RegisterProjectType
 * writes a desktop entry and a MIME package under XDG_DATA_HOME, which ScopedEnv points at a test
 * folder for the length of each test. The tests check that the written files equal DesktopEntry
 * and ProjectMimeInfo, that an unchanged entry is not rewritten, and that a stale entry is
 * replaced in place. They also check that a FIFO or a folder at the entry's path makes
 * registration fail within a time limit and stay unchanged. ShouldRegisterProjectType decides from
 * an installed marker file and an environment variable.
 */
#include "ui/desktop_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/odd_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(ProjectType, RegistersADesktopEntryAndMimeTypeOnce) {
  test::TestEnv env;
  test::ScopedEnv data("XDG_DATA_HOME", env.Path("data"));
  EXPECT_TRUE(RegisterProjectType("/opt/corvex/corvex"));
  const std::string desktop = env.ReadFile(env.Path("data/applications/corvex.desktop"));
  // Exec quotes the program path and passes %f, the desktop placeholder for a single file.
  EXPECT_NE(desktop.find("Exec=\"/opt/corvex/corvex\" %f"), std::string::npos);
  EXPECT_NE(desktop.find("MimeType=application/x-corvex-project;"), std::string::npos);
  const std::string mime = env.ReadFile(env.Path("data/mime/packages/corvex-project.xml"));
  EXPECT_NE(mime.find("<glob pattern=\"*.tap\"/>"), std::string::npos);
  // The time stamp is taken after the first registration; the second call must still succeed, yet
  // leave the time unchanged, so identical content is not written again.
  const auto stamp = std::filesystem::last_write_time(env.Path("data/applications/corvex.desktop"));
  EXPECT_TRUE(RegisterProjectType("/opt/corvex/corvex"));
  EXPECT_EQ(std::filesystem::last_write_time(env.Path("data/applications/corvex.desktop")), stamp);
}

TEST(ProjectType, OnlyAnInstalledProgramRegistersUnlessAsked) {
  struct Case {
    bool marker;        // the program folder holds the installed marker
    const char* asked;  // CORVEX_REGISTER; "" when not set
    bool registers;
  };
  // "1" forces registration without the marker, "0" prevents it even with the marker, and "yes"
  // does not count as asking.
  for (const Case& c : {Case{false, "", false}, Case{true, "", true}, Case{false, "1", true}, Case{true, "0", false},
                        Case{false, "0", false}, Case{true, "1", true}, Case{false, "yes", false}}) {
    test::TempFolder folder;
    if (c.marker) folder.WriteFile(folder.Path(kInstalledMarker), "");
    // ScopedEnv is declared inside the loop, so each case's value is undone before the next case
    // begins.
    test::ScopedEnv asked(kRegisterVariable, c.asked);
    // The program folder is passed with a trailing slash.
    EXPECT_EQ(ShouldRegisterProjectType(folder.Root() + "/"), c.registers)
        << "marker " << c.marker << ", " << kRegisterVariable << "=" << c.asked;
  }
}

TEST(ProjectType, RegistrationWritesTheSharedTexts) {
  test::TempFolder folder;
  test::ScopedEnv data("XDG_DATA_HOME", folder.Path("data"));
  ASSERT_TRUE(RegisterProjectType("corvex"));
  // Both files must match the generator texts byte for byte.
  EXPECT_EQ(folder.ReadFile(folder.Path("data/applications/corvex.desktop")), DesktopEntry("corvex"));
  EXPECT_EQ(folder.ReadFile(folder.Path("data/mime/packages/corvex-project.xml")), ProjectMimeInfo());
  EXPECT_NE(DesktopEntry("corvex").find("\nIcon=corvex\n"), std::string::npos);
}

TEST(ProjectType, AnOddDesktopEntryIsNeitherWaitedOnNorReplaced) {
  using namespace std::chrono_literals;
  // A FIFO could block a writer that has no reader, and a folder cannot be written as a file;
  // RunWithin limits each attempt to 5 s.
  for (test::OddFile kind : {test::OddFile::kFifo, test::OddFile::kFolder}) {
    test::TestEnv env;
    test::ScopedEnv data("XDG_DATA_HOME", env.Path("data"));
    std::filesystem::create_directories(env.Path("data/applications"));
    const std::string path = test::MakeOddFile(kind, env.Path("data/applications/corvex.desktop"));
    // symlink_status records the type of the path itself, and the check at the end shows it was
    // left as it was.
    const auto type = std::filesystem::symlink_status(path).type();
    bool registered = true;
    test::RunWithin(5s, std::string("registering beside a ") + test::OddFileName(kind),
                    [&] { registered = RegisterProjectType("/opt/corvex/corvex"); });
    EXPECT_FALSE(registered) << test::OddFileName(kind);
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), type) << test::OddFileName(kind);
  }
}

TEST(ProjectType, AChangedDesktopEntryIsWrittenAgain) {
  test::TestEnv env;
  test::ScopedEnv data("XDG_DATA_HOME", env.Path("data"));
  const std::string path = env.WriteFile(env.Path("data/applications/corvex.desktop"), "[Desktop Entry]\nExec=old\n");
  EXPECT_TRUE(RegisterProjectType("/opt/corvex/corvex"));
  EXPECT_NE(env.ReadFile(path).find("Exec=\"/opt/corvex/corvex\" %f"), std::string::npos);
  // Exactly one entry in the folder shows that the rewrite left no temporary or backup file beside
  // the entry.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env.Path("data/applications")), {}), 1);
}

}  // namespace
}  // namespace corvex
