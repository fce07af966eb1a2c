// Files a reader must not trust: a pipe, a link to an endless device, a huge sparse file and a folder, each in
// the place of a small file; and a guard that turns a hang into a failure.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace corvex::test {

/// The kinds of odd file MakeOddFile makes.
enum class OddFile { kFifo, kLinkToDevZero, kSparse2GiB, kFolder };
/// Every kind, for tables of cases.
inline constexpr OddFile kOddFiles[] = {OddFile::kFifo, OddFile::kLinkToDevZero, OddFile::kSparse2GiB,
                                        OddFile::kFolder};

/// Makes an odd file of `kind` at `path` (its folder must exist) and returns the path.
std::string MakeOddFile(OddFile kind, const std::string& path);
/// "FIFO", "link to /dev/zero", "2 GiB sparse file" or "folder", for failure messages.
const char* OddFileName(OddFile kind);
/// The reason a bounded reader gives for an odd file of `kind` ("not a regular file", "Is a directory", …).
const char* OddFileReason(OddFile kind);

/// A write hook (for SetFileWriteHook) that lets `budget` bytes reach the file, then fails with `error`.
std::function<long(int fd, const void* data, std::size_t size)> WritesFailingAfter(std::size_t budget, int error);

/// Runs `work` on a thread of its own and waits for it at most `limit` (a generous bound: it only tells a hang
/// from a slow machine). A hang ends the test program with a line naming `what`, since the stuck thread cannot
/// be stopped and still refers to the test's objects.
void RunWithin(std::chrono::seconds limit, const std::string& what, const std::function<void()>& work);

}  // namespace corvex::test
