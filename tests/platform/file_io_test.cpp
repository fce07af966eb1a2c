/*
 * Tests the file helpers: bounded reads that tell a missing file from a refused one, opening only
 * regular files, atomic replacement of a file, and one-time warnings on stderr. Odd files from
 * test::kOddFiles are made in temporary folders, and each call on one runs inside test::RunWithin
 * with a 5-second limit. Write failures are injected through SetFileWriteHook by the FailingWrites
 * guard, and Names lists a folder afterwards to check that no temporary file is left.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

using namespace std::chrono_literals;

/// The names in a folder, to see that a failed write left nothing behind.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  // Only file names are kept, in a set, so order does not matter and full paths are not compared.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

/// Puts in a write call that takes `budget` bytes and then fails with `error`; the system's call again at the end.
class FailingWrites {
 public:
  // `budget` counts bytes across all write calls. A call that would pass the budget writes only
  // what is left, and every call after that fails with `error`. For example, with budget 4096 a
  // write of 8192 bytes returns 4096, and the next write returns -1 with errno set to EIO.
  FailingWrites(std::size_t budget, int error) {
    // `written` is captured by value in a mutable lambda, so each guard has its own counter.
    SetFileWriteHook([budget, error, written = std::size_t{0}](int fd, const void* data, std::size_t size) mutable {
      if (written >= budget) {
        errno = error;
        return -1L;
      }
      const long n = ::write(fd, data, std::min(size, budget - written));
      if (n > 0) written += static_cast<std::size_t>(n);
      return n;
    });
  }
  // Clearing the hook on destruction puts the system's write back at the end of the guard's scope,
  // before the test reads any files.
  ~FailingWrites() { SetFileWriteHook({}); }
};

TEST(ReadFileBounded, RefusesOddFilesWithoutWaiting) {
  for (const test::OddFile kind : test::kOddFiles) {
    const struct {
      test::OddFile kind;
      const char* reason;
    } c{kind, test::OddFileReason(kind)};
    test::TempFolder folder;
    const std::string path = test::MakeOddFile(c.kind, folder.Path("odd.ini"));
    ReadResult read;
    test::RunWithin(5s, std::string("reading a ") + test::OddFileName(c.kind),
                    [&] { read = ReadFileBounded(path, std::size_t{1} << 20); });
    EXPECT_FALSE(read.ok) << test::OddFileName(c.kind);
    // Odd files exist, so they count as refused, not missing.
    EXPECT_FALSE(read.missing) << test::OddFileName(c.kind);
    EXPECT_EQ(read.reason, c.reason) << test::OddFileName(c.kind);
    EXPECT_TRUE(read.bytes.empty()) << test::OddFileName(c.kind);
  }
}

TEST(ReadFileBounded, ReadsUpToTheLimitAndTellsMissingFromRefused) {
  struct Case {
    std::size_t size;
    std::size_t limit;
    bool ok;
    const char* reason;
  };
  // The limit is inclusive: 16 bytes are read under a 16-byte limit, 17 are refused, and a refused
  // read returns no bytes.
  const Case cases[] = {
      {0, 16, true, ""},
      {16, 16, true, ""},
      {17, 16, false, "larger than 16 bytes"},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string text(c.size, 'x');
    const ReadResult read = ReadFileBounded(folder.WriteFile(folder.Path("f"), text), c.limit);
    EXPECT_EQ(read.ok, c.ok) << c.size;
    EXPECT_EQ(read.reason, c.reason) << c.size;
    EXPECT_EQ(read.bytes, c.ok ? text : "") << c.size;
    EXPECT_FALSE(read.missing) << c.size;
  }
  test::TempFolder folder;
  const ReadResult missing = ReadFileBounded(folder.Path("none"), 16);
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.missing);
  // A missing file is marked `missing` and carries the system's text for ENOENT.
  EXPECT_EQ(missing.reason, "No such file or directory");
}

TEST(OpenRegularFile, OpensFilesAndRefusesPipesAndFolders) {
  test::TempFolder folder;
  std::string reason;
  std::FILE* f = OpenRegularFile(folder.WriteFile(folder.Path("p.tap"), "abc"), &reason);
  ASSERT_NE(f, nullptr);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, f), 3u);  // reads block as usual once open
  EXPECT_STREQ(buf, "abc");
  std::fclose(f);
  struct Case {
    test::OddFile kind;
    const char* reason;
  };
  for (const Case& c :
       {Case{test::OddFile::kFifo, "not a regular file"}, Case{test::OddFile::kFolder, "Is a directory"}}) {
    const std::string path = test::MakeOddFile(c.kind, folder.Path(std::string("odd") + test::OddFileName(c.kind)));
    std::FILE* odd = nullptr;
    test::RunWithin(5s, std::string("opening a ") + test::OddFileName(c.kind),
                    [&] { odd = OpenRegularFile(path, &reason); });
    EXPECT_EQ(odd, nullptr) << test::OddFileName(c.kind);
    EXPECT_EQ(reason, c.reason) << test::OddFileName(c.kind);
  }
  // The reason from the earlier call is overwritten.
  EXPECT_EQ(OpenRegularFile(folder.Path("none.tap"), &reason), nullptr);
  EXPECT_EQ(reason, "No such file or directory");
}

TEST(WriteFileAtomically, WritesNewAndReplacesOldFiles) {
  test::TempFolder folder;
  const std::string path = folder.Path("out.bin");
  ASSERT_TRUE(WriteFileAtomically(path, std::string_view("first")).ok);
  EXPECT_EQ(folder.ReadFile(path), "first");
  const WriteResult again = WriteFileAtomically(path, std::string_view("second, longer"));
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.reason, "");
  EXPECT_EQ(folder.ReadFile(path), "second, longer");
  // An empty view writes an empty file rather than leaving the old one.
  ASSERT_TRUE(WriteFileAtomically(path, std::string_view()).ok);
  EXPECT_EQ(folder.ReadFile(path), "");
  // Nothing but the target remains, so no temporary sibling survives three replacements.
  EXPECT_EQ(Names(folder.Root()), std::set<std::string>{"out.bin"});
}

TEST(WriteFileAtomically, AFailureHalfWayKeepsTheOldFileWholeAndLeavesNothingBehind) {
  struct Case {
    std::size_t budget;  // bytes written before the failure
    int error;
  };
  // Budget 0 fails the first write, and 99999 fails one byte short of the 100000-byte content.
  // Each case expects strerror of its own error back as the reason.
  const Case cases[] = {{0, ENOSPC}, {1, ENOSPC}, {4096, EIO}, {70000, EDQUOT}, {99999, EACCES}};
  const std::string content(100000, 'n');
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string path = folder.WriteFile(folder.Path("picture.bmp"), "the good old picture");
    WriteResult written;
    {
      FailingWrites fail(c.budget, c.error);
      // The guard's scope ends before the checks, so the checks read with the system's write.
      written = WriteFileAtomically(path, content);
    }
    EXPECT_FALSE(written.ok) << c.budget;
    EXPECT_EQ(written.reason, std::strerror(c.error)) << c.budget;
    // The old content is whole, so the new bytes never went into the target itself.
    EXPECT_EQ(folder.ReadFile(path), "the good old picture") << c.budget;
    EXPECT_EQ(Names(folder.Root()), std::set<std::string>{"picture.bmp"}) << c.budget;
  }
}

TEST(WriteFileAtomically, AFillerThatGivesUpKeepsTheOldFile) {
  test::TempFolder folder;
  const std::string path = folder.WriteFile(folder.Path("p.tap"), "old");
  // The filler overload writes through the FILE*. Returning false aborts the write even after
  // "half" has been written.
  const WriteResult written = WriteFileAtomically(path, [](std::FILE* f) {
    std::fputs("half", f);
    return false;
  });
  EXPECT_FALSE(written.ok);
  EXPECT_FALSE(written.reason.empty());
  EXPECT_EQ(folder.ReadFile(path), "old");
  EXPECT_EQ(Names(folder.Root()), std::set<std::string>{"p.tap"});
}

TEST(WriteFileAtomically, GivesTheSystemsReasonAndReplacesNoOddFile) {
  test::TempFolder folder;
  folder.WriteFile(folder.Path("plain"), "a file, not a folder");
  test::MakeOddFile(test::OddFile::kFifo, folder.Path("pipe"));
  test::MakeOddFile(test::OddFile::kFolder, folder.Path("dir"));
  test::MakeOddFile(test::OddFile::kLinkToDevZero, folder.Path("zero"));
  struct Case {
    const char* name;
    const char* reason;
  };
  // The cases are a missing folder, a path through a regular file, a folder, a pipe, and a link to
  // /dev/zero. The last two get the helper's text rather than a system error.
  const Case cases[] = {
      {"missing/x.bmp", "No such file or directory"},
      {"plain/x.bmp", "Not a directory"},
      {"dir", "Is a directory"},
      {"pipe", "not a regular file"},
      {"zero", "not a regular file"},
  };
  const std::set<std::string> before = Names(folder.Root());
  for (const Case& c : cases) {
    const WriteResult written = WriteFileAtomically(folder.Path(c.name), std::string_view("x"));
    EXPECT_FALSE(written.ok) << c.name;
    EXPECT_EQ(written.reason, c.reason) << c.name;
  }
  // No case may add or remove a name in the folder.
  EXPECT_EQ(Names(folder.Root()), before);
  struct stat st {};
  ASSERT_EQ(::stat(folder.Path("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // lstat inspects the link itself, showing that it was not replaced by a regular file.
  ASSERT_EQ(::lstat(folder.Path("zero").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(WriteFileAtomically, ReplacesTheFileALinkNamesAndKeepsItsMode) {
  test::TempFolder folder;
  const std::string real = folder.WriteFile(folder.Path("real/settings.ini"), "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  const std::string link = folder.Path("settings.ini");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  // Writing through the link replaces the file it names; the link stays a link and keeps pointing
  // there.
  ASSERT_TRUE(WriteFileAtomically(link, std::string_view("new")).ok);
  EXPECT_EQ(folder.ReadFile(real), "new");
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The target keeps its 0640 mode after being replaced.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // No temporary file is left beside the real file.
  EXPECT_EQ(Names(folder.Path("real")), std::set<std::string>{"settings.ini"});
}

TEST(WriteFileAtomically, LeavesAReadOnlyFileAsItIs) {
  // The superuser ignores permission bits, so the refusal could not be observed.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  test::TempFolder folder;
  const std::string path = folder.WriteFile(folder.Path("kept.bmp"), "kept");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The file's mode refuses the write even though the folder is writable.
  const WriteResult written = WriteFileAtomically(path, std::string_view("new"));
  EXPECT_FALSE(written.ok);
  EXPECT_EQ(written.reason, "Permission denied");
  EXPECT_EQ(folder.ReadFile(path), "kept");
}

TEST(WarnOnce, SaysEachLineOnce) {
  testing::internal::CaptureStderr();
  WarnOnce("corvex: a line said once");
  WarnOnce("corvex: a line said once");
  WarnOnce("corvex: another line");
  // A repeated text prints nothing more; each line ends with a newline.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "corvex: a line said once\ncorvex: another line\n");
}

}  // namespace
}  // namespace corvex
