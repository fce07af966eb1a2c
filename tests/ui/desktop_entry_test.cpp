#include "ui/desktop_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace corvex
