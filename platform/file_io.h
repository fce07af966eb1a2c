// Whole files read with a bound and written through a temporary beside them. A reader never waits on a pipe
// or swallows a device or a huge file; a writer never leaves half a file where a whole one was, and says why in
// the system's words when it fails.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace corvex {

/// What writing a file came to.
struct WriteResult {
  bool ok = false;
  std::string reason;  ///< why not, in the system's words ("No space left on device"); empty when ok
};

/// Writes the whole of `path`: `fill` writes the content to a stream on a new file in the same folder, which
/// is flushed to the disk and then renamed over `path`. When `fill` returns false or anything fails, the new
/// file is removed and `path` stays as it was. A `path` that is there but is no regular file (a folder, a pipe,
/// a device) is not replaced; a link is followed, so the file it names is replaced and the link stays.
WriteResult WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& fill);
/// Writes `bytes` as the whole of `path`, as the other overload does.
WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes);

/// The call that puts bytes into the files WriteFileAtomically makes: the system's write(2) unless replaced.
/// Returns the bytes written, or -1 with errno set.
using FileWriteHook = std::function<long(int fd, const void* data, std::size_t size)>;
/// Replaces the write call (tests make one that fails part way); an empty function restores the system's.
void SetFileWriteHook(FileWriteHook hook);

/// What reading a file came to.
struct ReadResult {
  bool ok = false;
  std::string bytes;     ///< the whole file when ok
  bool missing = false;  ///< no file is there (nor a folder on the way): nothing worth telling the user
  std::string reason;    ///< why not, in the system's words or ours; empty when ok
};

/// Reads the whole of a regular file of at most `limit` bytes. A pipe, a device or a folder is refused without
/// waiting on it, and so is a file larger than `limit`.
ReadResult ReadFileBounded(const std::string& path, std::size_t limit);

/// Opens a regular file for reading; nullptr with the reason in `reason` (when given) for anything else, so
/// that a pipe given as a file cannot make the caller wait for ever.
std::FILE* OpenRegularFile(const std::string& path, std::string* reason = nullptr);

/// Writes `line` and a line break to stderr, the first time this run it is asked to: a bad file read or
/// written again and again is reported once.
void WarnOnce(const std::string& line);

}  // namespace corvex
