#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
#include <set>

namespace corvex {

namespace {

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

FileWriteHook& Hook() {
  static FileWriteHook hook;
  return hook;
}

std::string SystemReason(int error) {
  return std::strerror(error);
}

/// Why a file of this kind is not read or replaced; the system has no word for "a pipe or a device".
std::string NotRegularReason(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : std::string("not a regular file");
}

std::string TooLargeReason(std::size_t limit) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (limit % kMiB == 0) return "larger than " + std::to_string(limit / kMiB) + " MiB";
  return "larger than " + std::to_string(limit) + " bytes";
}

/// The stream side of a file being written: every byte goes through the write hook, and the first error is
/// kept here because stdio does not promise to leave errno alone on the way out.
struct Sink {
  int fd = -1;
  FileWriteHook hook;
  int error = 0;
};

ssize_t SinkWrite(void* cookie, const char* data, std::size_t size) {
  Sink& sink = *static_cast<Sink*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    const long n =
        sink.hook ? sink.hook(sink.fd, data + done, size - done) : ::write(sink.fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (sink.error == 0) sink.error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A cookie writer reports an error as 0 bytes, never as a negative count.
  return static_cast<ssize_t>(done);
}

/// The folder part of a path ("." for a bare name) and the name part.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

/// Creates a new file beside the target under a name nobody else uses: a dot, the target's name and a random
/// tail. Made with 0666 so the umask decides its mode, as it would for the target itself.
int CreateBeside(const std::string& folder, const std::string& name, std::string* temp, int* error) {
  static std::mutex lock;
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tail(8, 'x');
    {
      std::lock_guard<std::mutex> hold(lock);
      for (char& c : tail) c = kLetters[random() % (sizeof kLetters - 1)];
    }
    *temp = folder + "/." + name + "." + tail;
    const int fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  *error = errno;
  return -1;
}

}  // namespace

void SetFileWriteHook(FileWriteHook hook) {
  std::lock_guard<std::mutex> hold(HookLock());
  Hook() = std::move(hook);
}

WriteResult WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& fill) {
  WriteResult result;
  if (path.empty()) {
    result.reason = SystemReason(ENOENT);
    return result;
  }
  // Through a link the file it names is replaced; replacing the link itself would cut it from that file.
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (!ec) target = real.string();
  }
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    result.reason = SystemReason(errno);
    return result;
  }
  // A pipe, a device or a folder is someone's on purpose; a regular file in its place would break that silently.
  if (exists && !S_ISREG(st.st_mode)) {
    result.reason = NotRegularReason(st);
    return result;
  }
  // The file is replaced, not written into, but one its owner made read-only should stay as it is all the same.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    result.reason = SystemReason(errno);
    return result;
  }

  const auto [folder, name] = SplitPath(target);
  std::string temp;
  int error = 0;
  const int fd = CreateBeside(folder, name, &temp, &error);
  if (fd < 0) {
    result.reason = SystemReason(error);
    return result;
  }
  if (exists) ::fchmod(fd, st.st_mode & 07777);

  Sink sink;
  sink.fd = fd;
  {
    std::lock_guard<std::mutex> hold(HookLock());
    sink.hook = Hook();
  }
  const cookie_io_functions_t calls{nullptr, SinkWrite, nullptr, nullptr};
  std::FILE* stream = ::fopencookie(&sink, "wb", calls);
  bool ok = stream != nullptr;
  if (!stream) error = errno;
  if (ok) {
    ok = fill(stream);
    ok = std::fflush(stream) == 0 && ok;
    ok = std::fclose(stream) == 0 && ok;
    if (sink.error != 0) {
      error = sink.error;
      ok = false;
    }
  }
  if (ok && ::fsync(fd) != 0) {
    error = errno;
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    // A filler that gave up without a system error (nothing to write from) still needs words.
    result.reason = SystemReason(error != 0 ? error : EIO);
    return result;
  }
  // The new name itself lives in the folder; without this a crash could bring the old file back.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  result.ok = true;
  return result;
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
  return WriteFileAtomically(path, [bytes](std::FILE* f) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  });
}

namespace {
/// Opens `path` for reading when it is a regular file. The kind is checked before opening, so a device is never
/// opened, and again on the open descriptor, so a file swapped in between is caught; the open does not wait even
/// when a pipe was swapped in.
int OpenRegular(const std::string& path, struct stat* st, std::string* reason, bool* missing) {
  *missing = false;
  if (::stat(path.c_str(), st) == 0 && !S_ISREG(st->st_mode)) {
    *reason = NotRegularReason(*st);
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A path through a file names nothing either: there is no file to read, and none to protect.
    *missing = errno == ENOENT || errno == ENOTDIR;
    *reason = SystemReason(errno);
    return -1;
  }
  if (::fstat(fd, st) != 0) {
    *reason = SystemReason(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st->st_mode)) {
    *reason = NotRegularReason(*st);
    ::close(fd);
    return -1;
  }
  return fd;
}
}  // namespace

ReadResult ReadFileBounded(const std::string& path, std::size_t limit) {
  ReadResult result;
  struct stat st {};
  const int fd = OpenRegular(path, &st, &result.reason, &result.missing);
  if (fd < 0) return result;
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) {
    result.reason = TooLargeReason(limit);
    ::close(fd);
    return result;
  }
  // The size may change while reading; one byte past the limit is enough to know the file grew beyond it.
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  char more[4096];
  for (;;) {
    char* into = got < bytes.size() ? bytes.data() + got : more;
    const std::size_t room = got < bytes.size() ? bytes.size() - got : sizeof more;
    const ssize_t n = ::read(fd, into, room);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.reason = SystemReason(errno);
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    if (into == more) bytes.append(more, static_cast<std::size_t>(n));
    got += static_cast<std::size_t>(n);
    if (got > limit) {
      result.reason = TooLargeReason(limit);
      ::close(fd);
      return result;
    }
  }
  ::close(fd);
  bytes.resize(got);
  result.bytes = std::move(bytes);
  result.ok = true;
  return result;
}

std::FILE* OpenRegularFile(const std::string& path, std::string* reason) {
  struct stat st {};
  std::string why;
  bool missing = false;
  const int fd = OpenRegular(path, &st, &why, &missing);
  if (fd < 0) {
    if (reason) *reason = why;
    return nullptr;
  }
  // Reads of a regular file do not block anyway; the flag only mattered for the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    if (reason) *reason = SystemReason(errno);
    ::close(fd);
  }
  return f;
}

void WarnOnce(const std::string& line) {
  static std::mutex lock;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> hold(lock);
  if (!said.insert(line).second) return;
  std::cerr << line << "\n" << std::flush;
}

}  // namespace corvex
