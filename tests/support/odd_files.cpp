/*
 * Makes the odd files the reader tests use, names each one and gives the reason text a bounded
 * reader is expected to report for it. It also holds two harness tools: a write hook that stops
 * letting bytes through once a budget is spent, and a watchdog that ends the whole process when
 * work hangs. MakeOddFile returns the path whatever the system calls did, so a test learns of a
 * failed make only through the reader's behaviour.
 */
#include "tests/support/odd_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace corvex::test {

std::string MakeOddFile(OddFile kind, const std::string& path) {
  switch (kind) {
    case OddFile::kFifo: ::mkfifo(path.c_str(), 0644); break;
    case OddFile::kLinkToDevZero: ::symlink("/dev/zero", path.c_str()); break;
    // ftruncate past the end leaves one hole of 2 << 30 bytes, that is 2,147,483,648, without
    // writing any data.
    case OddFile::kSparse2GiB: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd >= 0) {
        // Holes only: no disk space is taken, but a reader that trusts the size wants 2 GiB of memory.
        if (::ftruncate(fd, off_t{2} << 30) != 0) std::perror("ftruncate");
        ::close(fd);
      }
      break;
    }
    case OddFile::kFolder: std::filesystem::create_directory(path); break;
  }
  return path;
}

const char* OddFileName(OddFile kind) {
  switch (kind) {
    case OddFile::kFifo: return "FIFO";
    case OddFile::kLinkToDevZero: return "link to /dev/zero";
    case OddFile::kSparse2GiB: return "2 GiB sparse file";
    case OddFile::kFolder: return "folder";
  }
  return "?";
}

// The promise is shared with the detached thread, so it stays alive after a timed-out wait
// returns; the future becomes ready only once work has returned.
void RunWithin(std::chrono::seconds limit, const std::string& what, const std::function<void()>& work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([done, &work] {
    work();
    done->set_value();
  }).detach();
  if (finished.wait_for(limit) == std::future_status::ready) return;
  // On stdout: the test may be capturing stderr, and the line must not vanish into the capture.
  std::printf("FAILED: %s did not finish within %lld s\n", what.c_str(), static_cast<long long>(limit.count()));
  std::fflush(stdout);
  // _Exit runs no destructors or atexit handlers, so the test objects the stuck thread may still
  // be using are not torn down under it.
  std::_Exit(1);
}

const char* OddFileReason(OddFile kind) {
  switch (kind) {
    case OddFile::kFifo:
    case OddFile::kLinkToDevZero: return "not a regular file";
    case OddFile::kSparse2GiB: return "larger than 1 MiB";
    case OddFile::kFolder: return "Is a directory";
  }
  // Reached only for a value outside the enum's four kinds.
  return "";
}

std::function<long(int fd, const void* data, std::size_t size)> WritesFailingAfter(std::size_t budget, int error) {
  // Each call lets through at most what is left of the budget. With a budget of 10, writes of 6
  // and 6 pass 6 and then 4 bytes, and the third call returns -1 with errno set to error. A budget
  // of 0 fails on the first call.
  return [budget, error, done = std::size_t{0}](int fd, const void* data, std::size_t size) mutable {
    // done never grows past budget, so budget - done cannot wrap around.
    const std::size_t n = std::min(size, budget - done);
    if (n == 0) {
      errno = error;
      return -1L;
    }
    done += n;
    return static_cast<long>(::write(fd, data, n));
  };
}

}  // namespace corvex::test
