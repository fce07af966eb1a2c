#include "ui/desktop_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/odd_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(ProjectType, RegistersADesktopEntryAndMimeTypeOnce) {
  test::TestEnv env;
  test::ScopedEnv data("XDG_DATA_HOME", env.Path("data"));
  EXPECT_TRUE(RegisterProjectType("/opt/corvex/corvex"));
  const std::string desktop = env.ReadFile(env.Path("data/applications/corvex.desktop"));
  EXPECT_NE(desktop.find("Exec=\"/opt/corvex/corvex\" %f"), std::string::npos);
  EXPECT_NE(desktop.find("MimeType=application/x-corvex-project;"), std::string::npos);
  const std::string mime = env.ReadFile(env.Path("data/mime/packages/corvex-project.xml"));
  EXPECT_NE(mime.find("<glob pattern=\"*.tap\"/>"), std::string::npos);
  const auto stamp = std::filesystem::last_write_time(env.Path("data/applications/corvex.desktop"));
  EXPECT_TRUE(RegisterProjectType("/opt/corvex/corvex"));
  EXPECT_EQ(std::filesystem::last_write_time(env.Path("data/applications/corvex.desktop")), stamp);
}

TEST(ProjectType, AnOddDesktopEntryIsNeitherWaitedOnNorReplaced) {
  using namespace std::chrono_literals;
  for (test::OddFile kind : {test::OddFile::kFifo, test::OddFile::kFolder}) {
    test::TestEnv env;
    test::ScopedEnv data("XDG_DATA_HOME", env.Path("data"));
    std::filesystem::create_directories(env.Path("data/applications"));
    const std::string path = test::MakeOddFile(kind, env.Path("data/applications/corvex.desktop"));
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
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env.Path("data/applications")), {}), 1);
}

}  // namespace
}  // namespace corvex
