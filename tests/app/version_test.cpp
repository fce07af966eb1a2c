/*
 * Tests the version helpers: BuildTitle joins name, version and build date, and WriteVersionFile
 * writes version.ini into the program folder only beside a regular pwlib.lib marker, keeping any
 * earlier file when a write fails.
 */
#include "app/version.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"
#include "platform/system.h"
#include "tests/support/odd_files.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(Version, TitleAndVersionFile) {
  EXPECT_EQ(BuildTitle(), "Corvex V2.22 (Apr  4 2000)");
  test::TestEnv env;
  // Without the marker nothing is written and no file appears.
  EXPECT_FALSE(WriteVersionFile(env.ProgramDir()));
  EXPECT_FALSE(FileExists(env.ProgramDir() + "version.ini"));
  env.WriteFile(env.ProgramDir() + "pwlib.lib", "");
  EXPECT_TRUE(WriteVersionFile(env.ProgramDir()));
  EXPECT_EQ(env.ReadFile(env.ProgramDir() + "version.ini"), "[Version]\nbig=2\nsmall=22\n");
}

TEST(Version, APipeNamedLikeTheMarkerIsNoMarkerAndDoesNotStopTheStart) {
  using namespace std::chrono_literals;
  test::TestEnv env;
  test::MakeOddFile(test::OddFile::kFifo, env.ProgramDir() + "pwlib.lib");
  bool written = true;
  // The five-second bound turns a start that blocks on opening the pipe into a failure instead of
  // a hang.
  test::RunWithin(5s, "writing the version file beside a pipe", [&] { written = WriteVersionFile(env.ProgramDir()); });
  EXPECT_FALSE(written);
  EXPECT_FALSE(FileExists(env.ProgramDir() + "version.ini"));
}

TEST(Version, AFailedWriteKeepsTheOldVersionFile) {
  test::TestEnv env;
  env.WriteFile(env.ProgramDir() + "pwlib.lib", "");
  const std::string old = env.WriteFile(env.ProgramDir() + "version.ini", "[Version]\nbig=2\nsmall=21\n");
  // The hook writes five bytes before reporting EIO, so the failure comes after part of the file
  // exists.
  SetFileWriteHook([](int fd, const void* data, std::size_t) -> long {
    ::write(fd, data, 5);
    errno = EIO;
    return -1;
  });
  const bool written = WriteVersionFile(env.ProgramDir());
  SetFileWriteHook({});
  EXPECT_FALSE(written);
  // The old text survives, so version.ini is not replaced before the write has fully succeeded.
  EXPECT_EQ(env.ReadFile(old), "[Version]\nbig=2\nsmall=21\n");
}

}  // namespace
}  // namespace corvex
