#include "app/version.h"

#include <gtest/gtest.h>

#include "platform/system.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(Version, TitleAndVersionFile) {
  EXPECT_EQ(BuildTitle(), "Corvex V2.22 (Apr  4 2000)");
  test::TestEnv env;
  EXPECT_FALSE(WriteVersionFile(env.ProgramDir()));
  EXPECT_FALSE(FileExists(env.ProgramDir() + "version.ini"));
  env.WriteFile(env.ProgramDir() + "pwlib.lib", "");
  EXPECT_TRUE(WriteVersionFile(env.ProgramDir()));
  EXPECT_EQ(env.ReadFile(env.ProgramDir() + "version.ini"), "[Version]\nbig=2\nsmall=22\n");
}

}  // namespace
}  // namespace corvex
